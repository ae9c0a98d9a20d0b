// The programs' audio device as a user meets it: the preferences' latency line and the
// JACK connections while another program's client is chosen as the input and the system
// again, the sound while the preferences open after a JACK client came, and what a first start writes to the console about a rate nobody chose and
// about a JACK server that is not there.

#include "tests/common/WaitFor.h"
#include "tests/programs/ProgramProcessFixture.h"
#include "tests/programs/WindowPixels.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Tests
{
namespace
{

// A client of the test's own without ports, which reads the server's graph.
class CJackGraph
{
public:
    CJackGraph()
    {
        jack_status_t status{};
        m_client = jack_client_open("orvel-graph-reader", JackNoStartServer, &status);
    }
    ~CJackGraph()
    {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    CJackGraph(const CJackGraph&) = delete;
    CJackGraph& operator=(const CJackGraph&) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    std::vector<std::string> PortsOf(const std::string& client, unsigned long flags) const
    {
        return JackClientPorts(m_client, client, flags);
    }
    // What `port` is connected to, sorted.
    std::vector<std::string> ConnectionsOf(const std::string& port) const
    {
        return JackPortConnections(m_client, port);
    }
    bool Connect(const std::string& output, const std::string& input) const
    {
        return m_client != nullptr && jack_connect(m_client, output.c_str(), input.c_str()) == 0;
    }
    bool Disconnect(const std::string& output, const std::string& input) const
    {
        return m_client != nullptr && jack_disconnect(m_client, output.c_str(), input.c_str()) == 0;
    }
    // The largest frame count of the port's latency range.
    double LatencyOf(const std::string& port, jack_latency_callback_mode_t mode) const
    {
        jack_latency_range_t range{};
        if (jack_port_t* handle = m_client != nullptr ? jack_port_by_name(m_client, port.c_str()) : nullptr)
            jack_port_get_latency_range(handle, mode, &range);
        return double(range.max);
    }
    double GetRate() const { return m_client != nullptr ? double(jack_get_sample_rate(m_client)) : 0.0; }
    double GetPeriod() const { return m_client != nullptr ? double(jack_get_buffer_size(m_client)) : 0.0; }
    // The clients with audio output ports, in the order of their first port: the order
    // in which PortAudio lists them as input devices.
    std::vector<std::string> InputDevices() const
    {
        std::vector<std::string> clients;
        const char** ports =
            m_client != nullptr ? jack_get_ports(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0) : nullptr;
        if (ports == nullptr)
            return clients;
        std::vector<std::string> seen;
        for (int i = 0; ports[i] != nullptr; ++i)
        {
            const std::string name = ports[i];
            const std::string client = name.substr(0, name.find(':'));
            if (std::find(seen.begin(), seen.end(), client) != seen.end())
                continue;
            seen.push_back(client);
            if (!PortsOf(client, JackPortIsOutput).empty())
                clients.push_back(client);
        }
        jack_free(ports);
        return clients;
    }

private:
    jack_client_t* m_client = nullptr;
};

std::string LatencyText(double milliseconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "Estimated I/O Latency: %.2f ms", milliseconds);
    return text;
}

using X11AudioDeviceProcess = CProgramProcessTest;

// Tidewell chosen as Gritbox's input in the preferences: Gritbox's input is connected to
// Tidewell's output in place of the system's capture port (with the README's route back
// into Tidewell, the system's port left beside it made a feedback loop nobody saw), the
// latency line gives JACK's own figure for the ports' path, and choosing the system again
// leaves nothing of Tidewell connected. A connection made by hand stays through both.
TEST_F(X11AudioDeviceProcess,
       AnotherProgramAsTheInputShowsThePortsLatencyAndTheSystemAgainLeavesItUnconnected)
{
    CJackGraph graph;
    ASSERT_TRUE(graph.IsOpen());
    // Tidewell first: Gritbox lists the JACK clients that run when it starts.
    const std::filesystem::path tidewellLog =
        std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-as-input.log";
    const pid_t tidewell = Spawn("Tidewell", true, {}, tidewellLog);
    ASSERT_GT(tidewell, 0);
    CSecondProgram tidewellProgram(tidewell, SIGKILL);
    Window question = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return (question = FindWindowByTitle(m_display, "Configure Audio Interface?")) != 0 ||
                   !tidewellProgram.Runs();
        },
        kWindowWait));
    ASSERT_NE(question, 0u) << ReadFile(tidewellLog);
    RequestClose(question);
    ASSERT_TRUE(WaitFor(
        [&] { return graph.PortsOf("Tidewell", JackPortIsOutput).size() == 2 || !tidewellProgram.Runs(); },
        kWindowWait))
        << ReadFile(tidewellLog);
    // Tidewell hears nothing: its outputs carry no capture latency then, and Gritbox's
    // figure on them is not the one on the system's capture ports.
    for (const char* k : {"1", "2"})
    {
        const std::string capture = std::string("system:capture_") + k,
                          tidewellIn = std::string("Tidewell:in_") + k;
        ASSERT_TRUE(
            WaitFor([&] { return graph.ConnectionsOf(tidewellIn) == std::vector<std::string>{capture}; }));
        ASSERT_TRUE(graph.Disconnect(capture, tidewellIn));
    }
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return graph.LatencyOf("Tidewell:out_1", JackCaptureLatency) <
                   graph.LatencyOf("system:capture_1", JackCaptureLatency);
        }));
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0; },
                        kWindowWait));

    // A client with a port of no latency of its own, for a connection made by hand.
    CToneProbe tone;
    ASSERT_TRUE(tone.IsOpen());
    const std::vector<std::string> toneFeed = graph.PortsOf("orvel-tone-probe", JackPortIsOutput);
    ASSERT_EQ(toneFeed.size(), 1u);

    Start("Gritbox");
    question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    PressReturnIn(question);
    const Window prefs = WaitForWindow("Audio/MIDI Preferences");
    ASSERT_NE(prefs, 0u) << "Ok did not open the preferences\n" << Log();
    const std::string input = "Gritbox:in_1";
    const auto connected = [&](std::vector<std::string> expected)
    {
        std::sort(expected.begin(), expected.end());
        return WaitFor([&] { return graph.ConnectionsOf(input) == expected || !Running(); }, kWindowWait);
    };
    ASSERT_TRUE(connected({"system:capture_1"})) << "Gritbox starts on the system's ports\n" << Log();
    // By hand, beside what the device connects.
    ASSERT_TRUE(graph.Connect(toneFeed.front(), input));
    ASSERT_TRUE(connected({toneFeed.front(), "system:capture_1"}));

    // The input list: "No Device", then the clients with outputs (Gritbox's own came later).
    std::vector<std::string> devices = graph.InputDevices();
    devices.erase(std::remove(devices.begin(), devices.end(), "Gritbox"), devices.end());
    const auto place = [&](const char* client)
    { return int(std::find(devices.begin(), devices.end(), client) - devices.begin()); };
    ASSERT_LT(place("Tidewell"), int(devices.size()));
    ASSERT_LT(place("system"), int(devices.size()));
    constexpr int kInputListX = 297, kInputListY = 112; // right of "Audio Input:", the third row

    // JACK's own figure for the path, as `jack_lsp -l` prints it: the largest capture
    // latency of what feeds Gritbox's input plus the largest playback latency of what
    // its outputs play into, nothing added.
    const double rate = graph.GetRate(), block = 1000.0 * graph.GetPeriod() / rate;
    const auto figure = [&]
    {
        double capture = 0.0, playback = 0.0;
        for (const std::string& port : graph.ConnectionsOf(input))
            capture = std::max(capture, double(JackLspLatency(port, true)));
        for (const std::string& output : graph.PortsOf("Gritbox", JackPortIsOutput))
            for (const std::string& port : graph.ConnectionsOf(output))
                playback = std::max(playback, double(JackLspLatency(port, false)));
        return 1000.0 * (capture + playback) / rate;
    };
    // The latency line as it reads once it gives that figure ("" when it never does).
    const auto shown = [&](const char* png)
    {
        std::string expected;
        SReading reading;
        SPixels shot;
        const auto reads = [&] { return reading.text == expected && reading.likeness >= kDialogLikeness; };
        WaitFor(
            [&]
            {
                // Figures a block or two either way as well: the reading tells the figure,
                // not only that there is one.
                const double milliseconds = figure();
                expected = LatencyText(milliseconds);
                std::vector<std::string> candidates;
                for (int blocks = -2; blocks <= 2; ++blocks)
                    candidates.push_back(LatencyText(milliseconds + blocks * block));
                shot = CaptureWindow(m_display, prefs);
                reading = ReadDialogLine(shot, candidates);
                return reads() || !Running();
            },
            kWindowWait);
        SavePng(shot, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / png);
        std::printf("%s: the preferences read \"%s\" (likeness %.2f), %s expected\n", png,
                    reading.text.c_str(), reading.likeness, expected.c_str());
        return reads() ? expected : std::string();
    };

    const std::size_t windows = ViewableTopLevels(m_display);
    ASSERT_TRUE(ChooseInList(m_display, prefs, kInputListX, kInputListY, place("Tidewell") - place("system"),
                             windows));
    EXPECT_TRUE(connected({toneFeed.front(), "Tidewell:out_1"}))
        << "on Tidewell: " << testing::PrintToString(graph.ConnectionsOf(input)) << "\n"
        << Log();
    const std::string onTidewell = shown("Gritbox-prefs-tidewell-input.png");
    EXPECT_NE(onTidewell, "");

    ASSERT_TRUE(ChooseInList(m_display, prefs, kInputListX, kInputListY, place("system") - place("Tidewell"),
                             windows));
    EXPECT_TRUE(connected({toneFeed.front(), "system:capture_1"}))
        << "back on the system: " << testing::PrintToString(graph.ConnectionsOf(input)) << "\n"
        << Log();
    const std::string onSystem = shown("Gritbox-prefs-system-input.png");
    EXPECT_NE(onSystem, "");
    // Tidewell hears nothing, so its outputs carry less latency than the capture ports:
    // neither reading can be the picture of the other choice.
    EXPECT_NE(onTidewell, onSystem);

    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    int status = 0;
    EXPECT_TRUE(tidewellProgram.Stop(status)) << ReadFile(tidewellLog);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(tidewellLog);
}

