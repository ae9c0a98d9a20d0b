#pragma once

// A minimal listening server: takes every connection that comes, serves one at
// a time, and hands its socket stream to a handler until the handler lets it go.
//
// Two threads. The caller's (Listen) serves; a gate thread of the server's own
// takes the connections as they come and holds them until each has sent its
// first message whole (peeked, not read: the handler reads it as it comes), then
// queues them for the serving thread in the order their first messages came
// whole. A connection whose first message is not whole within
// kFirstMessageDeadlineMs is closed with a line, and so, past
// kMaxWaitingConnections, is the oldest one whose first message is not whole
// (or the new one, when every one waiting has sent its message). So neither
// silent nor slow connections keep a sender that speaks out. A handler learns
// that a connection waits (HasWaitingConnection) and may let its own go.
//
// Stop may be called from any thread: it wakes both threads through an eventfd
// and shuts the sockets down without closing them; each thread closes its own
// on its way out, so no handle is closed under a poll of another thread.

#include "audioio/network/FramedMessage.h"
#include "audioio/network/LossNotePace.h"
#include "platform/net/Socket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Orvel::Audio::Network
{

class CLightTCPServer
{
public:
    using MessageHandler = std::function<bool(CMessageBuffer&)>;
    using StreamHandler = std::function<bool(Net::ISocketStream&)>;

    CLightTCPServer() = default;
    CLightTCPServer(const CLightTCPServer&) = delete;
    CLightTCPServer& operator=(const CLightTCPServer&) = delete;
    virtual ~CLightTCPServer();

    // Set before Listen. The accept poll interval serves only when the wake event
    // could not be made (Stop's wake ends the wait otherwise).
    void SetAcceptPollInterval(Net::STimeout interval) { m_acceptInterval = interval; }
    void SetReadTimeout(Net::STimeout timeout) { m_readTimeout = timeout; }
    void SetWriteTimeout(Net::STimeout timeout) { m_writeTimeout = timeout; }
    Net::STimeout GetReadTimeout() const { return m_readTimeout; }
    Net::STimeout GetWriteTimeout() const { return m_writeTimeout; }
    void SetNoDelay(bool noDelay) { m_noDelay = noDelay; }
    void SetSocketOptions(Net::SocketOptions options) { m_options = std::move(options); }
    void SetMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    void SetStreamHandler(StreamHandler handler) { m_streamHandler = std::move(handler); }

    // Listens on host:port (port 0: a free port, see GetBoundPort) and serves
    // connections until Stop. False when no address could be bound, or when
    // accepting failed for another reason than Stop or too many open files.
    // `flags` is reserved. Keep-running must be set first (SetKeepRunning).
    bool Listen(const std::string& host, int port, int flags);
    // Clears keep-running and wakes the listening thread; any thread.
    void Stop();
    // Sets keep-running and answers the previous value.
    bool ExchangeKeepRunning(bool keepRunning) { return m_keepRunning.exchange(keepRunning); }
    bool IsRunning() const { return m_running.load(); }
    // The port bound by the running Listen; -1 before.
    int GetBoundPort() const { return m_boundPort.load(); }
    // The connection being served, kInvalidSocket between connections. Valid
    // for a stream handler during its call; it is closed after the connection ends.
    Net::SocketHandle GetConnectionHandle() const { return m_connection.load(); }
    // Counts the connections served: a handler called again for the same
    // connection sees the same number. Any thread.
    std::uint64_t GetConnectionSerial() const { return m_serial.load(); }
    // Whether a connection whose first message is whole waits to be served; any thread.
    bool HasWaitingConnection() const { return m_waitingCount.load() > 0; }
    // The peer of the connection served next ("" when none waits); any thread.
    std::string GetNextWaitingPeer();

    // The lines about connections (closed, refused, let go), paced; any thread.
    CPacedLines& GetConnectionLines() { return m_lines; }

    // Serves a connection's stream; true keeps the connection. The stream
    // handler when set, else framed messages to ProcessMessage while reading succeeds.
    virtual bool ProcessStream(Net::ISocketStream& stream);
    // The message handler when set, else false.
    virtual bool ProcessMessage(CMessageBuffer& buffer);

private:
    using SClock = std::chrono::steady_clock;
    struct SPending
    {
        Net::SocketHandle socket = Net::kInvalidSocket;
        SClock::time_point taken;
    };

    void ServeConnection(Net::SocketHandle connection);
    // The gate thread: takes connections and queues those whose first message is whole.
    void Gate(Net::SocketHandle listening);
    void TakeConnection(Net::SocketHandle listening, Net::CArrivalWatch& watch);
    // Looks at what a connection taken has sent; true once it is to be served
    // (a whole first frame, or a header that the handler will refuse).
    bool IsWholeFirstMessage(Net::SocketHandle socket);
    void SayClosed(Net::SocketHandle socket, const char* why);
    // The oldest waiting connection, taken off the queue; kInvalidSocket on Stop.
    Net::SocketHandle NextConnection();

    Net::STimeout m_acceptInterval{2, 0};
    Net::STimeout m_readTimeout{2, 0};
    Net::STimeout m_writeTimeout{2, 0};
    bool m_noDelay = true;
    Net::SocketOptions m_options = &Net::SetDefaultSocketOptions;
    MessageHandler m_messageHandler;
    StreamHandler m_streamHandler;
    CMessageBuffer m_buffer;
    CPacedLines m_lines;

    // The gate's own: connections whose first message is not whole yet, and scratch for a peek.
    std::vector<SPending> m_pending;
    CMessageBuffer m_peek;
    // Connections whose first message is whole, in the order they became so;
    // guarded by m_waitingLock, watched by the gate for a peer that leaves.
    std::mutex m_waitingLock;
    std::condition_variable m_waitingChanged;
    std::deque<Net::SocketHandle> m_waiting;
    std::atomic<int> m_waitingCount = 0;
    Net::CArrivalWatch* m_watch = nullptr;

    // Guards the handles against Stop shutting down a handle that the
    // listening thread is closing at the same time.
    std::mutex m_socketsLock;
    std::atomic<Net::SocketHandle> m_listening = Net::kInvalidSocket;
    std::atomic<Net::SocketHandle> m_connection = Net::kInvalidSocket;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_keepRunning = false;
    std::atomic<bool> m_acceptFailed = false;
    std::atomic<int> m_boundPort = -1;
    std::atomic<std::uint64_t> m_serial = 0;
    Net::CWakeEvent m_wake;
};

} // namespace Orvel::Audio::Network
