// Per-thread message queues: posts, cross-thread sends with reply slots, input,
// quit, paint and timers, the eventfd each waiting thread polls, and the clock.

#include "platform/winui/queue/backend.h"
#include "platform/winui/windows/internal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// PostToQueue and PostInput each check this cap against their own list, so one queue can hold
// 10000 posts and 10000 input messages at once; what comes beyond that is refused, not queued.
constexpr std::size_t kMaxPosts = 10000;
// Floor in milliseconds applied by both timer setters: a requested period of 0 or 1 becomes 10, so
// a re-armed timer is not due again in the same millisecond.
constexpr UINT kMinTimerPeriod = 10;
constexpr std::uint64_t kMaxTimerAdvanceMs = 20;

std::atomic<DWORD> g_nextThreadId{1};

// Reads the steady clock, which does not jump when the wall time is set, so deadlines computed
// from it stay valid.
class CSystemClock : public IClock
{
public:
    std::uint64_t NowMs() override
    {
        return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
    }
};

CSystemClock g_systemClock;
// Null stands for the system clock. The pointer is not owned: a clock installed through
// SetLayerClock has to stay alive for as long as it is installed.
std::atomic<IClock*> g_clock{nullptr};

IClock& Clock()
{
    IClock* clock = g_clock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : g_systemClock;
}

bool UsingSystemClock()
{
    return g_clock.load(std::memory_order_acquire) == nullptr;
}

struct QueueRegistry
{
    std::mutex mutex;
    std::vector<std::weak_ptr<ThreadQueue>> queues;
};

// Allocated once and never freed, so a thread whose queue ends during process shutdown still finds
// a live mutex and list.
QueueRegistry& Registry()
{
    static auto* registry = new QueueRegistry;
    return *registry;
}

// Returns a shared pointer, so the queue object stays valid after the registry mutex is released
// even if its thread ends meanwhile. PostToQueue then notices the end through `alive`.
std::shared_ptr<ThreadQueue> FindQueueByThread(DWORD threadId)
{
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    for (const auto& weak : registry.queues)
        if (auto queue = weak.lock(); queue != nullptr && queue->threadId == threadId)
            return queue;
    return nullptr;
}

void AnswerSend(SendRecord* record, LRESULT result)
{
    // Copied before `done` is set, because the record lives on the sender's stack and cannot be
    // read for the Wake below.
    std::shared_ptr<ThreadQueue> sender = record->sender;
    {
        std::lock_guard<std::mutex> guard(sender->mutex);
        record->result = result;
        record->done = true;
    }
    // The record may be gone from here on: its sender returns as soon as it sees done.
    sender->Wake();
}

// Ends the calling thread's queue: its windows go without messages, waiting senders
// get 0, posts are dropped.
struct QueueHolder
{
    // The owning reference of the thread. Windows and send records hold further ones, so the
    // object can outlive its thread with `alive` false.
    std::shared_ptr<ThreadQueue> queue;

    ~QueueHolder()
    {
        if (queue == nullptr)
            return;
        std::deque<SendRecord*> sends;
        {
            // Clearing `alive` and taking the sends in one locked step means no record can slip in
            // afterwards: SendMessageA tests `alive` under this same mutex before it queues one.
            std::lock_guard<std::mutex> guard(queue->mutex);
            queue->alive = false;
            sends.swap(queue->sends);
            queue->posted.clear();
            queue->input.clear();
            queue->timers.clear();
        }
        queue->fdWatches.clear();
        // Answered with the queue's own mutex released, since AnswerSend locks the mutex of each
        // sender and two queue mutexes are not to be held together.
        for (SendRecord* record : sends)
            AnswerSend(record, 0);
        ForgetThreadWindows(queue->threadId);
        QueueRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.mutex);
        // Takes out this queue and, in the same pass, entries whose queue is already gone.
        std::erase_if(registry.queues, [&](const std::weak_ptr<ThreadQueue>& weak) {
            auto q = weak.lock();
            return q == nullptr || q == queue;
        });
    }
};

thread_local QueueHolder t_queue;

