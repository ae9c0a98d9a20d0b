#pragma once

// A minimal listening server: accepts one connection at a time and hands its
// socket stream to a handler until the handler lets it go; further clients
// wait in the listen backlog.
//
// Listen runs on the caller's thread (the server's own thread) until Stop.
// Stop may be called from any thread: it wakes the thread through an eventfd
// and shuts the sockets down without closing them; the listening thread
// closes them itself on its way out, so no handle is closed under a poll of
// another thread.

#include "audioio/network/FramedMessage.h"
#include "platform/net/Socket.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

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

    // Serves a connection's stream; true keeps the connection. The stream
    // handler when set, else framed messages to ProcessMessage while reading succeeds.
    virtual bool ProcessStream(Net::ISocketStream& stream);
    // The message handler when set, else false.
    virtual bool ProcessMessage(CMessageBuffer& buffer);

private:
    void ServeConnection(Net::SocketHandle connection);

    Net::STimeout m_acceptInterval{2, 0};
    Net::STimeout m_readTimeout{2, 0};
    Net::STimeout m_writeTimeout{2, 0};
    bool m_noDelay = true;
    Net::SocketOptions m_options = &Net::SetDefaultSocketOptions;
    MessageHandler m_messageHandler;
    StreamHandler m_streamHandler;
    CMessageBuffer m_buffer;

    // Guards the handles against Stop shutting down a handle that the
    // listening thread is closing at the same time.
    std::mutex m_socketsLock;
    std::atomic<Net::SocketHandle> m_listening = Net::kInvalidSocket;
    std::atomic<Net::SocketHandle> m_connection = Net::kInvalidSocket;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_keepRunning = false;
    std::atomic<int> m_boundPort = -1;
    Net::CWakeEvent m_wake;
};

} // namespace Orvel::Audio::Network
