// The preferences' pages: where they lie in the tab control, and the audio pane's
// driver types, devices, channels, rates and buffer sizes driven as a user does.

#include "tests/app/PrefsPanesFixture.h"

#include <gtest/gtest.h>

namespace Orvel::Tests::PrefsPanesTesting
{
namespace
{

// Every page, and its first and last rows, lies in the tab control's display area:
// below the row of tab headers and inside the border, shown alone, at first showing
// and when its tab is chosen again, in a freshly made window as in the reopened one.
TEST_F(PrefsPanesTest, EveryPageAndItsRowsLieInTheTabsDisplayArea)
{
    Midi().AddInput("Keys");
    Midi().AddOutput("Synth");
    Open();
    // The page, its first row and its last row, read once the page exists.
    using Rows = std::vector<GUI::IWidget*>;
    const auto general = [this] {
        return Rows{&General(), &General().GetSampleRateList(), &General().GetRestartButton()};
    };
    const auto midi = [](App::CMIDIDevicesSelectPane& pane) {
        return Rows{&pane, &pane.GetModeList(), &pane.GetCheckBox(pane.GetCheckBoxCount() - 1)};
    };
    const auto midiIn = [&] { return midi(Prefs().GetMIDIInputPane()); };
    const auto midiOut = [&] { return midi(Prefs().GetMIDIOutputPane()); };
    struct SCase
    {
        int tab;
        const char* name;
        std::function<Rows()> rows;
    };
    const SCase cases[] = {
        {1, "MIDI In", midiIn},
        {2, "MIDI Out", midiOut},
        {0, "General", general},
        {1, "MIDI In again", midiIn},
    };
    const char* const parts[] = {"the page", "its first row", "its last row"};
    for (int round = 0; round < 2; ++round)
    {
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (round == 0 ? "" : ", reopened"));
            Prefs().GetTabs().SetCurrentTab(c.tab);
            Pump();
            const RECT area = DisplayAreaOnScreen(Prefs().GetTabs());
            const Rows rows = c.rows();
            for (std::size_t i = 0; i < rows.size(); ++i)
                EXPECT_TRUE(InsideDisplayArea(parts[i], rows[i]->GetNativeHandle(), area));
            // The chosen page alone is shown.
            for (GUI::CWidget* page : {static_cast<GUI::CWidget*>(&General()),
                                       static_cast<GUI::CWidget*>(&Prefs().GetMIDIInputPane()),
                                       static_cast<GUI::CWidget*>(&Prefs().GetMIDIOutputPane())})
                if (page->IsCreated())
                {
                    EXPECT_EQ(IsWindowVisible(page->GetNativeHandle()) != FALSE, page == rows[0]);
                }
        }
        Prefs().GetOkButton().Click();
        Pump();
        ASSERT_FALSE(Prefs().IsCreated());
        Prefs().Show();
        Pump();
        ASSERT_TRUE(Prefs().IsCreated());
    }
}

// The tab cell keeps margins of 5 and 13 and a row of 20 for the tab headers; the
// page stack adds 5 on each side. Every page fills the stack, which the General
// pane sizes, so each one sits at (10, 33) in the tab control.
TEST_F(PrefsPanesTest, EveryPageSitsInThePageStackBelowTheTabHeaders)
{
    Midi().AddInput("Keys");
    Midi().AddOutput("Synth");
    Open();
    auto& tabs = Prefs().GetTabs();
    struct SCase
    {
        int tab;
        GUI::IWidget* page;
    };
    const SCase cases[] = {
        {0, &General()}, {1, &Prefs().GetMIDIInputPane()}, {2, &Prefs().GetMIDIOutputPane()}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.tab);
        tabs.SetCurrentTab(c.tab);
        Pump();
        RECT client{};
        GetClientRect(tabs.GetNativeHandle(), &client);
        POINT origin{0, 0};
        ClientToScreen(tabs.GetNativeHandle(), &origin);
        const RECT page = ScreenRect(*c.page);
        EXPECT_EQ(page.left - origin.x, 5 + 5);
        EXPECT_EQ(page.top - origin.y, 13 + 20);
        EXPECT_EQ(client.right - (page.right - origin.x), 5 + 5);
        EXPECT_EQ(client.bottom - (page.bottom - origin.y), 13);
    }
}

