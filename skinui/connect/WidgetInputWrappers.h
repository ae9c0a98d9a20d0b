#pragma once

// The input state of a widget as the skin model sees it: mouse buttons,
// pointer position, wheel steps, double clicks and keys. Each wrapper listens
// to one event of the widget from its construction to its destruction; the
// skin model owns it (Core::IDestroy) and destroys it with the model, before
// the widgets. GUI thread only.

#include <memory>
#include <string>

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "core/base/Ownership.h"
#include "gui/core/events/WidgetInterfaces.h"

namespace Orvel::GUI
{
class IMouseEvent;
class IMouseWheelEvent;
} // namespace Orvel::GUI

namespace Orvel::AppEngine
{

// 1 x left + 2 x right + 4 x middle button down; back to 0 when the pointer
// leaves a widget that does not hold the mouse capture.
class CWidgetMouseButtonsState : public virtual Core::IDestroy
{
public:
    explicit CWidgetMouseButtonsState(GUI::IWidgetBase& widget);
    CWidgetMouseButtonsState(const CWidgetMouseButtonsState&) = delete;
    CWidgetMouseButtonsState& operator=(const CWidgetMouseButtonsState&) = delete;
    ~CWidgetMouseButtonsState() override;

    double GetButtons() const { return m_buttons; }
    Core::IEventProvider& GetChangedEvent() { return m_changed; }

private:
    void OnButton(const GUI::IMouseEvent& event);
    void OnMouseOverChanged();

    GUI::IWidgetBase& m_widget;
    int m_buttons = 0;
    Core::CEventProvider m_changed;
    Core::TArgCommand<CWidgetMouseButtonsState, const GUI::IMouseEvent&> m_buttonCommand;
    Core::TCommand<CWidgetMouseButtonsState> m_overCommand;
};

// The last pointer position over the widget: in widget units (divided by the
// scale) and on the screen (the widget's screen origin, read when asked, plus
// the stored point).
class CWidgetMousePositionWrapper : public virtual Core::IDestroy
{
public:
    // A scale not above 0 (or not finite) counts as 1: the position divides by it.
    CWidgetMousePositionWrapper(GUI::IWidgetBase& widget, double scale);
    CWidgetMousePositionWrapper(const CWidgetMousePositionWrapper&) = delete;
    CWidgetMousePositionWrapper& operator=(const CWidgetMousePositionWrapper&) = delete;
    ~CWidgetMousePositionWrapper() override;

    double GetX() const { return m_x / m_scale; }
    double GetY() const { return m_y / m_scale; }
    double GetScreenX() const;
    double GetScreenY() const;
    double GetScale() const { return m_scale; }
    Core::IEventProvider& GetXChangedEvent() { return m_xChanged; }
    Core::IEventProvider& GetYChangedEvent() { return m_yChanged; }

private:
    void OnMove(const Core::C2DPoint& point);
    Core::C2DPoint GetScreenOrigin() const;

    GUI::IWidgetBase& m_widget;
    double m_scale;
    int m_x = 0;
    int m_y = 0;
    Core::CEventProvider m_xChanged;
    Core::CEventProvider m_yChanged;
    Core::TArgCommand<CWidgetMousePositionWrapper, const Core::C2DPoint&> m_moveCommand;
};

// One wheel-up or wheel-down event per wheel step.
class CWidgetMouseWheelEventsWrapper : public virtual Core::IDestroy
{
public:
    explicit CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase& widget);
    CWidgetMouseWheelEventsWrapper(const CWidgetMouseWheelEventsWrapper&) = delete;
    CWidgetMouseWheelEventsWrapper& operator=(const CWidgetMouseWheelEventsWrapper&) = delete;
    ~CWidgetMouseWheelEventsWrapper() override;

    Core::IEventProvider& GetWheelUpEvent() { return m_up; }
    Core::IEventProvider& GetWheelDownEvent() { return m_down; }

private:
    void OnWheel(const GUI::IMouseWheelEvent& event);

    GUI::IWidgetBase& m_widget;
    Core::CEventProvider m_up;
    Core::CEventProvider m_down;
    Core::TArgCommand<CWidgetMouseWheelEventsWrapper, const GUI::IMouseWheelEvent&> m_wheelCommand;
};

