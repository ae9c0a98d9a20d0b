// SetConnections: what it makes from a record, the same state when called
// twice, nothing left after null, the body run on the window's thread for a
// caller on another thread; the "LoadPresetFile" action's roots and string id.

#include "tests/plugingui/PluginGUIFixture.h"

#include "core/objects/NamedAttributes.h"
#include "plugin/state/PluginUndo.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "skin/factory/CustomActions.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace Orvel::Tests
{
namespace
{

class GUIConnectionsTest : public PluginGUIFixture
{
};

TEST_F(GUIConnectionsTest, TwiceIsOnceAndNullRemovesWhatWasMade)
{
    MakeGUI();
    const Audio::Plugin::CGUIConnections record = gui->GetConnections();
    ASSERT_NE(gui->GetUndoAction(), nullptr);
    ASSERT_NE(gui->GetMIDIMessageProxy(), nullptr);
    gui->SetConnections(&record);
    gui->SetConnections(&record);
    EXPECT_NE(gui->GetUndoAction(), nullptr);
    EXPECT_NE(gui->GetRedoAction(), nullptr);
    EXPECT_NE(gui->GetMIDIMessageProxy(), nullptr);
    EXPECT_TRUE(gui->GetSavePresetAsAction().IsEnabled());

    // A record without MIDI controller: no proxy.
    Audio::Plugin::CGUIConnections noMidi = record;
    noMidi.midiController = nullptr;
    gui->SetConnections(&noMidi);
    EXPECT_EQ(gui->GetMIDIMessageProxy(), nullptr);

    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    gui->SetConnections(nullptr);
    EXPECT_EQ(gui->GetUndoAction(), nullptr);
    EXPECT_EQ(gui->GetRedoAction(), nullptr);
    EXPECT_EQ(gui->GetMIDIMessageProxy(), nullptr);
    EXPECT_EQ(gui->GetNativeWindow(), nullptr);
    EXPECT_EQ(gui->GetSkinFile(), "");
    // The skin widget neither records in the history nor hears the plug-in's changes.
    AppEngine::CGUISkinWidget& widget = gui->GetSkinWidget();
    EXPECT_EQ(widget.GetHistoryManager(), nullptr);
    widget.ProcessRefresh();
    Params().GetAt(1).SetValue(9.0);
    EXPECT_FALSE(widget.IsRefreshRequested());
    gui->SetConnections(&record);
    EXPECT_EQ(widget.GetHistoryManager(), record.GetHistoryManager());
    Params().GetAt(1).SetValue(8.0);
    EXPECT_TRUE(widget.IsRefreshRequested());
}

// The editor's own changes reach the model as item changes and undo steps, its
// gestures as the model's edit capture; after Close nothing does. The zoom and whether
// it follows the host's are the window's, which presets leave out: neither reaches the
// model (so they mark no preset and make no undo step).
TEST_F(GUIConnectionsTest, EditorChangesUndoStepsAndGesturesAreTheModels)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    Pump();
    CCounter changed;
    CCounter undoEvents;
    Model().GetParamsChangedEvent().AddListener(&changed);
    Model().GetUndoEvent().AddListener(&undoEvents);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool reaches;
    };
    const Case cases[] = {
        {"skin zoom", [&] { gui->SetSkinZoomPercent(150.0); }, false},
        {"follow host zoom", [&] { gui->SetFollowHostZoomValue(!gui->GetFollowHostZoom()); }, false},
        {"skin model value", [&] { SkinParam("page")->SetValue(2.0); }, true},
    };
    for (const Case& c : cases)
    {
        changed.count = undoEvents.count = 0;
        c.change();
        Pump();
        EXPECT_EQ(changed.count >= 1, c.reaches) << c.what << ": " << changed.count << " changes";
        EXPECT_EQ(undoEvents.count >= 1, c.reaches) << c.what << ": " << undoEvents.count << " undo events";
    }

    // A gesture on the skin holds the model's capture, with a parameter's gesture inside it.
    AppEngine::CGUISkinData& skin = gui->GetSkinWidget().GetSkinData();
    skin.Capture();
    EXPECT_TRUE(Model().GetEditCapture().IsCaptured());
    Params().GetAt(1).Capture();
    skin.Release();
    EXPECT_TRUE(Model().GetEditCapture().IsCaptured());
    Params().GetAt(1).Release();
    EXPECT_FALSE(Model().GetEditCapture().IsCaptured());

    Model().Close();
    changed.count = undoEvents.count = 0;
    gui->SetSkinZoomPercent(120.0);
    skin.Capture();
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(undoEvents.count, 0);
    EXPECT_FALSE(Model().GetEditCapture().IsCaptured());
    skin.Release();
    Model().GetParamsChangedEvent().Disconnect(&changed);
    Model().GetUndoEvent().Disconnect(&undoEvents);
}

