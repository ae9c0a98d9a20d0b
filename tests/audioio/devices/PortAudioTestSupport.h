#pragma once

// What the PortAudio and JACK tests of this folder share: the JACK device the
// catalogue lists, a private jackd, and callbacks that record what a session did.
// The session tests need a JACK server (the test script starts one with its dummy
// driver, at 48 kHz with 256-frame periods) and skip with the reason when none
// answers.

#include "audioio/devices/JackClients.h"
#include "audioio/devices/PortAudioSystem.h"
#include "tests/common/PrivateJackServer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Orvel::Tests::PortAudio
{

using namespace Orvel::Audio;
using IOPortAudioImpl::CAudioSubSystem;
using IOPortAudioImpl::CAudioSystem;

inline constexpr const char* kJackHostApi = "JACK Audio Connection Kit";

// Whether the server that JACK_DEFAULT_SERVER names answers the process's watch
// (opened when none runs).
inline bool ServerAnswers()
{
    return IO::GetJackState(IO::EJackAsk::Watch).server == IO::EJackReach::Answers;
}

inline bool ServerLost()
{
    return IO::GetJackState().server == IO::EJackReach::LostThisRun;
}

// The JACK sub-system and its first duplex device, or null.
inline IO::IAudioDevice* FindJackDevice(IO::IAudioSystem& system)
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

// A jackd of the test's own, started in the current process and stopped by it (or
// with it, when the process ends first). What it prints goes to `output` (empty: the
// test's own output).
inline pid_t StartPrivateJackServer(const std::string& name, const std::string& output = "")
{
    Orvel::Tests::SJackServerSettings settings;
    settings.output = output;
    return Orvel::Tests::StartJackServer(name, settings);
}

// Waits for the private server in a process of its own (jackd2's jack_wait), so that
// the test process itself holds no libjack client when the server is killed.
inline bool WaitForPrivateServer(const std::string& name)
{
    return Orvel::Tests::WaitForJackServer(name);
}

// A server of the name, started and stopped, takes a killed one's entry out of JACK's
// table of servers (which holds a few only, for every user of the machine).
inline void FreeKilledServersEntry(const std::string& name)
{
    const pid_t again = StartPrivateJackServer(name, "/dev/null");
    if (again <= 0)
        return;
    WaitForPrivateServer(name);
    kill(again, SIGTERM);
    waitpid(again, nullptr, 0);
}

// Counts the resets a session reports, from whichever thread reports them.
class CCountingEvents : public IO::IAudioSessionEventsCallback
{
public:
    void OnDeviceReset(long, void*, double*) override { resets.fetch_add(1); }
    std::atomic<int> resets{0};
};

} // namespace Orvel::Tests::PortAudio
