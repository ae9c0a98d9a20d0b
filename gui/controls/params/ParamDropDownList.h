#pragma once

// The menu button of a skin: an action button whose action opens a pop-up menu with one
// item per position of a parameter (texts made by a text viewer, the current position
// checked) and sets the chosen position as one gesture. In front of the action button's
// input sits a user control for the wheel, the stepping keys and the reset (right click
// or "d"). GUI thread only.

#include "gui/controls/params/ImageActionButton.h"
#include "gui/controls/input/MouseWheelCaptureTimerHelper.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/ParamTextViewer.h"

#include <memory>

namespace Orvel::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Orvel::System

namespace Orvel::DataModel::GUIWidgets
{

// The number of menu items for a positions count, which a zoomed configuration may give
// a little below a whole number (2.99999 lists three); 0 for no positions or NaN.
int DropDownItemCount(double positions);
// The index of the menu item nearest to a position for a positions count N (a real
// number: 3.5 puts the items at 0, 0.4 and 0.8). With N at most 1 it is item 0; a
// position that is not finite counts as 0; the result saturates.
int DropDownItemIndex(double position, double positions);
// The position of item `index` for a positions count N: index / (N - 1); with N at
// most 1 every item sits at 0.
double DropDownItemPosition(int index, double positions);

// The action behind the button: Execute builds and runs the menu. Enabled at first.
class CDropDownListButtonAction : public virtual Objects::IAction
{
public:
    // The invoker is handed to the item texts' templates; may be null.
    explicit CDropDownListButtonAction(System::IThreadInvoker* invoker);
    // Tells a menu still running on the stack that the action is gone.
    ~CDropDownListButtonAction() override;
    CDropDownListButtonAction(const CDropDownListButtonAction&) = delete;
    CDropDownListButtonAction& operator=(const CDropDownListButtonAction&) = delete;

    // Where the menu opens; not owned. Without one, or while the widget is in no window,
    // Execute opens nothing.
    void SetWidget(GUI::ILightWidget* widget) { m_widget = widget; }
    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    // Makes the item texts; its template attributes come from the skin.
    Controls::CParamTextViewer& GetItemTextViewer() { return m_itemTextViewer; }
    // Bound to a description of its own, it makes the item values and texts instead of
    // the bound parameter (which the choice still sets).
    Controls::CParamViewerConfig& GetDisplayConfig() { return m_displayConfig; }
    void SetDisplayParamInfo(const Objects::IConstParamInfo* info);

    // Builds the menu (no menu for fewer than one position), runs it at the widget's
    // centre and sets the chosen position inside one gesture.
    void Execute() override;
    bool IsRunning() const override { return m_executing != 0; }
    Core::IEventProvider& GetRunningChangedEvent() const override { return m_runningChangedEvent; }
    const Objects::IConstActionInfo& GetActionInfo() const override { return m_info; }
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    void SetEnabled(bool enabled) override;

    // The texts of the last menu, item by item (for the menu's owner and for tests).
    const std::vector<std::string>& GetLastItemTexts() const { return m_lastTexts; }
    // The checked item of the last menu, -1 for none.
    int GetLastCheckedItem() const { return m_lastChecked; }

private:
    // False when the menu's loop destroyed the action.
    bool ShowMenu();

    bool m_enabled = true;
    mutable Core::CEventProvider m_enabledChangedEvent;
    mutable Core::CEventProvider m_runningChangedEvent;
    Objects::CActionInfo m_info;
    Objects::CCaptureParam m_itemParam;
    int m_executing = 0;
    GUI::ILightWidget* m_widget = nullptr;
    Controls::CParamControl m_paramControl;
    Controls::CParamTextViewer m_itemTextViewer;
    Controls::CParamViewerConfig m_displayConfig;
    const Objects::IConstParamInfo* m_displayInfo = nullptr;
    std::vector<std::string> m_lastTexts;
    int m_lastChecked = -1;
    // Cleared by the destructor: a menu loop that deleted the action touches nothing after.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The wheel, keys and right click of the menu button; everything else goes on to the
// action button's user control.
class CSkinParamDropDownUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    // Nothing is owned; all must outlive the user control. The timers may be null: each
    // wheel event is then a gesture of its own.
    CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys,
                                  Controls::CParamControl* control, System::ITimerProvider* timers);
    ~CSkinParamDropDownUserControl() override;