// The model's undo recorder takes a change of the skin's model as one step, and waits
// while the skin is in a gesture. A zoom change is no step: one made inside the gesture
// posts none (a step there would split the gesture's), and an undo leaves the zoom.
TEST_F(GUIConnectionsTest, AnEditorChangeIsOneStepOfTheModelsHistoryAndTheZoomNone)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    Pump();
    Audio::Plugin::CPluginUndoRecorder recorder(Model());
    const int before = Model().GetHistory().GetStepCount();
    // Smaller, so that it fits any work area: the zoom really changes.
    const double zoom = gui->GetSkinZoom();
    gui->SetSkinZoomPercent(zoom * 100.0 - 10.0);
    ASSERT_DOUBLE_EQ(gui->GetSkinZoom(), zoom - 0.1);
    Pump();
    EXPECT_FALSE(recorder.Flush()) << "the zoom made a step";
    EXPECT_EQ(Model().GetHistory().GetStepCount(), before) << "the zoom made a step";
    AppEngine::CGUISkinData& skin = gui->GetSkinWidget().GetSkinData();
    skin.Capture();
    ASSERT_NE(SkinParam("page"), nullptr);
    SkinParam("page")->SetValue(2.0);
    gui->SetSkinZoomPercent(zoom * 100.0 - 20.0);
    ASSERT_DOUBLE_EQ(gui->GetSkinZoom(), zoom - 0.2);
    Pump();
    EXPECT_EQ(Model().GetHistory().GetStepCount(), before) << "the zoom made a step inside the gesture";
    EXPECT_FALSE(recorder.Flush());
    skin.Release();
    EXPECT_TRUE(recorder.Flush());
    EXPECT_EQ(Model().GetHistory().GetStepCount(), before + 1);
    recorder.Undo();
    Pump();
    EXPECT_EQ(SkinParam("page")->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(gui->GetSkinZoom(), zoom - 0.2) << "the undo changed the zoom";
    gui->Close();
}

// Another thread connects while the window's thread pumps: the body runs
// there (the window is destroyed by its own thread), the caller waits.
TEST_F(GUIConnectionsTest, AForeignCallerHasTheBodyRunOnTheWindowsThread)
{
    MakeGUI();
    const Audio::Plugin::CGUIConnections record = gui->GetConnections();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    std::atomic<bool> done{false};
    std::thread plugin(
        [&]
        {
            gui->SetConnections(nullptr);
            gui->SetConnections(&record);
            done = true;
        });
    while (!done)
        WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 10);
    plugin.join();
    EXPECT_EQ(gui->GetNativeWindow(), nullptr);
    EXPECT_NE(gui->GetUndoAction(), nullptr);
    EXPECT_EQ(gui->GetSkinFile(), SkinsFolder() + "default.xml");
}

// The skin's named objects, as the action's binding sees them.
class CNamedStrings : public AppEngine::IAppModelConnect
{
public:
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        return std::string(identifier) == "chosen" ? object : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    Runtime::IDynamicObject* object = nullptr;
};

