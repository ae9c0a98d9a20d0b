#pragma once

// A piece of work run once per request on a worker thread, whose results go back to
// the owner's thread through a cancellable invoker (the deliveries). Without that
// invoker, when not threaded, or when the worker thread cannot start, the work runs in
// the caller, and so do its deliveries. The owner settles what is still queued through
// the invoker itself (cancel or discard, as its results need).
//
// Threads: Connect, Disconnect, Run and Join belong to the owner's thread; Deliver and
// IsDelivering may be called by the work.

#include "core/base/Command.h"
#include "core/threads/CancellableThreadInvoker.h"
#include "core/threads/Thread.h"

#include <memory>

namespace Orvel::System
{

class CDeliveringWorker
{
public:
    // The work is not owned and must outlive the worker.
    explicit CDeliveringWorker(Core::ICommand* work);

    CDeliveringWorker(const CDeliveringWorker&) = delete;
    CDeliveringWorker& operator=(const CDeliveringWorker&) = delete;

    // Makes the invoker that delivers on `ownerThread`, once; null makes none.
    void Connect(IThreadInvoker* ownerThread);
    // Drops the invoker (the owner has joined the worker and settled the queue).
    void Disconnect() { m_invoker.reset(); }
    // The deliveries' invoker; null while not connected.
    CCancellableThreadInvoker* GetInvoker() const { return m_invoker.get(); }

    // Runs the work: on the worker thread when `threaded` and connected and the thread
    // starts, else here and now.
    void Run(bool threaded);
    // Whether the last run is on the worker thread: deliveries are then posted.
    bool IsDelivering() const { return m_started && m_invoker != nullptr; }
    // Posts `command` to the owner's thread while delivering; else runs it now.
    void Deliver(Core::ICommand& command);
    // Waits for the worker thread of the last run; nothing when it ran in the caller.
    // Later deliveries run in the caller.
    void Join();

private:
    Core::ICommand* m_work;
    std::unique_ptr<CCancellableThreadInvoker> m_invoker;
    CCommandThread m_thread;
    // Set before the thread starts: the work reads it to know where deliveries go.
    bool m_started = false;
};

} // namespace Orvel::System
