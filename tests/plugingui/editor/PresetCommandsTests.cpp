// The editor's preset commands over a real plug-in model and presets manager:
// the current preset's paths, the modified flag around loads, saves and
// gestures, undo steps, the clipboard type, the global control settings, the
// skin's zoom value and the settings windows.

#include "tests/plugingui/PluginGUIFixture.h"

#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/windows/Menus.h"
#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/midi/MIDIController.h"
#include "serialization/ObjectClipboard.h"

#include <cmath>
#include <filesystem>

namespace Orvel::Tests
{
namespace
{

using Audio::Plugin::CAudioPluginSkinGUI;

class PresetCommandsTest : public PluginGUIFixture
{
protected:
    void SetUp() override
    {
        PluginGUIFixture::SetUp();
        MakeGUI();
        std::filesystem::create_directories(FactoryFolder());
        std::filesystem::create_directories(UserFolder());
    }

    // Writes the present state as a preset file.
    std::string SavePresetFile(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(presets->SavePreset(path.c_str(), "Preset"));
        return path;
    }

    // A user gesture on the skin that turns the first parameter.
    void TurnKnob(double value)
    {
        AppEngine::CGUISkinData& data = gui->GetSkinWidget().GetSkinData();
        data.Capture();
        Params().GetAt(1).SetValue(value);
        data.Release();
    }
};

TEST_F(PresetCommandsTest, PresetPathsFollowTheFolderThatHoldsTheFile)
{
    const std::string factory = SavePresetFile(FactoryFolder() + "Bass/Deep.preset");
    const std::string user = SavePresetFile(UserFolder() + "Mine/Warm.preset");
    const std::string elsewhere = SavePresetFile(root.string() + "/loose/Odd.preset");
    struct Case
    {
        std::string file, relative, savePath;
        bool saveEnabled;
    };
    const Case cases[] = {
        {factory, "Bass/Deep.preset", "", false},
        {user, "Mine/Warm.preset", user, true},
        {elsewhere, elsewhere, elsewhere, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(gui->LoadPresetFromFile(c.file.c_str(), nullptr)) << c.file;
        EXPECT_EQ(gui->GetPresetAbsolutePath(), c.file);
        EXPECT_EQ(gui->GetPresetRelativePath(), c.relative);
        EXPECT_EQ(gui->GetPresetSavePath(), c.savePath);
        EXPECT_EQ(gui->GetSavePresetAction().IsEnabled(), c.saveEnabled) << c.file;
    }
    // A factory preset is never overwritten by "Save".
    ASSERT_TRUE(gui->LoadPresetFromFile(factory.c_str(), nullptr));
    const auto before = std::filesystem::last_write_time(factory);
    gui->GetSavePresetAction().Execute();
    EXPECT_EQ(std::filesystem::last_write_time(factory), before);
}

// The plug-in's presets through a manager whose reports the editor never hears.
class CUnheardPresets : public Audio::Plugin::IPresetsManager
{
public:
    explicit CUnheardPresets(Audio::Plugin::IPresetsManager& real) : m_real(real) {}
    const Core::IConstVector<Audio::Plugin::IPreset>& GetFactoryPresets() const override
    {
        return m_real.GetFactoryPresets();
    }
    const Core::IFolder<int>& GetFactoryPresetsFolder() const override { return m_real.GetFactoryPresetsFolder(); }
    const Core::IConstVector<Audio::Plugin::IPreset>& GetUserPresets() const override
    {
        return m_real.GetUserPresets();
    }
    const Core::IFolder<int>& GetUserPresetsFolder() const override { return m_real.GetUserPresetsFolder(); }
    void RefreshPresets() override { m_real.RefreshPresets(); }
    char* GetCurrentPresetName() const override { return m_real.GetCurrentPresetName(); }
    char* GetCurrentPresetPath() const override { return m_real.GetCurrentPresetPath(); }
    int GetCurrentPresetIndex() const override { return m_real.GetCurrentPresetIndex(); }
    void LoadPreviousPreset() override { m_real.LoadPreviousPreset(); }
    void LoadNextPreset() override { m_real.LoadNextPreset(); }
    Core::IEventProvider& GetPresetsEvent() override { return m_silent; }
    void SetCurrentPresetPath(const char* path) override { m_real.SetCurrentPresetPath(path); }
    bool SavePreset(const char* path, const char* context) override { return m_real.SavePreset(path, context); }
    bool LoadPreset(const char* path, const char* context) override { return m_real.LoadPreset(path, context); }
    bool TryLoadPreset(const char* path, const char* context, char** refusal) override
    {
        return m_real.TryLoadPreset(path, context, refusal);
    }
    bool SaveAsUserDefault() override { return m_real.SaveAsUserDefault(); }
    bool LoadInitialPreset() override { return m_real.LoadInitialPreset(); }
    void ClearUserDefault() override { m_real.ClearUserDefault(); }

private:
    Audio::Plugin::IPresetsManager& m_real;
    Core::CEventProvider m_silent;
};

// Opening the window reads the current preset again: a change that was never
// reported shows in the skin's preset name and paths.
TEST_F(PresetCommandsTest, OpeningReadsACurrentPresetThatChangedUnannounced)
{
    WriteText(SkinsFolder() + "default.xml",
              "<SKIN width='200' height='100'><MODEL><REQUIRED_OBJECTS object_ids='current_preset.name;"
              "current_preset.path;current_preset.absolute_path'/></MODEL></SKIN>");
    const std::string first = SavePresetFile(UserFolder() + "First.preset");
    const std::string second = SavePresetFile(UserFolder() + "Bank/Second.preset");
    ASSERT_TRUE(gui->LoadPresetFromFile(first.c_str(), nullptr));
    CUnheardPresets unheard(*presets);
    // The plug-in's own record comes back before the manager above goes.
    struct SRestore
    {
        ~SRestore() { gui->SetConnections(&record); }
        CAudioPluginSkinGUI* gui;
        Audio::Plugin::CGUIConnections record;
    } restore{gui, gui->GetConnections()};
    Audio::Plugin::CGUIConnections record = restore.record;
    record.presetsManager = &unheard;
    gui->SetConnections(&record);
    ASSERT_EQ(gui->GetPresetName(), "First");

    ASSERT_TRUE(presets->LoadPreset(second.c_str(), "Preset"));
    Pump();
    EXPECT_EQ(gui->GetPresetName(), "First") << "the change went unheard";

    // Read before any pumping, so that no later refresh of the editor's stands in.
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    const auto text = [&](const char* id) -> std::string
    {
        auto* string =
            Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureString>(SkinModel().GetObjects()->GetObject(id));
        EXPECT_NE(string, nullptr) << id;
        return string != nullptr && string->GetValue() != nullptr ? string->GetValue() : "<none>";
    };
    EXPECT_EQ(text("current_preset.name"), "Second");
    EXPECT_EQ(text("current_preset.path"), "Bank/Second.preset");
    EXPECT_EQ(text("current_preset.absolute_path"), second);
    gui->Close();
}

TEST_F(PresetCommandsTest, OnlyUserGesturesMarkThePresetAndRevertFollowsTheMark)
{
    const std::string a = SavePresetFile(UserFolder() + "A.preset");
    Params().GetAt(1).SetValue(4.0);
    const std::string b = SavePresetFile(UserFolder() + "B.preset");
    ASSERT_TRUE(gui->LoadPresetFromFile(a.c_str(), nullptr));
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded());
    EXPECT_FALSE(gui->GetRevertPresetAction().IsEnabled());

    // Loads, steps and changes without a gesture do not mark.
    gui->LoadNextPreset();
    gui->LoadPreviousPreset();
    Params().GetAt(1).SetValue(7.0);
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded());

