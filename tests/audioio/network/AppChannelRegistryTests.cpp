/*
 * Checks how a registry pairs one sender and one receiver per port on a shared channel. The tests
 * acquire sides by port number, compare the returned pointers, names and channel count, and then
 * release the sides. A channel lives while at least one side holds it and goes with the second
 * release, so the pointers are borrowed from the registry. The last test works on the registry
 * shared by the whole process and must leave it empty.
 */
#include "audioio/network/AppChannelRegistry.h"

#include "audioio/network/NetworkAudioChannel.h"

#include <gtest/gtest.h>

namespace
{

using namespace Orvel::Audio::Network;

TEST(AppChannelRegistry, SenderThenReceiverShareOneChannel)
{
    CAppChannelRegistry registry;
    CNetworkAudioChannel* sent = registry.AcquireAsSender(5000);
    ASSERT_NE(sent, nullptr);
    // One side alone does not make a connection; the flag turns true only once the receiver has
    // joined.
    EXPECT_FALSE(sent->IsConnected());
    sent->SetClientName("Guitar");
    CNetworkAudioChannel* received = registry.AcquireAsReceiver(5000);
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(sent->IsConnected());
    EXPECT_EQ(received->GetClientName(), "Guitar");
    // Another port is another channel.
    CNetworkAudioChannel* other = registry.AcquireAsReceiver(5001);
    EXPECT_NE(other, sent);
    EXPECT_EQ(registry.GetChannelsCount(), 2);
    registry.ReleaseAsReceiver(other);
    registry.ReleaseAsReceiver(received);
    registry.ReleaseAsSender(sent);
    EXPECT_EQ(registry.GetChannelsCount(), 0);
}

TEST(AppChannelRegistry, OneSenderAndOneReceiverPerPort)
{
    CAppChannelRegistry registry;
    CNetworkAudioChannel* first = registry.AcquireAsSender(7);
    ASSERT_NE(first, nullptr);
    // The port's sender place is taken, so the answer is null and not a second pointer to the
    // channel.
    EXPECT_EQ(registry.AcquireAsSender(7), nullptr);
    CNetworkAudioChannel* receiver = registry.AcquireAsReceiver(7);
    EXPECT_EQ(registry.AcquireAsReceiver(7), nullptr);
    registry.ReleaseAsSender(first);
    CNetworkAudioChannel* second = registry.AcquireAsSender(7);
    EXPECT_EQ(second, receiver); // the receiver kept the channel
    registry.ReleaseAsSender(second);
    registry.ReleaseAsReceiver(receiver);
    registry.ReleaseAsSender(nullptr); // ignored
}

TEST(AppChannelRegistry, OneSidedReleaseShowsNotConnected)
{
    const struct
    {
        bool senderLeaves;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases)
    {
        CAppChannelRegistry registry;
        CNetworkAudioChannel* sender = registry.AcquireAsSender(1);
        CNetworkAudioChannel* receiver = registry.AcquireAsReceiver(1);
        // Each side sets its own name, so the checks below can tell the leaver's name, which is
        // replaced, from the name that has to survive.
        sender->SetClientName("Sender");
        receiver->SetServerName("Receiver");
        if (c.senderLeaves)
            registry.ReleaseAsSender(sender);
        else
            registry.ReleaseAsReceiver(receiver);
        CNetworkAudioChannel* stays = c.senderLeaves ? receiver : sender;
        EXPECT_FALSE(stays->IsConnected());
        EXPECT_EQ(stays->GetClientName(), c.senderLeaves ? kNotConnectedName : "Sender");
        EXPECT_EQ(stays->GetServerName(), c.senderLeaves ? "Receiver" : kNotConnectedName);
        EXPECT_EQ(registry.GetChannelsCount(), 1);
        // The leaving side comes back to the same channel, connected again.
        CNetworkAudioChannel* back =
            c.senderLeaves ? registry.AcquireAsSender(1) : registry.AcquireAsReceiver(1);
        EXPECT_EQ(back, stays);
        EXPECT_TRUE(stays->IsConnected());
        // Both places are taken again here, so sender and receiver are the same live pointer and
        // the second release removes the channel.
        registry.ReleaseAsSender(sender);
        registry.ReleaseAsReceiver(receiver);
        EXPECT_EQ(registry.GetChannelsCount(), 0);
    }
}

TEST(AppChannelRegistry, BothLeavingDeletesTheChannel)
{
    CAppChannelRegistry& registry = GetAppChannelRegistry();
    EXPECT_EQ(&registry, &GetAppChannelRegistry());
    CNetworkAudioChannel* sender = registry.AcquireAsSender(4242);
    // Two channels and a fill of 77 differ from a new channel's zeros, so the last checks
    // recognise a new channel even if it is allocated at the old address.
    sender->Configure(2, 128);
    sender->SetMinimumFill(77);
    CNetworkAudioChannel* receiver = registry.AcquireAsReceiver(4242);
    registry.ReleaseAsSender(sender);
    registry.ReleaseAsReceiver(receiver);
    // A stale release of a deleted channel is ignored, without touching it (ASan would catch a use).
    registry.ReleaseAsSender(sender);
    EXPECT_EQ(registry.GetChannelsCount(), 0);
    CNetworkAudioChannel* fresh = registry.AcquireAsReceiver(4242);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetMinimumFill(), 0); // a new channel, not the old one's settings
    EXPECT_EQ(fresh->GetChannelsCount(), 0);
    registry.ReleaseAsReceiver(fresh);
}

} // namespace
