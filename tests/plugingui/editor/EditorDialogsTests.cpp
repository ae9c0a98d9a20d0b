// The editor with nothing installed opens the real dialogs: its settings
// windows are CPluginSettingsDialog over the editor's values, and the setup
// entries of its learn menus open the MIDI setup tool windows, whose edits
// reach the plug-in's settings. Driven on the memory backend as a user would:
// windows found by their titles, text typed into their boxes, buttons clicked.

#include "tests/plugingui/PluginGUIFixture.h"

#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/midi/MIDIController.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugingui/setup/ActionTriggerSetupDialog.h"
#include "plugingui/setup/ControlSetupDialog.h"
#include "plugingui/setup/MIDISetupCommands.h"
#include "plugingui/settings/PluginSettingsDialog.h"
#include "plugingui/settings/PluginSettingsDialogAdapter.h"

#include <functional>
#include <string>

namespace Orvel::Tests
{
namespace
{

using namespace Audio::Plugin;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;

constexpr int kEditorReturnKey = 0x0D;

// Runs inside the next modal loop of the calling thread.
class CEditorPostedStep : public Core::ICommand
{
public:
    explicit CEditorPostedStep(std::function<void()> step) : m_step(std::move(step)) {}
    void Execute() override { m_step(); }

private:
    std::function<void()> m_step;
};

// The framework object of the top-level window with that title, or null.
template <class T>
T* EditorWindowTitled(const std::string& title)
{
    WinUi::HWND handle = WinUi::Testing::FindWindowByTitle(title.c_str());
    return handle != nullptr ? dynamic_cast<T*>(GUI::GetWindowBaseFromWindow(handle)) : nullptr;
}

void EditorPump()
{
    WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000);
}

// Replaces the box's text and commits it with Return.
void EditorType(CGUISysParamTextEditBox& box, const char* text)
{
    WinUi::SetFocus(box.GetNativeHandle());
    WinUi::SendMessageA(box.GetNativeHandle(), WinUi::EM_SETSEL, 0, -1);
    WinUi::Testing::TypeText(text);
    WinUi::Testing::KeyDown(kEditorReturnKey);
    WinUi::Testing::KeyUp(kEditorReturnKey);
    EditorPump();
}

void EditorClick(WinUi::HWND control)
{
    WinUi::RECT rect{};
    ASSERT_TRUE(WinUi::GetWindowRect(control, &rect));
    WinUi::Testing::MoveMouse((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    WinUi::Testing::PressButton(0);
    WinUi::Testing::ReleaseButton(0);
    EditorPump();
}

enum class EEditorClose
{
    kOk,
    kCancel,
    kCloseBox
};

void EditorCloseDialog(CPluginSettingsDialog& dialog, EEditorClose how)
{
    if (how == EEditorClose::kOk)
        EditorClick(dialog.GetOkButton().GetNativeHandle());
    else if (how == EEditorClose::kCancel)
        EditorClick(dialog.GetCancelButton().GetNativeHandle());
    else
        WinUi::Testing::RequestClose(dialog.GetHandle());
}

class EditorDialogsTest : public PluginGUIFixture
{
protected:
    void SetUp() override
    {
        PluginGUIFixture::SetUp();
        // Whatever an earlier test installed, the defaults are in use.
        SetPluginSettingsDialogFactory({});
        SetControlSetupWindowFactories({});
        MakeGUI();
        controller = gui->GetConnections().GetMIDIController();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    }
    void TearDown() override
    {
        gui->Close();
        PluginGUIFixture::TearDown();
    }

    std::string Title(const char* role) const
    {
        const auto* product = gui->GetConnections().GetProductInfo();
        return product != nullptr && product->GetName() != nullptr ? std::string(product->GetName()) + " " + role
                                                                   : std::string(role);
    }

    // Opens a settings window through `open` and runs `during` on the dialog
    // inside its modal loop; false when no such dialog showed.
    bool WithSettingsDialog(const char* role, const std::function<void()>& open,
                            const std::function<void(CPluginSettingsDialog&)>& during)
    {
        bool seen = false;
        CEditorPostedStep step(
            [&]
            {
                CPluginSettingsDialog* dialog = EditorWindowTitled<CPluginSettingsDialog>(Title(role));
                if (dialog == nullptr)
                {
                    // Another window came up: closed, so that the test goes on.
                    WinUi::HWND active = WinUi::GetActiveWindow();
                    if (active != nullptr && active != windows.back()->GetHandle())
                        WinUi::Testing::RequestClose(active);
                    return;
                }
                seen = true;
                EXPECT_FALSE(WinUi::IsWindowEnabled(windows.back()->GetHandle())) << "modal over the editor";
                during(*dialog);
                if (dialog->IsCreated())
                    WinUi::Testing::RequestClose(dialog->GetHandle());
            });
        windows.back()->GetThreadInvoker().Post(&step, false);
        open();
        EditorPump();
        return seen;
    }

    static std::string SelectedTabTitle(CPluginSettingsDialog& dialog)
    {
        const int tab = dialog.GetTabs().GetSelectedTab();
        return tab >= 0 && tab < int(dialog.GetTabTitles().size()) ? dialog.GetTabTitles()[std::size_t(tab)] : "";
    }

    IMIDIController* controller = nullptr;
};

TEST_F(EditorDialogsTest, PresetSettingsShowTheEditorsValuesAndOnlyOkAppliesTheEdits)
{
    struct SCase
    {
        EEditorClose close;
        int number;
        bool sendMIDI;
        bool modified;
    };
    const SCase cases[] = {
        {EEditorClose::kOk, 77, true, true},
        {EEditorClose::kCancel, 12, false, false},
        {EEditorClose::kCloseBox, 12, false, false},
    };
    IMIDICCSetting& setting = controller->GetInputCCSettings().GetAt(1);
    // The preset's own input mappings: with the global ones the dialog's are not kept.
    gui->GetConnections().GetUseGlobalInputMappings()->SetValue(false);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(int(c.close));
        setting.SetNumber(12);
        controller->SetMIDIOutForInputParamsEnabled(false);
        // These changes are committed as an undo step before the preset counts as unchanged.
        gui->GetSkinWidget().ProcessRefresh();
        gui->SetChangedSincePresetLoaded(false);
        const bool seen = WithSettingsDialog(
            "Current Preset Settings", [&] { gui->ShowPresetSettings(1); },
            [&](CPluginSettingsDialog& dialog)
            {
                EXPECT_EQ(SelectedTabTitle(dialog), "Control Input");
                CMIDICCSettingsPane* page = dialog.GetInputPage(0);
                ASSERT_NE(page, nullptr);
                ASSERT_TRUE(page->IsCreated());
                ASSERT_GT(page->GetBuiltRowCount(), 1);
                CGUISysParamTextEditBox* number = page->GetRow(1).number;
                ASSERT_NE(number, nullptr);
                EXPECT_STREQ(number->GetNativeText(), "12") << "the dialog shows the plug-in's setting";
                EditorType(*number, "77");
                ASSERT_NE(page->GetSendMIDIBox(), nullptr);
                EXPECT_FALSE(page->GetSendMIDIBox()->IsChecked());
                EditorClick(page->GetSendMIDIBox()->GetNativeHandle());
                EXPECT_TRUE(page->GetSendMIDIBox()->IsChecked());
                EXPECT_EQ(setting.GetNumber(), 12) << "the dialog edits copies while it runs";
                EXPECT_FALSE(controller->IsMIDIOutForInputParamsEnabled());
                EditorCloseDialog(dialog, c.close);
            });
        ASSERT_TRUE(seen);
        EXPECT_EQ(setting.GetNumber(), c.number);
        EXPECT_EQ(controller->IsMIDIOutForInputParamsEnabled(), c.sendMIDI);
        EXPECT_EQ(gui->GetChangedSincePresetLoaded(), c.modified);
    }
}

TEST_F(EditorDialogsTest, GlobalSettingsApplyTheRefreshRateOnlyAfterOk)
{
    Globals().SetOutputRefreshRate(25.0);
    for (const EEditorClose close : {EEditorClose::kCancel, EEditorClose::kOk})
    {
        const bool seen = WithSettingsDialog(
            "Global Settings", [&] { gui->ShowGlobalSettings(); },
            [&](CPluginSettingsDialog& dialog)
            {
                EXPECT_EQ(SelectedTabTitle(dialog), "General");
                CGUISysParamTextEditBox* rate = dialog.GetGeneralPane().GetRefreshBox();
                ASSERT_NE(rate, nullptr);
                EXPECT_STREQ(rate->GetNativeText(), "25");
                EditorType(*rate, "40");
                EditorCloseDialog(dialog, close);
            });
        ASSERT_TRUE(seen);
        EXPECT_DOUBLE_EQ(Globals().GetOutputRefreshRate(), close == EEditorClose::kOk ? 40.0 : 25.0);
    }
}

TEST_F(EditorDialogsTest, TheRememberedTabComesBackAndAnAskedPageWins)
{
    // Page, then the tab shown; every opening ends on another tab to remember.
    struct SCase
    {
        int page;
        const char* shown;
        int leaveOn;
    };
    const SCase cases[] = {
        {-1, "General", 2},              // first opening: nothing remembered
        {-1, "Control Output", 1},       // the tab it was left on
        {2, "Control Output", 0},        // an asked page over the remembered one
        {-1, "General", 1},
        {1, "Control Input", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.page);
        const bool seen = WithSettingsDialog(
            "Current Preset Settings", [&] { gui->ShowPresetSettings(c.page); },
            [&](CPluginSettingsDialog& dialog)
            {
                EXPECT_EQ(SelectedTabTitle(dialog), c.shown);
                dialog.SelectTab(c.leaveOn);
                EditorCloseDialog(dialog, EEditorClose::kCancel);
            });
        ASSERT_TRUE(seen);
    }
}

// The adapter alone, over many input parameters: the output page follows every
// input page, and an absent General tab shifts the pages.
TEST_F(EditorDialogsTest, AskedPagesLandOnTheirTabsWhateverThePageCounts)
{
    struct SCase
    {
        int inputs;
        int outputs;
        bool skinSelection;
        int page;
        const char* shown;
        bool global = false; // the global window is opened on no asked tab
    };
    const SCase cases[] = {
        {100, 5, true, 2, "Control Output"}, {100, 5, true, 1, "Control Input"}, {100, 5, true, 0, "General"},
        {100, 5, false, 2, "Control Output"}, {100, 5, false, 0, "Control Input"}, {100, 0, true, 2, "General"},
        {100, 5, true, 2, "General", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.inputs) + "/" + std::to_string(c.outputs) + " page " + std::to_string(c.page));
        CPluginSettingsValues values;
        values.inputSettings.resize(std::size_t(c.inputs));
        values.outputSettings.resize(std::size_t(c.outputs));
        if (c.global)
            values.outputRefreshRate = 25.0;
        else
            values.useGlobalSkin = false;
        values.skinSelection = c.skinSelection;
        values.page = c.page;
        values.title = "Many Parameters";
        std::string shown;
        CEditorPostedStep step(
            [&]
            {
                CPluginSettingsDialog* dialog = EditorWindowTitled<CPluginSettingsDialog>(values.title);
                ASSERT_NE(dialog, nullptr);
                shown = SelectedTabTitle(*dialog);
                EditorCloseDialog(*dialog, EEditorClose::kOk);
            });
        windows.back()->GetThreadInvoker().Post(&step, false);
        Serialization::CMemDataObject layout;
        EXPECT_TRUE(CPluginSettingsDialogAdapter().Run(windows.back()->GetHandle(), values, layout));
        EXPECT_EQ(shown, c.shown);
        int tab = -1;
        EXPECT_TRUE(layout.ReadInt("tab", tab)) << "the layout is handed back";
    }
}

TEST_F(EditorDialogsTest, LearnMenuSetupEntriesOpenTheSetupDialogsWhoseEditsReachTheSettings)
{
    CMIDICCMessage message;
    Core::TIValue<bool>* useGlobal = gui->GetConnections().GetUseGlobalInputMappings();
    ASSERT_NE(useGlobal, nullptr);
    const DataModel::Objects::IConstParamInfo& info = gui->GetConnections().GetInputParams()->GetAt(1).GetInfo();
    IMIDICCSetting& setting = controller->GetInputCCSettings().GetAt(1);
    CMIDIAutomSetupMenuCommand control(gui->GetSkinWidget(), setting, message, &info,
                                       gui->GetSkinWidget().GetSkinData(), useGlobal, false, nullptr, nullptr);
    IMIDIActionTriggerSetting& trigger = controller->GetNextPresetTrigger();
    CMIDITriggerSetupMenuCommand triggerMenu(gui->GetSkinWidget(), trigger, message, "Next Preset",
                                             gui->GetSkinWidget().GetSkinData(), nullptr);

    struct SCase
    {
        std::string title;
        std::function<void()> choose;
        int numberColumn;
        std::function<int()> number;
        // A control's window takes its direction off the global mappings; a trigger has none.
        bool leavesGlobal;
    };
    const SCase cases[] = {
        {"\"" + std::string(info.GetName()) + "\" - MIDI & Automation Input Settings",
         [&] { control.Choose(CMIDILearnMenuBase::kControlSettings); }, 3, [&] { return setting.GetNumber(); }, true},
        {"\"Next Preset\" - MIDI Control Settings", [&] { triggerMenu.Choose(CMIDILearnMenuBase::kControlSettings); },
         3, [&] { return trigger.GetNumber(); }, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        useGlobal->SetValue(true);
        c.choose();
        EditorPump();
        auto* dialog = EditorWindowTitled<CGUISetupDialogBase>(c.title);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsVisible());
        EXPECT_EQ(WinUi::GetWindow(dialog->GetHandle(), WinUi::GW_OWNER), windows.back()->GetHandle());
        EXPECT_NE(WinUi::GetWindowLongPtrA(dialog->GetHandle(), WinUi::GWL_EXSTYLE) & WinUi::WS_EX_TOPMOST, 0)
            << "kept above the editor";
        auto* box = dynamic_cast<CGUISysParamTextEditBox*>(dialog->GetControls().at(std::size_t(c.numberColumn)).get());
        ASSERT_NE(box, nullptr);
        EditorType(*box, "42");
        EXPECT_EQ(c.number(), 42) << "the edit reaches the plug-in's setting at once";
        EXPECT_EQ(useGlobal->GetValue(), !c.leavesGlobal);

        // A second request shows the same window, not a new one.
        c.choose();
        EditorPump();
        EXPECT_EQ(EditorWindowTitled<CGUISetupDialogBase>(c.title), dialog);
        EXPECT_STREQ(box->GetNativeText(), "42");
    }
}

// The editor's own trigger actions hand the skin widget's refresh request to their
// dialogs: an edit becomes one undo step and one committed change.
TEST_F(EditorDialogsTest, AnEditInTheEditorsTriggerDialogIsOneCommittedStep)
{
    auto* history =
        dynamic_cast<Serialization::CIncrementalHistoryManager*>(gui->GetConnections().GetHistoryManager());
    ASSERT_NE(history, nullptr);
    AppEngine::CGUISkinWidget& widget = gui->GetSkinWidget();
    EditorPump();
    widget.ProcessRefresh();
    CCounter committed;
    widget.GetChangeCommittedEvent().AddListener(&committed);
    const int steps = history->GetStepCount();

    DataModel::Objects::CAction* action = gui->GetTriggerSetupAction(0);
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->GetActionInfo().GetName(), "Next Preset MIDI Settings...");
    action->Execute();
    EditorPump();
    auto* dialog = EditorWindowTitled<CGUISetupDialogBase>("\"Next Preset\" - MIDI Control Settings");
    ASSERT_NE(dialog, nullptr);
    auto* box = dynamic_cast<CGUISysParamTextEditBox*>(dialog->GetControls().at(3).get());
    ASSERT_NE(box, nullptr);
    EditorType(*box, "42");
    EXPECT_EQ(controller->GetNextPresetTrigger().GetNumber(), 42);
    // The box's gesture lasts while it has the focus; the step waits for its end.
    widget.ProcessRefresh();
    EXPECT_EQ(history->GetStepCount(), steps);
    WinUi::SetFocus(windows.back()->GetHandle());
    EditorPump();
    widget.ProcessRefresh(); // whether or not the widget's timer came first
    EXPECT_FALSE(widget.IsRefreshRequested());
    EXPECT_EQ(history->GetStepCount(), steps + 1);
    EXPECT_EQ(committed.count, 1);
    widget.GetChangeCommittedEvent().Disconnect(&committed);
}

