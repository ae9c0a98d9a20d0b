/*
 * Calls the listeners directly without an invoker or on its thread; otherwise posts one reusable
 * member command.
 */
#include "plugingui/editor/ThreadSafeEventProvider.h"

#include "core/threads/ThreadInvoker.h"

namespace Orvel::DataModel
{

void CThreadSafeEventProvider::Notify() const
{
    if (m_invoker == nullptr || m_invoker->IsTargetThread())
    {
        Core::CEventProvider::Notify();
        return;
    }
    m_invoker->Post(&m_notify, false);
}

} // namespace Orvel::DataModel
