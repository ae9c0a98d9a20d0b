/*
 * Builds plug-ins around a recording test core and checks what passes between host, model and
 * core. The fixture's Make gives the core to a model and the model to a plug-in, Init sets
 * processing up, and Run sends one host block through Process; a test then reads what the core
 * recorded through the raw `core` pointer, which is valid only until the model closes. Where a
 * background thread does the work, tests poll with WaitFor and share state through atomics or the
 * process lock. Tests that must prepare the core or the record themselves repeat Make's steps by
 * hand.
 */
#include <gtest/gtest.h>

#include "core/MessageLoop.h"
#include "datamodel/description/PackageInfo.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/AudioPluginFromCore.h"
#include "plugin/DSPStateProperty.h"
#include "tests/datamodel/AllocationCounter.h"
#include "tests/datamodel/TestFilters.h"
#include "tests/plugin/TempUserFolders.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Orvel::Audio::Plugin;
using Orvel::Audio::DSP::CAudioBlock;
using Orvel::Audio::DSP::CDynamicAudioStreams;
using Orvel::Audio::DSP::IAudioStream;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::DataModel::Objects::CParamInfo;
using OrvelTests::CTestFilter;

namespace
{

// Samples per second; limits given per second are divided by it to get the step per sample.
constexpr double kRate = 48000.0;

// The test core as a real core takes its inputs: from the block's input set.
// It records the events and the slope of its first parameter.
class CBlockCore : public CTestFilter
{
public:
    // The room is reserved up front because TakeInputs appends during a block and the allocation
    // test counts what happens there. That test brings at most 4 + 200 * 2 = 404 events, far below
    // 4096.
    CBlockCore(int inputs, int outputs) : CTestFilter(inputs, outputs) { eventTimes.reserve(4096); }
    // Reports the deletion to a counter the test owns, which shows both that closing deleted the
    // core and that it happened only once.
    ~CBlockCore() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }

    void Process(CAudioBlock& block) override
    {
        // The inputs come first, so that the base class processes this block with the values that
        // arrived in it.
        TakeInputs(block);
        CTestFilter::Process(block);
    }
    bool ProcessSilentInput(CAudioBlock& block) override
    {
        // A silent block still carries parameter changes and MIDI, so they are taken on this path
        // too.
        TakeInputs(block);
        return CTestFilter::ProcessSilentInput(block);
    }

    // A core with an internal state object answers GetMIDIOutput with it.
    void* GetMIDIOutput() override { return hasState ? &stateObject : nullptr; }
    void OnIdle() override { ++idles; }
    void OnEditorChanged() override { ++editorChanges; }

    // Set before the model is built from the core; the model's HasCoreInternalState is expected to
    // answer the same.
    bool hasState = false;
    int stateObject = 0;
    std::atomic<int> idles{0};
    std::atomic<int> editorChanges{0};
    // Optional and not owned: the counter has to outlive the core.
    int* destroyed = nullptr;
    // Change per sample of parameter 0 in the last block that brought a variations set, 0.0 if
    // that block had no ramp for it.
    double firstSlope = 0.0;
    std::vector<double> eventTimes;

private:
    // Reads the events before the variations, because a block without a variations set returns
    // early and its events would otherwise be lost.
    void TakeInputs(const CAudioBlock& block)
    {
        if (block.midiInput != nullptr)
            for (int i = 0; i < block.midiInput->GetCount(); ++i)
                eventTimes.push_back(block.midiInput->GetAt(i).GetTime());
        // Without a variations set, the previous input values and firstSlope stay as they are.
        if (block.variations == nullptr)
            return;
        // These are the values at the end of the block, so during a ramp the core records where
        // the parameter stands after the last sample.
        UpdateInputs(*block.variations->GetEndValues());
        // Both levels are checked for entries before the first one is read; an empty list means
        // that the parameter does not move, which is slope 0.
        const auto& slopes = block.variations->GetVariations(0);
        firstSlope = slopes.GetCount() > 0 && slopes.GetAt(0).GetCount() > 0 ? slopes.GetAt(0).GetAt(0) : 0.0;
    }
};

// Host channels of one block: `count` streams of `samples`, every sample `value`.
struct CHostStreams
{
    // A count of 0 gives an empty collection, which stands for a host that passes a collection
    // without channels.
    CHostStreams(int count, int samples, float value)
    {
        streams.GetVector().SetCount(count, false);
        for (int i = 0; i < count; ++i)
        {
            streams.GetVector()[i].SetSamplesCount(samples, false);
            for (int k = 0; k < samples; ++k)
                streams.GetVector()[i].GetBuffer()[k] = value;
        }
    }
    CDynamicAudioStreams streams;
};

// A listener whose count is the number of times its event fired. It is registered by address, so a
// test disconnects it before it leaves scope while the event lives on.
struct CCount : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

// Counts the model's preset hooks and where the program changes ran.
class CPresetsProbe : public IModelPresetsService
{
public:
    IPresetsManager* GetPresetsManager() override { return nullptr; }
    void LoadInitialPreset() override { ++initial; }
    void ResetPresets() override { ++resets; }
    void RunPendingProgramChanges() override
    {
        // The thread is stored before the count rises, so a test that has waited for the count
        // reads an id that is already written.
        thread.store(std::this_thread::get_id());
        ++programChanges;
    }
    std::atomic<int> initial{0};
    std::atomic<int> resets{0};
    std::atomic<int> programChanges{0};
    std::atomic<std::thread::id> thread{};
};

