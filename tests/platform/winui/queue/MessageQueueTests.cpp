/*
 * Checks the window layer's message queue through its Windows-style calls: posting, filtered
 * reads, quitting, sends between threads, timers and message times. Messages are posted or sent
 * and then read back, so that their order and count can be compared. The recorder's handler
 * decides what the windows answer, and a manual clock replaces real time where timers or times
 * matter. The fixture clears handler, queue and clock around each test, because these outlive a
 * test body.
 */
#include "tests/platform/winui/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
using namespace Orvel::Tests::WinUiTest;

// The window belongs to the calling thread, so its messages arrive in that thread's queue. With
// style 0 it stays hidden and adds no paint messages.
HWND MakeWindow(const char* name = "Q")
{
    HWND window = CreateWindowExA(0, RecordingClass(), name, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CurrentRecorder().Name(window, name);
    return window;
}

// Reads what is waiting without blocking.
std::vector<UINT> Drain(HWND filter = nullptr)
{
    std::vector<UINT> messages;
    MSG message;
    // The peeks also serve sends waiting from other threads, which is why the cross-thread test
    // calls this merely to pump.
    while (PeekMessageA(&message, filter, 0, 0, PM_REMOVE))
        messages.push_back(message.message);
    return messages;
}

class MessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrentRecorder().handler = nullptr;
        // Tests share one thread and its queue; leftovers from an earlier test would spoil the
        // exact counts and empty checks below.
        Drain();
    }
    void TearDown() override
    {
        CurrentRecorder().handler = nullptr;
        // The manual clocks are locals of the test bodies, so the layer must not keep a pointer to
        // one.
        SetLayerClock(nullptr);
    }
};

TEST_F(MessageQueueTest, PostsAreBoundedAtTenThousand)
{
    HWND window = MakeWindow();
    int accepted = 0;
    // The cap of 20000 ends the loop even if nothing bounds the queue. wParam numbers the posts, 0
    // to 9999 for those accepted.
    while (accepted < 20000 && PostMessageA(window, WM_USER, WPARAM(accepted), 0))
        ++accepted;
    EXPECT_EQ(accepted, 10000);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u); // first in, first out
    // The read above freed one place: 9999 waiting plus this post make 10000 again.
    EXPECT_TRUE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_EQ(Drain().size(), 10000u);
    DestroyWindow(window);
}

TEST_F(MessageQueueTest, PostsToWindowsThatDiedAreDroppedWhenRead)
{
    HWND doomed = MakeWindow("D");
    HWND kept = MakeWindow("K");
    PostMessageA(doomed, WM_USER + 1, 0, 0);
    PostMessageA(kept, WM_USER + 2, 0, 0);
    DestroyWindow(doomed);
    HWND later = MakeWindow("L"); // may take the dead window's slot
    MSG message;
    std::vector<std::pair<HWND, UINT>> read;
    while (PeekMessageA(&message, nullptr, WM_USER, WM_USER + 10, PM_REMOVE))
        read.emplace_back(message.hwnd, message.message);
    EXPECT_EQ(read, (std::vector<std::pair<HWND, UINT>>{{kept, WM_USER + 2}}));
    EXPECT_FALSE(PostMessageA(doomed, WM_USER, 0, 0));
    DestroyWindow(kept);
    DestroyWindow(later);
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage)
{
    HWND window = MakeWindow();
    // Quit is asked for first yet read last: it is a pending state that yields to posted messages,
    // not an entry in the line.
    PostQuitMessage(3);
    PostMessageA(window, WM_USER, 0, 0);
    MSG message;
    EXPECT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_FALSE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    DestroyWindow(window);
}

TEST_F(MessageQueueTest, FiltersSelectByWindowAndRange)
{
    HWND a = MakeWindow("A");
    HWND b = MakeWindow("B");
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    // A post to no window goes to the calling thread itself, with a null hwnd; the filter value -1
    // below selects just such messages.
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessageA(&message, reinterpret_cast<HWND>(std::intptr_t{-1}), 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 3);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_USER + 1});
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(MessageQueueTest, SendAcrossThreadsServesSendsToTheWaitingThread)
{
    // The GUI thread's window forwards to the worker's window while the worker waits
    // for the GUI thread's answer: the worker must serve that send meanwhile.
    HWND gui = MakeWindow("G");
    std::promise<HWND> workerWindow;
    std::atomic<bool> stop{false};
    std::promise<LRESULT> answer;
    // Runs on both threads, each for its own window. The worker's window answers 40 and the GUI
    // window adds 1, hence 41.
    CurrentRecorder().handler = [&](HWND w, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != WM_USER)
            return false;
        if (w == gui)
            *result = SendMessageA(reinterpret_cast<HWND>(wParam), WM_USER, 0, 0) + 1;
        else
            *result = 40;
        return true;
    };
    std::thread worker([&] {
        HWND own = MakeWindow("W");
        workerWindow.set_value(own);
        answer.set_value(SendMessageA(gui, WM_USER, reinterpret_cast<WPARAM>(own), 0));
        while (!stop)
            Drain();
    });
    HWND other = workerWindow.get_future().get();
    auto result = answer.get_future();
    // A plain wait would deadlock: the worker's send is served while this thread reads its queue.
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        Drain();
    EXPECT_EQ(result.get(), 41);
    EXPECT_NE(GetWindowThreadProcessId(other, nullptr), GetCurrentThreadId());
    stop = true;
    worker.join();
    // The worker ended: its window is gone and sends to it answer 0.
    EXPECT_EQ(SendMessageA(other, WM_USER, 0, 0), 0);
    DestroyWindow(gui);
}

