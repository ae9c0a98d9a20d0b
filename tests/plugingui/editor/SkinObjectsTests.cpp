// What a skin reaches of the editor: only the identifiers it uses, the MIDI
// learn switches per parameter, the enabled values, the modified state and the
// zoom values, read and written through the skin's model.

#include "tests/plugingui/PluginGUIFixture.h"

#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugingui/setup/MIDISetupCommands.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/plugin/HostEngineFixture.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace Orvel::Tests
{
namespace
{

class SkinObjectsTest : public PluginGUIFixture
{
protected:
    // Makes the editor with a default skin that uses `ids`, and opens it.
    void OpenWithSkinUsing(const std::string& ids)
    {
        WriteText(SkinsFolder() + "default.xml",
                  "<SKIN width='200' height='100'><MODEL><REQUIRED_OBJECTS object_ids='" + ids +
                      "'/></MODEL></SKIN>");
        MakeGUI();
        ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
        Pump();
    }

    Runtime::IDynamicObject* Object(const char* id) { return SkinModel().GetObjects()->GetObject(id); }

    // Runs the skin's action, which shows a popup menu, and types `keys` into
    // the menu from another thread once it is open. False when no menu showed.
    bool ChooseInMenuOf(const char* id, std::initializer_list<int> keys)
    {
        auto* action = Runtime::GetInterfaceAs<DataModel::Objects::IConstAction>(Object(id));
        if (action == nullptr)
            return false;
        auto driver = std::async(std::launch::async,
                                 [keys]
                                 {
                                     const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                     WinUi::HWND menu = nullptr;
                                     while ((menu = WinUi::Testing::FindWindowByTitle("#OrvelMenu:0")) == nullptr &&
                                            std::chrono::steady_clock::now() < deadline)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                     if (menu == nullptr)
                                         return false;
                                     WinUi::Testing::WaitUntilIdle(menu, 2000);
                                     for (int key : keys)
                                     {
                                         WinUi::Testing::KeyDown(key);
                                         WinUi::Testing::KeyUp(key);
                                     }
                                     return true;
                                 });
        const_cast<DataModel::Objects::IConstAction*>(action)->Execute();
        const bool shown = driver.get();
        Pump();
        return shown;
    }
    DataModel::Objects::IConstCaptureParam* Value(const char* id)
    {
        return Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureParam>(Object(id));
    }
};

TEST_F(SkinObjectsTest, ASkinGetsOnlyWhatItUses)
{
    OpenWithSkinUsing("dsp.sample_rate");
    for (const char* id : {"OpenMenu", "LoadPreset", "current_preset.name", "gui.zoom", "gui.Reload",
                           "dsp.input0_midi_learn", "OpenMenu.enabled"})
        EXPECT_EQ(Object(id), nullptr) << id;
    gui->Close();
}

TEST_F(SkinObjectsTest, LearnSwitchesAndEnabledValuesFollowTheirObjects)
{
    OpenWithSkinUsing("dsp.input0_midi_learn;dsp.input1_midi_learn;RevertCurrentPreset;"
                      "RevertCurrentPreset.enabled;current_preset.modified;OpenMenu;OpenMenu.enabled;"
                      "Show_dsp.input0_ControlSetup;Show_dsp.input1_ControlSetup;Show_NextPreset_ControlSetup");
    EXPECT_NE(Object("OpenMenu"), nullptr);
    for (const char* id : {"Show_dsp.input0_ControlSetup", "Show_dsp.input1_ControlSetup",
                           "Show_NextPreset_ControlSetup"})
        EXPECT_NE(Object(id), nullptr) << id;
    EXPECT_EQ(Object("Show_dsp.input2_ControlSetup"), nullptr);
    EXPECT_EQ(Value("OpenMenu.enabled")->GetValue(), 1.0);
    EXPECT_EQ(Object("dsp.input2_midi_learn"), nullptr);

    auto* learn = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(Object("dsp.input1_midi_learn"));
    ASSERT_NE(learn, nullptr);
    EXPECT_STREQ(learn->GetInfo().GetName(), "Gain MIDI Learn");
    EXPECT_EQ(learn->GetValue(), 0.0);
    learn->SetValue(1.0);
    EXPECT_EQ(learn->GetValue(), 1.0);

    // The enabled value and the modified value follow the revert action and the flag.
    std::filesystem::create_directories(UserFolder());
    ASSERT_TRUE(presets->SavePreset((UserFolder() + "R.preset").c_str(), "Preset"));
    ASSERT_TRUE(gui->LoadPresetFromFile((UserFolder() + "R.preset").c_str(), nullptr));
    EXPECT_EQ(Value("RevertCurrentPreset.enabled")->GetValue(), 0.0);
    EXPECT_EQ(Value("current_preset.modified")->GetValue(), 0.0);
    gui->SetChangedSincePresetLoaded(true);
    EXPECT_EQ(Value("RevertCurrentPreset.enabled")->GetValue(), 1.0);
    EXPECT_EQ(Value("current_preset.modified")->GetValue(), 1.0);
    gui->Close();
}

TEST_F(SkinObjectsTest, ZoomWrittenBySkinScalesWithTheFollowedHostZoom)
{
    OpenWithSkinUsing("gui.zoom;gui.actual_zoom");
    gui->SetHostZoom(1.5);
    Pump();
    auto* zoom = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(Object("gui.zoom"));
    ASSERT_NE(zoom, nullptr);
    zoom->SetValue(150.0);
    EXPECT_EQ(gui->GetSkinZoom(), 1.5);
    Pump();
    // The skin was rebuilt: the values are read from the new model.
    EXPECT_DOUBLE_EQ(Value("gui.actual_zoom")->GetValue(), 150.0 * 1.5);
    auto* rebuilt = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(Object("gui.zoom"));
    ASSERT_NE(rebuilt, nullptr);
    rebuilt->SetValue(5.0);
    EXPECT_DOUBLE_EQ(gui->GetSkinZoom(), 0.7);
    gui->Close();
}

// The editor's own values as their catalogue entries, each followed after the
// editor changed directly: its zoom (double, writable), the zoom it shows at
// (double, read-only), whether it follows the host's zoom (bool, writable), the
// modified state of the preset (bool, read-only) and an action's enabled state
// (IConstEnable bool, read-only); every one with its owner's change event.
TEST_F(SkinObjectsTest, EditorValuesMatchTheirCatalogueEntries)
{
    using DataModel::Testing::EWrapperKind;
    using DataModel::Testing::EWrapperProvider;
    OpenWithSkinUsing("gui.zoom;gui.actual_zoom;gui.follow_host_zoom;current_preset.modified;OpenMenu;"
                      "OpenMenu.enabled");
    const DataModel::Testing::SCatalogueEntry entries[] = {
        {"gui.zoom", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { gui->SetSkinZoomPercent(120.0); },
         [&] { return gui->GetSkinZoomPercent(); }},
        {"gui.actual_zoom", EWrapperKind::Param, false, EWrapperProvider::Owners, [&] { gui->SetHostZoom(1.5); },
         [&] { return gui->GetEffectiveZoom(); }},
        {"gui.follow_host_zoom", EWrapperKind::Param, true, EWrapperProvider::Owners,
         [&] { gui->SetFollowHostZoomValue(!gui->GetFollowHostZoom()); },
         [&] { return gui->GetFollowHostZoom() ? 1.0 : 0.0; }},
        {"current_preset.modified", EWrapperKind::Param, false, EWrapperProvider::Owners,
         [&] { gui->SetChangedSincePresetLoaded(!gui->GetChangedSincePresetLoaded()); },
         [&] { return gui->GetChangedSincePresetLoaded() ? 1.0 : 0.0; }},
        {"OpenMenu.enabled", EWrapperKind::Param, false, EWrapperProvider::Owners,
         [&] { gui->GetMainMenuAction().SetEnabled(false); },
         [&] { return gui->GetMainMenuAction().IsEnabled() ? 1.0 : 0.0; }},
    };
    // The entries are read before the editor rebuilds its skin for the new zoom.
    for (const DataModel::Testing::SCatalogueEntry& entry : entries)
        DataModel::Testing::CheckCatalogueEntry(Object(entry.id), entry);
    gui->GetMainMenuAction().SetEnabled(true);
    gui->Close();
}

// Without a window the setters still change the values and fire the events,
// but no undo step is recorded.
TEST_F(SkinObjectsTest, SettersWithoutAWindowRecordNoStep)
{
    MakeGUI();
    auto* history =
        dynamic_cast<Serialization::CIncrementalHistoryManager*>(gui->GetConnections().GetHistoryManager());
    ASSERT_NE(history, nullptr);
    const int steps = history->GetStepCount();
    CCounter zoomEvents;
    gui->GetSkinZoomChangedEvent().AddListener(&zoomEvents);
    gui->SetSkinZoomPercent(120);
    gui->SetFollowHostZoomValue(false);
    gui->SetSkinFilePath((SkinsFolder() + "other.xml").c_str());
    Pump();
    EXPECT_DOUBLE_EQ(gui->GetSkinZoom(), 1.2);
    EXPECT_FALSE(gui->GetFollowHostZoom());
    EXPECT_EQ(zoomEvents.count, 1);
    EXPECT_EQ(history->GetStepCount(), steps);
    gui->GetSkinZoomChangedEvent().Disconnect(&zoomEvents);
}

// The face's zoom changed as its value control changes it (a gesture around the new
// value) is the window's, not the sound's: it neither marks the loaded preset nor makes
// an undo step, where a parameter changed the same way does both.
TEST_F(SkinObjectsTest, TheZoomNeitherMarksThePresetNorMakesAnUndoStep)
{
    OpenWithSkinUsing("gui.zoom");
    auto* history =
        dynamic_cast<Serialization::CIncrementalHistoryManager*>(gui->GetConnections().GetHistoryManager());
    ASSERT_NE(history, nullptr);
    std::filesystem::create_directories(UserFolder());
    ASSERT_TRUE(presets->SavePreset((UserFolder() + "Z.preset").c_str(), "Preset"));
    ASSERT_TRUE(gui->LoadPresetFromFile((UserFolder() + "Z.preset").c_str(), nullptr));
    AppEngine::CGUISkinWidget& widget = gui->GetSkinWidget();
    const auto refresh = [&]
    {
        Pump();
        widget.ProcessRefresh();
        Pump();
    };
    refresh();
    ASSERT_FALSE(gui->GetChangedSincePresetLoaded());
    const int steps = history->GetStepCount();

    auto* zoom = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(Object("gui.zoom"));
    ASSERT_NE(zoom, nullptr);
    zoom->Capture();
    zoom->SetValue(150.0);
    zoom->Release();
    refresh();
    EXPECT_DOUBLE_EQ(gui->GetSkinZoom(), 1.5);
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded()) << "the zoom marked the preset";
    EXPECT_EQ(history->GetStepCount(), steps) << "the zoom made an undo step";

    Params().GetAt(1).Capture();
    Params().GetAt(1).SetValue(Params().GetAt(1).GetValue() + 1.0);
    Params().GetAt(1).Release();
    refresh();
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded());
    EXPECT_EQ(history->GetStepCount(), steps + 1);
    gui->Close();
}

