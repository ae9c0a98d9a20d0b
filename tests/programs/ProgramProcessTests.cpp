// The built programs as a user starts them: a process on the test's X server and JACK
// server with a fresh settings folder. The test finds the windows by title through an
// X connection of its own, answers the first-run question with its default button,
// keeps a screenshot of the skinned editor, closes the editor by WM_DELETE_WINDOW and
// checks the exit code and the settings file the program wrote. The programs on the
// network, alone and one into the other, are in ProgramNetworkTests.cpp.

#include "tests/programs/ProgramProcessFixture.h"
#include "tests/common/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace Orvel::Tests
{
namespace
{

struct SProgramCase
{
    const char* program;
    // The settings folder below XDG_CONFIG_HOME: the maker's and the program's names.
    const char* settingsFolder;
    // The colour of the default skin's accent bar, which only a loaded skin paints.
    unsigned long skinColour;
};

const SProgramCase kPrograms[] = {
    {"Gritbox", "Zentrik/Gritbox", 0xE07818},
    {"Tidewell", "Zentrik/Tidewell", 0x3080D0},
};

void PrintTo(const SProgramCase& c, std::ostream* out)
{
    *out << c.program;
}

class X11ProgramProcess : public CProgramProcessTest, public testing::WithParamInterface<SProgramCase>
{
};

using X11GritboxProcess = CProgramProcessTest;

TEST_P(X11ProgramProcess, ShowsItsSkinnedEditorAsksOnceSavesTheSetupQuitsByTheCloseBoxAndKeepsEdits)
{
    const SProgramCase& c = GetParam();
    Start(c.program);

    const Window editor = WaitForWindow(c.program);
    ASSERT_NE(editor, 0u) << "no editor window\n" << Log();
    // A fresh settings folder: the question comes after the editor, and its default
    // button, "Ok", opens the preferences.
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    PressReturnIn(question);
    const Window prefs = WaitForWindow("Audio/MIDI Preferences");
    ASSERT_NE(prefs, 0u) << "Ok did not open the preferences\n" << Log();

    // The preferences move off the editor, which repaints the part they covered;
    // the skin's own colours then show in the screenshot.
    XMoveWindow(m_display, prefs, 0, 0);
    XSync(m_display, False);
    XWindowAttributes editorPlace;
    ASSERT_NE(XGetWindowAttributes(m_display, editor, &editorPlace), 0);
    const std::filesystem::path png =
        std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / (std::string(c.program) + "-editor.png");
    SScreenshot shot;
    WaitFor(
        [&]
        {
            shot = TakeScreenshot(m_display, editor, png);
            return shot.colours.count(c.skinColour) != 0 || !Running();
        },
        kWindowWait);
    EXPECT_TRUE(shot.saved) << png;
    EXPECT_GT(shot.colours.size(), 1u) << "the editor is all one colour: " << png;
    EXPECT_EQ(shot.colours.count(c.skinColour), 1u) << "the default skin's accent bar does not show: " << png;
    // The factory skin names only objects the program has and elements the loader knows.
    for (const char* title : {"OVML Loading Error", "OVML Warning"})
        EXPECT_EQ(FindWindowByTitle(m_display, title), 0u) << "the default skin loads with a report: " << title;
    EXPECT_GE(shot.width, 360);
    EXPECT_GE(shot.height, 150);

    RequestClose(editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    const std::filesystem::path settings = m_configHome / c.settingsFolder / "audio-midi-setup.xml";
    ASSERT_TRUE(std::filesystem::exists(settings)) << settings;
    std::string text = ReadFile(settings);
    ASSERT_NE(text.find("<Config"), std::string::npos) << text;

    // A value edited into the file between two starts is read and saved again.
    const std::string written = "timeSigTop=\"4\"";
    const std::size_t at = text.find(written);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, written.size(), "timeSigTop=\"7\"");
    std::ofstream(settings) << text;
    Start(c.program);
    const Window again = WaitForWindow(c.program);
    ASSERT_NE(again, 0u) << "no editor window at the second start\n" << Log();
    // The question would come right after the editor and hold the loop; Ctrl+P is
    // handled behind it, so once the preferences show, a question would be there.
    PressCtrlKeyIn(again, XK_p);
    ASSERT_NE(WaitForWindow("Audio/MIDI Preferences"), 0u) << "Ctrl+P did not open the preferences\n" << Log();
    EXPECT_EQ(FindWindowByTitle(m_display, "Configure Audio Interface?"), 0u)
        << "the second start asked the first-run question again";
    RequestClose(again);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_NE(ReadFile(settings).find("timeSigTop=\"7\""), std::string::npos) << ReadFile(settings);
}

// The amplifier at work: with a driven factory preset, a clean 440 Hz sine into its
// inputs comes back with its harmonics within 40 dB of the fundamental. SIGTERM then
// ends it in order.
TEST_F(X11GritboxProcess, DistortsA440HzToneFromItsJackInputsAndQuitsOnSigterm)
{
    // A fresh settings folder: the preset argument is loaded once the first-run
    // question is gone, here by its close box.
    Start("Gritbox", true,
          {std::string(ORVEL_PROGRAMS_DIR) + "/Gritbox data/Presets/Factory Presets/Amps/Blues Crunch.preset"});
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    RequestClose(question);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0; },
                        kWindowWait));
    CToneProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    // The ports come one by one after the client: connecting is retried until all are there.
    const bool ported = WaitFor([&] { return probe.ConnectTo("Gritbox") || !Running(); }, kWindowWait);
    if (ported && Running())
    {
        // Past the connection's first blocks and the amplifier's settling.
        probe.StartRecording();
        ASSERT_TRUE(WaitFor([&] { return probe.IsRecorded(); }, kWindowWait));
        // Ports that came after the first connection are fed too.
        EXPECT_TRUE(probe.ConnectTo("Gritbox"));
        probe.StartRecording();
        ASSERT_TRUE(WaitFor([&] { return probe.IsRecorded(); }, kWindowWait));
        const double fundamental = probe.LevelAt(CToneProbe::kFrequency);
        double strongest = 0.0;
        for (int harmonic = 2; harmonic <= 5; ++harmonic)
            strongest = std::max(strongest, probe.LevelAt(CToneProbe::kFrequency * harmonic));
        std::printf("Gritbox at 440 Hz: strongest harmonic %.1f dB below the fundamental\n",
                    20.0 * std::log10(fundamental / std::max(strongest, 1e-12)));
        EXPECT_GT(fundamental, 0.0) << "no sound came back";
        EXPECT_GE(strongest, fundamental * 0.01)
            << "fundamental " << fundamental << ", strongest harmonic " << strongest;
    }
    else
        ADD_FAILURE() << "Gritbox's JACK ports could not be connected\n" << Log();

    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_TRUE(probe.PortsOf("Gritbox", JackPortIsInput).empty());
    EXPECT_TRUE(std::filesystem::exists(m_configHome / "Zentrik/Gritbox/audio-midi-setup.xml"));
}

