#pragma once

// The receivers of a widget's or window's window-level events (creation,
// destruction, move, size, enabling, change of top-level window). A widget owns a
// default receiver that hands every event back to the window procedure, so the
// window behaves as if nobody had listened; classes that care about some events
// derive from the forwarding base, override those and pass the rest on.

namespace Orvel::GUI
{

class IEvent;
class ISizeEvent;
class IPositionEvent;
class IEnableEvent;
class IWindowCreateEvent;
class IWindowProc;

class IWidgetBaseEventsTarget
{
public:
    virtual void OnSize(const ISizeEvent& event) = 0;
    virtual void OnMove(const IPositionEvent& event) = 0;
    virtual void OnEnable(const IEnableEvent& event) = 0;
    // Not raised by the framework's own widgets and windows.
    virtual void OnOtherEvent(const IEvent& event) = 0;
    virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
    // False makes the window's creation fail.
    virtual bool OnCreate(const IWindowCreateEvent& event) = 0;
    virtual void OnDestroy(const IEvent& event) = 0;
    virtual void OnTopLevelChanged(const IEvent& event) = 0;
};

// Gives each event's message to the owner's window procedure (the one that
// subclassing replaced), so the window keeps its own behaviour.
class CNativeWidgetEventsHandler : public virtual IWidgetEventsTarget
{
public:
    explicit CNativeWidgetEventsHandler(IWindowProc* windowProc) : m_windowProc(windowProc) {}
    CNativeWidgetEventsHandler(const CNativeWidgetEventsHandler&) = delete;
    CNativeWidgetEventsHandler& operator=(const CNativeWidgetEventsHandler&) = delete;

    void OnSize(const ISizeEvent& event) override;
    void OnMove(const IPositionEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnOtherEvent(const IEvent& event) override;
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnDestroy(const IEvent& event) override;
    void OnTopLevelChanged(const IEvent& event) override;
    virtual void PassToWindowProc(const IEvent& event);

private:
    IWindowProc* m_windowProc;
};

// Passes every event on to the next target (not owned; it must outlive this one).
class CWidgetEventsTarget : public virtual IWidgetEventsTarget, public virtual IWidgetBaseEventsTarget
{
public:
    explicit CWidgetEventsTarget(IWidgetEventsTarget* next) : m_next(next) {}
    CWidgetEventsTarget(const CWidgetEventsTarget&) = delete;
    CWidgetEventsTarget& operator=(const CWidgetEventsTarget&) = delete;

    void OnSize(const ISizeEvent& event) override;
    void OnMove(const IPositionEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnOtherEvent(const IEvent& event) override;
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnDestroy(const IEvent& event) override;
    void OnTopLevelChanged(const IEvent& event) override;

private:
    IWidgetEventsTarget* m_next;
};

} // namespace Orvel::GUI
