// What the General pane says of the engine when no device plays: the network device
// waiting for its stream, and the lists while no device is open at all.

#include "tests/app/PrefsPanesFixture.h"

#include "audioio/network/NetworkAudioSession.h"
#include "tests/audioio/network/NetworkSendTestSupport.h"

#include <gtest/gtest.h>

namespace Orvel::Tests::PrefsPanesTesting
{
namespace
{

using namespace std::chrono_literals;

// The running line, then the latency line.
std::pair<std::string, std::string> StatusOf(App::CGeneralPrefsPane& pane)
{
    const std::vector<std::string> texts = pane.GetTexts();
    return texts.size() < 2 ? std::pair<std::string, std::string>{}
                            : std::pair{texts[texts.size() - 2], texts.back()};
}

// Pumps until `want` holds, for at most `bound` (a bound, not a measure); `each` runs
// before every look. As PumpUntil, it drops the quit an earlier run left first, which
// would hold back the timers.
template <typename F, typename G>
bool PumpWhile(F each, G want, std::chrono::seconds bound)
{
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;)
    {
        each();
        AppFixture::Pump();
        if (want())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

// The "Network Audio" device runs only on the blocks a sender streams to it: until one
// comes, and again once none comes, the line says it waits and gives no latency.
TEST_F(PrefsPanesTest, TheNetworkDeviceWaitsForAStreamAndRunsWhileOneComes)
{
    Audio().AddSubSystem("Cards").AddDevice("Card", 2, 2);
    Audio::IO::CNetworkAudioSubSystem network;
    network.GetDevice().SetServerPort(0);
    network.GetDevice().SetClientEnabled(false);
    Audio().subSystems.items.push_back(&network);
    Open();
    auto& engine = app->GetEngine();
    engine.SetSampleRate(48000.0);
    engine.SetBufferSize(256);
    Choose(General().GetDriverTypeList(), 2);
    auto* session = dynamic_cast<Audio::IO::CNetworkAudioSession*>(engine.GetSession());
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(engine.GetRunningState(), Audio::Engine::CAudioMIDIEngine::kDeviceRunning);
    const std::pair<std::string, std::string> waiting{"Audio Engine Is Waiting for a Network Stream", ""};
    EXPECT_EQ(StatusOf(General()), waiting);

    Audio::Network::Testing::SSender sender(2, 256, false);
    sender.Target(session->GetServerPort(), 0);
    bool sending = true;
    const auto send = [&]
    {
        if (sending)
            sender.Process(false);
    };
    // Its latency is its output buffer, 256 frames at 48 kHz.
    const std::pair<std::string, std::string> running{"Audio Engine Is Running",
                                                      "Estimated I/O Latency: 5.33 ms"};
    EXPECT_TRUE(PumpWhile(send, [&] { return StatusOf(General()) == running; }, 60s))
        << StatusOf(General()).first << " / " << StatusOf(General()).second;

    // The sender goes quiet and stays connected: nothing runs the device's blocks.
    sending = false;
    EXPECT_TRUE(PumpWhile(send, [&] { return StatusOf(General()) == waiting; }, 60s))
        << StatusOf(General()).first << " / " << StatusOf(General()).second;
    Stop();
}

// While no device is open the lists show none: no driver type, no device, and the rate
// of what runs (the stand-in's, or none without a session). Choosing the driver type
// again opens its device when it opens again.
TEST_F(PrefsPanesTest, WithNoDeviceOpenTheListsShowNoneAndChoosingTheDriverTypeReopensIt)
{
    auto& jack = Audio().AddSubSystem("JACK Audio Connection Kit");
    jack.AddDevice("system", 2, 2);
    Audio().AddSubSystem("Cards").AddDevice("Card", 2, 2);
    Open();
    auto& engine = app->GetEngine();
    engine.SetSampleRate(48000.0);
    ASSERT_EQ(Items(General().GetDriverTypeList()),
              (std::vector<std::string>{"None", "JACK Audio Connection Kit", "Cards"}));
    Choose(General().GetDriverTypeList(), 1);
    ASSERT_EQ(engine.GetRunningState(), Audio::Engine::CAudioMIDIEngine::kDeviceRunning);
    EXPECT_EQ(General().GetInputDeviceList().GetSelectedIndex(), 1);

    struct SCase
    {
        const char* step;
        std::function<void()> act;
        const char* running;
        const char* rate; // the sample rate list's selection; empty: none
    };
    const SCase cases[] = {
        {"the device stopped by itself and does not open again",
         [&]
         {
             jack.last->running = false;
             jack.failOpen = true;
             engine.OnDeviceReset(0, nullptr, nullptr);
         },
         "Audio Engine Is Running Silently (No Audio Device Is Open)", "48000 Hz"},
        {"no session",
         [&]
         {
             engine.Stop();
             engine.CloseSession();
         },
         "Audio Engine Is NOT Running", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.step);
        c.act();
        Pump();
        EXPECT_EQ(StatusOf(General()).first, c.running);
        EXPECT_EQ(General().GetDriverTypeList().GetSelectedIndex(), 0) << "None";
        EXPECT_EQ(General().GetInputDeviceList().GetItemCount(), 0);
        EXPECT_EQ(General().GetOutputDeviceList().GetItemCount(), 0);
        EXPECT_EQ(General().GetInputChannelList(0).GetItemCount(), 0);
        auto& rates = General().GetSampleRateList();
        const int selected = rates.GetSelectedIndex();
        EXPECT_EQ(selected >= 0 ? Items(rates)[std::size_t(selected)] : std::string(), c.rate);
        EXPECT_EQ(engine.GetActiveSubSystemIndex(), 0) << "the choice is kept";
    }

    jack.failOpen = false;
    Choose(General().GetDriverTypeList(), 1);
    EXPECT_EQ(engine.GetRunningState(), Audio::Engine::CAudioMIDIEngine::kDeviceRunning);
    EXPECT_EQ(General().GetDriverTypeList().GetSelectedIndex(), 1);
    EXPECT_EQ(Items(General().GetInputDeviceList()), (std::vector<std::string>{"No Device", "system"}));
    EXPECT_EQ(General().GetInputDeviceList().GetSelectedIndex(), 1);
    EXPECT_EQ(General().GetOutputDeviceList().GetSelectedIndex(), 1);
    EXPECT_EQ(StatusOf(General()).first, "Audio Engine Is Running");
    Stop();
}

} // namespace
} // namespace Orvel::Tests::PrefsPanesTesting