// Decides whether a message passes the window filter and the message range. A null filter takes
// messages of the whole thread, -1 takes just those without a window, and another handle takes
// that window and its children. The range includes both ends, and 0 with 0 means no limit.
bool MatchesFilter(HWND window, UINT message, HWND filter, UINT first, UINT last)
{
    if (filter == reinterpret_cast<HWND>(std::intptr_t{-1}))
    {
        if (window != nullptr)
            return false;
    }
    else if (filter != nullptr && window != filter && !IsChild(filter, window))
        return false;
    if (first == 0 && last == 0)
        return true;
    return message >= first && message <= last;
}

// Waits on the queue's eventfd (and the backend's descriptor, and with `watches` the
// thread's descriptor watches) until woken or until the deadline on the layer's clock;
// a manual clock wakes the queue itself.
void WaitForWork(ThreadQueue& queue, std::uint64_t deadline, bool watches)
{
    // A timeout of -1 sleeps without limit. It stays so when there is no deadline, and also under
    // an installed clock, whose milliseconds say nothing about how long poll should sleep. On the
    // system clock a deadline of 1500 at time 1200 gives 300, and one already past gives 0, so
    // poll returns at once.
    int timeout = -1;
    if (deadline != UINT64_MAX && UsingSystemClock())
    {
        std::uint64_t now = Clock().NowMs();
        timeout = deadline > now ? int(std::min<std::uint64_t>(deadline - now, INT_MAX)) : 0;
    }
    IDisplayBackend& backend = GetDisplayBackend();
    pollfd fixed[2] = {{queue.eventFd, POLLIN, 0}, {backend.GetPollFd(), POLLIN, 0}};
    // A backend without a descriptor reports a negative one and is left out of the wait.
    int count = fixed[1].fd >= 0 ? 2 : 1;
    int ready = 0;
    bool eventFdReady = false;
    if (watches && !queue.fdWatches.empty())
    {
        // The eventfd stays at index 0 here too, ahead of the watched descriptors, which is what
        // the test on fds[0] relies on.
        std::vector<pollfd> fds(fixed, fixed + count);
        AppendWatchedFds(queue, fds);
        ready = poll(fds.data(), nfds_t(fds.size()), timeout);
        eventFdReady = ready > 0 && (fds[0].revents & POLLIN) != 0;
    }
    else
    {
        ready = poll(fixed, nfds_t(count), timeout);
        eventFdReady = ready > 0 && (fixed[0].revents & POLLIN) != 0;
    }
    if (eventFdReady)
    {
        // Reading resets the counter to zero, so several wakes collapse into one return. That
        // loses nothing as long as the caller looks through all its work again after waiting, as
        // the loops in Fetch and SendMessageA do.
        eventfd_t value;
        eventfd_read(queue.eventFd, &value);
    }
}

// Timers that fall due a little after one that is being taken are made due with it:
// they come in the same wake-up, and, re-armed from the same moment, stay together
// after that. An idle editor's refresh, meter and MIDI timers then wake the thread
// once a period instead of once each. A timer comes early by at most a third of its
// period and never by more than kMaxTimerAdvanceMs.
void PullNearTimersForward(ThreadQueue& queue, std::uint64_t now, HWND filter, UINT first, UINT last)
{
    for (Timer& timer : queue.timers)
    {
        // At time 1000 a timer with period 30 may advance by 10: due at 1008 it moves to 1000, due
        // at 1012 it stays. With period 90 a third would be 30, so the cap of 20 applies.
        const std::uint64_t advance = std::min<std::uint64_t>(timer.period / 3, kMaxTimerAdvanceMs);
        // A timer that the caller's filter excludes keeps its time, as this caller could not fetch
        // it anyway.
        if (timer.due > now && timer.due - now <= advance &&
            MatchesFilter(timer.window, WM_TIMER, filter, first, last))
            timer.due = now;
    }
}

