// The programs on the network as a user meets them, each a process on the test's X and
// JACK servers with a fresh settings folder: Tidewell receiving a stream, Gritbox
// sending into Tidewell through its "Network Audio" device (audio and MIDI clock), and
// what each says when the port it wants is taken.

#include "tests/programs/GritboxFacePixels.h"
#include "tests/programs/ProgramProcessFixture.h"
#include "tests/programs/TidewellFacePixels.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "platform/net/Socket.h"
#include "tests/common/SocketStates.h"
#include "tests/common/WaitFor.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using X11GritboxProcess = CProgramProcessTest;
using X11TidewellProcess = CProgramProcessTest;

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
        const auto [fundamental, elsewhere] = probe.RecordUntilTone([&] { return Running(); }, kWindowWait);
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
// sends it to the port of Tidewell, which plays it on its JACK outputs and names Gritbox
// as its sender. The network device has no clock of its own (the stream that reaches it
// is its clock), so the tone reaches Gritbox over the network. Stopping Gritbox leaves
// Tidewell running, silent, showing no sender, and closable.
TEST_F(X11TidewellProcess, PlaysGritboxsDistortedToneSentThroughTheNetworkAudioDevice)
{
    // What Tidewell may show as the sender: Gritbox's display name, the send filter's
    // own default and the receiver's text for no connection.
    constexpr const char* kGritboxSender = "Gritbox Server";
    const std::vector<std::string> kSenderNames{kGritboxSender, "Anonymous", Audio::Network::kNotConnectedName};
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
    ASSERT_TRUE(WriteNetworkRouteSetup(gritboxSetup, MakeGritboxSetup(), kGritboxSender, gritboxPort, tidewellPort));
    ASSERT_NE(ReadFile(gritboxSetup).find("Network Audio"), std::string::npos) << ReadFile(gritboxSetup);

    Start("Tidewell", true, {preset.string()});
    // "Cancel" (Escape) on the first-run question: no preferences over the face that
    // the test reads.
    const Window question = WaitForWindow("Configure Audio Interface?");
    ASSERT_NE(question, 0u) << "no first-run question\n" << Log();
    TypeKeyIn(m_display, question, XK_Escape, false);
    const Window editor = WaitForWindow("Tidewell");
    ASSERT_NE(editor, 0u) << "no editor window\n" << Log();
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(m_display, "Configure Audio Interface?") == 0; },
                        kWindowWait));
    CToneProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    ASSERT_TRUE(WaitFor([&] { return probe.ListenTo("Tidewell") || !Running(); }, kWindowWait));

    const std::filesystem::path gritboxLog = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Gritbox-route.log";
    // A driven factory preset: the default voice is clean.
    pid_t gritbox = Spawn("Gritbox", true,
                          {std::string(ORVEL_PROGRAMS_DIR) + "/Gritbox data/Presets/Factory Presets/Amps/Blues Crunch.preset"},
                          gritboxLog);
    ASSERT_GT(gritbox, 0);
    CSecondProgram gritboxProgram(gritbox, SIGKILL);
    const auto gritboxRuns = [&] { return gritboxProgram.Runs(); };
    double fundamental = 0.0, strongest = 0.0;
    {
        auto sender = std::make_unique<CToneSender>(gritboxPort, 1, CToneProbe::kFrequency);
        EXPECT_TRUE(WaitFor([&] { return sender->IsConnected() || !gritboxRuns(); }, kWindowWait))
            << "nothing listens on Gritbox's port " << gritboxPort << "\n" << ReadFile(gritboxLog);
        // Recordings until one holds the distorted tone: both receivers first fill their
        // buffers, and Gritbox loads its preset argument after its first blocks.
        WaitFor(
            [&]
            {
                probe.StartRecording();
                if (!WaitFor([&] { return probe.IsRecorded(); }, kWindowWait))
                    return true;
                fundamental = probe.LevelAt(CToneProbe::kFrequency);
                strongest = 0.0;
                for (int harmonic = 2; harmonic <= 5; ++harmonic)
                    strongest = std::max(strongest, probe.LevelAt(CToneProbe::kFrequency * harmonic));
                return (fundamental > 100.0 && strongest >= fundamental * 0.01) || !Running() || !gritboxRuns();
            },
            kWindowWait);
        std::printf("Gritbox -> Tidewell: 440 Hz at %.1f, strongest harmonic %.1f dB below it\n", fundamental,
                    20.0 * std::log10(std::max(fundamental, 1e-12) / std::max(strongest, 1e-12)));
        EXPECT_GT(fundamental, 100.0) << "Gritbox's tone does not come out of Tidewell\n"
                                      << ReadFile(gritboxSetup) << "\n"
                                      << ReadFile(gritboxLog) << "\n" << Log();
        EXPECT_GE(strongest, fundamental * 0.01) << "the tone came through undistorted";
        // Tidewell names the sender by the name Gritbox's device announces in its stream:
        // its display name, as the setup file holds it. Tidewell's window is raised over
        // Gritbox's, which opened over it.
        XRaiseWindow(m_display, editor);
        XSync(m_display, False);
        SReading name;
        SPixels shot;
        WaitFor(
            [&]
            {
                shot = CaptureWindow(m_display, editor);
                name = TidewellFace::ReadSenderName(shot, kSenderNames);
                return TidewellFace::Reads(name, kGritboxSender) || !Running() || !gritboxRuns();
            },
            kWindowWait);
        SavePng(shot, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-from-Gritbox.png");
        std::printf("Tidewell shows the sender \"%s\" (likeness %.2f)\n", name.text.c_str(), name.likeness);
        EXPECT_TRUE(TidewellFace::Reads(name, kGritboxSender)) << name.text << " (likeness " << name.likeness << ")";

        // The feed stops: Gritbox's meters fall to the floor instead of holding the last
        // block's level, and Gritbox lets its connection to Tidewell go (it closes first,
        // so no socket of its waits in CLOSE-WAIT for a receiver that gave up).
        const Window gritboxWindow = FindWindowByTitle(m_display, "Gritbox");
        ASSERT_NE(gritboxWindow, 0u) << ReadFile(gritboxLog);
        XRaiseWindow(m_display, gritboxWindow);
        XSync(m_display, False);
        const auto meters = [&]
        {
            return ReadMeters(TakeScreenshot(m_display, gritboxWindow,
                                             std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Gritbox-route-meters.png"));
        };
        std::vector<double> levels;
        WaitFor(
            [&]
            {
                levels = meters();
                return (!levels.empty() && *std::max_element(levels.begin(), levels.end()) > kMeterFloorDb + 6.0) ||
                       !gritboxRuns();
            },
            kWindowWait);
        ASSERT_FALSE(levels.empty()) << "no meters on Gritbox's face";
        EXPECT_GT(*std::max_element(levels.begin(), levels.end()), kMeterFloorDb + 6.0) << "the meters show no sound";
        sender.reset();
        WaitFor(
            [&]
            {
                levels = meters();
                return (!levels.empty() && *std::max_element(levels.begin(), levels.end()) <= kMeterFloorDb + 0.5) ||
                       !gritboxRuns();
            },
            kWindowWait);
        ASSERT_FALSE(levels.empty());
        EXPECT_LE(*std::max_element(levels.begin(), levels.end()), kMeterFloorDb + 0.5)
            << "Gritbox's meters hold the level of the stream that stopped";
        // A socket that closed first waits in FIN-WAIT-2 or TIME-WAIT for about a minute,
        // which a slow machine may let pass while the meters fall: gone counts as closed.
        EXPECT_TRUE(WaitFor(
            [&]
            {
                return ClosedFromThisSide(tidewellPort) || SocketStatesTowards(tidewellPort).empty() ||
                       !gritboxRuns();
            },
            kWindowWait))
            << "Gritbox keeps its connection to Tidewell";
        EXPECT_EQ(SocketStatesTowards(tidewellPort).count(kTcpCloseWait), 0u);
        ASSERT_TRUE(gritboxRuns()) << ReadFile(gritboxLog);
        int status = 0;
        EXPECT_TRUE(gritboxProgram.Stop(status)) << ReadFile(gritboxLog);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(gritboxLog);
    }

    // The sender is gone: Tidewell goes on, silent, and shows no sender and no name.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            probe.StartRecording();
            return !WaitFor([&] { return probe.IsRecorded(); }, kWindowWait) ||
                   probe.LevelAt(CToneProbe::kFrequency) < fundamental * 0.01 || !Running();
        },
        kWindowWait));
    SPixels shot;
    SReading state;
    WaitFor(
        [&]
        {
            shot = CaptureWindow(m_display, editor);
            state = TidewellFace::ReadLinkState(shot);
            return (TidewellFace::Reads(state, "No sender") && TidewellFace::ShowsNoSenderName(shot)) || !Running();
        },
        kWindowWait);
    SavePng(shot, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Tidewell-sender-gone.png");
    EXPECT_TRUE(TidewellFace::Reads(state, "No sender")) << state.text << " (likeness " << state.likeness << ")";
    EXPECT_TRUE(TidewellFace::ShowsNoSenderName(shot)) << "a sender's name still shows";
    ASSERT_TRUE(Running()) << Log();
    RequestClose(editor);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// The MIDI leg of the route, with the MIDI ports this machine has (the network devices'
// "Network MIDI"; there is no local MIDI port): Gritbox's engine sends MIDI clock into
// its "Network MIDI" output, its device carries it in its stream to Tidewell's receiver,
// which puts it on Tidewell's MIDI output; Tidewell, on its own "Network Audio" device,
// sends its outputs and that MIDI to a receiver of the test's own. Both devices are
// clocked by a stream the test sends to their servers; the one to Tidewell's carries
// notes, which Tidewell's "MIDI Thru" joins to the received MIDI. Tidewell itself sends
// no clock, so every clock the test's receiver reads came from Gritbox.
TEST_F(X11TidewellProcess, PassesOnTheMIDIClockGritboxSendsIntoItsNetworkMIDIOutputWithItsOwnMIDIThru)
{
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    Audio::Network::ThreadedTCPAudioMIDIServer receiver("localhost", 0, 48000.0);
    receiver.GetChannel()->Configure(Audio::IO::CNetworkAudioDevice::kChannels, 1 << 16);
    receiver.GetChannel()->SetOverflowFactor(1000.0);
    ASSERT_TRUE(receiver.Start());
    receiver.Enable();
    std::set<int> ports{receiver.GetBoundPort()};
    const auto freePort = [&]
    {
        int port = 0;
        while (port <= 0 || ports.count(port) != 0)
            port = Audio::Network::Test::UnusedPort();
        ports.insert(port);
        return port;
    };
    const int receivePort = freePort(), tidewellDevicePort = freePort(), gritboxDevicePort = freePort();
    const std::filesystem::path preset = m_configHome / "receive.preset";
    ASSERT_TRUE(WriteReceiverPreset(preset, receivePort, 0, true));
    const std::filesystem::path tidewellSetup = m_configHome / "Zentrik/Tidewell/audio-midi-setup.xml";
    const std::filesystem::path gritboxSetup = m_configHome / "Zentrik/Gritbox/audio-midi-setup.xml";
    ASSERT_TRUE(WriteNetworkRouteSetup(tidewellSetup, MakeTidewellSetup(), "Tidewell Server", tidewellDevicePort,
                                       receiver.GetBoundPort(), {.allInputs = true, .allOutputs = true}));
    ASSERT_TRUE(WriteNetworkRouteSetup(gritboxSetup, MakeGritboxSetup(), "Gritbox Server", gritboxDevicePort,
                                       receivePort, {.allOutputs = true, .sendClock = true}));

    // What the test's receiver has read: frames, MIDI clock messages and the test's notes.
    constexpr int kKey = 60;
    Audio::Network::Test::SChannelReader reader;
    std::size_t frames = 0;
    int clocks = 0, notes = 0;
    const auto drain = [&]
    {
        frames += static_cast<std::size_t>(std::max(reader.Drain(*receiver.GetChannel()), 0));
        const auto& events = reader.midi.GetAllEvents();
        for (int i = 0; i < events.GetCount(); ++i)
        {
            const Audio::MIDI::IConstMIDIEvent& event = events.GetAt(i);
            clocks += event.GetSize() >= 1 && event.GetData()[0] == 0xF8 ? 1 : 0;
            notes += event.GetSize() == 3 && event.GetData()[0] == 0x90 && event.GetData()[1] == kKey ? 1 : 0;
        }
        reader.midi.Clear();
        reader.received.clear();
    };

    Start("Tidewell", true, {preset.string()});
    ASSERT_NE(WaitForWindow("Tidewell"), 0u) << "no editor window\n" << Log();
    CToneSender tidewellFeed(tidewellDevicePort, 2, CToneProbe::kFrequency);
    tidewellFeed.SetNote(kKey);
    ASSERT_TRUE(WaitFor([&] { return tidewellFeed.IsConnected() || !Running(); }, kWindowWait))
        << "nothing listens on Tidewell's device port " << tidewellDevicePort << "\n" << Log();
    // A second of Tidewell's output with the notes passed through, and no clock in it
    // before Gritbox runs.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            drain();
            return (frames >= 48000 && notes > 0) || !Running();
        },
        kWindowWait))
        << "Tidewell's device sends nothing to port " << receiver.GetBoundPort() << "\n" << Log();
    EXPECT_GT(notes, 0) << "Tidewell's MIDI Thru passes on none of the notes its device receives";
    EXPECT_EQ(clocks, 0) << "a clock came before Gritbox ran";
    const int notesBefore = notes;

    const std::filesystem::path gritboxLog = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Gritbox-midi-route.log";
    pid_t gritbox = Spawn("Gritbox", true, {}, gritboxLog);
    ASSERT_GT(gritbox, 0);
    CSecondProgram gritboxProgram(gritbox, SIGTERM);
    const auto gritboxRuns = [&] { return gritboxProgram.Runs(); };
    {
        CToneSender gritboxFeed(gritboxDevicePort, 1, CToneProbe::kFrequency);
        EXPECT_TRUE(WaitFor([&] { return gritboxFeed.IsConnected() || !gritboxRuns(); }, kWindowWait))
            << "nothing listens on Gritbox's device port " << gritboxDevicePort << "\n" << ReadFile(gritboxLog);
        // A beat's worth of clocks (24 to the quarter note) comes through, beside the
        // notes passed through.
        WaitFor(
            [&]
            {
                drain();
                return (clocks >= 24 && notes > notesBefore) || !Running() || !gritboxRuns();
            },
            kWindowWait);
        std::printf("Gritbox -> Tidewell -> test: %d MIDI clocks and %d notes among %zu frames\n", clocks, notes,
                    frames);
        EXPECT_GE(clocks, 24) << "Gritbox's clock does not come out of Tidewell\n"
                              << ReadFile(gritboxLog) << "\n" << Log();
        EXPECT_GT(notes, notesBefore) << "the notes passed through stop while Tidewell receives";
        ASSERT_TRUE(gritboxRuns()) << ReadFile(gritboxLog);
        int status = 0;
        EXPECT_TRUE(gritboxProgram.Stop(status)) << ReadFile(gritboxLog);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(gritboxLog);
    }

    // Gritbox gone, Tidewell goes on sending.
    const std::size_t sent = frames;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            drain();
            return frames >= sent + 48000 || !Running();
        },
        kWindowWait));
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// Two receivers, one port: the second says so (its window shows "[PORT n IN USE]"
// where the sender's name goes, and one line reaches its log) and runs on; the
// first goes on receiving. Neither tries the default preset's port before its
// argument's, taken here (by this test, or by whatever holds it on the machine).
TEST_F(X11TidewellProcess, ASecondReceiverOnATakenPortSaysSoAndRunsOn)
{
    const Net::SocketHandle defaultPort = Net::ListenTcp("0.0.0.0", 8080, 1, false, {});
    struct SClose
    {
        Net::SocketHandle socket;
        ~SClose() { Net::CloseSocket(socket); }
    } closeDefaultPort{defaultPort};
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
    CSecondProgram secondProgram(second, SIGKILL);
    const auto secondRuns = [&] { return secondProgram.Runs(); };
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
    EXPECT_EQ(ReadFile(m_log).find(said), std::string::npos) << "the first one listens on its port";
    for (const std::filesystem::path& log : {m_log, secondLog})
        EXPECT_EQ(ReadFile(log).find("cannot listen on port 8080"), std::string::npos)
            << "the default preset's port was tried before the argument's\n"
            << ReadFile(log);
    // The faces: the second shows its port in use where the sender's name goes, the first
    // that nothing is connected; both read "No sender".
    const std::string inUse = "[PORT " + std::to_string(port) + " IN USE]";
    const std::vector<std::string> idle{inUse, Audio::Network::kNotConnectedName};
    std::vector<SReading> readings;
    // Side by side, so that each face is read whole: a window raised over the other
    // shows the other's pixels until it has painted itself again. The preferences
    // that each answer opens (centred on its face wherever that stood, whenever it
    // comes) go below them.
    const auto placeWindows = [&]
    {
        int column = 0;
        for (Window window : FindWindowsByTitle(m_display, "Tidewell"))
            XMoveWindow(m_display, window, 960 * column++, 0);
        column = 0;
        for (Window window : FindWindowsByTitle(m_display, "Audio/MIDI Preferences"))
            XMoveWindow(m_display, window, 960 * column++, 500);
        XSync(m_display, False);
    };
    WaitFor(
        [&]
        {
            placeWindows();
            readings.clear();
            for (Window window : FindWindowsByTitle(m_display, "Tidewell"))
            {
                const SPixels shot = CaptureWindow(m_display, window);
                readings.push_back(TidewellFace::ReadIdleState(shot, idle));
                SavePng(shot, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) /
                                  ("Tidewell-taken-port-" + std::to_string(readings.size()) + ".png"));
            }
            int taken = 0, free = 0;
            for (const SReading& reading : readings)
            {
                taken += TidewellFace::Reads(reading, inUse) ? 1 : 0;
                free += TidewellFace::Reads(reading, Audio::Network::kNotConnectedName) ? 1 : 0;
            }
            return (taken == 1 && free == 1) || !secondRuns() || !Running();
        },
        kWindowWait);
    ASSERT_EQ(readings.size(), 2u);
    int taken = 0;
    for (const SReading& reading : readings)
    {
        std::printf("a Tidewell reads \"%s\" (likeness %.2f)\n", reading.text.c_str(), reading.likeness);
        taken += TidewellFace::Reads(reading, inUse) ? 1 : 0;
    }
    EXPECT_EQ(taken, 1) << "one receiver shows " << inUse;
    EXPECT_NE(ReadFile(secondLog).find(inUse), std::string::npos) << ReadFile(secondLog);
    int status = 0;
    EXPECT_TRUE(secondProgram.Stop(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(secondLog);
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// Gritbox on the "Network Audio" device whose server port a receiver already holds (as
// a Tidewell on its default port would): one box, of a readable width, names the port
// and the settings that free it; the program runs on.
TEST_F(X11GritboxProcess, ANetworkDevicePortHeldByAReceiverGivesOneMessageNamingThePort)
{
    Audio::Network::ThreadedTCPAudioMIDIServer holder("localhost", 0, 48000.0);
    ASSERT_TRUE(holder.Start());
    const int port = holder.GetBoundPort();
    const int sendPort = Audio::Network::Test::UnusedPort();
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    const std::filesystem::path setup = m_configHome / "Zentrik/Gritbox/audio-midi-setup.xml";
    ASSERT_TRUE(WriteNetworkRouteSetup(setup, MakeGritboxSetup(), "Gritbox Server", port, sendPort));

    Start("Gritbox");
    ASSERT_NE(WaitForWindow("Gritbox"), 0u) << Log();
    // A box of its own, not titled like the preferences it may cover.
    const Window box = WaitForWindow("Audio Setting Refused");
    ASSERT_NE(box, 0u) << "no message\n" << Log();
    const std::string named = "cannot receive on port " + std::to_string(port);
    const auto said = [&]
    {
        const std::string log = Log();
        int count = 0;
        for (std::size_t at = log.find(named); at != std::string::npos; at = log.find(named, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(said(), 1) << Log();
    EXPECT_NE(Log().find("Rcv Port to this device's \"Send to\" port (" + std::to_string(sendPort) + ")"),
              std::string::npos)
        << Log();
    EXPECT_EQ(FindWindowsByTitle(m_display, "Audio Setting Refused").size(), 1u) << "one box, not two";
    EXPECT_EQ(FindWindowByTitle(m_display, "Audio/MIDI Preferences"), 0u)
        << "the preferences were not asked for";
    XWindowAttributes place{};
    ASSERT_NE(XGetWindowAttributes(m_display, box, &place), 0);
    EXPECT_LE(place.width, 600) << "the message wraps";
    SScreenshot shot = TakeScreenshot(m_display, box, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) /
                                                          "Gritbox-port-taken.png");
    EXPECT_TRUE(shot.saved);
    PressReturnIn(box);
    EXPECT_TRUE(WaitFor([&]
                        { return FindWindowByTitle(m_display, "Audio Setting Refused") == 0 || !Running(); },
                        kWindowWait));
    EXPECT_EQ(said(), 1) << Log();
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

// Whether the picture holds a square of `side` pixels that is all black: a control that
// was moved and never painted (text strokes and field borders are thinner).
bool HasBlackSquare(const SScreenshot& shot, int side)
{
    for (int y = 0; y + side <= shot.height; y += side / 2)
        for (int x = 0; x + side <= shot.width; x += side / 2)
        {
            bool black = true;
            for (int dy = 0; dy < side && black; ++dy)
                for (int dx = 0; dx < side && black; ++dx)
                    black = shot.At(x + dx, y + dy) == 0u;
            if (black)
                return true;
        }
    return false;
}

// The driver type chosen in the preferences as a user does. The list's place in the
// General pane: right of its label, on the second row (Gritbox has a configuration row
// above it).
bool ChooseDriverType(Display* display, Window prefs, int steps, std::size_t shown)
{
    constexpr int kDriverListX = 297, kDriverListY = 85;
    return ChooseInList(display, prefs, kDriverListX, kDriverListY, steps, shown);
}

// "Network Audio" chosen in the preferences while a receiver holds the device's port:
// one message, and once it is answered the preferences are painted whole (no control
// left black where the shorter pane moved it).
TEST_F(X11GritboxProcess, ChoosingNetworkAudioOnAHeldPortGivesOneMessageAndThePreferencesPaintWhole)
{
    const int port = Audio::Network::Test::UnusedPort();
    const int sendPort = Audio::Network::Test::UnusedPort();
    const std::filesystem::path writer = m_configHome / "writer";
    setenv("XDG_CONFIG_HOME", (writer / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (writer / "docs").c_str(), 1);
    const std::filesystem::path setup = m_configHome / "Zentrik/Gritbox/audio-midi-setup.xml";
    ASSERT_TRUE(WriteNetworkRouteSetup(setup, MakeGritboxSetup(), "Gritbox Server", port, sendPort));

    Start("Gritbox");
    const Window editor = WaitForWindow("Gritbox");
    ASSERT_NE(editor, 0u) << Log();
    PressCtrlKeyIn(editor, XK_p);
    const Window prefs = WaitForWindow("Audio/MIDI Preferences");
    ASSERT_NE(prefs, 0u) << "Ctrl+P did not open the preferences\n" << Log();

    // To JACK: the device lets its port go, and a receiver of the test's takes it.
    const std::size_t shown = ViewableTopLevels(m_display);
    ASSERT_TRUE(ChooseDriverType(m_display, prefs, -1, shown)) << Log();
    std::unique_ptr<Audio::Network::ThreadedTCPAudioMIDIServer> holder;
    WaitFor(
        [&]
        {
            holder = std::make_unique<Audio::Network::ThreadedTCPAudioMIDIServer>("localhost", port, 48000.0);
            return holder->Start() || !Running();
        },
        kWindowWait);
    ASSERT_TRUE(Running()) << Log();
    ASSERT_EQ(holder->GetBoundPort(), port) << "Gritbox keeps port " << port << " after leaving Network Audio\n"
                                            << Log();

    // Back to Network Audio: one message names the port.
    ASSERT_TRUE(ChooseDriverType(m_display, prefs, 1, shown)) << Log();
    const Window box = WaitForWindow("Audio Setting Refused");
    ASSERT_NE(box, 0u) << "no message\n" << Log();
    EXPECT_EQ(FindWindowsByTitle(m_display, "Audio Setting Refused").size(), 1u) << "one box, not two";
    const std::string named = "cannot receive on port " + std::to_string(port);
    std::size_t said = 0;
    const std::string log = Log();
    for (std::size_t at = log.find(named); at != std::string::npos; at = log.find(named, at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << log;
    // Answered by a click on its button, the one in the middle of its bottom row (a key's
    // release would reach the preferences, whose Return is "Ok").
    XWindowAttributes boxPlace{};
    ASSERT_NE(XGetWindowAttributes(m_display, box, &boxPlace), 0);
    int buttonX = 0, buttonY = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, box, DefaultRootWindow(m_display), boxPlace.width / 2, boxPlace.height - 23,
                          &buttonX, &buttonY, &child);
    XTestFakeMotionEvent(m_display, -1, buttonX, buttonY, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
    ASSERT_TRUE(WaitFor([&]
                        { return FindWindowByTitle(m_display, "Audio Setting Refused") == 0 || !Running(); },
                        kWindowWait));

    SScreenshot shot;
    WaitFor(
        [&]
        {
            shot = TakeScreenshot(m_display, prefs,
                                  std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / "Gritbox-prefs-network.png");
            return !HasBlackSquare(shot, 12) || !Running();
        },
        kWindowWait);
    EXPECT_FALSE(HasBlackSquare(shot, 12)) << "a control of the preferences is left unpainted";
    EXPECT_EQ(FindWindowByTitle(m_display, "Audio Setting Refused"), 0u) << "a second message";
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

} // namespace
} // namespace Orvel::Tests