    TurnKnob(2.5);
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded());
    EXPECT_TRUE(gui->GetRevertPresetAction().IsEnabled());

    // The revert runs on the editor window's thread after the input that asked for it.
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    gui->GetRevertPresetAction().Execute();
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded()) << "queued";
    Pump();
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded());
    EXPECT_EQ(Param(1), 1.0);

    // Revert is not offered for a file that is gone.
    TurnKnob(3.0);
    std::filesystem::remove(gui->GetPresetAbsolutePath());
    gui->RefreshCurrentPresetInfo();
    EXPECT_FALSE(gui->GetRevertPresetAction().IsEnabled());
    (void)b;
}

// Bypass is locked against presets: a load keeps its value, whatever the file holds, and
// the value kept is no change of the user's, now or at the editor's next checks.
TEST_F(PresetCommandsTest, ALoadThatKeepsALockedParameterDoesNotMarkThePreset)
{
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    Pump();
    Params().GetAt(0).SetValue(0.0);
    Params().GetAt(1).SetValue(3.0);
    const std::string file = SavePresetFile(UserFolder() + "Unbypassed.preset");
    Params().GetAt(0).SetValue(1.0);
    Params().GetAt(1).SetValue(8.0);
    AppEngine::CGUISkinWidget& widget = gui->GetSkinWidget();
    widget.ProcessRefresh();
    gui->SetChangedSincePresetLoaded(false);

    ASSERT_TRUE(gui->LoadPresetFromFile(file.c_str(), nullptr));
    EXPECT_EQ(Param(0), 1.0) << "kept";
    EXPECT_EQ(Param(1), 3.0) << "loaded";
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded());
    // The load's step, then the editor's timers and posted work.
    widget.ProcessRefresh();
    Pump();
    widget.ProcessRefresh();
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded()) << "marked after the load";
    gui->Close();
}

