// The audio catalogue and sessions over the real PortAudio. The session tests
// need a JACK server (the test script starts one with its dummy driver, at
// 48 kHz with 256-frame periods) and skip with the reason when none answers.

#include "audioio/devices/PortAudioSession.h"
#include "audioio/devices/PortAudioSystem.h"
#include "tests/audioio/devices/PortAudioTestSupport.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utf8.h>
#include <vector>

namespace
{

using namespace Orvel::Tests::PortAudio;
using Orvel::Tests::WaitFor;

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

} // namespace
