// The plug-in slot's option commands on the memory backend, with the test gain
// effect in the slot: MIDI routes in the shared table, oversampling pairs,
// bypass, undo tracking, suspension on silence, the audio I/O window and the
// rename field, each change one gesture on its property; and the entries the
// context menu shows for them, as data and as native menus.

#include "tests/gui/MemoryHostFixture.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include "core/objects/DynamicObject.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "gui/dialogs/StringFineEditDialog.h"
#include "gui/win32/windows/Menus.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "hosting/windows/AudioPluginIOWindow.h"
#include "pluginhost/MIDIRoutingTable.h"
#include "pluginhost/ParamsMappingTable.h"
#include "skin/model/SkinModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace OrvelTests;
using namespace Orvel;
using namespace Orvel::WinUi;
using Audio::Hosting::CAudioPluginIOWindow;
using Audio::MIDI::CMIDIRoutingTable;
using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CLoadAudioPluginConfig;
using Audio::PluginHost::IAudioPluginPropertyValue;
using Audio::VSTHost::CVSTPluginPropertyValue;
using DataModel::Objects::CCaptureCustomProperty;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
using Route = CMIDIRoutingTable::MIDIConnection;
using Item = CLoadAudioPluginAction::COptionItem;

class CSlotRun : public Core::ICommand
{
public:
    explicit CSlotRun(std::function<void()> action) : m_action(std::move(action)) {}
    void Execute() override { m_action(); }

private:
    std::function<void()> m_action;
};

// The skin's model objects as the slot's connection sees them.
class CSlotModel : public AppEngine::IAppModelConnect
{
public:
    CSlotModel(AppEngine::CSkinModel& model, System::IThreadInvoker* invoker, System::ITimerProvider* timers)
        : m_model(model), m_invoker(invoker), m_timers(timers)
    {
    }
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        return m_model.GetObjects()->GetObject(identifier);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return m_invoker; }
    System::ITimerProvider* GetTimerProvider() override { return m_timers; }

private:
    AppEngine::CSkinModel& m_model;
    System::IThreadInvoker* m_invoker;
    System::ITimerProvider* m_timers;
};

// Each entry on a line: caption, " [x]" when checked, "-" for a separator,
// the entries of a submenu indented below it.
std::string RenderItems(const std::vector<Item>& items, const std::string& indent = "")
{
    std::string text;
    for (const Item& item : items)
    {
        if (item.kind == Item::EKind::Separator)
        {
            text += indent + "-\n";
            continue;
        }
        text += indent + item.caption + (item.checked ? " [x]" : "") + "\n";
        text += RenderItems(item.items, indent + "  ");
    }
    return text;
}

// The same rendering read back from native menus.
std::string RenderNative(HMENU menu, const std::string& indent = "")
{
    std::string text;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        char16_t buffer[128] = {};
        MENUITEMINFOW info{};
        info.fMask = MIIM_STRING | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE;
        info.dwTypeData = buffer;
        info.cch = 128;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        if ((info.fType & MFT_SEPARATOR) != 0)
        {
            text += indent + "-\n";
            continue;
        }
        std::string caption;
        for (char16_t* c = buffer; *c != 0; ++c)
            caption += char(*c);
        text += indent + caption + ((info.fState & MFS_CHECKED) != 0 ? " [x]" : "") + "\n";
        if (info.hSubMenu != nullptr)
            text += RenderNative(info.hSubMenu, indent + "  ");
    }
    return text;
}

const Item* FindItem(const std::vector<Item>& items, const std::vector<std::string>& path)
{
    const std::vector<Item>* level = &items;
    const Item* found = nullptr;
    for (const std::string& caption : path)
    {
        found = nullptr;
        for (const Item& item : *level)
            if (item.kind != Item::EKind::Separator && item.caption == caption)
                found = &item;
        if (found == nullptr)
            return nullptr;
        level = &found->items;
    }
    return found;
}