// "Save" while the preset is marked writes the file without the mark, so the preset
// loads unmarked later; a file saved with the mark by an older version loads unmarked too.
TEST_F(PresetCommandsTest, APresetSavedWhileMarkedLoadsUnmarked)
{
    const std::string file = SavePresetFile(UserFolder() + "Mine.preset");
    const std::string other = SavePresetFile(UserFolder() + "Other.preset");
    ASSERT_TRUE(gui->LoadPresetFromFile(file.c_str(), nullptr));
    TurnKnob(6.0);
    ASSERT_TRUE(gui->GetChangedSincePresetLoaded());
    gui->GetSavePresetAction().Execute();
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded());
    std::string text = ReadText(file);
    const std::string unmarked = "changedSincePresetLoaded=\"0\"";
    const std::size_t at = text.find(unmarked);
    ASSERT_NE(at, std::string::npos) << text;

    for (const bool markedInFile : {false, true})
    {
        SCOPED_TRACE(markedInFile ? "a file that carries the mark" : "the file as saved");
        if (markedInFile)
            WriteText(file, text.replace(at, unmarked.size(), "changedSincePresetLoaded=\"1\""));
        ASSERT_TRUE(gui->LoadPresetFromFile(other.c_str(), nullptr));
        TurnKnob(2.0);
        ASSERT_TRUE(gui->LoadPresetFromFile(file.c_str(), nullptr));
        EXPECT_EQ(Param(1), 6.0);
        EXPECT_FALSE(gui->GetChangedSincePresetLoaded());
    }
}

