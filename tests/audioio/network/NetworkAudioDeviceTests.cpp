// The network audio device: its settings record, its sub-system, its MIDI
// device and sessions, and a session end to end between a sender and a
// second server over loopback.

#include "NetworkSendTestSupport.h"

#include "audioio/devices/PortMidiSystem.h"
#include "audioio/network/NetworkAudioDevice.h"
#include "audioio/network/NetworkAudioSession.h"
#include "audioio/network/NetworkMIDIDevice.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "serialization/MemDataObject.h"
#include "tests/common/SocketStates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Orvel::Audio::IO;
using namespace Orvel::Audio::Network;
using namespace Orvel::Audio::Network::Testing;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Audio::MIDI::IMIDIEvent;
using Orvel::Serialization::CMemDataObject;

// Builds a three-byte note-on (status 0x90, the first MIDI channel) with a fixed velocity of 100.
// The tests tell events apart by data byte 1, the key, so a test that needs to recognise an event
// gives it its own key.
CMIDIEvent Note(unsigned char note, double time = 0.0)
{
    CMIDIEvent event;
    event.GetData()[0] = 0x90;
    event.GetData()[1] = note;
    event.GetData()[2] = 100;
    event.SetTime(time);
    return event;
}

TEST(NetworkAudioDevice, DefaultNameComesFromTheProgramFile)
{
    // Both slash kinds end the directory part, and a repeated suffix is removed completely:
    // "/x/a.exe.exe" becomes "a", not "a.exe". A path without a separator or suffix is used whole.
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {{"/opt/tidewell/Tidewell", "Tidewell Server"},
                 {"C:\\Programs\\Gritbox.exe", "Gritbox Server"},
                 {"/x/a.exe.exe", "a Server"},
                 {"plain", "plain Server"}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeDefaultNetworkDeviceName(c.path), c.name) << c.path;
    // This process: the test executable.
    EXPECT_EQ(GetDefaultNetworkDeviceName(), "audioio_tests Server");
    // A default-constructed device takes its display name from the running program. The literal
    // ties the test to the name of the test binary, so renaming that target means changing both
    // expectations.
    EXPECT_EQ(CNetworkAudioDevice().GetDisplayName(), "audioio_tests Server");
}

TEST(NetworkAudioDevice, ChannelsFollowTheClientSwitch)
{
    CNetworkAudioDevice device;
    EXPECT_STREQ(device.GetName(), "Vantrel Slave");
    EXPECT_EQ(device.GetInputChannelsCount(), 32);
    EXPECT_EQ(device.GetOutputChannelsCount(), 32);
    EXPECT_STREQ(device.GetInputChannelName(0), "Input 1");
    EXPECT_STREQ(device.GetOutputChannelName(31), "Output 32");
    // Indices run from 0 to 31 while the names count from 1, so index 31 is "Output 32". Index 32
    // is one past the end and -1 lies below the start; both give the text "None" rather than a
    // null pointer.
    EXPECT_STREQ(device.GetInputChannelName(32), "None");
    EXPECT_STREQ(device.GetOutputChannelName(-1), "None");
    // Turning the client off removes the outputs, which are what the device sends on. The inputs
    // come from the receiving side and stay at 32.
    device.SetClientEnabled(false);
    EXPECT_EQ(device.GetOutputChannelsCount(), 0);
    EXPECT_EQ(device.GetInputChannelsCount(), 32);
}