// Polls every 2 ms until the predicate holds or the time is up. The predicate is tried before the
// deadline is looked at, so it runs at least once and a success seen late still counts. It runs on
// the calling thread, so whatever it shares with other threads needs an atomic or a lock.
template <class Predicate>
bool WaitFor(Predicate predicate, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Owns the config that models are built on and listen to, so a plug-in has to be gone before
// TearDown resets it. Plug-ins local to a test body meet this, since the body ends before TearDown
// runs.
class PluginFromCoreTest : public Orvel::Tests::TempUserFolders
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the config exists only while the
        // base set-up is in place.
        TempUserFolders::SetUp();
        settings = std::make_unique<TAudioPluginConfig<CAudioPluginDllFilePaths>>(&package);
    }
    void TearDown() override
    {
        settings.reset();
        TempUserFolders::TearDown();
    }

    // A core of `inputs` parameters ("Gain" first, 0..10, default 1), the given
    // channels and output parameters; the plug-in made from it.
    std::unique_ptr<CAudioPluginFromCore> Make(int inputs = 3, int outputs = 2, int channelsIn = 2,
                                               int channelsOut = 2, const char* hostKind = "App",
                                               Orvel::System::IThreadInvoker* invoker = nullptr,
                                               CAudioPluginOptions options = {},
                                               CPresetsProbe* presets = nullptr)
    {
        auto owned = std::make_unique<CBlockCore>(channelsIn, channelsOut);
        // Borrowed only, since ownership moves on through the record to the model. A second Make
        // overwrites the pointer, which then names the newest core.
        core = owned.get();
        // With inputs = 3 the names are Gain, In1 and In2. The plug-in puts Bypass in front, so
        // core input i is parameter i + 1 there. The temporary name string lives until the call
        // returns.
        for (int i = 0; i < inputs; ++i)
            core->AddInputParam(i == 0 ? "Gain" : ("In" + std::to_string(i)).c_str(), 0.0, 10.0, 1.0);
        for (int i = 0; i < outputs; ++i)
            core->AddOutputParam(("Out" + std::to_string(i)).c_str());
        CAudioPluginRecord record;
        // The record carries a plain pointer, so the unique_ptr has to let go here or the core
        // would be deleted twice.
        record.filter = owned.release();
        record.options = options;
        auto model = std::make_unique<CAudioPluginInternalsBase>(record, *settings, hostKind, invoker);
        // The model takes over the probe. It has to be in place before the plug-in is built,
        // because building the plug-in loads the initial preset and that call is counted.
        if (presets != nullptr)
            model->SetPresetsService(std::unique_ptr<IModelPresetsService>(presets));
        return std::make_unique<CAudioPluginFromCore>(std::move(model));
    }

    // An output count of -1 announces none. With a core of 2 outputs the processing set-up then
    // reports 2, as the custom property test checks.
    static CAudioInitSettings Init(int maxBlock, int outputs = -1)
    {
        CAudioInitSettings init;
        init.maxBlockSize = maxBlock;
        init.outputChannels = outputs;
        return init;
    }

    // Runs one block without MIDI. A null argument reaches the plug-in as a null collection, which
    // is a different case from an empty one.
    static void Run(CAudioPluginFromCore& plugin, CHostStreams* in, CHostStreams* out, int samples)
    {
        CAudioProcessData block;
        block.inputs = in != nullptr ? &in->streams : nullptr;
        block.outputs = out != nullptr ? &out->streams : nullptr;
        block.sampleCount = samples;
        plugin.Process(block);
    }

    // Declared before the config, which is given its address: members are destroyed in reverse
    // order, so the package outlives it.
    Orvel::Audio::Plugin::CPackageInfo package{"Zentrik", "Gritbox", ""};
    std::unique_ptr<TAudioPluginConfig<CAudioPluginDllFilePaths>> settings;
    CBlockCore* core = nullptr;
};

// Checks the order the other tests index by: Bypass at 0, the core's inputs from 1, its outputs
// after them. It also checks that an index outside the list is ignored.
TEST_F(PluginFromCoreTest, ACoreBecomesAPluginWithBypassInputsAndOutputs)
{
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
    // The text is handed over as an array the caller owns, hence the array form of unique_ptr.
    std::unique_ptr<const char[]> off(params.GetAt(0).GetValueText());
    EXPECT_STREQ(off.get(), "Off");
    auto* metadata = dynamic_cast<const Orvel::DataModel::Objects::CMTSharedMetadata*>(bypass.GetUserData());
    ASSERT_NE(metadata, nullptr);
    auto* locked = Orvel::Runtime::GetInterfaceAs<Orvel::DataModel::Objects::IConstCaptureParam>(
        metadata->GetItems().GetObject("locked"));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetValue(), 1.0) << "preset loads leave the bypass alone";

    // One CC setting for each input parameter with Bypass included, 1 + 3 = 4; the 2 outputs have
    // a list of their own.
    EXPECT_EQ(plugin->GetModel().GetMIDIController().GetInputCCSettings().GetCount(), 4);
    EXPECT_EQ(plugin->GetModel().GetMIDIController().GetOutputCCSettings().GetCount(), 2);
    EXPECT_STREQ(plugin->GetModel().GetMIDIControllerInfo().GetName(), "MIDIController");

    // Index bounds: outside 0..5 nothing changes.
    for (int index : {-1, 6, 1000})
        plugin->SetParamValue(index, 5.0);
    // Indices 1 to 3 still hold the default 1.0, Bypass and the outputs still 0.0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(params.GetAt(i).GetValue(), i >= 1 && i <= 3 ? 1.0 : 0.0) << i;
    // The full list and the input list both begin with Bypass, so index 2 is In1 in either one.
    plugin->SetParamValue(2, 5.0);
    EXPECT_EQ(plugin->GetInputParams().GetAt(2).GetValue(), 5.0);
}

