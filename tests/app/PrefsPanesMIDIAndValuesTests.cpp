// The preferences' tap tempo setup, MIDI device tabs, configuration list, value
// boxes, tempo box, status lines and the value rows' widths, driven as a user does.

#include "tests/app/PrefsPanesFixture.h"

#include <gtest/gtest.h>

namespace Orvel::Tests::PrefsPanesTesting
{
namespace
{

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
    auto* filter = new Orvel::Tests::CTestFilter(2, 2);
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
// latency of the device that runs after every change of rate, buffer size or running
// state, and no figure while no device runs.
TEST_F(PrefsPanesTest, TheStatusLinesFollowTheRunningStateAndTheLatency)
{
    auto& cards = Audio().AddSubSystem("Cards");
    cards.AddDevice("Card", 2, 2);
    cards.latencyBuffers = 1;
    Open();
    auto& engine = app->GetEngine();
    engine.SetSubSystemIndex(0);
    engine.SetInputDeviceIndex(0);
    engine.SetOutputDeviceIndex(0);
    Pump();
    struct SCase
    {
        const char* step;
        std::function<void()> act;
        const char* running;
        const char* latency;
    };
    const SCase cases[] = {
        {"256 at 48 kHz", [&] { engine.SetSampleRate(48000.0); engine.SetBufferSize(256); },
         "Audio Engine Is Running", "Estimated I/O Latency: 10.67 ms"},
        {"96 kHz from the list", [&] { Choose(General().GetSampleRateList(), 3); }, "Audio Engine Is Running",
         "Estimated I/O Latency: 5.33 ms"},
        {"1024", [&] { engine.SetBufferSize(1024); }, "Audio Engine Is Running",
         "Estimated I/O Latency: 21.33 ms"},
        {"stopped", [&] { engine.Stop(); }, "Audio Engine Is NOT Running", ""},
        {"restarted", [&] { General().GetRestartButton().Click(); }, "Audio Engine Is Running",
         "Estimated I/O Latency: 21.33 ms"},
        {"no device", [&] { engine.SetInputDeviceIndex(-1); engine.SetOutputDeviceIndex(-1); },
         "Audio Engine Is Running Silently (No JACK Server Was Found)", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.step);
        c.act();
        Pump();
        const auto texts = General().GetTexts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2], c.running);
        EXPECT_EQ(texts.back(), c.latency);
    }
    GUI::IWidget* running = General().FindText("Audio Engine Is Running Silently (No JACK Server Was Found)");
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
} // namespace Orvel::Tests::PrefsPanesTesting
