#pragma once

// CThreadSafeEventProvider: an event whose listeners run on the thread of an
// invoker. A plug-in or audio thread may fire it; the GUI listeners then run
// later on the GUI thread. Fired on the invoker's own thread, the listeners
// run at once. A notification whose post the invoker refuses (no thread to
// post to) is lost.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel
{

class CThreadSafeEventProvider : public Core::CEventProvider
{
public:
    // The invoker is not owned and must outlive the provider; the posts it
    // still holds when the provider goes must have run or been dropped.
    explicit CThreadSafeEventProvider(System::IThreadInvoker* invoker) : m_invoker(invoker) {}
    CThreadSafeEventProvider(const CThreadSafeEventProvider&) = delete;
    CThreadSafeEventProvider& operator=(const CThreadSafeEventProvider&) = delete;

    // Any thread.
    void Notify() const override;

private:
    void NotifyHere() { Core::CEventProvider::Notify(); }

    System::IThreadInvoker* const m_invoker;
    mutable Core::TCommand<CThreadSafeEventProvider> m_notify{const_cast<CThreadSafeEventProvider*>(this),
                                                              &CThreadSafeEventProvider::NotifyHere};
};

} // namespace Orvel::DataModel