// Listens to the same parameter on the host's side (GetParams) and on the model's side
// (GetInputParams). A host write fires only the model's event, an edit in the model fires both, so
// the counts go from 0 and 1 to 1 and 2. An echo here would send a host its own automation back as
// a new edit.
TEST_F(PluginFromCoreTest, AdaptersDoNotEchoValuesTheHostSets)
{
    auto plugin = Make();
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
    // The event follows the on/off state, not the value: 0.6 switches on, 0.7 stays on and adds no
    // event, and 0.5 already counts as off.
    const Step steps[] = {{0.6, true, 1}, {0.7, true, 1}, {0.5, false, 2}, {1.0, true, 3}};
    for (const Step& step : steps)
    {
        plugin->GetInputParams().GetAt(0).SetValue(step.value);
        EXPECT_EQ(plugin->IsBypassed(), step.bypassed) << step.value;
        EXPECT_EQ(changed.count, step.events) << step.value;
    }
    // SetBypass works through the same parameter, so switching off writes 0.0 and gives the fourth
    // event. The repeated call changes no state and stays quiet.
    plugin->SetBypass(false);
    EXPECT_EQ(plugin->GetInputParams().GetAt(0).GetValue(), 0.0);
    EXPECT_EQ(changed.count, 4);
    plugin->SetBypass(false);
    EXPECT_EQ(changed.count, 4);

    plugin->SetBypass(true);
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(*plugin, &in, &out, 64);
    EXPECT_TRUE(plugin->GetModel().GetBridge().GetBypassManager().IsBypassed());
    // Since the block above only Bypass had been touched, so there is nothing to hand to the core
    // and the call answers null.
    EXPECT_EQ(plugin->GetModel().GetBridge().PrepareCoreInputs(64), nullptr) << "Bypass is no core parameter";
    plugin->GetBypassChangedEvent()->Disconnect(&changed);
}

TEST_F(PluginFromCoreTest, HostStreamsMapOntoTheCoreChannels)
{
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
        // A new plug-in for each case, so the core's counters start at zero and one block must
        // leave exactly one of them at 1.
        auto plugin = Make(1, 0, 2, 2);
        plugin->Init(kRate, Init(64, c.announcedOut));
        // The outputs start at 9.0, a level no case expects, so in the checks below a channel left
        // unwritten cannot pass as a copy or as silence.
        CHostStreams in(c.hostIn, 64, c.level), out(c.hostOut, 64, 9.0f);
        Run(*plugin, c.hostIn > 0 ? &in : nullptr, &out, 64);
        // A block goes to one path or the other: 0.5e-10 lies under the limit and ends in
        // ProcessSilentInput, 1e-9 lies above it and ends in Process.
        EXPECT_EQ(core->silentCount, c.silentPath ? 1 : 0);
        EXPECT_EQ(core->processCount, c.silentPath ? 0 : 1);
        if (!c.silentPath && c.hostOut > 0)
        {
            // Gain 1, no latency: the core copies its first input to the first output.
            EXPECT_FLOAT_EQ(out.streams.GetAt(0).GetConstBuffer()[10], c.level);
            // A mono host brings no second input, so the second output must be 0.0 and not a copy
            // of the first channel.
            if (c.hostOut > 1)
                EXPECT_FLOAT_EQ(out.streams.GetAt(1).GetConstBuffer()[10], c.hostIn > 1 ? c.level : 0.0f)
                    << "a missing input reads silence";
        }
    }
}

// A parameter with a "max_slope" in its metadata must not jump: the core gets the way to the new
// value as a slope per sample, spread over several blocks.
TEST_F(PluginFromCoreTest, SlopeLimitedChangesReachTheCoreThroughTheBlock)
{
    auto plugin = Make(1, 0);
    auto* metadata = new Orvel::DataModel::Objects::CMTSharedMetadata;
    metadata->AddParam("max_slope", CParamInfo(2, 0.0, 1000.0, 100.0, "max_slope"));
    // The info is only reachable as const, so the limit is attached through a cast, before Init
    // prepares the processing.
    const_cast<CParamInfo&>(dynamic_cast<const CParamInfo&>(core->GetInputParams().GetAt(0)))
        .AttachUserData(metadata, true);
    plugin->Init(kRate, Init(64));
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    // This block runs at the default 1.0, which gives the change below a known starting point.
    Run(*plugin, &in, &out, 64);

    plugin->SetParamValue(1, 3.0);
    Run(*plugin, &in, &out, 64);
    // 100 per second at 48000 samples per second is about 0.00208 per sample. Over one block of 64
    // samples Gain therefore moves from 1.0 to about 1.133, still far from 3.0.
    EXPECT_NEAR(core->firstSlope, 100.0 / kRate, 1e-12);
    EXPECT_NEAR(core->received.params[0], 1.0 + 64 * 100.0 / kRate, 1e-9);
    // The 2.0 from start to target takes 0.02 s, which is 960 samples or 15 blocks of 64, so 40
    // more blocks are ample. The exact comparison after them requires the ramp to land on 3.0 and
    // not just near it.
    for (int block = 0; block < 40; ++block)
        Run(*plugin, &in, &out, 64);
    EXPECT_EQ(core->received.params[0], 3.0) << "the ramp ends on its target";
}

