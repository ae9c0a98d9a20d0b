/*
 * Runs a command on its own thread, once per wake of an event that Trigger and Stop both set; the
 * running flag tells the two apart.
 */
#include "dsp/runtime/WorkerThread.h"

#include "core/base/Command.h"
#include "core/threads/Thread.h"

namespace Orvel::System
{

CWorkerThread::CWorkerThread(float priority, bool startNow) : m_priority(priority)
{
    m_thread = std::make_unique<CCommandThread>(new Core::TCommand<CWorkerThread>(this, &CWorkerThread::Loop),
                                                true, false);
    if (startNow)
        Start();
}

CWorkerThread::~CWorkerThread()
{
    Stop();
    if (m_owned)
        delete m_command.load();
}

void CWorkerThread::SetCommand(Core::ICommand* command, bool owned)
{
    Core::ICommand* previous = m_command.exchange(command);
    // m_owned still describes the previous command here.
    if (m_owned && previous != command)
        delete previous;
    m_owned = owned;
}

void CWorkerThread::Trigger()
{
    m_event.Set();
}

void CWorkerThread::Start()
{
    if (m_running.load())
        return;
    // Raised before the thread starts, or Loop could wake on a remembered trigger, read false and
    // end.
    m_running = true;
    if (!m_thread->Start(m_priority))
        m_running = false;
}

void CWorkerThread::Stop()
{
    if (!m_running.load())
        return;
    // Lowered before the event is set; otherwise Loop could wake, see true and sleep again, and
    // the wait below would hang.
    m_running = false;
    m_event.Set();
    m_thread->Wait();
}

void CWorkerThread::Loop()
{
    do
    {
        m_event.Wait(-1);
        if (!m_running.load())
            break;
        if (Core::ICommand* command = m_command.load())
            command->Execute();
    } while (m_running.load());
}

} // namespace Orvel::System
