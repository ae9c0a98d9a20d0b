// Undo and redo over long random sessions on a real plug-in model with its skin editor:
// knob gestures, wheel turns (whose gesture may still be open when Ctrl+Z comes),
// typed values, preset loads and zoom changes, with the editor's steps saved at random
// moments as its refresh does. Every undo must give back the state the user had
// before the step it takes back: the changes not saved yet, else the last saved step.
// The zoom is no part of that state (presets leave it out): no undo or redo changes it.
// Each session is seeded; a failure names its seed and action, so it replays.

#include "tests/plugingui/PluginGUIFixture.h"

#include "plugin/history/IncrementalHistoryManager.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Orvel::Tests
{
namespace
{

// What the user sees and undo gives back: the parameters, the preset shown and its mark.
struct SUndoView
{
    std::vector<double> params;
    std::string preset;
    bool marked = false;

    bool operator==(const SUndoView&) const = default;
};

std::string Describe(const SUndoView& view)
{
    std::ostringstream text;
    for (double value : view.params)
        text << value << " ";
    text << "preset \"" << std::filesystem::path(view.preset).filename().string() << "\""
         << (view.marked ? " *" : "");
    return text.str();
}

void PrintTo(const SUndoView& view, std::ostream* out)
{
    *out << Describe(view);
}

class UndoSequenceTest : public PluginGUIFixture
{
protected:
    static constexpr int kMaxSteps = 24; // small, so that sessions run past it many times over

    void SetUp() override
    {
        PluginGUIFixture::SetUp();
        MakeGUI();
        history = dynamic_cast<Serialization::CIncrementalHistoryManager*>(gui->GetConnections().GetHistoryManager());
        ASSERT_NE(history, nullptr);
        history->SetMaxStates(kMaxSteps);
        std::filesystem::create_directories(UserFolder());
        for (int i = 0; i < 3; ++i)
        {
            Params().GetAt(1).SetValue(1.0 + 3.0 * i);
            Params().GetAt(2).SetValue(9.0 - 4.0 * i);
            const std::string path = UserFolder() + "P" + std::to_string(i) + ".preset";
            ASSERT_TRUE(presets->SavePreset(path.c_str(), "Preset"));
            presetFiles.push_back(path);
        }
    }

    SUndoView View()
    {
        SUndoView view;
        for (int i = 0; i < Params().GetCount(); ++i)
            view.params.push_back(Param(i));
        view.preset = gui->GetPresetAbsolutePath();
        view.marked = gui->GetChangedSincePresetLoaded();
        return view;
    }

    // The editor's refresh: a step of what changed, unless a gesture still holds it.
    void Refresh()
    {
        if (gui->GetSkinWidget().GetSkinData().IsCaptured() || Model().GetEditCapture().IsCaptured())
            return;
        const SUndoView view = View();
        if (history->SaveState())
            Recorded(view);
    }

    void Recorded(const SUndoView& view)
    {
        recorded.resize(static_cast<std::size_t>(current + 1));
        recorded.push_back(view);
        ++current;
        if (static_cast<int>(recorded.size()) > kMaxSteps)
        {
            recorded.erase(recorded.begin());
            --current;
        }
    }

    // What an undo (or a redo) must give: unsaved changes are taken back first and end
    // every redo; else the neighbouring saved step.
    SUndoView Expected(bool undo)
    {
        const SUndoView present = View();
        if (present != recorded[static_cast<std::size_t>(current)])
        {
            Recorded(present);
            if (!undo)
                return present;
        }
        if (undo && current > 0)
            --current;
        else if (!undo && current + 1 < static_cast<int>(recorded.size()))
            ++current;
        return recorded[static_cast<std::size_t>(current)];
    }

    // One session of `actions` random actions; false at the first undo or redo that
    // gives another state than expected.
    bool RunSession(std::uint32_t seed, int actions)
    {
        std::mt19937 random(seed);
        const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<std::uint32_t>(count)); };
        AppEngine::CGUISkinData& skin = gui->GetSkinWidget().GetSkinData();
        history->Clear();
        history->SaveState();
        recorded = {View()};
        current = 0;
        int wheelParam = -1;
        for (int step = 0; step < actions; ++step)
        {
            const int knob = 1 + pick(2);
            Audio::Plugin::CParamObject& param = Params().GetAt(knob);
            const int action = pick(100);
            std::string did;
            if (action < 15)
            {
                did = "drag";
                skin.Capture();
                for (int move = pick(3); move >= 0; --move)
                    param.SetValue(pick(101) / 10.0);
                skin.Release();
            }
            else if (action < 33)
            {
                // A wheel notch: the first opens the wheel's gesture, a later action ends it.
                did = "wheel";
                if (wheelParam != knob)
                {
                    if (wheelParam >= 0)
                        Params().GetAt(wheelParam).Release();
                    param.Capture();
                    wheelParam = knob;
                }
                param.SetValue(std::min(10.0, std::max(0.0, param.GetValue() + (pick(2) != 0 ? 0.05 : -0.05))));
            }
            else if (action < 40)
            {
                did = "wheel gesture ends";
                if (wheelParam >= 0)
                    Params().GetAt(wheelParam).Release();
                wheelParam = -1;
            }
            else if (action < 50)
            {
                did = "typed value";
                param.Capture();
                param.SetValue(pick(11));
                param.Release();
            }
            else if (action < 56)
            {
                did = "bypass";
                Params().GetAt(0).SetValue(Param(0) != 0.0 ? 0.0 : 1.0);
            }
            else if (action < 62)
            {
                did = "preset load";
                EXPECT_TRUE(gui->LoadPresetFromFile(presetFiles[static_cast<std::size_t>(pick(3))].c_str(), nullptr));
            }
            else if (action < 68)
            {
                did = "zoom";
                const double zooms[] = {1.0, 1.25, 1.5, 2.0};
                gui->SetSkinZoomPercent(zooms[pick(4)] * 100.0); // as the face's "Zoom" value sets it
            }
            else if (action < 85)
            {
                did = "refresh";
                Refresh();
            }
            else
            {
                const bool undo = action < 95;
                did = undo ? "undo" : "redo";
                const SUndoView before = View();
                const double zoom = gui->GetSkinZoom();
                const SUndoView expected = Expected(undo);
                undo ? history->Undo() : history->Redo();
                const SUndoView got = View();
                if (got != expected || gui->GetSkinZoom() != zoom)
                {
                    ADD_FAILURE() << "seed " << seed << ", action " << step << " (" << did << ")\n  before   "
                                  << Describe(before) << "\n  expected " << Describe(expected) << "\n  got      "
                                  << Describe(got) << "\n  zoom " << zoom << ", then " << gui->GetSkinZoom();
                    if (wheelParam >= 0)
                        Params().GetAt(wheelParam).Release();
                    return false;
                }
            }
        }
        if (wheelParam >= 0)
            Params().GetAt(wheelParam).Release();
        return true;
    }

    Serialization::CIncrementalHistoryManager* history = nullptr;
    std::vector<std::string> presetFiles;
    std::vector<SUndoView> recorded;
    int current = 0;
};