TEST_F(PluginFromCoreTest, QueuedMIDIArrivesInTheBlockItFallsIn)
{
    auto plugin = Make();
    plugin->Init(kRate, Init(512));
    CMIDIEvent event;
    event.GetData()[0] = 0x90;
    event.GetData()[1] = 60;
    event.GetData()[2] = 100;
    // The time counts samples from the start of the first block. 600 lies past the first 512
    // samples, so the event belongs to the second block at 600 - 512 = 88; the third block must
    // not bring it again.
    event.SetTime(600);
    plugin->GetModel().GetQueuedMIDITarget().AddEvent(event);
    CHostStreams in(2, 512, 0.5f), out(2, 512, 0.0f);
    for (int block = 0; block < 3; ++block)
        Run(*plugin, &in, &out, 512);
    ASSERT_EQ(core->eventTimes.size(), 1u) << "delivered once";
    EXPECT_EQ(core->eventTimes[0], 88.0);
    EXPECT_EQ(core->processCount, 3);
}

TEST_F(PluginFromCoreTest, TheLastMIDIMessageIsPublishedEveryTime)
{
    auto plugin = Make();
    plugin->Init(kRate, Init(64));
    CCount sets;
    plugin->GetModel().GetMIDIController().GetLastMIDIMessage().GetSetEvent().AddListener(&sets);
    CMIDIEvent cc;
    // A control change on the third MIDI channel (0xB0 + 2): controller 7, value 64.
    cc.GetData()[0] = 0xB2;
    cc.GetData()[1] = 7;
    cc.GetData()[2] = 64;
    Orvel::Audio::MIDI::CMIDIEventCollection events(1, &cc);
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    for (int block = 0; block < 2; ++block)
    {
        // Run has no MIDI argument, so the block is filled in here.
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

// When blocks stop coming, the bridge clears its processing flag and the watchdog carries inputs
// to the core and outputs back in place of the blocks. The test sends one block, waits for the
// flag to drop, then moves one value each way without sending another.
TEST_F(PluginFromCoreTest, TheIdleWatchdogKeepsInputsAndOutputsMovingWithoutBlocks)
{
    auto plugin = Make(1, 1);
    plugin->Init(kRate, Init(64));
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(*plugin, &in, &out, 64);
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return !plugin->GetModel().GetBridge().IsProcessingRunning(); }, 3000));
    // The lower bound matters as much as the timeout: a short pause between blocks must not be
    // taken for a stopped host.
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1400));

    // The watchdog works on the core under the process lock: so does the test.
    auto locked = [&](auto work)
    {
        Orvel::Core::CLockGuard guard(plugin->GetModel().GetBridge().GetProcessLock());
        return work();
    };
    // Read before the parameter changes. Read afterwards, it might already include the watchdog's
    // update, and the wait below could miss it.
    const int updates = locked([&] { return core->updateCount; });
    const auto changed = std::chrono::steady_clock::now();
    plugin->SetParamValue(1, 7.0);
    // Each poll holds the lock only for its one read. Holding it for the whole wait would shut the
    // watchdog out, and the count would never rise.
    ASSERT_TRUE(WaitFor([&] { return locked([&] { return core->updateCount > updates; }); }, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - changed, std::chrono::milliseconds(400))
        << "within a tick or two of 50 ms";
    EXPECT_EQ(locked([&] { return core->received.params[0]; }), 7.0);

    locked(
        [&]
        {
            // No block runs in the meantime, so only the watchdog can carry this value to the
            // plug-in's output parameter.
            core->SetOutputParam(0, 0.25);
            return 0;
        });
    EXPECT_TRUE(WaitFor(
        [&] { return locked([&] { return plugin->GetOutputParams().GetAt(0).GetValue() == 0.25; }); }, 1000))
        << "outputs keep updating";
    plugin->Start();
    EXPECT_TRUE(plugin->GetModel().GetBridge().IsProcessingRunning()) << "a restart hands processing back";
    Run(*plugin, &in, &out, 64);
}

// Captures overlap: the capture event fires when the first parameter is taken and the release
// event when the last one is let go. Value changes are not merged in this way.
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
    params.GetAt(1).Capture();
    params.GetAt(2).Capture();
    EXPECT_TRUE(model.GetEditCapture().IsCaptured());
    EXPECT_EQ(captures.count, 1) << "two gestures, one capture";
    // Two edits inside one gesture count as two changes and two undo events, even though the whole
    // gesture is a single capture.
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
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputParam("Gain", 0.0, 10.0, 1.0);
    // The type is set on the core before the model is built from it, which Make offers no way to
    // do. With type 3 an edit still raises the change event but no undo event.
    const_cast<CParamInfo&>(dynamic_cast<const CParamInfo&>(owned->GetInputParams().GetAt(0))).SetType(3);
    CAudioPluginRecord record;
    record.filter = owned.release();
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    CCount changes, undos;
    plugin.GetModel().GetParamsChangedEvent().AddListener(&changes);
    plugin.GetModel().GetUndoEvent().AddListener(&undos);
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
    // The kept text is limited to 255 bytes. 254 bytes and a 2-byte character make 256, and
    // cutting at 255 would leave half a UTF-8 character, so the whole character is dropped. 253 +
    // 2 = 255 just fits and stays.
    const std::string a254(254, 'a');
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
    // The default is set before either model is built. "App" takes the 5 over, while "SelfBuiltin"
    // has -1 whatever the default says. Each plug-in lives only for the statement that checks it.
    settings->GetDefaultSettings().SetProgramChangeChannel(5);
    EXPECT_EQ(Make(1, 0, 2, 2, "App")->GetModel().GetProgramChangeChannel().GetValue(), 5);
    EXPECT_EQ(Make(1, 0, 2, 2, "SelfBuiltin")->GetModel().GetProgramChangeChannel().GetValue(), -1);
}

