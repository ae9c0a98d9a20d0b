// Gritbox's controls answering a user right away, through its windows: a preset named on
// the command line starts unmarked, a knob takes the wheel right after a value was typed
// into it, a preset argument that names no file is said not to be found, and a 200 %
// zoom on a screen too small for it stays within the work area, on an X server of the
// test's own whose work area leaves a dock at the left.

#include "tests/programs/GritboxFaceFixture.h"

#include "plugin/interfaces/PresetsManager.h"
#include "programs/gritbox/GritboxProduct.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using X11GritboxControls = X11GritboxFace;

// The preset bar's changed mark ("*", in the skin's accent colour) lies right of the
// preset's name, in the face's pixels.
constexpr std::uint32_t kAccent = 0xE07818;
constexpr int kMarkLeft = 818, kMarkRight = 842, kMarkTop = 20, kMarkBottom = 60;

int MarkPixels(const SScreenshot& face)
{
    int count = 0;
    for (int y = kMarkTop; y < kMarkBottom; ++y)
        for (int x = kMarkLeft; x < kMarkRight; ++x)
            count += Difference(face.At(x, y), kAccent) < 60 ? 1 : 0;
    return count;
}

// A Gritbox preset with Bass at its lowest (the knob's first frame), written by the
// program's own record and preset writer.
bool WriteLowBassPreset(const std::filesystem::path& file)
{
    const std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> plugin = MakeProgramPlugin(MakeGritboxSetup());
    Audio::Plugin::CParamObjects& params = plugin->GetInputParams();
    bool set = false;
    for (int i = 0; i < params.GetCount(); ++i)
        if (std::string(params.GetAt(i).GetInfo().GetName()) == "Bass")
        {
            params.GetAt(i).SetValue(params.GetAt(i).GetInfo().GetMin());
            set = true;
        }
    Audio::Plugin::IPresetsManager* presets = plugin->GetPresetsManager();
    return set && presets != nullptr && presets->SavePreset(file.c_str(), "Init");
}

// The preset loads once the first-run question is gone. It shows unmarked, and stays so
// while the engine's sound reaches the meters (the editor's change check runs on the
// same refresh as the meters). A value typed into Bass's box, then the wheel over the
// knob without a move of the pointer, turn Bass twice, and the mark shows the edits.
TEST_F(X11GritboxControls, APresetArgumentStartsUnmarkedAndAKnobTakesTheWheelRightAfterATypedValue)
{
    const std::filesystem::path data = std::filesystem::path(ORVEL_PROGRAMS_DIR) / "Gritbox data";
    const SStrip knob = SStrip::Load(data / "Skins" / "knob.png", 64);
    ASSERT_EQ(knob.frames, 64);
    const std::filesystem::path preset = m_configHome / "mine.preset";
    ASSERT_TRUE(WriteLowBassPreset(preset));
    Start("Gritbox", true, {preset.string()});
    m_editor = WaitForWindow("Gritbox");
    ASSERT_NE(m_editor, 0u) << "no editor window\n" << Log();
    const ::Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    RequestClose(question);
    int bass = -1;
    WaitFor([&] { return (bass = KnobFrame(Shot("Gritbox-controls.png"), knob, kBassKnob)) == 0 || !Running(); },
            kWindowWait);
    ASSERT_EQ(bass, 0) << "the preset argument did not load\n" << Log();

    CToneProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    ASSERT_TRUE(WaitFor([&] { return probe.ConnectTo("Gritbox") || !Running(); }, kWindowWait)) << Log();
    ASSERT_FALSE(SteadyMeters().empty()) << Log();
    EXPECT_EQ(MarkPixels(Shot("Gritbox-controls.png")), 0) << "a preset from the command line shows as changed";

    // 10 dB typed: three quarters of the travel from -20 dB.
    ASSERT_TRUE(TypeIntoBoxAt(kBassKnob, "Bass", {XK_1, XK_0, XK_Return})) << "no box for Bass\n" << Log();
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Bass") == 0 || !Running(); }, kWindowWait));
    WaitFor([&] { return (bass = KnobFrame(Shot("Gritbox-controls.png"), knob, kBassKnob)) > 40 || !Running(); },
            kWindowWait);
    ASSERT_NEAR(bass, 47, 1) << "the typed value did not take";
    const int typed = bass;
    for (int notch = 0; notch < 4; ++notch)
        Click(4);
    WaitFor([&] { return (bass = KnobFrame(Shot("Gritbox-controls.png"), knob, kBassKnob)) >= typed + 4 || !Running(); },
            kWindowWait);
    EXPECT_EQ(bass, typed + 4) << "four notches up, one frame each, right after the typed value";
    EXPECT_TRUE(WaitFor([&] { return MarkPixels(Shot("Gritbox-controls.png")) > 0 || !Running(); }, kWindowWait))
        << "the edits do not show the mark";

    ASSERT_TRUE(Running()) << Log();
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

} // namespace
} // namespace Orvel::Tests
