/*
 * Builds plug-ins around a small test core and drives them as a host would: parameters are set,
 * blocks are run, and the tests compare what reached the core with what came back through streams,
 * parameters and events. Most tests get their plug-in from the fixture's Make, which also points
 * the fixture's `core` at the core of the plug-in made last, so a test with two plug-ins has to
 * keep hold of the earlier core itself. Init comes before the blocks. Where the watchdog or a
 * worker acts on its own thread, the tests wait with a time limit and read the core's fields under
 * the process lock.
 */
#include "tests/plugin/PluginFromCoreFixture.h"

#include "datamodel/processing/ProcessingWake.h"

#include <algorithm>
#include <functional>
#include <future>

using namespace Orvel::Tests::PluginFromCore;
using namespace std::chrono_literals;

namespace
{

TEST_F(PluginFromCoreTest, ACoreBecomesAPluginWithBypassInputsAndOutputs)
{
    // Three core inputs and two outputs give 1 + 3 + 2 = 6 host parameters. The bypass takes index
    // 0, so core input n sits at n + 1 and the outputs follow from index 4.
    auto plugin = Make(3, 2);
    EXPECT_STREQ(plugin->GetFormatName(), "Built-In");
    CParamObjects& params = plugin->GetParams();
    ASSERT_EQ(params.GetCount(), 6);
    const char* names[] = {"Bypass", "Gain", "In1", "In2", "Out0", "Out1"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(params.GetAt(i).GetInfo().GetName(), names[i]) << i;

    const auto& bypass = params.GetAt(0).GetInfo();
    EXPECT_EQ(bypass.GetType(), 0);
    EXPECT_EQ(bypass.GetMin(), 0.0);
    EXPECT_EQ(bypass.GetMax(), 1.0);
    EXPECT_EQ(bypass.GetDefault(), 0.0);
    // The text comes back as an array the caller owns, hence the array form of unique_ptr.
    std::unique_ptr<const char[]> off(params.GetAt(0).GetValueText());
    EXPECT_STREQ(off.get(), "Off");
    auto* metadata = dynamic_cast<const Orvel::DataModel::Objects::CMTSharedMetadata*>(bypass.GetUserData());
    ASSERT_NE(metadata, nullptr);
    auto* locked = Orvel::Runtime::GetInterfaceAs<Orvel::DataModel::Objects::IConstCaptureParam>(
        metadata->GetItems().GetObject("locked"));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetValue(), 1.0) << "preset loads leave the bypass alone";

    // Four input settings match the bypass plus three core inputs, so the bypass can be driven by
    // a controller too; the two outputs are counted apart.
    EXPECT_EQ(plugin->GetModel().GetMIDIController().GetInputCCSettings().GetCount(), 4);
    EXPECT_EQ(plugin->GetModel().GetMIDIController().GetOutputCCSettings().GetCount(), 2);
    EXPECT_STREQ(plugin->GetModel().GetMIDIControllerInfo().GetName(), "MIDIController");

    // Index bounds: outside 0..5 nothing changes.
    for (int index : {-1, 6, 1000})
        plugin->SetParamValue(index, 5.0);
    // The inputs at 1 to 3 hold their default of 1.0, the bypass and the outputs 0.0. Had -1 been
    // clamped to 0 or 6 to 5, a 5.0 or another changed value would show up here.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(params.GetAt(i).GetValue(), i >= 1 && i <= 3 ? 1.0 : 0.0) << i;
    // Inputs come before outputs in the host's list, so index 2 means the same parameter there and
    // in the list of inputs.
    plugin->SetParamValue(2, 5.0);
    EXPECT_EQ(plugin->GetInputParams().GetAt(2).GetValue(), 5.0);
}

TEST_F(PluginFromCoreTest, AdaptersDoNotEchoValuesTheHostSets)
{
    auto plugin = Make();
    // The two counters listen to the same parameter through its two faces: the host's list and the
    // model's list of inputs. A change made on one side has to be heard on the other without
    // returning to its sender.
    CCount host, model;
    plugin->GetParams().GetAt(1).GetValueChangedEvent().AddListener(&host);
    plugin->GetInputParams().GetAt(1).GetValueChangedEvent().AddListener(&model);

    plugin->SetParamValue(1, 4.0);
    EXPECT_EQ(host.count, 0) << "the host is not told of its own change";
    EXPECT_EQ(model.count, 1) << "the model's listeners are";
    plugin->GetInputParams().GetAt(1).SetValue(6.0); // a GUI edit
    EXPECT_EQ(host.count, 1);
    EXPECT_EQ(model.count, 2);
    EXPECT_EQ(plugin->GetParams().GetAt(1).GetValue(), 6.0);

    // Both counters are declared after the plug-in and so are destroyed before it; disconnecting
    // keeps the events from holding listeners that are gone.
    plugin->GetParams().GetAt(1).GetValueChangedEvent().Disconnect(&host);
    plugin->GetInputParams().GetAt(1).GetValueChangedEvent().Disconnect(&model);
}

TEST_F(PluginFromCoreTest, BypassFiresOnceAndReachesTheBypassManager)
{
    auto plugin = Make();
    plugin->Init(kRate, Init(64));
    CCount changed;
    plugin->GetBypassChangedEvent()->AddListener(&changed);
    struct Step
    {
        double value;
        bool bypassed;
        int events;
    };
    // The steps build on each other. The bypass is on strictly above one half: 0.6 switches it on
    // (event 1), 0.7 changes the value but not the state, 0.5 switches it off (event 2) and 1.0
    // switches it on again (event 3).
    const Step steps[] = {{0.6, true, 1}, {0.7, true, 1}, {0.5, false, 2}, {1.0, true, 3}};
    for (const Step& step : steps)
    {
        plugin->GetInputParams().GetAt(0).SetValue(step.value);
        EXPECT_EQ(plugin->IsBypassed(), step.bypassed) << step.value;
        EXPECT_EQ(changed.count, step.events) << step.value;
    }
    // The last step left the bypass on, so this call is a real switch: it writes 0.0 back to the
    // parameter and fires event 4. The repeat below finds nothing to change and fires none.
    plugin->SetBypass(false);
    EXPECT_EQ(plugin->GetInputParams().GetAt(0).GetValue(), 0.0);
    EXPECT_EQ(changed.count, 4);
    plugin->SetBypass(false);
    EXPECT_EQ(changed.count, 4);

    // The bypass manager is asked after a block has run, so the test does not require it to follow
    // the switch any sooner.
    plugin->SetBypass(true);
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(*plugin, &in, &out, 64);
    EXPECT_TRUE(plugin->GetModel().GetBridge().GetBypassManager().IsBypassed());
    // A null result means no core input has changes to hand over, although the bypass parameter
    // has just moved.
    EXPECT_EQ(plugin->GetModel().GetBridge().PrepareCoreInputs(64), nullptr) << "Bypass is no core parameter";
    plugin->GetBypassChangedEvent()->Disconnect(&changed);
}

TEST_F(PluginFromCoreTest, HostStreamsMapOntoTheCoreChannels)
{
    // `announcedOut` goes to Init and `hostOut` is what the block really brings. The two may
    // differ, and the mapping has to go by the channels that are there.
    struct Case
    {
        const char* what;
        int hostIn, hostOut, announcedOut;
        float level;
        bool silentPath;
    };
    const Case cases[] = {
        {"mono host into a stereo core", 1, 2, -1, 0.5f, false},
        {"one output announced and brought", 2, 1, 1, 0.5f, false},
        {"fewer outputs brought than announced", 2, 1, -1, 0.5f, false},
        {"no host outputs", 2, 0, -1, 0.5f, false},
        {"inputs below 1e-10 take the silent path", 2, 2, -1, 0.5e-10f, true},
        {"an input at 1e-9 is processed", 2, 2, -1, 1e-9f, false},
        {"no host inputs", 0, 2, -1, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case has its own plug-in, so the core's counters start from zero.
        auto plugin = Make(1, 0, 2, 2);
        plugin->Init(kRate, Init(64, c.announcedOut));
        // The outputs start at 9.0, a value no case expects, so a channel that was left unwritten
        // cannot pass for a copied level or for silence.
        CHostStreams in(c.hostIn, 64, c.level), out(c.hostOut, 64, 9.0f);
        Run(*plugin, c.hostIn > 0 ? &in : nullptr, &out, 64);
        // Exactly one of the two counters moves. A level of 0.5e-10 lies below the 1e-10 limit and
        // gives silentCount 1 and processCount 0; 1e-9 lies above it and gives the reverse.
        EXPECT_EQ(core->silentCount, c.silentPath ? 1 : 0);
        EXPECT_EQ(core->processCount, c.silentPath ? 0 : 1);
        if (!c.silentPath && c.hostOut > 0)
        {
            // Gain 1, no latency: the core copies its first input to the first output.
            EXPECT_FLOAT_EQ(out.streams.GetAt(0).GetConstBuffer()[10], c.level);
            if (c.hostOut > 1)
            {
                EXPECT_FLOAT_EQ(out.streams.GetAt(1).GetConstBuffer()[10], c.hostIn > 1 ? c.level : 0.0f)
                    << "a missing input reads silence";
            }
        }
    }
}

// A core at rest (silent input, nothing produced) is not called again until
// something happens that could change what it produces; meanwhile its outputs
// are cleared as the core itself clears them.
TEST_F(PluginFromCoreTest, ACoreAtRestIsSkippedUntilSomethingCouldChangeItsOutput)
{
    CMIDIEvent note;
    note.GetData()[0] = 0x90;
    note.GetData()[1] = 60;
    note.GetData()[2] = 100;
    Orvel::Audio::MIDI::CMIDIEventCollection events(1, &note);
    // `happen` runs between the second and the third block. It gets the block by reference so that
    // a case can alter the third block itself, as the MIDI and offline cases do.
    struct Case
    {
        const char* what;
        std::function<void(CAudioPluginFromCore& plugin, CAudioPluginFromCore& other, CAudioProcessData& block)>
            happen;
        bool reachesTheCore;
    };
    const Case cases[] = {
        {"nothing", [](auto&, auto&, auto&) {}, false},
        {"its own parameter changes", [](auto& plugin, auto&, auto&) { plugin.SetParamValue(1, 2.0); }, true},
        {"a parameter of another plug-in of the process changes",
         [](auto&, auto& other, auto&) { other.SetParamValue(1, 3.0); }, true},
        {"a MIDI event comes", [&](auto&, auto&, auto& block) { block.midiInput = &events; }, true},
        {"MIDI is queued for a later block",
         [&](auto& plugin, auto&, auto&) {
             // With blocks of 64 samples a time of 200 lies beyond the next block, yet that block
             // must already reach the core: an event still waiting is enough to end the rest.
             note.SetTime(200.0);
             plugin.GetModel().GetQueuedMIDITarget().AddEvent(note);
         },
         true},
        {"its bypass is switched", [](auto& plugin, auto&, auto&) { plugin.SetBypass(true); }, true},
        {"it is reset", [](auto& plugin, auto&, auto&) { plugin.Reset(); }, true},
        {"the block is offline", [](auto&, auto&, auto& block) { block.offline = true; }, true},
        {"a core state was loaded", [](auto& plugin, auto&, auto&) { plugin.GetModel().SetCoreStateLoaded(); },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The note is shared by all cases and one of them moves it to 200; setting it back keeps
        // the cases independent of their order.
        note.SetTime(0.0);
        // The order matters: `other` is made first so that `core` belongs to the plug-in under
        // test when `rested` is bound to it below.
        auto other = Make(2, 0, 2, 2);
        other->Init(kRate, Init(64));
        auto plugin = Make(2, 0, 2, 2);
        CBlockCore& rested = *core;
        plugin->Init(kRate, Init(64));
        CHostStreams in(2, 64, 0.0f), out(2, 64, 9.0f);
        CAudioProcessData block;
        block.inputs = &in.streams;
        block.outputs = &out.streams;
        block.sampleCount = 64;
        // Adds up both paths, since the question is whether the core was called at all and not by
        // which path.
        const auto calls = [&] { return rested.silentCount + rested.processCount; };

        // The first block reaches the core although it is silent. Only after the core has been
        // seen to produce nothing can it be left out.
        plugin->Process(block); // the core produces nothing from it
        ASSERT_EQ(calls(), 1);
        // Refills the outputs, which the first block has cleared; otherwise the check on the
        // skipped block would pass even if nobody touched them.
        for (int channel = 0; channel < 2; ++channel)
            std::fill_n(out.streams.GetVector()[channel].GetBuffer(), 64, 9.0f);
        plugin->Process(block);
        ASSERT_EQ(calls(), 1) << "a second such block is not handed to the core";
        EXPECT_TRUE(out.streams.GetAt(0).IsSilent());
        EXPECT_EQ(out.streams.GetAt(1).GetConstBuffer()[63], 0.0f) << "the outputs are cleared all the same";

        c.happen(*plugin, *other, block);
        plugin->Process(block);
        // One call was made before the event, so 2 means the third block woke the core and 1 that
        // it was skipped as well.
        EXPECT_EQ(calls(), c.reachesTheCore ? 2 : 1);
    }
}

// Signal at the input is always processed, and silence after it reaches the core
// for as long as the core still produces something.
TEST_F(PluginFromCoreTest, SilenceAfterSignalReachesTheCoreUntilItProducesNothing)
{
    auto plugin = Make(2, 0, 2, 2);
    core->SetTailLength(160); // rings on for 2.5 blocks of silence
    plugin->Init(kRate, Init(64));
    CHostStreams loud(2, 64, 0.5f), quiet(2, 64, 0.0f), out(2, 64, 0.0f);
    for (int block = 0; block < 3; ++block)
        Run(*plugin, &loud, &out, 64);
    EXPECT_EQ(core->processCount, 3);
    int produced = 0;
    for (int block = 0; block < 8; ++block)
    {
        Run(*plugin, &quiet, &out, 64);
        if (!out.streams.GetAt(0).IsSilent())
            ++produced;
    }
    // The tail of 160 samples fills silent blocks one and two (128 samples) and half of the third,
    // which makes three blocks with output.
    EXPECT_EQ(produced, 3) << "the ring is heard to its end";
    // The fourth silent block is still handed over, because only its empty result shows that the
    // tail is over. Blocks five to eight are skipped, so the count stays at 4.
    EXPECT_EQ(core->silentCount, 4) << "every block with output, then the one that produced nothing";
    Run(*plugin, &loud, &out, 64);
    EXPECT_EQ(core->processCount, 4) << "signal ends the rest at once";
    EXPECT_FLOAT_EQ(out.streams.GetAt(0).GetConstBuffer()[10], 0.5f);
}

TEST_F(PluginFromCoreTest, SlopeLimitedChangesReachTheCoreThroughTheBlock)
{
    auto plugin = Make(1, 0);
    // The limit of 100.0 is in units per second; the core gets it per sample, which is why the
    // check below divides it by kRate.
    auto* metadata = new Orvel::DataModel::Objects::CMTSharedMetadata;
    metadata->AddParam("max_slope", CParamInfo(2, 0.0, 1000.0, 100.0, "max_slope"));
    // The parameter list hands out its info as const, so the cast is needed to attach metadata to
    // a core that is already built into the plug-in.
    const_cast<CParamInfo&>(dynamic_cast<const CParamInfo&>(core->GetInputParams().GetAt(0)))
        .AttachUserData(metadata, true);
    plugin->Init(kRate, Init(64));
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    // Runs one block at the default of 1.0, which gives the ramp a settled starting point.
    Run(*plugin, &in, &out, 64);

    plugin->SetParamValue(1, 3.0);
    Run(*plugin, &in, &out, 64);
    EXPECT_NEAR(core->firstSlope, 100.0 / kRate, 1e-12);
    // After one block the value has moved by 64 samples' worth of slope. At a rate of 48000, for
    // example, that is 64 * 100 / 48000 = 0.133, so the core would hold about 1.133 instead of
    // 3.0.
    EXPECT_NEAR(core->received.params[0], 1.0 + 64 * 100.0 / kRate, 1e-9);
    // The way from 1.0 to 3.0 takes 2 / 100 = 0.02 seconds, or 960 samples at 48000. The 41 blocks
    // since the change bring 2624 samples, leaving room for higher rates.
    for (int block = 0; block < 40; ++block)
        Run(*plugin, &in, &out, 64);
    // The comparison is exact on purpose: adding up steps would leave a rounding error, so the
    // ramp has to finish on the target value itself.
    EXPECT_EQ(core->received.params[0], 3.0) << "the ramp ends on its target";
}

// The core renders each block as the host says, whatever Init said.
TEST_F(PluginFromCoreTest, TheCoreSeesEachBlocksOfflineFlag)
{
    struct SCase
    {
        bool initOffline;
        bool blockOffline;
    };
    // The two mixed pairs carry the test: a core that went by the flag given to Init would fail
    // both, while the equal pairs would pass either way.
    const SCase cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const SCase& c : cases)
    {
        auto plugin = Make();
        CAudioInitSettings settings = Init(64);
        settings.offline = c.initOffline;
        plugin->Init(kRate, settings);
        CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
        Run(*plugin, &in, &out, 64, c.blockOffline);
        EXPECT_EQ(core->seenOffline, c.blockOffline ? 1 : 0) << c.initOffline << " " << c.blockOffline;
    }
}

TEST_F(PluginFromCoreTest, QueuedMIDIArrivesInTheBlockItFallsIn)
{
    auto plugin = Make();
    plugin->Init(kRate, Init(512));
    CMIDIEvent event;
    event.GetData()[0] = 0x90;
    event.GetData()[1] = 60;
    event.GetData()[2] = 100;
    // Queued before the first block, the event counts from that block's start. Samples 0 to 511 do
    // not contain 600; the second block does, at 600 - 512 = 88.
    event.SetTime(600);
    plugin->GetModel().GetQueuedMIDITarget().AddEvent(event);
    CHostStreams in(2, 512, 0.5f), out(2, 512, 0.0f);
    // The third block is there to show that the event is not delivered again.
    for (int block = 0; block < 3; ++block)
        Run(*plugin, &in, &out, 512);
    ASSERT_EQ(core->eventTimes.size(), 1u) << "delivered once";
    EXPECT_EQ(core->eventTimes[0], 88.0);
    EXPECT_EQ(core->processCount, 3);
    // The core queues into the model's buffer, unless the host keeps a queue of its own.
    EXPECT_EQ(core->seenDelayed, &plugin->GetModel().GetQueuedMIDITarget());
    Orvel::Audio::MIDI::CDummyMidiTarget hostQueue;
    CAudioProcessData block;
    block.inputs = &in.streams;
    block.outputs = &out.streams;
    block.sampleCount = 512;
    // A queue brought by the block takes the place of the model's own for that block, and the core
    // must see the host's object itself.
    block.delayedMidiInput = &hostQueue;
    plugin->Process(block);
    EXPECT_EQ(core->seenDelayed, &hostQueue);
}

TEST_F(PluginFromCoreTest, TheLastMIDIMessageIsPublishedEveryTime)
{
    auto plugin = Make();
    plugin->Init(kRate, Init(64));
    CCount sets;
    // Listens for the message being set, not for a changed value; a listener for changes could
    // miss the second, identical message.
    plugin->GetModel().GetMIDIController().GetLastMIDIMessage().GetSetEvent().AddListener(&sets);
    CMIDIEvent cc;
    // A control change on the third channel (channels count from 0 in the low four bits),
    // controller 7, value 64.
    cc.GetData()[0] = 0xB2;
    cc.GetData()[1] = 7;
    cc.GetData()[2] = 64;
    Orvel::Audio::MIDI::CMIDIEventCollection events(1, &cc);
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    for (int block = 0; block < 2; ++block)
    {
        CAudioProcessData data;
        data.inputs = &in.streams;
        data.outputs = &out.streams;
        data.sampleCount = 64;
        data.midiInput = &events;
        plugin->Process(data);
    }
    EXPECT_EQ(sets.count, 2) << "the same message twice is heard twice (MIDI learn)";
    EXPECT_EQ(plugin->GetModel().GetMIDIController().GetLastMIDIMessage().GetMessage().GetData()[1], 7);
    plugin->GetModel().GetMIDIController().GetLastMIDIMessage().GetSetEvent().Disconnect(&sets);
}

TEST_F(PluginFromCoreTest, TheIdleWatchdogKeepsInputsAndOutputsMovingWithoutBlocks)
{
    auto plugin = Make(1, 1);
    plugin->Init(kRate, Init(64));
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(*plugin, &in, &out, 64);
    // Taken once the last block has returned. From here the watchdog may take over no earlier than
    // the 1400 ms checked below; the 20 seconds only bound the wait on a slow machine.
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return !plugin->GetModel().GetBridge().IsProcessingRunning(); }, 20000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1400));

    // The watchdog runs the core on another thread by now, so the counter is read under the
    // process lock, as are the core's other fields below.
    const int updates = UnderProcessLock(*plugin, [&] { return core->updateCount; });
    // Without blocks only the watchdog's ticks can bring the change to the core.
    plugin->SetParamValue(1, 7.0);
    // Waiting for the update count to pass the value noted before the change shows that a tick
    // came after it; checking the received value straight away could be too early.
    ASSERT_TRUE(WaitFor(
        [&] { return UnderProcessLock(*plugin, [&] { return core->updateCount > updates; }); }, 20000ms));
    EXPECT_EQ(UnderProcessLock(*plugin, [&] { return core->received.params[0]; }), 7.0);

    // An output the core moved by itself, as a background job does, and announced.
    UnderProcessLock(*plugin,
                     [&]
                     {
                         core->SetOutputParam(0, 0.25);
                         return 0;
                     });
    // Announced after the value is in place, so whoever reacts to the announcement finds 0.25 and
    // not the old value.
    Orvel::Audio::DSP::NoteOutputsPublished();
    EXPECT_TRUE(WaitFor(
        [&] {
            return UnderProcessLock(*plugin,
                                    [&] { return plugin->GetOutputParams().GetAt(0).GetValue() == 0.25; });
        },
        20000ms))
        << "outputs keep updating";
    plugin->Start();
    EXPECT_TRUE(plugin->GetModel().GetBridge().IsProcessingRunning()) << "a restart hands processing back";
    Run(*plugin, &in, &out, 64);
}