// One pass over the queue. Answers 1 with a message, 0 with WM_QUIT, -1 with nothing.
int TakeMessage(ThreadQueue& queue, MSG* out, HWND filter, UINT first, UINT last, bool remove,
                std::uint64_t* nextDeadline)
{
    std::uint64_t now = Clock().NowMs();
    // The layer lock comes before the queue's mutex, as in PostInput and SendMessageA; taking them
    // the other way round could deadlock with those. It also keeps the window lookups below stable
    // during the pass.
    LayerGuard layer(LayerLock());
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.waiting = false;

    // Posted messages, first match; those for windows destroyed meanwhile are dropped.
    for (auto it = queue.posted.begin(); it != queue.posted.end();)
    {
        // Checked before the filter, so stale entries passed on the way are dropped even when the
        // caller asked for something else.
        if (it->hwnd != nullptr && FindWindow(it->hwnd) == nullptr)
        {
            it = queue.posted.erase(it);
            continue;
        }
        if (MatchesFilter(it->hwnd, it->message, filter, first, last))
        {
            *out = *it;
            if (remove)
                queue.posted.erase(it);
            queue.messageTime = out->time;
            queue.messagePos = out->pt;
            return 1;
        }
        ++it;
    }
    for (auto it = queue.input.begin(); it != queue.input.end();)
    {
        if (it->msg.hwnd != nullptr && FindWindow(it->msg.hwnd) == nullptr)
        {
            it = queue.input.erase(it);
            continue;
        }
        if (MatchesFilter(it->msg.hwnd, it->msg.message, filter, first, last))
        {
            *out = it->msg;
            // Key state travels with each input message and becomes the thread's state when that
            // message is looked at, so it matches the moment of the input and not the moment of
            // handling.
            queue.keys = it->keys;
            if (remove)
                queue.input.erase(it);
            queue.messageTime = out->time;
            queue.messagePos = out->pt;
            return 1;
        }
        ++it;
    }
    // Quit is a flag and not an entry, so it is seen once no matching posted or input message is
    // left, and it ignores the filter. Without `remove` it stays set and is reported again.
    if (queue.quit)
    {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = WPARAM(queue.quitCode);
        out->time = DWORD(now);
        if (remove)
            queue.quit = false;
        return 0;
    }
    if (queue.needsPaint && (first == 0 && last == 0 ? true : (WM_PAINT >= first && WM_PAINT <= last)))
    {
        // The queue's mutex is released for the search while the layer lock stays held; it is
        // taken again before any queue field is touched.
        lock.unlock();
        HWND paint = FindWindowToPaint(queue, filter);
        lock.lock();
        // Only a search over the whole thread that finds nothing clears the flag. After a filtered
        // miss other windows may still need painting, and after a hit the next pass has to look
        // again.
        if (paint == nullptr && filter == nullptr)
            queue.needsPaint = false;
        if (paint != nullptr)
        {
            *out = MSG{};
            out->hwnd = paint;
            out->message = WM_PAINT;
            out->time = DWORD(now);
            return 1;
        }
    }
    // Timers: only now that nothing else waits; the earliest due one first.
    Timer* due = nullptr;
    for (Timer& timer : queue.timers)
    {
        // Filtered timers do not shorten the wait either: waking for one would yield no message to
        // this caller.
        if (!MatchesFilter(timer.window, WM_TIMER, filter, first, last))
            continue;
        if (timer.due <= now && (due == nullptr || timer.due < due->due))
            due = &timer;
        *nextDeadline = std::min(*nextDeadline, timer.due);
    }
    if (due != nullptr)
    {
        *out = MSG{};
        out->hwnd = due->window;
        out->message = WM_TIMER;
        out->wParam = due->id;
        out->lParam = reinterpret_cast<LPARAM>(due->proc);
        out->time = DWORD(now);
        out->pt = Focus().pointer;
        if (remove)
        {
            // Re-armed from now and not from the missed due time, so lost periods are not made up:
            // a 50 ms timer due at 1000 but taken at 1200 gives one message and is next due at
            // 1250. A look without removal leaves it due.
            due->due = now + due->period;
            PullNearTimersForward(queue, now, filter, first, last);
        }
        queue.messageTime = out->time;
        queue.messagePos = out->pt;
        return 1;
    }
    // Tells PostToQueue that the thread found nothing and needs a wake. While the flag is false,
    // posts skip the write to the eventfd.
    queue.waiting = true;
    return -1;
}

