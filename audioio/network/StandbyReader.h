#pragma once

// A second reader of one connection: a thread that watches the socket beside
// the connection's own thread and serves the messages that wait there when it
// gets to them first.
//
// Why: a real-time thread woken by arriving data can stay runnable without a
// processor for tens of milliseconds (a virtual processor the host does not
// run, an interrupt storm on its core). The kernel wakes every thread that
// polls the socket, each on a processor of its own where it can, so the
// message is served by whichever thread runs first and one stalled processor
// no longer holds the stream up.
//
// Both readers serve under one conversation lock, taken only once data waits
// and held for one whole message, so messages are served one at a time and in
// order, and the serve function needs no locking of its own. Neither reader
// holds the lock while it waits for data.
//
// Threads: Start, Attach, Detach and destruction on the connection's thread;
// the serve function runs on the standby thread with the conversation lock held.

#include "core/threads/Thread.h"
#include "platform/net/Socket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Orvel::Audio::Network
{

class CStandbyReader
{
public:
    // Serves one message waiting on the stream; false when the conversation
    // is over (the connection broken or the peer told to go), after which the
    // standby leaves the socket alone until Detach.
    using ServeFunction = std::function<bool(Net::ISocketStream&)>;

    // `conversationLock` is the lock the connection's own reader takes around
    // each message; it must outlive this object.
    CStandbyReader(std::mutex& conversationLock, ServeFunction serve);
    CStandbyReader(const CStandbyReader&) = delete;
    CStandbyReader& operator=(const CStandbyReader&) = delete;
    // Detaches and waits for the thread to end.
    ~CStandbyReader();

    // Starts the thread at `priority` (the framework's scale; use the
    // connection thread's own). True when it runs (also when already started).
    bool Start(float priority);
    // Watches `socket` (not owned, left open) until Detach; a stream for it
    // uses the time-outs given. Replaces nothing: detach first.
    void Attach(Net::SocketHandle socket, Net::STimeout readTimeout, Net::STimeout writeTimeout);
    // Stops watching; returns once the standby no longer uses the socket, so
    // the caller may close it. Call without the conversation lock held.
    void Detach();

    // Whether a serve since Attach answered false (read on the conversation's thread under its lock).
    bool HasEnded() const { return m_ended.load(); }
    // Messages the standby has served since construction.
    std::int64_t GetServedCount() const { return m_served.load(); }
    bool IsStarted() const { return m_started; }

private:
    static bool Run(void* self);
    void Loop();
    // One wait on the socket and, when data waits, the messages there; false
    // when the standby should leave the socket alone until Detach.
    bool WatchOnce(Net::SocketHandle socket, Net::STimeout readTimeout, Net::STimeout writeTimeout);

    std::mutex& m_conversationLock;
    ServeFunction m_serve;
    System::CThread m_thread;
    bool m_started = false;

    // The socket watched and the standby's use of it, changed under
    // m_stateLock (the socket is also read without it while serving).
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    std::atomic<Net::SocketHandle> m_socket = Net::kInvalidSocket;
    Net::STimeout m_readTimeout;
    Net::STimeout m_writeTimeout;
    bool m_watching = false; // the standby is using the socket outside m_stateLock
    bool m_parked = false;   // hung up or ended: waits for Detach
    bool m_quit = false;

    Net::CWakeEvent m_wake; // signalled by Detach and destruction
    std::atomic<bool> m_ended = false;
    std::atomic<std::int64_t> m_served = 0;
};

} // namespace Orvel::Audio::Network
