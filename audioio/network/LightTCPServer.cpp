/*
 * Runs two threads over one listening socket: the gate accepts connections and sorts them, and the
 * thread inside Listen serves them one by one. A connection goes from m_pending, which the gate
 * alone uses, to m_waiting under m_waitingLock, and from there through NextConnection to
 * ServeConnection and the handler. m_keepRunning ends both loops; whoever clears it must also wake
 * the threads, as Stop does. Listen returns only after the gate has been joined and the sockets
 * still queued are closed.
 */
#include "audioio/network/LightTCPServer.h"

#include "audioio/network/NetworkLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <thread>

namespace Orvel::Audio::Network
{

namespace
{

// Room in the kernel's queue for a burst of connections between two looks of
// the gate, which takes them all.
constexpr int kListenBacklog = 128;

// Must be called while the connection is still open, since the peer's address is read from the
// socket.
void SayServingFailed(Net::SocketHandle connection, const char* what)
{
    std::fprintf(stderr, "network: serving %s failed (%s); the connection was closed\n",
                 Net::GetPeerText(connection).c_str(), what);
}

} // namespace

CLightTCPServer::~CLightTCPServer()
{
    Stop();
}

bool CLightTCPServer::Listen(const std::string& host, int port, int /*flags*/)
{
    // Each full run of Listen ends in Stop, which signals this event; without clearing it, a
    // second Listen would start with the old signal.
    m_wake.Clear();
    const Net::SocketHandle listening = Net::ListenTcp(host, port, kListenBacklog, m_noDelay, m_options);
    if (listening == Net::kInvalidSocket)
        return false;
    const int bound = Net::GetBoundPort(listening);
    {
        std::lock_guard guard(m_socketsLock);
        m_listening.store(listening);
    }
    // Closing and resetting happen under one lock, so Stop cannot shut down a descriptor number
    // that the system has already given to another socket.
    auto closeListening = [this, listening]
    {
        std::lock_guard guard(m_socketsLock);
        Net::CloseSocket(listening);
        m_listening.store(Net::kInvalidSocket);
    };
    // The gate has not started yet, so the listening socket is all there is to undo.
    if (bound < 0)
    {
        closeListening();
        return false;
    }
    m_boundPort.store(bound);
    m_running.store(true);

    m_acceptFailed.store(false);
    std::thread gate(
        [this, listening]
        {
            Gate(listening);
            // The gate ends only on Stop, or when accepting failed for good.
            if (m_keepRunning.exchange(false))
                m_acceptFailed.store(true);
            std::lock_guard guard(m_waitingLock);
            m_waitingChanged.notify_all();
        });
    for (;;)
    {
        const Net::SocketHandle connection = NextConnection();
        if (connection == Net::kInvalidSocket)
            break;
        ServeConnection(connection);
    }
    // Keep-running is already false here, but it may have been cleared without a wake; the gate
    // must leave its wait or the join would block.
    Stop();
    gate.join();
    {
        // The gate has ended, so nothing can join the queue any more; what is left was never
        // served and is closed here.
        std::lock_guard guard(m_waitingLock);
        for (const Net::SocketHandle waiting : m_waiting)
            Net::CloseSocket(waiting);
        m_waiting.clear();
        m_waitingCount.store(0);
    }
    m_running.store(false);
    m_boundPort.store(-1);
    closeListening();
    return !m_acceptFailed.load();
}

Net::SocketHandle CLightTCPServer::NextConnection()
{
    std::unique_lock lock(m_waitingLock);
    m_waitingChanged.wait(lock, [this] { return !m_keepRunning.load() || !m_waiting.empty(); });
    // Stopping wins over a filled queue: connections still waiting are left for Listen to close.
    if (!m_keepRunning.load())
        return Net::kInvalidSocket;
    const Net::SocketHandle connection = m_waiting.front();
    m_waiting.pop_front();
    m_waitingCount.store(static_cast<int>(m_waiting.size()));
    // The serving thread reads it from now on: the gate no longer wakes for its data.
    if (m_watch != nullptr)
        m_watch->Remove(connection);
    return connection;
}

std::string CLightTCPServer::GetNextWaitingPeer()
{
    // Held while the address is read too, so that the gate cannot close the front socket in
    // between.
    std::lock_guard guard(m_waitingLock);
    return m_waiting.empty() ? std::string() : Net::GetPeerText(m_waiting.front());
}

void CLightTCPServer::SayClosed(Net::SocketHandle socket, const char* why)
{
    m_lines.Say(Net::GetPeerText(socket) + " on port " + std::to_string(m_boundPort.load()) + " " + why +
                "; the connection was closed");
}

void CLightTCPServer::Gate(Net::SocketHandle listening)
{
    Net::CArrivalWatch watch;
    // Returning this early leaves keep-running set, which the thread's wrapper in Listen turns
    // into an accept failure.
    if (!watch.IsValid() || !watch.Add(listening, true))
        return;
    if (m_wake.IsValid())
        watch.Add(m_wake.GetHandle(), true);
    {
        std::lock_guard guard(m_waitingLock);
        m_watch = &watch;
    }
    const auto deadline = std::chrono::milliseconds(kFirstMessageDeadlineMs);
    // Large enough for the header and the longest payload the gate waits for, so that a single
    // peek can show a first message whole.
    m_peek.resize(kFrameHeaderSize + kMaxControlFramePayload);
    std::vector<int> arrived;
    while (m_keepRunning.load())
    {
        // Sleeps until something comes, the first pending deadline, or (with
        // lines held back) the time to say how many.
        int waitMs = m_wake.IsValid() ? -1 : m_acceptInterval.ToMilliseconds();
        // m_pending is in order of acceptance, so its front has the earliest deadline. The time
        // left is rounded up: 40.2 ms becomes 41, where 40 would wake the gate too early and make
        // it loop with waits of 0. An overdue deadline gives 0, and a negative waitMs means no
        // limit so far.
        if (!m_pending.empty())
        {
            const auto first = m_pending.front().taken + deadline - SClock::now();
            const int firstMs = static_cast<int>(
                std::max<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(first).count(), 0));
            waitMs = waitMs < 0 ? firstMs : std::min(waitMs, firstMs);
        }
        // Wakes at least once a second while lines are held, so that Flush below gets its turn.
        if (m_lines.HasHeld())
            waitMs = waitMs < 0 ? 1000 : std::min(waitMs, 1000);
        if (!watch.Wait(arrived, waitMs))
            break;
        if (!m_keepRunning.load())
            break;
        for (const int handle : arrived)
        {
            if (handle == listening)
            {
                TakeConnection(listening, watch);
                continue;
            }
            if (handle == m_wake.GetHandle())
                continue;
            const auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                              [handle](const SPending& p) { return p.socket == handle; });
            if (pending != m_pending.end())
            {
                // One byte is enough to tell the cases apart: 0 means the peer closed, EAGAIN
                // means it is connected but has nothing to read. Data sent before a close still
                // shows as 1 and is judged below.
                const long peeked = Net::PeekSocket(handle, m_peek.data(), 1);
                if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                {
                    // Gone before it said anything: nothing to tell.
                    watch.Remove(handle);
                    Net::CloseSocket(handle);
                    m_pending.erase(pending);
                }
                else if (IsWholeFirstMessage(handle))
                {
                    m_pending.erase(pending);
                    std::lock_guard guard(m_waitingLock);
                    m_waiting.push_back(handle);
                    m_waitingCount.store(static_cast<int>(m_waiting.size()));
                    m_waitingChanged.notify_all();
                }
                continue;
            }
            // A waiting connection whose peer left: it is not served.
            std::lock_guard guard(m_waitingLock);
            // The serving thread may have taken this handle since the arrival was reported; it is
            // then in neither list and is left alone. The lock also keeps it from being taken
            // between the find and the close.
            const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), handle);
            if (waiting != m_waiting.end() && Net::HasPeerHungUp(handle))
            {
                watch.Remove(handle);
                Net::CloseSocket(handle);
                m_waiting.erase(waiting);
                m_waitingCount.store(static_cast<int>(m_waiting.size()));
            }
        }
        const auto now = SClock::now();
        // Runs after the arrivals, so a message completed in this round is queued even if its
        // deadline has just passed. The loop stops at the first connection still in time, as later
        // ones were accepted later.
        while (!m_pending.empty() && now >= m_pending.front().taken + deadline)
        {
            const Net::SocketHandle late = m_pending.front().socket;
            SayClosed(late, ("sent no whole first message within " + std::to_string(kFirstMessageDeadlineMs) +
                             " ms")
                                .c_str());
            watch.Remove(late);
            Net::CloseSocket(late);
            m_pending.erase(m_pending.begin());
        }
        m_lines.Flush();
    }
    // Resets the pointer before the local watch is destroyed, so NextConnection cannot use it
    // afterwards.
    std::lock_guard guard(m_waitingLock);
    m_watch = nullptr;
    for (const SPending& pending : m_pending)
        Net::CloseSocket(pending.socket);
    m_pending.clear();
}

