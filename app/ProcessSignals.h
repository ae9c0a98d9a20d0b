#pragma once

// The termination signals of a GUI program turned into an orderly quit: SIGINT,
// SIGTERM and SIGHUP are blocked in every thread and waited for by one thread of
// their own, which posts the quit to the GUI thread through its invoker (the post
// wakes the loop through the queue's eventfd; the application then quits, so the
// settings are written and the audio client closes through the normal exit). A
// second signal ends the process at once, and so does the first once the GUI thread
// has waited a few seconds in a library call that does not return
// (core/threads/LibraryWaits.h): its quit would never come. Both exit with 128 + the
// signal's number and say why on standard error.

#include "core/base/Command.h"
#include "gui/win32/system/ThreadInvokers.h"

#include <atomic>
#include <memory>
#include <thread>

namespace Orvel::App
{

class CTerminationSignals
{
public:
    CTerminationSignals() = default;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;
    // Stops the waiting thread.
    ~CTerminationSignals() { Stop(); }

    // Call on the GUI thread before any other thread starts (threads inherit the
    // blocked set). False when the thread cannot start (signals then stay as they were).
    bool Start();
    // Blocks the signals in the calling thread (and the threads it starts) until a
    // Start picks them up: one that comes while the program starts is held, not fatal.
    static void Hold();
    // Joins the waiting thread and gives the signals back their default handling.
    void Stop();
    // The number of the first signal received, 0 for none.
    int GetReceived() const { return m_received.load(); }

private:
    void Run();
    // Ends the process at once with 128 + `signal`, saying `line` on standard error.
    [[noreturn]] static void EndNow(const char* line, int signal);
    // How long the GUI thread may wait in one library call, once a quit was asked.
    static constexpr double kLibraryWaitSeconds = 3.0;
    // GUI thread: the application quits (or the thread's loop, without one).
    void Quit();

    std::unique_ptr<GUI::CMainThreadInvoker> m_invoker;
    Core::TCommand<CTerminationSignals> m_quit{this, &CTerminationSignals::Quit};
    std::thread m_thread;
    std::atomic<int> m_received{0};
    std::atomic<bool> m_stopping{false};
    bool m_started = false;
};

} // namespace Orvel::App
