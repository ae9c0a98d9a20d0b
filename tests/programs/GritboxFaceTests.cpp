// Gritbox's face driven as a user drives it: XTest clicks and drags on the factory skin
// of the built program while the test's JACK client plays a 440 Hz tone through it. The
// test reads the face back from the server's pixels: the knobs' film-strip frames, the
// level meters' lit bars, and the whole window against the reference picture kept in
// docs/pictures/gritbox.png.
//
// The reference picture is refreshed by running the test with ORVEL_REFRESH_PICTURES=1
// (it then writes the picture it took in place of comparing it); look at the new
// picture before committing it.

#include "tests/programs/GritboxFaceFixture.h"

#include "tests/common/ChildProcess.h"
#include "tests/programs/WindowPixels.h"

#include "plugin/interfaces/PresetsManager.h"
#include "programs/gritbox/GritboxProduct.h"

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{
namespace
{

// The model menu lists the seven models in parameter order; "Modern Drive" is the sixth.
constexpr int kModernDrive = 5;
// The factory preset that the test loads through the main menu: Presets > Factory
// Presets > Amps > its place in the alphabetical list.
constexpr const char* kFactoryPreset = "Modern High Gain";
constexpr int kFactoryPresetIndex = 4;

// "Restart Audio Engine" on the preferences' General page (Gritbox's default
// configuration: one input row, two output rows), in the window's pixels.
constexpr SPoint kRestartButton{239, 455};

// The share of pixels that differ visibly between the screenshot and a reference
// picture; 1 when the sizes differ or the picture cannot be read.
double DifferingShare(const SScreenshot& shot, const std::filesystem::path& png)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    double share = 1.0;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(surface) == shot.width &&
        cairo_image_surface_get_height(surface) == shot.height)
    {
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        long differing = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                const std::uint32_t pixel =
                    *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                differing += Difference(pixel & 0xFFFFFF, shot.At(x, y)) > 48 ? 1 : 0;
            }
        share = double(differing) / double(shot.width * shot.height);
    }
    cairo_surface_destroy(surface);
    return share;
}

// The value of input `name` that the factory preset sets, read with the program's own
// record and preset reader; NaN when it cannot be read.
double FactoryPresetValue(const std::filesystem::path& preset, const std::string& name)
{
    const std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> plugin = MakeProgramPlugin(MakeGritboxSetup());
    Audio::Plugin::IPresetsManager* presets = plugin->GetPresetsManager();
    if (presets == nullptr || !presets->LoadPreset(preset.c_str(), "Preset"))
        return std::nan("");
    Audio::Plugin::CParamObjects& params = plugin->GetInputParams();
    for (int i = 0; i < params.GetCount(); ++i)
        if (name == params.GetAt(i).GetInfo().GetName())
            return params.GetAt(i).GetValue();
    return std::nan("");
}

// How far apart two harmonic profiles are: the largest change of one harmonic, in dB.
double HarmonicsChange(const std::vector<double>& a, const std::vector<double>& b)
{
    double change = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        change = std::max(change, std::fabs(a[i] - b[i]));
    return change;
}

std::string Profile(const std::vector<double>& levels)
{
    std::string text;
    for (double level : levels)
        text += (text.empty() ? "" : " ") + std::to_string(int(std::lround(level)));
    return text + " dB";
}