TEST_F(PluginFromCoreTest, PresetHooksRunAtTheirMoments)
{
    auto* probe = new CPresetsProbe; // owned by the model
    auto plugin = Make(1, 0, 2, 2, "App", nullptr, {}, probe);
    EXPECT_EQ(probe->initial, 1) << "the initial preset loads once, when the plug-in is built";

    CAudioInitSettings init = Init(64);
    // Only an Init that asks for the initial preset resets the presets, so the second Init,
    // without the flag, leaves the count at 1. The load counted in `initial` belongs to building
    // the plug-in instead.
    init.loadInitialPreset = true;
    plugin->Init(kRate, init);
    EXPECT_EQ(probe->resets, 1);
    plugin->Init(kRate, Init(64));
    EXPECT_EQ(probe->resets, 1);

    // The 50 ms program-change timer runs on the shared worker thread (the wait is for runs, not a pace).
    EXPECT_TRUE(WaitFor([&] { return probe->programChanges >= 3; }, 10000));
    EXPECT_NE(probe->thread.load(), std::this_thread::get_id());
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
    gui.Invoke(&where, false);

    CAudioPluginOptions options;
    // With flag12 and an invoker, program changes run on the invoker's thread and not on the
    // shared worker.
    options.flag12 = true;
    auto* probe = new CPresetsProbe;
    auto owned = std::make_unique<CBlockCore>(2, 2);
    CAudioPluginRecord record;
    record.filter = owned.release();
    record.options = options;
    auto model = std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App", &gui);
    model->SetPresetsService(std::unique_ptr<IModelPresetsService>(probe));
    {
        // The inner scope ends the plug-in before the message loop is stopped, so the model never
        // outlasts the thread it passes work to.
        CAudioPluginFromCore plugin(std::move(model));
        ASSERT_TRUE(WaitFor([&] { return probe->programChanges >= 2; }, 10000));
        EXPECT_EQ(probe->thread.load(), guiThread);
    }
    gui.Stop();
}

TEST_F(PluginFromCoreTest, ModelsShareOneWorkerAndCloseIsSafe)
{
    // The worker is shared across models, so the count is compared with its value on entry and not
    // with zero.
    const int before = CAudioPluginInternalsBase::GetWorkerUserCount();
    // Declared before the plug-ins so that it outlives the cores that write to it.
    int destroyed = 0;
    auto first = Make();
    // Set now, because the next Make points `core` at the second plug-in's core.
    core->destroyed = &destroyed;
    auto second = Make();
    EXPECT_GT(CAudioPluginInternalsBase::GetWorkerUserCount(), before);

    first->GetModel().Close();
    EXPECT_EQ(destroyed, 1) << "closing deletes the core";
    EXPECT_EQ(first->GetModel().GetCore(), nullptr);
    EXPECT_EQ(first->GetModel().GetInputParams(), nullptr);
    // Closing again must be harmless, since a model can be closed by hand and is torn down later
    // as well.
    first->GetModel().Close();
    EXPECT_EQ(destroyed, 1);
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(*first, &in, &out, 64); // a block after closing reaches no core
    first.reset();
    EXPECT_EQ(destroyed, 1) << "the teardown does not close again";
    EXPECT_GT(CAudioPluginInternalsBase::GetWorkerUserCount(), before) << "the second model keeps the worker";

    // The second plug-in must still initialise and process after the first has closed and gone;
    // only when it goes too does the user count return to its starting value.
    second->Init(kRate, Init(64));
    Run(*second, &in, &out, 64);
    second.reset();
    EXPECT_EQ(CAudioPluginInternalsBase::GetWorkerUserCount(), before);
}

TEST_F(PluginFromCoreTest, SteadyStateProcessAllocatesNothing)
{
    auto plugin = Make(3, 2);
    plugin->Init(kRate, Init(64));
    // One host channel against a stereo core, so the channel mapping is part of what is measured.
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
    // Four blocks run uncounted first, so that buffers set up on first use do not show up as
    // allocations of the steady state.
    for (int block = 0; block < 4; ++block)
        plugin->Process(data);

    long allocations = 0;
    for (int block = 0; block < 200; ++block)
    {
        // The index runs through 1, 2 and 3, the core's inputs without Bypass. An input comes
        // round again after three blocks with a different value, so the blocks carry real changes
        // and not repeated writes.
        plugin->SetParamValue(1 + block % 3, 1.0 + block % 7);
        core->SetOutputParam(block % 2, block % 5 * 0.1);
        plugin->GetModel().GetQueuedMIDITarget().AddEvent(note);
        // The counter starts after the setters and the queued note, so only Process is measured.
        OrvelTests::CAllocationCounter counter;
        plugin->Process(data);
        allocations += counter.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}

} // namespace