// While a host's blocks leave the core at rest, a stop of the host would leave
// nothing moving: the watchdog rests with them instead of looking for their end,
// a block that runs the core wakes it, and a change made after a stop at rest
// still reaches the core.
TEST_F(PluginFromCoreTest, TheWatchdogRestsWhileBlocksRestAndWakesWhenOneRunsTheCore)
{
    auto plugin = Make(1, 1);
    plugin->Init(kRate, Init(64));
    CCoreProcessingBridge& bridge = plugin->GetModel().GetBridge();
    CHostStreams quiet(2, 64, 0.0f), loud(2, 64, 0.5f), out(2, 64, 0.0f);
    const auto restWithBlocks = [&]
    {
        // Feeds silent blocks until the watchdog rests. Both conditions are needed: processing
        // must still belong to the host, or the watchdog would have taken over rather than come to
        // rest.
        return WaitFor(
            [&]
            {
                // A stall of this thread past the take-over time looks like a stopped
                // host to the watchdog: processing is handed back then.
                if (!bridge.IsProcessingRunning())
                    plugin->Start();
                Run(*plugin, &quiet, &out, 64);
                return bridge.IsIdleWatchdogResting() && bridge.IsProcessingRunning();
            },
            20000ms);
    };

    ASSERT_TRUE(restWithBlocks()) << "the watchdog kept looking while every block rested";
    // This is the last block before the pause. Its signal runs the core, so the watchdog has to
    // look for the end of the blocks again, and only it can end the running state.
    Run(*plugin, &loud, &out, 64);
    EXPECT_TRUE(WaitFor([&] { return !bridge.IsProcessingRunning(); }, 20000ms))
        << "the block that ran the core did not wake the watchdog to notice the host's stop";

    // The watchdog has taken over by now; Start gives processing back before the second rest is
    // set up.
    plugin->Start();
    ASSERT_TRUE(restWithBlocks());
    // The host stops at rest; a change comes later and is handed over all the same.
    plugin->SetParamValue(1, 7.0);
    // No block follows the change, so 7.0 can only reach the core through the watchdog, which has
    // to leave its rest for it.
    EXPECT_TRUE(WaitFor(
        [&] { return UnderProcessLock(*plugin, [&] { return core->received.params[0] == 7.0; }); }, 20000ms));
}

