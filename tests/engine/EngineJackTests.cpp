// The engine on a real device: the JACK server with the dummy driver that
// scripts/test starts (48 kHz, 256 frames, two capture and two playback
// ports), reached through PortAudio, with a libjack probe client in place of
// the sound card. Skips with the reason when no server answers.

#include "audioio/devices/AudioMIDISystems.h"
#include "audioio/devices/JackLibraryLayer.h"
#include "core/objects/MessageLog.h"
#include "engine/AudioMIDIEngine.h"
#include "engine/DummyAudioSession.h"
#include "tests/common/JackClientPorts.h"
#include "tests/common/WaitFor.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/JackProbe.h"
#include "tests/engine/JackRefusals.h"

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <pa_jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Orvel;
using Orvel::Tests::CEventCounter;
using Orvel::Tests::CJackProbe;
using Orvel::Tests::WaitFor;

constexpr const char* kJackHostApi = "JACK Audio Connection Kit";

bool JackListsADevice()
{
    // A client name of this process's own, so that the probe finds the engine's
    // ports among those of other tests that share the server.
    static const std::string clientName = "orvel-engine-test-" + std::to_string(getpid());
    PaJack_SetClientName(clientName.c_str());
    Audio::IO::IAudioSystem& system = Audio::GetAudioSystem();
    if (!system.Init())
        return false;
    auto& subSystems = system.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
    {
        const char* name = subSystems.GetAt(i).GetName();
        if (name != nullptr && std::strcmp(name, kJackHostApi) == 0)
            return subSystems.GetAt(i).GetDevices().GetCount() > 0;
    }
    return false;
}

// A run that started a server for the tests (JACK_DEFAULT_SERVER) fails when it does not
// answer, rather than passing with its JACK tests skipped.
#define REQUIRE_JACK()                                                                                       \
    if (!JackListsADevice() && std::getenv("JACK_DEFAULT_SERVER") != nullptr)                                \
        FAIL() << "the JACK server '" << std::getenv("JACK_DEFAULT_SERVER") << "' does not answer";          \
    if (!JackListsADevice())                                                                                 \
        GTEST_SKIP()                                                                                         \
            << "no JACK server answers (scripts/test starts 'jackd --no-realtime -d dummy'; server name "    \
               "from JACK_DEFAULT_SERVER)";

// out k = in k, counting the frames it processed.
class CPassThrough : public Tests::CEngineTestProcessor
{
public:
    CPassThrough() : CEngineTestProcessor(2, 2)
    {
        SetBlock(
            [this](Audio::Plugin::CAudioProcessData& block)
            {
                for (int k = 0; k < 2; ++k)
                {
                    const Audio::DSP::IAudioStream& in = block.inputs->GetAt(k);
                    float* out = block.outputs->GetAt(k).GetBuffer();
                    for (int i = 0; i < block.sampleCount; ++i)
                        out[i] = in.GetConstBuffer()[i * in.GetStride()];
                }
                frames.fetch_add(block.sampleCount);
            });
    }
    std::atomic<long long> frames{0};
};

// The engine's JACK client, as the server named it.
std::string EngineClient()
{
    const char* name = nullptr;
    return PaJack_GetClientName(&name) == paNoError && name != nullptr ? name : "";
}

// What the server does for the engine (a cycle, a connection, a client's ports) can
// take many seconds on a loaded machine.
constexpr auto kJackWait = std::chrono::seconds(60);

bool Records(CJackProbe& probe, int port, float value)
{
    return WaitFor([&] { return probe.GetMin(port) == value && probe.GetMax(port) == value; }, kJackWait);
}