TEST(NetworkAudioDevice, SettingsRecord)
{
    CNetworkAudioDevice device;
    EXPECT_EQ(device.GetClientAudioCompression(), 1);
    // These values differ from what a reset gives (localhost, 0, true), so the checks below can
    // tell a kept setting from one that fell back.
    device.SetClientHostName("studio");
    device.SetClientAudioCompression(3);
    device.SetServerLocal(false);

    // A record of an older program: only the port changes.
    CMemDataObject portOnly;
    portOnly.WriteInt("serverPort", 9000);
    EXPECT_TRUE(device.DeSerialize(portOnly));
    EXPECT_EQ(device.GetServerPort(), 9000);
    EXPECT_EQ(device.GetClientHostName(), "studio");
    EXPECT_EQ(device.GetClientAudioCompression(), 3);
    EXPECT_FALSE(device.IsServerLocal());

    // Stored values round-trip into a fresh device; unoffered keys are not written.
    CMemDataObject stored;
    ASSERT_TRUE(device.Serialize(stored));
    int ignored = 0;
    // The failing read is the proof that the key was not written; the variable only gives the call
    // somewhere to store a value.
    EXPECT_FALSE(stored.ReadInt("bufferSize", ignored));
    // A new device starts with compression 1, as checked at the top, so the 3 read back here can
    // only have come from the record.
    CNetworkAudioDevice copy;
    EXPECT_TRUE(copy.DeSerialize(stored));
    EXPECT_EQ(copy.GetServerPort(), 9000);
    EXPECT_EQ(copy.GetClientHostName(), "studio");
    EXPECT_EQ(copy.GetClientAudioCompression(), 3);

    // "bufferSize" and "driftComp" are ignored while the device does not offer them.
    CMemDataObject extra;
    extra.WriteInt("bufferSize", 256);
    extra.WriteBool("driftComp", true);
    // The record also holds one key that the device does read, and reading it is expected to
    // succeed although the other two have no effect.
    extra.WriteInt("clientPort", 9100);
    EXPECT_TRUE(copy.DeSerialize(extra));
    EXPECT_EQ(copy.GetBufferSize(), 0);
    EXPECT_FALSE(copy.GetDriftCompensation());
    EXPECT_FALSE(copy.HasPreferredBufferSize());

    // An empty record resets everything (compression to "None") and reports failure.
    CMemDataObject empty;
    EXPECT_FALSE(copy.DeSerialize(empty));
    // A reset is not the same as a new device: compression falls to 0 here, while a newly
    // constructed device has 1.
    EXPECT_EQ(copy.GetClientAudioCompression(), 0);
    EXPECT_EQ(copy.GetServerPort(), 8080);
    EXPECT_EQ(copy.GetClientPort(), 8081);
    EXPECT_EQ(copy.GetClientHostName(), "localhost");
    EXPECT_TRUE(copy.IsServerLocal());
    EXPECT_EQ(copy.GetDisplayName(), GetDefaultNetworkDeviceName());
}

// A stored port outside 1 to 65535 is refused with a line naming it, and that
// port takes its default; the other settings of the record are still read.
TEST(NetworkAudioDevice, StoredPortsOutsideTheRangeAreRefused)
{
    // The rows sit on both sides of the limits: 1 and 65535 are taken, 0, -1 and 65536 are
    // refused. A port whose key is absent from the record keeps its preset, so the row with
    // clientPort 99999 still expects 9000 for the server.
    const struct
    {
        const char* key;
        int stored;
        int server; // the ports after reading
        int client;
        // Whether a refusal line is expected on stderr.
        bool said;
    } cases[] = {
        {"serverPort", 0, kDefaultServerPort, 9100, true},
        {"serverPort", 65536, kDefaultServerPort, 9100, true},
        {"serverPort", -1, kDefaultServerPort, 9100, true},
        {"serverPort", 65535, 65535, 9100, false},
        {"clientPort", 99999, 9000, kDefaultClientPort, true},
        {"clientPort", 1, 9000, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored));
        CNetworkAudioDevice device;
        // Both ports are preset to values other than the defaults. A refused port that merely kept
        // its old value would read 9000 instead of kDefaultServerPort and fail the check.
        device.SetServerPort(9000);
        device.SetClientPort(9100);
        CMemDataObject record;
        record.WriteInt(c.key, c.stored);
        record.WriteString("clientHostName", "studio");
        // The capture encloses the read alone, so the text belongs to this record. GoogleTest
        // allows one stderr capture at a time, so each must be fetched before the next row starts
        // another.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(device.DeSerialize(record));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(device.GetServerPort(), c.server);
        EXPECT_EQ(device.GetClientPort(), c.client);
        EXPECT_EQ(device.GetClientHostName(), "studio");
        // Two booleans are compared, so the check works both ways: a refused port must be reported
        // and an accepted one must not be. For the second row the text looked for is
        // serverPort="65536" is not a port.
        EXPECT_EQ(said.find(std::string(c.key) + "=\"" + std::to_string(c.stored) + "\" is not a port") !=
                      std::string::npos,
                  c.said)
            << said;
    }
}