TEST_F(EditorDialogsTest, ATriggerDialogOpenedDirectlyIsCentredAndKeptAboveAtEveryRequest)
{
    CMIDICCMessage message;
    CMIDITriggerSetupDialogCommand command(gui->GetSkinWidget(), controller->GetNextPresetTrigger(), message,
                                           "Next Preset", gui->GetSkinWidget().GetSkinData(), nullptr);
    const auto origin = [](WinUi::HWND window)
    {
        WinUi::RECT rect{};
        EXPECT_TRUE(WinUi::GetWindowRect(window, &rect));
        return std::pair{rect.left, rect.top};
    };
    command.Execute();
    EditorPump();
    auto* dialog = EditorWindowTitled<CGUISetupDialogBase>("\"Next Preset\" - MIDI Control Settings");
    ASSERT_NE(dialog, nullptr);
    const auto centred = origin(dialog->GetHandle());
    dialog->SetPosition({centred.first + 40, centred.second + 30});
    EditorPump();
    ASSERT_NE(origin(dialog->GetHandle()), centred);
    // A second request while it is shown puts it back over its owner.
    command.Execute();
    EditorPump();
    EXPECT_EQ(origin(dialog->GetHandle()), centred);
    EXPECT_NE(WinUi::GetWindowLongPtrA(dialog->GetHandle(), WinUi::GWL_EXSTYLE) & WinUi::WS_EX_TOPMOST, 0);
}

} // namespace
} // namespace Orvel::Tests