class SlotOptions : public WidgetTests::CMemoryHostTest
{
protected:
    void SetUp() override
    {
        CMemoryHostTest::SetUp();
        if (HasFatalFailure())
            return;
        sampleRate.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 1000000.0, 44100.0, "Rate"));
        sampleRate.SetValue(44100.0);
        for (CCaptureParam* count : {&connectedInputs, &connectedOutputs})
            count->GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(1, 0.0, 64.0, 0.0, "Channels"));
        connectedInputs.SetValue(2.0);
        connectedOutputs.SetValue(6.0);
        for (CCaptureParam* flag : {&alive, &bypass, &trackUndo})
            flag->GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(0, 0.0, 1.0, 0.0, "Flag"));
        alive.SetValue(1.0);
        trackUndo.SetValue(1.0);
        routing.SetValue(CMIDIRoutingTable());

        Add("plugin", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&plugin));
        Add("routing", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&routing));
        Add("dsp.sample_rate", &sampleRate);
        Add("dsp.connected_inputs_count", &connectedInputs);
        Add("dsp.connected_outputs_count", &connectedOutputs);
        Add("alive", &alive);
        Add("bypass", &bypass);
        Add("track", &trackUndo);
        model.AddObject("name", static_cast<DataModel::Objects::ICaptureString*>(&name), nullptr, 0);
        model.AddObject("custom", static_cast<DataModel::Objects::ICaptureString*>(&customName), nullptr, 0);
        auto* widget = new Runtime::CDynamicObject;
        widget->AddTypedInterface<GUI::IWidget>(hostWidget, false);
        model.GetObjects()->AddObject("orvelUI.widget", widget, 1);

        config.pluginPropertyId = "plugin";
        config.mappingIndex = 2;
        config.midiRoutingPropertyId = "routing";
        config.midiInputPorts = {"In A", "In B", "In C"};
        config.midiOutputPorts = {"Out A", "Out B"};
        config.bypassParamId = "bypass";
        config.trackUndoParamId = "track";
        config.nameStringId = "name";
        config.customNameStringId = "custom";
        slot.Configure(config);

        ASSERT_TRUE(gain.LoadPlugin(TestVstPath("TestVstGain"), 0));
        plugin.SetValue(gain);
        ASSERT_TRUE(slot.Connect(connect));
        for (CCaptureCustomProperty* property : {&plugin, &routing})
            property->GetCaptureEvent().Connect(&gestures);
    }
    void TearDown() override
    {
        for (CCaptureCustomProperty* property : {&plugin, &routing})
            property->GetCaptureEvent().Disconnect(&gestures);
        slot.Disconnect();
    }
    template <class T>
    void Add(const char* id, T* object)
    {
        ASSERT_TRUE(model.AddObject(id, object, nullptr, 0));
    }

    const IAudioPluginPropertyValue& Value() const
    {
        return *Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&plugin.GetValue());
    }
    std::vector<Route> Routes() const
    {
        return Runtime::GetConstInterfaceAs<CMIDIRoutingTable>(&routing.GetValue())->GetConnections();
    }
    void SetRoutes(const std::vector<Route>& routes)
    {
        CMIDIRoutingTable table;
        for (const Route& route : routes)
            table.AddConnection(route);
        routing.SetValue(table);
    }
    // Runs the item's command as the menu would.
    void Run(const Item* item)
    {
        ASSERT_NE(item, nullptr);
        std::unique_ptr<Core::ICommand> command(slot.MakeOptionCommand(*item));
        ASSERT_NE(command, nullptr);
        command->Execute();
    }
    // Runs `inside` within the next modal loop of this thread.
    void Inside(std::function<void()> inside)
    {
        host.GetThreadInvoker().Post(new CSlotRun(std::move(inside)), true);
    }
    Audio::Plugin::IAudioProcessor& Processor() { return *slot.GetPlugin()->GetAudioProcessor(); }

    CTestVstModule module{"TestVstGain"};
    CVSTPluginPropertyValue gain;
    CCaptureCustomProperty plugin;
    CCaptureCustomProperty routing;
    CCaptureParam sampleRate, connectedInputs, connectedOutputs, alive, bypass, trackUndo;
    CCaptureString name{""};
    CCaptureString customName{""};
    // The mapping objects, for the tests that give the slot controls.
    CCaptureCustomProperty map;
    CCaptureParam knob0, knob1, enabled0;
    CCaptureString message{""};
    CCaptureString label0{""};
    AppEngine::CSkinModel model{nullptr, nullptr, nullptr, nullptr};
    CSlotModel connect{model, &host.GetThreadInvoker(), &host.GetTimerProvider()};
    CLoadAudioPluginConfig config;
    CLoadAudioPluginAction slot{nullptr, nullptr};
    CCountingCommand gestures;
};