TEST(NetworkAudioSubSystem, OneDeviceAndFormatRules)
{
    CNetworkAudioSubSystem subSystem;
    EXPECT_STREQ(subSystem.GetName(), "Network Audio");
    ASSERT_EQ(subSystem.GetDevices().GetCount(), 1);
    IAudioDevice& device = subSystem.GetDevices().GetAt(0);
    EXPECT_EQ(device.GetSubSystem(), &subSystem);
    EXPECT_FALSE(subSystem.AllowsSeparateInputAndOutput());
    CNetworkAudioDevice other;
    // The input device is required and the output device is optional. OpenSession follows the same
    // rule below and returns null when there is no input.
    EXPECT_FALSE(subSystem.IsFormatSupported(nullptr, &device, 48000.0));
    EXPECT_TRUE(subSystem.IsFormatSupported(&device, nullptr, 48000.0));
    EXPECT_TRUE(subSystem.IsFormatSupported(&device, &device, 0.0));
    EXPECT_TRUE(subSystem.IsFormatSupported(&device, &other, 48000.0)); // same index
    EXPECT_EQ(subSystem.OpenSession(nullptr, &device, 48000.0, 512, -1, -1), nullptr);
    // The caller owns the returned pointer. Without an output device the session has no outputs,
    // although the device itself offers 32.
    std::unique_ptr<IAudioSession> session(subSystem.OpenSession(&device, nullptr, 48000.0, 512, -1, -1));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetInputChannelsCount(), 32);
    EXPECT_EQ(session->GetOutputChannelsCount(), 0);
}

TEST(NetworkMIDISession, QueueReadsAndSlots)
{
    CNetworkAudioDevice device;
    CNetworkMIDIDevice midi(device);
    EXPECT_STREQ(midi.GetName(), device.GetDisplayName().c_str());
    EXPECT_STREQ(midi.GetInterfaceName(), "Network MIDI");
    EXPECT_EQ(midi.GetIndex(), -1);
    EXPECT_TRUE(midi.IsInput() && midi.IsOutput());

    // The same steps run for an input and for an output session, because the queue behaves alike
    // in both; what differs is the slot of the audio device in which the session is registered.
    for (bool output : {false, true})
    {
        // The port hands out general MIDI interfaces, while the queue calls below need the
        // concrete class. A session of another type would turn into null here and stop the test at
        // the next check.
        std::unique_ptr<CNetworkMIDISession> session(
            output ? dynamic_cast<CNetworkMIDISession*>(midi.OpenOutput(16, nullptr, 50.0))
                   : dynamic_cast<CNetworkMIDISession*>(midi.OpenInput(16, nullptr)));
        ASSERT_NE(session, nullptr);
        // Opening a session also enters it in the audio device, which holds one slot per
        // direction.
        EXPECT_EQ(output ? device.GetMIDIOutputSource() : device.GetMIDIInputTarget(), session.get());

        // Closed audio device: events are dropped without an error.
        EXPECT_TRUE(session->AddEvent(Note(60)));
        EXPECT_TRUE(session->IsQueueEmpty());

        // Marks the device open without starting an audio session. It has to come before the
        // events are added, since a closed device drops them.
        device.SetOpen(true);
        for (unsigned char n = 0; n < 5; ++n)
            EXPECT_TRUE(session->AddEvent(Note(60 + n)));
        EXPECT_FALSE(session->IsQueueEmpty()) << "events are waiting";
        // The size of this vector limits the read. Of the five notes 60 to 64 the first read takes
        // 60 and 61, three stay waiting, and the loop below takes 62, 63 and 64.
        std::vector<CMIDIEvent> two(2);
        // Presents the vector through the interface that ReadEvents takes; the events read land in
        // the vector itself, which the next checks look at directly.
        Orvel::Core::TVectorAdapter<CMIDIEvent, IMIDIEvent, std::vector<CMIDIEvent>> view(two);
        EXPECT_EQ(session->ReadEvents(view), 2);
        EXPECT_EQ(two[0].GetData()[1], 60);
        EXPECT_EQ(two[1].GetData()[1], 61);
        EXPECT_EQ(session->GetWaitingCount(), 3);
        CMIDIEvent one;
        while (session->ReadEvent(one))
        {
        }
        // The loop ends on a read that fails, and that read must leave the event untouched, so the
        // last note is still in it.
        EXPECT_EQ(one.GetData()[1], 64);
        EXPECT_TRUE(session->IsQueueEmpty());
        EXPECT_FALSE(session->ReadEvent(one));
        device.SetOpen(false);

        // A second session replaces the first; destroying the first leaves it.
        std::unique_ptr<CNetworkMIDISession> second(new CNetworkMIDISession(device, nullptr, 4, output));
        session.reset();
        EXPECT_EQ(output ? device.GetMIDIOutputSource() : device.GetMIDIInputTarget(), second.get());
        second.reset();
        // Destroying the registered session empties the slot, so the device is not left pointing
        // at a deleted session.
        EXPECT_EQ(output ? device.GetMIDIOutputSource() : device.GetMIDIInputTarget(), nullptr);
    }
}