TEST_F(X11GritboxFace, ModelDriveAndFactoryPresetsFromTheFaceChangeTheSoundAndTheMetersShowItsLevels)
{
    const std::filesystem::path data = std::filesystem::path(ORVEL_PROGRAMS_DIR) / "Gritbox data";
    const SStrip largeKnob = SStrip::Load(data / "Skins" / "knob_large.png", 64);
    const SStrip knob = SStrip::Load(data / "Skins" / "knob.png", 64);
    ASSERT_EQ(largeKnob.frames, 64);
    ASSERT_EQ(knob.frames, 64);

    Start("Gritbox");
    m_editor = WaitForWindow("Gritbox");
    ASSERT_NE(m_editor, 0u) << "no editor window\n" << Log();
    // The first-run question goes unanswered (its close box).
    ASSERT_TRUE(CloseQuestion()) << "no first-run question, or it stayed open\n" << Log();

    // The face at rest, silent, with the pointer away from it, against the reference.
    XTestFakeMotionEvent(m_display, -1, 0, 0, CurrentTime);
    XSync(m_display, False);
    const std::filesystem::path reference =
        std::filesystem::path(ORVEL_SOURCE_DIR) / "docs/pictures/gritbox.png";
    SScreenshot rest;
    double share = 1.0;
    WaitFor(
        [&]
        {
            rest = Shot("Gritbox-face.png");
            share = DifferingShare(rest, reference);
            return share < 0.002 || !Running();
        },
        std::chrono::seconds(20));
    if (std::getenv("ORVEL_REFRESH_PICTURES") != nullptr)
    {
        std::filesystem::create_directories(reference.parent_path());
        std::filesystem::copy_file(std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Gritbox-face.png",
                                   reference, std::filesystem::copy_options::overwrite_existing);
        std::printf("refreshed %s\n", reference.c_str());
    }
    else
        EXPECT_LT(share, 0.002) << "the face differs from " << reference << ": see " << ORVEL_TEST_OUTPUT_DIR
                                << "/Gritbox-face.png";
    ASSERT_EQ(ReadMeters(rest).size(), 4u) << "two bars per meter";
    const int restingDrive = KnobFrame(rest, largeKnob, kDriveKnob);
    EXPECT_EQ(restingDrive, 0) << "Drive starts at 0";

    CToneProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    ASSERT_TRUE(WaitFor([&] { return probe.ConnectTo("Gritbox") || !Running(); }, kWindowWait)) << Log();
    ASSERT_TRUE(Record(probe)) << Log();
    EXPECT_TRUE(probe.ConnectTo("Gritbox"));
    ASSERT_TRUE(probe.RecordFirstOutputOf("Gritbox"));
    ASSERT_TRUE(Record(probe)) << Log();
    const std::vector<double> clean = probe.HarmonicsDb();

    // The meters: the input's first bar shows the tone as fed, the output's first bar
    // the first output as recorded; the input's second bar has no second input.
    // A cycle that a loaded machine runs late puts a click into the sound, which a peak
    // meter shows for a while: the readings are taken again until the sound is steady.
    const double fed = 20.0 * std::log10(CToneProbe::kAmplitude);
    std::vector<double> levels;
    double recorded = 0.0;
    WaitFor(
        [&]
        {
            levels = SteadyMeters();
            if (!Record(probe) || levels.size() != 4u)
                return !Running();
            recorded = std::clamp(probe.PeakDb(), kMeterFloorDb, 0.0);
            return (std::fabs(levels[0] - fed) <= 1.0 && std::fabs(levels[2] - recorded) <= 1.0) || !Running();
        },
        kWindowWait);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_NEAR(levels[0], fed, 1.0) << "input meter";
    EXPECT_NEAR(levels[2], recorded, 1.0) << "output meter";
    std::printf("Gritbox's meters: in %.1f dB (fed %.1f), out %.1f dB (recorded %.1f)\n", levels[0], fed,
                levels[2], probe.PeakDb());

    // The model from its menu, then Drive dragged up: each brings more harmonics.
    PointAt(kModelDisplay);
    Click(1);
    ASSERT_TRUE(PointAtMenuEntry(0, kModernDrive)) << "the model menu did not open";
    Click(1);
    ASSERT_TRUE(WaitFor([&] { return FindMenu(m_display) == 0; }, kWindowWait));
    ASSERT_TRUE(Record(probe)) << Log();
    ASSERT_TRUE(Record(probe)) << Log();
    const std::vector<double> modelled = probe.HarmonicsDb();
    DragUp(kDriveKnob, 120);
    int drive = 0;
    WaitFor(
        [&]
        { return (drive = KnobFrame(Shot("Gritbox-drive.png"), largeKnob, kDriveKnob)) > 0 || !Running(); },
        kWindowWait);
    EXPECT_GT(drive, 16) << "the drag did not turn Drive up";
    ASSERT_TRUE(Record(probe)) << Log();
    ASSERT_TRUE(Record(probe)) << Log();
    const std::vector<double> driven = probe.HarmonicsDb();
    std::printf("Gritbox's 2nd to 5th harmonics against the fundamental: %s clean, %s with the model, %s "
                "driven (Drive frame %d)\n",
                Profile(clean).c_str(), Profile(modelled).c_str(), Profile(driven).c_str(), drive);
    EXPECT_GT(HarmonicsChange(clean, modelled), 6.0) << "choosing the model did not change the sound";
    EXPECT_GT(HarmonicsChange(modelled, driven), 6.0) << "dragging Drive did not change the sound";

    // Right click on the background > Presets > Factory Presets > Amps > the preset.
    const std::filesystem::path preset =
        data / "Presets/Factory Presets/Amps" / (std::string(kFactoryPreset) + ".preset");
    const double presetDrive = FactoryPresetValue(preset, "Drive");
    const double presetBass = FactoryPresetValue(preset, "Bass");
    ASSERT_FALSE(std::isnan(presetDrive)) << preset;
    PointAt(kBackground);
    Click(3);
    for (int level = 0; level < 3; ++level)
        ASSERT_TRUE(PointAtMenuEntry(level, 0)) << "menu " << level;
    ASSERT_TRUE(PointAtMenuEntry(3, kFactoryPresetIndex)) << "the Amps presets";
    Click(1);
    ASSERT_TRUE(WaitFor([&] { return FindMenu(m_display) == 0; }, kWindowWait));
    XTestFakeMotionEvent(m_display, -1, 0, 0, CurrentTime);
    XSync(m_display, False);
    // Drive runs 0 to 11 and Bass -20 to +20 dB over 64 frames: a frame either way is
    // how finely a knob shows its value.
    const int wantDrive = int(std::lround(presetDrive / 11.0 * 63.0));
    const int wantBass = int(std::lround((presetBass + 20.0) / 40.0 * 63.0));
    SScreenshot loaded;
    WaitFor(
        [&]
        {
            loaded = Shot("Gritbox-preset.png");
            return std::abs(KnobFrame(loaded, largeKnob, kDriveKnob) - wantDrive) <= 1 || !Running();
        },
        kWindowWait);
    EXPECT_NEAR(KnobFrame(loaded, largeKnob, kDriveKnob), wantDrive, 1) << kFactoryPreset << "'s Drive";
    EXPECT_NEAR(KnobFrame(loaded, knob, kBassKnob), wantBass, 1) << kFactoryPreset << "'s Bass";

    ASSERT_TRUE(Running()) << Log();
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// JACK killed under a playing Gritbox whose main menu is open: a warning over the editor
// says so, the menu closing as it opens, and the meters fall to the floor (the engine
// goes on over silence). With JACK back,
// "Restart Audio Engine" answers at once and says why it cannot reach the server
// again in this run, and the silent stand-in runs on; SIGTERM with that warning open
// ends the program with 0 after writing the settings.
TEST_F(X11GritboxFace, WhenJackIsKilledItSaysSoTheMetersFallAndARestartSaysWhy)
{
    CPrivateJackServer server;
    ASSERT_TRUE(server.Start()) << "the private jackd " << server.GetName() << " did not answer";
    Start("Gritbox");
    m_editor = WaitForWindow("Gritbox");
    ASSERT_NE(m_editor, 0u) << "no editor window\n" << Log();
    ASSERT_TRUE(CloseQuestion()) << "no first-run question, or it stayed open\n" << Log();
    XTestFakeMotionEvent(m_display, -1, 0, 0, CurrentTime);
    XSync(m_display, False);
    {
        // The tone comes from a JACK client in a process of its own: a client whose
        // server is killed under it may take its process down, which must not be the
        // test's.
        const pid_t tone = StartChild({"jack_simple_client"}, {"/dev/null", SIGKILL, {}});
        ASSERT_GT(tone, 0);
        const auto endTone = [tone]
        {
            kill(tone, SIGKILL);
            waitpid(tone, nullptr, 0);
        };
        const bool connected = WaitFor(
            [&]
            {
                return std::system("jack_connect jack_simple_client:output1 Gritbox:in_1 >/dev/null 2>&1") == 0 ||
                       !Running();
            },
            kWindowWait);
        if (!connected || !Running())
            endTone();
        ASSERT_TRUE(connected && Running()) << "jack_simple_client (jackd2) did not reach Gritbox\n" << Log();
        const std::vector<double> playing = SteadyMeters();
        if (playing.size() != 4u || playing.front() <= kMeterFloorDb + 0.5)
            endTone();
        ASSERT_EQ(playing.size(), 4u) << Log();
        ASSERT_GT(playing.front(), kMeterFloorDb + 0.5) << "the input meter does not show the tone";
        // The main menu is open as JACK goes.
        PointAt(kBackground);
        Click(3);
        const bool menuOpen = WaitForWindow(kMainMenu) != 0;
        if (!menuOpen)
            endTone();
        ASSERT_TRUE(menuOpen) << "no main menu\n" << Log();
        server.Kill(SIGKILL);
        endTone();
    }
    const ::Window lost = WaitForWindow("Audio Device Lost");
    ASSERT_NE(lost, 0u) << "the program did not say that JACK went away\n" << Log();
    EXPECT_EQ(FindWindowByTitle(m_display, kMainMenu), 0u) << "the menu stayed open beside the warning";
    // The warning moves off the face, which goes on painting behind it.
    XMoveWindow(m_display, lost, 0, 0);
    XSync(m_display, False);
    std::vector<double> levels;
    WaitFor(
        [&]
        {
            levels = ReadMeters(Shot("Gritbox-jack-gone.png"));
            return (levels.size() == 4u && *std::max_element(levels.begin(), levels.end()) <= kMeterFloorDb + 0.5) ||
                   !Running();
        },
        kWindowWait);
    ASSERT_EQ(levels.size(), 4u) << Log();
    for (std::size_t bar = 0; bar < levels.size(); ++bar)
        EXPECT_LE(levels[bar], kMeterFloorDb + 0.5) << "bar " << bar << " still shows a level";
    PressReturnIn(lost);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Audio Device Lost") == 0 || !Running(); },
                        kWindowWait));

    // JACK back: the restart answers (the window thread does not wait for the dead
    // stream) and says why the program does not reach JACK again.
    ASSERT_TRUE(server.Start()) << "the private jackd did not start again";
    PressCtrlKeyIn(m_editor, XK_p);
    const ::Window prefs = WaitForWindow("Audio/MIDI Preferences");
    ASSERT_NE(prefs, 0u) << Log();
    ClickIn(prefs, kRestartButton);
    const ::Window why = WaitForWindow("Audio Device Lost");
    ASSERT_NE(why, 0u) << "the restart did not say why it cannot reach JACK\n" << Log();
    EXPECT_NE(Log().find("cannot reach JACK again until it is started anew"), std::string::npos) << Log();
    // Answered, the restart ends: the silent stand-in that ran before it runs on, and
    // no latency line gives a figure for it (once the engine stopped instead and showed
    // "0.00 ms"); the Restart button follows the running line. Until the pane repaints
    // it shows the lines of before the restart, which these are not.
    PressReturnIn(why);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Audio Device Lost") == 0 || !Running(); },
                        kWindowWait));
    const std::vector<std::string> standIn{"Audio Engine Is Running Silently (No Audio Device Is Open)"};
    const std::vector<SDrawnText> drawn = DrawCandidates(standIn, kDialogText, kDialogBackground, false);
    constexpr int kButtonHeight = 20; // a line of text is about 13 pixels high
    SPixels page;
    const auto standInThenButton = [&]
    {
        page = CaptureWindow(m_display, prefs);
        const std::vector<SBox> lines = DialogLines(page);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (ReadInk(DialogInk(page, lines[i]), drawn).likeness >= kDialogLikeness)
                return lines[i + 1].height >= kButtonHeight;
        return false;
    };
    bool shown = false;
    WaitFor([&] { return (shown = standInThenButton()) || !Running(); }, kWindowWait);
    EXPECT_TRUE(shown) << "not running silently, or with a latency line";
    SavePng(page, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Gritbox-prefs-restart-without-jack.png");
    // Again, and the warning stays open.
    ClickIn(prefs, kRestartButton);
    ASSERT_NE(WaitForWindow("Audio Device Lost"), 0u) << Log();

    const std::filesystem::path settings = m_configHome / "Zentrik/Gritbox/audio-midi-setup.xml";
    std::error_code error;
    std::filesystem::remove(settings, error);
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_TRUE(std::filesystem::exists(settings)) << "the settings were not written at the exit";
}