TEST_F(PresetCommandsTest, FailedLoadsAndSavesKeepTheModifiedFlag)
{
    const std::string user = SavePresetFile(UserFolder() + "Keep/One.preset");
    ASSERT_TRUE(gui->LoadPresetFromFile(user.c_str(), nullptr));
    int events = 0;
    CCounter counter;
    gui->GetModifiedChangedEvent().AddListener(&counter);

    TurnKnob(6.0);
    Pump();
    const int afterMark = counter.count;
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded());

    // A file that does not load leaves the state and the flag as they were.
    WriteText(UserFolder() + "broken.preset", "<Preset");
    EXPECT_FALSE(gui->LoadPresetFromFile((UserFolder() + "broken.preset").c_str(), nullptr));
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded());
    EXPECT_EQ(Param(1), 6.0);

    // A save that cannot write leaves the flag set.
    std::filesystem::remove_all(UserFolder() + "Keep");
    gui->GetSavePresetAction().Execute();
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded());

    // A save that writes clears it.
    std::filesystem::create_directories(UserFolder() + "Keep");
    gui->GetSavePresetAction().Execute();
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded());
    Pump();
    events = counter.count - afterMark;
    EXPECT_GE(events, 1);
    gui->GetModifiedChangedEvent().Disconnect(&counter);
}

