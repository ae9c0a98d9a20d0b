// The audio catalogue and sessions over the real PortAudio. The session tests
// need a JACK server (the test script starts one with its dummy driver, at
// 48 kHz with 256-frame periods) and skip with the reason when none answers.

#include "audioio/devices/JackClients.h"
#include "audioio/devices/JackPortNames.h"
#include "audioio/devices/JackServerWatch.h"
#include "audioio/devices/PortAudioSession.h"
#include "audioio/devices/PortAudioSystem.h"
#include "tests/common/PrivateJackServer.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pa_jack.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utf8.h>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using IOPortAudioImpl::CAudioSubSystem;
using IOPortAudioImpl::CAudioSystem;
using Orvel::Tests::StartJackServer;
using Orvel::Tests::WaitFor;

constexpr const char* kJackHostApi = "JACK Audio Connection Kit";

// The JACK sub-system and its first duplex device, or null.
IO::IAudioDevice* FindJackDevice(IO::IAudioSystem& system)
{
    auto& subSystems = system.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
    {
        const char* name = subSystems.GetAt(i).GetName();
        if (name == nullptr || std::strcmp(name, kJackHostApi) != 0)
            continue;
        auto& devices = subSystems.GetAt(i).GetDevices();
        for (int d = 0; d < devices.GetCount(); ++d)
            if (devices.GetAt(d).GetInputChannelsCount() >= 2 &&
                devices.GetAt(d).GetOutputChannelsCount() >= 2)
                return &devices.GetAt(d);
    }
    return nullptr;
}

#define REQUIRE_JACK(system, device)                                                                         \
    ASSERT_TRUE((system).Init()) << (system).GetLastError();                                                 \
    IO::IAudioDevice* device = FindJackDevice(system);                                                       \
    if (device == nullptr && std::getenv("JACK_DEFAULT_SERVER") != nullptr)                                  \
        FAIL() << "the JACK server '" << std::getenv("JACK_DEFAULT_SERVER") << "' does not answer";          \
    if (device == nullptr)                                                                                   \
        GTEST_SKIP()                                                                                         \
            << "no JACK server answers (scripts/test starts 'jackd --no-realtime -d dummy'; server "         \
               "name from JACK_DEFAULT_SERVER)";

// Records the stream times that the device hands over, and counts frames.
class CClockCallback : public IO::IAudioIOCallback
{
public:
    explicit CClockCallback(int failAfter = -1) : m_failAfter(failAfter) {}

    bool Process(Orvel::Core::IVector<DSP::IAudioStream>& inputs,
                 Orvel::Core::IVector<DSP::IAudioStream>& outputs, int frames,
                 const IO::CAudioIOTimeInfo* times) override
    {
        const int n = calls.load();
        if (n < kKept)
        {
            inputTimes[n] = times->inputTime;
            currentTimes[n] = times->currentTime;
            outputTimes[n] = times->outputTime;
            frameCounts[n] = frames;
            channels[n] = inputs.GetCount() * 10 + outputs.GetCount();
        }
        calls.store(n + 1);
        return m_failAfter < 0 || n + 1 < m_failAfter;
    }
    int GetLatency() override { return 0; }

    static constexpr int kKept = 64;
    std::atomic<int> calls{0};
    double inputTimes[kKept] = {};
    double currentTimes[kKept] = {};
    double outputTimes[kKept] = {};
    int frameCounts[kKept] = {};
    int channels[kKept] = {};

private:
    int m_failAfter;
};