TEST(NetworkMIDISession, ListedWithTheLocalPorts)
{
    CNetworkAudioSubSystem subSystem;
    Orvel::Audio::MIDIIO::CMIDISystem system(&subSystem, MakeNetworkMIDIDevice);
    // Whether PortMidi starts or not (no ALSA sequencer), the network port is listed.
    const bool started = system.Init();
    // The result is printed and not checked, because it depends on the machine the test runs on.
    std::printf("PortMidi %s\n", started ? "started" : "did not start");
    const int count = system.GetDevices().GetCount();
    ASSERT_GE(count, 1);
    // The network port comes after the local ones, so it is found at the end of the list however
    // many ports the machine has.
    auto& last = system.GetDevices().GetAt(count - 1);
    EXPECT_STREQ(last.GetInterfaceName(), "Network MIDI");
    EXPECT_STREQ(last.GetName(), subSystem.GetDevice().GetDisplayName().c_str());
    // Addresses are compared, not names: the input list and the output list must end with the very
    // same device object.
    EXPECT_EQ(&system.GetInputDevices().GetAt(system.GetInputDevices().GetCount() - 1), &last);
    EXPECT_EQ(&system.GetOutputDevices().GetAt(system.GetOutputDevices().GetCount() - 1), &last);
}

// PortMidi without its ALSA backend (no sequencer can be opened: the ALSA
// configuration is missing) lists no local port; the network port is listed
// all the same. ALSA reads its configuration once per process, so the check
// runs in a child of this binary started with that environment.
TEST(NetworkMIDISession, ListedWhenPortMidiHasNoBackend)
{
    // Tells the child from the parent. Without it the child would also take the branch below and
    // start another child, without end.
    constexpr const char* kChildVariable = "ORVEL_MIDI_NO_BACKEND";
    if (std::getenv(kChildVariable) == nullptr)
    {
        // readlink does not terminate what it writes. The zeroed buffer and the size reduced by
        // one guarantee a terminating zero even for a path that fills the buffer.
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        // The shell sets both variables for the child alone, so the environment of this process
        // stays as it was. The path is quoted because it may contain spaces, and the filter keeps
        // the child to this one test.
        const std::string command = std::string("ALSA_CONFIG_PATH=/nonexistent/alsa.conf ") + kChildVariable +
                                    "=1 \"" + self +
                                    "\" --gtest_filter=NetworkMIDISession.ListedWhenPortMidiHasNoBackend";
        const int status = std::system(command.c_str());
        // The child exits with 0 when its own checks passed. WIFEXITED comes first because the
        // exit code means nothing if a signal ended the process.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check in the child failed";
        return;
    }

    CNetworkAudioSubSystem subSystem;
    Orvel::Audio::MIDIIO::CMIDISystem system(&subSystem, MakeNetworkMIDIDevice);
    // The result is left unchecked: what matters is that the list holds the network port whether
    // or not this succeeds.
    system.Init();
    ASSERT_EQ(system.GetDevices().GetCount(), 1) << "no local port without a sequencer";
    EXPECT_STREQ(system.GetDevices().GetAt(0).GetInterfaceName(), "Network MIDI");
    ASSERT_EQ(system.GetInputDevices().GetCount(), 1);
    ASSERT_EQ(system.GetOutputDevices().GetCount(), 1);
    // Opened through the general device list, the session must still register itself with the
    // audio device of this sub-system, which the last check confirms.
    std::unique_ptr<Orvel::Audio::MIDIIO::IMIDIInputSession> input(
        system.GetInputDevices().GetAt(0).OpenInput(16, nullptr));
    EXPECT_NE(input, nullptr);
    EXPECT_EQ(subSystem.GetDevice().GetMIDIInputTarget(), dynamic_cast<CNetworkMIDISession*>(input.get()));
}