TEST_F(MessageQueueTest, SendToAThreadThatEndsWhileWaitingAnswersZero)
{
    std::promise<HWND> made;
    std::promise<void> release;
    std::thread owner([&] {
        made.set_value(MakeWindow("E"));
        release.get_future().wait(); // never pumps
    });
    HWND window = made.get_future().get();
    auto pending = std::async(std::launch::async, [&] { return SendMessageA(window, WM_USER, 0, 0); });
    // Gives the send time to start waiting. If it starts late, the window is already gone and the
    // answer is 0 as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
    owner.join();
    EXPECT_EQ(pending.get(), 0);
}

TEST_F(MessageQueueTest, SendsWaitingForAWindowThatIsDestroyedAnswerZeroAtOnce)
{
    HWND window = MakeWindow("X");
    // A served send would answer 5, so 0 shows that the send was ended and not handled.
    CurrentRecorder().handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        *result = 5;
        return message == WM_USER;
    };
    // This thread does not read its queue while the send waits, nor afterwards.
    auto pending = std::async(std::launch::async, [&] { return SendMessageA(window, WM_USER, 0, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DestroyWindow(window);
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(pending.get(), 0);
}

TEST_F(MessageQueueTest, PostsFromManyThreadsArriveInEachThreadsOrder)
{
    HWND window = MakeWindow();
    constexpr int kThreads = 4;
    constexpr int kEach = 1000;
    std::vector<std::thread> posters;
    // Each thread uses its own message number and counts in wParam; t is copied into the lambda
    // because the loop goes on changing it.
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([=] {
            for (int i = 0; i < kEach; ++i)
                while (!PostMessageA(window, WM_USER + UINT(t), WPARAM(i), 0))
                    std::this_thread::yield();
        });
    // The number due next from each thread. The threads may interleave freely; just the order
    // within each is fixed.
    std::vector<int> next(kThreads, 0);
    int received = 0;
    MSG message;
    // The count is tested first, so that GetMessage is not left waiting after the last of the
    // 4000.
    while (received < kThreads * kEach && GetMessageA(&message, nullptr, 0, 0))
    {
        if (message.message < WM_USER || message.message >= WM_USER + kThreads)
            continue;
        int t = int(message.message - WM_USER);
        EXPECT_EQ(message.wParam, WPARAM(next[std::size_t(t)]));
        ++next[std::size_t(t)];
        ++received;
    }
    for (auto& poster : posters)
        poster.join();
    EXPECT_EQ(received, kThreads * kEach);
    DestroyWindow(window);
}

TEST_F(MessageQueueTest, TimersComeOnlyWhenIdleOnePendingAtATimeAndNoFasterThanTenMs)
{
    CManualClock clock;
    SetLayerClock(&clock);
    HWND window = MakeWindow();
    ASSERT_NE(SetTimer(window, 0xABCDEF0123u, 1, nullptr), 0u); // any pointer-sized id; 1 ms becomes 10
    clock.Advance(9);
    EXPECT_TRUE(Drain().empty());
    clock.Advance(1);
    PostMessageA(window, WM_USER, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER); // the posted message first
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    // The id needs 40 bits; cut to 32 it would come back as 0xCDEF0123.
    EXPECT_EQ(message.wParam, 0xABCDEF0123u);
    // Long after several periods, still one message, then nothing until the next period.
    clock.Advance(1000);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_TIMER});
    // The next period counts from the moment the late message was taken, not from the missed ones.
    clock.Advance(9);
    EXPECT_TRUE(Drain().empty());
    // Setting it again re-arms with the new period.
    SetTimer(window, 0xABCDEF0123u, 50, nullptr);
    clock.Advance(49);
    EXPECT_TRUE(Drain().empty());
    clock.Advance(1);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_TIMER});
    EXPECT_TRUE(KillTimer(window, 0xABCDEF0123u));
    clock.Advance(100);
    EXPECT_TRUE(Drain().empty());
    // The window's timers go with it.
    SetTimer(window, 1, 10, nullptr);
    DestroyWindow(window);
    clock.Advance(100);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(MessageQueueTest, TimerProceduresRunFromDispatchAndThreadTimersGetTheirOwnIds)
{
    CManualClock clock;
    SetLayerClock(&clock);
    // Static because a plain timer procedure cannot capture; reset for repeated runs in one
    // process.
    static int calls = 0;
    calls = 0;
    UINT_PTR first = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    UINT_PTR second = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    clock.Advance(10);
    MSG message;
    // Reading alone runs no procedure. The clock stands still, so re-armed timers are not due
    // again and the loop ends after two.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_EQ(calls, 2);
    KillTimer(nullptr, first);
    KillTimer(nullptr, second);
}