void CLightTCPServer::TakeConnection(Net::SocketHandle listening, Net::CArrivalWatch& watch)
{
    // A failure may be passing, as when the peer gave up before being accepted, and then the gate
    // goes on. Other errors end the server, but count as a failure only if keep-running was still
    // set, because Stop's shutdown can make accepting fail too.
    const Net::SocketHandle connection = Net::AcceptConnection(listening);
    if (connection == Net::kInvalidSocket)
    {
        // Out of descriptors: the connection waits in the kernel's queue until one is free.
        if (errno == EMFILE || errno == ENFILE)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR &&
                 m_keepRunning.exchange(false))
            m_acceptFailed.store(true);
        return;
    }
    int waiting = 0;
    {
        std::lock_guard guard(m_waitingLock);
        // Only the gate adds to m_waiting, so after the lock is released the real count can only
        // be lower and the limit below still holds.
        waiting = static_cast<int>(m_waiting.size());
    }
    // Both lists count together. With a limit of, say, 8, 5 pending and 3 waiting, the oldest
    // pending one is closed and the total stays at 8.
    if (static_cast<int>(m_pending.size()) + waiting >= kMaxWaitingConnections)
    {
        // Room for the newcomer: the oldest that has not said anything whole goes,
        // or, when every one waiting has, the newcomer itself.
        if (m_pending.empty())
        {
            SayClosed(connection, ("came while " + std::to_string(waiting) + " senders waited").c_str());
            Net::CloseSocket(connection);
            return;
        }
        const Net::SocketHandle oldest = m_pending.front().socket;
        SayClosed(oldest, ("sent no whole first message before " + std::to_string(kMaxWaitingConnections) +
                           " newer connections came")
                              .c_str());
        watch.Remove(oldest);
        Net::CloseSocket(oldest);
        m_pending.erase(m_pending.begin());
    }
    // Appending keeps m_pending sorted by time for the deadline checks, and lets the pop_back
    // calls below remove just this entry.
    m_pending.push_back({connection, SClock::now()});
    if (!watch.Add(connection))
    {
        Net::CloseSocket(connection);
        m_pending.pop_back();
        return;
    }
    // A connection that wrote before it was watched reports no arrival: look now.
    if (IsWholeFirstMessage(connection))
    {
        m_pending.pop_back();
        std::lock_guard guard(m_waitingLock);
        m_waiting.push_back(connection);
        m_waitingCount.store(static_cast<int>(m_waiting.size()));
        m_waitingChanged.notify_all();
    }
}

