#pragma once

// The receivers of a widget's input. Widgets do not handle input in their window
// procedures: every mouse, touch and key event goes to a mouse target and a keyboard
// target. Controls derive from the forwarding bases, add what they want and pass the
// rest on; the native targets hand what nobody handled back to the window's own
// processing. Events live only for the duration of the call.

#include <memory>

namespace Orvel::GUI
{

class IEvent;
class IMouseEvent;
class IMouseWheelEvent;
class IKeyEvent;
class IHotKeyEvent;
class IMultiTouchEvent;
class IMultiTouchBaseEvent;
class IWindowProc;
class CTouchToMouseTranslator;

class IMultiTouchTarget
{
public:
    virtual void OnTouchDown(const IMultiTouchEvent& event) = 0;
    // False: the move was not used; the caller may turn the touch into a drag.
    virtual bool OnTouchMove(const IMultiTouchEvent& event) = 0;
    virtual void OnTouchUp(const IMultiTouchEvent& event) = 0;
    virtual void OnTouchCancel(const IMultiTouchBaseEvent& event) = 0;
    virtual ~IMultiTouchTarget() = default;
};

class IMouseTarget
{
public:
    virtual void OnLeftButtonDown(const IMouseEvent& event) = 0;
    virtual void OnLeftButtonUp(const IMouseEvent& event) = 0;
    // Right after the release, when the button went down in the same widget.
    virtual void OnLeftClick(const IMouseEvent& event) = 0;
    virtual void OnLeftDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnRightButtonDown(const IMouseEvent& event) = 0;
    virtual void OnRightButtonUp(const IMouseEvent& event) = 0;
    virtual void OnRightClick(const IMouseEvent& event) = 0;
    virtual void OnRightDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnMouseEnter(const IMouseEvent& event) = 0;
    virtual void OnMouseMove(const IMouseEvent& event) = 0;
    virtual void OnMouseHover(const IMouseEvent& event) = 0;
    virtual void OnMouseLeave(const IEvent& event) = 0;
    // After a move while a button pressed here is held; true: the target handled the
    // drag, false lets the widget offer it to drag and drop.
    virtual bool OnMouseDrag(const IMouseEvent& event) = 0;
    virtual void OnMouseWheel(const IMouseWheelEvent& event) = 0;
    // Null leaves touch pointers to the system, which then makes mouse messages.
    virtual IMultiTouchTarget* GetMultiTouchTarget() = 0;
    virtual ~IMouseTarget() = default;
};

class IKeyboardTarget
{
public:
    // Key downs, system key downs and characters (key code 0), after IsKeyHandled.
    virtual void OnKeyDown(const IKeyEvent& event) = 0;
    virtual void OnKeyUp(const IKeyEvent& event) = 0;
    virtual void OnHotKey(const IHotKeyEvent& event) = 0;
    // Whether this target consumes the key; otherwise it goes to the parent window.
    virtual bool IsKeyHandled(const IKeyEvent& event) = 0;
    virtual void OnFocusGained(const IEvent& event) = 0;
    virtual void OnFocusLost(const IEvent& event) = 0;
    virtual ~IKeyboardTarget() = default;
};

// Passes every operation on to the next target (not owned, may be null: then events
// are swallowed and the answers are false and null).
class CMouseTarget : public IMouseTarget
{
public:
    explicit CMouseTarget(IMouseTarget* next);
    ~CMouseTarget() override;
    CMouseTarget(const CMouseTarget&) = delete;
    CMouseTarget& operator=(const CMouseTarget&) = delete;

    // The translator that turns one finger into calls on this target; made on first
    // use and owned here.
    CTouchToMouseTranslator& GetTouchToMouseTranslator();
    // Press-and-hold as the right button (on at first).
    void SetTouchHoldEnabled(bool enabled);

    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    void OnLeftClick(const IMouseEvent& event) override;
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    void OnRightButtonUp(const IMouseEvent& event) override;
    void OnRightClick(const IMouseEvent& event) override;
    void OnRightDoubleClick(const IMouseEvent& event) override;
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    bool OnMouseDrag(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;
    IMultiTouchTarget* GetMultiTouchTarget() override;

private:
    IMouseTarget* m_next;
    std::unique_ptr<CTouchToMouseTranslator> m_touchToMouse;
    bool m_touchHoldEnabled = true;
};

class CKeyboardTarget : public IKeyboardTarget
{
public:
    explicit CKeyboardTarget(IKeyboardTarget* next) : m_next(next) {}
    CKeyboardTarget(const CKeyboardTarget&) = delete;
    CKeyboardTarget& operator=(const CKeyboardTarget&) = delete;

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    bool IsKeyHandled(const IKeyEvent& event) override;
    void OnFocusGained(const IEvent& event) override;
    void OnFocusLost(const IEvent& event) override;

private:
    IKeyboardTarget* m_next;
};

// Gives each mouse message to the window's own procedure (the one subclassing
// replaced), which is how system controls keep their behaviour. Clicks and mouse
// enter have no message of their own and do nothing.
class CNativeMouseTarget : public IMouseTarget
{
public:
    explicit CNativeMouseTarget(IWindowProc* windowProc) : m_windowProc(windowProc) {}
    CNativeMouseTarget(const CNativeMouseTarget&) = delete;
    CNativeMouseTarget& operator=(const CNativeMouseTarget&) = delete;

    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    void OnLeftClick(const IMouseEvent& event) override;
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    void OnRightButtonUp(const IMouseEvent& event) override;
    void OnRightClick(const IMouseEvent& event) override;
    void OnRightDoubleClick(const IMouseEvent& event) override;
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    bool OnMouseDrag(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;
    IMultiTouchTarget* GetMultiTouchTarget() override;

private:
    IWindowProc* m_windowProc;
};

// Gives each key message to the window's own procedure and asks it, the way a dialog
// manager would (WM_GETDLGCODE), which keys it wants.
class CNativeKeyboardTarget : public IKeyboardTarget
{
public:
    explicit CNativeKeyboardTarget(IWindowProc* windowProc) : m_windowProc(windowProc) {}
    CNativeKeyboardTarget(const CNativeKeyboardTarget&) = delete;
    CNativeKeyboardTarget& operator=(const CNativeKeyboardTarget&) = delete;

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    // False while the question is already being asked further up the stack, so a
    // procedure that forwards WM_GETDLGCODE into key handling cannot loop.
    bool IsKeyHandled(const IKeyEvent& event) override;
    void OnFocusGained(const IEvent& event) override;
    void OnFocusLost(const IEvent& event) override;

private:
    IWindowProc* m_windowProc;
    bool m_busy = false;
};

} // namespace Orvel::GUI