constexpr int kSkinObjectsKeyDown = 0x28;
constexpr int kSkinObjectsKeyUp = 0x26;
constexpr int kSkinObjectsKeyReturn = 0x0D;

// A setup window that only counts how it is used.
class CTransportSetupWindow : public Audio::Plugin::IControlSetupWindow
{
public:
    bool IsCreated() const override { return created; }
    bool Create(GUI::IWidget&) override { return created = true; }
    void Show(const Core::C2DPoint*) override {}
    Core::IEventProvider& GetChangedEvent() override { return changed; }
    bool created = false;
    Core::CEventProvider changed;
};

// The standalone program's engine offers its tap tempo, rewind, play and record
// settings; learning on them touches no use-global value of the preset.
TEST_F(SkinObjectsTest, TransportSetupsComeOnlyWithTheHostEngine)
{
    const char* const transportIds[] = {"Show_TapTempo_ControlSetup", "Show_dsp.transport.Rewind_ControlSetup",
                                        "Show_dsp.transport.playing_ControlSetup",
                                        "Show_dsp.transport.recording_ControlSetup"};
    std::string used;
    for (const char* id : transportIds)
        used += std::string(id) + ";" + id + ".enabled;";
    CHostTransport transport;
    CHostEngine host(&transport);
    for (const bool withEngine : {false, true})
    {
        SCOPED_TRACE(withEngine ? "with the engine" : "without an engine");
        engine = withEngine ? &host : nullptr;
        OpenWithSkinUsing(used);
        for (const char* id : transportIds)
        {
            EXPECT_EQ(Object(id) != nullptr, withEngine) << id;
            const std::string enabled = std::string(id) + ".enabled";
            EXPECT_EQ(Object(enabled.c_str()) != nullptr, withEngine) << enabled;
        }
        if (withEngine)
        {
            Core::TIValue<bool>* useGlobal = gui->GetConnections().GetUseGlobalInputMappings();
            ASSERT_NE(useGlobal, nullptr);
            useGlobal->SetValue(true);
            // "MIDI Learn" on Play, "MIDI Learn Once" on Tap Tempo.
            ASSERT_TRUE(ChooseInMenuOf("Show_dsp.transport.playing_ControlSetup",
                                       {kSkinObjectsKeyDown, kSkinObjectsKeyDown, kSkinObjectsKeyReturn}));
            EXPECT_TRUE(host.GetPlayControlSetting().IsMIDIEnabled());
            EXPECT_FALSE(host.GetRecordControlSetting().IsMIDIEnabled());
            ASSERT_TRUE(ChooseInMenuOf("Show_TapTempo_ControlSetup", {kSkinObjectsKeyDown, kSkinObjectsKeyReturn}));
            EXPECT_TRUE(host.GetTapTempoSetting().IsMIDIEnabled());
            EXPECT_FALSE(host.GetRewindControlSetting().IsMIDIEnabled());
            EXPECT_TRUE(useGlobal->GetValue());

            // The last entry of a transport switch's menu is its own setup
            // window, described as "Recording": there is no all-controls entry.
            std::string described;
            Audio::Plugin::IMIDICCSetting* setupOf = nullptr;
            Audio::Plugin::CControlSetupWindowFactories factories;
            factories.control = [&](Audio::Plugin::IMIDICCSetting& setting, const Audio::Plugin::IConstMIDICCMessage&,
                                    const DataModel::Objects::IConstParamInfo* info, Core::ICapture&, bool)
            {
                setupOf = &setting;
                described = info != nullptr && info->GetName() != nullptr ? info->GetName() : "";
                return std::make_unique<CTransportSetupWindow>();
            };
            Audio::Plugin::SetControlSetupWindowFactories(factories);
            int settingsRuns = 0;
            gui->SetSettingsDialogFactory(
                [&]() -> std::unique_ptr<Audio::Plugin::IPluginSettingsDialog>
                {
                    ++settingsRuns;
                    return nullptr;
                });
            ASSERT_TRUE(ChooseInMenuOf("Show_dsp.transport.recording_ControlSetup",
                                       {kSkinObjectsKeyUp, kSkinObjectsKeyReturn}));
            Audio::Plugin::SetControlSetupWindowFactories({});
            EXPECT_EQ(setupOf, &host.GetRecordControlSetting());
            EXPECT_EQ(described, "Recording");
            EXPECT_EQ(settingsRuns, 0);
        }
        gui->Close();
        plugin.reset();
    }
    engine = nullptr;
}

// The plug-in's own models reach the skin through proxies named after the
// model; only what the skin uses is made.
TEST_F(SkinObjectsTest, ThePluginsModelsAreSeenUnderTheirNames)
{
    WriteText(settings->GetDataPath().GetModelFile(),
              "<MODEL id='inst'><PARAM id='kept' max='10' default='2' persistent='true'/></MODEL>");
    WriteText(settings->GetDataPath().GetGlobalModelFile(),
              "<MODEL id='g'><PARAM id='level' max='10' default='5' persistent='true'/></MODEL>");
    OpenWithSkinUsing("inst;inst.kept;g.level");
    EXPECT_NE(Object("inst"), nullptr);
    EXPECT_EQ(Object("inst.midi.last_message"), nullptr) << "an object the skin does not use";
    ASSERT_NE(Value("inst.kept"), nullptr);
    ASSERT_NE(Value("g.level"), nullptr);
    EXPECT_EQ(Value("inst.kept")->GetValue(), 2.0);
    EXPECT_EQ(Value("g.level")->GetValue(), 5.0);
    gui->Close();
}

} // namespace
} // namespace Orvel::Tests