TEST_F(SlotOptions, MIDIRoutesChangeTheSharedTableOnceOrNotAtAll)
{
    using Spec = CLoadAudioPluginAction::MIDIInSpec;
    const Route otherSlot(0, 0, 1, 3, 0);
    const Route toOtherPort(1, 3, 0, 1, 0);
    struct SCase
    {
        const char* name;
        std::vector<Route> before;
        std::function<void(CLoadAudioPluginAction&)> command;
        std::vector<Route> after;
    };
    const std::vector<SCase> cases = {
        {"All Inputs on three ports",
         {otherSlot},
         [](CLoadAudioPluginAction& s) { s.AddMIDIInputRoute(Spec{-1, 0}); },
         {{0, 0, 1, 2, 0}, {0, 0, 1, 3, 0}, {0, 1, 1, 2, 0}, {0, 2, 1, 2, 0}}},
        {"All Inputs when all exist",
         {{0, 0, 1, 2, 0}, {0, 1, 1, 2, 0}, {0, 2, 1, 2, 0}},
         [](CLoadAudioPluginAction& s) { s.AddMIDIInputRoute(Spec{-1, 0}); },
         {{0, 0, 1, 2, 0}, {0, 1, 1, 2, 0}, {0, 2, 1, 2, 0}}},
        {"one channel of one port",
         {},
         [](CLoadAudioPluginAction& s) { s.AddMIDIInputRoute(Spec{1, 5}); },
         {{0, 1, 1, 2, 5}}},
        {"None of MIDI Input",
         {{0, 0, 1, 2, 3}, {0, 2, 1, 2, 0}, otherSlot, {1, 2, 0, 0, 0}},
         [](CLoadAudioPluginAction& s) { s.RemoveMIDIInputRoute(Spec{-1, 0}); },
         {otherSlot, {1, 2, 0, 0, 0}}},
        {"None of one port",
         {{0, 0, 1, 2, 3}, {0, 2, 1, 2, 0}},
         [](CLoadAudioPluginAction& s) { s.RemoveMIDIInputRoute(Spec{2, 0}); },
         {{0, 0, 1, 2, 3}}},
        {"All Outputs",
         {},
         [](CLoadAudioPluginAction& s) { s.AddMIDIOutputRoute(-1); },
         {{1, 2, 0, 0, 0}, {1, 2, 0, 1, 0}}},
        {"None of MIDI Output",
         {{1, 2, 0, 0, 0}, {1, 2, 0, 1, 0}, toOtherPort, {0, 1, 1, 2, 0}},
         [](CLoadAudioPluginAction& s) { s.RemoveMIDIOutputRoute(-1); },
         {{0, 1, 1, 2, 0}, toOtherPort}},
        {"removing a route that is not there",
         {{1, 2, 0, 0, 0}},
         [](CLoadAudioPluginAction& s) { s.RemoveMIDIOutputRoute(1); },
         {{1, 2, 0, 0, 0}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetRoutes(c.before);
        const std::vector<Route> before = Routes();
        gestures.Reset();
        c.command(slot);
        EXPECT_EQ(Routes(), c.after);
        EXPECT_EQ(gestures.GetCount(), Routes() == before ? 0 : 1);
    }
}

TEST_F(SlotOptions, RoutingEntriesShowThePortsAndChannelsRoutedIntoAndOutOfTheSlot)
{
    // Port 1 on every channel, port 0 on channel 3, and routes the menu ignores:
    // another slot's, a port beyond the list.
    SetRoutes({{0, 1, 1, 2, 0}, {0, 0, 1, 2, 3}, {0, 0, 1, 4, 0}, {0, 7, 1, 2, 0}, {1, 2, 0, 1, 0}});
    const std::vector<Item> items = slot.GetMIDIRoutingItems();
    std::string channels0, channels1;
    for (int c = 1; c <= 16; ++c)
    {
        channels0 += "    Channel " + std::to_string(c) + (c == 3 ? " [x]" : "") + "\n";
        channels1 += "    Channel " + std::to_string(c) + "\n";
    }
    EXPECT_EQ(RenderItems(items), "MIDI Input [x]\n"
                                  "  None\n"
                                  "  All Inputs\n"
                                  "  -\n"
                                  "  In A [x]\n"
                                  "    None\n"
                                  "    All Channels\n"
                                  "    -\n" +
                                      channels0 +
                                      "  In B [x]\n"
                                      "    None\n"
                                      "    All Channels [x]\n"
                                      "    -\n" +
                                      channels1 +
                                      "  In C\n"
                                      "    None [x]\n"
                                      "    All Channels\n"
                                      "    -\n" +
                                      channels1 +
                                      "MIDI Output [x]\n"
                                      "  None\n"
                                      "  All Outputs\n"
                                      "  -\n"
                                      "  Out A\n"
                                      "  Out B [x]\n");

    // A checked channel item removes its route, an unchecked one adds it; a
    // routed output port item removes the route.
    Run(FindItem(items, {"MIDI Input", "In A", "Channel 3"}));
    Run(FindItem(items, {"MIDI Input", "In C", "Channel 9"}));
    Run(FindItem(items, {"MIDI Output", "Out B"}));
    EXPECT_EQ(Routes(), (std::vector<Route>{{0, 0, 1, 4, 0}, {0, 1, 1, 2, 0}, {0, 2, 1, 2, 9}, {0, 7, 1, 2, 0}}));

    // The native menus show the same tree.
    GUI::CPopupMenu popup;
    slot.AppendOptionItems(popup, slot.GetMIDIRoutingItems());
    EXPECT_EQ(RenderNative(popup.GetHandle()), RenderItems(slot.GetMIDIRoutingItems()));
}

TEST_F(SlotOptions, OversamplingEntriesAndTheirCommandsKeepThePairsOtherMember)
{
    gestures.Reset();
    slot.SetRealtimeOversamplingRatio(2.0);
    EXPECT_EQ(gestures.GetCount(), 1);
    const std::vector<Item> items = slot.GetOversamplingItems();
    EXPECT_EQ(RenderItems(items), "Oversampling (Realtime) [x]\n"
                                  "  None (44100 Hz)\n"
                                  "  2x (88200 Hz) [x]\n"
                                  "  4x (176400 Hz)\n"
                                  "  8x (352800 Hz)\n"
                                  "  16x (705600 Hz)\n"
                                  "  -\n"
                                  "  Fast Oversampling\n"
                                  "  Normal Quality [x]\n"
                                  "  Best Quality\n"
                                  "Oversampling (Offline)\n"
                                  "  Same As Realtime (88200 Hz) [x]\n"
                                  "  None (44100 Hz)\n"
                                  "  2x (88200 Hz)\n"
                                  "  4x (176400 Hz)\n"
                                  "  8x (352800 Hz)\n"
                                  "  16x (705600 Hz)\n"
                                  "  -\n"
                                  "  Same As Reatime (Normal) [x]\n"
                                  "  Fast Oversampling\n"
                                  "  Normal Quality\n"
                                  "  Best Quality\n");

    struct SCase
    {
        std::vector<std::string> path;
        double ratio;
        int quality;
        double offlineRatio;
        int offlineQuality;
    };
    const SCase cases[] = {
        {{"Oversampling (Realtime)", "4x (176400 Hz)"}, 4.0, 1, 0.0, -1},
        {{"Oversampling (Realtime)", "Best Quality"}, 4.0, 2, 0.0, -1},
        {{"Oversampling (Offline)", "8x (352800 Hz)"}, 4.0, 2, 8.0, -1},
        {{"Oversampling (Offline)", "Fast Oversampling"}, 4.0, 2, 8.0, 0},
        {{"Oversampling (Offline)", "Same As Realtime (88200 Hz)"}, 4.0, 2, 0.0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.path.back());
        gestures.Reset();
        Run(FindItem(items, c.path));
        EXPECT_EQ(gestures.GetCount(), 1);
        EXPECT_EQ(Value().GetOversamplingRatio(), c.ratio);
        EXPECT_EQ(Value().GetOversamplingQuality(), c.quality);
        EXPECT_EQ(Value().GetOfflineOversamplingRatio(), c.offlineRatio);
        EXPECT_EQ(Value().GetOfflineOversamplingQuality(), c.offlineQuality);
        EXPECT_NE(slot.GetPlugin(), nullptr) << "the value re-creates the plug-in it needs";
    }

    // A quality outside 0..2 leaves the offline entry's caption plain.
    slot.SetRealtimeOversamplingQuality(5);
    const std::vector<Item> plain = slot.GetOversamplingItems();
    const Item* same = FindItem(plain, {"Oversampling (Offline)", "Same As Reatime"});
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->number, -1);
}

TEST_F(SlotOptions, BypassTrackUndoAndSuspendOnSilenceToggleAndReturn)
{
    // A processor that reports bypassed is un-bypassed, its parameter written 0.
    Processor().SetBypass(true);
    bypass.SetValue(1.0);
    EXPECT_TRUE(slot.GetOptionMarks().bypassed);
    slot.ToggleBypass();
    EXPECT_FALSE(Processor().IsBypassed());
    EXPECT_EQ(bypass.GetValue(), 0.0);
    slot.ToggleBypass();
    EXPECT_TRUE(Processor().IsBypassed());
    EXPECT_EQ(bypass.GetValue(), 1.0);

    CCountingCommand trackGestures;
    trackUndo.GetCaptureEvent().Connect(&trackGestures);
    const bool first = slot.IsTrackingUndo();
    slot.ToggleTrackUndo();
    EXPECT_NE(slot.IsTrackingUndo(), first);
    EXPECT_EQ(trackUndo.GetValue(), first ? 0.0 : 1.0);
    slot.ToggleTrackUndo();
    EXPECT_EQ(slot.IsTrackingUndo(), first);
    EXPECT_EQ(trackUndo.GetValue(), first ? 1.0 : 0.0);
    EXPECT_EQ(trackGestures.GetCount(), 2);
    trackUndo.GetCaptureEvent().Disconnect(&trackGestures);

    const auto marks = slot.GetOptionMarks();
    ASSERT_TRUE(marks.offersSuspendOnSilence);
    EXPECT_TRUE(marks.suspendOnSilence);
    EXPECT_TRUE(marks.offersAutoScale) << "a VST 2 value has the editor-scaling option";
    gestures.Reset();
    slot.ToggleSuspendOnSilence();
    EXPECT_EQ(gestures.GetCount(), 1);
    EXPECT_FALSE(slot.GetOptionMarks().suspendOnSilence);
    slot.ToggleSuspendOnSilence();
    EXPECT_TRUE(slot.GetOptionMarks().suspendOnSilence);
}

TEST_F(SlotOptions, AutoScaleMakesThePlugInAnewWithItsState)
{
    Processor().GetParams().GetAt(1).SetValue(0.875);
    const auto* holder = Value().GetPluginHolder();
    gestures.Reset();
    slot.ToggleAutoScaleEditor();
    EXPECT_EQ(gestures.GetCount(), 1);
    EXPECT_TRUE(slot.GetOptionMarks().autoScale);
    EXPECT_NE(Value().GetPluginHolder(), holder);
    ASSERT_NE(slot.GetPlugin(), nullptr);
    EXPECT_EQ(Processor().GetParams().GetAt(1).GetValue(), 0.875);
}

TEST_F(SlotOptions, AudioIOOffersTheConnectedChannelsAndInstallsAConfirmedMap)
{
    struct SCase
    {
        const char* customName;
        const char* title;
        bool confirm;
    };
    const SCase cases[] = {{"Bass", "Bass Audio I/O", true},
                           {"", "Test Gain Audio I/O", false},
                           {"", "Test Gain Audio I/O", true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        customName.SetValue(c.customName);
        const auto* holder = Value().GetPluginHolder();
        const Audio::DSP::CProcessorIOMap before = Value().GetIOMap();
        int offered = -1;
        bool found = false;
        Inside(
            [&]
            {
                auto* window = dynamic_cast<CAudioPluginIOWindow*>(
                    GUI::GetWindowBaseFromWindow(Testing::FindWindowByTitle(c.title)));
                found = window != nullptr;
                if (!found)
                    return;
                window->GetInputsCountParam().SetValue(1.0);
                offered = window->GetInputChannelMenu(0).GetItemCount() - 1;
                (c.confirm ? window->GetOkButton() : window->GetCancelButton()).Click();
            });
        gestures.Reset();
        slot.EditAudioIO();
        ASSERT_TRUE(found);
        EXPECT_EQ(offered, 6) << "the larger of the connected input and output counts";
        EXPECT_EQ(gestures.GetCount(), c.confirm && before.GetInputsCount() != 1 ? 1 : 0);
        if (c.confirm)
        {
            EXPECT_EQ(Value().GetIOMap().GetInputsCount(), 1);
            EXPECT_EQ(Value().GetIOMap().GetInputMapping(0), 0);
            if (before.GetInputsCount() != 1)
            {
                EXPECT_NE(Value().GetPluginHolder(), holder) << "the plug-in is made anew";
            }
        }
        else
        {
            EXPECT_EQ(Value().GetIOMap(), before);
            EXPECT_EQ(Value().GetPluginHolder(), holder);
        }
    }
}

// Removing the plug-in empties the property in one gesture and takes the custom
// name with it, without a gesture of the name's own.
TEST_F(SlotOptions, RemoveEmptiesTheSlotAndClearsTheNameWithoutAGestureOfItsOwn)
{
    customName.SetValue("Lead");
    CCountingCommand nameGestures;
    customName.GetCaptureEvent().Connect(&nameGestures);
    const int before = gestures.GetCount();
    slot.RemovePlugin();
    customName.GetCaptureEvent().Disconnect(&nameGestures);
    EXPECT_STREQ(customName.GetValue(), "");
    EXPECT_EQ(nameGestures.GetCount(), 0);
    EXPECT_EQ(gestures.GetCount(), before + 1) << "the property's one gesture";
    EXPECT_EQ(Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&plugin.GetValue()), nullptr);
    EXPECT_EQ(slot.GetPlugin(), nullptr);
}

// Learn mode arms every unmapped parameter: the next touch of one assigns it to
// the next free control and disarms it; with every control taken the touch says
// so and the parameter stays armed; off again, touches assign nothing.
TEST_F(SlotOptions, LearnModeAssignsTouchedParametersUntilTheControlsRunOut)
{
    slot.Disconnect();
    map.SetValue(Audio::PluginHost::CParamsMappingTable(2));
    Add("map", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&map));
    Add("knob0", &knob0);
    Add("knob1", &knob1);
    model.AddObject("message", static_cast<DataModel::Objects::ICaptureString*>(&message), nullptr, 0);
    config.paramMappingPropertyId = "map";
    config.mappingParametersIds = {"knob0", "knob1"};
    config.messageStringId = "message";
    slot.Configure(config);
    ASSERT_TRUE(slot.Connect(connect));
    Audio::Plugin::CParamObjects& params = Processor().GetParams();
    ASSERT_GE(params.GetCount(), 3);
    const auto touch = [&](int index)
    {
        Audio::Plugin::CParamObject& param = params.GetAt(index);
        param.Capture();
        param.SetValue(param.GetValue() > 0.5 ? 0.25 : 0.75);
        param.Release();
        Pump();
    };
    const auto rows = [&]
    {
        std::vector<std::vector<int>> result;
        for (const auto& mapping :
             Runtime::GetConstInterfaceAs<Audio::PluginHost::CParamsMappingTable>(&map.GetValue())->GetMap())
        {
            result.emplace_back();
            for (const auto& record : mapping.params)
                result.back().push_back(record.paramIndex);
        }
        return result;
    };

    touch(0);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{}, {}})) << "learn mode is off";
    slot.ToggleLearnMode();
    ASSERT_TRUE(slot.IsLearnModeOn());
    touch(2);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2}, {}}));
    touch(2);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2}, {}})) << "assigned once, then disarmed";
    touch(0);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2}, {0}}));
    message.SetValue("");
    touch(1);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2}, {0}}));
    EXPECT_STREQ(message.GetValue(), "Mapping failed: no control available.");
    message.SetValue("");
    touch(1);
    EXPECT_STREQ(message.GetValue(), "Mapping failed: no control available.") << "still armed";

    slot.ToggleLearnMode();
    EXPECT_FALSE(slot.IsLearnModeOn());
    map.SetValue(Audio::PluginHost::CParamsMappingTable(2));
    Pump();
    touch(1);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{}, {}}));
    slot.Disconnect();
}

