#pragma once

#include "core/base/Command.h"
#include "core/threads/ThreadInvoker.h"

namespace Orvel::System
{

// A command that defers target->method() to an invoker's thread: Execute posts
// the inner command (kept inside this object, never deleted by the invoker) and
// returns at once; the method runs later on the invoker's thread.
//
// The invoker must not be null and must outlive this command; this command must
// outlive every run it has posted. Not copyable, as posted runs refer to it.
template <typename Owner>
class TAsyncCommand : public virtual Core::ICommand
{
public:
    using Method = typename Core::TCommand<Owner>::Method;

    TAsyncCommand(Owner* target, Method method, IThreadInvoker* invoker)
        : m_command(target, method), m_invoker(invoker)
    {
    }

    TAsyncCommand(const TAsyncCommand&) = delete;
    TAsyncCommand& operator=(const TAsyncCommand&) = delete;

    void Execute() override { m_invoker->Post(&m_command, false); }

private:
    Core::TCommand<Owner> m_command;
    IThreadInvoker* const m_invoker;
};

} // namespace Orvel::System