// The General pane paints the window colour behind its rows: the tab control does not
// draw under its pages, so an unpainted pane showed the window buffer's black.
TEST_F(PrefsPanesTest, TheGeneralPanePaintsTheWindowColourBehindItsRows)
{
    Open();
    Prefs().GetTabs().SetCurrentTab(0);
    Pump();
    POINT corner{2, 2}; // inside the pane's margin, where no row lies
    ClientToScreen(General().GetNativeHandle(), &corner);
    POINT topOrigin{0, 0};
    ClientToScreen(Prefs().GetHandle(), &topOrigin);
    std::uint32_t pixel = 0;
    ASSERT_TRUE(Testing::ReadPixel(Prefs().GetHandle(), corner.x - topOrigin.x, corner.y - topOrigin.y, &pixel));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const std::uint32_t expected = std::uint32_t(WinGdi::GetRValue(window)) << 16 |
                                   std::uint32_t(WinGdi::GetGValue(window)) << 8 | WinGdi::GetBValue(window);
    EXPECT_EQ(pixel & 0xFFFFFFu, expected);
}

TEST_F(PrefsPanesTest, DriverTypeRowOnlyWithTwoSubSystemsAndOnlyThoseWithDevices)
{
    struct SCase
    {
        int subSystems;
        bool emptyOne;
        bool row;
        std::vector<std::string> items;
    };
    const SCase cases[] = {
        {1, false, false, {}},
        {2, false, true, {"None", "Sub 0", "Sub 1"}},
        {3, true, true, {"None", "Sub 0", "Sub 1"}},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        for (int i = 0; i < c.subSystems; ++i)
        {
            auto& sub = Audio().AddSubSystem("Sub " + std::to_string(i));
            if (!(c.emptyOne && i == c.subSystems - 1))
                sub.AddDevice("Card " + std::to_string(i), 2, 2);
        }
        Open();
        EXPECT_EQ(General().HasDriverTypeRow(), c.row) << c.subSystems;
        EXPECT_EQ(Has(General().GetTexts(), "Driver Type:"), c.row);
        if (c.row)
        {
            EXPECT_EQ(Items(General().GetDriverTypeList()), c.items);
        }
        Stop();
        TearDown();
    }
}

// The network audio sub-system as the programs list it: last, after the host APIs.
// Chosen as the driver type, its one device is the "Audio Device:" and its "..."
// button runs the device's control panel (the settings dialog's hook).
int g_panelCalls = 0;
void CountPanelCalls(Audio::IO::CNetworkAudioDevice&, void*)
{
    ++g_panelCalls;
}

TEST_F(PrefsPanesTest, TheNetworkAudioDriverTypeListsItsDeviceAndOpensItsSettings)
{
    Audio().AddSubSystem("JACK Audio Connection Kit").AddDevice("system", 2, 2);
    Audio::IO::CNetworkAudioSubSystem network;
    Audio().subSystems.items.push_back(&network);
    const auto previous = Audio::IO::SetNetworkControlPanelHook(&CountPanelCalls);
    g_panelCalls = 0;
    // Chosen, the device starts its server: on a port of the system's choosing here.
    network.GetDevice().SetServerPort(0);
    Open();
    EXPECT_EQ(Items(General().GetDriverTypeList()),
              (std::vector<std::string>{"None", "JACK Audio Connection Kit", "Network Audio"}));
    Choose(General().GetDriverTypeList(), 2);
    EXPECT_EQ(app->GetEngine().GetActiveSubSystemIndex(), 1);
    EXPECT_TRUE(Has(General().GetTexts(), "Audio Device:"));
    EXPECT_EQ(Items(General().GetInputDeviceList()), (std::vector<std::string>{"No Device", "Vantrel Slave"}));
    Choose(General().GetInputDeviceList(), 1);
    ASSERT_TRUE(General().IsInputPanelButtonShown());
    General().GetInputPanelButton().Click();
    Pump();
    EXPECT_EQ(g_panelCalls, 1);
    Stop();
    Audio::IO::SetNetworkControlPanelHook(previous);
}