// Passes inputs to outputs and MIDI between the network MIDI sessions.
class CPassThrough : public IAudioIOCallback
{
public:
    // Keeps references only, so both MIDI sessions must outlive the callback.
    CPassThrough(CNetworkMIDISession& midiIn, CNetworkMIDISession& midiOut) : m_in(midiIn), m_out(midiOut) {}
    // Runs on the session's worker while the test reads the results from its own thread, hence the
    // lock and the atomic counter. Each output copies the input of the same index, so there must
    // be at least as many inputs as outputs.
    bool Process(Orvel::Core::IVector<Orvel::Audio::DSP::IAudioStream>& inputs,
                 Orvel::Core::IVector<Orvel::Audio::DSP::IAudioStream>& outputs, int frames,
                 const CAudioIOTimeInfo* times) override
    {
        for (int c = 0; c < outputs.GetCount(); ++c)
        {
            const float* source = inputs.GetAt(c).GetConstBuffer();
            float* destination = outputs.GetAt(c).GetBuffer();
            for (int i = 0; i < frames; ++i)
                destination[i] = source[i];
        }
        CMIDIEvent event;
        // Held to the end of the pass, including the optional sleep, so a test that takes the lock
        // waits until the pass is complete.
        std::lock_guard guard(lock);
        while (m_in.ReadEvent(event))
            received.push_back(event.GetData()[1]);
        // Only the first pass stores a sample, so the vector never grows beyond one entry.
        if (firstSample.empty())
            firstSample.push_back(inputs.GetAt(0).GetConstBuffer()[0]);
        // Each pass sends one note 90, stamped with the output time of the pass. That number marks
        // events made here, as opposed to those that came in. The time information must not be
        // null.
        m_out.AddEvent(Note(90, times->outputTime));
        frameCounts.push_back(frames);
        // Raised after the vectors are filled, so a test that sees the count rise and then takes
        // the lock finds the data of that pass.
        calls.fetch_add(1);
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return true;
    }
    int GetLatency() override { return 0; }

    // Guards the three vectors below; the counter is atomic and can be read without it.
    std::mutex lock;
    std::vector<int> frameCounts;
    std::vector<int> received;
    std::vector<float> firstSample;
    std::atomic<int> calls = 0;
    int delayMs = 0; // a slow engine keeps the worker inside its pass

private:
    CNetworkMIDISession& m_in;
    CNetworkMIDISession& m_out;
};

// The path under test runs from the sender to the device's server port, through the session and
// the callback, out of the client port and into the second server. Audio and MIDI take it
// together, and different note numbers show which part of the path an event has travelled.
TEST(NetworkAudioSession, SenderThroughTheSessionToASecondServer)
{
    // Port 0 lets the system choose a free port, which GetBoundPort gives once the server has
    // started.
    ThreadedTCPAudioMIDIServer second("localhost", 0, 48000.0);
    second.GetChannel()->Configure(2, 1 << 16);
    second.GetChannel()->SetServerName("Second");
    second.GetChannel()->SetOverflowFactor(1000.0);
    ASSERT_TRUE(second.Start());
    second.Enable();

    CNetworkAudioDevice device;
    device.SetDisplayName("Session Under Test");
    device.SetServerPort(UnusedPort());
    device.SetClientPort(second.GetBoundPort());
    CNetworkMIDIDevice midi(device);
    std::unique_ptr<CNetworkMIDISession> midiIn(
        dynamic_cast<CNetworkMIDISession*>(midi.OpenInput(256, nullptr)));
    std::unique_ptr<CNetworkMIDISession> midiOut(
        dynamic_cast<CNetworkMIDISession*>(midi.OpenOutput(256, nullptr, 0.0)));

    std::unique_ptr<IAudioSession> session(device.OpenSession(48000.0, 512, 2, 2));
    // The output latency is one buffer, 512 / 48000 or about 10.7 ms, and the input adds none.
    EXPECT_DOUBLE_EQ(session->GetOutputLatency(), 512.0 / 48000.0);
    EXPECT_EQ(session->GetInputLatency(), 0.0);
    CPassThrough callback(*midiIn, *midiOut);
    session->SetIOCallback(&callback);
    ASSERT_TRUE(session->Start());
    ASSERT_TRUE(session->Start()) << "a second Start restarts cleanly";
    EXPECT_TRUE(session->IsRunning());
    EXPECT_TRUE(device.IsOpen());

    SSender sender(2, 128, true);
    sender.Private(Orvel::Audio::DSP::Filters::CNetworkClientFilter::kOfflineSupport, 1.0);
    // The session listens once it has started, so the sender is aimed at it after Start and not
    // before.
    sender.Target(device.GetServerPort(), 1);
    ASSERT_TRUE(sender.filter.IsConnected());
    // The name the sender sees is the display name set on the device, which shows that the
    // connection reached this session and not some other receiver.
    EXPECT_EQ(sender.SendingTo(), "Session Under Test");

    SChannelReader reader;
    for (int b = 0; b < 40; ++b)
    {
        // A ramp that is never zero: the factor runs from 1 to 977, so the first channel goes from
        // 0.001 to 0.977 and the second has twice that. The checks for a positive first sample and
        // for audible output depend on it.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                sender.block.samples[c][i] = 0.001f * static_cast<float>((b * 128 + i) % 977 + 1) * (c + 1);
        sender.block.streams[0].Set(sender.block.samples[0].data(), 0, 128, 1, false);
        sender.block.streams[1].Set(sender.block.samples[1].data(), 0, 128, 1, false);
        // Cleared first so that each block carries exactly one note instead of collecting those of
        // the blocks before.
        sender.midi.Clear();
        sender.midi.AddEvent(Note(70, 3.0));
        // Read before sending, so that a pass caused by this block is noticed even if it ends
        // before the wait begins. The result of the wait is ignored because early blocks may cause
        // no pass until playback starts; the firm demand is the 20 passes after the loop.
        const int before = callback.calls.load();
        sender.Process(true);
        WaitFor([&] { return callback.calls.load() > before; });
        reader.Drain(*second.GetChannel());
    }
    ASSERT_TRUE(WaitFor([&] { return callback.calls.load() >= 20; }));
    {
        // The worker may still be inside a pass, so the vectors are read under the lock. The loop
        // below starts at 1 because the first pass may have another length than the sent block.
        std::lock_guard guard(callback.lock);
        // After playback starts the engine runs once per sent block.
        for (std::size_t i = 1; i < callback.frameCounts.size(); ++i)
            EXPECT_EQ(callback.frameCounts[i], 128) << i;
        ASSERT_FALSE(callback.received.empty());
        EXPECT_EQ(callback.received[0], 70);
        ASSERT_EQ(callback.firstSample.size(), 1u);
        EXPECT_GT(callback.firstSample[0], 0.0f);
    }

    // The engine's outputs went on to the second server, with its MIDI.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            // Drained on each attempt, because the data arrives over time and the condition needs
            // more than 512 samples in the first channel.
            reader.Drain(*second.GetChannel());
            return second.GetChannel()->GetClientName() == "Session Under Test" && !reader.received.empty() &&
                   reader.received[0].size() > 512;
        }));
    // The sender sends note 70 and the callback 90, so counting 90 proves that the engine's own
    // MIDI went on to the second server.
    int notes = 0;
    for (int i = 0; i < reader.midi.GetCount(); ++i)
        notes += reader.midi.GetAllEvents().GetAt(i).GetData()[1] == 90 ? 1 : 0;
    EXPECT_GT(notes, 0);
    bool audible = false;
    for (float sample : reader.received[1])
        audible |= sample != 0.0f;
    EXPECT_TRUE(audible);

    // The callback is declared after the session and is therefore destroyed before it, so the
    // session has to stop calling it first.
    EXPECT_TRUE(session->Stop());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(session->IsRunning());
}

