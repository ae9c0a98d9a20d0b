/*
 * Exercises TCP connections, stream reads and writes, polling and timeouts against real sockets on
 * the local machine. Servers listen on a port picked by the system, and clients connect to the
 * number read back from the socket. The blocking cases measure elapsed time or use short timeouts,
 * so a call that fails to wake up shows as a failure. Helper threads are joined before the sockets
 * and wake events they use go away.
 */
#include "platform/net/Socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Net;

// Owns a listening socket for the length of a scope. Port 0 asks the system for a free port, and
// the real number is then read back. If listening fails, the port stays -1, so callers check the
// socket first.
struct SListening
{
    SocketHandle socket = kInvalidSocket;
    int port = -1;
    explicit SListening(const char* host) : socket(ListenTcp(host, 0, 5, true, SetDefaultSocketOptions))
    {
        if (socket != kInvalidSocket)
            port = GetBoundPort(socket);
    }
    ~SListening() { CloseSocket(socket); }
};

// The literal addresses "localhost" resolves to here, in the resolver's order.
std::vector<std::string> LocalhostAddresses()
{
    std::vector<std::string> out;
    addrinfo hints{};
    // Without a socket type the resolver may list an address once for each type. The family is
    // left open so that both IPv4 and IPv6 addresses come back.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo("localhost", nullptr, &hints, &list) != 0)
        return out;
    for (addrinfo* a = list; a != nullptr; a = a->ai_next)
    {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw =
            a->ai_family == AF_INET6
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr)
                : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
        if (inet_ntop(a->ai_family, raw, text, sizeof text) != nullptr &&
            std::find(out.begin(), out.end(), text) == out.end())
            out.emplace_back(text);
    }
    // The texts in the result are copies, so the list can be released here.
    freeaddrinfo(list);
    return out;
}

// "localhost" may resolve to ::1 before 127.0.0.1 (or to either alone), while a server may listen on only one
// of them: a connect must reach the server whichever address it listens on.
TEST(SocketConnect, LocalhostReachesAServerOnAnyOfItsAddresses)
{
    const std::vector<std::string> addresses = LocalhostAddresses();
    ASSERT_FALSE(addresses.empty());
    for (const std::string& host : addresses)
    {
        SCOPED_TRACE(host);
        // Listens on this one address while the client below still asks for the name, so a connect
        // that gives up after the first resolved address fails in one of the rounds.
        SListening server(host.c_str());
        ASSERT_NE(server.socket, kInvalidSocket);
        ASSERT_GT(server.port, 0);
        const SocketHandle client =
            ConnectTcp("localhost", server.port, {2, 0}, true, SetDefaultSocketOptions);
        ASSERT_NE(client, kInvalidSocket);
        const SocketHandle accepted = AcceptConnection(server.socket);
        ASSERT_NE(accepted, kInvalidSocket);

        CSocketStream out(client, {1, 0}, {1, 0});
        CSocketStream in(accepted, {1, 0}, {1, 0});
        EXPECT_EQ(out.Write("abc", 3), 3);
        // The zeroed buffer is longer than the message, so the three bytes are followed by a
        // terminator for the string comparison.
        char got[8] = {};
        EXPECT_EQ(in.Read(got, sizeof got), 3);
        EXPECT_STREQ(got, "abc");
        CloseSocket(client);
        CloseSocket(accepted);
    }
}

TEST(SocketConnect, RefusedPortAndBadNamesFail)
{
    SocketHandle unused = kInvalidSocket;
    int port = -1;
    {
        SListening server("127.0.0.1");
        port = server.port;
    } // closed: nothing listens there now
    unused = ConnectTcp("127.0.0.1", port, {1, 0}, true, {});
    EXPECT_EQ(unused, kInvalidSocket);
    // Port numbers are 16 bits wide and end at 65535, so 70000 must be rejected, not cut down to
    // another port.
    EXPECT_EQ(ConnectTcp("127.0.0.1", 70000, {1, 0}, true, {}), kInvalidSocket);
    // The top-level name "invalid" is reserved and does not resolve.
    EXPECT_EQ(ConnectTcp("no-such-host.invalid", 80, {1, 0}, true, {}), kInvalidSocket);
}

TEST(SocketStream, ReadTimesOutAndWritesToAClosedPeerFailWithoutSignal)
{
    SListening server("127.0.0.1");
    ASSERT_NE(server.socket, kInvalidSocket);
    const SocketHandle client = ConnectTcp("127.0.0.1", server.port, {2, 0}, true, {});
    const SocketHandle accepted = AcceptConnection(server.socket);
    ASSERT_NE(accepted, kInvalidSocket);

    CSocketStream in(accepted, {0, 50000}, {0, 50000});
    char byte = 0;
    EXPECT_LT(in.Read(&byte, 1), 0); // nothing sent within 50 ms

    CloseSocket(accepted);
    // The peer is gone: sends fail (EPIPE or reset) instead of killing the process with SIGPIPE.
    CSocketStream out(client, {0, 50000}, {0, 50000});
    std::vector<char> block(65536, 'x');
    long result = 1;
    // The first writes can still succeed, because the system buffers them before the closed peer
    // answers with a reset. The loop therefore goes on until one fails, with at most 100 blocks of
    // 64 KiB.
    for (int i = 0; i < 100 && result > 0; ++i)
        result = out.Write(block.data(), block.size());
    EXPECT_LE(result, 0);
    CloseSocket(client);
}

TEST(SocketWake, ShutdownAndWakeEventEndAPollOnAnotherThread)
{
    SListening server("127.0.0.1");
    ASSERT_NE(server.socket, kInvalidSocket);
    CWakeEvent wake;
    ASSERT_TRUE(wake.IsValid());

    // The poll may last 10 seconds while the tests accept less than 5, so a missed wake-up cannot
    // pass as a slow one.
    auto timedPoll = [&]
    {
        const auto start = std::chrono::steady_clock::now();
        const EPollResult result = PollSocketOrWake(server.socket, wake, 10000);
        return std::make_pair(result, std::chrono::steady_clock::now() - start);
    };
    std::thread signaller(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            wake.Signal();
        });
    auto [result, took] = timedPoll();
    signaller.join();
    // A wake-up is reported as TimedOut too, so the elapsed time is what tells it from a real
    // timeout.
    EXPECT_EQ(result, EPollResult::TimedOut);
    EXPECT_LT(took, std::chrono::seconds(5));

    // A signal left standing would end the next poll at once and hide whether the shutdown does
    // it.
    wake.Clear();
    std::thread shutter(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ShutdownSocket(server.socket);
        });
    auto [afterShutdown, took2] = timedPoll();
    shutter.join();
    EXPECT_LT(took2, std::chrono::seconds(5));
    // A shut-down listener either reports input (accept then fails) or an error; never a long wait.
    if (afterShutdown == EPollResult::Ready)
    {
        EXPECT_EQ(AcceptConnection(server.socket), kInvalidSocket);
    }
}

// Rounding down would turn a wait of 1 microsecond into 0 milliseconds, which is no wait: 1500
// microseconds become 2 milliseconds. A negative time gives 0, since poll takes a negative number
// as waiting without end.
TEST(SocketTimeout, MillisecondsRoundUp)
{
    const struct
    {
        STimeout timeout;
        int ms;
    } cases[] = {{{2, 0}, 2000}, {{0, 1}, 1}, {{0, 1500}, 2}, {{0, 0}, 0}, {{-1, 0}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.timeout.ToMilliseconds(), c.ms);
}

} // namespace