// The loop behind GetMessageA, PeekMessageA and WaitMessage. Each round serves sends, backend
// events, descriptor watches and hover, then takes a message; with nothing to take it presents,
// and sleeps only if `wait` is set. It answers as TakeMessage does: 1, 0 for WM_QUIT, or -1, which
// only a caller that does not wait can get.
int Fetch(MSG* out, HWND filter, UINT first, UINT last, UINT flags, bool wait)
{
    ThreadQueue& queue = CurrentQueue();
    IDisplayBackend& backend = GetDisplayBackend();
    bool woken = false;
    for (;;)
    {
        // Sends go first and run window procedures right here, so even a peek that finds no
        // message can execute application code.
        ServeIncomingSends();
        if (backend.GetPollFd() >= 0)
            backend.DispatchPending(woken);
        ServeFdWatches(queue);
        CheckHover();
        // The hover deadline is the starting limit; TakeMessage lowers it if a timer is due
        // sooner, and the result bounds the sleep below.
        std::uint64_t deadline = NextHoverDeadline();
        int taken = TakeMessage(queue, out, filter, first, last, (flags & PM_REMOVE) != 0, &deadline);
        if (taken >= 0)
            return taken;
        // The paint batch is over: show what was drawn.
        PresentDirty(queue.threadId);
        // Presenting (or making an X window's input context) may have read the
        // server's events on the way; they are not on the descriptor any more. The
        // backend also lets the server catch up here, so a look that finds nothing
        // leaves the server showing what was asked for.
        if (backend.HasEventsWaiting())
        {
            woken = true;
            continue;
        }
        if (!wait)
            return -1;
        WaitForWork(queue, deadline, true);
        woken = true;
    }
}

} // namespace

namespace Detail
{

// The eventfd is non-blocking, so neither a waking thread nor the reader in WaitForWork can get
// stuck on it.
ThreadQueue::ThreadQueue()
    : threadId(g_nextThreadId.fetch_add(1)), eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ThreadQueue::~ThreadQueue()
{
    if (eventFd >= 0)
        close(eventFd);
}

// Callable from any thread that holds a reference. The descriptor stays readable until it is read,
// so a wake that arrives just before the poll still ends it.
void ThreadQueue::Wake()
{
    if (eventFd >= 0)
        eventfd_write(eventFd, 1);
}

// Creates the thread's queue on first use and registers it weakly, so the registry never keeps an
// ended thread's queue alive.
std::shared_ptr<ThreadQueue> CurrentQueuePtr()
{
    if (t_queue.queue == nullptr)
    {
        t_queue.queue = std::make_shared<ThreadQueue>();
        QueueRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.mutex);
        registry.queues.push_back(t_queue.queue);
    }
    return t_queue.queue;
}

bool IsCurrentQueue(const ThreadQueue& queue)
{
    return t_queue.queue.get() == &queue;
}

ThreadQueue& CurrentQueue()
{
    if (t_queue.queue == nullptr)
        CurrentQueuePtr();
    return *t_queue.queue;
}

void WakeAllQueues()
{
    // Strong references are gathered under the registry mutex and woken after it is released, so
    // the writes do not hold up threads that are starting or ending.
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        QueueRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.mutex);
        for (const auto& weak : registry.queues)
            if (auto queue = weak.lock())
                queues.push_back(std::move(queue));
    }
    for (const auto& queue : queues)
        queue->Wake();
}

// Appends input to the queue of the thread that owns the window. It returns false if the window is
// gone, its queue has ended or the input list is full. Unlike PostToQueue it wakes the thread
// every time, without consulting `waiting`.
bool PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint,
               const std::array<BYTE, 256>& keys)
{
    std::shared_ptr<ThreadQueue> queue;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr || w->queue == nullptr)
            return false;
        queue = w->queue;
        std::lock_guard<std::mutex> guard(queue->mutex);
        if (!queue->alive || queue->input.size() >= kMaxPosts)
            return false;
        InputMessage entry;
        entry.msg.hwnd = window;
        entry.msg.message = message;
        entry.msg.wParam = wParam;
        entry.msg.lParam = lParam;
        entry.msg.time = DWORD(Clock().NowMs());
        entry.msg.pt = screenPoint;
        entry.keys = keys;
        queue->input.push_back(entry);
    }
    queue->Wake();
    return true;
}