TEST(NetworkAudioSession, APortHeldByAnotherReceiverOrAHostNobodyKnowsDoNotStart)
{
    // Stays alive for the whole test and so holds its port while the row with the taken port runs.
    ThreadedTCPAudioMIDIServer other("localhost", 0, 48000.0);
    ASSERT_TRUE(other.Start());
    struct SCase
    {
        const char* what;
        bool portTaken;
        const char* host; // null: the local machine
        bool starts;
    };
    // One obstacle at a time, with a working row beside each. The .invalid ending is reserved and
    // never names a real host, so that lookup fails on any network.
    const SCase cases[] = {
        {"a free port, sending locally", false, nullptr, true},
        {"the port of another receiver", true, nullptr, false},
        {"a host that cannot be found", false, "no-such-host.invalid", false},
        {"a host that resolves", false, "localhost", true},
    };
    for (const SCase& c : cases)
    {
        CNetworkAudioDevice device;
        device.SetServerPort(c.portTaken ? other.GetBoundPort() : UnusedPort());
        device.SetClientPort(UnusedPort());
        // A null host means sending to the local machine; otherwise the local switch is off and
        // the name set below is used.
        device.SetClientLocal(c.host == nullptr);
        if (c.host != nullptr)
            device.SetClientHostName(c.host);
        std::unique_ptr<IAudioSession> session(device.OpenSession(48000.0, 256, 2, 2));
        ASSERT_NE(session, nullptr) << c.what;
        EXPECT_EQ(session->Start(), c.starts) << c.what;
        EXPECT_EQ(device.IsOpen(), c.starts) << c.what;
        // The reason names what is in the way and the setting that clears it.
        auto* report = dynamic_cast<IAudioSessionStartReport*>(session.get());
        // The reason for a failed start is offered through an interface of its own, which the
        // session must implement besides the audio one. After a successful start the text is
        // empty.
        ASSERT_NE(report, nullptr) << c.what;
        const std::string why = report->GetStartFailure();
        if (c.starts)
            EXPECT_EQ(why, "") << c.what;
        else if (c.portTaken)
        {
            // The message must give the port that is taken, the setting's label, and the device's
            // client port in brackets, so all three have to survive a change of wording.
            EXPECT_NE(why.find("port " + std::to_string(device.GetServerPort())), std::string::npos) << why;
            EXPECT_NE(why.find("Rcv Port"), std::string::npos) << why;
            EXPECT_NE(why.find("(" + std::to_string(device.GetClientPort()) + ")"), std::string::npos) << why;
        }
        else
            EXPECT_NE(why.find(std::string("\"") + c.host + "\""), std::string::npos) << why;
        session->Stop();
    }
}