// A mapped parameter: its label and enabled flag are set when the mapping is
// built; the plug-in's gestures (and only the values inside them) move the
// control within the record's range; clearing the assignments resets the label
// and the enabled flag.
TEST_F(SlotOptions, AMappedParameterMirrorsThePluginsGesturesOntoItsControl)
{
    slot.Disconnect();
    Audio::PluginHost::CParamsMappingTable table(1);
    table.GetMap()[0].AddParam(config.mappingIndex, 1);
    table.GetMap()[0].params[0].min = 0.25;
    table.GetMap()[0].params[0].max = 0.75;
    map.SetValue(table);
    knob0.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 100.0, 0.0, "Knob"));
    enabled0.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(0, 0.0, 1.0, 0.0, "On"));
    label0.GetWritableInfo().SetDefault("Control 1");
    label0.SetValue("Control 1");
    Add("map", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&map));
    Add("knob0", &knob0);
    Add("enabled0", &enabled0);
    model.AddObject("label0", static_cast<DataModel::Objects::ICaptureString*>(&label0), nullptr, 0);
    config.paramMappingPropertyId = "map";
    config.mappingParametersIds = {"knob0"};
    config.mappingNamesStringsIds = {"label0"};
    config.mappingEnabledParamIds = {"enabled0"};
    slot.Configure(config);
    ASSERT_TRUE(slot.Connect(connect));
    Pump();
    Audio::Plugin::CParamObject& param = Processor().GetParams().GetAt(1);
    EXPECT_EQ(enabled0.GetValue(), 1.0);
    EXPECT_NE(std::string(label0.GetValue()), "Control 1") << "the label shows the parameter's name";
    EXPECT_EQ(std::string(label0.GetValue()), std::string(param.GetInfo().GetName()));

    const auto at = [&](double position) { return param.GetInfo().GetPositionMapper().PositionToValue(position); };
    const double before = knob0.GetValue();
    param.SetValue(at(0.6));
    Pump();
    EXPECT_EQ(knob0.GetValue(), before) << "outside a gesture nothing is mirrored";

    struct SCase
    {
        double position; // of the plug-in parameter
        double knob;     // the control's value
    };
    const SCase cases[] = {{0.5, 50.0}, {0.25, 0.0}, {0.625, 75.0}, {0.9, 100.0}, {0.1, 0.0}};
    param.Capture();
    Pump();
    EXPECT_TRUE(knob0.IsCaptured()) << "the plug-in's gesture is the control's";
    for (const SCase& c : cases)
    {
        param.SetValue(at(c.position));
        Pump();
        EXPECT_NEAR(knob0.GetValue(), c.knob, 1e-6) << c.position;
    }
    param.Release();
    Pump();
    EXPECT_FALSE(knob0.IsCaptured());

    slot.OnAssignParameter(-1);
    Pump();
    EXPECT_STREQ(label0.GetValue(), "Control 1");
    EXPECT_EQ(enabled0.GetValue(), 0.0);
    param.Capture();
    param.SetValue(at(0.5));
    param.Release();
    Pump();
    EXPECT_NEAR(knob0.GetValue(), 0.0, 1e-6) << "an unmapped control stays where it was";
    slot.Disconnect();
}