TEST(EngineJack, PassThroughMapsSumsAndSilencesThePortsOfTheProbe)
{
    REQUIRE_JACK();
    const float feed[] = {0.25f, 0.5f};
    CJackProbe probe(feed);
    ASSERT_TRUE(probe.IsOpen());

    CPassThrough processor;
    Audio::Engine::CAudioMIDIEngine engine;
    engine.AttachProcessor(&processor);
    engine.Init();
    engine.SetSubSystemName(kJackHostApi);
    engine.SetInputDeviceName("system");
    engine.SetOutputDeviceName("system");
    engine.SetSampleRate(48000.0);
    // Device input 2 to processor input 0, processor output 0 to device output 1.
    engine.SetInputChannelMap(0, 1);
    engine.SetInputChannelMap(1, 0);
    engine.SetOutputChannelMap(1, -1);
    engine.OpenSession(false);
    ASSERT_NE(engine.GetSession(), nullptr);
    ASSERT_EQ(dynamic_cast<Audio::Engine::CDummyAudioSession*>(engine.GetSession()), nullptr);
    EXPECT_EQ(engine.GetSession()->GetInputChannelsCount(), 2);
    EXPECT_EQ(engine.GetSession()->GetOutputChannelsCount(), 1);
    engine.Start();
    ASSERT_TRUE(engine.IsSessionRunning());
    ASSERT_FALSE(EngineClient().empty());
    ASSERT_TRUE(probe.ConnectTo(EngineClient()));
    EXPECT_TRUE(Records(probe, 0, 0.5f))
        << "device output 1 plays device input 2; recorded " << probe.GetMin(0) << ".." << probe.GetMax(0);

    // Both processor outputs on device output 2: summed there, device output 1 silent.
    engine.SetOutputChannelMap(0, 1);
    engine.SetOutputChannelMap(1, 1);
    ASSERT_TRUE(engine.IsSessionRunning()) << "the reopened session runs again";
    EXPECT_EQ(engine.GetSession()->GetOutputChannelsCount(), 2);
    ASSERT_TRUE(probe.ConnectTo(EngineClient()));
    EXPECT_TRUE(Records(probe, 1, 0.75f)) << probe.GetMin(1) << ".." << probe.GetMax(1);
    EXPECT_TRUE(Records(probe, 0, 0.0f)) << probe.GetMin(0) << ".." << probe.GetMax(0);

    // The transport moved by exactly the frames processed.
    engine.Stop();
    const long long processed = processor.frames.load();
    EXPECT_GT(processed, 0);
    EXPECT_EQ(engine.GetTransportControl().GetPosition(), processed);

    EXPECT_FALSE(probe.PortsOf(EngineClient(), 0).empty());
    engine.CloseSession();
    EXPECT_TRUE(WaitFor([&] { return probe.PortsOf(EngineClient(), 0).empty(); }, kJackWait))
        << "the engine's ports are gone";
}

TEST(EngineJack, RestartsKeepOnePortNamePerChannelAndTheUsersConnections)
{
    REQUIRE_JACK();
    const float feed[] = {0.25f, 0.5f};
    CJackProbe probe(feed);
    ASSERT_TRUE(probe.IsOpen());
    CPassThrough processor;
    Audio::Engine::CAudioMIDIEngine engine;
    engine.AttachProcessor(&processor);
    engine.Init();
    engine.SetSubSystemName(kJackHostApi);
    engine.SetSampleRate(48000.0);
    engine.OpenSession(false);
    engine.Start();
    ASSERT_TRUE(engine.IsSessionRunning());
    const std::string client = EngineClient();
    ASSERT_FALSE(client.empty());
    const std::vector<std::string> inputs = {client + ":in_1", client + ":in_2"};
    const std::vector<std::string> outputs = {client + ":out_1", client + ":out_2"};
    ASSERT_TRUE(probe.ConnectTo(client));
    ASSERT_TRUE(Records(probe, 1, 0.5f));

    // Each of these reopens the session; the probe is never connected again.
    const std::function<void()> restarts[] = {
        [&] { engine.SetSampleRate(96000.0); }, // refused by the server: stays at its rate
        [&] { engine.SetBufferSize(1024); },    // refused too: the server's period stays
        [&] {                                   // "Restart Audio Engine", twice
            engine.Stop();
            engine.OpenSession(false);
            engine.Start();
        },
        [&]
        {
            engine.Stop();
            engine.OpenSession(true);
            engine.Start();
        },
    };
    for (std::size_t k = 0; k < std::size(restarts); ++k)
    {
        restarts[k]();
        ASSERT_TRUE(engine.IsSessionRunning()) << k;
        EXPECT_EQ(EngineClient(), client) << k << ": the client name stays";
        EXPECT_EQ(probe.PortsOf(client, JackPortIsInput), inputs) << k;
        EXPECT_EQ(probe.PortsOf(client, JackPortIsOutput), outputs) << k;
        EXPECT_TRUE(Records(probe, 1, 0.5f))
            << k << ": the connections came back; recorded " << probe.GetMin(1) << ".." << probe.GetMax(1);
    }
    engine.CloseSession();
}