TEST(NetworkAudioSession, OutputsAndSendFilterFollowTheDevice)
{
    struct SCase
    {
        bool outputDevice;
        bool clientEnabled;
        int outputs;
        bool filter;
    };
    // Outputs and send filter need both an output device and an enabled client. Taking away either
    // one gives 0 outputs and no filter, yet the session still starts and receives.
    const SCase cases[] = {{true, true, 2, true}, {true, false, 0, false}, {false, true, 0, false}};
    for (const SCase& c : cases)
    {
        CNetworkAudioDevice device;
        device.SetServerPort(UnusedPort());
        // Nothing in this test listens on the client port. Start must succeed all the same, and
        // the filter must exist even without a receiver.
        device.SetClientPort(UnusedPort());
        device.SetClientEnabled(c.clientEnabled);
        // Built directly instead of through the device, because HasSendFilter and GetServerPort
        // are asked of the concrete class.
        CNetworkAudioSession session(&device, c.outputDevice ? &device : nullptr, 2, 2, 48000.0, 256);
        EXPECT_EQ(session.GetOutputChannelsCount(), c.outputs);
        ASSERT_TRUE(session.Start());
        EXPECT_EQ(session.HasSendFilter(), c.filter);
        EXPECT_EQ(session.GetServerPort(), device.GetServerPort());
    }
    // A port already taken leaves the session stopped and the device closed.
    CNetworkAudioDevice device;
    device.SetServerPort(UnusedPort());
    CNetworkAudioSession first(&device, &device, 1, 1, 48000.0, 256);
    ASSERT_TRUE(first.Start());
    CNetworkAudioDevice clash;
    // The first session is still running and holds this port, which is what makes the second start
    // fail.
    clash.SetServerPort(device.GetServerPort());
    CNetworkAudioSession second(&clash, &clash, 1, 1, 48000.0, 256);
    EXPECT_FALSE(second.Start());
    EXPECT_FALSE(clash.IsOpen());
}

// Counts the frames the engine saw with sound and with silence at its inputs.
class CSilenceCounter : public IAudioIOCallback
{
public:
    bool Process(Orvel::Core::IVector<Orvel::Audio::DSP::IAudioStream>& inputs,
                 Orvel::Core::IVector<Orvel::Audio::DSP::IAudioStream>&, int frames,
                 const CAudioIOTimeInfo*) override
    {
        // A pass is counted whole: one nonzero sample in any channel adds all its frames to the
        // sound counter. With 128 frames, a single such sample gives 128 frames of sound and none
        // of silence.
        bool sound = false;
        for (int c = 0; c < inputs.GetCount(); ++c)
            for (int i = 0; i < frames; ++i)
                sound |= inputs.GetAt(c).GetConstBuffer()[i] != 0.0f;
        (sound ? soundFrames : silentFrames).fetch_add(frames);
        return true;
    }
    int GetLatency() override { return 0; }

    std::atomic<int> soundFrames = 0;
    std::atomic<int> silentFrames = 0;
};

