// The receive filter with real senders: the in-process (Application) scope
// and a TCP sender on loopback, the set-up task's server life cycle, and the
// offline wait for a sender that never comes.

#include "tests/audioio/network/NetworkSendTestSupport.h"
#include "tests/products/tidewell/TidewellTestSupport.h"

#include "audioio/network/AppChannelRegistry.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "datamodel/processing/MIDIEvent.h"
#include "products/tidewell/LocalAppServer.h"
#include "tests/common/SocketStates.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace Orvel::Tidewell::Test;
using Orvel::Audio::DSP::Filters::CNetworkClientFilter;
using Orvel::Audio::Network::Test::SSender;

using F = CNetworkServerFilter;
using S = CNetworkClientFilter;

// Sample k of the sender's stream on channel c: exact in float, wrapping.
float Ramp(long k, int c)
{
    // 8192 is a power of two, so every step is exact in float and the stream can be compared bit
    // for bit. The value repeats after 8192 samples: k = 8193 gives 1/8192 again.
    const float v = static_cast<float>(k % 8192) / 8192.0f;
    return c == 0 ? v : -v;
}

// Writes two channels whatever the sender was built with, so it needs a sender of at least two.
// `start` is the position in the whole stream; a caller that wants a continuous ramp adds
// tx.frames after each block.
void FillRamp(SSender& tx, long start)
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < tx.frames; ++k)
            tx.block.samples[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] = Ramp(start + k, c);
}

// Whether the receiver's block is a run of the sender's stream, bit for bit.
bool IsRampRun(const SReceiver& rx)
{
    const float first = rx.Sample(0, 0);
    // The position is read back from the first sample of channel 0: 0.25 means sample 2048. It is
    // known only modulo 8192, which is enough because Ramp repeats at that length. A block of
    // zeros gives start 0 and then fails at k = 1, so silence is no run.
    const long start = std::lround(first * 8192.0f);
    for (int k = 0; k < rx.frames; ++k)
        for (int c = 0; c < 2; ++c)
            if (rx.Sample(c, k) != Ramp(start + k, c))
                return false;
    return true;
}

// The ramp is zero at one sample in 8192, so two neighbouring samples cannot both be zero while it
// plays. Testing a single one could take the wrap for silence.
bool Heard(const SReceiver& rx)
{
    return rx.Sample(0, 1) != 0.0f || rx.Sample(0, 2) != 0.0f;
}

// Whether a socket of this machine listens on the TCP port. Read from the kernel's
// socket tables rather than by binding the port: a bind also fails while another
// process's connection happens to use the port as its own ephemeral one.
bool Listening(int port)
{
    return Orvel::Tests::ListensOn(port);
}

// Sender and receiver meet through the port number, so it must be the one the receiver listens on
// in the Application scope. The tests wait for the receiver to be active before they call this.
void StartAppSender(SSender& tx, int port, const char* nickname)
{
    tx.String(S::kNickname, nickname)
        .Param(S::kSendScope, S::kScopeApplication)
        .Param(S::kSendPort, port)
        .Param(S::kSend, 1.0)
        .Apply();
}

