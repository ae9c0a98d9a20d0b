// The TCP audio server with more than one sender at its door, on loopback:
// connections that say nothing, drip, or complete a Connect and idle, each
// re-opened as soon as the server closes it, keep no valid sender out; a holder
// that sends no audio is let go while another waits (and kept while nobody
// does); a header the network splits anywhere is read whole; and the lines
// about closed connections are paced, with the count of those held back.

#include "audioio/network/FramedMessage.h"
#include "audioio/network/NetworkLimits.h"
#include "platform/net/Socket.h"
#include "tests/audioio/network/PacedLines.h"
#include "tests/audioio/network/ServerTestSupport.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using namespace Orvel::Audio::Network::Test;
using Orvel::Net::SocketHandle;
using Orvel::Tests::WaitFor;
using namespace std::chrono_literals;

constexpr int kAttackers = 8;

CMessageBuffer Wire(const CMemDataObject& message)
{
    const CMessageBuffer payload = Flatten(message);
    CMessageBuffer wire(kFrameMagic, kFrameMagic + 4);
    for (int i = 0; i < 8; ++i)
        wire.push_back(static_cast<unsigned char>(static_cast<std::uint64_t>(payload.size()) >> (8 * i)));
    wire.insert(wire.end(), payload.begin(), payload.end());
    return wire;
}

CMemDataObject ConnectMessage(const char* name)
{
    CMemDataObject connect;
    connect.WriteString("msgType", "Connect");
    connect.WriteString("client", name);
    connect.WriteInt("v", kProtocolVersion);
    return connect;
}