TEST_F(GUIConnectionsTest, LoadPresetFilePrefersTheFirstRootThatHoldsTheFile)
{
    MakeGUI();
    const std::string a = (root / "A").string();
    const std::string b = (root / "B").string();
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    Params().GetAt(1).SetValue(2.0);
    ASSERT_TRUE(presets->SavePreset((b + "/p.preset").c_str(), "Preset"));
    Params().GetAt(1).SetValue(3.0);

    CNamedStrings named;
    auto run = [&](const char* stringId)
    {
        Core::CNamedAttributes attributes;
        attributes.SetValue("file_path", "p.preset");
        attributes.SetValue("root_path", (a + ";" + b).c_str());
        if (stringId != nullptr)
            attributes.SetValue("file_path_string_id", stringId);
        std::unique_ptr<AppEngine::ICustomAction> action(
            gui->GetLoadPresetActionFactory().CreateAction(attributes));
        if (!action || !action->Connect(named))
            return false;
        action->Execute();
        return true;
    };
    ASSERT_TRUE(run(nullptr));
    EXPECT_EQ(Param(1), 2.0);
    EXPECT_EQ(gui->GetPresetAbsolutePath(), b + "/p.preset");

    Params().GetAt(1).SetValue(4.0);
    ASSERT_TRUE(presets->SavePreset((a + "/p.preset").c_str(), "Preset"));
    Params().GetAt(1).SetValue(5.0);
    ASSERT_TRUE(run(nullptr));
    EXPECT_EQ(Param(1), 4.0);

    // A string identifier that names nothing fails to bind; one that names a
    // string loads the string's path instead of "file_path".
    EXPECT_FALSE(run("missing"));
    AppEngine::CSkinModel strings(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(strings.AddObject("chosen",
                                  static_cast<DataModel::Objects::ICaptureString*>(
                                      new DataModel::Objects::CCaptureString((b + "/p.preset").c_str())),
                                  nullptr, 1));
    named.object = strings.GetObjects()->GetObject("chosen");
    ASSERT_TRUE(run("chosen"));
    EXPECT_EQ(Param(1), 2.0);
    EXPECT_EQ(gui->GetPresetAbsolutePath(), b + "/p.preset");
}

// Without a presets manager the skins get no "LoadPresetFile" factory; the
// plug-in host's factories do not depend on it.
TEST_F(GUIConnectionsTest, LoadPresetFileIsRegisteredOnlyWithAPresetsManager)
{
    MakeGUI();
    EXPECT_NE(gui->GetSkinWidget().GetLoader().GetHandler().GetModelFactory().FindActionFactory("LoadPresetFile"),
              nullptr);
    Audio::Plugin::CGUIConnections noPresets = gui->GetConnections();
    noPresets.presetsManager = nullptr;
    std::unique_ptr<Audio::Plugin::IPluginGUI> other(Audio::Plugin::CreatePluginSkinGUI());
    auto* editor = dynamic_cast<Audio::Plugin::CAudioPluginSkinGUI*>(other.get());
    ASSERT_NE(editor, nullptr);
    editor->SetConnections(&noPresets);
    EXPECT_EQ(editor->GetSkinWidget().GetLoader().GetHandler().GetModelFactory().FindActionFactory("LoadPresetFile"),
              nullptr);
    editor->SetConnections(nullptr);

    // A record without presets after one with them takes the factory away again.
    AppEngine::CSkinModelFactory& factory = gui->GetSkinWidget().GetLoader().GetHandler().GetModelFactory();
    const Audio::Plugin::CGUIConnections withPresets = gui->GetConnections();
    gui->SetConnections(&noPresets);
    EXPECT_EQ(factory.FindActionFactory("LoadPresetFile"), nullptr);
    gui->SetConnections(&withPresets);
    EXPECT_NE(factory.FindActionFactory("LoadPresetFile"), nullptr);
}

} // namespace
} // namespace Orvel::Tests