TEST(NetworkReceive, ApplicationScopePlaysAnInProcessSenderBitExactAndShowsItsName)
{
    // Each test of the Application scope has a port number of its own, so a receiver left over
    // from another test cannot hold the place.
    const int port = 39211;
    SReceiver rx(2, 256, "Test", false);
    rx.Param(F::kBuffer, 1024.0).Listen(F::kScopeApplication, port);
    ASSERT_TRUE(rx.WaitActive());

    SSender tx(2, 256, false);
    StartAppSender(tx, port, "Stage Left");
    long sent = 0;
    // Both ends are driven by hand here. `sent` moves on with every poll, so the stream has no
    // break between this wait and the measured blocks below.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            FillRamp(tx, sent);
            tx.Process(false);
            sent += tx.frames;
            rx.Process();
            return rx.Text(F::kReceivingFrom) == "Stage Left";
        }));

    int delivered = 0;
    int gaps = 0;
    // The buffer of 1024 samples takes four blocks of 256 to fill. The demand for 30 sounding
    // blocks out of 40 leaves room for that, while a silent block after the first sounding one
    // counts as a gap.
    for (int b = 0; b < 40; ++b)
    {
        FillRamp(tx, sent);
        tx.Process(false);
        sent += tx.frames;
        rx.Process();
        if (!Heard(rx))
        {
            gaps += delivered > 0 ? 1 : 0; // priming: the buffer of 1024 fills first
            continue;
        }
        ++delivered;
        EXPECT_TRUE(IsRampRun(rx)) << "block " << b;
    }
    EXPECT_GE(delivered, 30);
    EXPECT_EQ(gaps, 0);
    EXPECT_GT(rx.Output(F::kBufferLevel), 0.0);
    EXPECT_EQ(rx.Output(F::kNetworkLatency), 0.0);

    // Latency is reported only with "Latency Comp" on (the in-process sender is never synced).
    EXPECT_EQ(rx.filter->GetLatency(), 0);
    rx.Param(F::kLatencyComp, 1.0).Apply();
    EXPECT_GT(rx.filter->GetLatencySamples(), 0.0);
    // GetLatency is the fractional figure rounded to whole samples.
    EXPECT_EQ(rx.filter->GetLatency(), static_cast<int>(std::lround(rx.filter->GetLatencySamples())));
    EXPECT_FALSE(rx.filter->IsSynced());
}

TEST(NetworkReceive, CountsDropoutsOfAStalledSenderAndResetsThemOnEitherChange)
{
    const int port = 39212;
    SReceiver rx(2, 256, "Test", false);
    rx.Listen(F::kScopeApplication, port);
    ASSERT_TRUE(rx.WaitActive());
    SSender tx(2, 256, false);
    StartAppSender(tx, port, "Drummer");
    // Filled once and sent again and again: this test asks whether sound arrives, not which part
    // of the stream it is.
    FillRamp(tx, 0);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            tx.Process(false);
            rx.Process();
            return Heard(rx);
        }));

    // The receiver runs three blocks while the sender stands still, then reads its drop-out count.
    const auto stall = [&]
    {
        for (int b = 0; b < 3; ++b)
            rx.Process();
        return rx.Output(F::kDropOuts);
    };
    // Runs both ends in step again, so that the next stall begins with a receiver that has been
    // fed.
    const auto resume = [&]
    {
        for (int b = 0; b < 3; ++b)
        {
            tx.Process(false);
            rx.Process();
        }
    };
    EXPECT_GE(stall(), 1.0);
    // The parameter goes to 1 and then back to 0, and each of the two changes must clear the
    // count. The stall at the end of each pass makes sure there is something to clear, or shows
    // that counting goes on.
    for (const double reset : {1.0, 0.0})
    {
        rx.Param(F::kDropoutsReset, reset).Apply();
        // The sender adds nothing for this block either, and the count must still read zero after
        // it.
        rx.Process();
        EXPECT_EQ(rx.Output(F::kDropOuts), 0.0) << reset;
        resume();
        EXPECT_GE(stall(), 1.0) << reset;
    }
}

// Builds a three-byte message with a fixed velocity of 100. SetSize comes before the writes
// because they go into the data it sizes.
Orvel::Audio::MIDI::CMIDIEvent Note(unsigned char status, unsigned char key, double time)
{
    Orvel::Audio::MIDI::CMIDIEvent event;
    event.SetSize(3);
    event.GetData()[0] = status;
    event.GetData()[1] = key;
    event.GetData()[2] = 100;
    event.SetTime(time);
    return event;
}