// A preset file that no longer loads (damaged since the menu listed it, or another
// program's) is said the same way whichever command loads it, the presets menu's pick
// or revert: one error box and one line on standard error after the program's name,
// each naming the file, why, and the preset that stays; the state and the current
// preset stay as they were. A good pick says nothing.
TEST_F(PresetCommandsTest, APresetFileThatDoesNotLoadIsSaidInABoxAndOnStderrFromEveryCommand)
{
    const std::string good = SavePresetFile(UserFolder() + "Good.preset");
    const std::string broken = SavePresetFile(UserFolder() + "Broken.preset");
    const std::string brokenText = ReadText(broken);
    presets->RefreshPresets();
    const auto find = [&](const char* name) -> Audio::Plugin::IPreset*
    {
        const Core::IConstVector<Audio::Plugin::IPreset>& list = presets->GetUserPresets();
        for (int i = 0; i < list.GetCount(); ++i)
            if (std::string(list.GetAt(i).GetName()) == name)
                return const_cast<Audio::Plugin::IPreset*>(&list.GetAt(i));
        return nullptr;
    };
    ASSERT_NE(find("Good"), nullptr);
    ASSERT_NE(find("Broken"), nullptr);
    const std::string program = Model().GetProductInfo().GetName();
    ASSERT_FALSE(program.empty());
    const std::string file = std::filesystem::path(broken).lexically_normal().string();

    struct SCase
    {
        const char* command;
        const char* content;
        std::string text; // the file's text once the command runs
        std::string why;
        std::string stays;
    };
    const SCase cases[] = {
        {"the presets menu", "a damaged file", "\x89PNG not a preset",
         "it is not a preset file, or it is damaged", "Good"},
        {"the presets menu", "another program's",
         "<?xml version=\"1.0\"?>\n<Preset program=\"Tidewell\" version=\"4\"/>\n", "it is a Tidewell preset",
         "Good"},
        {"revert", "a damaged file", "\x89PNG not a preset", "it is not a preset file, or it is damaged",
         "Broken"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + ", " + c.content);
        WriteText(broken, brokenText);
        ASSERT_TRUE(
            gui->LoadPresetFromFile((std::string(c.command) == "revert" ? broken : good).c_str(), nullptr));
        TurnKnob(6.0);
        WriteText(broken, c.text);
        ::testing::internal::CaptureStderr();
        if (std::string(c.command) == "revert")
            gui->RevertPreset();
        else
            gui->ApplyPreset(find("Broken"));
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::string text = "Could not load the preset file \"" + file + "\": " + c.why +
                                 ". The current preset \"" + c.stays + "\" stays.";
        EXPECT_NE(said.find("Load Preset Error: " + text + "\n"), std::string::npos) << "no box\n" << said;
        EXPECT_NE(said.find(program + ": " + text + "\n"), std::string::npos) << "no line\n" << said;
        EXPECT_EQ(Param(1), 6.0);
        Pump();
        EXPECT_EQ(gui->GetPresetName(), c.stays);
    }

    WriteText(broken, brokenText);
    ::testing::internal::CaptureStderr();
    gui->ApplyPreset(find("Good"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("Could not"), std::string::npos);
    EXPECT_NE(Param(1), 6.0);
}

TEST_F(PresetCommandsTest, WithoutAPresetsManagerPresetCommandsDoNothing)
{
    CAudioPluginSkinGUI bare;
    Audio::Plugin::CGUIConnections connections;
    connections.defaultSettings = &Globals();
    bare.SetConnections(&connections);
    const std::string user = SavePresetFile(UserFolder() + "X.preset");
    EXPECT_FALSE(bare.LoadPresetFromFile(user.c_str(), nullptr));
    bare.LoadNextPreset();
    bare.GetLoadPresetAction().Execute(); // shows no dialog
    GUI::CPopupMenu menu;
    bare.BuildPresetsMenu(menu);
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_EQ(bare.GetPresetName(), "");
    bare.SetConnections(nullptr);
}

TEST_F(PresetCommandsTest, CancelledSaveAsRecordsNoStepAndAFailedPasteDoes)
{
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    auto* history = dynamic_cast<Serialization::CIncrementalHistoryManager*>(
        gui->GetConnections().GetHistoryManager());
    ASSERT_NE(history, nullptr);
    Pump();
    // A gesture holds the skin widget's own step of the change: only the
    // commands' steps show, whenever the widget's timer runs.
    AppEngine::CGUISkinData& data = gui->GetSkinWidget().GetSkinData();
    data.Capture();
    Params().GetAt(1).SetValue(5.0);
    const int steps = history->GetStepCount();

    gui->GetSavePresetAsAction().Execute(); // headless: the dialog cancels
    Pump();
    EXPECT_EQ(history->GetStepCount(), steps);

    // Another plug-in's preset on the clipboard: no paste, yet a step is recorded.
    Serialization::CObjectClipboard clipboard(&GUI::GetSystemClipboard());
    ASSERT_TRUE(clipboard.Clear());
    Serialization::CMemDataObject other;
    other.WriteInt("x", 1);
    ASSERT_TRUE(clipboard.CopyObject(other, nullptr, "Preset_another"));
    EXPECT_FALSE(gui->IsPastePresetEnabled());
    gui->GetPastePresetAction().Execute();
    Pump();
    EXPECT_EQ(history->GetStepCount(), steps + 1);
    EXPECT_EQ(Param(1), 5.0);
    data.Release();

    // Our own copy pastes back.
    gui->GetCopyPresetAction().Execute();
    EXPECT_TRUE(gui->IsPastePresetEnabled());
    Params().GetAt(1).SetValue(9.0);
    gui->GetPastePresetAction().Execute();
    EXPECT_EQ(Param(1), 5.0);
    gui->Close();
}

TEST_F(PresetCommandsTest, GlobalControlSettingsCopyOnlyTheCommonIndices)
{
    Audio::Plugin::CMIDIController controller(3, 1);
    Config globals(base + "/other", true);
    Core::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> one;
    one.GetVector().SetCount(1, false);
    Core::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> none;
    globals.GetDefaultSettings().InitParams(one, none);
    Core::TDynamicCollection<Audio::Plugin::CMIDICCSetting, Audio::Plugin::IMIDICCSetting> global;
    global.GetVector().SetCount(1, false);
    global.GetVector()[0].SetNumber(42);
    global.GetVector()[0].SetMIDIEnabled(true);
    globals.GetDefaultSettings().SetInputCCSettings(global);
    controller.GetInputCCSettings().GetAt(1).SetNumber(7);
    controller.GetInputCCSettings().GetAt(2).SetNumber(9);

    CAudioPluginSkinGUI bare;
    Audio::Plugin::CGUIConnections connections;
    connections.defaultSettings = &globals.GetDefaultSettings();
    connections.midiController = &controller;
    bare.SetConnections(&connections);
    bare.GetUseGlobalControlSettingsAction().Execute();
    bare.SetConnections(nullptr);

    EXPECT_EQ(controller.GetInputCCSettings().GetAt(0).GetNumber(), 42);
    EXPECT_TRUE(controller.GetInputCCSettings().GetAt(0).IsMIDIEnabled());
    EXPECT_EQ(controller.GetInputCCSettings().GetAt(1).GetNumber(), 7);
    EXPECT_EQ(controller.GetInputCCSettings().GetAt(2).GetNumber(), 9);
}

TEST_F(PresetCommandsTest, ZoomWritesAreHeldToTheValuesRange)
{
    struct Case
    {
        double percent;
        double zoom;
    };
    const Case cases[] = {{150, 1.5}, {0, 0.7}, {-20, 0.7}, {1000, 2.0}, {NAN, 2.0}, {INFINITY, 2.0}, {100, 1.0}};
    for (const Case& c : cases)
    {
        gui->SetSkinZoomPercent(c.percent);
        EXPECT_DOUBLE_EQ(gui->GetSkinZoom(), c.zoom) << c.percent;
    }
    // Followed host zoom: the actual zoom is the product.
    gui->SetHostZoom(1.25);
    gui->SetSkinZoomPercent(150);
    EXPECT_DOUBLE_EQ(gui->GetEffectiveZoom(), 150 * 1.25);
}

// A long drag marks the preset while it lasts: the 100 ms check sees the
// counted change during the gesture.
TEST_F(PresetCommandsTest, ADragMarksThePresetBeforeItEnds)
{
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    Pump();
    AppEngine::CGUISkinData& data = gui->GetSkinWidget().GetSkinData();
    data.Capture();
    Params().GetAt(1).SetValue(8.0);
    const std::uint64_t deadline = WinUi::LayerNowMs() + 20000;
    while (!gui->GetChangedSincePresetLoaded() && WinUi::LayerNowMs() < deadline)
        WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 20);
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded());
    data.Release();
    gui->Close();
}