namespace
{

// A custom property value that runs at a sample rate and takes the processing
// set-up; copies keep what the original was given.
class CRateValue : public Orvel::Runtime::CDynamicObject,
                   public virtual Orvel::DataModel::Objects::IDynamicPropertyValue,
                   public ISampleRateSettings,
                   public IProcessingSettingsConnect
{
public:
    explicit CRateValue(int marker = 0) : marker(marker)
    {
        // Both interfaces are registered by type, so they can be looked up on a value without
        // knowing its class.
        AddTypedInterface<ISampleRateSettings>(this, false);
        AddTypedInterface<IProcessingSettingsConnect>(this, false);
    }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return nullptr; }
    IDynamicPropertyValue* Clone() const override
    {
        // Made through the constructor, so the copy registers its own interfaces. The settings
        // must be copied as well, because the test reads the property through copies.
        auto* copy = new CRateValue(marker);
        copy->sampleRate = sampleRate;
        copy->received = received;
        return copy;
    }
    // Equal only to itself, so a new value counts as different even when its marker is the same.
    bool Equals(const IDynamicPropertyValue& other) const override { return &other == this; }
    void SetSampleRate(double rate) override { sampleRate = rate; }
    double GetSampleRate() const override { return sampleRate; }
    void SetProcessingSettings(const CProcessingSettings& settings) override { received = settings; }

    int marker;
    // -1.0 means that no rate was ever given. This differs from the 0.0 a value receives when it
    // is prepared before Init.
    double sampleRate = -1.0;
    CProcessingSettings received;
};

} // namespace

TEST_F(PluginFromCoreTest, CustomPropertyValuesFollowTheProcessingSetUp)
{
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputParam("Gain", 0.0, 10.0, 1.0);
    owned->AddInputProperty("Impulse");
    CAudioPluginRecord record;
    record.filter = owned.release();
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    auto& model = plugin.GetModel();
    auto& element = model.GetBridge().GetInputProperties().GetElement(0);
    // Works on a copy the property makes, so the live value is never touched. The result is null
    // if the property is empty or holds another type.
    auto current = [&]
    {
        std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> copy(element.CreateValue());
        auto* value = dynamic_cast<CRateValue*>(copy.get());
        return value != nullptr ? std::make_unique<CRateValue>(*value) : nullptr;
    };

    element.SetValue(CRateValue(1)); // every new value is prepared for the model
    auto before = current();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->sampleRate, 0.0) << "made before processing was initialised";
    EXPECT_EQ(before->received.maxBlockSize, 0);
    EXPECT_EQ(before->received.inputChannels, -1);

    // Init must also reach the value that is already in the property; no new value is set between
    // the two reads.
    plugin.Init(kRate, Init(64));
    auto after = current();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->sampleRate, kRate);
    EXPECT_EQ(after->received.maxBlockSize, 64);
    EXPECT_EQ(after->received.inputChannels, 2);
    EXPECT_EQ(after->received.outputChannels, 2);
    EXPECT_EQ(model.GetProcessingSettings().sampleRate, kRate);

    // A value whose load completes later reaches the property through its handler.
    model.GetDelayLoadHandler(0).Execute(new CRateValue(7));
    EXPECT_TRUE(model.GetDelayLoadHandler(0).HasAppliedValue());
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->marker, 7);

    std::unique_ptr<Orvel::DataModel::Objects::ICaptureCustomProperty> state(model.CreateCustomProperty());
    EXPECT_NE(dynamic_cast<CDSPStateProperty*>(state.get()), nullptr);
    // The state property goes before Close deletes the core.
    state.reset();

    model.Close();
    EXPECT_EQ(current(), nullptr) << "closing leaves the property an empty value";
}

TEST_F(PluginFromCoreTest, ChoosingAnIOConfigurationReinitialisesProcessing)
{
    CAudioPluginOptions options;
    options.ioConfigurationChoice = true;
    auto plugin = Make(1, 0, 2, 2, "App", nullptr, options);
    CCount resets;
    plugin->GetModel().GetProcessingResetEvent().AddListener(&resets);
    // Before Init there is no processing to rebuild, so the choice causes neither a reset event
    // nor a core initialisation.
    plugin->GetModel().GetSelectedIOConfig().SetValue(0);
    EXPECT_EQ(resets.count, 0) << "nothing to re-initialise before processing ran";
    EXPECT_EQ(core->initCount, 0);

    plugin->Init(kRate, Init(64));
    // Moving from 0 to -1 is a real change after Init, so the core is initialised again (1 + 1 =
    // 2) and the reset event fires once.
    plugin->GetModel().GetSelectedIOConfig().SetValue(-1);
    EXPECT_EQ(core->initCount, 2);
    EXPECT_EQ(resets.count, 1);
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(*plugin, &in, &out, 64);
    EXPECT_FLOAT_EQ(out.streams.GetAt(1).GetConstBuffer()[3], 0.5f) << "the re-mapped plug-in processes";
    plugin->GetModel().GetProcessingResetEvent().Disconnect(&resets);
}

TEST_F(PluginFromCoreTest, WithoutAnInvokerTheGUITickRunsProgramChanges)
{
    CAudioPluginOptions options;
    options.flag12 = true;
    auto* probe = new CPresetsProbe;
    auto plugin = Make(1, 0, 2, 2, "App", nullptr, options, probe);
    // 200 ms spans several periods of the 50 ms timer, so a worker that ran program changes itself
    // would have shown up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(probe->programChanges, 0) << "the worker leaves them to the GUI thread";
    // The tick runs on the thread that executes it, here the test's own, and the probe must have
    // recorded that thread.
    plugin->GetModel().GetGUITickCommand().Execute();
    EXPECT_EQ(probe->programChanges, 1);
    EXPECT_EQ(probe->thread.load(), std::this_thread::get_id());
}

