#include "tests/app/AppFixture.h"

#include "audioio/network/NetworkAudioDevice.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "plugingui/setup/ActionTriggerSetupDialog.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using namespace Orvel::WinUi;

std::vector<std::string> Items(GUI::Widgets::CDropDownListWidgetBase& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        char text[256] = {};
        SendMessageA(list.GetNativeHandle(), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        items.emplace_back(text);
    }
    return items;
}

bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The user's own step through a closed list: Down or Up moves the selection and
// notifies as a choice does.
void Step(GUI::IWidget& list, int key)
{
    SetFocus(list.GetNativeHandle());
    Testing::KeyDown(key);
    Testing::KeyUp(key);
    AppFixture::Pump();
}

// What the status line says while the engine runs the silent stand-in: the fixture's
// audio system has no device and no JACK unless a test adds them.
constexpr const char* kRunningSilently = "Audio Engine Is Running Silently (No JACK Server Was Found)";

constexpr int kUp = 0x26;
constexpr int kDown = 0x28;

// A choice made in the open list: the control takes the item and tells its parent,
// as it does when the list closes on a click or Enter.
void Choose(GUI::IWidget& list, int index)
{
    HWND combo = list.GetNativeHandle();
    SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
    const auto id = WORD(GetWindowLongPtrA(combo, GWLP_ID));
    SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    AppFixture::Pump();
}

// Pumps until `want` holds, for at most five seconds (a bound, not a measure). The
// quit that an earlier run's exit left in the queue is dropped first: the queue
// hands out no timer message while a quit waits.
template <typename F>
bool PumpUntil(F want)
{
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!want())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        AppFixture::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

RECT ScreenRect(GUI::IWidget& widget)
{
    RECT rect{};
    GetWindowRect(widget.GetNativeHandle(), &rect);
    return rect;
}

bool Enabled(GUI::IWidget& widget)
{
    return IsWindowEnabled(widget.GetNativeHandle()) != FALSE;
}

bool Visible(GUI::IWidget& widget)
{
    return IsWindowVisible(widget.GetNativeHandle()) != FALSE;
}

class PrefsPanesTest : public AppFixture
{
protected:
    // Starts without the first-run question (a settings file exists) and opens the
    // preferences.
    void Open()
    {
        std::filesystem::create_directories(SettingsFile().parent_path());
        if (!std::filesystem::exists(SettingsFile()))
        {
            Start();
            Stop();
        }
        Start();
        Prefs().Show();
        Pump();
        ASSERT_TRUE(Prefs().IsCreated());
    }
    App::CGeneralPrefsPane& General() { return Prefs().GetGeneralPane(); }
};

// The tab control's display area in screen coordinates: its client area less the
// control's own insets (header row and border).
RECT DisplayAreaOnScreen(GUI::Widgets::CTabWidget& tabs)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    tabs.GetPageInsets(left, top, right, bottom);
    RECT client{};
    GetClientRect(tabs.GetNativeHandle(), &client);
    POINT origin{0, 0};
    ClientToScreen(tabs.GetNativeHandle(), &origin);
    return {origin.x + left, origin.y + top, origin.x + client.right - right, origin.y + client.bottom - bottom};
}