// The "Network Audio" device chosen while another receiver holds its port: the engine
// refuses once, and the one message names the port and the setting that frees it.
TEST_F(PrefsPanesTest, ANetworkDeviceOnATakenPortIsRefusedInOneMessageNamingThePort)
{
    Audio::Network::ThreadedTCPAudioMIDIServer holder("localhost", 0, 48000.0);
    ASSERT_TRUE(holder.Start());
    Audio().AddSubSystem("Cards").AddDevice("Card", 2, 2);
    Audio::IO::CNetworkAudioSubSystem network;
    network.GetDevice().SetServerPort(holder.GetBoundPort());
    network.GetDevice().SetClientPort(holder.GetBoundPort() == 65535 ? 65534 : holder.GetBoundPort() + 1);
    Audio().subSystems.items.push_back(&network);
    Open();
    ::testing::internal::CaptureStderr();
    Choose(General().GetDriverTypeList(), 2);
    Pump();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Headless, a box writes "caption: text" to stderr.
    const std::string box = "Audio Setting Refused: The \"Network Audio\" device cannot receive on port " +
                            std::to_string(holder.GetBoundPort());
    std::size_t boxes = 0;
    for (std::size_t at = said.find(box); at != std::string::npos; at = said.find(box, at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u) << said;
    EXPECT_NE(said.find("Rcv Port"), std::string::npos) << said;
    EXPECT_EQ(app->GetEngine().GetActiveInputDeviceIndex(), 0) << "the device stays chosen";
    // Open but not running: the lists show it, the status lines give no latency for it.
    const auto texts = General().GetTexts();
    EXPECT_EQ(texts[texts.size() - 2], "Audio Engine Is NOT Running");
    EXPECT_EQ(texts.back(), "");
    EXPECT_EQ(General().GetDriverTypeList().GetSelectedIndex(), 2);
    EXPECT_EQ(General().GetInputDeviceList().GetSelectedIndex(), 1);
    Stop();
}

// Choosing a driver type opens its default devices (not "No Device"), and the status
// line says what runs: a device, or the silent stand-in and why.
TEST_F(PrefsPanesTest, ChoosingADriverTypeOpensItsDefaultDevicesAndTheStatusSaysWhatRuns)
{
    auto& jack = Audio().AddSubSystem("JACK Audio Connection Kit"); // listed without devices: no server runs
    auto& cards = Audio().AddSubSystem("Cards");
    cards.AddDevice("Line In", 2, 0);
    auto& mic = cards.AddDevice("Mic", 2, 0);
    auto& speakers = cards.AddDevice("Speakers", 0, 2);
    cards.defaultInput = &mic;
    cards.defaultOutput = &speakers;
    Open();
    auto& engine = app->GetEngine();
    EXPECT_TRUE(Has(General().GetTexts(), "Audio Engine Is Running Silently (No JACK Server Was Found)"));
    ASSERT_EQ(Items(General().GetDriverTypeList()), (std::vector<std::string>{"None", "Cards"}));

    Choose(General().GetDriverTypeList(), 1);
    EXPECT_EQ(engine.GetActiveInputDeviceIndex(), 1);
    EXPECT_EQ(engine.GetActiveOutputDeviceIndex(), 2);
    EXPECT_EQ(Items(General().GetInputDeviceList())[std::size_t(General().GetInputDeviceList().GetSelectedIndex())],
              "Mic");
    EXPECT_EQ(Items(General().GetOutputDeviceList())[std::size_t(General().GetOutputDeviceList().GetSelectedIndex())],
              "Speakers");
    ASSERT_NE(cards.last, nullptr);
    EXPECT_TRUE(cards.last->IsRunning());
    EXPECT_TRUE(Has(General().GetTexts(), "Audio Engine Is Running"));

    // "No Device" on both sides: only the stand-in runs, and the line says so.
    Choose(General().GetInputDeviceList(), 0);
    Choose(General().GetOutputDeviceList(), 0);
    EXPECT_EQ(engine.GetRunningState(), Audio::Engine::CAudioMIDIEngine::kRunningWithoutJack);
    EXPECT_TRUE(Has(General().GetTexts(), "Audio Engine Is Running Silently (No JACK Server Was Found)"));
    // With a JACK server listed the reason is only that no device is open.
    jack.AddDevice("system", 2, 2);
    engine.Stop();
    engine.Start();
    Pump();
    EXPECT_EQ(engine.GetRunningState(), Audio::Engine::CAudioMIDIEngine::kRunningSilently);
    EXPECT_TRUE(Has(General().GetTexts(), "Audio Engine Is Running Silently (No Audio Device Is Open)"));
    Stop();
}

TEST_F(PrefsPanesTest, ASubSystemWithoutSeparateDevicesShowsOneDeviceRowAndFeedsBothChannelLists)
{
    auto& sub = Audio().AddSubSystem("Joint", false);
    sub.AddDevice("Box", 4, 6);
    Open();
    app->GetEngine().SetSubSystemIndex(0);
    app->GetEngine().SetInputDeviceIndex(0);
    Prefs().DestroyNative();
    Prefs().Show();
    Pump();
    const auto texts = General().GetTexts();
    EXPECT_TRUE(Has(texts, "Audio Device:"));
    EXPECT_FALSE(Has(texts, "Audio Input:"));
    EXPECT_FALSE(General().IsOutputDeviceRowShown());
    EXPECT_EQ(Items(General().GetInputDeviceList()), (std::vector<std::string>{"No Device", "Box"}));
    EXPECT_EQ(General().GetInputDeviceList().GetSelectedIndex(), 1);
    // Rows "01.", "02." and unnamed channels by number, both sides from the one device.
    EXPECT_TRUE(Has(texts, "01.") && Has(texts, "02."));
    EXPECT_EQ(Items(General().GetInputChannelList(1)),
              (std::vector<std::string>{"None", "Input 1", "Input 2", "Input 3", "Input 4"}));
    EXPECT_EQ(General().GetInputChannelList(1).GetSelectedIndex(), 2);
    EXPECT_EQ(General().GetOutputChannelList(0).GetItemCount(), 7);
    EXPECT_EQ(Items(General().GetOutputChannelList(0))[6], "Output 6");
}

TEST_F(PrefsPanesTest, ChoosingNoneForAChannelStoresMinusOne)
{
    Audio().AddSubSystem("Cards").AddDevice("Card", 2, 2);
    Open();
    app->GetEngine().SetSubSystemIndex(0);
    app->GetEngine().SetInputDeviceIndex(0);
    app->GetEngine().SetOutputDeviceIndex(0);
    Prefs().DestroyNative();
    Prefs().Show();
    Pump();
    ASSERT_EQ(app->GetEngine().GetInputChannelMap(0), 0);
    Step(General().GetInputChannelList(0), kUp);
    EXPECT_EQ(General().GetInputChannelList(0).GetSelectedIndex(), 0);
    EXPECT_EQ(app->GetEngine().GetInputChannelMap(0), -1);
    Step(General().GetOutputChannelList(1), kDown);
    EXPECT_EQ(app->GetEngine().GetOutputChannelMap(1), 1);
}

TEST_F(PrefsPanesTest, ARateOutsideTheTableIsShownAsItRunsAndAChoiceSetsTheEngine)
{
    Open();
    app->GetEngine().SetSampleRate(22050.0);
    Prefs().DestroyNative();
    Prefs().Show();
    Pump();
    EXPECT_EQ(General().GetSampleRateList().GetSelectedIndex(), 5);
    EXPECT_EQ(Items(General().GetSampleRateList()),
              (std::vector<std::string>{"44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "192000 Hz", "22050 Hz"}));
    Prefs().DestroyNative();
    app->GetEngine().SetSampleRate(44100.0);
    Prefs().Show();
    Pump();
    EXPECT_EQ(General().GetSampleRateList().GetSelectedIndex(), 0);
    Step(General().GetSampleRateList(), kDown);
    EXPECT_EQ(app->GetEngine().GetSampleRate(), 48000.0);
}

// The stand-in has no input or output whose latency a figure could tell.
TEST_F(PrefsPanesTest, TheDummySessionAt512And48kHzRunsWithoutALatencyAndATypedBufferSizeReopens)
{
    Open();
    auto& engine = app->GetEngine();
    engine.SetSampleRate(48000.0);
    engine.SetBufferSize(512);
    Pump();
    auto texts = General().GetTexts();
    EXPECT_EQ(texts[texts.size() - 2], kRunningSilently);
    EXPECT_EQ(texts.back(), "");
    ASSERT_NE(engine.GetSession(), nullptr);
    EXPECT_EQ(engine.GetSession()->GetBufferSize(), 512);

    auto& box = General().GetBufferSizeBox();
    SetFocus(box.GetNativeHandle());
    SendMessageA(box.GetNativeHandle(), EM_SETSEL, 0, -1);
    Testing::TypeText("256");
    Testing::KeyDown(0x0D);
    Testing::KeyUp(0x0D);
    Pump();
    EXPECT_EQ(engine.GetBufferSize(), 256);
    EXPECT_TRUE(engine.IsSessionRunning());
    EXPECT_EQ(engine.GetSession()->GetBufferSize(), 256);
    texts = General().GetTexts();
    EXPECT_EQ(texts[texts.size() - 2], kRunningSilently);
    EXPECT_EQ(texts.back(), "");
}

// The buffer size the pane edits, a wrapper held by the pane over the engine,
// as its catalogue entry: a writable integer notified by the engine's own
// buffer-size event, with its own gesture state, following the engine.
TEST_F(PrefsPanesTest, TheBufferSizeMatchesItsCatalogueEntry)
{
    namespace Obj = DataModel::Objects;
    Open();
    auto& engine = app->GetEngine();
    Obj::ICaptureParam* bufferSize = General().GetBufferSizeBox().GetParamTextControl().GetControlledParam();
    ASSERT_NE(bufferSize, nullptr);
    EXPECT_EQ(bufferSize->GetInfo().GetType(), 1);
    EXPECT_EQ(bufferSize->GetInfo().GetMax(), 2048.0);
    EXPECT_EQ(bufferSize->GetInfo().GetDefault(), 256.0);
    // The pane keeps it as a member; seen here as the skin model would see it.
    Runtime::CDynamicObject published;
    published.AddTypedInterface<Obj::IConstCaptureParam>(bufferSize, false);
    published.AddTypedInterface<Obj::ICaptureParam>(bufferSize, false);
    published.AddTypedInterface<Core::ICapture>(bufferSize, false);
    const int other = engine.GetBufferSize() == 128 ? 1024 : 128;
    DataModel::Testing::CheckCatalogueEntry(
        &published, {"buffer size", DataModel::Testing::EWrapperKind::Param, true,
                     DataModel::Testing::EWrapperProvider::Owners,
                     [&]
                     {
                         engine.SetBufferSize(other);
                         Pump();
                     },
                     [&] { return double(engine.GetBufferSize()); }});
    EXPECT_EQ(engine.GetBufferSize(), other);
    bufferSize->SetValue(512.0);
    EXPECT_EQ(engine.GetBufferSize(), 512);
}

} // namespace
} // namespace Orvel::Tests::PrefsPanesTesting
