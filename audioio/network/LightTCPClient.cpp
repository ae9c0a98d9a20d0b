/*
 * Keeps one socket that is opened on demand: Send and Receive both go through EnsureConnected, so
 * a connection closed after an error is replaced at the next call. Framing is left to
 * WriteFramedMessage and ReadFramedMessage, over a stream built for the one call.
 */
#include "audioio/network/LightTCPClient.h"

namespace Orvel::Audio::Network
{

CLightTCPClient::CLightTCPClient(std::string host, int port) : m_host(std::move(host)), m_port(port) {}

CLightTCPClient::~CLightTCPClient()
{
    Close();
}

bool CLightTCPClient::EnsureConnected()
{
    // The zero time-out makes this a look without waiting; only Error drops the socket.
    if (m_socket != Net::kInvalidSocket && Net::PollSocket(m_socket, true, 0) == Net::EPollResult::Error)
        Close();
    if (m_socket == Net::kInvalidSocket)
        m_socket = Net::ConnectTcp(m_host, m_port, m_connectTimeout, m_noDelay, m_options);
    return m_socket != Net::kInvalidSocket;
}

bool CLightTCPClient::Send(const CMessageBuffer& buffer)
{
    if (!EnsureConnected())
        return false;
    Net::CSocketStream stream(m_socket, m_readTimeout, m_writeTimeout);
    return WriteFramedMessage(stream, buffer) > 0;
}

bool CLightTCPClient::Receive(CMessageBuffer& buffer, int retries)
{
    if (!EnsureConnected())
        return false;
    Net::CSocketStream stream(m_socket, m_readTimeout, m_writeTimeout);
    const int result = ReadFramedMessage(stream, buffer, retries);
    // After a broken frame the stream is out of step: start again on a new connection.
    if (result < 0)
        Close();
    // An empty message (0) also answers false, but leaves the connection open, since its frame was
    // read whole.
    return result > 0;
}

bool CLightTCPClient::HasIncomingData() const
{
    return m_socket != Net::kInvalidSocket && Net::PollSocket(m_socket, false, 0) == Net::EPollResult::Ready;
}

bool CLightTCPClient::WaitForIncomingData(int timeoutMs) const
{
    // Anything but a time-out counts, so a failed socket answers true here, unlike in
    // HasIncomingData.
    return m_socket != Net::kInvalidSocket &&
           Net::PollSocket(m_socket, false, timeoutMs) != Net::EPollResult::TimedOut;
}

void CLightTCPClient::Close()
{
    Net::CloseSocket(m_socket);
    m_socket = Net::kInvalidSocket;
}

} // namespace Orvel::Audio::Network
