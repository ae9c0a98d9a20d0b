#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Orvel::Net
{

namespace
{

struct CAddressList
{
    addrinfo* first = nullptr;
    ~CAddressList()
    {
        if (first != nullptr)
            freeaddrinfo(first);
    }
};

bool Resolve(const std::string& host, int port, bool passive, CAddressList& out)
{
    if (port < 0 || port > 65535)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    const std::string service = std::to_string(port);
    const char* node = host.empty() ? nullptr : host.c_str();
    return getaddrinfo(node, service.c_str(), &hints, &out.first) == 0 && out.first != nullptr;
}

void SetNoDelay(SocketHandle socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool SetBlocking(SocketHandle socket, bool blocking)
{
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return wanted == flags || fcntl(socket, F_SETFL, wanted) == 0;
}

// One non-blocking connect bounded by the time-out.
bool ConnectWithTimeout(SocketHandle socket, const addrinfo& address, int timeoutMs)
{
    if (!SetBlocking(socket, false))
        return false;
    int result = connect(socket, address.ai_addr, address.ai_addrlen);
    if (result != 0)
    {
        if (errno != EINPROGRESS)
            return false;
        if (PollSocket(socket, true, timeoutMs) != EPollResult::Ready)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    return SetBlocking(socket, true);
}

int Poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    for (;;)
    {
        const int result = poll(fds, count, timeoutMs);
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

} // namespace

bool SetDefaultSocketOptions(SocketHandle socket)
{
    const int on = 1;
    return setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

int STimeout::ToMilliseconds() const
{
    const long long us = static_cast<long long>(seconds) * 1000000LL + microseconds;
    if (us <= 0)
        return 0;
    const long long ms = (us + 999) / 1000;
    return ms > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(ms);
}

EPollResult PollSocket(SocketHandle socket, bool forWrite, int timeoutMs)
{
    if (socket < 0)
        return EPollResult::Error;
    pollfd fd{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int result = Poll(&fd, 1, timeoutMs);
    if (result < 0)
        return EPollResult::Error;
    if (result == 0)
        return EPollResult::TimedOut;
    if ((fd.revents & (forWrite ? POLLOUT : POLLIN)) != 0)
        return EPollResult::Ready;
    return EPollResult::Error;
}

CSocketStream::CSocketStream(SocketHandle socket, STimeout readTimeout, STimeout writeTimeout)
    : m_socket(socket), m_readTimeoutMs(readTimeout.ToMilliseconds()),
      m_writeTimeoutMs(writeTimeout.ToMilliseconds())
{
}

long CSocketStream::Read(void* bytes, std::size_t max)
{
    // Bytes that wait already are taken without a wait first: the reader was
    // mostly woken by them, and a poll per read was a system call per header
    // and per chunk for nothing.
    for (;;)
    {
        const ssize_t got = recv(m_socket, bytes, max, MSG_DONTWAIT);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        if (errno != EINTR)
            return -1;
    }
    if (PollSocket(m_socket, false, m_readTimeoutMs) != EPollResult::Ready)
        return -1;
    for (;;)
    {
        const ssize_t got = recv(m_socket, bytes, max, 0);
        if (got >= 0 || errno != EINTR)
            return static_cast<long>(got);
    }
}

long CSocketStream::Write(const void* bytes, std::size_t count)
{
    // As for reads: room is mostly there, and is waited for only when it is
    // not (a send without waiting may take less than offered; the count says so).
    for (;;)
    {
        const ssize_t sent = send(m_socket, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return static_cast<long>(sent);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        if (errno != EINTR)
            return -1;
    }
    if (PollSocket(m_socket, true, m_writeTimeoutMs) != EPollResult::Ready)
        return -1;
    for (;;)
    {
        const ssize_t sent = send(m_socket, bytes, count, MSG_NOSIGNAL);
        if (sent >= 0 || errno != EINTR)
            return static_cast<long>(sent);
    }
}

bool ResolvesTcpHost(const std::string& host, int port)
{
    CAddressList addresses;
    return !host.empty() && Resolve(host, port, false, addresses);
}

SocketHandle ConnectTcp(const std::string& host, int port, STimeout timeout, bool noDelay,
                        const SocketOptions& options)
{
    CAddressList addresses;
    if (!Resolve(host, port, false, addresses))
        return kInvalidSocket;
    for (const addrinfo* address = addresses.first; address != nullptr; address = address->ai_next)
    {
        const SocketHandle socket =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0)
            continue;
        if (noDelay)
            SetNoDelay(socket);
        if ((!options || options(socket)) && ConnectWithTimeout(socket, *address, timeout.ToMilliseconds()))
            return socket;
        close(socket);
    }
    return kInvalidSocket;
}

SocketHandle ListenTcp(const std::string& host, int port, int backlog, bool noDelay,
                       const SocketOptions& options)
{
    CAddressList addresses;
    if (!Resolve(host, port, true, addresses))
        return kInvalidSocket;
    for (const addrinfo* address = addresses.first; address != nullptr; address = address->ai_next)
    {
        const SocketHandle socket =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0)
            continue;
        if (noDelay)
            SetNoDelay(socket);
        if (address->ai_family == AF_INET6)
        {
            const int off = 0;
            setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        }
        if ((!options || options(socket)) && bind(socket, address->ai_addr, address->ai_addrlen) == 0 &&
            listen(socket, backlog) == 0)
            return socket;
        close(socket);
    }
    return kInvalidSocket;
}

int GetBoundPort(SocketHandle socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

std::string GetPeerText(SocketHandle socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[INET6_ADDRSTRLEN] = {};
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    {
        if (address.ss_family == AF_INET)
        {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
            if (inet_ntop(AF_INET, &in->sin_addr, host, sizeof host) != nullptr)
                return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
        }
        if (address.ss_family == AF_INET6)
        {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
            if (inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host) != nullptr)
            {
                // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "[" + string.
                std::string text(1, '[');
                text.append(host).append("]:").append(std::to_string(ntohs(in->sin6_port)));
                return text;
            }
        }
    }
    return "an unknown peer";
}

SocketHandle AcceptConnection(SocketHandle listening)
{
    for (;;)
    {
        const SocketHandle socket = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket >= 0 || errno != EINTR)
            return socket;
    }
}

long PeekSocket(SocketHandle socket, void* bytes, std::size_t max)
{
    for (;;)
    {
        const ssize_t got = recv(socket, bytes, max, MSG_PEEK | MSG_DONTWAIT);
        if (got >= 0 || errno != EINTR)
            return static_cast<long>(got);
    }
}

bool HasPeerHungUp(SocketHandle socket)
{
    pollfd fd{socket, static_cast<short>(POLLIN | POLLRDHUP), 0};
    return Poll(&fd, 1, 0) != 0 && (fd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

CArrivalWatch::CArrivalWatch() : m_fd(epoll_create1(EPOLL_CLOEXEC)) {}

CArrivalWatch::~CArrivalWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool CArrivalWatch::Add(int handle, bool level)
{
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | (level ? 0u : static_cast<std::uint32_t>(EPOLLET));
    event.data.fd = handle;
    return m_fd >= 0 && handle >= 0 && epoll_ctl(m_fd, EPOLL_CTL_ADD, handle, &event) == 0;
}

void CArrivalWatch::Remove(int handle)
{
    if (m_fd >= 0 && handle >= 0)
        epoll_ctl(m_fd, EPOLL_CTL_DEL, handle, nullptr);
}

bool CArrivalWatch::Wait(std::vector<int>& arrived, int timeoutMs)
{
    arrived.clear();
    epoll_event events[64];
    int count = 0;
    do
        count = epoll_wait(m_fd, events, 64, timeoutMs);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        return false;
    for (int i = 0; i < count; ++i)
        arrived.push_back(events[i].data.fd);
    return true;
}

void ShutdownSocket(SocketHandle socket)
{
    if (socket >= 0)
        shutdown(socket, SHUT_RDWR);
}

void CloseSocket(SocketHandle socket)
{
    if (socket < 0)
        return;
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

CWakeEvent::CWakeEvent() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CWakeEvent::~CWakeEvent()
{
    if (m_fd >= 0)
        close(m_fd);
}

void CWakeEvent::Signal()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
}

void CWakeEvent::Clear()
{
    if (m_fd < 0)
        return;
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t got = read(m_fd, &value, sizeof value);
}

EPollResult PollSocketOrWake(SocketHandle socket, const CWakeEvent& wake, int timeoutMs)
{
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake.GetHandle(), POLLIN, 0}};
    const int result = Poll(fds, wake.IsValid() ? 2 : 1, timeoutMs);
    if (result < 0)
        return EPollResult::Error;
    if ((fds[0].revents & POLLIN) != 0)
        return EPollResult::Ready;
    if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0)
        return EPollResult::Error;
    return EPollResult::TimedOut;
}

} // namespace Orvel::Net