// A change that no gesture surrounds (automation, MIDI) marks the preset once
// the skin widget made an undo step of it; a gesture holds the widget's step
// until it ends; undo and redo never mark the preset.
TEST_F(PresetCommandsTest, ChangesOutsideGesturesMarkOnceCommittedAndUndoNeverMarks)
{
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    Pump();
    auto* history =
        dynamic_cast<Serialization::CIncrementalHistoryManager*>(gui->GetConnections().GetHistoryManager());
    ASSERT_NE(history, nullptr);
    AppEngine::CGUISkinWidget& widget = gui->GetSkinWidget();
    EXPECT_EQ(widget.GetHistoryManager(), history);
    ASSERT_TRUE(gui->LoadPresetFromFile(SavePresetFile(UserFolder() + "A.preset").c_str(), nullptr));
    EXPECT_TRUE(widget.IsRefreshRequested());
    widget.ProcessRefresh();
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded()) << "the load's own step marks nothing";
    const int steps = history->GetStepCount();

    // The running skin's timer commits the change.
    Params().GetAt(1).SetValue(6.0);
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded());
    const std::uint64_t deadline = WinUi::LayerNowMs() + 20000;
    while (!gui->GetChangedSincePresetLoaded() && WinUi::LayerNowMs() < deadline)
        WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 20);
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded());
    EXPECT_EQ(history->GetStepCount(), steps + 1);

    AppEngine::CGUISkinData& data = widget.GetSkinData();
    data.Capture();
    Params().GetAt(1).SetValue(2.0);
    Params().GetAt(1).SetValue(3.0);
    widget.ProcessRefresh();
    EXPECT_TRUE(widget.IsRefreshRequested()) << "held while the gesture lasts";
    EXPECT_EQ(history->GetStepCount(), steps + 1);
    data.Release();
    widget.ProcessRefresh();
    EXPECT_EQ(history->GetStepCount(), steps + 2);

    gui->SetChangedSincePresetLoaded(false);
    for (DataModel::Objects::IConstAction* action : {gui->GetUndoAction(), gui->GetUndoAction(), gui->GetRedoAction()})
    {
        ASSERT_NE(action, nullptr);
        const_cast<DataModel::Objects::IConstAction*>(action)->Execute();
        Pump();
        widget.ProcessRefresh();
        EXPECT_FALSE(gui->GetChangedSincePresetLoaded());
    }
    EXPECT_EQ(Param(1), 6.0);
    EXPECT_EQ(history->GetStepCount(), steps + 2) << "what an undo hands back is no new step";
    gui->Close();
}