void RemoveWindowTimers(ThreadQueue& queue, HWND window)
{
    std::lock_guard<std::mutex> guard(queue.mutex);
    std::erase_if(queue.timers, [&](const Timer& timer) { return timer.window == window; });
}

// Answers 0 to every sender still waiting on this window. Records are unlinked under the queue's
// mutex and answered after it is released, because AnswerSend locks the sender's mutex; two
// threads doing this to each other with both held could deadlock.
void DropSendsTo(ThreadQueue& queue, HWND window)
{
    std::vector<SendRecord*> dropped;
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        for (auto it = queue.sends.begin(); it != queue.sends.end();)
        {
            if ((*it)->window == window)
            {
                dropped.push_back(*it);
                it = queue.sends.erase(it);
            }
            else
                ++it;
        }
    }
    for (SendRecord* record : dropped)
        AnswerSend(record, 0);
}

// Runs the sends queued by other threads, oldest first, until none is left.
void ServeIncomingSends()
{
    ThreadQueue& queue = CurrentQueue();
    for (;;)
    {
        SendRecord* record = nullptr;
        {
            std::lock_guard<std::mutex> guard(queue.mutex);
            if (queue.sends.empty())
                return;
            // Taken off the list before its procedure runs, so a nested call from inside that
            // procedure cannot serve the same record twice.
            record = queue.sends.front();
            queue.sends.pop_front();
        }
        // The mutex is free while the procedure runs, as it may itself send, post or set timers.
        // The depth is a counter because such a send can serve further sends inside this one;
        // InSendMessage reads it.
        ++queue.sendDepth;
        LRESULT result = CallProcedure(record->window, record->message, record->wParam, record->lParam);
        --queue.sendDepth;
        AnswerSend(record, result);
    }
}

} // namespace Detail

std::uint64_t CManualClock::NowMs()
{
    return std::atomic_ref<std::uint64_t>(m_now).load();
}

void CManualClock::Advance(std::uint64_t ms)
{
    // Waits under a manual clock have no timeout, so moving the time has to wake the queues or due
    // timers would go unnoticed.
    std::atomic_ref<std::uint64_t>(m_now).fetch_add(ms);
    WakeAllQueues();
}

void SetLayerClock(IClock* clock)
{
    // Sleeping threads computed their timeout from the previous clock; waking them makes them work
    // it out again. Null goes back to the system clock.
    g_clock.store(clock, std::memory_order_release);
    WakeAllQueues();
}

std::uint64_t LayerNowMs()
{
    return Clock().NowMs();
}

DWORD GetCurrentThreadId()
{
    return CurrentQueue().threadId;
}

DWORD GetTickCount()
{
    // Cut to 32 bits, so the value wraps to 0 after 2^32 ms, about 49.7 days; differences in
    // unsigned arithmetic remain right across one wrap.
    return DWORD(Clock().NowMs());
}

LONG GetMessageTime()
{
    return LONG(CurrentQueue().messageTime);
}

DWORD GetMessagePos()
{
    POINT pos = CurrentQueue().messagePos;
    // Packs x into the low and y into the high 16 bits, in two's complement: x = -5, y = 50 gives
    // 0x0032FFFB. Readers have to take each half as signed.
    return DWORD(std::uint16_t(pos.x)) | (DWORD(std::uint16_t(pos.y)) << 16);
}

BOOL InSendMessage()
{
    return CurrentQueue().sendDepth > 0 ? TRUE : FALSE;
}

