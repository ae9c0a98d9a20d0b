/*
 * Runs one work command either on a worker thread, with its deliveries posted through the invoker,
 * or directly in the caller; m_started selects the delivery path and whether Join waits.
 */
#include "core/threads/DeliveringWorker.h"

namespace Orvel::System
{

CDeliveringWorker::CDeliveringWorker(Core::ICommand* work) : m_work(work), m_thread(work, false, false)
{
}

void CDeliveringWorker::Connect(IThreadInvoker* ownerThread)
{
    if (m_invoker == nullptr && ownerThread != nullptr)
        m_invoker = std::make_unique<CCancellableThreadInvoker>(ownerThread);
}

void CDeliveringWorker::Run(bool threaded)
{
    if (threaded && m_invoker != nullptr)
    {
        m_started = true;
        if (m_thread.Start(-1.0f))
            return;
        // Cleared before the fallback, so that deliveries made by the work below execute directly.
        m_started = false;
    }
    m_work->Execute();
}

void CDeliveringWorker::Deliver(Core::ICommand& command)
{
    if (IsDelivering())
        m_invoker->Post(&command, false);
    else
        command.Execute();
}

void CDeliveringWorker::Join()
{
    if (m_started)
        m_thread.Wait();
    m_started = false;
}

} // namespace Orvel::System