TEST(NetworkReceive, MIDIThruJoinsInputAndReceivedEventsInTimeOrder)
{
    const int port = 39217;
    SReceiver rx(2, 256, "Test", false);
    rx.Param(F::kMIDIThru, 1.0).Listen(F::kScopeApplication, port);
    ASSERT_TRUE(rx.WaitActive());
    SSender tx(2, 256, false);
    StartAppSender(tx, port, "Keys");
    FillRamp(tx, 0);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            tx.Process(false);
            rx.Process();
            return Heard(rx);
        }));

    // The received note has time 100 and the local one 200, so the output must hold 60 before 61.
    // Without local input the received note passes alone.
    struct SCase
    {
        bool withInput;
        std::vector<int> keys; // in the order they reach the output
    };
    for (const SCase& c : {SCase{true, {60, 61}}, SCase{false, {60}}})
    {
        // The rigs are shared by both cases, so all three event lists are emptied first; otherwise
        // the second case would start with the events of the first.
        tx.midi.Clear();
        tx.midi.AddEvent(Note(0x90, 60, 100.0));
        rx.midiIn.Clear();
        if (c.withInput)
            rx.midiIn.AddEvent(Note(0x90, 61, 200.0));
        rx.midiOut.Clear();
        tx.Process(false);
        rx.Process();
        rx.midiOut.SeekTime(-1.0);
        const auto& events = rx.midiOut.GetEvents();
        // Stops the test on a wrong count, which keeps the index into c.keys below in range.
        ASSERT_EQ(events.GetCount(), static_cast<int>(c.keys.size())) << c.withInput;
        for (int i = 0; i < events.GetCount(); ++i)
            EXPECT_EQ(events.GetAt(i).GetData()[1], c.keys[static_cast<std::size_t>(i)]) << c.withInput;
        EXPECT_EQ(rx.Output(F::kMIDIActivity), 1.0);
    }
}

TEST(NetworkReceive, LoopbackSenderPlaysBitExactWithItsNameAndChannelNames)
{
    const int port = UnusedPort();
    SReceiver rx(2, 256, "Test", false);
    rx.Param(F::kBuffer, 1024.0).Listen(F::kScopeLocalMachine, port);
    ASSERT_TRUE(rx.WaitActive());

    SSender tx(2, 256, false);
    tx.String(S::kNickname, "Laptop")
        .String(S::kFirstChannelName, "Kick")
        .String(S::kFirstChannelName + 1, "Snare");
    tx.Target(port, 1); // lossless WavPack
    long sent = 0;
    int delivered = 0;
    int exact = 0;
    // Aims for 100 sounding blocks but ends at the deadline. The check below accepts 50, so a slow
    // machine can still pass.
    for (const Orvel::Tests::CDeadline limit; (delivered < 100) && !limit.Passed();)
    {
        FillRamp(tx, sent);
        tx.Process(false);
        sent += tx.frames;
        // Gives the network side time to carry the block before the receiver asks for samples.
        std::this_thread::sleep_for(1ms);
        rx.Process();
        // Unlike the in-process test, silence between blocks is not counted as a gap: delivery
        // over a socket is not in step with this loop. What is heard must still be exact.
        if (!Heard(rx))
            continue;
        ++delivered;
        exact += IsRampRun(rx) ? 1 : 0;
    }
    EXPECT_GE(delivered, 50);
    EXPECT_EQ(exact, delivered);
    EXPECT_EQ(rx.Text(F::kReceivingFrom), "Laptop");
    // The channel names need not be there as soon as the audio is, so they are polled for, with a
    // receiver block on each poll.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            rx.Process();
            return rx.Text(F::kFirstChannelName) == "Kick" && rx.Text(F::kFirstChannelName + 1) == "Snare";
        }));
    EXPECT_GE(rx.Output(F::kNetworkLatency), 0.0);
    EXPECT_FALSE(rx.filter->IsSynced());
}

// Set-up and server life cycle ---------------------------------------------------------

