// What a skin reaches of the editor: only the identifiers it uses, the MIDI
// learn switches per parameter, the enabled values, the modified state and the
// zoom values, read and written through the skin's model.

#include "tests/plugingui/PluginGUIFixture.h"

#include "plugin/history/IncrementalHistoryManager.h"

#include <filesystem>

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

} // namespace
} // namespace Orvel::Tests
