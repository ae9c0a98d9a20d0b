// The plug-in slot's option commands on the memory backend, with the test gain
// effect in the slot: MIDI routes in the shared table, oversampling pairs,
// bypass, undo tracking, suspension on silence, the audio I/O window and the
// slot's removal, each change one gesture on its property; and the entries the
// context menu shows for them, as data and as native menus.

#include "tests/hosting/slot/SlotOptionsFixture.h"

namespace
{
using namespace Orvel::Tests::SlotOptionsTest;

// Each test drives the slot through its public commands or the entries of its menu and then reads
// the result back from the shared properties, so a command is judged by the value it leaves and by
// the number of gestures it took. Entries are gathered as data first, found by their caption path
// and run, and the native menus are compared with that same data. The tests share the fixture's
// slot, properties and gesture counter, and so reset the counter, or note its count, just before
// the command they measure. Several tables of cases run against one slot without a reset between
// rows, so the order of those rows matters.
TEST_F(SlotOptions, MIDIRoutesChangeTheSharedTableOnceOrNotAtAll)
{
    using Spec = CLoadAudioPluginAction::MIDIInSpec;
    // The slot under test is the pair 1, 2 in a route: as destination for MIDI input, as source
    // for MIDI output. This route and the next one belong to slot 3 and must survive every
    // command.
    const Route otherSlot(0, 0, 1, 3, 0);
    const Route toOtherPort(1, 3, 0, 1, 0);
    struct SCase
    {
        const char* name;
        std::vector<Route> before;
        std::function<void(CLoadAudioPluginAction&)> command;
        std::vector<Route> after;
    };
    // In a spec, port -1 means all ports and channel 0 all channels. Adding {-1, 0} with three
    // input ports gives ports 0, 1 and 2 one route each into slot 2. Removing with {-1, 0} also
    // takes the route on channel 3, so channel 0 matches any channel there. The expected tables
    // are in ascending order, because Routes() reports them so, whatever order they were set in.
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
        // Read back rather than taken from the case, so that both sides of the later comparison
        // have the order Routes() gives.
        const std::vector<Route> before = Routes();
        gestures.Reset();
        c.command(slot);
        EXPECT_EQ(Routes(), c.after);
        // A command that leaves the table as it was, such as adding routes that all exist or
        // removing one that does not, must not open a gesture at all.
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
    // Channels are numbered from 1 in the menu, since 0 in a route stands for all of them. Only In
    // A gets the list with channel 3 checked; In B and In C share the unchecked one.
    for (int c = 1; c <= 16; ++c)
    {
        channels0 += "    Channel " + std::to_string(c) + (c == 3 ? " [x]" : "") + "\n";
        channels1 += "    Channel " + std::to_string(c) + "\n";
    }
    // A port is checked when any route joins it to the slot, and its None when there is none. In
    // B's route on channel 0 checks All Channels and leaves the sixteen single channels unchecked.
    EXPECT_EQ(RenderItems(items), "MIDI Input [x]\n"
                                  "  None\n"
                                  "  All Inputs\n"
                                  "  ---\n"
                                  "  In A [x]\n"
                                  "    None\n"
                                  "    All Channels\n"
                                  "    ---\n" +
                                      channels0 +
                                      "  In B [x]\n"
                                      "    None\n"
                                      "    All Channels [x]\n"
                                      "    ---\n" +
                                      channels1 +
                                      "  In C\n"
                                      "    None [x]\n"
                                      "    All Channels\n"
                                      "    ---\n" +
                                      channels1 +
                                      "MIDI Output [x]\n"
                                      "  None\n"
                                      "  All Outputs\n"
                                      "  ---\n"
                                      "  Out A\n"
                                      "  Out B [x]\n");

    // A checked channel item removes its route, an unchecked one adds it; a
    // routed output port item removes the route.
    Run(FindItem(items, {"MIDI Input", "In A", "Channel 3"}));
    Run(FindItem(items, {"MIDI Input", "In C", "Channel 9"}));
    Run(FindItem(items, {"MIDI Output", "Out B"}));
    // Channel 3 of port 0 and the output route to port 1 are gone, and channel 9 of port 2 is new.
    // The routes of slot 4 and port 7, which the menu does not show, stay untouched.
    EXPECT_EQ(Routes(), (std::vector<Route>{{0, 0, 1, 4, 0}, {0, 1, 1, 2, 0}, {0, 2, 1, 2, 9}, {0, 7, 1, 2, 0}}));

    // The native menus show the same tree.
    GUI::CPopupMenu popup;
    // The entries are fetched again because the commands above changed the table; the marks in the
    // earlier list are those of the old routes.
    slot.AppendOptionItems(popup, slot.GetMIDIRoutingItems());
    EXPECT_EQ(RenderNative(popup.GetHandle()), RenderItems(slot.GetMIDIRoutingItems()));
}

TEST_F(SlotOptions, OversamplingEntriesAndTheirCommandsKeepThePairsOtherMember)
{
    gestures.Reset();
    slot.SetRealtimeOversamplingRatio(2.0);
    EXPECT_EQ(gestures.GetCount(), 1);
    const std::vector<Item> items = slot.GetOversamplingItems();
    // The rates are the ratio times 44100 Hz, so 2x gives 88200 and 16x gives 705600. The offline
    // entries that follow the real-time setting show its current rate and quality in their
    // captions.
    EXPECT_EQ(RenderItems(items), "Oversampling (Realtime) [x]\n"
                                  "  None (44100 Hz)\n"
                                  "  2x (88200 Hz) [x]\n"
                                  "  4x (176400 Hz)\n"
                                  "  8x (352800 Hz)\n"
                                  "  16x (705600 Hz)\n"
                                  "  ---\n"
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
                                  "  ---\n"
                                  "  Same As Reatime (Normal) [x]\n"
                                  "  Fast Oversampling\n"
                                  "  Normal Quality\n"
                                  "  Best Quality\n");

    // The four numbers are the whole value expected after the entry has run, not just the member
    // it changes. An offline ratio of 0.0 or an offline quality of -1 means the same as real-time.
    struct SCase
    {
        std::vector<std::string> path;
        double ratio;
        int quality;
        double offlineRatio;
        int offlineQuality;
    };
    // The rows build on each other and on the ratio 2.0 set above. The third sets the offline
    // ratio to 8.0, the fourth changes only the offline quality to 0, and the fifth returns the
    // ratio to 0.0 while that quality stays 0.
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
        // The entries come from the list made at ratio 2.0, which is why the last path still says
        // 88200 Hz although the real-time ratio is 4.0 by then.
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
    // The entry is recognised by its number, -1, the same value the offline quality has while it
    // follows the real-time one.
    EXPECT_EQ(same->number, -1);
}

TEST_F(SlotOptions, BypassTrackUndoAndSuspendOnSilenceToggleAndReturn)
{
    // A processor that reports bypassed is un-bypassed, its parameter written 0.
    Processor().SetBypass(true);
    // The parameter starts at 1 so that the 0 written by the toggle can be told from a value that
    // was never touched.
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
    // The starting state is read, not assumed; the checks below hold whether tracking begins on or
    // off.
    const bool first = slot.IsTrackingUndo();
    slot.ToggleTrackUndo();
    EXPECT_NE(slot.IsTrackingUndo(), first);
    EXPECT_EQ(trackUndo.GetValue(), first ? 0.0 : 1.0);
    slot.ToggleTrackUndo();
    EXPECT_EQ(slot.IsTrackingUndo(), first);
    EXPECT_EQ(trackUndo.GetValue(), first ? 1.0 : 0.0);
    EXPECT_EQ(trackGestures.GetCount(), 2);
    // The counter is a local object, so the event must let go of it before the test ends.
    trackUndo.GetCaptureEvent().Disconnect(&trackGestures);

    // This is a copy taken now, so the checks after each toggle ask for the marks again.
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
    // 0.875 is exact in binary, so the value can be compared for equality after its way through
    // the saved state.
    Processor().GetParams().GetAt(1).SetValue(0.875);
    // Kept only to compare addresses; it is not dereferenced after the toggle, when the holder has
    // been replaced.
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
    // The first case leaves one input, which the other two start from. The second cancels, and the
    // third confirms a map equal to the present one. An empty custom name makes the title fall
    // back to the plug-in's name.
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
        // The callback is handed over before EditAudioIO is called and has run by the time that
        // call returns. It must close the window itself, by OK or Cancel, and it reports back
        // through the captured locals.
        Inside(
            [&]
            {
                auto* window = dynamic_cast<CAudioPluginIOWindow*>(
                    GUI::GetWindowBaseFromWindow(Testing::FindWindowByTitle(c.title)));
                found = window != nullptr;
                if (!found)
                    return;
                window->GetInputsCountParam().SetValue(1.0);
                // One entry of the menu is not a channel, so seven entries mean six channels on
                // offer.
                offered = window->GetInputChannelMenu(0).GetItemCount() - 1;
                (c.confirm ? window->GetOkButton() : window->GetCancelButton()).Click();
            });
        gestures.Reset();
        slot.EditAudioIO();
        ASSERT_TRUE(found);
        EXPECT_EQ(offered, 6) << "the larger of the connected input and output counts";
        // Confirming costs a gesture only if the map differs: one in the first case if the slot
        // did not already have a single input, none in the third, where it does.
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
    // A name has to be there first, or its clearing could not be seen.
    customName.SetValue("Lead");
    CCountingCommand nameGestures;
    customName.GetCaptureEvent().Connect(&nameGestures);
    // The counter is not reset here, so the removal is measured as the difference from this count.
    const int before = gestures.GetCount();
    slot.RemovePlugin();
    customName.GetCaptureEvent().Disconnect(&nameGestures);
    EXPECT_STREQ(customName.GetValue(), "");
    EXPECT_EQ(nameGestures.GetCount(), 0);
    EXPECT_EQ(gestures.GetCount(), before + 1) << "the property's one gesture";
    // The cast gives null because the property no longer holds a plug-in value, which is how an
    // empty slot is stored.
    EXPECT_EQ(Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&plugin.GetValue()), nullptr);
    EXPECT_EQ(slot.GetPlugin(), nullptr);
}

} // namespace