TEST(NetworkReceive, APortChangeRebuildsTheServerOnTheNewPort)
{
    const int first = UnusedPort();
    SReceiver rx(2, 256, "Test", false);
    rx.Listen(F::kScopeLocalMachine, first);
    ASSERT_TRUE(rx.WaitActive());
    const int generation = rx.filter->GetServerGeneration();
    EXPECT_TRUE(Listening(first));

    const int second = UnusedPort();
    rx.Param(F::kPort, second).Apply();
    // The generation is waited for first, since the old server may still be active and would
    // satisfy WaitActive at once.
    ASSERT_TRUE(WaitFor([&] { return rx.filter->GetServerGeneration() > generation; }));
    ASSERT_TRUE(rx.WaitActive());
    EXPECT_TRUE(Listening(second));
    EXPECT_FALSE(Listening(first));
}

TEST(NetworkReceive, APortAnotherReceiverHasIsShownAsInUseAndAFreePortListensAgain)
{
    const int taken = UnusedPort();
    SReceiver first(2, 256, "First", false);
    first.Listen(F::kScopeLocalMachine, taken);
    ASSERT_TRUE(first.WaitActive());

    SReceiver second(2, 256, "Second", false);
    second.Listen(F::kScopeLocalMachine, taken);
    const std::string inUse = "[PORT " + std::to_string(taken) + " IN USE]";
    EXPECT_TRUE(WaitFor([&] { return second.Text(F::kReceivingFrom) == inUse; })) << second.Text(F::kReceivingFrom);
    EXPECT_EQ(first.Text(F::kReceivingFrom), Orvel::Audio::Network::kNotConnectedName) << "the first one goes on";

    // The taken port is tried again once a second of audio, not on every block (a block
    // a millisecond leaves the set-up task the time to try on each one, as it did).
    const int startsBefore = second.filter->GetServerStartCount();
    constexpr int kSeconds = 3;
    // 3 x 48000 / 256 gives 562 blocks, just under three seconds of audio, but they may pass in
    // well under a second of real time. Retries are counted against audio time, so the pace of
    // this loop does not matter.
    for (int i = 0; i < kSeconds * 48000 / 256; ++i)
    {
        second.Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int starts = second.filter->GetServerStartCount() - startsBefore;
    // One try for each second of audio, plus one that may have been due when counting began.
    EXPECT_LE(starts, kSeconds + 1);
    EXPECT_GE(starts, 1) << "tried again meanwhile";
    EXPECT_EQ(second.Text(F::kReceivingFrom), inUse);

    const int free = UnusedPort();
    second.Param(F::kPort, free).Apply();
    ASSERT_TRUE(second.WaitActive());
    EXPECT_TRUE(Listening(free));
    EXPECT_EQ(second.Text(F::kReceivingFrom), Orvel::Audio::Network::kNotConnectedName);
}

TEST(NetworkReceive, ANicknameChangeRenamesTheReceiverWithoutANewServer)
{
    const int port = 39213;
    SReceiver rx(2, 256, "Test", false);
    rx.String(0, "Desk A").Listen(F::kScopeApplication, port);
    ASSERT_TRUE(rx.WaitActive());
    SSender tx(2, 256, false);
    StartAppSender(tx, port, "Guitar");
    // Only the sender processes blocks here; the receiver's name must reach it without the
    // receiver doing so.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            tx.Process(false);
            return tx.SendingTo() == "Desk A";
        }));
    const int generation = rx.filter->GetServerGeneration();

    rx.String(0, "Desk B").Apply();
    // Neither end processes a block during this wait, so the new name must arrive without audio
    // running.
    EXPECT_TRUE(WaitFor([&] { return tx.SendingTo() == "Desk B"; }));
    // An unchanged generation means that the server was renamed in place and not rebuilt.
    EXPECT_EQ(rx.filter->GetServerGeneration(), generation);

    // Drift compensation alone keeps the server too.
    rx.Param(F::kDriftComp, 1.0).Apply();
    rx.Process();
    EXPECT_EQ(rx.filter->GetServerGeneration(), generation);
}

