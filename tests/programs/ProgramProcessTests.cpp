// The built programs as a user starts them: a process on the test's X server and JACK
// server with a fresh settings folder. The test finds the windows by title through an
// X connection of its own, answers the first-run question with its default button,
// keeps a screenshot of the skinned editor, closes the editor by WM_DELETE_WINDOW and
// checks the exit code and the settings file the program wrote.

#include "tests/common/WaitFor.h"

// Before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "tests/programs/ProgramProcessSupport.h"
#include "platform/net/Socket.h"

#include <cairo.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Orvel::Tests
{
namespace
{

using namespace std::chrono_literals;

// Starting an ASan build under a loaded machine takes its time: the waits are long,
// and only a window or an exit that never comes fails them.
constexpr auto kWindowWait = 90s;
constexpr auto kExitWait = 60s;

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

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SScreenshot
{
    int width = 0;
    int height = 0;
    std::set<unsigned long> colours;
    bool saved = false;
};

// The window's pixels as the server shows them, kept as PNG.
SScreenshot TakeScreenshot(Display* display, Window window, const std::filesystem::path& png)
{
    SScreenshot shot;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return shot;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shot.width, shot.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            shot.colours.insert(pixel);
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) = static_cast<std::uint32_t>(pixel);
        }
    cairo_surface_mark_dirty(surface);
    shot.saved = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    return shot;
}

// A libjack client of the test's own in place of a sound card: it plays a 440 Hz sine
// into every input port of a program and records the program's first output port.
class CToneProbe
{
public:
    static constexpr double kFrequency = 440.0;
    static constexpr std::size_t kRecordFrames = 1 << 15;

