/*
 * Checks how event providers walk their listener list while the list changes under them. Table
 * tests let a listener remove, delete, add or notify during its first run, then compare a log of
 * who ran in that pass and in the next one, which shows the list that was left. The provider with
 * an argument goes through a similar table and differs in some results. Other tests cover a
 * wrapper that follows another provider, and locked providers, where a notification holds the lock
 * while its listeners run: other threads wait, while the listener's own thread may enter again.
 */
#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/threads/SyncEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Orvel::Core::CEventProvider;
using Orvel::Core::CEventProviderWrapper;
using Orvel::Core::ICommand;
using Orvel::Core::IEventProvider;
using Orvel::Core::INotify;
using Orvel::Core::TArgEventProvider;
using Orvel::Core::TConstCommand;
using Orvel::Core::TIArgCommand;
using Orvel::System::CCriticalSection;
using Orvel::System::CEvent;
using Orvel::System::CMTEventProvider;
using namespace std::chrono_literals;

// What a listener does during its first run, besides writing its name.
enum class EAction
{
    None,
    RemoveSelfAndDelete,
    Remove,           // the target listener
    RemoveAndDelete,  // the target listener
    Add,              // the target listener
    NotifyAgain,      // the same provider, nested
};

// The defaults make {} a listener that does nothing. The target is an index from 0 (A) to 3 (D),
// read only by the actions that name a target listener.
struct SStep
{
    EAction action = EAction::None;
    int target = 0;
};

// Listeners A, B, C on one provider, with D (index 3) spare for additions.
class CHarness
{
public:
    class CListener : public ICommand
    {
    public:
        CListener(CHarness& harness, int index) : m_harness(harness), m_index(index) {}
        // Clears its own slot, so the harness does not delete a listener a second time when a step
        // has already deleted it.
        ~CListener() override { m_harness.m_listeners[m_index] = nullptr; }

        void Execute() override
        {
            m_harness.m_log += static_cast<char>('A' + m_index);
            if (m_ran)
                return;
            // Set before the step and checked above, so the action happens once and later passes
            // only show its effect.
            m_ran = true;
            // Has to stay the last statement, because the step may delete this listener, directly
            // or through a nested notification.
            m_harness.RunStep(m_index);
        }

    private:
        CHarness& m_harness;
        const int m_index;
        bool m_ran = false;
    };

    explicit CHarness(const SStep (&steps)[3])
    {
        for (int i = 0; i < 3; ++i)
            m_steps[i] = steps[i];
        for (int i = 0; i < 4; ++i)
            m_listeners[i] = new CListener(*this, i);
        for (int i = 0; i < 3; ++i)
            m_provider.AddListener(m_listeners[i]);
    }

    ~CHarness()
    {
        // Slots of listeners already deleted are null, and deleting null does nothing. Listeners
        // that were removed but not deleted are still here and are freed as well.
        for (ICommand* listener : m_listeners)
            delete listener;
    }

    std::string NotifyAndTakeLog()
    {
        m_provider.Notify();
        std::string log;
        log.swap(m_log);
        return log;
    }

    CEventProvider& Provider() { return m_provider; }

private:
    void RunStep(int index)
    {
        const SStep step = m_steps[index];
        switch (step.action)
        {
        case EAction::None:
            break;
        case EAction::RemoveSelfAndDelete:
        {
            // RemoveListener takes the pointer by reference and nulls it. A local copy shows that
            // this comes from the provider, since the destructor clears the slot on its own.
            ICommand* self = m_listeners[index];
            m_provider.RemoveListener(self, true); // deletes the running listener
            EXPECT_EQ(self, nullptr);
            break;
        }
        case EAction::Remove:
            m_provider.Disconnect(m_listeners[step.target]);
            break;
        case EAction::RemoveAndDelete:
            m_provider.RemoveListener(m_listeners[step.target], true);
            break;
        case EAction::Add:
            m_provider.AddListener(m_listeners[step.target]);
            break;
        case EAction::NotifyAgain:
            m_provider.Notify();
            break;
        }
    }

    CEventProvider m_provider;
    ICommand* m_listeners[4] = {};
    SStep m_steps[4]; // D does nothing
    std::string m_log;
};