TEST_F(PluginFromCoreTest, ThePostCreateCallbackPreparesValuesAndKeepsRows)
{
    auto plugin = Make(1, 0);
    plugin->Init(kRate, Init(128));
    struct CHolder : IPropertyValueHolder
    {
        void Hold(Orvel::DataModel::Objects::IDynamicPropertyValue* value) override { held = value; }
        Orvel::DataModel::Objects::IDynamicPropertyValue* held = nullptr;
    } holder0, holder1;
    // Both lists go in by address and are used when the callback runs, so they are declared first
    // and outlive it.
    std::vector<IPropertyValueHolder*> holders{&holder0, &holder1};
    std::vector<void*> rows;
    auto callback = plugin->GetModel().MakeCustomPropertyPostCreate(
        &holders, &rows, Orvel::Runtime::TypeIdOf<ISampleRateSettings>());

    CRateValue value;
    // Preparing a value gives it the current sample rate and set-up at once. Null is accepted and
    // does nothing.
    callback->Execute(&value);
    callback->Execute(nullptr);
    EXPECT_EQ(value.sampleRate, kRate);
    EXPECT_EQ(value.received.maxBlockSize, 128);

    // Adding row 2 to an empty list grows it to 3 entries. Removing the row sets its entry to null
    // and leaves it in place, so the index can still be read.
    callback->OnRowAdded(2, &value);
    ASSERT_EQ(rows.size(), 3u);
    // The rows are void pointers, so the exact address counts: with several base classes the
    // ISampleRateSettings part need not lie where the object begins.
    EXPECT_EQ(rows[2], static_cast<ISampleRateSettings*>(&value)) << "the row keeps the value's row facet";
    callback->OnRowRemoved(2);
    EXPECT_EQ(rows[2], nullptr);

    callback->OnValueCreated(1, &value);
    callback->OnValueCreated(5, &value); // no holder for that index
    EXPECT_EQ(holder0.held, nullptr);
    EXPECT_EQ(holder1.held, &value);
}

// The Bypass metadata holds a "locked" parameter of its own. The model watches such nested objects
// too, so setting it raises the change and undo events once each, like an edit of a normal
// parameter.
TEST_F(PluginFromCoreTest, ModelObjectsInsideMetadataCountAsChanges)
{
    auto plugin = Make(1, 0);
    CCount changes, undos;
    plugin->GetModel().GetParamsChangedEvent().AddListener(&changes);
    plugin->GetModel().GetUndoEvent().AddListener(&undos);
    auto* metadata = dynamic_cast<const Orvel::DataModel::Objects::CMTSharedMetadata*>(
        plugin->GetInputParams().GetAt(0).GetInfo().GetUserData());
    ASSERT_NE(metadata, nullptr);
    auto* locked = Orvel::Runtime::GetInterfaceAs<Orvel::DataModel::Objects::ICaptureParam>(
        metadata->GetItems().GetObject("locked"));
    ASSERT_NE(locked, nullptr) << "the user can unlock the bypass";
    locked->SetValue(0.0); // unlocking Bypass for preset loads is an edit of the model
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(undos.count, 1);
    plugin->GetModel().GetParamsChangedEvent().Disconnect(&changes);
    plugin->GetModel().GetUndoEvent().Disconnect(&undos);
}

TEST_F(PluginFromCoreTest, RetiredInputValuesArePurgedOnTheirThread)
{
    // Runs once with flag11 and an invoker and once with neither. In both set-ups the retired
    // values have to be freed without the test asking for it.
    for (const bool onGUIThread : {false, true})
    {
        SCOPED_TRACE(onGUIThread ? "custom properties live on the GUI thread" : "purged by the worker");
        Orvel::System::CMessageLoopThread gui;
        CAudioPluginOptions options;
        options.flag11 = onGUIThread;
        auto owned = std::make_unique<CBlockCore>(2, 2);
        owned->AddInputProperty("Impulse");
        owned->AddInputString("Name", "a");
        CAudioPluginRecord record;
        record.filter = owned.release();
        record.options = options;
        {
            CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(
                record, *settings, "App", onGUIThread ? &gui : nullptr));
            auto& bridge = plugin.GetModel().GetBridge();
            auto& property = bridge.GetInputProperties().GetElement(0);
            auto& text = bridge.GetInputStrings().GetElement(0);
            property.SetValue(CRateValue(1));
            {
                // Values a reader still holds are retired, not freed, when replaced.
                auto heldProperty = property.GetCurrentItem();
                // While these references live, the replaced values cannot be freed and must show
                // up in the retired counts.
                auto heldText = text.GetCurrentItem();
                property.SetValue(CRateValue(2));
                text.SetValue("b");
                EXPECT_GT(property.GetRetiredCount(), 0);
                EXPECT_GT(text.GetRetiredCount(), 0);
            }
            // The references ended with the scope above, so a later purge can free both values.
            // The long timeout only bounds the wait for that purge.
            EXPECT_TRUE(WaitFor(
                [&] { return property.GetRetiredCount() == 0 && text.GetRetiredCount() == 0; }, 10000));
        }
        gui.Stop();
    }
}

