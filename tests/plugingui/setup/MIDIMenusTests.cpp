// The MIDI learn menus of a control and of a trigger over the plug-in's real
// MIDI controller, and the setup window a choice opens (a small tool window
// implementing the setup window face, as the dialog classes do).

#include "tests/common/MenuText.h"
#include "tests/plugingui/PluginGUIFixture.h"

#include "gui/win32/windows/Menus.h"
#include "gui/win32/windows/Window.h"
#include "plugin/midi/MIDIController.h"
#include "plugingui/setup/MIDISetupCommands.h"

namespace Orvel::Tests
{
namespace
{

using namespace Audio::Plugin;

// A setup window: a tool window owned by the editor, shown where asked.
class CSetupToolWindow : public IControlSetupWindow
{
public:
    class CToolWindow : public GUI::CWindow
    {
    public:
        // The tool window is made with the given handle as its owner, which is what the owner test
        // below reads back through GW_OWNER.
        bool CreateStep(WinUi::HWND owner) override { return CreateToolWindow(owner); }
    };

    bool IsCreated() const override { return window.GetHandle() != nullptr; }
    bool Create(GUI::IWidget& owner) override
    {
        window.SetSize({120, 80});
        WinUi::HWND root = owner.GetNativeHandle();
        // Climbs from the widget's own handle to the outermost window, because the setup window is
        // to be owned by the whole editor and not by a child in it. A handle nested two levels
        // deep takes two steps; a null handle skips the loop and is passed on as it is.
        while (root != nullptr && WinUi::GetParent(root) != nullptr)
            root = WinUi::GetParent(root);
        return window.Create(root);
    }
    void Show(const Core::C2DPoint* position) override
    {
        // A null position leaves the window where it is and still shows it.
        if (position != nullptr)
            window.SetPosition(*position);
        window.SetVisible(true);
        // Counted apart from creation, so a test can tell a window shown twice from two windows.
        ++shows;
    }
    Core::IEventProvider& GetChangedEvent() override { return changed; }

