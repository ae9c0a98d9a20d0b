#include "gui/win32/system/ThreadInvokers.h"

#include "core/base/Command.h"
#include "platform/winui/api/winui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::WinUi;
using Orvel::Core::ICommand;
using Orvel::GUI::CMainThreadInvoker;
using Orvel::GUI::CWin32ThreadInvoker;
using Orvel::GUI::CWin32WindowThreadInvoker;

// Counts its runs and its deletions, and remembers the thread it ran on.
struct Tally
{
    std::atomic<int> runs{0};
    std::atomic<int> deletions{0};
    std::atomic<DWORD> thread{0};
};

class CCounting : public ICommand
{
public:
    explicit CCounting(Tally& tally) : m_tally(tally) {}
    ~CCounting() override { ++m_tally.deletions; }
    void Execute() override
    {
        m_tally.thread = GetCurrentThreadId();
        ++m_tally.runs;
    }

private:
    Tally& m_tally;
};

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

HWND PlainWindow()
{
    static const char* cls = [] {
        WNDCLASSEXA description;
        description.lpfnWndProc = &DefWindowProcA;
        description.lpszClassName = "InvokerTestOwner";
        RegisterClassExA(&description);
        return "InvokerTestOwner";
    }();
    return CreateWindowExA(0, cls, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST(ThreadInvokerTest, InvokeOnTheTargetThreadRunsNestedAndFreesAnOwnedCommand)
{
    HWND owner = PlainWindow();
    CWin32ThreadInvoker invoker(owner);
    ASSERT_TRUE(invoker.IsTargetThread());
    Tally tally;
    EXPECT_TRUE(invoker.Invoke(new CCounting(tally), true));
    EXPECT_EQ(tally.runs, 1);
    EXPECT_EQ(tally.deletions, 1);
    // A null command runs nothing and still counts as done.
    EXPECT_TRUE(invoker.Invoke(nullptr, true));
    DestroyWindow(owner);
}

TEST(ThreadInvokerTest, PostsFromAWorkerRunLaterOnTheTargetThreadInOrder)
{
    HWND owner = PlainWindow();
    CWin32ThreadInvoker invoker(owner);
    std::vector<int> order;
    struct CAppend : ICommand
    {
        CAppend(std::vector<int>& order, int value) : order(order), value(value) {}
        void Execute() override { order.push_back(value); }
        std::vector<int>& order;
        int value;
    };
    std::thread worker([&] {
        EXPECT_FALSE(invoker.IsTargetThread());
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(invoker.Post(new CAppend(order, i), true));
    });
    worker.join();
    EXPECT_TRUE(order.empty()); // nothing ran before the target thread pumped
    Pump();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    DestroyWindow(owner);
}

TEST(ThreadInvokerTest, InvokeFromAWorkerRunsOnTheTargetThreadAndWaits)
{
    HWND owner = PlainWindow();
    CWin32ThreadInvoker invoker(owner);
    Tally tally;
    auto done = std::async(std::launch::async, [&] {
        CCounting command(tally); // lives on the worker's stack
        bool ran = invoker.Invoke(&command, false);
        return ran && tally.runs == 1;
    });
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        Pump();
    EXPECT_TRUE(done.get());
    EXPECT_EQ(tally.thread, GetCurrentThreadId());
    DestroyWindow(owner);
}

TEST(ThreadInvokerTest, UnboundInvokersRefuseAndDeleteOnlyOwnedCommands)
{
    CMainThreadInvoker invoker;
    Tally owned, kept;
    EXPECT_FALSE(invoker.IsTargetThread());
    EXPECT_FALSE(invoker.Invoke(new CCounting(owned), true));
    CCounting local(kept);
    EXPECT_FALSE(invoker.Post(&local, false));
    EXPECT_EQ(owned.runs + kept.runs, 0);
    EXPECT_EQ(owned.deletions, 1);
    EXPECT_EQ(kept.deletions, 0);
}

// A window that drops message 0x8001 stands for one that vanished before the send:
// the record must be withdrawn, not left for a later flush to run.
TEST(ThreadInvokerTest, ARecordTheWindowNeverHandledIsWithdrawnAndNeverRunsLater)
{
    HWND plain = PlainWindow();
    CWin32WindowThreadInvoker invoker;
    invoker.SetWindow(plain);
    Tally tally;
    {
        CCounting onStack(tally);
        EXPECT_FALSE(invoker.Invoke(&onStack, false));
    }
    EXPECT_FALSE(invoker.Invoke(new CCounting(tally), true));
    invoker.FlushPending();
    EXPECT_EQ(tally.runs, 0);
    EXPECT_EQ(tally.deletions, 2); // the stack command's own end, and the owned one
    DestroyWindow(plain);
}

TEST(ThreadInvokerTest, InvokeAnswersFalseWhenTheTargetThreadEndsDuringTheSend)
{
    std::promise<HWND> made;
    std::promise<void> release;
    CWin32WindowThreadInvoker invoker;
    std::thread target([&] {
        HWND window = PlainWindow();
        invoker.SetWindow(window);
        made.set_value(window);
        release.get_future().wait(); // ends without pumping
    });
    made.get_future().wait();
    Tally tally;
    auto call = std::async(std::launch::async, [&] {
        CCounting onStack(tally);
        return invoker.Invoke(&onStack, false);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
    target.join();
    EXPECT_FALSE(call.get());
    invoker.FlushPending();
    EXPECT_EQ(tally.runs, 0);
}

TEST(ThreadInvokerTest, DiscardFreesOwnedCommandsOnceAndLateMessagesAreConsumed)
{
    HWND plain = PlainWindow();
    CWin32WindowThreadInvoker invoker;
    invoker.SetWindow(plain);
    Tally tally;
    // The plain window does not feed the invoker, so the posts stay pending.
    ASSERT_TRUE(invoker.Post(new CCounting(tally), true));
    ASSERT_TRUE(invoker.Post(new CCounting(tally), true));
    MSG late;
    ASSERT_TRUE(PeekMessageW(&late, plain, Orvel::GUI::kInvokerMessage, Orvel::GUI::kInvokerMessage, PM_REMOVE));
    invoker.DiscardPending();
    EXPECT_EQ(tally.deletions, 2);
    EXPECT_TRUE(invoker.OnInvokeMessage(late.wParam, late.lParam));
    EXPECT_FALSE(invoker.OnInvokeMessage(late.wParam, 42)); // another tag is not the invoker's
    EXPECT_FALSE(invoker.OnInvokeMessage(0, late.lParam));
    EXPECT_EQ(tally.runs, 0);
    EXPECT_EQ(tally.deletions, 2);
    Pump();
    DestroyWindow(plain);
}

TEST(ThreadInvokerTest, FlushOnDestroyRunsPendingPostsAndLaterPostsFail)
{
    static CWin32WindowThreadInvoker* current = nullptr;
    CWin32WindowThreadInvoker invoker;
    current = &invoker;
    WNDCLASSEXA description;
    description.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == Orvel::GUI::kInvokerMessage && current->OnInvokeMessage(wp, lp))
            return 0;
        if (m == WM_DESTROY)
            current->FlushPending();
        if (m == WM_NCDESTROY)
        {
            current->SetWindow(nullptr);
            current->DiscardPending();
        }
        return DefWindowProcW(w, m, wp, lp);
    };
    description.lpszClassName = "InvokerTestFramework";
    RegisterClassExA(&description);
    HWND window = CreateWindowExA(0, "InvokerTestFramework", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    invoker.SetWindow(window);
    Tally tally;
    ASSERT_TRUE(invoker.Post(new CCounting(tally), true));
    ASSERT_TRUE(invoker.Post(new CCounting(tally), true));
    DestroyWindow(window);
    EXPECT_EQ(tally.runs, 2);
    EXPECT_FALSE(invoker.Post(new CCounting(tally), true));
    EXPECT_EQ(tally.deletions, 3);
    Pump();
    EXPECT_EQ(tally.runs, 2);
}

TEST(ThreadInvokerTest, MainInvokerRebindsAndRunsWhatWasPendingOnTheNewThread)
{
    CMainThreadInvoker invoker;
    std::promise<void> attached;
    std::promise<void> release;
    std::thread first([&] {
        invoker.AttachToCurrentThread();
        HWND window = invoker.GetWindow();
        invoker.AttachToCurrentThread(); // same thread: the same window
        EXPECT_EQ(invoker.GetWindow(), window);
        attached.set_value();
        release.get_future().wait(); // never pumps
    });
    attached.get_future().wait();
    Tally tally;
    ASSERT_TRUE(invoker.Post(new CCounting(tally), true));
    EXPECT_FALSE(invoker.IsTargetThread());
    invoker.AttachToCurrentThread();
    EXPECT_TRUE(invoker.IsTargetThread());
    EXPECT_EQ(tally.runs, 1);
    EXPECT_EQ(tally.thread, GetCurrentThreadId());
    release.set_value();
    first.join();
    EXPECT_TRUE(invoker.Invoke(new CCounting(tally), true));
    EXPECT_EQ(tally.runs, 2);
}

TEST(ThreadInvokerTest, NoStackCommandRunsAfterInvokeReturnedWhileTheWindowGoes)
{
    // Workers invoke stack commands while the target thread pumps and then destroys
    // the window (flushing on the way); every command either ran before its Invoke
    // returned true or never ran. ThreadSanitizer reports any late run as a race.
    static CWin32WindowThreadInvoker* current = nullptr;
    CWin32WindowThreadInvoker invoker;
    current = &invoker;
    WNDCLASSEXA description;
    description.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == Orvel::GUI::kInvokerMessage && current->OnInvokeMessage(wp, lp))
            return 0;
        if (m == WM_DESTROY)
            current->FlushPending();
        return DefWindowProcW(w, m, wp, lp);
    };
    description.lpszClassName = "InvokerTestStress";
    RegisterClassExA(&description);
    HWND window = CreateWindowExA(0, "InvokerTestStress", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    invoker.SetWindow(window);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop)
            {
                struct CLocal : ICommand
                {
                    int value = 0;
                    void Execute() override { ++value; }
                } local;
                bool ran = invoker.Invoke(&local, false);
                if (ran != (local.value == 1))
                    ++failures;
                if (!ran)
                    return;
            }
        });
    for (int i = 0; i < 200; ++i)
        Pump();
    DestroyWindow(window);
    stop = true;
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures, 0);
}

} // namespace