    CToneProbe()
    {
        jack_status_t status{};
        m_client = jack_client_open("orvel-tone-probe", JackNoStartServer, &status);
        if (m_client == nullptr)
            return;
        m_feed = jack_port_register(m_client, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        m_record = jack_port_register(m_client, "record", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        m_rate = jack_get_sample_rate(m_client);
        m_samples.assign(kRecordFrames, 0.0f);
        jack_set_process_callback(m_client, &CToneProbe::OnProcess, this);
        if (jack_activate(m_client) != 0)
        {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~CToneProbe()
    {
        if (m_client != nullptr)
        {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }

    bool IsOpen() const { return m_client != nullptr; }
    std::vector<std::string> PortsOf(const std::string& client, unsigned long flags) const
    {
        std::vector<std::string> names;
        const char** ports = jack_get_ports(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
        if (ports == nullptr)
            return names;
        for (const char** port = ports; *port != nullptr; ++port)
            if (std::string(*port).rfind(client + ":", 0) == 0)
                names.emplace_back(*port);
        jack_free(ports);
        return names;
    }
    // Feeds every input of `client` and records its first output.
    bool ConnectTo(const std::string& client)
    {
        const std::vector<std::string> inputs = PortsOf(client, JackPortIsInput);
        const std::vector<std::string> outputs = PortsOf(client, JackPortIsOutput);
        bool ok = !inputs.empty() && !outputs.empty();
        for (const std::string& input : inputs)
            ok = Connected(jack_connect(m_client, jack_port_name(m_feed), input.c_str())) && ok;
        if (!outputs.empty())
            ok = Connected(jack_connect(m_client, outputs.front().c_str(), jack_port_name(m_record))) && ok;
        return ok;
    }
    // Records the first output of `client` and feeds nothing.
    bool ListenTo(const std::string& client)
    {
        const std::vector<std::string> outputs = PortsOf(client, JackPortIsOutput);
        return !outputs.empty() &&
               Connected(jack_connect(m_client, outputs.front().c_str(), jack_port_name(m_record)));
    }
    // Starts a fresh recording once the connections carry sound.
    void StartRecording() { m_recorded.store(0); }
    bool IsRecorded() const { return m_recorded.load() >= kRecordFrames; }
    // The recording's level at `frequency` (Goertzel, Hann window).
    double LevelAt(double frequency) const
    {
        const double k = 2.0 * std::cos(2.0 * M_PI * frequency / m_rate);
        double s1 = 0.0, s2 = 0.0;
        const double n = static_cast<double>(kRecordFrames);
        for (std::size_t i = 0; i < kRecordFrames; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
            const double s0 = m_samples[i] * window + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2));
    }

private:
    static bool Connected(int result) { return result == 0 || result == EEXIST; }

    static int OnProcess(jack_nframes_t frames, void* self)
    {
        auto* probe = static_cast<CToneProbe*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(probe->m_feed, frames));
        const auto* in = static_cast<const float*>(jack_port_get_buffer(probe->m_record, frames));
        const double step = 2.0 * M_PI * kFrequency / probe->m_rate;
        std::size_t recorded = probe->m_recorded.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            out[i] = static_cast<float>(0.5 * std::sin(probe->m_phase));
            probe->m_phase = std::fmod(probe->m_phase + step, 2.0 * M_PI);
            if (recorded < kRecordFrames)
                probe->m_samples[recorded++] = in[i];
        }
        probe->m_recorded.store(recorded);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_feed = nullptr;
    jack_port_t* m_record = nullptr;
    double m_rate = 48000.0;
    double m_phase = 0.0;
    std::vector<float> m_samples;
    std::atomic<std::size_t> m_recorded{kRecordFrames};
};

class CProgramProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || std::getenv("JACK_DEFAULT_SERVER") == nullptr)
            GTEST_SKIP()
                << "needs the test servers (DISPLAY and JACK_DEFAULT_SERVER, as scripts/test starts them)";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "cannot open the display " << std::getenv("DISPLAY");
        m_previousHandler = XSetErrorHandler(&IgnoreXError);
        char folder[] = "/tmp/orvel-program-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_configHome = folder;
    }

    void TearDown() override
    {
        if (m_child > 0)
        {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        if (m_display != nullptr)
        {
            XCloseDisplay(m_display);
            XSetErrorHandler(m_previousHandler);
        }
        std::error_code error;
        if (!m_configHome.empty())
            std::filesystem::remove_all(m_configHome, error);
    }

    void Start(const char* program, bool withDisplay = true, const std::vector<std::string>& arguments = {})
    {
        m_log = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / (std::string(program) + "-process.log");
        m_child = Spawn(program, withDisplay, arguments, m_log);
        ASSERT_GE(m_child, 0);
    }

    // A program's process with the test's settings folder, its output in `log`.
    pid_t Spawn(const char* program, bool withDisplay, const std::vector<std::string>& arguments,
                const std::filesystem::path& log)
    {
        const std::string path = std::string(ORVEL_PROGRAMS_DIR) + "/" + program;
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("XDG_CONFIG_HOME", m_configHome.c_str(), 1);
            if (!withDisplay)
                unsetenv("DISPLAY");
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0)
            {
                dup2(out, 1);
                dup2(out, 2);
            }
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        return child;
    }

    bool Running()
    {
        if (m_child <= 0)
            return false;
        int status = 0;
        if (waitpid(m_child, &status, WNOHANG) != m_child)
            return true;
        m_child = 0;
        m_exitStatus = status;
        return false;
    }

    // Waits for a viewable top-level window titled `title` while the program runs.
    Window WaitForWindow(const char* title)
    {
        Window window = 0;
        WaitFor([&] { return (window = FindWindowByTitle(m_display, title)) != 0 || !Running(); },
                kWindowWait);
        return window;
    }

    void PressReturnIn(Window window) { TypeKeyIn(m_display, window, XK_Return, false); }
    void PressCtrlKeyIn(Window window, KeySym key) { TypeKeyIn(m_display, window, key, true); }
    void RequestClose(Window window) { SendCloseRequest(m_display, window); }

    // The program's exit status once it ended (-1 when it did not).
    int WaitForExit()
    {
        if (!WaitFor([&] { return !Running(); }, kExitWait))
            return -1;
        return WIFEXITED(m_exitStatus) ? WEXITSTATUS(m_exitStatus) : 128 + WTERMSIG(m_exitStatus);
    }

    std::string Log() const { return ReadFile(m_log); }

    Display* m_display = nullptr;
    XErrorHandler m_previousHandler = nullptr;
    std::filesystem::path m_configHome;
    std::filesystem::path m_log;
    pid_t m_child = 0;
    int m_exitStatus = 0;
};

class X11ProgramProcess : public CProgramProcessTest, public testing::WithParamInterface<SProgramCase>
{
};

using X11GritboxProcess = CProgramProcessTest;
using X11TidewellProcess = CProgramProcessTest;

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

// The amplifier at work: a clean 440 Hz sine into its inputs comes back with its
// harmonics within 40 dB of the fundamental. SIGTERM then ends it in order.
TEST_F(X11GritboxProcess, DistortsA440HzToneFromItsJackInputsAndQuitsOnSigterm)
{
    // A fresh settings folder: the first-run question stays open meanwhile, which
    // neither the sound nor the signal waits for.
    Start("Gritbox");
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

// The receiver at work: its ".preset" argument sets the port and the "Local Machine"
// scope, the project's send filter streams a tone there over loopback TCP, and the
// tone comes out of Tidewell's JACK outputs (its inputs stay silent, so only the
// network can bring it). The close box then ends it in order.
TEST_F(X11TidewellProcess, PlaysAToneStreamedToThePortOfItsPresetArgumentAndQuitsByTheCloseBox)
{
    // The preset writer's user folders go below the test's folder, not the user's.
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    const int port = Audio::Network::Test::UnusedPort();
    ASSERT_GT(port, 0);
    const std::filesystem::path preset = m_configHome / "receive.preset";
    ASSERT_TRUE(WriteReceiverPreset(preset, port));
    const std::string written = ReadFile(preset);
    ASSERT_NE(written.find(std::to_string(port)), std::string::npos) << "the port is not in the preset\n" << written;

    Start("Tidewell", true, {preset.string()});
    // A fresh settings folder: the question holds the start, and the preset argument
    // loads only after it is answered.
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    PressReturnIn(question);
    const Window editor = WaitForWindow("Tidewell");
    ASSERT_NE(editor, 0u) << "no editor window\n" << Log();

    CToneProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    ASSERT_TRUE(WaitFor([&] { return probe.ListenTo("Tidewell") || !Running(); }, kWindowWait));
    ASSERT_TRUE(Running()) << Log();
    probe.StartRecording();
    ASSERT_TRUE(WaitFor([&] { return probe.IsRecorded(); }, kWindowWait));
    const double before = probe.LevelAt(CToneProbe::kFrequency);

    {
        CToneSender sender(port, 2, CToneProbe::kFrequency);
        ASSERT_TRUE(WaitFor([&] { return sender.IsConnected() || !Running(); }, kWindowWait))
            << "the sender found no receiver on port " << port << "\n" << Log();
        // Recordings until one holds the tone: the receiver first fills its buffer.
        double fundamental = 0.0, elsewhere = 0.0;
        WaitFor(
            [&]
            {
                probe.StartRecording();
                if (!WaitFor([&] { return probe.IsRecorded(); }, kWindowWait))
                    return true;
                fundamental = probe.LevelAt(CToneProbe::kFrequency);
                elsewhere = probe.LevelAt(CToneProbe::kFrequency * 2.5);
                return fundamental > 100.0 || !Running();
            },
            kWindowWait);
        std::printf("Tidewell from port %d: 440 Hz at %.1f, before sending %.1f, at 1100 Hz %.1f\n", port,
                    fundamental, before, elsewhere);
        EXPECT_GT(fundamental, 100.0) << "the streamed tone does not come out\n" << Log();
        EXPECT_GT(fundamental, 10.0 * elsewhere);
        EXPECT_LT(before, 1.0) << "sound came out before anything was sent";
    }

    ASSERT_TRUE(Running()) << Log();
    RequestClose(editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_TRUE(probe.PortsOf("Tidewell", JackPortIsOutput).empty());
    EXPECT_TRUE(std::filesystem::exists(m_configHome / "Zentrik/Tidewell/audio-midi-setup.xml"));
}

// One program into the other: Gritbox on its "Network Audio" device (the setup file
// chooses it) takes a 440 Hz tone that the test streams to its server, distorts it and
// sends it to the port of Tidewell, which plays it on its JACK outputs. The network
// device has no clock of its own (the stream that reaches it is its clock), so the
// tone reaches Gritbox over the network. Stopping Gritbox leaves Tidewell running,
// silent, and closable.
TEST_F(X11TidewellProcess, PlaysGritboxsDistortedToneSentThroughTheNetworkAudioDevice)
{
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    const int tidewellPort = Audio::Network::Test::UnusedPort();
    const int gritboxPort = Audio::Network::Test::UnusedPort();
    ASSERT_GT(tidewellPort, 0);
    ASSERT_GT(gritboxPort, 0);
    ASSERT_NE(tidewellPort, gritboxPort);
    const std::filesystem::path preset = m_configHome / "receive.preset";
    ASSERT_TRUE(WriteReceiverPreset(preset, tidewellPort));
    const std::filesystem::path gritboxSetup = m_configHome / "Zentrik/Gritbox/audio-midi-setup.xml";
    ASSERT_TRUE(WriteNetworkRouteSetup(gritboxSetup, MakeGritboxSetup(), "Gritbox Server", gritboxPort, tidewellPort));
    ASSERT_NE(ReadFile(gritboxSetup).find("Network Audio"), std::string::npos) << ReadFile(gritboxSetup);

    Start("Tidewell", true, {preset.string()});
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    PressReturnIn(question);
    ASSERT_NE(WaitForWindow("Tidewell"), 0u) << "no editor window\n" << Log();
    CToneProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    ASSERT_TRUE(WaitFor([&] { return probe.ListenTo("Tidewell") || !Running(); }, kWindowWait));

    const std::filesystem::path gritboxLog = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Gritbox-route.log";
    pid_t gritbox = Spawn("Gritbox", true, {}, gritboxLog);
    ASSERT_GT(gritbox, 0);
    struct SEnd // a failed assertion leaves no Gritbox behind
    {
        pid_t& child;
        ~SEnd()
        {
            if (child > 0)
            {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
        }
    } end{gritbox};
    const auto gritboxRuns = [&]
    {
        int status = 0;
        return gritbox > 0 && waitpid(gritbox, &status, WNOHANG) == 0;
    };
    double fundamental = 0.0, strongest = 0.0;
    {
        CToneSender sender(gritboxPort, 1, CToneProbe::kFrequency);
        EXPECT_TRUE(WaitFor([&] { return sender.IsConnected() || !gritboxRuns(); }, kWindowWait))
            << "nothing listens on Gritbox's port " << gritboxPort << "\n" << ReadFile(gritboxLog);
        // Recordings until one holds the tone: both receivers first fill their buffers.
        WaitFor(
            [&]
            {
                probe.StartRecording();
                if (!WaitFor([&] { return probe.IsRecorded(); }, kWindowWait))
                    return true;
                fundamental = probe.LevelAt(CToneProbe::kFrequency);
                return fundamental > 100.0 || !Running() || !gritboxRuns();
            },
            kWindowWait);
        for (int harmonic = 2; harmonic <= 5; ++harmonic)
            strongest = std::max(strongest, probe.LevelAt(CToneProbe::kFrequency * harmonic));
        std::printf("Gritbox -> Tidewell: 440 Hz at %.1f, strongest harmonic %.1f dB below it\n", fundamental,
                    20.0 * std::log10(std::max(fundamental, 1e-12) / std::max(strongest, 1e-12)));
        EXPECT_GT(fundamental, 100.0) << "Gritbox's tone does not come out of Tidewell\n"
                                      << ReadFile(gritboxSetup) << "\n"
                                      << ReadFile(gritboxLog) << "\n" << Log();
        EXPECT_GE(strongest, fundamental * 0.01) << "the tone came through undistorted";
        ASSERT_TRUE(gritboxRuns()) << ReadFile(gritboxLog);
        kill(gritbox, SIGTERM);
        int status = 0;
        EXPECT_TRUE(WaitFor([&] { return waitpid(gritbox, &status, WNOHANG) == gritbox; }, kExitWait))
            << ReadFile(gritboxLog);
        gritbox = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(gritboxLog);
    }

    // The sender is gone: Tidewell goes on, silent.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            probe.StartRecording();
            return !WaitFor([&] { return probe.IsRecorded(); }, kWindowWait) ||
                   probe.LevelAt(CToneProbe::kFrequency) < fundamental * 0.01 || !Running();
        },
        kWindowWait));
    ASSERT_TRUE(Running()) << Log();
    RequestClose(WaitForWindow("Tidewell"));
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// Two receivers, one port: the second says so (its window shows the port as in use
// where the sender's name goes, and one line reaches its log) and runs on; the
// first goes on receiving.
TEST_F(X11TidewellProcess, ASecondReceiverOnATakenPortSaysSoAndRunsOn)
{
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    const int port = Audio::Network::Test::UnusedPort();
    ASSERT_GT(port, 0);
    const std::filesystem::path preset = m_configHome / "receive.preset";
    ASSERT_TRUE(WriteReceiverPreset(preset, port));

    Start("Tidewell", true, {preset.string()});
    Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << Log();
    PressReturnIn(question);
    // The first one listens once its question is answered.
    const auto listened = [&]
    {
        const Net::SocketHandle socket = Net::ConnectTcp("localhost", port, Net::STimeout{1, 0}, false, {});
        Net::CloseSocket(socket);
        return socket != Net::kInvalidSocket;
    };
    ASSERT_TRUE(WaitFor([&] { return listened() || !Running(); }, kWindowWait)) << Log();

    const std::filesystem::path secondLog = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-second.log";
    pid_t second = Spawn("Tidewell", true, {preset.string()}, secondLog);
    ASSERT_GT(second, 0);
    struct SEnd
    {
        pid_t& child;
        ~SEnd()
        {
            if (child > 0)
            {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
        }
    } end{second};
    const auto secondRuns = [&]
    {
        int status = 0;
        return waitpid(second, &status, WNOHANG) == 0;
    };
    // Its own first-run question (the settings are written at exit only).
    question = 0;
    WaitFor([&] { return (question = FindWindowByTitle(m_display, "Configure Audio Interface?")) != 0 || !secondRuns(); },
            kWindowWait);
    ASSERT_NE(question, 0u) << ReadFile(secondLog);
    PressReturnIn(question);
    const std::string said = "cannot listen on port " + std::to_string(port);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(secondLog).find(said) != std::string::npos || !secondRuns(); },
                        kWindowWait))
        << ReadFile(secondLog);
    EXPECT_TRUE(secondRuns()) << ReadFile(secondLog);
    EXPECT_TRUE(Running()) << Log();
    EXPECT_EQ(ReadFile(m_log).find("cannot listen"), std::string::npos) << "the first one listens";
    kill(second, SIGTERM);
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return waitpid(second, &status, WNOHANG) == second; }, kExitWait));
    second = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(secondLog);
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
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
