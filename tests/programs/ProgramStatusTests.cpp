// What the built Gritbox says of its audio engine, read from the windows' pixels as a
// user reads them: the General pane's status lines (what runs, and a latency only for a
// device that runs), its driver type and device lists while no device is open, and the
// "Audio Device Lost" warning, its words and the window it opens over.

#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "tests/programs/ProgramProcessFixture.h"
#include "tests/programs/WindowPixels.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Tests
{
namespace
{

// The General pane paints the window colour behind its rows; lists are white fields,
// buttons a grey face; a message box has a grey ground.
constexpr std::uint32_t kPaneColour = 0xFFFFFF;
constexpr std::uint32_t kBoxColour = 0xF0F0F0;
constexpr std::uint32_t kInk = 0x000000;

constexpr const char* kRunning = "Audio Engine Is Running";
constexpr const char* kNotRunning = "Audio Engine Is NOT Running";
constexpr const char* kWaiting = "Audio Engine Is Waiting for a Network Stream";
constexpr const char* kNoDeviceOpen = "Audio Engine Is Running Silently (No Audio Device Is Open)";

const std::vector<std::string> kRunningStates{kRunning, kNotRunning, kWaiting, kNoDeviceOpen,
                                              "Audio Engine Is Running Silently (No JACK Server Was Found)"};

// The list fields' text, right of their labels, in Gritbox's General pane (its
// "Configuration:" row comes first): the driver type on the second row, the input
// device on the third, the sample rate on the fifth while the output row shows.
constexpr SBox kDriverTypeField{203, 79, 164, 14};
constexpr SBox kInputDeviceField{203, 106, 164, 14};
constexpr SBox kSampleRateField{203, 160, 164, 14};

// The warning's second line: what the user can and cannot do, where the audio library
// was once named.
const std::vector<std::string> kLostSecondLines{
    "The program cannot reach JACK again until it is started anew:",
    "PortAudio cannot connect to a JACK server again while the program runs:"};

// The General pane as it reads now.
struct SPrefsView
{
    bool found = false; // the "Restart Audio Engine" button, under the status lines
    SBox restart;
    SReading running;
    bool latencyShown = false;
    SReading latency;
    SReading driverType;
    bool inputDeviceShown = false;
    SReading rate;
};

SPrefsView ReadPrefs(Display* display, Window prefs, const std::string& png,
                     const std::vector<std::string>& latencies, const std::vector<std::string>& driverTypes)
{
    SPrefsView view;
    const SPixels shot = CaptureWindow(display, prefs);
    SavePng(shot, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / png);
    view.restart = FindRestartButton(shot);
    if (shot.IsEmpty() || view.restart.IsEmpty())
        return view;
    view.found = true;
    // The two lines sit right above the button, 24 pixels apart.
    const SBox runningLine{0, view.restart.y - 47, shot.width, 22};
    const SBox latencyLine{0, view.restart.y - 23, shot.width, 22};
    view.running = ReadText(shot, runningLine, kInk, kPaneColour, kRunningStates, false);
    view.latencyShown = !InkOf(shot, latencyLine, kInk, kPaneColour).on.empty();
    view.latency = ReadText(shot, latencyLine, kInk, kPaneColour, latencies, false);
    view.driverType =
        ReadText(shot, kDriverTypeField, kInk, kPaneColour, driverTypes, false, ETextSmoothing::Grey);
    view.inputDeviceShown = !InkOf(shot, kInputDeviceField, kInk, kPaneColour).on.empty();
    view.rate = ReadText(shot, kSampleRateField, kInk, kPaneColour, {"44100 Hz", "48000 Hz"}, false,
                         ETextSmoothing::Grey);
    return view;
}

bool Reads(const SReading& reading, const std::string& text)
{
    return reading.text == text && reading.likeness >= 0.9;
}

std::string Describe(const SPrefsView& view)
{
    if (!view.found)
        return "the pane was not found";
    return "running \"" + view.running.text + "\" (" + std::to_string(view.running.likeness) + "), latency " +
           (view.latencyShown ? "\"" + view.latency.text + "\"" : "none") + ", driver type \"" +
           view.driverType.text + "\" (" + std::to_string(view.driverType.likeness) + "), input device " +
           (view.inputDeviceShown ? "shown" : "none") + ", rate \"" + view.rate.text + "\" (" +
           std::to_string(view.rate.likeness) + ")";
}

class X11ProgramStatus : public CProgramProcessTest
{
protected:
    // A left click at a point of `window` (its own pixels), through XTest.
    void ClickIn(Window window, int x, int y) { Tests::ClickIn(m_display, window, x, y); }

    // Reads the pane until `done` holds of it (or the program ends, or the wait does).
    template <typename F>
    SPrefsView WaitForPrefs(Window prefs, const std::string& png, F done,
                            const std::vector<std::string>& latencies = {},
                            const std::vector<std::string>& driverTypes = {})
    {
        SPrefsView view;
        WaitFor(
            [&]
            {
                view = ReadPrefs(m_display, prefs, png, latencies, driverTypes);
                return (view.found && done(view)) || !Running();
            },
            kWindowWait);
        return view;
    }

    // The open warning: the window it is kept above, and its second line as read.
    struct SWarning
    {
        Window window = 0;
        Window owner = 0;
        SReading secondLine;
    };
    SWarning WaitForWarning(const char* png)
    {
        SWarning warning;
        warning.window = WaitForWindow("Audio Device Lost");
        if (warning.window == 0)
            return warning;
        Window owner = 0;
        if (XGetTransientForHint(m_display, warning.window, &owner) != 0)
            warning.owner = owner;
        WaitFor(
            [&]
            {
                const SPixels shot = CaptureWindow(m_display, warning.window);
                SavePng(shot, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / png);
                // Lines of 18 pixels under the heading and a margin: the second one's ink
                // from 29 pixels below the heading.
                warning.secondLine = ReadText(shot, {0, kBoxHeadingHeight + 29, shot.width, 16}, kInk,
                                              kBoxColour, kLostSecondLines, false, ETextSmoothing::Grey);
                return warning.secondLine.likeness >= 0.9 || !Running();
            },
            kWindowWait);
        return warning;
    }

    // Answers a box by a click on its one button, in the middle of its bottom row (a
    // key's release would reach the preferences behind it, whose Return is "Ok").
    bool AnswerByClick(Window box, const char* title)
    {
        XWindowAttributes place{};
        if (XGetWindowAttributes(m_display, box, &place) == 0)
            return false;
        ClickIn(box, place.width / 2, place.height - 23);
        return WaitFor([&] { return FindWindowByTitle(m_display, title) == 0 || !Running(); }, kWindowWait);
    }

    // Gritbox set up on the "Network Audio" device, its server on `port` (the writer's
    // own user folders apart from the program's).
    void SetUpNetworkGritbox(int port)
    {
        const std::filesystem::path writer = m_configHome / "writer";
        setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
        const std::filesystem::path setup = m_configHome / "Zentrik/Gritbox/audio-midi-setup.xml";
        ASSERT_TRUE(WriteNetworkRouteSetup(setup, MakeGritboxSetup(), "Gritbox Server", port,
                                           Audio::Network::Testing::UnusedPort()));
    }

    Window OpenPrefs(Window editor)
    {
        PressCtrlKeyIn(editor, XK_p);
        return WaitForWindow("Audio/MIDI Preferences");
    }
};

// The network device's port is taken: after the box that says so, the device is chosen
// but does not run, and no latency is given for it.
TEST_F(X11ProgramStatus, ANetworkDeviceThatDoesNotRunOnATakenPortShowsNoLatency)
{
    Audio::Network::ThreadedTCPAudioMIDIServer holder("localhost", 0, 48000.0);
    ASSERT_TRUE(holder.Start());
    SetUpNetworkGritbox(holder.GetBoundPort());
    Start("Gritbox");
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();
    const Window box = WaitForWindow("Audio Setting Refused");
    ASSERT_NE(box, 0u) << "no message\n" << Log();
    PressReturnIn(box);
    ASSERT_TRUE(WaitFor([&]
                        { return FindWindowByTitle(m_display, "Audio Setting Refused") == 0 || !Running(); },
                        kWindowWait));
    const Window prefs = OpenPrefs(editor);
    ASSERT_NE(prefs, 0u) << "Ctrl+P did not open the preferences\n" << Log();
    const SPrefsView view = WaitForPrefs(prefs, "Gritbox-status-port-taken.png",
                                         [](const SPrefsView& v) { return Reads(v.running, kNotRunning); },
                                         {}, {"Network Audio", "None"});
    EXPECT_TRUE(Reads(view.running, kNotRunning)) << Describe(view);
    EXPECT_FALSE(view.latencyShown) << Describe(view);
    EXPECT_TRUE(Reads(view.driverType, "Network Audio")) << "the device stays chosen: " << Describe(view);
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// On the "Network Audio" device nothing runs until a sender streams to it: the pane
// says it waits, then runs with a latency while a stream comes, and waits again once
// the sender has gone (after the few seconds of silence that let the meters fall).
TEST_F(X11ProgramStatus, TheNetworkDeviceWaitsForAStreamRunsWhileOneComesAndWaitsAgain)
{
    const int port = Audio::Network::Testing::UnusedPort();
    SetUpNetworkGritbox(port);
    Start("Gritbox");
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();
    const Window prefs = OpenPrefs(editor);
    ASSERT_NE(prefs, 0u) << "Ctrl+P did not open the preferences\n" << Log();
    // Its latency is its output buffer: 256 frames at the setup's 44.1 kHz (5.33 ms
    // would be 48 kHz, a rate it does not run at).
    const std::vector<std::string> latencies{"Estimated I/O Latency: 5.80 ms",
                                             "Estimated I/O Latency: 5.33 ms"};
    const auto waits = [](const SPrefsView& v) { return Reads(v.running, kWaiting) && !v.latencyShown; };
    SPrefsView view = WaitForPrefs(prefs, "Gritbox-status-waiting.png", waits, latencies);
    EXPECT_TRUE(waits(view)) << Describe(view);

    {
        CToneSender sender(port, 2, 440.0);
        const auto runs = [&](const SPrefsView& v)
        { return Reads(v.running, kRunning) && Reads(v.latency, latencies[0]); };
        view = WaitForPrefs(prefs, "Gritbox-status-streamed.png", runs, latencies);
        EXPECT_TRUE(runs(view)) << Describe(view);
        EXPECT_TRUE(sender.IsConnected());
    }
    view = WaitForPrefs(prefs, "Gritbox-status-stream-gone.png", waits, latencies);
    EXPECT_TRUE(waits(view)) << Describe(view);
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// JACK killed while the preferences are open: the warning opens over them and names
// JACK alone; the lists then show no device (the silent stand-in runs, at its rate),
// and "Restart Audio Engine", which cannot reach JACK again, says so over them too.
TEST_F(X11ProgramStatus, AJackServerLostUnderThePreferencesIsSaidOverThemAndTheyShowNoDevice)
{
    CPrivateJackServer server;
    ASSERT_TRUE(server.Start()) << "the private jackd " << server.GetName() << " did not answer";
    Start("Gritbox");
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    RequestClose(question);
    ASSERT_TRUE(
        WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0 || !Running(); },
                kWindowWait));
    const Window prefs = OpenPrefs(editor);
    ASSERT_NE(prefs, 0u) << "Ctrl+P did not open the preferences\n" << Log();
    const std::vector<std::string> driverTypes{"JACK Audio Connection Kit", "None"};
    SPrefsView view = WaitForPrefs(
        prefs, "Gritbox-status-jack.png", [](const SPrefsView& v) { return Reads(v.running, kRunning); }, {},
        driverTypes);
    ASSERT_TRUE(Reads(view.running, kRunning)) << Describe(view) << "\n" << Log();
    EXPECT_TRUE(view.latencyShown) << Describe(view);
    EXPECT_TRUE(Reads(view.driverType, "JACK Audio Connection Kit")) << Describe(view);
    EXPECT_TRUE(view.inputDeviceShown) << Describe(view);

    server.Kill(SIGKILL);
    SWarning lost = WaitForWarning("Gritbox-status-jack-lost.png");
    ASSERT_NE(lost.window, 0u) << "the program did not say that JACK went away\n" << Log();
    EXPECT_EQ(lost.owner, prefs) << "the warning is not kept above the preferences";
    EXPECT_TRUE(Reads(lost.secondLine, kLostSecondLines[0])) << lost.secondLine.text;
    ASSERT_TRUE(AnswerByClick(lost.window, "Audio Device Lost"));
    // The log calls the device lost, as the box does, not one that failed to open; the
    // restart that writes it runs beside the box, not before it.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return Log().find("audio: the audio device was lost and does not open again; the engine runs on "
                              "in silence") != std::string::npos;
        },
        kWindowWait))
        << Log();
    EXPECT_EQ(Log().find("did not open"), std::string::npos) << Log();

    const auto showsNone = [](const SPrefsView& v)
    { return Reads(v.running, kNoDeviceOpen) && Reads(v.driverType, "None") && !v.inputDeviceShown; };
    view = WaitForPrefs(prefs, "Gritbox-status-no-device.png", showsNone, {}, driverTypes);
    EXPECT_TRUE(Reads(view.running, kNoDeviceOpen)) << Describe(view);
    EXPECT_FALSE(view.latencyShown) << Describe(view);
    EXPECT_TRUE(Reads(view.driverType, "None")) << Describe(view);
    EXPECT_FALSE(view.inputDeviceShown) << Describe(view);
    EXPECT_TRUE(Reads(view.rate, "48000 Hz")) << "the stand-in's rate: " << Describe(view);

    ASSERT_TRUE(view.found);
    ClickIn(prefs, view.restart.x + view.restart.width / 2, view.restart.y + view.restart.height / 2);
    lost = WaitForWarning("Gritbox-status-jack-restart.png");
    ASSERT_NE(lost.window, 0u) << "the restart did not say why it cannot reach JACK\n" << Log();
    EXPECT_EQ(lost.owner, prefs) << "the restart's warning is not kept above the preferences";
    EXPECT_TRUE(Reads(lost.secondLine, kLostSecondLines[0])) << lost.secondLine.text;
    EXPECT_EQ(Log().find("PortAudio"), std::string::npos) << Log();
    ASSERT_TRUE(AnswerByClick(lost.window, "Audio Device Lost"));
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// Gritbox and Tidewell side by side on one display without a window manager, JACK
// killed under both: each says so in a box of its own over its own window (not both at
// one spot), and each box names its program, since no title bar does.
TEST_F(X11ProgramStatus, BothProgramsSayTheLostServerEachOverItsOwnWindowAndNamedForIt)
{
    CPrivateJackServer server;
    ASSERT_TRUE(server.Start()) << "the private jackd " << server.GetName() << " did not answer";
    Start("Gritbox");
    const Window gritbox = WaitForWindow("Gritbox");
    ASSERT_NE(gritbox, 0u) << Log();
    Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    RequestClose(question);
    ASSERT_TRUE(
        WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0 || !Running(); },
                kWindowWait));
    const std::filesystem::path tidewellLog =
        std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-lost.log";
    CSecondProgram tidewellProgram(Spawn("Tidewell", true, {}, tidewellLog), SIGKILL);
    Window tidewell = 0;
    WaitFor([&]
            { return (tidewell = FindWindowByTitle(m_display, "Tidewell")) != 0 || !tidewellProgram.Runs(); },
            kWindowWait);
    ASSERT_NE(tidewell, 0u) << ReadFile(tidewellLog);
    question = 0;
    WaitFor(
        [&]
        {
            return (question = FindWindowByTitle(m_display, "Configure Audio Interface?")) != 0 ||
                   !tidewellProgram.Runs();
        },
        kWindowWait);
    ASSERT_NE(question, 0u) << ReadFile(tidewellLog);
    RequestClose(question);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0; },
                        kWindowWait));

    // Side by side, as the README's route has them; the programs follow the moves.
    const int screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
    XMoveWindow(m_display, gritbox, 0, 0);
    XWindowAttributes place{};
    ASSERT_NE(XGetWindowAttributes(m_display, tidewell, &place), 0);
    XMoveWindow(m_display, tidewell, screenWidth - place.width, 100);
    XSync(m_display, False);
    const auto centre = [&](Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, window, &attributes);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return std::pair<int, int>{x + attributes.width / 2, y + attributes.height / 2};
    };

    server.Kill(SIGKILL);
    std::vector<Window> boxes;
    WaitFor(
        [&]
        {
            boxes = FindWindowsByTitle(m_display, "Audio Device Lost");
            return boxes.size() == 2 || !Running() || !tidewellProgram.Runs();
        },
        kWindowWait);
    ASSERT_EQ(boxes.size(), 2u) << Log() << ReadFile(tidewellLog);
    for (Window box : boxes)
    {
        Window owner = 0;
        ASSERT_NE(XGetTransientForHint(m_display, box, &owner), 0);
        ASSERT_TRUE(owner == gritbox || owner == tidewell) << "a box of neither editor";
        const char* program = owner == gritbox ? "Gritbox" : "Tidewell";
        SCOPED_TRACE(program);
        const auto [boxX, boxY] = centre(box);
        const auto [ownerX, ownerY] = centre(owner);
        EXPECT_LE(std::abs(boxX - ownerX), 1) << "not centred on its own window";
        EXPECT_LE(std::abs(boxY - ownerY), 1) << "not centred on its own window";
        // What the box shows at its top, as Ctrl+C copies it: its program and its caption.
        std::string copied;
        WaitFor(
            [&]
            {
                PressCtrlKeyIn(box, XK_c);
                copied = ClipboardText(m_display);
                return copied.find(program) != std::string::npos || !Running() || !tidewellProgram.Runs();
            },
            kWindowWait);
        EXPECT_NE(copied.find(std::string(program) + " - Audio Device Lost\n"), std::string::npos) << copied;
    }
    EXPECT_NE(centre(boxes[0]), centre(boxes[1])) << "both boxes at one spot";
    // Both painted by now (each has answered Ctrl+C).
    TakeScreenshot(m_display, DefaultRootWindow(m_display),
                   std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Programs-jack-lost-side-by-side.png");
    for (Window box : boxes)
        PressReturnIn(box);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Audio Device Lost") == 0 || !Running(); },
                        kWindowWait));
    int status = 0;
    ASSERT_TRUE(tidewellProgram.Stop(status)) << ReadFile(tidewellLog);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(tidewellLog);
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

} // namespace
} // namespace Orvel::Tests