// A restart asked while the JACK server has stopped answering (stopped, not gone) waits
// on the server from the window's thread; SIGTERM ends the program all the same, in
// order or, held there, with 128 + SIGTERM and a line that says so.
TEST_F(X11GritboxFace, SigtermEndsARestartThatWaitsOnAServerThatStoppedAnswering)
{
    CPrivateJackServer server;
    ASSERT_TRUE(server.Start()) << "the private jackd " << server.GetName() << " did not answer";
    // A stopped server ends only once it runs again.
    struct SResume
    {
        pid_t pid;
        ~SResume() { kill(pid, SIGCONT); }
    } resume{server.GetPid()};
    Start("Gritbox");
    m_editor = WaitForWindow("Gritbox");
    ASSERT_NE(m_editor, 0u) << "no editor window\n" << Log();
    ASSERT_TRUE(CloseQuestion()) << "no first-run question, or it stayed open\n" << Log();
    PressCtrlKeyIn(m_editor, XK_p);
    const ::Window prefs = WaitForWindow("Audio/MIDI Preferences");
    ASSERT_NE(prefs, 0u) << Log();
    ASSERT_TRUE(WaitFor([&] { return HandlesTermination(m_child) || !Running(); }, kWindowWait)) << Log();
    kill(server.GetPid(), SIGSTOP);
    ClickIn(prefs, kRestartButton);
    kill(m_child, SIGTERM);
    const int exit = WaitForExit();
    std::printf("a restart beside a stopped server, then SIGTERM: exit %d\n", exit);
    EXPECT_TRUE(exit == 0 || exit == 128 + SIGTERM)
        << "the restart beside a stopped server was not ended by SIGTERM (" << exit << ")\n"
        << Log();
    if (exit == 128 + SIGTERM)
    {
        EXPECT_NE(Log().find("the quit waits for an audio library that does not answer"), std::string::npos)
            << Log();
    }
}