// The preferences list the JACK clients that run when they open: a client started after
// Gritbox is listed (and choosing it, Gritbox's input is connected to it), and once it
// quit it is no longer listed (and the last entry is the system again); one started
// while they show is listed once "Restart Audio Engine" is pressed.
TEST_F(X11AudioDeviceProcess, ThePreferencesListTheJackClientsThatRunWhenTheyOpen)
{
    CJackGraph graph;
    ASSERT_TRUE(graph.IsOpen());
    Start("Gritbox");
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();
    Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    PressReturnIn(question);
    Window prefs = WaitForWindow("Audio/MIDI Preferences");
    ASSERT_NE(prefs, 0u) << "Ok did not open the preferences\n" << Log();
    const std::string input = "Gritbox:in_1";
    const auto connected = [&](const std::vector<std::string>& expected)
    { return WaitFor([&] { return graph.ConnectionsOf(input) == expected || !Running(); }, kWindowWait); };
    ASSERT_TRUE(connected({"system:capture_1"})) << Log();

    constexpr int kInputListX = 297, kInputListY = 112; // right of "Audio Input:", the third row
    const std::string late = "orvel-tone-probe";
    const std::vector<std::string> names{"No Device", "system", late};
    // The names the input list's drop-down shows (but the highlighted one), read from its
    // picture once it shows `sign`; Return closes it on the entry it holds.
    const auto listed = [&](const char* png, const std::string& sign, auto patience)
    {
        const std::vector<Window> before = ViewableTopLevelWindows(m_display);
        ClickIn(m_display, prefs, kInputListX, kInputListY);
        Window dropDown = 0;
        WaitFor(
            [&]
            {
                for (Window window : ViewableTopLevelWindows(m_display))
                {
                    XWindowAttributes attributes;
                    if (std::find(before.begin(), before.end(), window) == before.end() &&
                        XGetWindowAttributes(m_display, window, &attributes) != 0 &&
                        attributes.override_redirect)
                        dropDown = window;
                }
                return dropDown != 0;
            },
            kWindowWait);
        std::vector<std::string> read;
        if (dropDown == 0)
            return read;
        // A list draws its entries in grey smoothing, the dialog's texts in sub-pixel.
        std::vector<SDrawnText> drawn = DrawCandidates(names, kDialogText, kDialogBackground, false);
        for (SDrawnText& grey :
             DrawCandidates(names, kDialogText, kDialogBackground, false, ETextSmoothing::Grey))
            drawn.push_back(std::move(grey));
        SPixels shot;
        WaitFor(
            [&]
            {
                read.clear();
                shot = CaptureWindow(m_display, dropDown);
                // The highlighted entry's band (white on blue) left out, so that the
                // entries read line by line.
                SPixels plain = shot;
                for (std::uint32_t& pixel : plain.rgb)
                    if (int(pixel & 0xFF) - int(pixel >> 16) > 80)
                        pixel = kDialogBackground;
                for (const SBox& line : DialogLines(plain, 2))
                    if (const SReading reading = ReadInk(DialogInk(plain, line), drawn);
                        reading.likeness >= kDialogLikeness)
                        read.push_back(reading.text);
                return std::find(read.begin(), read.end(), sign) != read.end();
            },
            patience);
        SavePng(shot, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / png);
        const KeyCode enter = XKeysymToKeycode(m_display, XK_Return);
        XTestFakeKeyEvent(m_display, enter, True, CurrentTime);
        XTestFakeKeyEvent(m_display, enter, False, CurrentTime);
        XSync(m_display, False);
        WaitFor([&] { return ViewableTopLevelWindows(m_display).size() == before.size(); }, kWindowWait);
        return read;
    };
    const auto has = [](const std::vector<std::string>& read, const std::string& name)
    { return std::find(read.begin(), read.end(), name) != read.end(); };
    const auto reopen = [&]
    {
        RequestClose(prefs);
        WaitFor([&] { return FindWindowByTitle(m_display, "Audio/MIDI Preferences") == 0; }, kWindowWait);
        PressCtrlKeyIn(editor, XK_p);
        prefs = WaitForWindow("Audio/MIDI Preferences");
        // Laid out and drawn once its status line reads.
        return prefs != 0 && WaitFor(
                                 [&]
                                 {
                                     const SReading reading = ReadDialogLine(CaptureWindow(m_display, prefs),
                                                                             {"Audio Engine Is Running"});
                                     return reading.likeness >= kDialogLikeness || !Running();
                                 },
                                 kWindowWait);
    };
    // The clients with outputs in the server's order, the order of the list (Gritbox's
    // own, whose ports came when its stream opened, is not a device of its list).
    const auto place = [&](const std::string& client)
    {
        std::vector<std::string> devices = graph.InputDevices();
        devices.erase(std::remove(devices.begin(), devices.end(), "Gritbox"), devices.end());
        return int(std::find(devices.begin(), devices.end(), client) - devices.begin());
    };
    const std::vector<std::string> first = listed("Gritbox-prefs-inputs-before.png", "No Device", kWindowWait);
    ASSERT_TRUE(has(first, "No Device")) << testing::PrintToString(first);
    EXPECT_FALSE(has(first, late)) << testing::PrintToString(first);

    auto tone = std::make_unique<CToneProbe>();
    ASSERT_TRUE(tone->IsOpen());
    const std::vector<std::string> toneFeed = graph.PortsOf(late, JackPortIsOutput);
    ASSERT_EQ(toneFeed.size(), 1u);
    ASSERT_TRUE(reopen()) << "Ctrl+P did not open the preferences again\n" << Log();
    const std::vector<std::string> withLate = listed("Gritbox-prefs-inputs-late-client.png", late, kWindowWait);
    EXPECT_TRUE(has(withLate, late)) << testing::PrintToString(withLate) << "\n" << Log();
    ASSERT_TRUE(ChooseInList(m_display, prefs, kInputListX, kInputListY, place(late) - place("system"),
                             ViewableTopLevels(m_display)));
    EXPECT_TRUE(connected(toneFeed)) << "the client started after Gritbox is not listed where it runs: "
                                     << testing::PrintToString(graph.ConnectionsOf(input)) << "\n"
                                     << Log();

    // Gone, it leaves the system as the last entry.
    tone.reset();
    ASSERT_TRUE(WaitFor([&] { return graph.PortsOf(late, JackPortIsOutput).empty(); }));
    ASSERT_TRUE(reopen()) << Log();
    const std::vector<std::string> afterLeaving =
        listed("Gritbox-prefs-inputs-client-gone.png", "system", kWindowWait);
    EXPECT_TRUE(has(afterLeaving, "system")) << testing::PrintToString(afterLeaving);
    EXPECT_FALSE(has(afterLeaving, late)) << testing::PrintToString(afterLeaving);
    ASSERT_TRUE(ChooseInList(m_display, prefs, kInputListX, kInputListY, 8, ViewableTopLevels(m_display)));
    EXPECT_TRUE(connected({"system:capture_1"}))
        << "the last entry is not the system: " << testing::PrintToString(graph.ConnectionsOf(input)) << "\n"
        << Log();

    // Started while the preferences show, it is listed once "Restart Audio Engine" is pressed.
    tone = std::make_unique<CToneProbe>();
    ASSERT_TRUE(tone->IsOpen());
    // Shown by the server first (its graph lags a new client until its next cycle), as
    // a user's restart comes after the client is seen.
    ASSERT_TRUE(WaitFor([&] { return !graph.PortsOf(late, JackPortIsOutput).empty(); }));
    const SBox restart = FindRestartButton(CaptureWindow(m_display, prefs));
    ASSERT_FALSE(restart.IsEmpty());
    ClickIn(m_display, prefs, restart.x + restart.width / 2, restart.y + restart.height / 2);
    // A list opened before the restart has run shows what it held when it opened: it is
    // opened again until the restart shows.
    std::vector<std::string> restarted;
    WaitFor(
        [&]
        {
            restarted = listed("Gritbox-prefs-inputs-after-restart.png", late, std::chrono::seconds(2));
            return has(restarted, late) || !Running();
        },
        kWindowWait);
    EXPECT_TRUE(has(restarted, late)) << testing::PrintToString(restarted) << "\n" << Log();

    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// A libjack client of the test's own that records the first output of a program into a
// ring of kFrames frames, from the first sound that comes out until it is stopped.
class CGapRecorder
{
public:
    static constexpr std::size_t kFrames = std::size_t(1) << 21; // about 44 s at 48 kHz

    CGapRecorder()
    {
        jack_status_t status{};
        m_client = jack_client_open("orvel-gap-recorder", JackNoStartServer, &status);
        if (m_client == nullptr)
            return;
        m_port = jack_port_register(m_client, "record", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        m_samples.assign(kFrames, 0.0f);
        jack_set_process_callback(m_client, &CGapRecorder::OnProcess, this);
        if (m_port == nullptr || jack_activate(m_client) != 0)
        {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~CGapRecorder()
    {
        if (m_client != nullptr)
        {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }
    CGapRecorder(const CGapRecorder&) = delete;
    CGapRecorder& operator=(const CGapRecorder&) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    bool ListenTo(const std::string& client)
    {
        const std::vector<std::string> outputs = JackClientPorts(m_client, client, JackPortIsOutput);
        return !outputs.empty() && jack_connect(m_client, outputs.front().c_str(), jack_port_name(m_port)) == 0;
    }
    int GetPeriod() const { return int(jack_get_buffer_size(m_client)); }
    bool HeardSound() const { return m_recorded.load() > 0; }
    std::size_t Recorded() const { return std::min<std::size_t>(m_recorded.load(), kFrames); }
    void Stop() { m_stopped.store(true); }
    // The longest run of frames of silence (exact zeros: nothing played into the port)
    // in what was recorded, the oldest frames of a full ring left out.
    std::size_t LongestSilence() const
    {
        const std::size_t count = m_recorded.load();
        const std::size_t kept = std::min(count, kFrames);
        std::size_t longest = 0, run = 0;
        for (std::size_t i = count - kept; i < count; ++i)
        {
            run = m_samples[i % kFrames] == 0.0f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }

private:
    static int OnProcess(jack_nframes_t frames, void* self)
    {
        auto* recorder = static_cast<CGapRecorder*>(self);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(recorder->m_port, frames));
        if (recorder->m_stopped.load())
            return 0;
        std::size_t count = recorder->m_recorded.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            // From the first sound on: before it, the program's ports were not connected yet.
            if (count == 0 && in[i] == 0.0f)
                continue;
            recorder->m_samples[count % kFrames] = in[i];
            ++count;
        }
        recorder->m_recorded.store(count);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::vector<float> m_samples;
    std::atomic<std::size_t> m_recorded{0};
    std::atomic<bool> m_stopped{false};
};

// Opening the preferences after a JACK client came since Gritbox started never cuts the
// sound: the preferences list the clients as JACK has them, and the engine stays open
// on its device. Gritbox is fed a steady tone, and what comes out is recorded while a
// client starts and the preferences open: no stretch of silence longer than a period.
TEST_F(X11AudioDeviceProcess, OpeningThePreferencesAfterAClientCameKeepsTheSound)
{
    Start("Gritbox");
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();
    ASSERT_TRUE(CloseQuestion()) << "no first-run question\n" << Log();
    CToneProbe tone;
    CGapRecorder recorder;
    ASSERT_TRUE(tone.IsOpen() && recorder.IsOpen());
    ASSERT_TRUE(WaitFor([&] { return tone.ConnectTo("Gritbox") || !Running(); }, kWindowWait)) << Log();
    ASSERT_TRUE(recorder.ListenTo("Gritbox"));
    ASSERT_TRUE(WaitFor([&] { return recorder.HeardSound() || !Running(); }, kWindowWait))
        << "no sound came out of Gritbox\n" << Log();

    // A client with an audio port, started after Gritbox's catalogue was made.
    jack_status_t status{};
    jack_client_t* late = jack_client_open("orvel-late-player", JackNoStartServer, &status);
    ASSERT_NE(late, nullptr);
    ASSERT_NE(jack_port_register(late, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0), nullptr);
    PressCtrlKeyIn(editor, XK_p);
    const Window prefs = WaitForWindow("Audio/MIDI Preferences");
    EXPECT_NE(prefs, 0u) << "Ctrl+P did not open the preferences\n" << Log();
    // Laid out and drawn once its status line reads: whatever opening them does is done.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return prefs == 0 || ReadDialogLine(CaptureWindow(m_display, prefs), {"Audio Engine Is Running"})
                                         .likeness >= kDialogLikeness ||
                   !Running();
        },
        kWindowWait));
    // A period more, so that a cut at the very end shows as silence in the recording.
    const std::size_t shown = recorder.Recorded();
    WaitFor([&] { return recorder.Recorded() >= shown + 4 * std::size_t(recorder.GetPeriod()); }, kWindowWait);
    recorder.Stop();
    jack_client_close(late);
    const std::size_t silence = recorder.LongestSilence();
    std::printf("the longest silence while the preferences opened: %zu frames (%.1f ms), over %zu frames\n",
                silence, 1000.0 * double(silence) / 48000.0, recorder.Recorded());
    EXPECT_LE(silence, std::size_t(recorder.GetPeriod())) << Log();

    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

class X11ProgramFirstStart : public CProgramProcessTest, public testing::WithParamInterface<const char*>
{
};

// A first start says nothing about what the user never chose: on JACK, nothing of the
// written default rate (44100 Hz) that the server does not run at; without a JACK
// server (JACK_DEFAULT_SERVER naming none), none of libjack's lines, and one line of
// the program's own that no JACK server runs.
TEST_P(X11ProgramFirstStart, SaysNothingOfTheDefaultRateNorLibjacksLinesWithoutAServer)
{
    const char* program = GetParam();
    const std::string server = std::getenv("JACK_DEFAULT_SERVER");
    for (const bool withJack : {true, false})
    {
        SCOPED_TRACE(withJack ? "on the test's JACK server" : "without a JACK server");
        std::filesystem::remove_all(m_configHome / "Zentrik" / program);
        const std::string name = withJack ? server : "orvel-no-such-server-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        Start(program);
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        ASSERT_NE(WaitForWindow("Configure Audio Interface?"), 0u) << "no first-run question\n" << Log();
        kill(m_child, SIGTERM);
        EXPECT_EQ(WaitForExit(), 0) << Log();
        const std::string said = Log();
        EXPECT_EQ(said.find("does not run at"), std::string::npos) << said;
        for (const char* libjacks : {"Cannot connect to server", "jack server is not running", "JackShm"})
            EXPECT_EQ(said.find(libjacks), std::string::npos) << said;
        std::size_t ours = 0;
        for (std::size_t at = said.find("no JACK server"); at != std::string::npos;
             at = said.find("no JACK server", at + 1))
            ++ours;
        EXPECT_EQ(ours, withJack ? 0u : 1u) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, X11ProgramFirstStart, testing::Values("Gritbox", "Tidewell"));

} // namespace
} // namespace Orvel::Tests