TEST(PortAudioSystem, ListsHostApisAndDevicesInPortAudiosOrder)
{
    CAudioSystem system;
    ASSERT_TRUE(system.Init()) << system.GetLastError();
    ASSERT_EQ(system.GetSubSystems().GetCount(), Pa_GetHostApiCount());
    for (int i = 0; i < Pa_GetHostApiCount(); ++i)
    {
        IO::IAudioSubSystem& subSystem = system.GetSubSystems().GetAt(i);
        const PaHostApiInfo* info = Pa_GetHostApiInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(subSystem.GetName(), info->name);
        EXPECT_TRUE(subSystem.AllowsSeparateInputAndOutput());
        ASSERT_EQ(subSystem.GetDevices().GetCount(), info->deviceCount);
        for (int j = 0; j < info->deviceCount; ++j)
        {
            IO::IAudioDevice& device = subSystem.GetDevices().GetAt(j);
            EXPECT_EQ(device.GetIndex(), Pa_HostApiDeviceIndexToDeviceIndex(i, j));
            EXPECT_EQ(device.GetSubSystem(), &subSystem);
        }
    }
    // Every device once more, by global index, answering like its sub-system's copy.
    ASSERT_EQ(system.GetDevices().GetCount(), Pa_GetDeviceCount());
    for (int d = 0; d < Pa_GetDeviceCount(); ++d)
    {
        IO::IAudioDevice& device = system.GetDevices().GetAt(d);
        const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
        EXPECT_EQ(device.GetIndex(), d);
        EXPECT_STREQ(device.GetName(), info->name);
        ASSERT_NE(device.GetSubSystem(), nullptr);
        EXPECT_EQ(device.GetSubSystem(), &system.GetSubSystems().GetAt(info->hostApi));
        EXPECT_EQ(device.GetInputChannelsCount(), info->maxInputChannels);
        EXPECT_EQ(device.GetOutputChannelsCount(), info->maxOutputChannels);
        // No host API here has driver channel names, panels or buffer preferences.
        EXPECT_EQ(device.GetInputChannelName(0), nullptr);
        EXPECT_FALSE(device.HasControlPanel());
        EXPECT_EQ(device.GetPreferredBufferSize(), 0);
        EXPECT_FALSE(device.Refresh());
    }
    EXPECT_TRUE(system.Terminate());
}

TEST(PortAudioSystem, ExtraSubSystemComesLastAndInitEnumeratesOnce)
{
    CAudioSubSystem extra; // unbound: no name, no devices
    CAudioSystem system(&extra);
    ASSERT_TRUE(system.Init());
    const int listed = system.GetSubSystems().GetCount();
    ASSERT_EQ(listed, Pa_GetHostApiCount() + 1);
    EXPECT_EQ(&system.GetSubSystems().GetAt(listed - 1), &extra);

    IO::IAudioDevice* firstDevice = system.GetDevices().GetCount() ? &system.GetDevices().GetAt(0) : nullptr;
    EXPECT_TRUE(system.Init());
    EXPECT_EQ(system.GetSubSystems().GetCount(), listed);
    if (firstDevice)
    {
        EXPECT_EQ(&system.GetDevices().GetAt(0), firstDevice);
    }

    // Had the second Init started PortAudio again, it would still run now.
    EXPECT_TRUE(system.Terminate());
    EXPECT_FALSE(system.IsInitialized());
    EXPECT_EQ(Pa_GetHostApiCount(), paNotInitialized);
    // The objects outlive PortAudio's records and answer like unknown devices.
    if (firstDevice)
    {
        EXPECT_EQ(firstDevice->GetName(), nullptr);
        EXPECT_EQ(firstDevice->GetOutputChannelsCount(), 0);
    }
    EXPECT_TRUE(system.Terminate());
}

// The JACK device names the catalogue lists.
std::vector<std::string> JackDeviceNames(IO::IAudioSystem& system)
{
    std::vector<std::string> names;
    auto& subSystems = system.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
        if (const char* name = subSystems.GetAt(i).GetName();
            name != nullptr && std::strcmp(name, kJackHostApi) == 0)
            for (int d = 0; d < subSystems.GetAt(i).GetDevices().GetCount(); ++d)
                if (const char* device = subSystems.GetAt(i).GetDevices().GetAt(d).GetName())
                    names.emplace_back(device);
    return names;
}