TEST(NetworkReceive, ReceiveOffDeletesTheServerAndOnCreatesANewOne)
{
    const int port = UnusedPort();
    SReceiver rx(2, 256, "Test", false);
    rx.Listen(F::kScopeLocalMachine, port);
    ASSERT_TRUE(rx.WaitActive());
    rx.Param(F::kReceive, 0.0).Apply();
    EXPECT_TRUE(WaitFor([&] { return !rx.filter->HasServer(); }));
    // Waited for separately from the server's removal, because the port is looked up in the
    // kernel's socket tables and not in the filter.
    EXPECT_TRUE(WaitFor([&] { return !Listening(port); }));
    EXPECT_FALSE(rx.filter->IsReceiveEnabled());
    rx.Param(F::kReceive, 1.0).Apply();
    EXPECT_TRUE(rx.WaitActive());
    EXPECT_TRUE(Listening(port));
}

TEST(NetworkReceive, StopServerEndsListeningAndKeepsTheServerUntilItIsReplaced)
{
    const int port = UnusedPort();
    SReceiver rx(2, 256, "Test", false);
    rx.Listen(F::kScopeLocalMachine, port);
    ASSERT_TRUE(rx.WaitActive());
    rx.filter->StopServer();
    EXPECT_TRUE(WaitFor([&] { return !Listening(port); }));
    // Stopping closes the port but does not delete the server, in contrast to switching Receive
    // off, after which HasServer turns false.
    EXPECT_TRUE(rx.filter->HasServer());
}

