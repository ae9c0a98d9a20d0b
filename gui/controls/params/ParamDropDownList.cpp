/*
 * Turns positions of a parameter into menu items and back, and writes what the user picks, steps
 * or resets to one shared parameter control. Execute counts the running calls and leaves the work
 * to ShowMenu, which fills a scratch parameter once per item to get its text, then holds a gesture
 * open while the menu runs. The user control reaches the same parameter control by wheel, keys and
 * right click without opening the menu. Each path opens a gesture before it writes, and the
 * matching release may arrive in a later event.
 */
#include "gui/controls/params/ParamDropDownList.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/windows/Menus.h"
#include "gui/win32/messages/NativeEvents.h"

#include "core/base/NumericCast.h"

#include <algorithm>
#include <cmath>

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

int DropDownItemCount(double positions)
{
    // The cast drops the fraction, so the small addition lifts 2.99999 to 3.00009 and gives 3,
    // while 3.5 still gives 3.
    return std::max(0, Core::SaturatingCast<int>(positions + 0.0001));
}

int DropDownItemIndex(double position, double positions)
{
    // The negated comparison also catches a NaN count, which `positions <= 1.0` would let through.
    if (!(positions > 1.0) || !std::isfinite(position))
        return 0;
    // Adding a half before the cast rounds to the nearest item: position 0.5 with 3.5 positions
    // gives 1.75, so item 1. Position 1.0 gives 3, one past the last of the three items, so
    // callers must check the index against the count.
    return Core::SaturatingCast<int>(position * (positions - 1.0) + 0.5);
}

double DropDownItemPosition(int index, double positions)
{
    return positions > 1.0 ? double(index) / (positions - 1.0) : 0.0;
}

// The action ----------------------------------------------------------------------------

CDropDownListButtonAction::CDropDownListButtonAction(System::IThreadInvoker* invoker)
    : m_itemTextViewer(&m_itemParam, invoker)
{
}

CDropDownListButtonAction::~CDropDownListButtonAction()
{
    *m_alive = false;
    m_displayConfig.SetParamInfo(nullptr);
}

void CDropDownListButtonAction::SetEnabled(bool enabled)
{
    // Listeners hear of real changes only; setting the same value again is silent.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_enabledChangedEvent.Notify();
}

// With null, ShowMenu goes back to the values and description of the bound parameter.
void CDropDownListButtonAction::SetDisplayParamInfo(const Objects::IConstParamInfo* info)
{
    m_displayInfo = info;
    m_displayConfig.SetParamInfo(info);
}

void CDropDownListButtonAction::Execute()
{
    // The local copy keeps the flag readable after the action, and with it m_alive, is destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    // Execute can be entered again from the menu's loop, so the calls are counted and the event
    // fires only on the steps from 0 to 1 and from 1 to 0.
    if (++m_executing == 1)
        m_runningChangedEvent.Notify();
    // When the action is gone no member may be touched, not even the counter; the false result is
    // therefore tested before anything else.
    if (!ShowMenu() || !*alive)
        return;
    if (--m_executing == 0)
        m_runningChangedEvent.Notify();
}

