#pragma once

// A small layer over POSIX TCP sockets for the network audio road (and later
// the HTTP client and the network device):
//
// - a socket stream whose reads and writes wait at most a time-out for the
//   socket to become readable or writable (poll), and whose sends never raise
//   SIGPIPE (MSG_NOSIGNAL);
// - a client connect that tries every address the name resolves to, each with
//   a non-blocking connect bounded by a time-out ("localhost" may give ::1
//   before 127.0.0.1, and a server may listen on only one of them);
// - a listening socket that takes IPv4 and IPv6 where it can;
// - a wake event (eventfd) that a listening thread polls beside its socket, so
//   another thread can wake it: close() does not wake another thread's poll,
//   so sockets are shut down to wake and closed only after the join.
//
// Handles are plain file descriptors; -1 is "no socket". Every call is safe
// from any thread on distinct handles.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Orvel::Net
{

using SocketHandle = int;
inline constexpr SocketHandle kInvalidSocket = -1;

// Applied to every socket before bind or connect; false refuses the socket.
using SocketOptions = std::function<bool(SocketHandle)>;
// SO_REUSEADDR on, so a restarted server can bind its port again at once.
// (Linux has no exclusive-address option: a bound port is never shared unless
// both sockets ask for SO_REUSEPORT, which nothing here does.)
bool SetDefaultSocketOptions(SocketHandle socket);

// A time-out as seconds and microseconds, the form the settings use.
struct STimeout
{
    long seconds = 0;
    long microseconds = 0;

    // Milliseconds for poll, rounded up so a small non-zero time-out still waits;
    // negative values give 0.
    int ToMilliseconds() const;
};

// Result of a wait on one socket.
enum class EPollResult
{
    Ready,
    TimedOut,
    Error, // poll failed or the socket reports an error or hang-up without data
};

// Waits up to `timeoutMs` (0 = just look, negative = no limit) for input
// (`forWrite` false) or for room to write; repeats on EINTR.
EPollResult PollSocket(SocketHandle socket, bool forWrite, int timeoutMs);

// The byte stream over a connected socket.
class ISocketStream
{
public:
    // Up to `max` bytes into `bytes`: the count read, 0 when the peer closed or
    // nothing came within the read time-out, negative on an error.
    virtual long Read(void* bytes, std::size_t max) = 0;
    // Up to `count` bytes: the count written, 0 or negative on a time-out or error.
    virtual long Write(const void* bytes, std::size_t count) = 0;

    virtual ~ISocketStream() = default;
};

// The stream of a socket it does not own.
class CSocketStream : public ISocketStream
{
public:
    CSocketStream(SocketHandle socket, STimeout readTimeout, STimeout writeTimeout);

    long Read(void* bytes, std::size_t max) override;
    long Write(const void* bytes, std::size_t count) override;

private:
    SocketHandle m_socket;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
};

// Whether host:port resolves to at least one TCP address (an empty host does not).
bool ResolvesTcpHost(const std::string& host, int port);

// Connects to host:port over TCP (IPv4 or IPv6 as the name resolves), trying
// every resolved address in turn, each for at most `timeout`. TCP_NODELAY is
// set when asked; `options` (may be empty) runs before the connect. Returns
// a blocking connected socket, or kInvalidSocket.
SocketHandle ConnectTcp(const std::string& host, int port, STimeout timeout, bool noDelay,
                        const SocketOptions& options);

// Resolves host:port (passive, any family) and listens on the first address
// that binds, with `backlog`; IPv6 sockets also take IPv4 (IPV6_V6ONLY off).
// Returns the socket or kInvalidSocket.
SocketHandle ListenTcp(const std::string& host, int port, int backlog, bool noDelay,
                       const SocketOptions& options);

// The local port a socket is bound to; -1 on failure.
int GetBoundPort(SocketHandle socket);
// The connected peer as "address:port" (IPv6 addresses in brackets), for messages;
// "an unknown peer" when the socket has none.
std::string GetPeerText(SocketHandle socket);

// Accepts one connection; kInvalidSocket on failure, with errno kept.
SocketHandle AcceptConnection(SocketHandle listening);

// Copies up to `max` waiting bytes without taking them off the socket and
// without waiting: the count, 0 when the peer closed, negative when nothing
// waits (errno EAGAIN) or on an error.
long PeekSocket(SocketHandle socket, void* bytes, std::size_t max);

// shutdown() in both directions: wakes every thread that polls or reads the
// socket, without closing the handle under it.
void ShutdownSocket(SocketHandle socket);
// Shuts down and closes; ignores kInvalidSocket.
void CloseSocket(SocketHandle socket);

// An eventfd that wakes a poll on another thread. Signal and Clear may be
// called from any thread.
class CWakeEvent
{
public:
    CWakeEvent();
    ~CWakeEvent();
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    void Signal();
    void Clear();
    int GetHandle() const { return m_fd; }

private:
    int m_fd = -1;
};

// Whether the peer closed its end (or the socket failed), even with input left unread.
bool HasPeerHungUp(SocketHandle socket);

// Sockets watched for arrivals (epoll, edge-triggered): each socket is reported
// once when input (or a hang-up) comes, and again only when more comes, so a
// socket whose bytes are left unread costs no wake-ups.
class CArrivalWatch
{
public:
    CArrivalWatch();
    ~CArrivalWatch();
    CArrivalWatch(const CArrivalWatch&) = delete;
    CArrivalWatch& operator=(const CArrivalWatch&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    // `level` reports the socket for as long as input waits (a listening
    // socket, an eventfd) rather than once per arrival. False on failure.
    bool Add(int handle, bool level = false);
    void Remove(int handle);
    // Waits up to `timeoutMs` (negative: no limit) and fills `arrived` with
    // the handles reported; false when the wait failed. Add and Remove
    // may come from other threads than the one that waits.
    bool Wait(std::vector<int>& arrived, int timeoutMs);

private:
    int m_fd = -1;
};

// Waits up to `timeoutMs` for input on `socket` or a signal of `wake` (which
// stays signalled). Ready when the socket has input, TimedOut on time-out or
// when woken (the caller checks its own flags), Error when poll fails.
EPollResult PollSocketOrWake(SocketHandle socket, const CWakeEvent& wake, int timeoutMs);

} // namespace Orvel::Net