// A knob's whole travel is a drag a hand can place (200 pixels: 50 pixels take Bass a
// quarter of its range, where it once went to the end), and a zoom that makes the window
// wider than the room right of it moves the window in, onto the screen.
TEST_F(X11GritboxFace, AKnobSweepsItsRangeOverAHandsDragAndTheZoomedWindowStaysOnTheScreen)
{
    const std::filesystem::path data = std::filesystem::path(ORVEL_PROGRAMS_DIR) / "Gritbox data";
    const SStrip knob = SStrip::Load(data / "Skins" / "knob.png", 64);
    ASSERT_EQ(knob.frames, 64);
    Start("Gritbox");
    m_editor = WaitForWindow("Gritbox");
    ASSERT_NE(m_editor, 0u) << "no editor window\n" << Log();
    ASSERT_TRUE(CloseQuestion()) << "no first-run question, or it stayed open\n" << Log();
    // Until the face is drawn the knob's place shows no frame of it.
    int bass = -1;
    WaitFor(
        [&]
        {
            bass = KnobFrame(Shot("Gritbox-bass.png"), knob, kBassKnob);
            return std::abs(bass - 32) <= 1 || !Running();
        },
        kWindowWait);
    ASSERT_NEAR(bass, 32, 1) << "Bass starts at 0 dB, the middle frame";

    DragUp(kBassKnob, 52);
    WaitFor([&] { return (bass = KnobFrame(Shot("Gritbox-bass.png"), knob, kBassKnob)) > 33 || !Running(); },
            kWindowWait);
    // 52 of 200 pixels: a quarter of the 63 frames' travel above the middle.
    EXPECT_GE(bass, 44) << "the drag did not turn Bass up";
    EXPECT_LE(bass, 52) << "52 pixels took Bass further than a quarter of its range";

    // The zoom typed into its value: 200 % of the 960-pixel face fills the screen's width.
    XWindowAttributes before{};
    ASSERT_NE(XGetWindowAttributes(m_display, m_editor, &before), 0);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_display, m_editor, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    const int screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
    ASSERT_GT(x + 2 * before.width, screenWidth) << "the window already has room for its zoom";
    ASSERT_TRUE(TypeIntoBoxAt(kZoomValue, "Zoom", kTypedZoom200)) << "the double click opened no edit box\n"
                                                                  << Log();
    XWindowAttributes after{};
    WaitFor(
        [&]
        {
            return (XGetWindowAttributes(m_display, m_editor, &after) != 0 && after.width >= 2 * before.width - 2) ||
                   !Running();
        },
        kWindowWait);
    ASSERT_GE(after.width, 2 * before.width - 2) << "the zoom did not take\n" << Log();
    WaitFor(
        [&]
        {
            XTranslateCoordinates(m_display, m_editor, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
            return (x >= 0 && x + after.width <= screenWidth) || !Running();
        },
        kWindowWait);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + after.width, screenWidth) << "the zoomed window runs off the screen at x " << x;

    ASSERT_TRUE(Running()) << Log();
    RequestClose(m_editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

} // namespace
} // namespace Orvel::Tests