TEST(EventProvider, ListenersChangingTheListDuringANotification)
{
    using enum EAction;
    struct Case
    {
        const char* name;
        SStep steps[3]; // of A, B, C
        const char* first;
        const char* second;
    };
    // Two rows traced: when B notifies again, A and B are logged, the inner pass runs A, skips the
    // running B and runs C, and the outer pass finds C already done, giving ABAC. When C as the
    // last entry adds D, the pass has already settled that nothing follows, so D first appears in
    // the second log; added by A, with entries still to walk, D is reached in the same pass.
    const Case cases[] = {
        {"in order", {}, "ABC", "ABC"},
        {"A removes B", {{Remove, 1}, {}, {}}, "AC", "AC"},
        {"A removes and deletes C", {{RemoveAndDelete, 2}, {}, {}}, "AB", "AB"},
        {"B removes the next entry C", {{}, {Remove, 2}, {}}, "AB", "AB"},
        {"B removes the earlier A", {{}, {Remove, 0}, {}}, "ABC", "BC"},
        {"A removes and deletes itself", {{RemoveSelfAndDelete}, {}, {}}, "ABC", "BC"},
        {"C, the last, removes and deletes itself", {{}, {}, {RemoveSelfAndDelete}}, "ABC", "AB"},
        {"A adds D: runs in the same pass", {{Add, 3}, {}, {}}, "ABCD", "ABCD"},
        {"C, the last, adds D: runs from the next pass", {{}, {}, {Add, 3}}, "ABC", "ABCD"},
        {"A adds itself again", {{Add, 0}, {}, {}}, "ABCA", "ABCA"},
        {"A notifies again: B and C run once, in the inner pass", {{NotifyAgain}, {}, {}}, "ABC", "ABC"},
        {"B notifies again: the finished A runs again, C once", {{}, {NotifyAgain}, {}}, "ABAC", "ABC"},
        {"A notifies again and C, inner, removes B", {{NotifyAgain}, {}, {Remove, 1}}, "ABC", "AC"},
        {"A notifies again and B, inner, removes the running A", {{NotifyAgain}, {Remove, 0}, {}}, "ABC",
         "BC"},
        {"A notifies again and B, inner, deletes the running A", {{NotifyAgain}, {RemoveAndDelete, 0}, {}},
         "ABC", "BC"},
    };
    for (const Case& c : cases)
    {
        CHarness harness(c.steps);
        EXPECT_EQ(harness.NotifyAndTakeLog(), c.first) << c.name;
        EXPECT_EQ(harness.NotifyAndTakeLog(), c.second) << c.name;
    }
}

TEST(EventProvider, DisabledProviderRunsNothingAndKeepsItsList)
{
    const SStep none[3] = {};
    CHarness harness(none);
    harness.Provider().SetEnabled(false);
    EXPECT_EQ(harness.NotifyAndTakeLog(), "");
    // Enabling does not make up for the missed notification: the next one logs ABC once.
    harness.Provider().SetEnabled(true);
    EXPECT_EQ(harness.NotifyAndTakeLog(), "ABC");
}

class CCountingListener : public ICommand
{
public:
    explicit CCountingListener(int* destructions = nullptr) : m_destructions(destructions) {}
    ~CCountingListener() override
    {
        if (m_destructions != nullptr)
            ++*m_destructions;
    }
    void Execute() override { ++runs; }

    std::atomic<int> runs = 0;

private:
    int* m_destructions;
};

TEST(EventProvider, DisconnectRemovesTheFirstEntryOnlyAndRemoveListenerDeletesOnRequest)
{
    CEventProvider provider;
    CCountingListener twice;
    provider.Connect(&twice);
    provider.AddListener(&twice);
    provider.AddListener(nullptr); // ignored
    provider.Notify();
    EXPECT_EQ(twice.runs, 2);

    // Registered twice, the listener has one entry left after this: 2 runs so far plus 1 make 3.
    provider.Disconnect(&twice);
    provider.Notify();
    EXPECT_EQ(twice.runs, 3);

    int destructions = 0;
    ICommand* stranger = new CCountingListener(&destructions);
    provider.RemoveListener(stranger, true); // never registered: still deleted
    EXPECT_EQ(stranger, nullptr);
    EXPECT_EQ(destructions, 1);

    ICommand* none = nullptr;
    provider.RemoveListener(none, true);
    ICommand* kept = &twice;
    provider.RemoveListener(kept, false);
    EXPECT_EQ(kept, &twice) << "the pointer is nulled only when deleted";
    provider.Notify();
    EXPECT_EQ(twice.runs, 3);
}

TEST(EventProvider, ANotifyCommandLetsOneEventFireAnother)
{
    CEventProvider first;
    CEventProvider second;
    CCountingListener listener;
    second.AddListener(&listener);
    // The chain is first.Notify, relay.Execute, second.Notify, listener, so no class of its own is
    // needed to forward an event.
    TConstCommand<INotify> relay(&second, &INotify::Notify);
    first.AddListener(&relay);
    first.Notify();
    EXPECT_EQ(listener.runs, 1);
}