TEST_F(PluginFromCoreTest, GlobalSettingsReachTheModelsThatFollowThem)
{
    auto following = Make(1, 0);
    auto own = Make(1, 0);
    // This model gives up the global MIDI settings, so the MIDI changes below must pass it by. The
    // refresh rate does not depend on this choice.
    own->GetModel().GetMIDIInputDefault().SetValue(false);
    CAudioPluginDefaultSettings& defaults = settings->GetDefaultSettings();

    Orvel::Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> assignments;
    // Two entries match the two input parameters: 0 is Bypass and 1 is Gain, whose number is
    // changed.
    assignments.GetVector().SetCount(2, false);
    assignments.GetAt(1).SetNumber(20);
    const int ownNumber = own->GetModel().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber();
    // If the number were 20 already, the test could not tell a model that follows from one that
    // does not.
    ASSERT_NE(ownNumber, 20);
    defaults.SetInputCCSettings(assignments);
    EXPECT_EQ(following->GetModel().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), 20);
    EXPECT_EQ(own->GetModel().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), ownNumber);

    // Flips the present value, so the change is visible whatever the default is. The model that
    // does not follow keeps the old value and must now differ.
    defaults.SetMIDIOutForInputParamsEnabled(!defaults.IsMIDIOutForInputParamsEnabled());
    EXPECT_EQ(following->GetModel().GetMIDIController().IsMIDIOutForInputParamsEnabled(),
              defaults.IsMIDIOutForInputParamsEnabled());
    EXPECT_NE(own->GetModel().GetMIDIController().IsMIDIOutForInputParamsEnabled(),
              defaults.IsMIDIOutForInputParamsEnabled());

    defaults.SetOutputRefreshRate(25.0);
    for (auto* plugin : {following.get(), own.get()})
        EXPECT_EQ(plugin->GetModel().GetBridge().GetOutputDataSync().GetRefreshRate(), 25.0)
            << "the refresh rate is every model's";
}

TEST_F(PluginFromCoreTest, HostsReachTheInputStrings)
{
    auto owned = std::make_unique<CBlockCore>(2, 2);
    owned->AddInputParam("Gain", 0.0, 10.0, 1.0);
    owned->AddInputString("Name", "abc");
    core = owned.get();
    CAudioPluginRecord record;
    record.filter = owned.release();
    CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
    ASSERT_NE(plugin.GetStrings(), nullptr);
    ASSERT_EQ(plugin.GetStrings()->GetCount(), 1);
    CStringObject& name = plugin.GetStrings()->GetAt(0);
    EXPECT_STREQ(name.GetInfo().GetName(), "Name");
    EXPECT_STREQ(name.GetValue(), "abc");

    CCount changed;
    name.GetValueChangedEvent().AddListener(&changed);
    plugin.Init(kRate, Init(64));
    name.SetValue("host text");
    // SetValue on the host's string object fires that object's own event, whereas SetParamValue
    // leaves the host-side parameter event quiet.
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(name.GetValue(), "host text");
    CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
    Run(plugin, &in, &out, 64);
    EXPECT_STREQ(core->received.strings[0].data(), "host text") << "the core gets it with the next block";
    // Both sides see one string: an edit in the bridge can be read through the host's object at
    // once, without a block.
    plugin.GetModel().GetBridge().GetInputStrings().GetElement(0).SetValue("gui text");
    EXPECT_STREQ(name.GetValue(), "gui text");
    name.GetValueChangedEvent().Disconnect(&changed);
}

TEST_F(PluginFromCoreTest, SuspendingAndIdleCallsOfTheCore)
{
    for (const bool hasState : {false, true})
    {
        SCOPED_TRACE(hasState ? "a core with an internal state object" : "a core without one");
        auto owned = std::make_unique<CBlockCore>(2, 2);
        owned->hasState = hasState;
        owned->SetLatency(12);
        core = owned.get();
        CAudioPluginRecord record;
        record.filter = owned.release();
        CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App"));
        auto& model = plugin.GetModel();
        EXPECT_EQ(model.HasCoreInternalState(), hasState);
        plugin.Init(kRate, Init(64));

        // Stop suspends the core but does not clear the processing flag, which drops when blocks
        // stay away. Start takes the suspension back.
        plugin.Stop();
        EXPECT_TRUE(core->lastSuspended);
        EXPECT_TRUE(model.GetBridge().IsProcessingRunning()) << "suspending leaves the processing flag set";
        EXPECT_EQ(plugin.GetLatency(), 12);
        plugin.Start();
        EXPECT_FALSE(core->lastSuspended);

        const int idles = core->idles;
        // Only a core with an internal state object gets the idle call; for one without, the count
        // must not move.
        model.RunCoreIdle();
        EXPECT_EQ(core->idles, idles + (hasState ? 1 : 0));
        {
            // Holds the lock while another thread makes the idle call. If that call waited for the
            // lock, join would never return. A second thread is needed because a recursive lock
            // would let its owner in again.
            Orvel::Core::CLockGuard busy(model.GetCoreStateLock());
            std::thread([&] { model.RunCoreIdle(); }).join();
        }
        EXPECT_EQ(core->idles, idles + (hasState ? 1 : 0)) << "never waits for the core state lock";

        // A freshly loaded state holds idling back until a block has passed it on. The direct idle
        // call is therefore skipped; the block then calls OnEditorChanged once and idles the core,
        // which takes the count from 1 to 2 above the baseline.
        model.SetCoreStateLoaded();
        model.RunCoreIdle();
        EXPECT_EQ(core->idles, idles + (hasState ? 1 : 0)) << "a loaded state is handed on before idling";
        CHostStreams in(2, 64, 0.5f), out(2, 64, 0.0f);
        Run(plugin, &in, &out, 64);
        EXPECT_EQ(core->editorChanges, hasState ? 1 : 0);
        EXPECT_EQ(core->idles, idles + (hasState ? 2 : 0)) << "the block's own idle call follows";
    }
}
