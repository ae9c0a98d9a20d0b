/*
 * Couples a non-blocking eventfd counter to a message loop watch. Signal adds 1 to the counter;
 * OnReadable reads it back to zero and executes the handler, so three signals before a read give
 * one run.
 */
#include "gui/win32/system/ThreadWakeSignal.h"

#include "core/base/Command.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace Orvel::GUI
{

CThreadWakeSignal::CThreadWakeSignal(Core::ICommand& handler) : m_handler(handler)
{
    m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_watch = WinUi::AddFdWatch(m_fd, &CThreadWakeSignal::OnReadable, this);
    if (m_watch == 0)
    {
        close(m_fd);
        m_fd = -1;
    }
}

CThreadWakeSignal::~CThreadWakeSignal()
{
    // The watch goes before the descriptor is closed, so the loop never polls a closed or reused
    // number.
    if (m_watch != 0)
        WinUi::RemoveFdWatch(m_watch);
    if (m_fd >= 0)
        close(m_fd);
}

void CThreadWakeSignal::Signal()
{
    if (m_fd >= 0)
        eventfd_write(m_fd, 1);
}

void CThreadWakeSignal::OnReadable(int fd, void* context)
{
    eventfd_t count = 0;
    // Drained before the handler runs: a signal during the handler wakes it again.
    if (eventfd_read(fd, &count) == 0)
        static_cast<CThreadWakeSignal*>(context)->m_handler.Execute();
}

} // namespace Orvel::GUI