TEST_F(SlotOptions, ASecondRenameReplacesTheOpenFieldAndEachEditIsOneGesture)
{
    CCountingCommand nameGestures;
    customName.GetCaptureEvent().Connect(&nameGestures);
    slot.SetMenuPosition({220, 180});
    DataModel::GUIWidgets::CGUISysStringFineEditDialog* outer = nullptr;
    const DataModel::GUIWidgets::CGUISysStringFineEditDialog* inner = nullptr;
    bool outerGoneInside = false;
    Inside(
        [&]
        {
            outer = slot.GetRenameWindow();
            // Rename... chosen again while the first field is open.
            Inside(
                [&]
                {
                    inner = slot.GetRenameWindow();
                    Testing::TypeText("Lead");
                    Press(VK_RETURN);
                });
            slot.RenamePlugin();
            outerGoneInside = outer != nullptr && !outer->IsCreated();
        });
    slot.RenamePlugin();
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    EXPECT_TRUE(outerGoneInside) << "the first field's window goes when the second opens";
    EXPECT_EQ(slot.GetRenameWindow(), inner);
    EXPECT_STREQ(customName.GetValue(), "Lead");
    EXPECT_GE(nameGestures.GetCount(), 2) << "each field holds a gesture while it is open";
    EXPECT_FALSE(customName.IsCaptured()) << "and ends it when it goes";
    EXPECT_STREQ(name.GetValue(), "Lead");
    customName.GetCaptureEvent().Disconnect(&nameGestures);
}

} // namespace