// PortAudio lists JACK's clients when it starts: the catalogue tells when a client with
// audio ports came or went since, and lists it (or no longer) once started anew. A
// client without audio ports (as the helpers' own) changes nothing.
TEST(PortAudioSystem, TellsWhenAJackClientCameOrWentAndListsItOnceStartedAnew)
{
    CAudioSystem system;
    REQUIRE_JACK(system, device);
    EXPECT_FALSE(system.IsListOutdated()) << "just listed";
    const std::string name = "orvel-late-client-" + std::to_string(getpid());
    jack_status_t status{};
    jack_client_t* late = jack_client_open(name.c_str(), JackNoStartServer, &status);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(system.IsListOutdated()) << "a client without audio ports is no device";
    ASSERT_NE(jack_port_register(late, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0), nullptr);
    EXPECT_TRUE(system.IsListOutdated());
    const auto listed = [&]
    {
        const std::vector<std::string> names = JackDeviceNames(system);
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_FALSE(listed());
    ASSERT_TRUE(system.Terminate());
    ASSERT_TRUE(system.Init());
    EXPECT_TRUE(listed());
    EXPECT_FALSE(system.IsListOutdated());

    // PortAudio's own client with a stream open is not a device of its list.
    IO::IAudioDevice* jack = FindJackDevice(system);
    ASSERT_NE(jack, nullptr);
    std::unique_ptr<IO::IAudioSession> session(jack->OpenSession(48000.0, 256, 2, 2));
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->Start());
    EXPECT_FALSE(system.IsListOutdated());
    session->Stop();
    session.reset();

    jack_client_close(late);
    EXPECT_TRUE(system.IsListOutdated()) << "the client went";
    ASSERT_TRUE(system.Terminate());
    ASSERT_TRUE(system.Init());
    EXPECT_FALSE(listed());
    EXPECT_FALSE(system.IsListOutdated());
    EXPECT_TRUE(system.Terminate());
}

TEST(PortAudioSystem, JackDeviceOpensDuplexAndCallsBackWithOrderedStreamTimes)
{
    CAudioSystem system;
    REQUIRE_JACK(system, device);
    EXPECT_TRUE(device->IsSampleRateSupported(48000.0));

    std::unique_ptr<IO::IAudioSession> session(device->OpenSession(48000.0, 256, 2, 2));
    ASSERT_NE(session, nullptr) << dynamic_cast<CAudioSubSystem*>(device->GetSubSystem())->GetLastError();
    EXPECT_EQ(session->GetInputChannelsCount(), 2);
    EXPECT_EQ(session->GetOutputChannelsCount(), 2);
    EXPECT_EQ(session->GetBufferSize(), 256);
    EXPECT_EQ(session->GetSampleRate(), 48000.0);
    EXPECT_FALSE(session->IsRunning());

    CClockCallback callback;
    session->SetIOCallback(&callback);
    ASSERT_TRUE(session->Start());
    EXPECT_TRUE(session->IsRunning());
    EXPECT_FALSE(session->Start()) << "a running stream does not start again";
    const bool called = WaitFor([&] { return callback.calls.load() >= 20; });
    const double clockWhileRunning = session->GetTime();
    EXPECT_TRUE(session->Stop());
    ASSERT_TRUE(called) << "only " << callback.calls.load() << " callbacks in 5 s";
    EXPECT_FALSE(session->IsRunning());
    EXPECT_TRUE(session->Stop()) << "stopping a stopped session succeeds";
    EXPECT_GT(clockWhileRunning, 0.0);

    // Each chunk's times are on the stream's clock: captured before the callback
    // runs, heard after it. Between callbacks JACK's clock is an estimate from the
    // wall clock, which a late cycle on a busy machine sets back: no order there.
    const int kept = std::min(callback.calls.load(), CClockCallback::kKept);
    for (int i = 0; i < kept; ++i)
    {
        EXPECT_EQ(callback.frameCounts[i], 256) << i;
        EXPECT_EQ(callback.channels[i], 22) << i;
        EXPECT_TRUE(std::isfinite(callback.currentTimes[i])) << i;
        EXPECT_GE(callback.currentTimes[i], 0.0) << i;
        EXPECT_LE(callback.inputTimes[i], callback.currentTimes[i]) << i;
        EXPECT_LE(callback.currentTimes[i], callback.outputTimes[i]) << i;
    }

    // Starting again after a stop is allowed.
    ASSERT_TRUE(session->Start());
    const int before = callback.calls.load();
    EXPECT_TRUE(WaitFor([&] { return callback.calls.load() > before + 2; }));
    EXPECT_TRUE(session->Abort());
}

TEST(PortAudioSystem, CallbackAnsweringFalseStopsTheStream)
{
    CAudioSystem system;
    REQUIRE_JACK(system, device);
    std::unique_ptr<IO::IAudioSession> session(device->OpenSession(48000.0, 256, -1, 2));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetInputChannelsCount(), device->GetInputChannelsCount());
    CClockCallback callback(3);
    session->SetIOCallback(&callback);
    ASSERT_TRUE(session->Start());
    EXPECT_TRUE(WaitFor([&] { return !session->IsRunning(); }));
    EXPECT_EQ(callback.calls.load(), 3);
    EXPECT_TRUE(session->Stop());
}

