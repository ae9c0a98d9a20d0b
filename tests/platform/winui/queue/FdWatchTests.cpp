// Descriptor watches of a thread's queue, over pipes: the memory backend here, the
// X11 backend (whose connection is polled beside them) in the X11FdWatch suite.

#include "tests/platform/winui/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "tests/common/X11PeerFixture.h"

namespace
{
using namespace Orvel::Tests::WinUiTest;

// A non-blocking pipe whose read end is watched; the reaction runs inside the watch's
// procedure.
struct SWatchedPipe
{
    SWatchedPipe()
    {
        int fds[2] = {-1, -1};
        EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        readEnd = fds[0];
        writeEnd = fds[1];
    }
    ~SWatchedPipe()
    {
        if (id != 0)
            RemoveFdWatch(id);
        CloseRead();
        if (writeEnd >= 0)
            close(writeEnd);
    }
    void Watch() { id = AddFdWatch(readEnd, &SWatchedPipe::OnReadable, this); }
    void Write(char c = 'x') { EXPECT_EQ(write(writeEnd, &c, 1), 1); }
    void CloseRead()
    {
        if (readEnd >= 0)
            close(readEnd);
        readEnd = -1;
    }
    // Reads one byte (so two written bytes take two calls).
    void ReadOne()
    {
        char c = 0;
        EXPECT_EQ(read(readEnd, &c, 1), 1);
    }

    static void OnReadable(int fd, void* context)
    {
        auto* self = static_cast<SWatchedPipe*>(context);
        EXPECT_EQ(fd, self->readEnd);
        ++self->calls;
        self->thread = GetCurrentThreadId();
        if (self->reaction)
            self->reaction();
    }

    int readEnd = -1;
    int writeEnd = -1;
    UINT_PTR id = 0;
    int calls = 0;
    DWORD thread = 0;
    std::function<void()> reaction;
};

bool PeekAny()
{
    MSG message;
    return PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
}

TEST(FdWatch, ARefusedWatchHasNoIdAndOnlyLiveIdsRemove)
{
    SWatchedPipe pipe;
    EXPECT_EQ(AddFdWatch(-1, &SWatchedPipe::OnReadable, &pipe), 0u);
    EXPECT_EQ(AddFdWatch(pipe.readEnd, nullptr, &pipe), 0u);
    EXPECT_FALSE(RemoveFdWatch(0));
    pipe.Watch();
    ASSERT_NE(pipe.id, 0u);
    // Another thread's queue does not hold it.
    std::async(std::launch::async, [&] { EXPECT_FALSE(RemoveFdWatch(pipe.id)); }).get();
    EXPECT_TRUE(RemoveFdWatch(pipe.id));
    EXPECT_FALSE(RemoveFdWatch(pipe.id));
    pipe.id = 0;
    pipe.Write();
    PeekAny();
    EXPECT_EQ(pipe.calls, 0);
}

TEST(FdWatch, ProceduresRunFromMessageReadsWhileDataWaitsAndOnlyThen)
{
    SWatchedPipe pipe;
    pipe.Watch();
    pipe.reaction = [&] { pipe.ReadOne(); };
    EXPECT_FALSE(PeekAny());
    EXPECT_EQ(pipe.calls, 0);
    // Level-triggered: two bytes read one per call take two reads of the queue.
    pipe.Write();
    pipe.Write();
    PeekAny();
    EXPECT_EQ(pipe.calls, 1);
    PeekAny();
    EXPECT_EQ(pipe.calls, 2);
    PeekAny();
    EXPECT_EQ(pipe.calls, 2);
    EXPECT_EQ(pipe.thread, GetCurrentThreadId());
}

TEST(FdWatch, GetMessageWakesForADescriptorWrittenByAnotherThread)
{
    SWatchedPipe pipe;
    pipe.Watch();
    pipe.reaction = [&] {
        pipe.ReadOne();
        PostMessageA(nullptr, WM_USER + 7, 0, 0);
    };
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pipe.Write();
    });
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_USER + 7u);
    EXPECT_EQ(pipe.calls, 1);
    EXPECT_EQ(pipe.thread, GetCurrentThreadId());
    writer.join();
}

TEST(FdWatch, AProcedureMayRemoveItsOwnAndOtherWatches)
{
    SWatchedPipe first;
    SWatchedPipe second;
    first.Watch();
    second.Watch();
    // Both are readable in the same round; the first goes first and removes both.
    first.reaction = [&] {
        EXPECT_TRUE(RemoveFdWatch(first.id));
        EXPECT_TRUE(RemoveFdWatch(second.id));
        first.id = second.id = 0;
    };
    first.Write();
    second.Write();
    PeekAny();
    PeekAny();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
}

TEST(FdWatch, AProcedureThatReadsTheQueueIsNotCalledAgainInside)
{
    SWatchedPipe pipe;
    pipe.Watch();
    int depth = 0;
    int deepest = 0;
    pipe.reaction = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        for (int i = 0; i < 3; ++i) // a modal loop while the byte is still unread
            PeekAny();
        pipe.ReadOne();
        --depth;
    };
    pipe.Write();
    PeekAny();
    PeekAny();
    EXPECT_EQ(pipe.calls, 1);
    EXPECT_EQ(deepest, 1);
}

TEST(FdWatch, AClosedDescriptorIsNoLongerPolledAndItsWatchStillRemoves)
{
    SWatchedPipe pipe;
    pipe.Watch();
    pipe.CloseRead();
    // An invalid descriptor would otherwise wake every wait at once: the wait below
    // lasts until the timer.
    UINT_PTR timer = SetTimer(nullptr, 0, 30, nullptr);
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, UINT(WM_TIMER));
    KillTimer(nullptr, timer);
    EXPECT_EQ(pipe.calls, 0);
    EXPECT_TRUE(RemoveFdWatch(pipe.id));
    pipe.id = 0;
}

TEST(FdWatch, AThreadWaitingForASendsAnswerCallsNoProcedure)
{
    SWatchedPipe pipe;
    pipe.Watch();
    pipe.reaction = [&] { pipe.ReadOne(); };
    std::promise<HWND> made;
    std::promise<void> answer;
    std::thread owner([&] {
        HWND window = CreateWindowExA(0, RecordingClass(), "S", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        made.set_value(window);
        answer.get_future().wait();
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        DestroyWindow(window);
    });
    HWND window = made.get_future().get();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        answer.set_value();
    });
    pipe.Write();
    SendMessageA(window, WM_USER, 0, 0);
    EXPECT_EQ(pipe.calls, 0);
    releaser.join();
    owner.join();
    PeekAny();
    EXPECT_EQ(pipe.calls, 1);
}

// The X11 backend polls its connection beside the watches: a wait wakes for either.
class X11FdWatch : public Orvel::Tests::X11PeerFixture
{
};

TEST_F(X11FdWatch, GetMessageWakesForTheDescriptorBesideTheConnection)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    SWatchedPipe pipe;
    pipe.Watch();
    pipe.reaction = [&] {
        pipe.ReadOne();
        PostMessageA(nullptr, WM_USER + 9, 0, 0);
    };
    for (int round = 0; round < 3; ++round)
    {
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            pipe.Write();
        });
        MSG message;
        ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
        while (message.message != WM_USER + 9u)
        {
            DispatchMessageA(&message);
            ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
        }
        writer.join();
    }
    EXPECT_EQ(pipe.calls, 3);
    EXPECT_EQ(pipe.thread, GetCurrentThreadId());
}

} // namespace
