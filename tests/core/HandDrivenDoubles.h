#pragma once

// Test doubles driven by hand: a timer provider whose timers fire only when the
// test ticks them, and an invoker whose queued commands run only when the test
// runs them. They implement the real interfaces, so the composites under test
// cannot tell them from a message loop or a GUI thread.

#include "core/base/Command.h"
#include "core/threads/ThreadInvoker.h"
#include "core/timers/TimerProvider.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Orvel::Tests
{

// Runs a function; for commands whose body is written in the test.
class CFunctionCommand : public virtual Orvel::Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> body) : m_body(std::move(body)) {}
    void Execute() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Counts its runs and, through an optional flag, tells when it was deleted.
class CRunCountingCommand : public virtual Orvel::Core::ICommand
{
public:
    explicit CRunCountingCommand(std::atomic<bool>* deleted = nullptr, std::function<void()> body = nullptr)
        : m_deleted(deleted), m_body(std::move(body))
    {
    }
    ~CRunCountingCommand() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }

    void Execute() override
    {
        ++runs;
        if (m_body)
            m_body();
    }

    std::atomic<int> runs{0};

private:
    std::atomic<bool>* m_deleted;
    std::function<void()> m_body;
};

// Timers keyed by command, as the interface asks; they fire when the test calls
// Tick. Removing a timer deletes its command when asked. Thread-safe, so a tick
// may come from another thread than additions and removals; a removal does not
// wait for a tick in progress.
class CHandTickedTimerProvider : public virtual Orvel::System::ITimerProvider,
                                 public virtual Orvel::System::IPreciseTimerProvider
{
public:
    void AddTimer(int periodMs, Orvel::Core::ICommand* command) override
    {
        AddTimer(static_cast<double>(periodMs), command);
    }

    void AddTimer(double periodMs, Orvel::Core::ICommand* command) override
    {
        std::lock_guard lock(m_mutex);
        m_timers[command] = periodMs;
        ++additions;
    }

    void RemoveTimer(Orvel::Core::ICommand* command, bool deleteCommand) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_timers.erase(command);
            ++removals;
        }
        if (deleteCommand)
            delete command;
    }

    // Fires the command's timer once; false when it has none.
    bool Tick(Orvel::Core::ICommand* command)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_timers.count(command) == 0)
                return false;
        }
        command->Execute();
        return true;
    }

    // Fires every timer once (those registered when the tick begins).
    void TickAll()
    {
        for (Orvel::Core::ICommand* command : Commands())
            Tick(command);
    }

    std::vector<Orvel::Core::ICommand*> Commands() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Orvel::Core::ICommand*> commands;
        for (const auto& [command, period] : m_timers)
            commands.push_back(command);
        return commands;
    }

    // The period of the command's timer in ms; -1 when it has none.
    double PeriodOf(Orvel::Core::ICommand* command) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_timers.find(command);
        return found != m_timers.end() ? found->second : -1.0;
    }

    std::size_t TimerCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_timers.size();
    }

    std::atomic<int> additions{0};
    std::atomic<int> removals{0};

private:
    mutable std::mutex m_mutex;
    std::map<Orvel::Core::ICommand*, double> m_timers;
};

// Queues posted commands until the test runs them. Invoke runs at once, as an
// invoker called on its own target thread would. While not accepting it
// refuses calls and deletes commands handed over for deletion. Destruction
// deletes the owned commands that never ran.
class CHandRunInvoker : public virtual Orvel::System::IThreadInvoker
{
public:
    ~CHandRunInvoker() override
    {
        for (const auto& [command, owned] : m_queue)
        {
            if (owned)
                delete command;
        }
    }

    bool Invoke(Orvel::Core::ICommand* command, bool deleteWhenDone) override
    {
        if (!accepting)
            return Refuse(command, deleteWhenDone);
        ++invokes;
        command->Execute();
        if (deleteWhenDone)
            delete command;
        return true;
    }

    bool Post(Orvel::Core::ICommand* command, bool deleteWhenDone) override
    {
        if (!accepting)
            return Refuse(command, deleteWhenDone);
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(command, deleteWhenDone);
        ++posts;
        return true;
    }

    bool IsTargetThread() override { return true; }

    // Runs the queued commands, those posted meanwhile included; returns how many ran.
    int RunAll()
    {
        int ran = 0;
        while (RunOne())
            ++ran;
        return ran;
    }

    bool RunOne()
    {
        std::pair<Orvel::Core::ICommand*, bool> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return false;
            next = m_queue.front();
            m_queue.pop_front();
        }
        next.first->Execute();
        if (next.second)
            delete next.first;
        return true;
    }

    std::size_t Pending() const
    {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }

    std::atomic<bool> accepting{true};
    std::atomic<int> posts{0};
    std::atomic<int> invokes{0};

private:
    static bool Refuse(Orvel::Core::ICommand* command, bool deleteWhenDone)
    {
        if (deleteWhenDone)
            delete command;
        return false;
    }

    mutable std::mutex m_mutex;
    std::deque<std::pair<Orvel::Core::ICommand*, bool>> m_queue;
};

} // namespace Orvel::Tests