// Calls the procedure directly for a window of this thread; for another thread it queues a record
// and waits for the answer. A result of 0 can also mean that the window or its thread is gone.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> target;
    ThreadQueue& own = CurrentQueue();
    // Lives on this stack while the target's queue points at it, so once it is queued the function
    // may return only after `done` is set.
    SendRecord record;
    record.window = window;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    {
        // Queued under the layer lock: a window destroyed meanwhile either is not
        // found here or finds this record when it answers its pending sends.
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return 0;
        if (w->threadId != own.threadId)
        {
            target = w->queue;
            record.sender = CurrentQueuePtr();
            std::lock_guard<std::mutex> guard(target->mutex);
            if (!target->alive)
                return 0;
            target->sends.push_back(&record);
        }
    }
    // Reached with the layer lock released, so the procedure does not run under it.
    if (target == nullptr)
        return CallProcedure(window, message, wParam, lParam);
    target->Wake();
    // While waiting, serve the sends addressed to this thread, so that two threads
    // sending to each other do not block.
    for (;;)
    {
        {
            // AnswerSend writes `result` and `done` under the sender's mutex, which is this one,
            // so seeing `done` guarantees that the result is complete.
            std::lock_guard<std::mutex> guard(own.mutex);
            if (record.done)
                return record.result;
        }
        ServeIncomingSends();
        {
            // Second look, since the answer or new sends may have come while the others were
            // served. A wake after this check is not lost: the eventfd stays readable and ends the
            // poll.
            std::lock_guard<std::mutex> guard(own.mutex);
            if (record.done)
                return record.result;
            if (!own.sends.empty())
                continue;
        }
        WaitForWork(own, UINT64_MAX, false);
    }
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(window, message, wParam, lParam);
}

namespace
{

// Shared end of the posting functions. FALSE means that the thread has ended or that its list is
// full.
BOOL PostToQueue(const std::shared_ptr<ThreadQueue>& queue, HWND window, UINT message, WPARAM wParam,
                 LPARAM lParam)
{
    bool wake = false;
    // A posted message carries where the pointer was when it was posted.
    POINT pointer;
    {
        // Released before the queue's mutex is taken, so the two locks are not nested here.
        LayerGuard layer(LayerLock());
        pointer = Focus().pointer;
    }
    {
        std::lock_guard<std::mutex> guard(queue->mutex);
        if (!queue->alive || queue->posted.size() >= kMaxPosts)
            return FALSE;
        MSG msg;
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = DWORD(Clock().NowMs());
        msg.pt = pointer;
        queue->posted.push_back(msg);
        wake = queue->waiting;
    }
    if (wake)
        queue->Wake();
    return TRUE;
}

} // namespace

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == nullptr)
        return PostToQueue(CurrentQueuePtr(), nullptr, message, wParam, lParam);
    std::shared_ptr<ThreadQueue> queue;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return FALSE;
        queue = w->queue;
    }
    // The window may be destroyed between the lookup and this call; the entry is then discarded by
    // TakeMessage.
    return PostToQueue(queue, window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(window, message, wParam, lParam);
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto queue = FindQueueByThread(threadId);
    if (queue == nullptr)
        return FALSE;
    return PostToQueue(queue, nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue& queue = CurrentQueue();
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        // A second call before the quit is taken just replaces the exit code.
        queue.quit = true;
        queue.quitCode = exitCode;
    }
    queue.Wake();
}

// Returns FALSE for WM_QUIT and -1 for a null message or a filter that is no window. As -1 counts
// as true, a loop that tests only for non-zero keeps running on such an error.
BOOL GetMessageA(MSG* message, HWND filter, UINT first, UINT last)
{
    if (message == nullptr)
        return -1;
    if (filter != nullptr && filter != reinterpret_cast<HWND>(std::intptr_t{-1}) && !IsWindow(filter))
        return -1;
    return Fetch(message, filter, first, last, PM_REMOVE, true) == 0 ? FALSE : TRUE;
}

BOOL GetMessageW(MSG* message, HWND filter, UINT first, UINT last)
{
    return GetMessageA(message, filter, first, last);
}

// TRUE covers WM_QUIT as well, so callers tell it by the message itself. With a null pointer the
// message goes to a local, and with PM_REMOVE it is still taken off.
BOOL PeekMessageA(MSG* message, HWND filter, UINT first, UINT last, UINT removeFlags)
{
    MSG scratch;
    return Fetch(message != nullptr ? message : &scratch, filter, first, last, removeFlags, false) >= 0 ? TRUE
                                                                                                       : FALSE;
}

