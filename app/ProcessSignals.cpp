#include "app/ProcessSignals.h"

#include "core/threads/LibraryWaits.h"
#include "gui/core/application/Application.h"
#include "platform/winui/api/winui.h"

#include <csignal>
#include <ctime>
#include <pthread.h>
#include <cstring>
#include <unistd.h>

namespace Orvel::App
{

namespace
{
sigset_t TerminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}
} // namespace

void CTerminationSignals::Hold()
{
    sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool CTerminationSignals::Start()
{
    if (m_started)
        return true;
    sigset_t set = TerminationSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    m_invoker = std::make_unique<GUI::CMainThreadInvoker>();
    m_invoker->AttachToCurrentThread();
    System::MarkQuitThread();
    m_stopping.store(false);
    try
    {
        m_thread = std::thread(&CTerminationSignals::Run, this);
    }
    catch (...)
    {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return false;
    }
    m_started = true;
    return true;
}

void CTerminationSignals::Stop()
{
    if (!m_started)
        return;
    m_stopping.store(true);
    // The waiting thread takes this signal itself and sees the stop flag.
    pthread_kill(m_thread.native_handle(), SIGHUP);
    m_thread.join();
    m_started = false;
    m_invoker.reset();
    sigset_t set = TerminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void CTerminationSignals::Quit()
{
    if (GUI::CApplication* application = GUI::GetApplication())
        application->Quit();
    else
        WinUi::PostQuitMessage(0);
}

void CTerminationSignals::Run()
{
    sigset_t set = TerminationSet();
    for (;;)
    {
        int signal = 0;
        if (m_received.load() == 0)
        {
            if (sigwait(&set, &signal) != 0)
                continue;
        }
        else
        {
            // The quit was posted: the GUI thread takes it unless it waits in a library
            // call that does not return (a JACK server that stopped answering), where
            // neither the quit nor the program's end would ever come.
            if (System::GetQuitThreadLibraryWaitSeconds() >= kLibraryWaitSeconds)
                EndNow("the quit waits for an audio library that does not answer\n", m_received.load());
            const timespec tick{0, 100 * 1000 * 1000};
            signal = sigtimedwait(&set, nullptr, &tick);
            if (signal <= 0)
                continue;
        }
        if (m_stopping.load())
            return;
        int expected = 0;
        if (!m_received.compare_exchange_strong(expected, signal))
        {
            // A second signal: whatever the first one's quit is waiting for, stop now.
            EndNow("terminated by a second signal\n", signal);
        }
        m_invoker->Post(&m_quit, false);
    }
}

void CTerminationSignals::EndNow(const char* line, int signal)
{
    ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
    (void)written;
    _exit(128 + signal);
}

} // namespace Orvel::App