TEST(EventProviderWrapper, FollowsTheSourceItWasLastGiven)
{
    CEventProvider source1;
    CEventProvider source2;
    CCountingListener listener;
    {
        CEventProviderWrapper wrapper;
        wrapper.AddListener(&listener);
        wrapper.Notify();
        EXPECT_EQ(listener.runs, 1) << "notifies its own listeners without a source";

        // The wrapper becomes a listener of the source and passes its notifications on to its own
        // list.
        wrapper.EventConnectionSetProvider(&source1);
        source1.Notify();
        EXPECT_EQ(listener.runs, 2);

        wrapper.EventConnectionSetProvider(&source2);
        source1.Notify();
        EXPECT_EQ(listener.runs, 2) << "the old source no longer reaches the wrapper";
        source2.Notify();
        EXPECT_EQ(listener.runs, 3);

        wrapper.EventConnectionSetProvider(nullptr);
        source2.Notify();
        EXPECT_EQ(listener.runs, 3);

        // Connected again so that the destructor has a source to leave; otherwise the source would
        // keep a pointer to a dead wrapper and the Notify below would call it.
        wrapper.EventConnectionSetProvider(&source2);
    }
    source2.Notify(); // the destroyed wrapper left its source
    EXPECT_EQ(listener.runs, 3);
}

// Argument listeners: write the argument and the listener's name.
class CArgHarness
{
public:
    class CListener : public TIArgCommand<int>
    {
    public:
        CListener(CArgHarness& harness, char name) : m_harness(harness), m_name(name) {}
        void Execute(int value) override
        {
            m_harness.log += m_name;
            m_harness.log += std::to_string(value);
            // A copy, so that the action may replace itself while it runs.
            if (const std::function<void()> run = action)
                run();
        }
        std::function<void()> action;

    private:
        CArgHarness& m_harness;
        const char m_name;
    };

    TArgEventProvider<int> provider;
    // The listeners are built before log, which is declared after them. That works because their
    // constructors store the reference and do not use it.
    CListener a{*this, 'A'};
    CListener b{*this, 'B'};
    CListener c{*this, 'C'};
    std::string log;
};

TEST(ArgEventProvider, RunsListenersInOrderWithTheArgumentAndDisconnectsEveryEntry)
{
    CArgHarness h;
    h.provider.Connect(&h.a);
    h.provider.AddListener(&h.b);
    h.provider.AddListener(&h.a);
    h.provider.Notify(7);
    EXPECT_EQ(h.log, "A7B7A7");

    h.log.clear();
    // Takes out every entry of the listener, where CEventProvider's Disconnect removes the first
    // alone.
    h.provider.Disconnect(&h.a);
    h.provider.Notify(8);
    EXPECT_EQ(h.log, "B8") << "both entries of A are gone";

    int destructions = 0;
    class CDeletable : public TIArgCommand<int>
    {
    public:
        explicit CDeletable(int& destructions) : m_destructions(destructions) {}
        ~CDeletable() override { ++m_destructions; }
        void Execute(int) override {}

    private:
        int& m_destructions;
    };
    TIArgCommand<int>* stranger = new CDeletable(destructions);
    h.provider.RemoveListener(stranger, true);
    EXPECT_EQ(stranger, nullptr);
    EXPECT_EQ(destructions, 1);
}

TEST(ArgEventProvider, ListenersChangingTheListDuringANotification)
{
    struct Case
    {
        const char* name;
        void (*arrange)(CArgHarness&);
        const char* first;
        const char* second;
    };
    // Two rows differ from the provider without an argument. A listener added by the last entry is
    // reached in the same pass, hence A1C1B1. A nested notification does not use up the outer one:
    // A1 is logged, the inner pass skips the running A and logs B9C9, then the outer one goes on
    // with B1C1.
    const Case cases[] = {
        {"A removes B",
         [](CArgHarness& h) { h.a.action = [&h] { h.provider.Disconnect(&h.b); }; }, "A1C1", "A2C2"},
        {"B removes itself while running",
         [](CArgHarness& h) { h.b.action = [&h] { h.provider.Disconnect(&h.b); }; }, "A1B1C1", "A2C2"},
        {"C, the last, adds B: reached in the same pass",
         [](CArgHarness& h) {
             h.provider.Disconnect(&h.b);
             h.c.action = [&h] {
                 // Clears the action so that B is added once; the closure goes on running from the
                 // copy made in Execute.
                 h.c.action = nullptr;
                 h.provider.AddListener(&h.b);
             };
         },
         "A1C1B1", "A2C2B2"},
        {"A notifies again: the running A is skipped",
         [](CArgHarness& h) {
             h.a.action = [&h] {
                 h.a.action = nullptr;
                 h.provider.Notify(9);
             };
         },
         "A1B9C9B1C1", "A2B2C2"},
    };
    for (const Case& c : cases)
    {
        CArgHarness h;
        h.provider.AddListener(&h.a);
        h.provider.AddListener(&h.b);
        h.provider.AddListener(&h.c);
        c.arrange(h);
        h.provider.Notify(1);
        EXPECT_EQ(h.log, c.first) << c.name;
        h.log.clear();
        h.provider.Notify(2);
        EXPECT_EQ(h.log, c.second) << c.name;
    }
}