TEST_P(X11ProgramProcess, WithoutADisplaySaysSoInOneLineAndExitsNonZero)
{
    const SProgramCase& c = GetParam();
    Start(c.program, false);
    const int code = WaitForExit();
    EXPECT_GT(code, 0) << Log();
    EXPECT_NE(code, 128 + SIGKILL) << "it did not end by itself";
    const std::string said = Log();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("display"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(m_configHome / c.settingsFolder)) << "nothing is written";
}

TEST_P(X11ProgramProcess, RunsAPluginScanWithoutADisplayThroughItsScanEntry)
{
    const SProgramCase& c = GetParam();
    const std::filesystem::path out = m_configHome / "scan out";
    const std::filesystem::path plugins = m_configHome / "vst";
    std::filesystem::create_directories(plugins);
    Start(c.program, false, {"--Quillet", "PluginsScanExec", out.string(), plugins.string()});
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_TRUE(std::filesystem::exists(out / "scanned-vst.txt")) << Log();
    const std::string scanLog = ReadFile(out / "last-scan.log");
    EXPECT_NE(scanLog.find("Scan Done"), std::string::npos) << scanLog;
    EXPECT_EQ(Log().find("display"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Programs, X11ProgramProcess, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<SProgramCase>& info) { return info.param.program; });

} // namespace
} // namespace Orvel::Tests