TEST(NetworkReceive, AFailedStartIsRetriedUntilThePortIsFree)
{
    struct SCase
    {
        int scope;
        int port;
    };
    for (const SCase c : {SCase{F::kScopeApplication, 39214}, SCase{F::kScopeLocalMachine, UnusedPort()}})
    {
        // Held by pointer so that it can be destroyed in the middle of the test, which frees its
        // port.
        auto first = std::make_unique<SReceiver>(2, 256, "First", false);
        first->Listen(c.scope, c.port);
        ASSERT_TRUE(first->WaitActive()) << c.scope;

        SReceiver second(2, 256, "Second", false);
        second.Listen(c.scope, c.port);
        // Twenty blocks, at least 40 ms, give the second receiver time to make its server and fail
        // to start it. It must then have a server that is not active.
        for (int b = 0; b < 20; ++b)
        {
            second.Process();
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_TRUE(second.filter->HasServer()) << c.scope;
        EXPECT_FALSE(second.filter->IsServerActive()) << c.scope;

        // Nothing is applied to the second receiver after this, so it can become active only by
        // its own retry.
        first.reset();
        EXPECT_TRUE(second.WaitActive()) << c.scope;
    }
}

TEST(NetworkReceive, UPnPIsNotAskedForOutsideTheNetworkScope)
{
    SReceiver rx(2, 256, "Test", false);
    rx.Param(F::kUPnPRedirect, 1.0).Listen(F::kScopeLocalMachine, UnusedPort());
    ASSERT_TRUE(rx.WaitActive());
    // The redirect is switched on above, yet the status stays disabled because the scope is the
    // local machine.
    EXPECT_EQ(rx.filter->GetUPnPStatus(), F::kUPnPDisabled);
    EXPECT_EQ(rx.Output(F::kUPnPStatus), 0.0);
    EXPECT_EQ(rx.Text(F::kExternalIP), "");
}

// UPnP discovery multicasts: the mapping case runs only inside a fresh network
// namespace holding nothing but loopback (this binary re-executed under
// `unshare -n`), where no gateway answers; it skips when none can be made.
constexpr const char* kInsideNamespace = "ORVEL_TIDEWELL_UPNP_NAMESPACE";

// Runs one test of this binary in a new network namespace. Returns -1 when that cannot be set up,
// otherwise the exit code of the child, or 128 if it did not exit normally.
int RunInNamespace(const char* testName)
{
    // A trial run with a command that does nothing tells a system without namespaces from a test
    // that fails inside one.
    if (std::system("unshare -n true >/dev/null 2>&1") != 0)
        return -1;
    char self[4096] = {};
    // readlink adds no terminator; reading one byte less than the zeroed buffer holds leaves one
    // in place.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    // Loopback is down in a new namespace and must be brought up first. exec replaces the shell,
    // so the status that comes back is that of the test binary.
    const std::string command = std::string("unshare -n sh -c 'ip link set lo up && ") + kInsideNamespace +
                                "=1 exec \"" + self + "\" --gtest_filter=" + testName + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(NetworkReceive, APortChangeAsksForTheMappingAgainOnTheNetworkScope)
{
    // The variable is set only for the child. Without this check the child would start another
    // child, and so on without end.
    if (std::getenv(kInsideNamespace) == nullptr)
    {
        // This name must follow any renaming of the test, because the child selects its test by
        // it; with no match it would run nothing.
        const int result =
            RunInNamespace("NetworkReceive.APortChangeAsksForTheMappingAgainOnTheNetworkScope");
        if (result < 0)
            GTEST_SKIP() << "no network namespace can be made here";
        EXPECT_EQ(result, 0);
        return;
    }
    SReceiver rx(2, 256, "Test", false);
    rx.Param(F::kUPnPRedirect, 1.0).Listen(F::kScopeNetwork, UnusedPort());
    // The status turns to error only once discovery has gone unanswered, hence the limit of 15
    // seconds.
    ASSERT_TRUE(WaitFor([&] { return rx.filter->GetUPnPStatus() == F::kUPnPError; }, 15000ms));
    EXPECT_EQ(rx.Text(F::kExternalIP), "");
    EXPECT_EQ(rx.Output(F::kUPnPStatus), 3.0);
    const int generation = rx.filter->GetServerGeneration();

    rx.Param(F::kPort, UnusedPort()).Apply();
    // The error from the first attempt is still showing when the port changes. Seeing the
    // connecting status first proves that a second attempt was made; waiting for the error alone
    // could succeed at once.
    EXPECT_TRUE(WaitFor([&] { return rx.filter->GetUPnPStatus() == F::kUPnPConnecting; }, 15000ms));
    EXPECT_TRUE(WaitFor([&] { return rx.filter->GetUPnPStatus() == F::kUPnPError; }, 15000ms));
    // The new server follows the mapping attempt.
    EXPECT_TRUE(WaitFor([&] { return rx.filter->GetServerGeneration() > generation; }));

    rx.Param(F::kUPnPRedirect, 0.0).Apply();
    EXPECT_TRUE(WaitFor([&] { return rx.filter->GetUPnPStatus() == F::kUPnPDisabled; }));
}

TEST(LocalAppServer, TakesThePortsReceiverPlaceOnceAndAlwaysAnswersRatioOne)
{
    // Both objects can exist for one port; it is Start that takes the receiver's place, and it
    // returns false to the second.
    CLocalAppServer first(39215);
    CLocalAppServer second(39215);
    EXPECT_EQ(first.GetActiveChannel(), nullptr);
    ASSERT_TRUE(first.Start());
    EXPECT_FALSE(second.Start());
    // A successful Start is not enough: the channel counts as active only after Enable.
    EXPECT_EQ(first.GetActiveChannel(), nullptr);
    first.Enable();
    EXPECT_EQ(first.GetActiveChannel(), first.GetChannel());
    // Even with compensation on and a ratio of 0.5 set, the answer stays 1.0.
    first.SetDriftCompensation(true);
    first.SetDriftRatio(0.5);
    EXPECT_EQ(first.GetDriftRatio(), 1.0);
    EXPECT_EQ(first.GetNetworkDelay(), 0.0);
}

TEST(LocalAppServer, ALeavingReceiverShowsTheSenderNotConnected)
{
    const int port = 39216;
    auto& registry = Orvel::Audio::Network::GetAppChannelRegistry();
    // The sender takes the channel before any server exists, and the server on the same port must
    // then be given the same object.
    Orvel::Audio::Network::CNetworkAudioChannel* sender = registry.AcquireAsSender(port);
    ASSERT_NE(sender, nullptr);
    {
        CLocalAppServer server(port);
        ASSERT_TRUE(server.Start());
        EXPECT_EQ(server.GetChannel(), sender);
        // Some other name has to be there first, so that the text after the server is gone can be
        // seen to replace it.
        sender->SetServerName("Desk");
    }
    EXPECT_EQ(sender->GetServerName(), "[NOT CONNECTED]");
    // The sender's hold is given back by hand, after the last use of the pointer.
    registry.ReleaseAsSender(sender);
}

// Offline -------------------------------------------------------------------------------

TEST(NetworkReceive, OfflineWithoutASenderWaitsPerBlockUntilTheBudgetIsSpent)
{
    SReceiver rx(2, 256, "Test", false);
    rx.Private(F::kOfflineSupport, 1.0).Listen(F::kScopeLocalMachine, UnusedPort());
    ASSERT_TRUE(rx.WaitActive());
    using Clock = std::chrono::steady_clock;
    // Each offline block without a sender waits a full second, so five blocks bring the count to
    // 5000 ms, where it stops. The elapsed time is checked only from below, because a loaded
    // machine may take longer.
    for (int b = 0; b < 5; ++b)
    {
        const auto start = Clock::now();
        rx.Process(true);
        EXPECT_GE(Clock::now() - start, 1000ms) << b;
        EXPECT_EQ(rx.filter->GetOfflineWaitedMs(), 1000 * (b + 1));
    }
    // A spent budget waits no more: every wait that runs out adds its time-out to the count.
    for (int b = 0; b < 3; ++b)
        rx.Process(true);
    EXPECT_EQ(rx.filter->GetOfflineWaitedMs(), 5000);
}

TEST(NetworkReceive, OfflineAnInputChangeReturnsWithTheNewServerInPlace)
{
    const int port = UnusedPort();
    SReceiver rx(2, 256, "Test", false);
    // Starting in the Application scope keeps the first offline block from waiting for samples, so
    // the count is still zero below.
    rx.Private(F::kOfflineSupport, 1.0).Listen(F::kScopeApplication, 39218);
    ASSERT_TRUE(rx.WaitActive());
    rx.Process(true); // enters offline mode: the set-up task is made anew and waited for
    EXPECT_EQ(rx.filter->GetOfflineWaitedMs(), 0);

    // Read after the offline block, because entering offline mode makes the set-up task anew and
    // could change the number.
    const int generation = rx.filter->GetServerGeneration();
    rx.Param(F::kScope, F::kScopeLocalMachine).Param(F::kPort, port).Apply();
    // There is no WaitFor here on purpose of the check: offline, Apply must not return before the
    // new server is up. Scope and port change together and must cost one new server, not two.
    EXPECT_EQ(rx.filter->GetServerGeneration(), generation + 1);
    EXPECT_TRUE(rx.filter->IsServerActive());
    EXPECT_TRUE(Listening(port));
}

TEST(NetworkReceive, OfflineInTheApplicationScopeNeverWaitsForSamples)
{
    SReceiver rx(2, 256, "Test", false);
    rx.Private(F::kOfflineSupport, 1.0).Listen(F::kScopeApplication, 39219);
    ASSERT_TRUE(rx.WaitActive());
    // Every wait that runs out adds its time-out to the count, which stays empty.
    for (int b = 0; b < 3; ++b)
        rx.Process(true);
    EXPECT_EQ(rx.filter->GetOfflineWaitedMs(), 0);
}

} // namespace