bool CLightTCPServer::IsWholeFirstMessage(Net::SocketHandle socket)
{
    // Peeking leaves the bytes for the handler. With an announced length of 100, the message is
    // whole once 112 bytes show. Fewer than 12 bytes are not judged, whatever they hold, so such a
    // connection stays pending until more comes or its deadline passes.
    const long peeked = Net::PeekSocket(socket, m_peek.data(), m_peek.size());
    if (peeked < static_cast<long>(kFrameHeaderSize))
        return false;
    const std::int64_t length = ParseFrameHeader(m_peek.data());
    // A header the handler refuses is as good as whole: it is refused at once.
    return length < 0 || length > kMaxControlFramePayload ||
           peeked >= static_cast<long>(kFrameHeaderSize) + length;
}

void CLightTCPServer::ServeConnection(Net::SocketHandle connection)
{
    {
        std::lock_guard guard(m_socketsLock);
        m_connection.store(connection);
        m_serial.fetch_add(1);
    }
    // Stop may have come just before the handle was published.
    bool keep = m_keepRunning.load();
    while (keep)
    {
        Net::CSocketStream stream(connection, m_readTimeout, m_writeTimeout);
        // A connection's handler that throws ends that connection, never the server's thread.
        try
        {
            keep = ProcessStream(stream);
        }
        catch (const std::exception& error)
        {
            SayServingFailed(connection, error.what());
            keep = false;
        }
        catch (...)
        {
            SayServingFailed(connection, "an unknown error");
            keep = false;
        }
        if (!keep)
            break;
        // A time-out is not an error: the handler is then called again although nothing arrived.
        // The wake event ends the wait early on Stop.
        const Net::EPollResult polled =
            Net::PollSocketOrWake(connection, m_wake, m_readTimeout.ToMilliseconds());
        if (polled == Net::EPollResult::Error || !m_keepRunning.load())
            break;
    }
    std::lock_guard guard(m_socketsLock);
    Net::CloseSocket(connection);
    m_connection.store(Net::kInvalidSocket);
}

void CLightTCPServer::Stop()
{
    // The flag is cleared before the wakes, because each woken thread checks it to decide whether
    // to leave.
    m_keepRunning.store(false);
    m_wake.Signal();
    {
        // NextConnection tests the flag under this lock; notifying without it could fall between
        // its test and its wait, and the wake would be lost.
        std::lock_guard guard(m_waitingLock);
        m_waitingChanged.notify_all();
    }
    std::lock_guard guard(m_socketsLock);
    Net::ShutdownSocket(m_listening.load());
    // Ends a read or write the handler is blocked in, which the wake event does not reach.
    Net::ShutdownSocket(m_connection.load());
}

bool CLightTCPServer::ProcessStream(Net::ISocketStream& stream)
{
    if (m_streamHandler)
        return m_streamHandler(stream);
    // Stays false when no message was read, so a connection that brought none is let go.
    bool result = false;
    // An empty message reads as 0 and is still passed on, with an empty buffer.
    while (ReadFramedMessage(stream, m_buffer, 1) >= 0)
        result = ProcessMessage(m_buffer);
    return result;
}

bool CLightTCPServer::ProcessMessage(CMessageBuffer& buffer)
{
    return m_messageHandler ? m_messageHandler(buffer) : false;
}

} // namespace Orvel::Audio::Network