// The ids of the timer messages waiting now, in the order they come.
std::vector<UINT_PTR> DueTimerIds()
{
    std::vector<UINT_PTR> ids;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_TIMER)
            ids.push_back(message.wParam);
    return ids;
}

TEST_F(MessageQueueTest, TimersDueSoonAfterATakenOneComeWithItAndStayTogether)
{
    CManualClock clock;
    SetLayerClock(&clock);
    HWND window = MakeWindow();
    SetTimer(window, 1, 50, nullptr); // due at 50
    clock.Advance(15);
    SetTimer(window, 2, 50, nullptr); // due at 65: within a third of its period of 50
    clock.Advance(5);
    SetTimer(window, 3, 60, nullptr); // due at 80: 30 ms after 50, more than a third of 60
    // Now at 50. Timer 1 is taken and timer 2 comes along, 15 ms early against a limit of 50 / 3,
    // about 16.7.
    clock.Advance(30);
    EXPECT_EQ(DueTimerIds(), (std::vector<UINT_PTR>{1, 2}));
    // At 80, timers 1 and 2 are due at 100: 20 ms off, too far to come with timer 3.
    clock.Advance(30);
    EXPECT_EQ(DueTimerIds(), (std::vector<UINT_PTR>{3}));
    clock.Advance(20);
    EXPECT_EQ(DueTimerIds(), (std::vector<UINT_PTR>{1, 2})); // re-armed together
    // A long period comes early by 20 ms at most: with a 10 ms timer beside it, a
    // 1000 ms one set at 0 comes at 980 (its first chance that close), not before.
    KillTimer(window, 1);
    KillTimer(window, 2);
    KillTimer(window, 3);
    SetTimer(window, 4, 10, nullptr);
    SetTimer(window, 5, 1000, nullptr);
    int cameAt = -1;
    // Timer 4 gives a chance every 10 ms: at 970 timer 5 is 30 ms early, at 980 exactly 20. t
    // counts from when both were set.
    for (int t = 10; t <= 1000 && cameAt < 0; t += 10)
    {
        clock.Advance(10);
        for (UINT_PTR id : DueTimerIds())
            if (id == 5)
                cameAt = t;
    }
    EXPECT_EQ(cameAt, 980);
    DestroyWindow(window);
}

TEST_F(MessageQueueTest, GetMessageWakesForATimerOnTheManualClock)
{
    CManualClock clock;
    SetLayerClock(&clock);
    HWND window = MakeWindow();
    SetTimer(window, 5, 20, nullptr);
    // GetMessage waits in real time while the clock stands still, so the advance itself must wake
    // it. An advance that comes before the wait finds the timer due as well.
    std::thread advancer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        clock.Advance(20);
    });
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 5u);
    advancer.join();
    DestroyWindow(window);
}

TEST_F(MessageQueueTest, MessageTimeIsMonotonicMilliseconds)
{
    // Starts 16 ms below 2^32, so the advance by 32 ms ends 16 ms past it.
    CManualClock clock(0xFFFFFFF0ull);
    SetLayerClock(&clock);
    HWND window = MakeWindow();
    PostMessageA(window, WM_USER, 0, 0);
    Drain();
    DWORD before = DWORD(GetMessageTime());
    clock.Advance(0x20); // past 2^32: the 32-bit time wraps
    PostMessageA(window, WM_USER, 0, 0);
    Drain();
    DWORD after = DWORD(GetMessageTime());
    // Unsigned subtraction wraps with the time: 0x10 - 0xFFFFFFF0 is 0x20.
    EXPECT_EQ(after - before, 0x20u);
    DestroyWindow(window);
}

} // namespace