TEST_F(UndoSequenceTest, EveryUndoOfALongRandomSessionGivesBackTheStateBeforeItsStep)
{
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
        if (!RunSession(seed, 700))
            break;
}

// The session of the report, by hand: a preset load saved as its step, two wheel notches
// whose gesture is still open, Ctrl+Z. It takes back the notches, not the load.
TEST_F(UndoSequenceTest, CtrlZDuringAWheelGestureTakesBackTheNotchesNotThePresetLoad)
{
    history->Clear();
    gui->SetSkinZoom(2.0);
    history->SaveState();
    Params().GetAt(1).SetValue(5.0);
    history->SaveState();
    ASSERT_TRUE(gui->LoadPresetFromFile(presetFiles[2].c_str(), nullptr));
    history->SaveState();
    const SUndoView loaded = View();
    Audio::Plugin::CParamObject& drive = Params().GetAt(2);
    drive.Capture();
    drive.SetValue(drive.GetValue() + 0.05);
    drive.SetValue(drive.GetValue() + 0.05);
    history->Undo();
    EXPECT_EQ(View(), loaded);
    drive.Release();
    history->Undo();
    EXPECT_EQ(Param(1), 5.0) << "the step before the load";
    EXPECT_EQ(gui->GetSkinZoom(), 2.0);
}

} // namespace
} // namespace Orvel::Tests
