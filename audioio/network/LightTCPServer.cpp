#include "audioio/network/LightTCPServer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace Orvel::Audio::Network
{

namespace
{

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
    m_wake.Clear();
    const Net::SocketHandle listening = Net::ListenTcp(host, port, 5, m_noDelay, m_options);
    if (listening == Net::kInvalidSocket)
        return false;
    const int bound = Net::GetBoundPort(listening);
    {
        std::lock_guard guard(m_socketsLock);
        m_listening.store(listening);
    }
    auto closeListening = [this, listening]
    {
        std::lock_guard guard(m_socketsLock);
        Net::CloseSocket(listening);
        m_listening.store(Net::kInvalidSocket);
    };
    if (bound < 0)
    {
        closeListening();
        return false;
    }
    m_boundPort.store(bound);
    m_running.store(true);

    // Stop signals the wake event: with it the wait needs no time-out, and an idle
    // server's thread sleeps until a sender comes. The interval serves only where the
    // event could not be made.
    const int acceptWaitMs = m_wake.IsValid() ? -1 : m_acceptInterval.ToMilliseconds();
    bool result = true;
    while (m_keepRunning.load())
    {
        const Net::EPollResult polled = Net::PollSocketOrWake(listening, m_wake, acceptWaitMs);
        if (!m_keepRunning.load())
            break;
        if (polled == Net::EPollResult::TimedOut)
            continue;
        const Net::SocketHandle connection =
            polled == Net::EPollResult::Ready ? Net::AcceptConnection(listening) : Net::kInvalidSocket;
        if (connection == Net::kInvalidSocket)
        {
            if (polled == Net::EPollResult::Ready && errno == EMFILE)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            result = !m_keepRunning.load();
            break;
        }
        ServeConnection(connection);
    }
    m_running.store(false);
    m_boundPort.store(-1);
    closeListening();
    return result;
}

void CLightTCPServer::ServeConnection(Net::SocketHandle connection)
{
    {
        std::lock_guard guard(m_socketsLock);
        m_connection.store(connection);
    }
    // Stop may have come just before the handle was published.
    bool keep = m_keepRunning.load();
    while (keep)
    {
        const Net::EPollResult polled =
            Net::PollSocketOrWake(connection, m_wake, m_readTimeout.ToMilliseconds());
        if (polled == Net::EPollResult::Error || !m_keepRunning.load())
            break;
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
    }
    std::lock_guard guard(m_socketsLock);
    Net::CloseSocket(connection);
    m_connection.store(Net::kInvalidSocket);
}

void CLightTCPServer::Stop()
{
    m_keepRunning.store(false);
    m_wake.Signal();
    std::lock_guard guard(m_socketsLock);
    Net::ShutdownSocket(m_listening.load());
    Net::ShutdownSocket(m_connection.load());
}

bool CLightTCPServer::ProcessStream(Net::ISocketStream& stream)
{
    if (m_streamHandler)
        return m_streamHandler(stream);
    bool result = false;
    while (ReadFramedMessage(stream, m_buffer, 1) >= 0)
        result = ProcessMessage(m_buffer);
    return result;
}

bool CLightTCPServer::ProcessMessage(CMessageBuffer& buffer)
{
    return m_messageHandler ? m_messageHandler(buffer) : false;
}

} // namespace Orvel::Audio::Network
