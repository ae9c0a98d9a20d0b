#include "audioio/network/FramedMessage.h"
#include "audioio/network/StandbyReader.h"
#include "tests/audioio/network/NetTestSupport.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using Orvel::Audio::Network::Testing::SSocketPair;
using Orvel::Tests::WaitFor;

// A conversation of numbered one-byte messages: whoever serves one appends its
// number (under the conversation lock). A message numbered `stopAt` ends the
// conversation.
struct SConversation
{
    std::mutex lock;
    std::vector<int> served;
    int stopAt = -1;

    bool Serve(Orvel::Net::ISocketStream& stream)
    {
        CMessageBuffer buffer;
        if (ReadFramedMessage(stream, buffer, 1) != 1)
            return false;
        served.push_back(buffer[0]);
        return buffer[0] != stopAt;
    }
    std::size_t Count()
    {
        std::lock_guard guard(lock);
        return served.size();
    }
};

void SendNumbers(const SSocketPair& pair, int from, int to)
{
    auto stream = pair.Stream(0);
    for (int n = from; n < to; ++n)
        ASSERT_EQ(WriteFramedMessage(stream, CMessageBuffer{static_cast<unsigned char>(n)}), 1);
}

std::vector<int> Numbers(int from, int to)
{
    std::vector<int> numbers;
    for (int n = from; n < to; ++n)
        numbers.push_back(n);
    return numbers;
}

// The connection's own thread held off entirely: what waits in the socket
// still gets served, whole and in order.
TEST(StandbyReader, ServesWhatWaitsWhileTheConnectionThreadIsHeldOff)
{
    SSocketPair pair;
    SConversation conversation;
    CStandbyReader standby(conversation.lock, [&](auto& stream) { return conversation.Serve(stream); });
    ASSERT_TRUE(standby.Start(0.5f));
    standby.Attach(pair.ends[1], {1, 0}, {1, 0});
    SendNumbers(pair, 0, 5);
    ASSERT_TRUE(WaitFor([&] { return conversation.Count() == 5; }));
    standby.Detach();
    EXPECT_EQ(conversation.served, Numbers(0, 5));
    EXPECT_EQ(standby.GetServedCount(), 5);
    EXPECT_EQ(pair.Pending(), 0);
}

// Both readers at once, the test's thread playing the connection's own: every
// message is served exactly once and in the order sent, whoever takes it.
TEST(StandbyReader, TwoReadersServeEachMessageOnceInOrder)
{
    constexpr int kMessages = 200;
    SSocketPair pair;
    SConversation conversation;
    CStandbyReader standby(conversation.lock, [&](auto& stream) { return conversation.Serve(stream); });
    ASSERT_TRUE(standby.Start(0.5f));
    standby.Attach(pair.ends[1], {1, 0}, {1, 0});
    std::thread sender([&] { SendNumbers(pair, 0, kMessages); });
    auto own = pair.Stream(1);
    const bool all = WaitFor(
        [&]
        {
            if (Orvel::Net::PollSocket(pair.ends[1], false, 20) == Orvel::Net::EPollResult::Ready)
            {
                std::lock_guard guard(conversation.lock);
                if (Orvel::Net::PollSocket(pair.ends[1], false, 0) == Orvel::Net::EPollResult::Ready)
                {
                    EXPECT_TRUE(conversation.Serve(own));
                }
            }
            return conversation.Count() == kMessages;
        });
    sender.join();
    ASSERT_TRUE(all);
    standby.Detach();
    EXPECT_EQ(conversation.served, Numbers(0, kMessages));
    EXPECT_LE(standby.GetServedCount(), kMessages);
}

// A serve that ends the conversation stops the standby until the next
// Attach; a hang-up leaves it idle; Detach returns either way.
TEST(StandbyReader, AnEndedConversationOrAHangUpParksTheStandbyUntilDetach)
{
    SSocketPair pair;
    SConversation conversation;
    conversation.stopAt = 1;
    CStandbyReader standby(conversation.lock, [&](auto& stream) { return conversation.Serve(stream); });
    ASSERT_TRUE(standby.Start(0.5f));
    standby.Attach(pair.ends[1], {1, 0}, {1, 0});
    SendNumbers(pair, 0, 2);
    ASSERT_TRUE(WaitFor([&] { return standby.HasEnded(); }));
    SendNumbers(pair, 2, 3);
    EXPECT_EQ(conversation.Count(), 2u);
    standby.Detach();
    EXPECT_GT(pair.Pending(), 0) << "an ended conversation is not read on";

    standby.Attach(pair.ends[1], {1, 0}, {1, 0});
    EXPECT_FALSE(standby.HasEnded());
    ASSERT_TRUE(WaitFor([&] { return conversation.Count() == 3; }));
    shutdown(pair.ends[0], SHUT_RDWR);
    ASSERT_TRUE(WaitFor([&] { return standby.HasEnded(); })) << "a read of the closed end ends it";
    standby.Detach();
    EXPECT_EQ(conversation.served, Numbers(0, 3));
}

} // namespace