TEST(PortAudioSystem, UnusableRatesAreRefusedWithoutAskingPortAudio)
{
    CAudioSystem system;
    REQUIRE_JACK(system, device);
    auto* subSystem = dynamic_cast<CAudioSubSystem*>(device->GetSubSystem());
    for (double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(subSystem->IsFormatSupported(device, device, rate));
        EXPECT_EQ(subSystem->OpenSession(device, device, rate, 256, 2, 2), nullptr);
        EXPECT_NE(std::strstr(subSystem->GetLastError(), "is not usable"), nullptr)
            << subSystem->GetLastError();
    }
    // An output-only check asks PortAudio about the output side alone.
    EXPECT_TRUE(subSystem->IsFormatSupported(nullptr, device, 48000.0));
}

// A machine without a JACK server (and without a sound card) still lists what
// it has; nothing opens, and each refusal is one line that says why.
TEST(PortAudioSystem, WithoutJackNothingOpensAndEachRefusalIsOneLine)
{
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = previous ? previous : "";
    setenv("JACK_DEFAULT_SERVER", "orvel-no-such-server", 1);
    CAudioSystem system;
    const bool initialised = system.Init();
    if (previous)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    ASSERT_TRUE(initialised) << system.GetLastError();
    EXPECT_EQ(FindJackDevice(system), nullptr);

    for (int d = 0; d < system.GetDevices().GetCount(); ++d)
    {
        IO::IAudioDevice& device = system.GetDevices().GetAt(d);
        if (device.GetOutputChannelsCount() < 1)
            continue;
        std::unique_ptr<IO::IAudioSession> session(device.OpenSession(48000.0, 256, 0, 1));
        if (session)
            continue; // a real card or a sound server answers on this machine
        const std::string line = dynamic_cast<CAudioSubSystem*>(device.GetSubSystem())->GetLastError();
        EXPECT_EQ(line.rfind("audio: cannot open '", 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }

    // A device that PortAudio does not know: the refusal names it and the reason.
    CAudioSubSystem* owner = nullptr;
    for (int i = 0; i < system.GetSubSystems().GetCount() && owner == nullptr; ++i)
        owner = dynamic_cast<CAudioSubSystem*>(&system.GetSubSystems().GetAt(i));
    if (owner)
    {
        IOPortAudioImpl::CAudioDevice unknown;
        unknown.Init(Pa_GetDeviceCount() + 5, owner);
        EXPECT_EQ(unknown.GetName(), nullptr);
        EXPECT_EQ(owner->OpenSession(&unknown, &unknown, 48000.0, 256, 1, 1), nullptr);
        const std::string line = owner->GetLastError();
        EXPECT_EQ(line.rfind("audio: cannot open 'unknown device' (", 0), 0u) << line;
        EXPECT_NE(line.find(" at 48000 Hz, 256 frames: "), std::string::npos) << line;
        EXPECT_TRUE(utf8::is_valid(line.begin(), line.end()));
    }
}

// A jackd of the test's own, started in the current process and stopped by it (or
// with it, when the process ends first). What it prints goes to `output` (empty: the
// test's own output).
pid_t StartPrivateJackServer(const std::string& name, const std::string& output = "")
{
    Orvel::Tests::SJackServerSettings settings;
    settings.output = output;
    return StartJackServer(name, settings);
}

// Waits for the private server in a process of its own (jackd2's jack_wait), so that
// the test process itself holds no libjack client when the server is killed.
bool WaitForPrivateServer(const std::string& name)
{
    const std::string command = "jack_wait -s '" + name + "' -w -t 60 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A server that turns a client away still runs: were it taken for gone, the audio
// system's termination would leave PortAudio running on purpose, and the next Init
// in the process would list the old server's devices. A stopped server has gone.
// Run it alone (--gtest_also_run_disabled_tests): a full server also fills most of
// the JACK registry that every server and client on the machine shares, so tests
// beside it would find their clients refused.
TEST(PortAudioSystem, DISABLED_AServerThatRefusesOneMoreClientStillRuns)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = previous ? previous : "";
    const std::string name = "orvel-full-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    const pid_t server = StartPrivateJackServer(name);
    ASSERT_GT(server, 0);
    ASSERT_TRUE(WaitFor([] { return IO::JackServerRuns(); }, std::chrono::seconds(60)));

    // Filled up to the server's own limit on clients (a few hundred).
    std::vector<jack_client_t*> clients;
    jack_status_t refusal{};
    for (int i = 0; i < 2000; ++i)
    {
        jack_status_t status{};
        jack_client_t* client =
            jack_client_open(("orvel-filler-" + std::to_string(i)).c_str(), JackNoStartServer, &status);
        if (client == nullptr)
        {
            refusal = status;
            break;
        }
        clients.push_back(client);
    }
    EXPECT_NE(refusal & JackFailure, 0) << "no limit reached with " << clients.size() << " clients";
    EXPECT_EQ(refusal & JackServerFailed, 0);
    EXPECT_TRUE(IO::JackServerRuns());

    for (jack_client_t* client : clients)
        jack_client_close(client);
    // Stopped, not killed: the server takes its entries out of the registry.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_FALSE(IO::JackServerRuns());
    if (previous)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

// A program whose server is stopped under it (jackd killed, the session ended)
// still ends its audio system cleanly instead of crashing as it shuts down.
TEST(PortAudioSystemDeathTest, EndsWhenItsJackServerHasGoneAway)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string name = "orvel-gone-" + std::to_string(getpid());
            setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
            const pid_t server = StartPrivateJackServer(name);
            if (server < 0 || !WaitFor([] { return IO::JackServerRuns(); }, std::chrono::seconds(60)))
            {
                std::fprintf(stderr, "the private jackd did not start\n");
                std::_Exit(3);
            }
            CAudioSystem system;
            if (!system.Init() || FindJackDevice(system) == nullptr)
            {
                std::fprintf(stderr, "PortAudio did not list the private server\n");
                std::_Exit(4);
            }
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            const bool ended = system.Terminate();
            std::exit(ended && !system.IsInitialized() && FindJackDevice(system) == nullptr ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// The latency that a status line reads several times a second: a reading opens no
// helper client (each one an open and a close that the server tells every client of),
// and a new connection's figure is seen. On a server of its own, so that no other
// process's helpers are counted; the child's exit code says which step failed.
int LatencyReadingsOnAPrivateServer()
{
    const std::string tag = std::to_string(getpid());
    const std::string server = "orvel-latency-" + tag;
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server) || !IO::WatchJackServer())
        return 3;
    const auto fail = [&](int code, const char* what)
    {
        std::fprintf(stderr, "%s\n", what);
        kill(jackd, SIGTERM);
        waitpid(jackd, nullptr, 0);
        return code;
    };
    const std::string subjectName = "orvel-latency-subject";
    jack_status_t status{};
    jack_client_t* subject = jack_client_open(subjectName.c_str(), JackNoStartServer, &status);
    jack_client_t* peer = jack_client_open("orvel-latency-peer", JackNoStartServer, &status);
    if (subject == nullptr || peer == nullptr)
        return fail(4, "the test's clients did not open");
    // Every client that registers, as the subject hears of them, in order.
    struct SSeen
    {
        std::mutex lock;
        std::vector<std::string> names;
    } seen;
    jack_set_client_registration_callback(
        subject,
        [](const char* name, int registered, void* context)
        {
            auto* record = static_cast<SSeen*>(context);
            std::lock_guard<std::mutex> guard(record->lock);
            if (registered != 0)
                record->names.emplace_back(name);
        },
        &seen);
    jack_port_t* in = jack_port_register(subject, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_port_t* near = jack_port_register(peer, "near", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_port_t* far = jack_port_register(peer, "far", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (in == nullptr || near == nullptr || far == nullptr)
        return fail(5, "the test's ports did not register");
    jack_latency_range_t range{100, 100};
    jack_port_set_latency_range(near, JackCaptureLatency, &range);
    range = {300, 300};
    jack_port_set_latency_range(far, JackCaptureLatency, &range);
    if (jack_activate(subject) != 0 || jack_activate(peer) != 0 ||
        jack_connect(peer, jack_port_name(near), jack_port_name(in)) != 0)
        return fail(6, "the test's clients did not connect");
    const auto reads = [&](unsigned frames)
    {
        return WaitFor([&] { return IO::GetJackPortsLatency(subjectName.c_str(), true) == frames; },
                       std::chrono::seconds(60));
    };

    // A fence: the subject hears of clients in the order they came, so once it heard of
    // this one it heard of every helper opened before it.
    int fences = 0;
    const auto helpersSinceFence = [&]
    {
        const std::string name = "orvel-latency-fence-" + std::to_string(++fences);
        jack_client_t* marker = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (marker == nullptr)
            return -1;
        jack_client_close(marker);
        int helpers = -1;
        WaitFor(
            [&]
            {
                std::lock_guard<std::mutex> guard(seen.lock);
                const auto at = std::find(seen.names.begin(), seen.names.end(), name);
                if (at == seen.names.end())
                    return false;
                helpers = int(std::count_if(seen.names.begin(), at, [](const std::string& n)
                                            { return n.rfind("orvel-port-names", 0) == 0; }));
                seen.names.erase(seen.names.begin(), at + 1);
                return true;
            },
            std::chrono::seconds(60));
        return helpers;
    };
    if (helpersSinceFence() < 0)
        return fail(7, "the subject never heard of the first fence");
    if (!reads(100))
        return fail(8, "the first connection's latency was not read");
    for (int reading = 0; reading < 20; ++reading)
        if (IO::GetJackPortsLatency(subjectName.c_str(), true) != 100u)
            return fail(9, "a reading of the unchanged graph changed");
    if (const int helpers = helpersSinceFence(); helpers != 0)
        return fail(10, helpers < 0 ? "the subject never heard of the second fence"
                                    : "a reading opened a client of its own");

    if (jack_disconnect(peer, jack_port_name(near), jack_port_name(in)) != 0 ||
        jack_connect(peer, jack_port_name(far), jack_port_name(in)) != 0)
        return fail(11, "the test's clients did not reconnect");
    if (!reads(300))
        return fail(12, "the new connection was not seen");
    jack_client_close(peer);
    jack_client_close(subject);
    // No client left open at the end (see the next test).
    IO::CloseJackWatch();
    kill(jackd, SIGTERM);
    waitpid(jackd, nullptr, 0);
    return 0;
}

TEST(PortAudioSystemDeathTest, ALatencyReadingOpensNoClientAndSeesANewConnection)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(LatencyReadingsOnAPrivateServer()), ::testing::ExitedWithCode(0), "");
}

// A process that ends with a client of libjack open leaves its lock in libjack's
// metadata database (/dev/shm) behind for good; after about 160 such processes no
// JACK client of the user gets that database. Once the audio system has ended, the
// process holds no client on the server: neither PortAudio's nor the watch.
int ClientsLeftOnAPrivateServer()
{
    const std::string server = "orvel-ended-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server))
        return 3;
    const auto end = [&](int code, const char* what)
    {
        if (what != nullptr)
            std::fprintf(stderr, "%s\n", what);
        kill(jackd, SIGTERM);
        waitpid(jackd, nullptr, 0);
        return code;
    };
    jack_status_t status{};
    jack_client_t* observer = jack_client_open("orvel-observer", JackNoStartServer, &status);
    if (observer == nullptr)
        return end(4, "the observer did not open");
    const auto holds = [&](const std::string& name)
    {
        char* uuid = jack_get_uuid_for_client_name(observer, name.c_str());
        jack_free(uuid);
        return uuid != nullptr;
    };
    std::string portAudio;
    {
        CAudioSystem system;
        if (!system.Init() || FindJackDevice(system) == nullptr)
            return end(5, "PortAudio did not list the private server");
        // What the Preferences' status lines read.
        IO::GetJackPortsLatency("PortAudio", true);
        const char* name = nullptr;
        if (PaJack_GetClientName(&name) == paNoError && name != nullptr)
            portAudio = name;
        if (portAudio.empty() || !holds(portAudio) || !holds("orvel-server-watch"))
            return end(6, "the audio system's clients were not seen");
        if (!system.Terminate())
            return end(7, "the audio system did not end");
    }
    if (holds("orvel-server-watch"))
        return end(8, "the watch client outlived the audio system");
    if (holds(portAudio))
        return end(9, "PortAudio's client outlived the audio system");
    jack_client_close(observer);
    return end(0, nullptr);
}

TEST(PortAudioSystemDeathTest, AnEndedAudioSystemLeavesNoJackClientOpen)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ClientsLeftOnAPrivateServer()), ::testing::ExitedWithCode(0), "");
}