// Where the window really is, not where its widget believes it is.
::testing::AssertionResult InsideDisplayArea(const char* what, HWND window, const RECT& area)
{
    RECT rect{};
    if (window == nullptr || GetWindowRect(window, &rect) == FALSE)
        return ::testing::AssertionFailure() << what << " has no window";
    if (rect.left >= area.left && rect.top >= area.top && rect.right <= area.right && rect.bottom <= area.bottom &&
        rect.right > rect.left && rect.bottom > rect.top)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " at " << rect.left << "," << rect.top << " - " << rect.right
                                         << "," << rect.bottom << " outside the display area " << area.left << ","
                                         << area.top << " - " << area.right << "," << area.bottom;
}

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
    const std::string box = "Audio/MIDI Preferences: The \"Network Audio\" device cannot receive on port " +
                            std::to_string(holder.GetBoundPort());
    std::size_t boxes = 0;
    for (std::size_t at = said.find(box); at != std::string::npos; at = said.find(box, at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u) << said;
    EXPECT_NE(said.find("Rcv Port"), std::string::npos) << said;
    EXPECT_EQ(app->GetEngine().GetActiveInputDeviceIndex(), 0) << "the device stays chosen";
    EXPECT_TRUE(Has(General().GetTexts(), "Audio Engine Is NOT Running"));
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

TEST_F(PrefsPanesTest, TheDummySessionAt512And48kHzRunsWithItsLatencyAndATypedBufferSizeReopens)
{
    Open();
    auto& engine = app->GetEngine();
    engine.SetSampleRate(48000.0);
    engine.SetBufferSize(512);
    Pump();
    auto texts = General().GetTexts();
    EXPECT_TRUE(Has(texts, kRunningSilently));
    EXPECT_TRUE(Has(texts, "Estimated I/O Latency: 21.33 ms"));

    auto& box = General().GetBufferSizeBox();
    SetFocus(box.GetNativeHandle());
    SendMessageA(box.GetNativeHandle(), EM_SETSEL, 0, -1);
    Testing::TypeText("256");
    Testing::KeyDown(0x0D);
    Testing::KeyUp(0x0D);
    Pump();
    EXPECT_EQ(engine.GetBufferSize(), 256);
    EXPECT_TRUE(engine.IsSessionRunning());
    texts = General().GetTexts();
    EXPECT_TRUE(Has(texts, "Estimated I/O Latency: 10.67 ms"));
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

TEST_F(PrefsPanesTest, TapTempoSetupTwiceIsOneWindow)
{
    Open();
    auto& setting = app->GetEngine().GetTapTempoSetting();
    setting.SetChannel(3);
    setting.SetNumber(64);
    General().GetTapTempoButton().Click();
    Pump();
    Audio::Plugin::CGUIActionTriggerSetupDialog* first = General().GetTapTempoWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->IsCreated());
    const HWND handle = first->GetHandle();
    EXPECT_EQ(Testing::FindWindowByTitle("\"Tap Tempo\" - MIDI Control Settings"), handle);
    EXPECT_NE(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    ASSERT_EQ(first->GetControls().size(), 5u);
    const GUI::IWidget* typeList = first->GetControls()[1].get();
    General().GetTapTempoButton().Click();
    Pump();
    // Brought forward, not rebuilt: the same window with the same controls.
    EXPECT_EQ(General().GetTapTempoWindow(), first);
    EXPECT_EQ(first->GetHandle(), handle);
    EXPECT_EQ(first->GetControls()[1].get(), typeList);
    // The controls show the engine's tap tempo trigger and edit it.
    auto* midi = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(first->GetControls()[0].get());
    auto* channel = dynamic_cast<DataModel::GUIWidgets::CGUISysParamTextEditBox*>(first->GetControls()[2].get());
    auto* number = dynamic_cast<DataModel::GUIWidgets::CGUISysParamTextEditBox*>(first->GetControls()[3].get());
    ASSERT_TRUE(midi != nullptr && channel != nullptr && number != nullptr);
    EXPECT_FALSE(midi->IsChecked());
    EXPECT_STREQ(channel->GetNativeText(), "3");
    EXPECT_STREQ(number->GetNativeText(), "64");
    setting.SetMIDIEnabled(true);
    EXPECT_TRUE(midi->IsChecked());

    // Closing the preferences takes the dialog along; the button shows it again, rebuilt.
    Testing::RequestClose(Prefs().GetHandle());
    Pump();
    EXPECT_FALSE(first->IsCreated());
    Prefs().Show();
    Pump();
    General().GetTapTempoButton().Click();
    Pump();
    EXPECT_EQ(General().GetTapTempoWindow(), first);
    ASSERT_TRUE(first->IsCreated());
    EXPECT_EQ(Testing::FindWindowByTitle("\"Tap Tempo\" - MIDI Control Settings"), first->GetHandle());
    ASSERT_EQ(first->GetControls().size(), 5u);
    auto* midiAgain = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(first->GetControls()[0].get());
    ASSERT_NE(midiAgain, nullptr);
    EXPECT_TRUE(midiAgain->IsChecked());
}

TEST_F(PrefsPanesTest, MIDIModesShowTheEngineFlagsAndBuildingCallsNoSetter)
{
    auto& keys = Midi().AddInput("Keys");
    auto& pads = Midi().AddInput("Pads with a very long name that does not fit into the row of the pane at all");
    Open();
    auto& engine = app->GetEngine();
    const int opens = keys.opens + pads.opens;
    auto& pane = Prefs().GetMIDIInputPane();
    Prefs().GetTabs().SetCurrentTab(1);
    Prefs().GetTabs().ShowCurrentPage();
    Pump();
    ASSERT_TRUE(pane.IsCreated());
    // The engine starts with every input: "All", the check list hidden, no port reopened.
    EXPECT_EQ(pane.GetModeList().GetSelectedIndex(), 1);
    EXPECT_FALSE(pane.IsCheckListShown());
    EXPECT_EQ(keys.opens + pads.opens, opens);
    ASSERT_EQ(pane.GetCheckBoxCount(), 2);

    Step(pane.GetModeList(), kDown);
    EXPECT_EQ(engine.GetMIDIInputsMode(), 2);
    EXPECT_TRUE(pane.IsCheckListShown());
    EXPECT_TRUE(pane.GetCheckBox(0).IsChecked() && pane.GetCheckBox(1).IsChecked());

    Choose(pane.GetModeList(), 0);
    EXPECT_EQ(engine.GetMIDIInputsMode(), 0);
    EXPECT_FALSE(pane.IsCheckListShown());
    Choose(pane.GetModeList(), 2);
    EXPECT_EQ(engine.GetMIDIInputsMode(), 2);
    EXPECT_FALSE(pane.GetCheckBox(0).IsChecked() || pane.GetCheckBox(1).IsChecked());

    // A click on a box reaches the engine at once.
    SendMessageA(pane.GetCheckBox(1).GetNativeHandle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(pane.GetCheckBox(1).IsChecked());
    EXPECT_TRUE(engine.IsMIDIInputActive(1));
    EXPECT_FALSE(engine.IsMIDIInputActive(0));
    EXPECT_STREQ(engine.GetMIDIInputsList(), pads.name.c_str());
    // The long name is cut to its row: the pane does not grow for it.
    EXPECT_LE(pane.GetNameText(1).GetWidgetGraphics()->GetSize().width, pane.GetClientSize().width);
}

// Each MIDI tab lists its own side's devices in the system's order under its own
// label; a box unchecked in "Selection..." is in the file the Ok button writes, and
// the next start reads it back.
TEST_F(PrefsPanesTest, EachMIDITabListsItsSideAndAnUncheckedBoxSurvivesTheNextStart)
{
    Midi().AddInput("Keys");
    Midi().AddInput("Pads");
    Midi().AddOutput("Synth");
    Midi().AddOutput("Drums");
    Midi().AddOutput("Lights");
    struct SCase
    {
        int tab;
        const char* label;
        std::vector<std::string> names;
    };
    const SCase cases[] = {
        {1, "Active MIDI input devices:", {"Keys", "Pads"}},
        {2, "Active MIDI output devices:", {"Synth", "Drums", "Lights"}},
    };
    for (const SCase& c : cases)
    {
        Open();
        auto& pane = c.tab == 1 ? Prefs().GetMIDIInputPane() : Prefs().GetMIDIOutputPane();
        Prefs().GetTabs().SetCurrentTab(c.tab);
        Prefs().GetTabs().ShowCurrentPage();
        Pump();
        ASSERT_NE(pane.GetLabel(), nullptr) << c.label;
        EXPECT_STREQ(pane.GetLabel()->GetText().GetValue(), c.label);
        EXPECT_EQ(Items(pane.GetModeList()), (std::vector<std::string>{"None", "All", "Selection..."}));
        std::vector<std::string> names;
        for (int i = 0; i < pane.GetCheckBoxCount(); ++i)
            names.emplace_back(pane.GetNameText(i).GetText().GetValue());
        EXPECT_EQ(names, c.names) << c.label;

        Choose(pane.GetModeList(), 1);
        Choose(pane.GetModeList(), 2);
        ASSERT_TRUE(pane.GetCheckBox(0).IsChecked()) << c.label;
        SendMessageA(pane.GetCheckBox(0).GetNativeHandle(), BM_CLICK, 0, 0);
        Pump();
        Prefs().GetOkButton().Click();
        Pump();
        Stop();

        Start();
        auto& engine = app->GetEngine();
        const int last = int(c.names.size()) - 1;
        if (c.tab == 1)
        {
            EXPECT_EQ(engine.GetMIDIInputsMode(), 2);
            EXPECT_FALSE(engine.IsMIDIInputActive(0));
            EXPECT_TRUE(engine.IsMIDIInputActive(last));
        }
        else
        {
            EXPECT_EQ(engine.GetMIDIOutputsMode(), 2);
            EXPECT_FALSE(engine.IsMIDIOutputActive(0));
            EXPECT_TRUE(engine.IsMIDIOutputActive(last));
        }
        Stop();
    }
}

TEST_F(PrefsPanesTest, ADeviceBeyondTheEngineFlagsIsShownUncheckedAndItsClickWritesNothing)
{
    Midi().AddInput("Keys");
    Open();
    auto& engine = app->GetEngine();
    engine.SetMIDIInputsMode(2);
    // A device that came after the engine counted its devices.
    Midi().AddInput("Late");
    auto& pane = Prefs().GetMIDIInputPane();
    Prefs().GetTabs().SetCurrentTab(1);
    Prefs().GetTabs().ShowCurrentPage();
    Pump();
    ASSERT_EQ(pane.GetCheckBoxCount(), 2);
    EXPECT_FALSE(pane.GetCheckBox(1).IsChecked());
    EXPECT_FALSE(pane.IsDeviceActive(1));
    pane.SetDeviceActive(1, true);
    EXPECT_FALSE(engine.IsMIDIInputActive(1));
    EXPECT_FALSE(pane.IsDeviceActive(7));
    EXPECT_FALSE(pane.IsDeviceActive(-1));
}

// The product's processor for the configuration cases: `count` alternatives
// from the table below (the main configuration is the largest, 2 x 2).
int s_configurationCount = 0;

Audio::DSP::IFilter* MakeFilterWithConfigurations()
{
    static const Audio::DSP::CIOConfiguration kConfigurations[] = {
        Audio::DSP::CIOConfiguration(2, 2, "Stereo"),
        Audio::DSP::CIOConfiguration(1, 2, ""),
        Audio::DSP::CIOConfiguration(1, 0, "Meter"),
    };
    auto* filter = new OrvelTests::CTestFilter(2, 2);
    if (s_configurationCount > 0)
        filter->EditProcessInfo() = Audio::DSP::CProcessInfo(s_configurationCount, kConfigurations, -1);
    return filter;
}

// The "Configuration:" row exists only with a choice, names each configuration by
// its counts, shows entry 0 for the engine's main configuration (-1), and a choice
// reaches the engine and hides and disables the channel rows it does not use.
TEST_F(PrefsPanesTest, TheConfigurationListShowsTheEngineIndexAndAChoiceSetsTheChannelRows)
{
    struct SRowCase
    {
        int count;
        bool row;
    };
    for (const SRowCase& c : {SRowCase{0, false}, SRowCase{1, false}, SRowCase{3, true}})
    {
        SCOPED_TRACE(c.count);
        SetUp();
        s_configurationCount = c.count;
        setup.product.createProductFilter = &MakeFilterWithConfigurations;
        Open();
        EXPECT_EQ(General().HasConfigurationRow(), c.row);
        EXPECT_EQ(Has(General().GetTexts(), "Configuration:"), c.row);
        if (c.count == 3)
        {
            auto& list = General().GetConfigurationList();
            EXPECT_EQ(Items(list), (std::vector<std::string>{"Stereo (2 in-2 out)", "1 in-2 out",
                                                             "Meter (1 in-0 out)"}));
            ASSERT_EQ(app->GetEngine().GetIOConfigurationIndex(), -1);
            EXPECT_EQ(list.GetSelectedIndex(), 0);
            struct SChoice
            {
                int item;
                bool secondInput;
                bool outputs;
            };
            const SChoice choices[] = {{2, false, false}, {1, false, true}, {0, true, true}};
            for (const SChoice& choice : choices)
            {
                SCOPED_TRACE(choice.item);
                Choose(list, choice.item);
                EXPECT_EQ(app->GetEngine().GetIOConfigurationIndex(), choice.item);
                EXPECT_EQ(list.GetSelectedIndex(), choice.item);
                EXPECT_TRUE(Enabled(General().GetInputChannelList(0)));
                EXPECT_EQ(Enabled(General().GetInputChannelList(1)), choice.secondInput);
                EXPECT_EQ(Visible(General().GetInputChannelList(1)), choice.secondInput);
                for (int i = 0; i < 2; ++i)
                {
                    EXPECT_EQ(Enabled(General().GetOutputChannelList(i)), choice.outputs);
                    EXPECT_EQ(Visible(General().GetOutputChannelList(i)), choice.outputs);
                }
                GUI::IWidget* outputs = General().FindText("Audio Outputs");
                EXPECT_EQ(outputs != nullptr && Visible(*outputs), choice.outputs);
            }
        }
        Stop();
        TearDown();
    }
}

// The edit boxes show the bare number in their own format (the tempo "120.0", not
// the description's "120.00"); the buffer size and the time signature are integer
// settings, and a typed number reaches the engine.
TEST_F(PrefsPanesTest, TheValueBoxesShowTheirNumbersAndTheIntegerSettingsAreIntegers)
{
    Open();
    auto& engine = app->GetEngine();
    engine.SetTimeSigTop(7);
    engine.SetTimeSigBottom(8);
    engine.SetBufferSize(512);
    struct SCase
    {
        const char* name;
        DataModel::GUIWidgets::CGUISysParamTextEditBox& box;
        const char* shown;
        int type;
        double min;
        double max;
        double defaultValue;
        const char* typed;
        std::function<double()> engineValue;
    };
    const SCase cases[] = {
        {"buffer size", General().GetBufferSizeBox(), "512", 1, 0, 2048, 256, "128",
         [&] { return double(engine.GetBufferSize()); }},
        {"tempo", General().GetTempoBox(), "120.0", 2, 0, 400, 120, "98.5",
         [&] { return engine.GetTempo(); }},
        {"numerator", General().GetTimeSigTopBox(), "7", 1, 1, 4096, 4, "3",
         [&] { return double(engine.GetTimeSigTop()); }},
        {"denominator", General().GetTimeSigBottomBox(), "8", 1, 1, 4096, 4, "16",
         [&] { return double(engine.GetTimeSigBottom()); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(PumpUntil([&] { return std::string(c.box.GetNativeText()) == c.shown; }))
            << c.box.GetNativeText();
        const auto& info = c.box.GetParamTextControl().GetControlledParam()->GetInfo();
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_EQ(info.GetMin(), c.min);
        EXPECT_EQ(info.GetMax(), c.max);
        EXPECT_EQ(info.GetDefault(), c.defaultValue);
        SetFocus(c.box.GetNativeHandle());
        SendMessageA(c.box.GetNativeHandle(), EM_SETSEL, 0, -1);
        Testing::TypeText(c.typed);
        Testing::KeyDown(0x0D);
        Testing::KeyUp(0x0D);
        Pump();
        EXPECT_EQ(c.engineValue(), std::stod(c.typed));
    }
}

// The tempo changes on the audio thread (tap tempo, MIDI sync): the box never hears
// of it from the engine's event, only on the pane's timer, on its own thread.
TEST_F(PrefsPanesTest, TheTempoBoxReadsTheTempoOnThePanesTimer)
{
    Open();
    auto& engine = app->GetEngine();
    auto& box = General().GetTempoBox();
    ASSERT_TRUE(PumpUntil([&] { return std::string(box.GetNativeText()) == "120.0"; }));
    struct SCase
    {
        double bpm;
        bool otherThread;
        const char* shown;
    };
    const SCase cases[] = {{133.0, false, "133.0"}, {87.26, true, "87.3"}, {140.0, true, "140.0"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.bpm);
        const std::string before = box.GetNativeText();
        if (c.otherThread)
            std::thread([&] { engine.SetTempo(c.bpm); }).join();
        else
            engine.SetTempo(c.bpm);
        // Nothing has run the timer yet: the box still shows the old tempo.
        EXPECT_EQ(box.GetNativeText(), before);
        EXPECT_TRUE(PumpUntil([&] { return std::string(box.GetNativeText()) == c.shown; }))
            << box.GetNativeText();
    }
}

// The status lines follow the engine: the running state on its own event, the
// latency after every change of rate, buffer size or running state.
TEST_F(PrefsPanesTest, TheStatusLinesFollowTheRunningStateAndTheLatency)
{
    Open();
    auto& engine = app->GetEngine();
    struct SCase
    {
        const char* step;
        std::function<void()> act;
        const char* running;
        const char* latency;
    };
    const SCase cases[] = {
        {"256 at 48 kHz", [&] { engine.SetSampleRate(48000.0); engine.SetBufferSize(256); },
         kRunningSilently, "Estimated I/O Latency: 10.67 ms"},
        {"96 kHz from the list", [&] { Choose(General().GetSampleRateList(), 3); },
         kRunningSilently, "Estimated I/O Latency: 5.33 ms"},
        {"1024", [&] { engine.SetBufferSize(1024); }, kRunningSilently,
         "Estimated I/O Latency: 21.33 ms"},
        {"stopped", [&] { engine.Stop(); }, "Audio Engine Is NOT Running", nullptr},
        {"restarted", [&] { General().GetRestartButton().Click(); }, kRunningSilently,
         "Estimated I/O Latency: 21.33 ms"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.step);
        c.act();
        Pump();
        const auto texts = General().GetTexts();
        EXPECT_TRUE(Has(texts, c.running));
        if (c.latency != nullptr)
        {
            EXPECT_TRUE(Has(texts, c.latency)) << texts.back();
        }
    }
    GUI::IWidget* running = General().FindText(kRunningSilently);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->GetSize(), Core::C2DSize(420, 20));
}

// The value rows take the width there is, up to 320, centred; fixed gaps part the
// buffer size from the channel maps, the channel maps from the tempo and the tap
// tempo button from the status lines.
TEST_F(PrefsPanesTest, TheValueRowsAreAtMost320WideAndGapsPartTheGroupsOfRows)
{
    Open();
    GUI::IWidget* inputs = General().FindText("Audio Inputs");
    GUI::IWidget* running = General().FindText(kRunningSilently);
    ASSERT_TRUE(inputs != nullptr && running != nullptr);
    RECT pane{};
    GetClientRect(General().GetNativeHandle(), &pane);
    POINT origin{0, 0};
    ClientToScreen(General().GetNativeHandle(), &origin);
    // The content is wider than 320 (two channel columns of 200).
    const int content = pane.right - 2 * 15;
    ASSERT_GT(content, 320);
    for (const char* label : {"Buffer Size:", "Tempo:", "Time Signature:"})
    {
        SCOPED_TRACE(label);
        GUI::IWidget* text = General().FindText(label);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(ScreenRect(*text).left - origin.x, 15 + (content - 320) / 2);
    }
    struct SGap
    {
        const char* name;
        std::vector<GUI::IWidget*> above;
        GUI::IWidget* below;
        int gap;
    };
    const SGap gaps[] = {
        {"buffer size to channels",
         {&General().GetBufferSizeBox(), General().FindText("Buffer Size:")},
         inputs,
         4 + 4 + 4},
        {"channels to tempo", {&General().GetInputChannelList(1), &General().GetOutputChannelList(1)},
         &General().GetTempoBox(), 4 + 4 + 4 + 4},
        {"tap tempo to status", {&General().GetTapTempoButton()}, running, 4 + 10 + 4},
    };
    for (const SGap& g : gaps)
    {
        SCOPED_TRACE(g.name);
        LONG bottom = 0;
        for (GUI::IWidget* widget : g.above)
            bottom = std::max(bottom, ScreenRect(*widget).bottom);
        EXPECT_EQ(ScreenRect(*g.below).top - bottom, g.gap);
    }
}

} // namespace
} // namespace Orvel::Tests