// A settings dialog that edits what it is given: the first input setting's
// controller number, the use of the global input mappings, the MIDI-enabled
// switch (turned over), its own layout.
class CEditingSettingsDialog : public Audio::Plugin::IPluginSettingsDialog
{
public:
    CEditingSettingsDialog(bool confirm, bool useGlobalInput) : m_confirm(confirm), m_useGlobal(useGlobalInput) {}
    bool Run(WinGdi::HWND__*, Audio::Plugin::CPluginSettingsValues& values,
             Serialization::CMemDataObject& layout) override
    {
        int opened = 0;
        layout.ReadInt("opened", opened);
        layout.Clear();
        layout.WriteInt("opened", opened + 1);
        if (!values.inputSettings.empty())
            values.inputSettings[0].SetNumber(77);
        if (values.useGlobalInputMappings.has_value())
            values.useGlobalInputMappings = m_useGlobal;
        if (values.sendMIDIForInputParams.has_value())
            values.sendMIDIForInputParams = !*values.sendMIDIForInputParams;
        return m_confirm;
    }

private:
    bool m_confirm;
    bool m_useGlobal;
};

TEST_F(PresetCommandsTest, SettingsWindowsApplyOnlyWhatWasConfirmed)
{
    struct Case
    {
        const char* name;
        bool confirm;
        bool useGlobal;
        int number;
        bool modified;
        bool sendMIDI;
    };
    // The preset's switch starts off, the global one on.
    const Case cases[] = {
        {"cancel keeps everything but the layout", false, false, 0, false, false},
        {"confirm applies and marks", true, false, 77, true, true},
        {"global input mappings replace the edits", true, true, 0, true, true},
    };
    Audio::Plugin::IMIDIController* controller = gui->GetConnections().GetMIDIController();
    ASSERT_NE(controller, nullptr);
    Globals().SetMIDIOutForInputParamsEnabled(true);
    int opened = 0;
    for (const Case& c : cases)
    {
        controller->GetInputCCSettings().GetAt(0).SetNumber(0);
        controller->SetMIDIOutForInputParamsEnabled(false);
        gui->SetChangedSincePresetLoaded(false);
        gui->SetSettingsDialogFactory([&]
                                      { return std::make_unique<CEditingSettingsDialog>(c.confirm, c.useGlobal); });
        gui->ShowPresetSettings(-1);
        ++opened;
        EXPECT_EQ(controller->GetInputCCSettings().GetAt(0).GetNumber(), c.number) << c.name;
        EXPECT_EQ(gui->GetChangedSincePresetLoaded(), c.modified) << c.name;
        EXPECT_EQ(controller->IsMIDIOutForInputParamsEnabled(), c.sendMIDI) << c.name;
        int saved = 0;
        EXPECT_TRUE(gui->GetPresetSettingsWindowState().ReadInt("opened", saved));
        EXPECT_EQ(saved, opened) << c.name;
    }

    // The global window edits the global switch, kept only when confirmed.
    for (const bool confirm : {false, true})
    {
        Globals().SetMIDIOutForInputParamsEnabled(false);
        gui->SetSettingsDialogFactory([&] { return std::make_unique<CEditingSettingsDialog>(confirm, false); });
        gui->ShowGlobalSettings();
        EXPECT_EQ(Globals().IsMIDIOutForInputParamsEnabled(), confirm);
    }
}

} // namespace
} // namespace Orvel::Tests