TEST(EngineJack, AFreshEngineRunsOnJackAtTheServersRate)
{
    REQUIRE_JACK();
    CPassThrough processor;
    Audio::Engine::CAudioMIDIEngine engine;
    CoreUtilities::CMemMessageLog log;
    engine.SetMessageLog(&log);
    CEventCounter rateChanged;
    engine.GetSampleRateChangedEvent().Connect(&rateChanged);
    engine.AttachProcessor(&processor);
    engine.Init();
    EXPECT_DOUBLE_EQ(engine.GetSampleRate(), 44100.0);
    engine.OpenSession(false);
    ASSERT_NE(engine.GetSession(), nullptr);
    EXPECT_EQ(dynamic_cast<Audio::Engine::CDummyAudioSession*>(engine.GetSession()), nullptr)
        << "the Linux default is JACK while its server runs";
    EXPECT_DOUBLE_EQ(engine.GetSession()->GetSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(engine.GetSampleRate(), 48000.0) << "the server's rate is adopted";
    EXPECT_EQ(rateChanged.count, 1);
    EXPECT_DOUBLE_EQ(processor.lastRate, 48000.0);
    EXPECT_STREQ(engine.GetSubSystemName(), "JACK Audio Connection Kit") << "the settings name what runs";
    EXPECT_STREQ(engine.GetInputDeviceName(), "Input");
    for (int i = 0; i < log.GetCount(); ++i)
        EXPECT_EQ(std::string(log.GetText(i)).find("does not run at"), std::string::npos)
            << "nobody chose the default rate: " << log.GetText(i);
    engine.Start();
    EXPECT_TRUE(WaitFor([&] { return processor.frames.load() >= 48000 / 10; }, kJackWait));
    engine.CloseSession();
    engine.GetSampleRateChangedEvent().Disconnect(&rateChanged);
}

// PortAudio lists JACK's clients as devices when it starts: it starts again to see
// the probes that a test opened. The clients' places in that list, -1 for one not there.
std::vector<int> RelistJackDevices(const std::vector<std::string>& clients)
{
    std::vector<int> places(clients.size(), -1);
    Audio::IO::IAudioSystem& system = Audio::GetAudioSystem();
    system.Terminate();
    if (!system.Init())
        return places;
    auto& subSystems = system.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
        if (const char* name = subSystems.GetAt(i).GetName();
            name != nullptr && std::strcmp(name, kJackHostApi) == 0)
        {
            auto& devices = subSystems.GetAt(i).GetDevices();
            for (int d = 0; d < devices.GetCount(); ++d)
                for (std::size_t k = 0; k < clients.size(); ++k)
                    if (const char* device = devices.GetAt(d).GetName();
                        device != nullptr && clients[k] == device)
                        places[k] = d;
        }
    return places;
}

int JackSubSystemIndex()
{
    auto& subSystems = Audio::GetAudioSystem().GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
        if (const char* name = subSystems.GetAt(i).GetName();
            name != nullptr && std::strcmp(name, kJackHostApi) == 0)
            return i;
    return -1;
}

// The engine's two inputs and two outputs, as the probe finds them connected.
struct SEngineConnections
{
    std::vector<std::string> in1, in2, out1, out2;
    bool operator==(const SEngineConnections& other) const
    {
        return in1 == other.in1 && in2 == other.in2 && out1 == other.out1 && out2 == other.out2;
    }
};

std::ostream& operator<<(std::ostream& out, const SEngineConnections& c)
{
    const auto list = [&](const char* port, const std::vector<std::string>& names)
    {
        out << port << ": {";
        for (const std::string& name : names)
            out << " " << name;
        out << " } ";
    };
    list("in_1", c.in1);
    list("in_2", c.in2);
    list("out_1", c.out1);
    list("out_2", c.out2);
    return out;
}

SEngineConnections ConnectionsOf(const CJackProbe& probe, const std::string& client)
{
    return {probe.ConnectionsOf(client + ":in_1"), probe.ConnectionsOf(client + ":in_2"),
            probe.ConnectionsOf(client + ":out_1"), probe.ConnectionsOf(client + ":out_2")};
}

// What a failed wait on the connections shows: them, and the ports the client has
// under the name the engine has now (a port or client renamed tells apart from a
// connection lost).
std::string Described(const CJackProbe& probe, const std::string& client)
{
    std::ostringstream out;
    out << ConnectionsOf(probe, client) << "; the ports of " << client << ":";
    for (const std::string& port : probe.PortsOf(client, 0))
        out << " " << port;
    out << "; the engine's client now: " << EngineClient();
    return out.str();
}

// Another client sees a connection once the server has run a cycle with it.
bool Shows(const CJackProbe& probe, const std::string& client, const SEngineConnections& expected)
{
    return WaitFor([&] { return ConnectionsOf(probe, client) == expected; }, kJackWait);
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// An engine on JACK with two probe clients to choose as its device, the first chosen
// and running, and connections made by hand to ports of neither.
class CEngineOnTwoDevices
{
public:
    CEngineOnTwoDevices(const char* firstName, const char* secondName)
        : first(kFeed, firstName), second(kFeed, secondName), a(first.GetName()), b(second.GetName())
    {
    }
    ::testing::AssertionResult Start()
    {
        if (!first.IsOpen() || !second.IsOpen())
            return ::testing::AssertionFailure() << "a probe client did not open";
        const std::vector<int> places = RelistJackDevices({a, b});
        deviceA = places[0];
        deviceB = places[1];
        if (deviceA < 0 || deviceB < 0)
            return ::testing::AssertionFailure() << a << " or " << b << " is not listed as a JACK device";
        engine.AttachProcessor(&processor);
        engine.Init();
        engine.SetSampleRate(48000.0);
        engine.SetSubSystemIndex(JackSubSystemIndex());
        Choose(deviceA);
        engine.OpenSession(false);
        engine.Start();
        if (!engine.IsSessionRunning())
            return ::testing::AssertionFailure() << "the engine does not run on " << a;
        client = EngineClient();
        return ::testing::AssertionSuccess();
    }
    void Choose(int device)
    {
        engine.SetInputDeviceIndex(device);
        engine.SetOutputDeviceIndex(device);
    }
    // The engine's ports on `device` alone.
    SEngineConnections On(const std::string& device) const
    {
        return {{device + ":feed_1"}, {device + ":feed_2"}, {device + ":record_1"}, {device + ":record_2"}};
    }
    // Made by hand: system:capture_1 into in_2, out_1 to system:playback_2.
    bool ConnectByHand()
    {
        return first.Connect("system:capture_1", client + ":in_2") &&
               first.Connect(client + ":out_1", "system:playback_2");
    }
    bool DisconnectByHand()
    {
        return first.Disconnect("system:capture_1", client + ":in_2") &&
               first.Disconnect(client + ":out_1", "system:playback_2");
    }
    SEngineConnections WithHandMade(const std::string& device) const
    {
        return {{device + ":feed_1"},
                Sorted({device + ":feed_2", "system:capture_1"}),
                Sorted({device + ":record_1", "system:playback_2"}),
                {device + ":record_2"}};
    }

    static constexpr float kFeed[] = {0.25f, 0.5f};
    CJackProbe first;
    CJackProbe second;
    const std::string a;
    const std::string b;
    int deviceA = -1;
    int deviceB = -1;
    CPassThrough processor;
    Audio::Engine::CAudioMIDIEngine engine;
    std::string client;
};

// Choosing another program's client as the device connects the engine to that
// client's ports in place of the previous device's: the previous choice's
// connections go (with the README's route, Tidewell's outputs left on Gritbox's
// inputs beside the capture ports made a feedback loop), and connections made by
// hand to other ports stay through every change.
TEST(EngineJack, ChoosingAnotherClientUndoesThePreviousChoicesConnectionsAndKeepsTheHandMadeOnes)
{
    REQUIRE_JACK();
    CEngineOnTwoDevices devices("orvel-device-a", "orvel-device-b");
    ASSERT_TRUE(devices.Start());
    const CJackProbe& first = devices.first;
    Audio::Engine::CAudioMIDIEngine& engine = devices.engine;
    const std::string& client = devices.client;
    const std::string& a = devices.a;
    const std::string& b = devices.b;
    EXPECT_TRUE(Shows(first, client, devices.On(a)))
        << "the engine connects itself to the chosen client: " << Described(first, client);

    // By hand, to ports of a client that is not the device.
    ASSERT_TRUE(devices.ConnectByHand());
    ASSERT_TRUE(Shows(first, client, devices.WithHandMade(a))) << Described(first, client);

    devices.Choose(devices.deviceB);
    ASSERT_TRUE(engine.IsSessionRunning());
    EXPECT_TRUE(Shows(first, client, devices.WithHandMade(b)))
        << "on " << b << ", nothing of " << a << " is left: " << Described(first, client);
    devices.Choose(devices.deviceA);
    ASSERT_TRUE(engine.IsSessionRunning());
    EXPECT_TRUE(Shows(first, client, devices.WithHandMade(a)))
        << "back on " << a << ": " << Described(first, client);

    // A restart on the same device keeps it all too.
    engine.Stop();
    engine.OpenSession(false);
    engine.Start();
    EXPECT_TRUE(Shows(first, client, devices.WithHandMade(a)))
        << "after a restart: " << Described(first, client);

    // Undone by hand, they are not made again.
    ASSERT_TRUE(devices.DisconnectByHand());
    ASSERT_TRUE(Shows(first, client, devices.On(a))) << Described(first, client);
    devices.Choose(devices.deviceB);
    // The server shows B's connections before A is chosen again (on a loaded machine it
    // can take seconds): the change back learns what B made from that view.
    ASSERT_TRUE(Shows(first, client, devices.On(b))) << Described(first, client);
    devices.Choose(devices.deviceA);
    EXPECT_TRUE(Shows(first, client, devices.On(a))) << Described(first, client);
    engine.CloseSession();
}

// A server may turn a client away for a moment (on a loaded machine libjack gives up
// waiting for it, or the server's socket does not take the connection): the engine's
// helper clients, which read and make the connections around a device change, try
// again, so the change keeps the connections made by hand, and a server that still runs
// is no lost server.
TEST(EngineJack, ClientsTurnedAwayForAMomentCostNoneOfTheUsersConnections)
{
    REQUIRE_JACK();
    CEngineOnTwoDevices devices("orvel-refused-a", "orvel-refused-b");
    ASSERT_TRUE(devices.Start());
    const CJackProbe& first = devices.first;
    const std::string& client = devices.client;
    ASSERT_TRUE(devices.ConnectByHand());
    ASSERT_TRUE(Shows(first, client, devices.WithHandMade(devices.a))) << Described(first, client);

    // Reading the connections before the change, and making them again after it, each
    // meet a refusal or two, of either kind.
    const jack_status_t kRefusals[] = {jack_status_t(JackFailure | JackServerError),
                                       jack_status_t(JackFailure | JackServerFailed)};
    for (const jack_status_t refusal : kRefusals)
        for (const int device : {devices.deviceB, devices.deviceA})
        {
            SCOPED_TRACE("refused with status " + std::to_string(int(refusal)));
            Tests::RefuseJackClients("orvel-port-names", 3, refusal);
            devices.Choose(device);
            EXPECT_EQ(Tests::RefusedJackClients(), 3);
            ASSERT_FALSE(Audio::IO::IsJackLostThisRun()) << "a refused open was taken for a lost server";
            ASSERT_TRUE(devices.engine.IsSessionRunning());
            const std::string& name = device == devices.deviceA ? devices.a : devices.b;
            EXPECT_TRUE(Shows(first, client, devices.WithHandMade(name)))
                << "on " << name << ": " << Described(first, client);
        }
    Tests::RefuseJackClients("", 0);
    // Undone by hand, they are not made again for the tests after this one.
    ASSERT_TRUE(devices.DisconnectByHand());
    ASSERT_TRUE(Shows(first, client, devices.On(devices.a))) << Described(first, client);
    devices.engine.CloseSession();
}

// A driver switch and back, and restarts, undo only what the engine made itself: the
// user's own connections and the device connections the user undid stay as the user
// left them. Coming back, the preferences choose the driver type first and then the
// input and the output one at a time, so that a stream of inputs alone runs between.
TEST(EngineJack, DriverSwitchesAndRestartsKeepTheUsersConnectionsAndRemovals)
{
    REQUIRE_JACK();
    const float feed[] = {0.25f, 0.5f};
    CJackProbe probe(feed, "orvel-switch-device");
    ASSERT_TRUE(probe.IsOpen());
    const std::string device = probe.GetName();
    const int place = RelistJackDevices({device})[0];
    ASSERT_GE(place, 0) << device << " is not listed as a JACK device";
    const int jack = JackSubSystemIndex();

    CPassThrough processor;
    Audio::Engine::CAudioMIDIEngine engine;
    engine.AttachProcessor(&processor);
    engine.Init();
    engine.SetSampleRate(48000.0);
    engine.SetSubSystemIndex(jack);
    engine.SetInputDeviceIndex(place);
    engine.SetOutputDeviceIndex(place);
    engine.OpenSession(false);
    engine.Start();
    ASSERT_TRUE(engine.IsSessionRunning());
    const std::string client = EngineClient();
    const SEngineConnections made{
        {device + ":feed_1"}, {device + ":feed_2"}, {device + ":record_1"}, {device + ":record_2"}};
    ASSERT_TRUE(Shows(probe, client, made)) << Described(probe, client);

    // The README's route by hand, and one of the device's connections undone.
    ASSERT_TRUE(probe.Connect(client + ":out_1", "system:playback_1"));
    ASSERT_TRUE(probe.Connect(client + ":out_2", "system:playback_2"));
    ASSERT_TRUE(probe.Disconnect(device + ":feed_1", client + ":in_1"));
    const SEngineConnections users{{},
                                   {device + ":feed_2"},
                                   Sorted({device + ":record_1", "system:playback_1"}),
                                   Sorted({device + ":record_2", "system:playback_2"})};
    ASSERT_TRUE(Shows(probe, client, users)) << Described(probe, client);

    const struct
    {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"another driver type and back",
         [&]
         {
             engine.SetSubSystemIndex(-1);
             ASSERT_TRUE(engine.IsOnDummySession());
             engine.SetSubSystemIndex(jack);
             engine.SetInputDeviceIndex(place);
             engine.SetOutputDeviceIndex(place);
         }},
        {"a restart",
         [&]
         {
             engine.OpenSession(false);
             engine.Start();
         }},
        {"a device reset", [&] { engine.RestartAfterReset(); }},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.change);
        for (int round = 0; round < 2; ++round)
        {
            c.make();
            ASSERT_TRUE(engine.IsSessionRunning());
            EXPECT_TRUE(Shows(probe, client, users)) << Described(probe, client);
        }
    }

    // Made again by hand, the device's connection is the user's again and stays.
    ASSERT_TRUE(probe.Connect(device + ":feed_1", client + ":in_1"));
    const SEngineConnections restored{{device + ":feed_1"}, users.in2, users.out1, users.out2};
    ASSERT_TRUE(Shows(probe, client, restored)) << Described(probe, client);
    changes[0].make();
    EXPECT_TRUE(Shows(probe, client, restored)) << Described(probe, client);
    // Undone by hand, the route is not made again for the tests after this one.
    ASSERT_TRUE(probe.Disconnect(client + ":out_1", "system:playback_1"));
    ASSERT_TRUE(probe.Disconnect(client + ":out_2", "system:playback_2"));
    ASSERT_TRUE(Shows(probe, client, made)) << Described(probe, client);
    engine.CloseSession();
}