bool SendAll(SocketHandle socket, const unsigned char* bytes, std::size_t count)
{
    Orvel::Net::CSocketStream stream(socket, {1, 0}, {1, 0});
    for (std::size_t sent = 0; sent < count;)
    {
        const long written = stream.Write(bytes + sent, count - sent);
        if (written <= 0)
            return false;
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

// Whether the server closed the socket, looked at for up to `ms` (what it
// sent meanwhile, a Connect reply or an "Ok", is read and dropped).
bool ClosedWithin(SocketHandle socket, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char sink[4096];
    while (std::chrono::steady_clock::now() < end)
    {
        if (Orvel::Net::PollSocket(socket, false, 50) != Orvel::Net::EPollResult::Ready)
            continue;
        if (recv(socket, sink, sizeof sink, MSG_DONTWAIT) <= 0)
            return true;
    }
    return false;
}

enum class EAttack
{
    Idle,        // connects and sends nothing
    ConnectIdle, // sends a whole Connect, then nothing
    Drip,        // a header, then a byte every 0.5 s
};

// Sockets of one host that each re-open as soon as the server closes them.
class CReconnectingSockets
{
public:
    CReconnectingSockets(int port, EAttack attack) : m_port(port), m_attack(attack)
    {
        for (int i = 0; i < kAttackers; ++i)
            m_threads.emplace_back([this] { Run(); });
    }
    ~CReconnectingSockets()
    {
        m_stop.store(true);
        for (std::thread& thread : m_threads)
            thread.join();
    }
    int Opened() const { return m_opened.load(); }

private:
    void Run()
    {
        const CMessageBuffer connect = Wire(ConnectMessage("Attacker"));
        while (!m_stop.load())
        {
            const SocketHandle socket = Orvel::Net::ConnectTcp("127.0.0.1", m_port, {2, 0}, true, {});
            if (socket == Orvel::Net::kInvalidSocket)
            {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            m_opened.fetch_add(1);
            if (m_attack == EAttack::ConnectIdle)
                SendAll(socket, connect.data(), connect.size());
            if (m_attack == EAttack::Drip)
            {
                const CMessageBuffer header = {'O', 'v', 'c', 'p', 100, 0, 0, 0, 0, 0, 0, 0};
                SendAll(socket, header.data(), header.size());
            }
            while (!m_stop.load() && !ClosedWithin(socket, 500))
            {
                const unsigned char byte = 0;
                if (m_attack == EAttack::Drip && send(socket, &byte, 1, MSG_NOSIGNAL) <= 0)
                    break;
            }
            Orvel::Net::CloseSocket(socket);
        }
    }

    const int m_port;
    const EAttack m_attack;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_opened = 0;
    std::vector<std::thread> m_threads;
};

// Standard error into a file for the test's span, readable while it runs.
class CStderrFile
{
public:
    CStderrFile()
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        char name[] = "/tmp/orvel-stderr-XXXXXX";
        const int fd = mkstemp(name);
        m_path = name;
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~CStderrFile()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        std::remove(m_path.c_str());
    }
    std::string Text() const
    {
        std::fflush(stderr);
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    int m_saved = -1;
    std::string m_path;
};

// A valid sender beside eight sockets that re-open as soon as they are closed
// gets its Connect reply: the silent and the dripping ones are closed at their
// first message's deadline without ever being served; each one that completes
// a Connect and then idles is served in its turn and let go after a second
// without audio, so at most the eight queued before the sender go first.
TEST(WaitingSenders, AValidSenderBesideEightReconnectingSocketsIsAnswered)
{
    // Bounds from the server's own deadlines, with room for a loaded machine.
    const int slackMs = 8000;
    const struct
    {
        const char* label;
        EAttack attack;
        int boundMs;
        const char* said;
    } cases[] = {
        {"sending nothing", EAttack::Idle, kFirstMessageDeadlineMs + slackMs, "sent no whole first message"},
        {"dripping", EAttack::Drip, kFirstMessageDeadlineMs + slackMs, "sent no whole first message"},
        {"a Connect, then nothing", EAttack::ConnectIdle, kAttackers * kFirstAudioDeadlineMs + slackMs,
         "sent no audio within"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        CStderrFile said;
        SServer s(48000.0);
        CReconnectingSockets attackers(s.Port(), c.attack);
        // The attackers first hold everything they can: the door, the queue, the receiver.
        ASSERT_TRUE(WaitFor([&] { return attackers.Opened() >= kAttackers; }, 10s));
        std::this_thread::sleep_for(std::chrono::milliseconds(kFirstMessageDeadlineMs / 2));

        STestSender valid(s.Port());
        // Connecting and the reply, each within the bound (the wait measured covers both).
        const Orvel::Net::STimeout bound{c.boundMs / 1000, (c.boundMs % 1000) * 1000};
        valid.client.SetConnectTimeout(bound);
        valid.client.SetReadTimeout(bound);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(valid.Connect("Valid"));
        const std::unique_ptr<CMemDataObject> reply = valid.Receive();
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        ASSERT_NE(reply, nullptr) << "no Connect reply within " << c.boundMs << " ms";
        std::printf("[ waited   ] %s: %lld ms\n", c.label, static_cast<long long>(waited.count()));
        EXPECT_EQ(Text(*reply, "server"), "Rack");
        ASSERT_TRUE(valid.Send(StreamMessage(2, 256, 48000.0, {})));
        EXPECT_TRUE(WaitFor([&] { return s.server.GetChannel()->GetWrittenFrames() >= 256; }, 10s));
        EXPECT_EQ(s.server.GetChannel()->GetClientName(), "Valid");
        EXPECT_TRUE(WaitFor([&] { return said.Text().find(c.said) != std::string::npos; }, 10s))
            << said.Text();
    }
}

// What a holder sends decides whether it keeps the receiver while another
// sender waits: Pings and empty Streams do not (it is let go with a line and
// the waiting sender is answered), audio does (and the receiver says who waits).
TEST(WaitingSenders, OnlyAHolderThatStreamsAudioKeepsAWaitingSenderOut)
{
    CMemDataObject ping;
    ping.WriteString("msgType", "Ping");
    CMemDataObject empty;
    empty.WriteString("msgType", "Stream");
    empty.WriteDouble("dly", 0.5);
    const struct
    {
        const char* label;
        CMessageBuffer every; // sent every 100 ms
        bool keeps;
        const char* said;
    } cases[] = {
        {"Pings", Wire(ping), false, "sent no audio within"},
        {"empty Streams", Wire(empty), false, "sent no audio within"},
        {"audio", Wire(StreamMessage(2, 64, 48000.0, {})), true, "waits on port"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        CStderrFile said;
        SServer s(48000.0);
        s.server.SetLineInterval(0); // each line is read
        const SocketHandle holder = Orvel::Net::ConnectTcp("127.0.0.1", s.Port(), {2, 0}, true, {});
        ASSERT_NE(holder, Orvel::Net::kInvalidSocket);
        const CMessageBuffer connect = Wire(ConnectMessage("Holder"));
        ASSERT_TRUE(SendAll(holder, connect.data(), connect.size()));
        ASSERT_TRUE(WaitFor([&] { return s.server.GetChannel()->GetClientName() == "Holder"; }, 10s));

        std::atomic<bool> stop = false;
        std::atomic<bool> closed = false;
        std::thread sending(
            [&]
            {
                while (!stop.load() && !closed.load())
                {
                    if (!SendAll(holder, c.every.data(), c.every.size()) || ClosedWithin(holder, 100))
                        closed.store(true);
                }
            });
        STestSender waiting(s.Port());
        waiting.client.SetReadTimeout({10, 0});
        ASSERT_TRUE(waiting.Connect("Waiting"));
        if (c.keeps)
        {
            // Kept while it streams: the receiver says once who waits, and the holder's audio goes on.
            EXPECT_TRUE(WaitFor([&] { return said.Text().find(c.said) != std::string::npos; }, 10s))
                << said.Text();
            const std::int64_t written = s.server.GetChannel()->GetWrittenFrames();
            EXPECT_TRUE(WaitFor([&] { return s.server.GetChannel()->GetWrittenFrames() > written + 640; }, 10s));
            EXPECT_FALSE(closed.load());
            EXPECT_EQ(s.server.GetChannel()->GetClientName(), "Holder");
            stop.store(true);
            sending.join();
            Orvel::Net::CloseSocket(holder);
        }
        const std::unique_ptr<CMemDataObject> reply = waiting.Receive();
        stop.store(true);
        if (sending.joinable())
            sending.join();
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(s.server.GetChannel()->GetClientName(), "Waiting");
        if (!c.keeps)
        {
            EXPECT_TRUE(closed.load() || ClosedWithin(holder, 10000)) << "the holder was not let go";
            Orvel::Net::CloseSocket(holder);
        }
        EXPECT_TRUE(WaitFor([&] { return said.Text().find(c.said) != std::string::npos; }, 10s))
            << said.Text();
    }
}

// With nobody waiting, a holder that only pings keeps its connection, as before.
TEST(WaitingSenders, AHolderThatOnlyPingsIsKeptWhileNobodyWaits)
{
    SServer s(48000.0);
    STestSender holder(s.Port());
    ASSERT_TRUE(holder.Connect("Holder"));
    ASSERT_NE(holder.Receive(), nullptr);
    CMemDataObject ping;
    ping.WriteString("msgType", "Ping");
    // Past both the first-audio and the audio-gap deadlines.
    const int pings = (kFirstAudioDeadlineMs + kAudioGapDeadlineMs) / 250 + 2;
    for (int i = 0; i < pings; ++i)
    {
        ASSERT_TRUE(holder.Send(ping)) << i;
        CMessageBuffer ok;
        ASSERT_TRUE(holder.client.Receive(ok, 1)) << "ping " << i << " unanswered";
        EXPECT_EQ(ok, (CMessageBuffer{'O', 'k'}));
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_EQ(s.server.GetChannel()->GetClientName(), "Holder");
}

// A frame whose header TCP delivers in two pieces, cut at each offset: a Connect
// is answered and a Stream in the middle of a session reaches the channel.
TEST(WaitingSenders, AHeaderSplitAnywhereIsReadWhole)
{
    SServer s(48000.0);
    const CMessageBuffer connect = Wire(ConnectMessage("Split"));
    const CMessageBuffer stream = Wire(StreamMessage(2, 64, 48000.0, {}));
    CNetworkAudioChannel& channel = *s.server.GetChannel();
    for (std::size_t cut = 1; cut < kFrameHeaderSize; ++cut)
        for (const bool midSession : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << (midSession ? "a Stream" : "a Connect") << " cut after " << cut);
            const SocketHandle raw = Orvel::Net::ConnectTcp("127.0.0.1", s.Port(), {2, 0}, true, {});
            ASSERT_NE(raw, Orvel::Net::kInvalidSocket);
            Orvel::Net::CSocketStream io(raw, {5, 0}, {5, 0});
            CMessageBuffer reply;
            const CMessageBuffer& wire = midSession ? stream : connect;
            if (midSession)
            {
                ASSERT_TRUE(SendAll(raw, connect.data(), connect.size()));
                ASSERT_GT(ReadFramedMessage(io, reply, 1), 0);
            }
            const std::int64_t written = channel.GetWrittenFrames();
            ASSERT_TRUE(SendAll(raw, wire.data(), cut));
            std::this_thread::sleep_for(20ms);
            ASSERT_TRUE(SendAll(raw, wire.data() + cut, wire.size() - cut));
            if (midSession)
                EXPECT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() >= written + 64; }, 10s));
            else
                EXPECT_GT(ReadFramedMessage(io, reply, 1), 0) << "no Connect reply";
            Orvel::Net::CloseSocket(raw);
        }
}

// A burst of connections the server closes says at most a line a second, and
// every closing is said or counted in a line.
TEST(WaitingSenders, ClosingLinesArePacedAndCountTheOthers)
{
    constexpr int kBurst = 40;
    CStderrFile said;
    SServer s(48000.0);
    const std::string http = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBurst; ++i)
    {
        const SocketHandle raw = Orvel::Net::ConnectTcp("127.0.0.1", s.Port(), {2, 0}, true, {});
        ASSERT_NE(raw, Orvel::Net::kInvalidSocket);
        SendAll(raw, reinterpret_cast<const unsigned char*>(http.data()), http.size());
        EXPECT_TRUE(ClosedWithin(raw, 10000));
        Orvel::Net::CloseSocket(raw);
    }
    // Each line says one closing and those held back before it; a last one says the rest.
    const std::string line = "not a network audio stream";
    EXPECT_TRUE(WaitFor([&] { return CountPacedLines(said.Text(), line) == kBurst; }, 20s)) << said.Text();
    const std::string text = said.Text();
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(lines, static_cast<std::size_t>(seconds) + 2) << said.Text();
    EXPECT_LT(lines, static_cast<std::size_t>(kBurst)) << said.Text();
}

} // namespace