    GUI::CEnable& GetKeysEnable() { return m_keysEnable; }
    // Milliseconds after the last wheel notch until its gesture ends.
    void SetWheelEndDelay(int ms) { m_wheelEndDelay = ms; }
    void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }
    bool GetReverseMouseWheel() const { return m_reverseWheel; }

    void OnRightClick(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool IsKeyHandled(const GUI::IKeyEvent& event) override;
    void OnFocusLost(const GUI::IEvent& event) override;

    // The release of a "+" or "-" key names no character, so IsKeyHandled does not take
    // it and the widget would not pass it on: the widget's key-released event takes the
    // release that follows such a press, and OnKeyUp ends the gesture. The widget must
    // outlive the user control.
    void ListenForCharacterReleases(GUI::IWidgetBase& widget);

private:
    class CCharacterReleaseFilter : public GUI::IKeyEventFilter
    {
    public:
        explicit CCharacterReleaseFilter(const CSkinParamDropDownUserControl& owner) : m_owner(owner) {}
        bool IsKeyHandled(const GUI::IKeyEvent& event) const override;

    private:
        const CSkinParamDropDownUserControl& m_owner;
    };
    // OnKeyUp, which runs before the widget's key-released listeners, did the work.
    void OnCharacterRelease(const GUI::IKeyEvent&) {}

    // Moves by `positions` positions inside the key's gesture; nothing below two
    // positions (the gesture still begins, the release ends it).
    void Step(int positions);
    bool HandlesKey(const GUI::IKeyEvent& event) const;

    GUI::CEnable m_keysEnable;
    // A "+" or "-" press began a gesture that no release has ended yet.
    bool m_characterGesture = false;
    CCharacterReleaseFilter m_characterReleaseFilter{*this};
    Core::TArgCommand<CSkinParamDropDownUserControl, const GUI::IKeyEvent&> m_characterReleaseCommand{
        this, &CSkinParamDropDownUserControl::OnCharacterRelease};
    GUI::IWidgetBase* m_releaseWidget = nullptr;
    int m_wheelEndDelay = kWheelGestureEndDelayMs;
    Controls::CParamControl* m_control;
    bool m_reverseWheel = false;
    CMouseWheelCaptureTimerHelper m_wheelHelper;
};

// Holds the menu action ahead of the button, so that the action is built first and
// destroyed last.
struct SDropDownActionHolder
{
    explicit SDropDownActionHolder(System::IThreadInvoker* invoker) : menuAction(invoker) {}
    CDropDownListButtonAction menuAction;
};

class CGUIImageParamDropDownList : private SDropDownActionHolder, public CGUIImageActionButton
{
public:
    // The parameter may be null and bound later; the timers end wheel gestures, the
    // invoker serves the item texts. The wheel is reversed, as skins expect by default.
    CGUIImageParamDropDownList(Objects::ICaptureParam* param, System::ITimerProvider* timers,
                               System::IThreadInvoker* invoker);
    ~CGUIImageParamDropDownList() override;

    CDropDownListButtonAction& GetMenuAction() { return menuAction; }
    Controls::CParamControl& GetParamControl() { return menuAction.GetParamControl(); }
    CSkinParamDropDownUserControl& GetDropDownUserControl() { return m_dropDownControl; }

    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_dropDownControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_dropDownControl; }

private:
    CSkinParamDropDownUserControl m_dropDownControl;
};

} // namespace Orvel::DataModel::GUIWidgets