// When the sender goes, the engine runs seconds of silence (meters fall, tails
// end) and the session lets its own connection to the receiver go: it closes
// first, so its socket never waits in CLOSE-WAIT for a receiver that gave up.
TEST(NetworkAudioSession, WhenTheSenderLeavesSilenceRunsAndTheSendConnectionIsClosedFromThisSide)
{
    ThreadedTCPAudioMIDIServer receiver("localhost", 0, 48000.0);
    receiver.GetChannel()->Configure(2, 1 << 16);
    receiver.GetChannel()->SetOverflowFactor(1000.0);
    ASSERT_TRUE(receiver.Start());
    receiver.Enable();
    // Kept for the socket checks at the end, which find the connection by the receiver's port.
    const int receiverPort = receiver.GetBoundPort();

    CNetworkAudioDevice device;
    device.SetServerPort(UnusedPort());
    device.SetClientPort(receiverPort);
    std::unique_ptr<IAudioSession> session(device.OpenSession(48000.0, 512, 2, 2));
    CSilenceCounter callback;
    session->SetIOCallback(&callback);
    ASSERT_TRUE(session->Start());
    {
        // The enclosing block sets the moment of departure: its end destroys the sender and begins
        // the situation under test.
        SSender sender(2, 128, true);
        sender.Private(Orvel::Audio::DSP::Filters::CNetworkClientFilter::kOfflineSupport, 1.0);
        sender.Target(device.GetServerPort(), 1);
        ASSERT_TRUE(sender.filter.IsConnected());
        for (int b = 0; b < 40; ++b)
        {
            for (int c = 0; c < 2; ++c)
            {
                // Every sample is nonzero, so a pass that holds any of this data counts as sound.
                sender.block.samples[c].assign(128, 0.5f);
                sender.block.streams[c].Set(sender.block.samples[c].data(), 0, 128, 1, false);
            }
            sender.Process(true);
        }
        // Both conditions must hold before the sender goes. Otherwise the later checks for silence
        // and a closed connection could pass without a stream ever having run.
        ASSERT_TRUE(WaitFor([&] { return callback.soundFrames.load() > 0 && receiver.GetChannel()->IsConnected(); }))
            << "the stream went through the session to the receiver";
    } // the sender goes; its connection closes

    // The tail in frames at the session's rate; a tail of 2 seconds, for example, would be 96000.
    // The counter also includes silence from before the stream, so the check is for at least this
    // many.
    const int tail = static_cast<int>(CNetworkAudioSession::kSilentTailSeconds * 48000.0);
    EXPECT_TRUE(WaitFor([&] { return callback.silentFrames.load() >= tail; })) << callback.silentFrames.load();
    EXPECT_TRUE(WaitFor([&] { return !receiver.GetChannel()->IsConnected(); }));
    // In TCP the side whose peer closes first enters CLOSE-WAIT, so the states of the sockets
    // towards the receiver's port show which end let go first.
    EXPECT_TRUE(WaitFor([&] { return Orvel::Tests::ClosedFromThisSide(receiverPort); }))
        << "the session closed its end first";
    EXPECT_EQ(Orvel::Tests::SocketStatesTowards(receiverPort).count(Orvel::Tests::kTcpCloseWait), 0u);
    EXPECT_TRUE(session->Stop());
}

// Restarting while a sender streams never leaves the worker on a deleted
// server or filter (the sanitizer build would report it).
TEST(NetworkAudioSession, StartWhileBlocksArriveIsSafe)
{
    CNetworkAudioDevice device;
    device.SetServerPort(UnusedPort());
    device.SetClientPort(UnusedPort());
    std::unique_ptr<IAudioSession> session(device.OpenSession(48000.0, 64, 1, 1));
    CNetworkMIDIDevice midi(device);
    std::unique_ptr<CNetworkMIDISession> midiIn(
        dynamic_cast<CNetworkMIDISession*>(midi.OpenInput(64, nullptr)));
    std::unique_ptr<CNetworkMIDISession> midiOut(
        dynamic_cast<CNetworkMIDISession*>(midi.OpenOutput(64, nullptr, 0.0)));
    CPassThrough callback(*midiIn, *midiOut);
    // Each pass takes at least 3 ms while the sender pauses 0.5 ms between blocks, so a restart is
    // likely to meet the worker in the middle of a pass.
    callback.delayMs = 3;
    session->SetIOCallback(&callback);
    ASSERT_TRUE(session->Start());

    std::atomic<bool> streaming = true;
    std::thread sender(
        [&]
        {
            // Created and destroyed on this thread, so the sender and its connection are gone once
            // the thread has been joined.
            SSender s(1, 64, false);
            s.Target(device.GetServerPort(), 0);
            s.block.samples[0].assign(64, 0.25f);
            while (streaming.load())
            {
                s.Process(false);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    WaitFor([&] { return callback.calls.load() > 0; });
    for (int i = 0; i < 10; ++i)
    {
        const int before = callback.calls.load();
        // Waiting for a new pass before each restart lets the stream recover, so that Start meets
        // a working session and not one still idle from the last restart.
        WaitFor([&] { return callback.calls.load() > before; });
        EXPECT_TRUE(session->Start());
    }
    // The thread uses the flag and the device by reference, so it is told to end and joined before
    // the session stops and the locals go out of scope.
    streaming.store(false);
    sender.join();
    EXPECT_TRUE(session->Stop());
    EXPECT_GT(callback.calls.load(), 0);
}

} // namespace