TEST_F(PluginFromCoreTest, GesturesAndChangesReachTheModelsEvents)
{
    auto plugin = Make(3, 0);
    CCount captures, releases, changes, undos;
    auto& model = plugin->GetModel();
    model.GetEditCapture().GetCaptureEvent().AddListener(&captures);
    model.GetEditCapture().GetReleaseEvent().AddListener(&releases);
    model.GetParamsChangedEvent().AddListener(&changes);
    model.GetUndoEvent().AddListener(&undos);

    CParamObjects& params = plugin->GetInputParams();
    // The gestures overlap. The first Capture fires the capture event, the second joins it; the
    // first Release leaves one gesture open, and only the second fires the release event.
    params.GetAt(1).Capture();
    params.GetAt(2).Capture();
    EXPECT_TRUE(model.GetEditCapture().IsCaptured());
    EXPECT_EQ(captures.count, 1) << "two gestures, one capture";
    // Each SetValue counts as a change and as an undo step of its own, even inside one gesture,
    // hence 2 and 2 below.
    params.GetAt(1).SetValue(2.0);
    params.GetAt(1).SetValue(3.0);
    params.GetAt(1).Release();
    EXPECT_TRUE(model.GetEditCapture().IsCaptured());
    params.GetAt(2).Release();
    EXPECT_FALSE(model.GetEditCapture().IsCaptured());
    EXPECT_EQ(releases.count, 1);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(undos.count, 2);

    params.GetAt(0).SetValue(1.0); // "Bypass": a change and an undo step, no core parameter
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(undos.count, 3);

    model.GetEditCapture().GetCaptureEvent().Disconnect(&captures);
    model.GetEditCapture().GetReleaseEvent().Disconnect(&releases);
    model.GetParamsChangedEvent().Disconnect(&changes);
    model.GetUndoEvent().Disconnect(&undos);
}