// Runs a function of the test inside a listener.
class CFunctionListener : public ICommand
{
public:
    explicit CFunctionListener(std::function<void()> function) : m_function(std::move(function)) {}
    void Execute() override { m_function(); }

private:
    std::function<void()> m_function;
};

TEST(LockedEventProvider, ListenersRunWithTheLockHeld)
{
    CCriticalSection lock;
    CEventProvider provider(&lock);
    bool triedFromOtherThread = false;
    // Starts as true so that the false expected below can come only from a failed TryLock.
    bool entered = true;
    CFunctionListener listener([&] {
        // The lock lets its owner in again, so the attempt must come from another thread. TryLock
        // does not block, so joining inside the listener cannot deadlock.
        std::thread other([&] {
            entered = lock.TryLock();
            if (entered)
                lock.Unlock();
        });
        other.join();
        triedFromOtherThread = true;
    });
    provider.AddListener(&listener);
    provider.Notify();
    EXPECT_TRUE(triedFromOtherThread);
    EXPECT_FALSE(entered);
    EXPECT_TRUE(lock.TryLock()) << "released after the notification";
    lock.Unlock();
}

TEST(MTEventProvider, AnotherThreadWaitsForTheRunningListener)
{
    CMTEventProvider provider;
    CEvent listenerRunning(false);
    CEvent releaseListener(false);
    std::atomic<bool> added = false;
    CCountingListener late;

    CFunctionListener blocking([&] {
        listenerRunning.Set();
        releaseListener.Wait(-1);
    });
    provider.AddListener(&blocking);

    std::thread notifier([&] { provider.Notify(); });
    // Past this point the notifier is inside the listener and holds the lock. Starting the adder
    // earlier could let it win the lock, and the check below would prove nothing.
    ASSERT_TRUE(listenerRunning.Wait(-1));
    std::thread adder([&] {
        provider.AddListener(&late);
        added = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(added) << "AddListener must wait for the notification's lock";

    // Has to come before the joins: the notifier waits for this event and the adder for the
    // notifier's lock.
    releaseListener.Set();
    notifier.join();
    adder.join();
    EXPECT_TRUE(added);
    EXPECT_EQ(late.runs, 0) << "added after the notification had finished";

    // The blocking listener runs again and waits for the same event, so this call returns only if
    // releaseListener is still set.
    provider.Notify();
    EXPECT_EQ(late.runs, 1);
}

TEST(MTEventProvider, ListenersReenterAndThreadsShareTheList)
{
    CMTEventProvider provider;
    ICommand* selfRemoving = nullptr;
    int destructions = 0;
    struct CSelfRemoving : CCountingListener
    {
        CSelfRemoving(IEventProvider& provider, ICommand*& self, int* destructions)
            : CCountingListener(destructions), m_provider(provider), m_self(self)
        {
        }
        // m_self refers to the test's variable and not to storage inside this object, so the
        // provider can null it after the object has been deleted.
        void Execute() override { m_provider.RemoveListener(m_self, true); }
        IEventProvider& m_provider;
        ICommand*& m_self;
    };
    selfRemoving = new CSelfRemoving(provider, selfRemoving, &destructions);
    provider.AddListener(selfRemoving);
    provider.Notify(); // re-enters the provider's lock from the listener
    EXPECT_EQ(destructions, 1);

    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    CCountingListener listeners[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The init capture binds the listener while t has its value for this thread; capturing t
        // by reference would read it after the loop had changed it.
        threads.emplace_back([&provider, &listener = listeners[t]] {
            for (int round = 0; round < kRounds; ++round)
            {
                provider.AddListener(&listener);
                provider.Notify();
                provider.Disconnect(&listener);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // At least 300 runs each: a thread's own Notify reaches its listener once a round, and
    // notifications from the other threads may add more while it is registered.
    for (const auto& listener : listeners)
        EXPECT_GE(listener.runs, kRounds) << "each thread's own notifications reached its listener";
}

} // namespace
