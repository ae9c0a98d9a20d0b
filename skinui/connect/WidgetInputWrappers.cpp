/*
 * Turns raw input events of a widget into stored values and change notifications. Each constructor
 * adds a command to one or two widget events; the handler compares the new value with the stored
 * one, stores it and then notifies. Wheel steps and double clicks have no stored value and are
 * passed on directly. The key wrapper also filters by key name and takes its event through a
 * member pointer, so the same code serves pressed and released keys. The destructors remove the
 * listeners, so the widget must still exist then.
 */
#include "skinui/connect/WidgetInputWrappers.h"

#include <cmath>
#include <string_view>

#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/NativeEvents.h"
#include "skinui/common/SkinUIVocabularies.h"

namespace Orvel::AppEngine
{

// Mouse buttons ---------------------------------------------------------------------------------

CWidgetMouseButtonsState::CWidgetMouseButtonsState(GUI::IWidgetBase& widget)
    : m_widget(widget), m_buttonCommand(this, &CWidgetMouseButtonsState::OnButton),
      m_overCommand(this, &CWidgetMouseButtonsState::OnMouseOverChanged)
{
    m_widget.GetMouseButtonEvent().AddListener(&m_buttonCommand);
    m_widget.GetMouseOverChangedEvent().AddListener(&m_overCommand);
}

CWidgetMouseButtonsState::~CWidgetMouseButtonsState()
{
    m_widget.GetMouseButtonEvent().Disconnect(&m_buttonCommand);
    m_widget.GetMouseOverChangedEvent().Disconnect(&m_overCommand);
}

void CWidgetMouseButtonsState::OnButton(const GUI::IMouseEvent& constEvent)
{
    auto& event = const_cast<GUI::IMouseEvent&>(constEvent);
    // Rebuilds the whole mask from the event instead of tracking single presses: left and middle
    // down give 1 + 4 = 5.
    const int buttons =
        (event.IsButtonDown(0) ? 1 : 0) + (event.IsButtonDown(1) ? 2 : 0) + (event.IsButtonDown(2) ? 4 : 0);
    if (buttons == m_buttons)
        return;
    m_buttons = buttons;
    m_changed.Notify();
}

void CWidgetMouseButtonsState::OnMouseOverChanged()
{
    // A button pressed here and dragged out without capture must not stay down.
    if (m_buttons != 0 && !m_widget.IsMouseOver() && !m_widget.HasMouseCapture())
    {
        m_buttons = 0;
        m_changed.Notify();
    }
}

// Mouse position --------------------------------------------------------------------------------

CWidgetMousePositionWrapper::CWidgetMousePositionWrapper(GUI::IWidgetBase& widget, double scale)
    : m_widget(widget), m_scale(std::isfinite(scale) && scale > 0.0 ? scale : 1.0),
      m_moveCommand(this, &CWidgetMousePositionWrapper::OnMove)
{
    m_widget.GetMouseMoveEvent().AddListener(&m_moveCommand);
}

CWidgetMousePositionWrapper::~CWidgetMousePositionWrapper()
{
    m_widget.GetMouseMoveEvent().Disconnect(&m_moveCommand);
}

void CWidgetMousePositionWrapper::OnMove(const Core::C2DPoint& point)
{
    const bool xChanged = point.x != m_x;
    const bool yChanged = point.y != m_y;
    // Both coordinates are stored before either event fires, so a listener of the x event already
    // reads the new y.
    m_x = point.x;
    m_y = point.y;
    if (xChanged)
        m_xChanged.Notify();
    if (yChanged)
        m_yChanged.Notify();
}

Core::C2DPoint CWidgetMousePositionWrapper::GetScreenOrigin() const
{
    // Mapped through the parent where there is one, and through the widget itself otherwise.
    Core::C2DPoint origin = m_widget.GetAbsolutePosition();
    if (GUI::IWidget* parent = m_widget.GetParentWidget())
        GUI::ClientToScreenOfObject(*parent, origin);
    else
        GUI::ClientToScreenOfObject(m_widget, origin);
    return origin;
}

double CWidgetMousePositionWrapper::GetScreenX() const
{
    // Adds the stored raw point, not GetX(): the scale applies only to widget units.
    return GetScreenOrigin().x + m_x;
}

double CWidgetMousePositionWrapper::GetScreenY() const
{
    return GetScreenOrigin().y + m_y;
}

// Wheel and double click ------------------------------------------------------------------------

CWidgetMouseWheelEventsWrapper::CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase& widget)
    : m_widget(widget), m_wheelCommand(this, &CWidgetMouseWheelEventsWrapper::OnWheel)
{
    m_widget.GetMouseWheelEvent().AddListener(&m_wheelCommand);
}

