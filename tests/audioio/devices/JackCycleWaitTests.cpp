// A PortAudio call on JACK that waits for the server to run its client's next cycle
// (a stream's open waits for one to take the stream) is bounded: a server that runs
// no cycle of the client leaves the open failing with the device error, not waiting
// for PortAudio's ten minutes. The server here runs, but the client's real-time
// thread is held (in a signal handler), so that no cycle of the client ends.

#include "audioio/devices/JackLibraryLayer.h"
#include "audioio/devices/PortAudioSession.h"
#include "tests/audioio/devices/PortAudioTestSupport.h"
#include "tests/common/PrivateJackServer.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace Orvel::Tests::PortAudio
{
namespace
{

// The thread PortAudio's client runs its cycles on, as its stream's block learns it.
class CThreadNoting : public IO::IAudioIOCallback
{
public:
    bool Process(Core::IVector<DSP::IAudioStream>&, Core::IVector<DSP::IAudioStream>&, int,
                 const IO::CAudioIOTimeInfo*) override
    {
        if (!m_noted.load(std::memory_order_acquire))
        {
            m_thread = pthread_self();
            m_noted.store(true, std::memory_order_release);
        }
        return true;
    }
    int GetLatency() override { return 0; }
    bool Noted() const { return m_noted.load(std::memory_order_acquire); }
    pthread_t Thread() const { return m_thread; }

private:
    std::atomic<bool> m_noted{false};
    pthread_t m_thread{};
};

// The client's real-time thread held in a signal handler until released: no cycle of
// the client ends meanwhile, while the server runs and answers.
sem_t g_release;
std::atomic<bool> g_held{false};

void HoldThisThread(int)
{
    g_held.store(true);
    while (sem_wait(&g_release) != 0)
    {
    }
}

std::string LastError(IO::IAudioDevice* device)
{
    return dynamic_cast<CAudioSubSystem*>(device->GetSubSystem())->GetLastError();
}

// The case's failure: its reason on stderr (the death test's failure shows it), exit 1.
int Failed(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

// In a process of its own, with its own server: the real-time thread's signal handler
// stays the process's.
int OpenThatNoCycleTakes()
{
    Orvel::Tests::GiveThisProcessItsOwnDevShm();
    CPrivateJackServer server("orvel-cycle-wait-" + std::to_string(getpid()));
    if (!server.Start())
        return Failed("the private jackd did not answer");
    CAudioSystem system;
    if (!system.Init())
        return Failed("the audio system did not start: " + std::string(system.GetLastError()));
    IO::IAudioDevice* device = FindJackDevice(system);
    if (device == nullptr)
        return Failed("no JACK device is listed");
    // A stream that plays names the client's real-time thread, and closes.
    {
        CThreadNoting noting;
        std::unique_ptr<IO::IAudioSession> playing(device->OpenSession(48000.0, 256, 2, 2));
        if (playing == nullptr)
            return Failed("the first stream did not open: " + LastError(device));
        playing->SetIOCallback(&noting);
        if (!playing->Start())
            return Failed("the first stream did not start");
        if (!Orvel::Tests::WaitFor([&] { return noting.Noted(); }, std::chrono::seconds(60)))
            return Failed("the first stream ran no block");
        if (!playing->Stop())
            return Failed("the first stream did not stop");
        playing.reset();
        sem_init(&g_release, 0, 0);
        struct sigaction hold
        {
        };
        hold.sa_handler = &HoldThisThread;
        sigemptyset(&hold.sa_mask);
        sigaction(SIGUSR2, &hold, nullptr);
        pthread_kill(noting.Thread(), SIGUSR2);
    }
    if (!Orvel::Tests::WaitFor([] { return g_held.load(); }, std::chrono::seconds(60)))
        return Failed("the client's real-time thread was not held");

    const unsigned long wokenBefore = IO::GetJackLayerCounts().waitsWoken;
    auto opening = std::async(std::launch::async, [&] { return device->OpenSession(48000.0, 256, 2, 2); });
    // Far past the bound, for a busy machine; PortAudio's own limit is ten minutes.
    const bool ended = opening.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    sem_post(&g_release);
    std::unique_ptr<IO::IAudioSession> second(opening.get());
    if (!ended)
        return Failed("the open waited for the held client's cycle past 120 s");
    if (second != nullptr)
        return Failed("a stream that no cycle took was opened");
    if (LastError(device).find("ran no cycle of PortAudio's client within") == std::string::npos)
        return Failed("the open's error does not say why: " + LastError(device));
    if (IO::GetJackLayerCounts().waitsWoken <= wokenBefore)
        return Failed("PortAudio's waits were not woken");
    if (IO::IsJackLostThisRun())
        return Failed("a client that ran no cycle was taken for a server that went");

    // The host API is given up: a later open says so at once, and a new listing
    // (PortAudio started again) opens a stream that plays.
    if (!IOPortAudioImpl::IsJackHostApiGivenUp())
        return Failed("the host API is not given up");
    std::unique_ptr<IO::IAudioSession> refused(device->OpenSession(48000.0, 256, 2, 2));
    if (refused != nullptr || LastError(device).find("\"Restart Audio Engine\"") == std::string::npos)
        return Failed("an open on the host API given up was not refused with its reason: " + LastError(device));
    if (!system.IsListOutdated())
        return Failed("the listing does not say it is outdated with the host API given up");
    if (!system.Terminate() || !system.Init())
        return Failed("PortAudio did not start again");
    device = FindJackDevice(system);
    if (device == nullptr)
        return Failed("no JACK device is listed after PortAudio started again");
    CThreadNoting again;
    std::unique_ptr<IO::IAudioSession> reopened(device->OpenSession(48000.0, 256, 2, 2));
    if (reopened == nullptr)
        return Failed("no stream opened after PortAudio started again: " + LastError(device));
    reopened->SetIOCallback(&again);
    if (!reopened->Start() || !Orvel::Tests::WaitFor([&] { return again.Noted(); }, std::chrono::seconds(60)))
        return Failed("the stream opened after PortAudio started again did not play");
    reopened.reset();
    if (IO::IsJackLostThisRun() || IO::GetJackState().orphanedStream)
        return Failed("giving the host API up left JACK lost or a stream to the process");
    return 0;
}

TEST(PortAudioSystemDeathTest, AnOpenThatNoCycleOfTheClientTakesFailsWithTheDeviceErrorAndNoLoss)
{
    if (std::system("command -v jackd >/dev/null 2>&1 && command -v jack_wait >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd or jack_wait is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(OpenThatNoCycleTakes()), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Orvel::Tests::PortAudio
