// Descriptor watches of a thread's queue: the run loop that hosted editors with
// sockets and pipes of their own are served through.

#include "platform/winui/windows/internal.h"

#include <poll.h>

#include <algorithm>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// Lets a thread's queue call procedures when descriptors become readable. Watches live in the
// queue of the thread that added them, while ids come from this counter shared by all threads.
// AppendWatchedFds adds them to a caller's poll set, and ServeFdWatches polls without waiting and
// runs the procedures.
std::atomic<UINT_PTR> g_nextFdWatchId{1};

FdWatch* FindFdWatch(ThreadQueue& queue, UINT_PTR id)
{
    auto it = std::find_if(queue.fdWatches.begin(), queue.fdWatches.end(),
                           [id](const FdWatch& watch) { return watch.id == id; });
    return it != queue.fdWatches.end() ? &*it : nullptr;
}

} // namespace

namespace Detail
{

void AppendWatchedFds(const ThreadQueue& queue, std::vector<pollfd>& fds)
{
    // A running watch is left out because its unread data would end the poll at once; an invalid
    // one would do the same.
    for (const FdWatch& watch : queue.fdWatches)
        if (!watch.invalid && !watch.running)
            fds.push_back({watch.fd, POLLIN, 0});
}

void ServeFdWatches(ThreadQueue& queue)
{
    if (queue.fdWatches.empty())
        return;

    // The ids, not the records: procedures may add and remove watches.
    std::vector<pollfd> fds;
    std::vector<UINT_PTR> ids;
    for (const FdWatch& watch : queue.fdWatches)
        if (!watch.invalid && !watch.running)
        {
            fds.push_back({watch.fd, POLLIN, 0});
            ids.push_back(watch.id);
        }
    if (fds.empty() || poll(fds.data(), nfds_t(fds.size()), 0) <= 0)
        return;
    for (std::size_t i = 0; i < fds.size(); ++i)
    {
        if (fds[i].revents == 0)
            continue;
        // Looked up again by id, since an earlier procedure in this pass may have removed the
        // watch.
        FdWatch* watch = FindFdWatch(queue, ids[i]);
        if (watch == nullptr || watch->running)
            continue;
        if ((fds[i].revents & POLLNVAL) != 0)
        {
            // A descriptor that is not open is reported on each poll, so the watch is put aside
            // until its owner removes it.
            watch->invalid = true;
            continue;
        }
        // Keeps a message loop run inside the procedure from calling it again for the same data.
        watch->running = true;
        const int fd = watch->fd;
        FDWATCHPROC proc = watch->proc;
        void* context = watch->context;
        proc(fd, context);
        // The procedure may have removed it, and added others that moved the records.
        if (FdWatch* after = FindFdWatch(queue, ids[i]))
            after->running = false;
    }
}

} // namespace Detail

UINT_PTR AddFdWatch(int fd, FDWATCHPROC procedure, void* context)
{
    if (fd < 0 || procedure == nullptr)
        return 0;
    ThreadQueue& queue = CurrentQueue();
    UINT_PTR id = 0;
    // Skips 0 if the counter wraps, as 0 is the failure result.
    do
        id = g_nextFdWatchId.fetch_add(1);
    while (id == 0);
    FdWatch watch;
    watch.id = id;
    watch.fd = fd;
    watch.proc = procedure;
    watch.context = context;
    queue.fdWatches.push_back(watch);
    return id;
}

// Finds only the calling thread's watches; another thread's id gives FALSE.
BOOL RemoveFdWatch(UINT_PTR id)
{
    ThreadQueue& queue = CurrentQueue();
    auto it = std::find_if(queue.fdWatches.begin(), queue.fdWatches.end(),
                           [id](const FdWatch& watch) { return watch.id == id; });
    if (id == 0 || it == queue.fdWatches.end())
        return FALSE;
    queue.fdWatches.erase(it);
    return TRUE;
}

} // namespace Orvel::WinUi