bool CDropDownListButtonAction::ShowMenu()
{
    // Returning true on the early exits means "still alive", so Execute can lower its counter and
    // report the end of the run.
    IWidget* host = m_widget != nullptr ? m_widget->GetParentWidget() : nullptr;
    if (host == nullptr || host->GetNativeHandle() == nullptr)
        return true;
    // A zoomed configuration may give 2.99999 for three positions.
    const double positions = m_paramControl.GetPositionsCount();
    const int count = DropDownItemCount(positions);
    // This exit comes before Capture, so an empty list opens no gesture.
    if (count <= 0)
        return true;

    // The values and texts come from the display description when the skin names one.
    Controls::IParamViewerConfig* values = &m_paramControl;
    if (m_displayConfig.GetParamInfo() != nullptr)
    {
        // Texts are made from a private parameter that takes over the description, so listing the
        // items never writes the bound parameter.
        m_itemParam.GetWritableInfo().CopyFrom(*m_displayConfig.GetParamInfo());
        // The display description must map positions as the bound control does, so its offset,
        // direction, count and zoom are copied afresh for each menu. Otherwise an item's text
        // could belong to a different position than the one its choice sets.
        m_displayConfig.SetOffset(m_paramControl.GetOffset());
        m_displayConfig.SetReverse(m_paramControl.IsReversed());
        m_displayConfig.SetPositionsCount(m_paramControl.GetUnzoomedPositionsCount());
        m_displayConfig.SetZoom(m_paramControl.GetZoom());
        m_displayConfig.SetPositionsZoomEnabled(m_paramControl.IsPositionsZoomEnabled());
        values = &m_displayConfig;
    }
    else if (const Objects::IConstParamInfo* info = m_paramControl.GetParamInfo())
        m_itemParam.GetWritableInfo().CopyFrom(*info);
    // The text viewer reads the new description's formats afresh.
    m_itemTextViewer.SetParam(&m_itemParam);

    CPopupMenu menu;
    m_lastTexts.clear();
    for (int i = 0; i < count; ++i)
    {
        // The order matters: the value goes into the scratch parameter, Update refreshes the text
        // from it, and only then is the text read.
        m_itemParam.SetValue(values->PositionToValue(DropDownItemPosition(i, positions)));
        m_itemTextViewer.Update();
        m_lastTexts.emplace_back(m_itemTextViewer.GetValue());
        auto* item = new Objects::CAction();
        item->GetWritableActionInfo().SetName(m_itemTextViewer.GetValue());
        menu.AddActionItem(item, true, nullptr);
    }
    const double current = m_paramControl.GetPosition();
    // Stays -1 when the value is out of range, out of view, or nearest to an index beyond the
    // list.
    m_lastChecked = -1;
    if (!m_paramControl.IsValueOutOfRange() && m_paramControl.IsValueInView())
    {
        const int index = DropDownItemIndex(current, positions);
        if (index >= 0 && index < count)
        {
            menu.SetItemChecked(index, true);
            m_lastChecked = index;
        }
    }

    const std::shared_ptr<bool> alive = m_alive;
    // The gesture opens before the menu does and closes after the choice, so the whole time the
    // menu is up belongs to it.
    m_paramControl.Capture();
    Core::C2DPoint origin;
    GetWidgetScreenPosition(origin, *m_widget);
    const Core::C2DSize size = m_widget->GetSize();
    const Core::C2DPoint centre(origin.x + size.width / 2, origin.y + size.height / 2);
    const int chosen = menu.TrackForOwner(*host, centre);
    // The menu's loop dispatches other work, which may have deleted the button and us.
    if (!*alive)
        return false;
    // A result outside the list sets nothing, but the Release below still runs. The position uses
    // the count read before the menu opened, so the index means what the user saw: item 2 of 3.5
    // positions sets 2 / 2.5 = 0.8.
    if (chosen >= 0 && chosen < count)
        m_paramControl.SetPosition(DropDownItemPosition(chosen, positions));
    m_paramControl.Release();
    return true;
}

// The user control ------------------------------------------------------------------------

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(IMouseTarget* nextMouse, IKeyboardTarget* nextKeys,
                                                             Controls::CParamControl* control,
                                                             System::ITimerProvider* timers)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeys), m_control(control), m_wheelHelper(timers, control)
{
}

CSkinParamDropDownUserControl::~CSkinParamDropDownUserControl()
{
    // The widget's event holds pointers to the filter and the command, both members of this
    // object, so they must be taken out before it goes.
    if (m_releaseWidget != nullptr)
        m_releaseWidget->GetKeyReleasedEvent(&m_characterReleaseFilter).Disconnect(&m_characterReleaseCommand);
}

void CSkinParamDropDownUserControl::ListenForCharacterReleases(IWidgetBase& widget)
{
    // Only the widget remembered here is disconnected by the destructor, so call this for one
    // widget per user control.
    m_releaseWidget = &widget;
    widget.GetKeyReleasedEvent(&m_characterReleaseFilter).AddListener(&m_characterReleaseCommand);
}

// Asked for presses too: only a release, and only while a "+" or "-" gesture is open.
bool CSkinParamDropDownUserControl::CCharacterReleaseFilter::IsKeyHandled(const IKeyEvent& event) const
{
    if (!m_owner.m_characterGesture)
        return false;
    INativeEvent* native = const_cast<IKeyEvent&>(event).GetNativeEvent();
    if (native == nullptr)
        return false;
    const std::uint32_t message = native->GetMessageCode();
    return message == WinUi::WM_KEYUP || message == WinUi::WM_SYSKEYUP;
}

void CSkinParamDropDownUserControl::Step(int positions)
{
    m_control->Capture();
    const int count = m_control->GetUnzoomedPositionsCount();
    if (count < 2)
        return;
    // One step is the distance between neighbouring positions: with five positions, 1 / 4 = 0.25.
    // The count is checked first because a count of 1 would divide by zero.
    m_control->SetPosition(m_control->GetPosition() + double(positions) / double(count - 1));
}