// Counts the resets a session reports, from whichever thread reports them.
class CCountingEvents : public IO::IAudioSessionEventsCallback
{
public:
    void OnDeviceReset(long, void*, double*) override { resets.fetch_add(1); }
    std::atomic<int> resets{0};
};

// jackd killed under a running stream: the session tells its events callback once,
// no longer runs, stops, aborts and is deleted without waiting for a callback that
// never comes (PortAudio's own stop would wait about ten minutes), and the audio
// system then ends without terminating PortAudio, which the orphaned stream holds.
// Each step that could hang is watched: a step that never ends fails the test.
TEST(PortAudioSystemDeathTest, ASessionWhoseJackServerIsKilledEndsAtOnceAndSaysSo)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<int> step{0};
            std::atomic<bool> finished{false};
            std::thread watchdog(
                [&]
                {
                    if (!WaitFor([&] { return finished.load(); }, std::chrono::seconds(300)))
                    {
                        std::fprintf(stderr, "stuck at step %d\n", step.load());
                        std::_Exit(10 + step.load());
                    }
                });
            const std::string name = "orvel-killed-" + std::to_string(getpid());
            setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
            const pid_t server = StartPrivateJackServer(name);
            if (server < 0 || !WaitFor([] { return IO::JackServerRuns(); }, std::chrono::seconds(60)))
                std::_Exit(3);
            CAudioSystem system;
            IO::IAudioDevice* device = system.Init() ? FindJackDevice(system) : nullptr;
            if (device == nullptr)
                std::_Exit(4);
            std::unique_ptr<IO::IAudioSession> session(device->OpenSession(48000.0, 256, 2, 2));
            CCountingEvents events;
            if (session == nullptr)
                std::_Exit(5);
            session->SetEventsCallback(&events);
            if (!session->Start() || !session->IsRunning() || IO::HasOrphanedJackStream())
                std::_Exit(6);
            kill(server, SIGKILL);
            waitpid(server, nullptr, 0);
            step = 1;
            if (!WaitFor([&] { return events.resets.load() >= 1; }))
                std::_Exit(7);
            if (session->IsRunning())
                std::_Exit(8);
            step = 2;
            const bool stopped = session->Stop();
            const bool aborted = session->Abort();
            step = 3;
            session.reset();
            step = 4;
            // With a server again (which also frees the killed one's entry in JACK's
            // table of servers), PortAudio's dead client is not asked to open anything:
            // libjack would crash registering its ports.
            // Asked in a process of its own: this one opens no client after the loss.
            const pid_t again = StartPrivateJackServer(name);
            if (again < 0 || !WaitForPrivateServer(name))
                std::_Exit(9);
            step = 5;
            std::unique_ptr<IO::IAudioSession> refused(device->OpenSession(48000.0, 256, 2, 2));
            const std::string why = dynamic_cast<CAudioSubSystem*>(device->GetSubSystem())->GetLastError();
            kill(again, SIGTERM);
            waitpid(again, nullptr, 0);
            step = 6;
            const bool ended = system.Terminate();
            finished = true;
            watchdog.join();
            if (refused != nullptr || why.find("lost its server") == std::string::npos)
                std::_Exit(20);
            std::exit(stopped && aborted && events.resets.load() == 1 && IO::HasOrphanedJackStream() && ended
                          ? 0
                          : 21);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace
{

// The end of a round's log: a failure's cause is said last, and the failures of many
// rounds must still fit in what a test log shows.
std::string ReadRoundLog(const std::string& path, std::size_t most = 4000)
{
    std::ifstream in(path);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return said.size() > most ? "..." + said.substr(said.size() - most) : said;
}

// What one child does while its server is killed under it: the audio system starts,
// sessions open, start, run a few blocks, stop and close in a loop, while another
// thread keeps asking the server what the preferences ask (whether it runs, its
// period, a client's latency and port names), which opens and closes a client of
// ours each time. Exits 0 once the loss was learnt and everything ended cleanly; a
// crash, a hang (the watchdog) or a loss never learnt is another exit.
[[noreturn]] void LoseTheServerWhileBusy(unsigned seed)
{
    std::atomic<bool> finished{false};
    std::thread watchdog(
        [&]
        {
            if (!WaitFor([&] { return finished.load(); }, std::chrono::seconds(240)))
            {
                // Not through stdio: a stuck thread may hold its lock.
                const char said[] = "hung after the server was killed\n";
                [[maybe_unused]] const ssize_t written = write(2, said, sizeof said - 1);
                std::_Exit(10);
            }
        });
    std::atomic<bool> stopAsking{false};
    std::thread asking(
        [&]
        {
            while (!stopAsking.load())
            {
                IO::JackServerRuns();
                IO::GetJackBufferSize();
                IO::GetJackPortsLatency("PortAudio", true);
                IO::NameJackPortsByChannel("PortAudio");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    int sessions = 0;
    {
        CAudioSystem system;
        IO::IAudioDevice* device = system.Init() ? FindJackDevice(system) : nullptr;
        CCountingEvents events;
        // Until the loss is known and a few more rounds after it (which must refuse
        // JACK at once): the restart after a reset opens a session again in the same way.
        for (int after = 0; after < 3 && sessions < 100000;)
        {
            if (IO::HasJackServerGone() || device == nullptr)
                ++after;
            std::unique_ptr<IO::IAudioSession> session(
                device != nullptr ? device->OpenSession(48000.0, 256, 2, 2) : nullptr);
            ++sessions;
            if (session == nullptr)
            {
                IO::CheckJackServer();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            session->SetEventsCallback(&events);
            if (session->Start())
                std::this_thread::sleep_for(
                    std::chrono::microseconds((seed * 7919u + sessions * 104729u) % 20000u));
            // Sometimes deleted while it runs, as a program that quits does.
            if ((seed + unsigned(sessions)) % 3 != 0)
                session->Stop();
            session.reset();
        }
        stopAsking = true;
        asking.join();
        if (!IO::HasJackServerGone() && device != nullptr)
            std::_Exit(11);
        if (events.resets.load() > 1)
        {
            std::fprintf(stderr, "the loss was told %d times\n", events.resets.load());
            std::_Exit(12);
        }
        if (!system.Terminate())
            std::_Exit(13);
    }
    finished = true;
    watchdog.join();
    std::_Exit(0);
}

// The JACK server killed (or stopped) at any moment of a busy audio system (starting,
// opening, running, stopping or closing a session, a helper client open) never crashes
// nor hangs the process, and the loss is learnt. Each round is a process of its own,
// started before the server answers or after, and the kill comes at another moment.
TEST(JackServerLoss, AKillAtAnyMomentNeverCrashesTheAudioSystem)
{
    if (std::system("command -v jackd >/dev/null 2>&1 && command -v jack_wait >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd or jack_wait is not installed";
    const char* asked = std::getenv("ORVEL_JACK_LOSS_ROUNDS");
    const int rounds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 60;
    char folder[] = "/tmp/orvel-jack-loss-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string name = "orvel-loss-" + std::to_string(getpid());
    int survived = 0;
    std::string failures;
    for (int round = 0; round < rounds; ++round)
    {
        const std::string roundLog = std::string(folder) + "/" + std::to_string(round);
        const pid_t server = StartPrivateJackServer(name, roundLog + ".jackd");
        ASSERT_GT(server, 0);
        // A third of the rounds start the child before the server answers.
        const bool early = round % 3 == 0;
        if (!early)
        {
            ASSERT_TRUE(WaitForPrivateServer(name)) << "the private jackd " << name << " did not start";
        }
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
            const int said = open(roundLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (said >= 0)
            {
                dup2(said, 1);
                dup2(said, 2);
            }
            LoseTheServerWhileBusy(unsigned(round));
        }
        ASSERT_GT(child, 0);
        if (early)
            WaitForPrivateServer(name);
        // 0 to 1.5 s after the start: before PortAudio reaches the server, while
        // sessions come and go, or while they run.
        std::this_thread::sleep_for(std::chrono::milliseconds((round * 977) % 1500));
        // Stopped now and then rather than killed: the server then tells its clients.
        kill(server, round % 5 == 4 ? SIGTERM : SIGKILL);
        waitpid(server, nullptr, 0);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++survived;
        else
            failures += "\nround " + std::to_string(round) + ": " +
                        (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                             : "exit " + std::to_string(WEXITSTATUS(status))) +
                        ", it said:\n" + ReadRoundLog(roundLog) + "\nits server said:\n" +
                        ReadRoundLog(roundLog + ".jackd", 600);
    }
    std::filesystem::remove_all(folder);
    // A last server of the same name takes the killed ones' entry out of JACK's table.
    const pid_t last = StartPrivateJackServer(name, "/dev/null");
    if (last > 0)
    {
        WaitForPrivateServer(name);
        kill(last, SIGTERM);
        waitpid(last, nullptr, 0);
    }
    EXPECT_EQ(survived, rounds) << failures;
}

} // namespace