    // Mutable so that the const IsCreated can work on it as on a non-const window.
    mutable CToolWindow window;
    Core::CEventProvider changed;
    int shows = 0;
};

// Builds a GUI for each test and borrows the MIDI controller from its connections. Menus are made
// as locals of the tests, so they are gone before the message and the counter they were given.
class MIDIMenusTest : public PluginGUIFixture
{
protected:
    void SetUp() override
    {
        PluginGUIFixture::SetUp();
        MakeGUI();
        controller = gui->GetConnections().GetMIDIController();
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override
    {
        // The factories are set through a free function and may hold lambdas that refer to locals
        // of a finished test, so an empty set replaces them before the next test runs.
        SetControlSetupWindowFactories({});
        PluginGUIFixture::TearDown();
    }

    // The output form works on output setting 0 and gets no all-controls command; the input form
    // works on input setting 1 and gets the counter. Tests that check a setting must use the same
    // index. The flag for the global mappings may be null.
    std::unique_ptr<CMIDIAutomSetupMenuCommand> MakeMenu(bool output, Core::TIValue<bool>* useGlobal)
    {
        IMIDICCSetting& setting =
            output ? controller->GetOutputCCSettings().GetAt(0) : controller->GetInputCCSettings().GetAt(1);
        return std::make_unique<CMIDIAutomSetupMenuCommand>(gui->GetSkinWidget(), setting, message, nullptr,
                                                            gui->GetSkinWidget().GetSkinData(), useGlobal, output,
                                                            nullptr, output ? nullptr : &allControls);
    }

    IMIDIController* controller = nullptr;
    CMIDICCMessage message;
    CCounter allControls;
};

// The steps share one menu and run in order, each from the state the last one left, so moving a
// step changes what the later ones expect.
TEST_F(MIDIMenusTest, LearnEntriesToggleAndUnlearnAlwaysDisablesMIDI)
{
    Core::TIValue<bool>* useGlobal = gui->GetConnections().GetUseGlobalInputMappings();
    ASSERT_NE(useGlobal, nullptr);
    auto menu = MakeMenu(false, useGlobal);
    IMIDICCSetting& setting = controller->GetInputCCSettings().GetAt(1);

    struct Step
    {
        int choice;
        bool learning, once, midi, useGlobalAfter;
    };
    // Starts at true so that the first step can show the flag kept and the second can show it
    // cleared.
    useGlobal->SetValue(true);
    const Step steps[] = {
        {CMIDILearnMenuBase::kUnlearn, false, false, false, true},  // no learner: MIDI off, flag kept
        {CMIDILearnMenuBase::kLearn, true, false, true, false},     // learning, flag cleared
        {CMIDILearnMenuBase::kLearnOnce, true, true, true, false},  // replaced by a one-shot learner
        {CMIDILearnMenuBase::kLearnOnce, false, false, true, false}, // the checked entry ends learning
        {CMIDILearnMenuBase::kLearn, true, false, true, false},
        {CMIDILearnMenuBase::kLearn, false, false, true, false},
    };
    for (const Step& step : steps)
    {
        menu->Choose(step.choice);
        EXPECT_EQ(menu->IsLearning(), step.learning) << step.choice;
        EXPECT_EQ(menu->IsLearningOnce(), step.once) << step.choice;
        EXPECT_EQ(setting.IsMIDIEnabled(), step.midi) << step.choice;
        EXPECT_EQ(useGlobal->GetValue(), step.useGlobalAfter) << step.choice;
    }

    // The running one-shot learner shows as the checked entry.
    menu->Choose(CMIDILearnMenuBase::kLearnOnce);
    // The last step ended learning, so the choice just made starts a new one-shot learner, and the
    // menu is built while it runs.
    GUI::CPopupMenu shown;
    menu->BuildMenu(shown);
    EXPECT_EQ(MenuLines(shown.GetHandle())[0], "MIDI Learn Once [x]");
}

TEST_F(MIDIMenusTest, AutomationIsShownForInputsAndSwitchedForOutputs)
{
    auto input = MakeMenu(false, nullptr);
    auto output = MakeMenu(true, nullptr);
    // The two settings get opposite values, so a check mark taken from the wrong setting would
    // show up in the texts below.
    controller->GetInputCCSettings().GetAt(1).SetAutomationEnabled(true);
    controller->GetOutputCCSettings().GetAt(0).SetAutomationEnabled(false);

    GUI::CPopupMenu inputMenu;
    input->BuildMenu(inputMenu);
    EXPECT_EQ(MenuLines(inputMenu.GetHandle()),
              (std::vector<std::string>{"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "---",
                                        "Enable Automation [x] (off)", "Control Settings...",
                                        "All Controls Settings..."}));
    GUI::CPopupMenu outputMenu;
    output->BuildMenu(outputMenu);
    EXPECT_EQ(MenuLines(outputMenu.GetHandle()),
              (std::vector<std::string>{"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "---",
                                        "Enable Automation Output", "Control Output Settings..."}));

    // Output automation starts at false, so one choice has to turn it on.
    output->Choose(CMIDILearnMenuBase::kAutomation);
    EXPECT_TRUE(controller->GetOutputCCSettings().GetAt(0).IsAutomationEnabled());
    input->Choose(CMIDILearnMenuBase::kAllControlsSettings);
    EXPECT_EQ(allControls.count, 1);
}

// The editor is opened over a host window first, since the setup window needs a real window as its
// owner.
TEST_F(MIDIMenusTest, ControlSettingsOpenOneSetupWindowOwnedByTheEditor)
{
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    CSetupToolWindow* made = nullptr;
    int madeCount = 0;
    CControlSetupWindowFactories factories;
    // The caller gets ownership of the window; made is a borrowed pointer for the checks. The
    // lambda refers to locals of this test, which is why TearDown clears the factories.
    factories.control = [&](IMIDICCSetting&, const IConstMIDICCMessage&, const DataModel::Objects::IConstParamInfo*,
                            Core::ICapture&, bool) -> std::unique_ptr<IControlSetupWindow>
    {
        auto window = std::make_unique<CSetupToolWindow>();
        made = window.get();
        ++madeCount;
        return window;
    };
    SetControlSetupWindowFactories(factories);
    Core::TIValue<bool>* useGlobal = gui->GetConnections().GetUseGlobalInputMappings();
    auto menu = MakeMenu(false, useGlobal);
    menu->Choose(CMIDILearnMenuBase::kControlSettings);
    // The second choice must find the window of the first: one window made, two calls of Show.
    menu->Choose(CMIDILearnMenuBase::kControlSettings);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(madeCount, 1);
    EXPECT_EQ(made->shows, 2);
    EXPECT_EQ(WinUi::GetWindow(made->window.GetHandle(), WinUi::GW_OWNER), windows.back()->GetHandle());

    // A change in the window takes the preset off the global mappings.
    useGlobal->SetValue(true);
    made->changed.Notify();
    EXPECT_FALSE(useGlobal->GetValue());
    // The menu was built over the editor's skin widget, so it is destroyed before the editor
    // closes.
    menu.reset();
    gui->Close();
}

TEST_F(MIDIMenusTest, NavigationSubMenuChecksTheTriggersThatUseMIDI)
{
    // One trigger of the four is switched on, so exactly one of the last four lines carries the
    // check mark.
    controller->GetPrevPresetTrigger().SetMIDIEnabled(true);
    GUI::CPopupMenu menu;
    gui->BuildPresetsMenu(menu);
    const WinUi::HMENU navigation = FindSubMenu(menu.GetHandle(), "Next/Previous Navigation");
    ASSERT_NE(navigation, nullptr);
    const std::vector<std::string> lines = MenuLines(navigation);
    // Guards the step back from the end below, which needs at least four lines. What comes before
    // those four is left open.
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Next Preset MIDI Settings...", "Previous Preset MIDI Settings... [x]",
                                              "Next Bank MIDI Settings...", "Previous Bank MIDI Settings..."}));
}

} // namespace
} // namespace Orvel::Tests