bool CSkinParamDropDownUserControl::HandlesKey(const IKeyEvent& event) const
{
    // Press and release both ask this method, so disabling the keys turns off stepping and reset
    // alike.
    if (!m_keysEnable.IsEnabled())
        return false;
    auto& key = const_cast<IKeyEvent&>(event);
    switch (key.GetKey())
    {
    case kKeyArrowUp:
    case kKeyArrowDown:
    case kKeyArrowLeft:
    case kKeyArrowRight:
        return true;
    case kKeyCharacter:
        switch (key.GetCharacter())
        {
        case '+':
        case '-':
        case 'd':
        case 'D':
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

void CSkinParamDropDownUserControl::OnKeyDown(const IKeyEvent& event)
{
    if (HandlesKey(event))
    {
        auto& key = const_cast<IKeyEvent&>(event);
        // A reported repeat count of 0 still makes one step.
        const int repeat = std::max(1, int(key.GetRepeatCount()));
        // "+" raises the value whatever the direction: on a reversed control the value grows as
        // the position falls, so it steps by -1. The arrows ignore this and move along the list,
        // up and left towards item 0.
        const int valueUp = m_control->IsReversed() ? -1 : 1;
        switch (key.GetKey())
        {
        case kKeyArrowUp:
        case kKeyArrowLeft:
            Step(-repeat);
            break;
        case kKeyArrowDown:
        case kKeyArrowRight:
            Step(repeat);
            break;
        default:
            switch (key.GetCharacter())
            {
            case '+':
                Step(repeat * valueUp);
                m_characterGesture = true;
                break;
            case '-':
                Step(-repeat * valueUp);
                m_characterGesture = true;
                break;
            default: // "d" and "D"
                // The reset closes its own gesture at once and does not wait for the key's
                // release. HandlesKey has let only "d" and "D" get this far.
                m_control->Capture();
                m_control->ResetToDefault();
                m_control->Release();
                break;
            }
        }
    }
    // The next target sees the key even when it was handled here.
    CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnKeyUp(const IKeyEvent& event)
{
    // The release of a "+" or "-" carries only its key code, which names no
    // character: the next release ends the gesture its press began, whatever the
    // keys enable says by then (the widget's key-released event brings it here).
    const bool characterGesture = m_characterGesture;
    m_characterGesture = false;
    if (characterGesture || (m_keysEnable.IsEnabled() && IsKeyHandled(event)))
        m_control->Release();
    CKeyboardTarget::OnKeyUp(event);
}

bool CSkinParamDropDownUserControl::IsKeyHandled(const IKeyEvent& event)
{
    if (HandlesKey(event))
        return true;
    return CKeyboardTarget::IsKeyHandled(event);
}

void CSkinParamDropDownUserControl::OnFocusLost(const IEvent& event)
{
    // The key's release may go to another widget once the focus has moved, so the gesture ends
    // here and the flag must not claim a later release.
    m_characterGesture = false;
    m_control->Release();
    CKeyboardTarget::OnFocusLost(event);
}

void CSkinParamDropDownUserControl::OnMouseWheel(const IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    auto& wheel = const_cast<IMouseWheelEvent&>(event);
    const int notches = wheel.GetWheelDelta();
    m_control->SetFineMode(wheel.IsModifierDown(kModifierShift));
    const double turns = m_reverseWheel ? -double(notches) : double(notches);
    const double count = m_control->GetPositionsCount();
    // No positions: the gesture runs without a step. A single position has no
    // step either (its divisor would be 0), and a write would snap the value.
    const bool single = count == 1.0;
    // With five positions one notch gives 1 / 4 = 0.25, negated when the wheel is reversed.
    const double step = count > 0.0 && !single ? turns / (count - 1.0) : 0.0;
    // Start comes before the write so that the step falls inside the gesture. False means that no
    // timer will end it, and End is called below after the write.
    const bool pending = m_wheelHelper.Start(m_wheelEndDelay);
    if (!single)
        m_control->SetPosition(m_control->GetPosition() + step);
    if (!pending)
        m_wheelHelper.End();
    // Fine mode covers this one event; left on, it would carry over to later writes.
    m_control->SetFineMode(false);
}

void CSkinParamDropDownUserControl::OnRightClick(const IMouseEvent& event)
{
    CMouseTarget::OnRightClick(event);
    // The reset uses the wheel's helper rather than a bare Capture, since a wheel gesture may
    // still be waiting for its timer.
    m_wheelHelper.Begin();
    m_control->ResetToDefault();
    m_wheelHelper.End();
}

// The widget ------------------------------------------------------------------------------

CGUIImageParamDropDownList::CGUIImageParamDropDownList(Objects::ICaptureParam* param, System::ITimerProvider* timers,
                                                       System::IThreadInvoker* invoker)
    : SDropDownActionHolder(invoker), CGUIImageActionButton(&menuAction, nullptr),
      m_dropDownControl(&GetUserControl(), &GetUserControl(), &menuAction.GetParamControl(), timers)
{
    menuAction.GetParamControl().Bind(param);
    menuAction.SetWidget(this);
    m_dropDownControl.SetReverseMouseWheel(true);
    // The user control is a member, destroyed before the widget's base parts, so its destructor
    // can still disconnect from this event.
    m_dropDownControl.ListenForCharacterReleases(*this);
}

CGUIImageParamDropDownList::~CGUIImageParamDropDownList() = default;

} // namespace Orvel::DataModel::GUIWidgets
