#pragma once

// The sender's end of a protocol connection: connects on demand (every
// resolved address of the host, each within the connect time-out), sends and
// receives framed messages with its read and write time-outs, and closes.
// One thread at a time (the sender's processing thread).

#include "audioio/network/FramedMessage.h"
#include "platform/net/Socket.h"

#include <string>

namespace Orvel::Audio::Network
{

class CLightTCPClient
{
public:
    // Unconnected; time-outs of 2 s, no-delay on, the default socket options.
    CLightTCPClient(std::string host, int port);
    CLightTCPClient(const CLightTCPClient&) = delete;
    CLightTCPClient& operator=(const CLightTCPClient&) = delete;
    ~CLightTCPClient();

    void SetConnectTimeout(Net::STimeout timeout) { m_connectTimeout = timeout; }
    void SetReadTimeout(Net::STimeout timeout) { m_readTimeout = timeout; }
    void SetWriteTimeout(Net::STimeout timeout) { m_writeTimeout = timeout; }
    void SetNoDelay(bool noDelay) { m_noDelay = noDelay; }
    void SetSocketOptions(Net::SocketOptions options) { m_options = std::move(options); }

    // Drops an open socket that failed (the peer went away; a socket whose send
    // buffer is only full is kept, the next write waits for room), then
    // connects when no socket is open. True when a socket is open.
    bool EnsureConnected();
    // True when the whole framed message was written (an empty one counts as failed).
    bool Send(const CMessageBuffer& buffer);
    // True when a non-empty message was read ("Ok" counts); a read failure
    // closes the connection.
    bool Receive(CMessageBuffer& buffer, int retries);
    // A socket is open and data is waiting.
    bool HasIncomingData() const;
    // Waits up to `timeoutMs` for data, or a failure, on the open socket (a read
    // then tells which); false when neither came in time or no socket is open.
    bool WaitForIncomingData(int timeoutMs) const;
    bool IsOpen() const { return m_socket != Net::kInvalidSocket; }
    void Close();

private:
    std::string m_host;
    int m_port;
    Net::STimeout m_connectTimeout{2, 0};
    Net::STimeout m_readTimeout{2, 0};
    Net::STimeout m_writeTimeout{2, 0};
    bool m_noDelay = true;
    Net::SocketOptions m_options = &Net::SetDefaultSocketOptions;
    Net::SocketHandle m_socket = Net::kInvalidSocket;
};

} // namespace Orvel::Audio::Network