// The figure is JACK's own for the path, as `jack_lsp -l` prints it: the capture latency
// of the ports that feed the engine's inputs plus the playback latency of the ports its
// outputs play into, nothing added (the playback latency counts the cycle the engine
// works in already), whatever the device: the system's ports or another client's (whose
// ports have no latency of their own, which PortAudio's figure wrapped round to 2^32
// frames). No device running, no figure.
TEST(EngineJack, TheLatencyFigureIsJacksOwnForThePortsPathAndIsNoneWithoutARunningDevice)
{
    REQUIRE_JACK();
    const float feed[] = {0.25f, 0.5f};
    CJackProbe other(feed, "orvel-latency-source");
    ASSERT_TRUE(other.IsOpen());
    const std::vector<int> places = RelistJackDevices({other.GetName(), "system"});
    const int otherDevice = places[0];
    const int systemDevice = places[1];
    ASSERT_GE(otherDevice, 0);
    ASSERT_GE(systemDevice, 0);

    CPassThrough processor;
    Audio::Engine::CAudioMIDIEngine engine;
    engine.AttachProcessor(&processor);
    engine.Init();
    EXPECT_LT(engine.GetEstimatedIOLatency(), 0.0) << "no session";
    engine.SetSampleRate(48000.0);
    engine.SetSubSystemIndex(JackSubSystemIndex());
    engine.SetInputDeviceIndex(systemDevice);
    engine.SetOutputDeviceIndex(systemDevice);
    engine.OpenSession(false);
    EXPECT_LT(engine.GetEstimatedIOLatency(), 0.0) << "open, not running";
    engine.Start();
    ASSERT_TRUE(engine.IsSessionRunning());
    const double playback = double(Tests::JackLspLatency("system:playback_1", false));
    // The dummy driver gives its ports a period or more each way.
    ASSERT_GT(playback, 0.0) << "jack_lsp -l does not list system:playback_1";

    const struct
    {
        const char* device;
        int index;
        std::string feedingPort;
    } cases[] = {
        {"the system's ports", systemDevice, "system:capture_1"},
        {"another client's ports", otherDevice, other.GetName() + ":feed_1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.device);
        engine.SetInputDeviceIndex(c.index);
        ASSERT_TRUE(engine.IsSessionRunning());
        const double capture = double(Tests::JackLspLatency(c.feedingPort, true));
        ASSERT_GE(capture, 0.0) << "jack_lsp -l does not list " << c.feedingPort;
        const double expected = (capture + playback) / 48.0;
        // A loaded server may settle the ranges a moment after the connections changed.
        EXPECT_TRUE(WaitFor([&] { return std::fabs(engine.GetEstimatedIOLatency() - expected) < 1e-6; }))
            << engine.GetEstimatedIOLatency() << " ms, not " << expected;
    }

    engine.Stop();
    EXPECT_LT(engine.GetEstimatedIOLatency(), 0.0) << "stopped";
    engine.CloseSession();
}

} // namespace