TEST_F(PluginFromCoreTest, AnActionParameterTakesNoUndoStep)
{
    // Put together by hand because the parameter's type has to be set before the plug-in is built
    // around the core.
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputParam("Gain", 0.0, 10.0, 1.0);
    const_cast<CParamInfo&>(dynamic_cast<const CParamInfo&>(owned->GetInputParams().GetAt(0))).SetType(3);
    PluginFromCoreSettings record;
    // From here the record carries the bare pointer and `owned` is empty, so the core is not
    // deleted twice.
    record.core = owned.release();
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    CCount changes, undos;
    plugin.GetModel().GetParamsChangedEvent().AddListener(&changes);
    plugin.GetModel().GetUndoEvent().AddListener(&undos);
    // Index 1 is "Gain", as the bypass comes first. The change is announced, but the type set
    // above keeps it out of the undo history.
    plugin.GetInputParams().GetAt(1).SetValue(2.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(undos.count, 0);
    plugin.GetModel().GetParamsChangedEvent().Disconnect(&changes);
    plugin.GetModel().GetUndoEvent().Disconnect(&undos);
}

TEST_F(PluginFromCoreTest, TheHostKindIsCutAtACharacterBoundary)
{
    struct Case
    {
        std::string given, kept;
    };
    const std::string a254(254, 'a');
    // The limit is 255 bytes. 254 letters and a 2-byte character make 256, and a plain cut would
    // keep half of it, so the whole character goes and 254 bytes stay. 253 letters and the same
    // character make exactly 255 and stay whole.
    const Case cases[] = {
        {"App", "App"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {a254 + "\xC3\xA9", a254},     // a 2-byte character across the cut
        {a254 + "\xE2\x82\xAC", a254}, // a 3-byte one
        {std::string(253, 'a') + "\xC3\xA9", std::string(253, 'a') + "\xC3\xA9"}, // ends exactly at 255
    };
    for (const Case& c : cases)
    {
        auto plugin = Make(1, 0, 2, 2, c.given.c_str());
        EXPECT_EQ(std::string(plugin->GetModel().GetHostKind()), c.kept) << c.given.size();
    }
}

TEST_F(PluginFromCoreTest, OnlySelfBuiltinKeepsItsOwnProgramChangeChannel)
{
    // Set before either plug-in is made, so both start from the same stored channel and only the
    // host kind tells them apart.
    settings->GetDefaultSettings().SetProgramChangeChannel(5);
    EXPECT_EQ(Make(1, 0, 2, 2, "App")->GetModel().GetProgramChangeChannel().GetValue(), 5);
    EXPECT_EQ(Make(1, 0, 2, 2, "SelfBuiltin")->GetModel().GetProgramChangeChannel().GetValue(), -1);
}

TEST_F(PluginFromCoreTest, PresetHooksRunAtTheirMoments)
{
    auto* probe = new CPresetsProbe; // owned by the model
    auto plugin = Make(1, 0, 2, 2, "App", nullptr, {}, probe);
    EXPECT_EQ(probe->initial, 1) << "the initial preset loads once, when the plug-in is built";

    // The reset runs inside the initialisation: the process lock is held (no block
    // can run meanwhile) and the core has not been initialised yet.
    Orvel::Audio::Plugin::CLockableBool& processLock = plugin->GetModel().GetBridge().GetProcessLock();
    // The starting values are the ones that fail below: if the hook did not run, each of the three
    // checks would notice.
    int coreInitsAtReset = -1;
    bool lockFreeAtReset = true;
    bool runningAtReset = false;
    probe->onReset = [&]
    {
        coreInitsAtReset = core->initCount;
        runningAtReset = processLock.GetValue();
        // The try is made from a second thread, because one from the thread inside Init would say
        // nothing about others. A lock that was taken is given back, and get() waits for the
        // answer before the reset goes on.
        lockFreeAtReset = std::async(std::launch::async,
                                     [&]
                                     {
                                         const bool taken = processLock.TryLock();
                                         if (taken)
                                             processLock.Unlock();
                                         return taken;
                                     })
                              .get();
    };
    const int coreInits = core->initCount;
    CAudioInitSettings init = Init(64);
    init.loadInitialPreset = true;
    plugin->Init(kRate, init);
    EXPECT_EQ(probe->resets, 1);
    EXPECT_EQ(coreInitsAtReset, coreInits) << "before the core's Init";
    EXPECT_EQ(core->initCount, coreInits + 1);
    EXPECT_FALSE(lockFreeAtReset) << "another thread could take the process lock during the reset";
    EXPECT_TRUE(runningAtReset);
    // The hook is dropped before the next Init, which does not ask for the initial preset and so
    // must leave the reset count at 1.
    probe->onReset = nullptr;
    plugin->Init(kRate, Init(64));
    EXPECT_EQ(probe->resets, 1);

    // Program changes are handled on the shared worker thread as they arrive, and
    // only then: nothing polls for them meanwhile.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(probe->programChanges, 0) << "no program change arrived";
    SendProgramChange(*plugin, 2);
    EXPECT_TRUE(WaitFor([&] { return probe->programChanges >= 1; }, 10000ms));
    EXPECT_NE(probe->thread.load(), std::this_thread::get_id());
    // One arriving long after the last, at rest, is handled as promptly.
    for (int block = 0; block < 50; ++block)
        RunSilence(*plugin);
    // The count is noted again because the wait above only asked for at least one; the second
    // change has to raise it from wherever it stands.
    const int before = probe->programChanges;
    SendProgramChange(*plugin, 5);
    EXPECT_TRUE(WaitFor([&] { return probe->programChanges > before; }, 10000ms));
}

TEST_F(PluginFromCoreTest, ProgramChangesRunOnTheGUIThreadWhenAsked)
{
    Orvel::System::CMessageLoopThread gui; // stands in for the GUI thread's invoker
    std::thread::id guiThread;
    struct CWhere : Orvel::Core::ICommand
    {
        void Execute() override { *id = std::this_thread::get_id(); }
        std::thread::id* id;
    } where;
    where.id = &guiThread;
    // A command run on the loop's thread records that thread's id, to be compared with the one the
    // probe sees.
    gui.Invoke(&where, false);

    PluginModelOptions options;
    // With this option set, program changes go through the invoker handed to the model instead of
    // the shared worker.
    options.flag12 = true;
    auto* probe = new CPresetsProbe;
    auto owned = std::make_unique<CBlockCore>(2, 2);
    PluginFromCoreSettings record;
    record.core = owned.release();
    record.modelOptions = options;
    auto model = std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App", &gui);
    // The model takes ownership of the probe; the bare pointer is good for as long as the plug-in
    // holding the model lives, so the checks stay inside the inner scope.
    model->SetPresetsService(std::unique_ptr<IModelPresetsService>(probe));
    {
        // The scope ends the plug-in and its model before the loop is stopped, so the model does
        // not outlive the thread it sends work to.
        CAudioPluginFromCore plugin(std::move(model));
        plugin.Init(kRate, Init(64));
        SendProgramChange(plugin, 1);
        ASSERT_TRUE(WaitFor([&] { return probe->programChanges >= 1; }, 10000ms));
        EXPECT_EQ(probe->thread.load(), guiThread);
    }
    gui.Stop();
}

TEST_F(PluginFromCoreTest, ModelsShareOneWorkerAndCloseIsSafe)
{
    // The count is compared with its starting value, as other users of the worker may exist.
    const int before = CAudioPluginInternalsBase::GetWorkerUserCount();
    int destroyed = 0;
    auto first = Make();
    // Hooked up before the second Make, which points `core` at another core.
    core->destroyed = &destroyed;
    auto second = Make();
    EXPECT_GT(CAudioPluginInternalsBase::GetWorkerUserCount(), before);

    first->GetModel().Close();
    EXPECT_EQ(destroyed, 1) << "closing deletes the core";
    EXPECT_EQ(first->GetModel().GetCore(), nullptr);
    EXPECT_EQ(first->GetModel().GetInputParams(), nullptr);
    first->GetModel().Close();
    EXPECT_EQ(destroyed, 1);
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(*first, &in, &out, 64); // a block after closing reaches no core
    first.reset();
    EXPECT_EQ(destroyed, 1) << "the teardown does not close again";
    EXPECT_GT(CAudioPluginInternalsBase::GetWorkerUserCount(), before) << "the second model keeps the worker";

    // The remaining plug-in still initialises and runs after the first has closed; once it goes
    // too, the worker has no more users than at the start.
    second->Init(kRate, Init(64));
    Run(*second, &in, &out, 64);
    second.reset();
    EXPECT_EQ(CAudioPluginInternalsBase::GetWorkerUserCount(), before);
}

TEST_F(PluginFromCoreTest, SteadyStateProcessAllocatesNothing)
{
    auto plugin = Make(3, 2);
    plugin->Init(kRate, Init(64));
    CHostStreams in(1, 64, 0.5f), out(1, 64, 0.0f);
    CMIDIEvent note;
    note.GetData()[0] = 0x90;
    note.GetData()[1] = 60;
    note.GetData()[2] = 1;
    Orvel::Audio::MIDI::CMIDIEventCollection events(1, &note);
    CAudioProcessData data;
    data.inputs = &in.streams;
    data.outputs = &out.streams;
    data.sampleCount = 64;
    data.midiInput = &events;
    // Warm-up: whatever is allocated on first use is allocated here, outside the count.
    for (int block = 0; block < 4; ++block)
        plugin->Process(data);

    long allocations = 0;
    for (int block = 0; block < 200; ++block)
    {
        // Walks through the core inputs at 1 to 3 with changing values, so that blocks have work
        // to do. Block 4, for instance, sets parameter 2 to 5.0 and output 0 to 0.4.
        plugin->SetParamValue(1 + block % 3, 1.0 + block % 7);
        core->SetOutputParam(block % 2, block % 5 * 0.1);
        plugin->GetModel().GetQueuedMIDITarget().AddEvent(note);
        // Created after the changes and the queued event, so that the count covers Process and not
        // the preparation.
        Orvel::Tests::CAllocationCounter counter;
        plugin->Process(data);
        allocations += counter.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}

} // namespace