CWidgetMouseWheelEventsWrapper::~CWidgetMouseWheelEventsWrapper()
{
    m_widget.GetMouseWheelEvent().Disconnect(&m_wheelCommand);
}

void CWidgetMouseWheelEventsWrapper::OnWheel(const GUI::IMouseWheelEvent& event)
{
    const int steps = const_cast<GUI::IMouseWheelEvent&>(event).GetWheelDelta();
    // At most one of the two loops runs: 3 steps give three up events, -2 give two down events, 0
    // gives none.
    for (int i = 0; i < steps; ++i)
        m_up.Notify();
    for (int i = 0; i < -steps; ++i)
        m_down.Notify();
}

CWidgetMouseDoubleClickEventWrapper::CWidgetMouseDoubleClickEventWrapper(GUI::IWidgetBase& widget)
    : m_widget(widget), m_command(this, &CWidgetMouseDoubleClickEventWrapper::OnDoubleClick)
{
    m_widget.GetMouseDoubleClickEvent().AddListener(&m_command);
}

CWidgetMouseDoubleClickEventWrapper::~CWidgetMouseDoubleClickEventWrapper()
{
    m_widget.GetMouseDoubleClickEvent().Disconnect(&m_command);
}

void CWidgetMouseDoubleClickEventWrapper::OnDoubleClick(const GUI::IMouseEvent&)
{
    m_doubleClick.Notify();
}

// Keys --------------------------------------------------------------------------------------------

bool CWidgetKeyEventsWrapper::CKeysFilter::IsKeyHandled(const GUI::IKeyEvent& event) const
{
    if (m_keys == "all")
        return true;
    const std::string name = GetKeyName(const_cast<GUI::IKeyEvent&>(event));
    // Without this an unnamed key would match an empty entry, such as an empty list.
    if (name.empty())
        return false;
    std::string_view rest(m_keys);
    // Walks the list entry by entry: for "a;b" and the key "b", "a" fails, the prefix of 2
    // characters goes and "b" matches as the last entry.
    while (true)
    {
        const size_t end = rest.find(';');
        if (rest.substr(0, end) == name)
            return true;
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix(end + 1);
    }
}

CWidgetKeyEventsWrapper::CWidgetKeyEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys,
                                                 EventGetter getter)
    : m_command(this, &CWidgetKeyEventsWrapper::OnKey)
{
    // GetKeysFilter has to run before the listener is added, since OnKey tests against the filter
    // it leaves in m_filter; a null filter means no test.
    m_source = &(widget.*getter)(GetKeysFilter(handledKeys));
    m_source->AddListener(&m_command);
}

CWidgetKeyEventsWrapper::~CWidgetKeyEventsWrapper()
{
    if (m_source != nullptr)
        m_source->Disconnect(&m_command);
}

GUI::IKeyEventFilter* CWidgetKeyEventsWrapper::GetKeysFilter(const char* text)
{
    // A flag of its own is needed, since a null m_filter is also the result for "all". A null text
    // makes a filter that passes no key.
    if (!m_filterChosen)
    {
        m_filterChosen = true;
        if (text == nullptr || std::string_view(text) != "all")
            m_filter = std::make_unique<CKeysFilter>(text);
    }
    return m_filter.get();
}

void CWidgetKeyEventsWrapper::OnKey(const GUI::IKeyEvent& constEvent)
{
    auto& event = const_cast<GUI::IKeyEvent&>(constEvent);
    if (m_filter != nullptr && !m_filter->IsKeyHandled(event))
        return;
    const int key = event.GetKey();
    std::string characters;
    // Only character keys carry text; any other key clears the stored characters.
    if (key == GUI::kKeyCharacter && event.GetUtf8Character() != nullptr)
        characters = event.GetUtf8Character();
    const bool keyChanged = key != m_key;
    const bool charactersChanged = characters != m_characters;
    // Both values are stored before the first notification, so listeners see a matching key and
    // characters.
    m_key = key;
    m_characters = std::move(characters);
    if (keyChanged)
        m_keyChanged.Notify();
    if (charactersChanged)
        m_charactersChanged.Notify();
    // Fires even when nothing changed: the same key again with a repeat count of 3 gives three
    // events and no change events.
    for (int i = 0; i < event.GetRepeatCount(); ++i)
        m_keyEvent.Notify();
}

} // namespace Orvel::AppEngine