BOOL PeekMessageW(MSG* message, HWND filter, UINT first, UINT last, UINT removeFlags)
{
    return PeekMessageA(message, filter, first, last, removeFlags);
}

BOOL WaitMessage()
{
    MSG message;
    // Leaves what it finds in place for the next fetch; a pending quit ends the wait too.
    Fetch(&message, nullptr, 0, 0, PM_NOREMOVE, true);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (message == nullptr)
        return 0;
    if (message->message == WM_TIMER && message->lParam != 0)
    {
        // The timer may have been killed since the message was made.
        ThreadQueue& queue = CurrentQueue();
        bool live = false;
        {
            // Held just for the search: the callback may call SetTimer or KillTimer, which lock
            // this mutex.
            std::lock_guard<std::mutex> guard(queue.mutex);
            for (const Timer& timer : queue.timers)
                live = live || (timer.window == message->hwnd && timer.id == message->wParam);
        }
        if (live)
            reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam,
                                                         message->time);
        return 0;
    }
    if (message->hwnd == nullptr)
        return 0;
    return CallProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DispatchMessageW(const MSG* message)
{
    return DispatchMessageA(message);
}

// Sets or re-arms a timer on the calling thread's queue. Window timers return 1 and thread timers
// their id; 0 means that the window was not accepted.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure)
{
    ThreadQueue& queue = CurrentQueue();
    if (window != nullptr)
    {
        LayerGuard layer(LayerLock());
        if (FindOwnWindow(window) == nullptr)
            return 0;
    }
    UINT period = std::max(periodMs, kMinTimerPeriod);
    std::uint64_t due = Clock().NowMs() + period;
    std::lock_guard<std::mutex> guard(queue.mutex);
    if (window == nullptr)
    {
        // Thread timers get an id of their own, unless an existing one is re-armed.
        bool existing = id != 0 && std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) {
                            return t.window == nullptr && t.id == id;
                        });
        if (!existing)
        {
            // One counter serves all threads, and 0 is skipped because it is the failure value. An
            // unknown id passed in for a thread timer is therefore replaced, and the caller has to
            // keep the returned one.
            static std::atomic<UINT_PTR> nextId{1};
            do
                id = nextId.fetch_add(1);
            while (id == 0);
        }
    }
    // Window and id together name a timer. Setting it again replaces period and callback and
    // restarts the count from now.
    for (Timer& timer : queue.timers)
        if (timer.window == window && timer.id == id)
        {
            timer.period = period;
            timer.proc = procedure;
            timer.due = due;
            return window != nullptr ? 1 : id;
        }
    queue.timers.push_back({window, id, period, procedure, due});
    return window != nullptr ? 1 : id;
}

// Works on the queue of the window's thread, so it can be called from another thread, unlike
// SetTimer, which uses the caller's queue.
bool Detail::SetWindowQueueTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure)
{
    std::shared_ptr<ThreadQueue> queue;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr || w->queue == nullptr)
            return false;
        queue = w->queue;
    }
    UINT period = std::max(periodMs, kMinTimerPeriod);
    std::uint64_t due = Clock().NowMs() + period;
    {
        std::lock_guard<std::mutex> guard(queue->mutex);
        auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                               [&](const Timer& timer) { return timer.window == window && timer.id == id; });
        if (it != queue->timers.end())
            *it = Timer{window, id, period, procedure, due};
        else
            queue->timers.push_back({window, id, period, procedure, due});
    }
    // A thread asleep until an earlier deadline must learn of this one.
    queue->Wake();
    return true;
}

// Reaches only timers of the calling thread. A WM_TIMER already fetched is not taken back; if it
// carries a callback, DispatchMessageA finds the timer missing and skips the call.
BOOL KillTimer(HWND window, UINT_PTR id)
{
    ThreadQueue& queue = CurrentQueue();
    std::lock_guard<std::mutex> guard(queue.mutex);
    auto it = std::find_if(queue.timers.begin(), queue.timers.end(),
                           [&](const Timer& timer) { return timer.window == window && timer.id == id; });
    if (it == queue.timers.end())
        return FALSE;
    queue.timers.erase(it);
    return TRUE;
}

} // namespace Orvel::WinUi