class CWidgetMouseDoubleClickEventWrapper : public virtual Core::IDestroy
{
public:
    explicit CWidgetMouseDoubleClickEventWrapper(GUI::IWidgetBase& widget);
    CWidgetMouseDoubleClickEventWrapper(const CWidgetMouseDoubleClickEventWrapper&) = delete;
    CWidgetMouseDoubleClickEventWrapper& operator=(const CWidgetMouseDoubleClickEventWrapper&) = delete;
    ~CWidgetMouseDoubleClickEventWrapper() override;

    Core::IEventProvider& GetDoubleClickEvent() { return m_doubleClick; }

private:
    void OnDoubleClick(const GUI::IMouseEvent& event);

    GUI::IWidgetBase& m_widget;
    Core::CEventProvider m_doubleClick;
    Core::TArgCommand<CWidgetMouseDoubleClickEventWrapper, const GUI::IMouseEvent&> m_command;
};

// The keys of one direction (pressed or released) that pass the wrapper's
// filter: the last key code (38 "unknown" at first), its characters and one
// key event per repeat.
class CWidgetKeyEventsWrapper : public virtual Core::IDestroy
{
public:
    // "handled_keys": "all" or a ';'-separated list of key names (a character
    // key's name is its character). Names compare exactly.
    class CKeysFilter : public virtual GUI::IKeyEventFilter
    {
    public:
        explicit CKeysFilter(const char* keys) : m_keys(keys != nullptr ? keys : "") {}
        bool IsKeyHandled(const GUI::IKeyEvent& event) const override;
        bool Accept(const GUI::IKeyEvent& event) const { return IsKeyHandled(event); }

    private:
        std::string m_keys;
    };

    CWidgetKeyEventsWrapper(const CWidgetKeyEventsWrapper&) = delete;
    CWidgetKeyEventsWrapper& operator=(const CWidgetKeyEventsWrapper&) = delete;
    // Removes the listener from the widget, then the filter goes.
    ~CWidgetKeyEventsWrapper() override;

    // The filter of the wrapper, made on the first call (the first text wins);
    // null for "all": every key passes.
    GUI::IKeyEventFilter* GetKeysFilter(const char* text);

    double GetKey() const { return m_key; }
    const char* GetCharacters() const { return m_characters.c_str(); }
    Core::IEventProvider& GetKeyEvent() { return m_keyEvent; }
    Core::IEventProvider& GetKeyChangedEvent() { return m_keyChanged; }
    Core::IEventProvider& GetCharactersChangedEvent() { return m_charactersChanged; }

protected:
    using EventGetter =
        Core::TIArgEventProvider<const GUI::IKeyEvent&>& (GUI::IWidgetBase::*)(const GUI::IKeyEventFilter*);
    CWidgetKeyEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys, EventGetter getter);

private:
    void OnKey(const GUI::IKeyEvent& event);

    Core::TIArgEventProvider<const GUI::IKeyEvent&>* m_source = nullptr;
    std::unique_ptr<CKeysFilter> m_filter;
    bool m_filterChosen = false;
    int m_key = 38;
    std::string m_characters;
    Core::CEventProvider m_keyEvent;
    Core::CEventProvider m_keyChanged;
    Core::CEventProvider m_charactersChanged;
    Core::TArgCommand<CWidgetKeyEventsWrapper, const GUI::IKeyEvent&> m_command;
};

class CWidgetKeyDownEventsWrapper : public CWidgetKeyEventsWrapper
{
public:
    CWidgetKeyDownEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys)
        : CWidgetKeyEventsWrapper(widget, handledKeys, &GUI::IWidgetBase::GetKeyPressedEvent)
    {
    }
};

class CWidgetKeyUpEventsWrapper : public CWidgetKeyEventsWrapper
{
public:
    CWidgetKeyUpEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys)
        : CWidgetKeyEventsWrapper(widget, handledKeys, &GUI::IWidgetBase::GetKeyReleasedEvent)
    {
    }
};

} // namespace Orvel::AppEngine
