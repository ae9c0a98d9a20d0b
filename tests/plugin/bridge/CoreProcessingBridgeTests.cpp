/*
 * Drives a CCoreProcessingBridge between a model's parameters and a small test core and checks
 * what reaches either side. CRig joins the three: the core gets its parameters first, then Connect
 * builds the bridge and a model in which index i + 1 stands for core parameter i. RunBlock plays
 * the plug-in: PrepareCoreInputs yields a set of inputs or null when there is nothing to hand
 * over, the core takes the set's end values, and CommitBlock closes the set. Further tests look at
 * the output copies, the idle watchdog, the shared worker thread, allocations and the CPU meter.
 */
#include <gtest/gtest.h>

#include "datamodel/processing/ProcessingWake.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/bridge/CoreProcessingBridge.h"
#include "tests/common/WaitFor.h"
#include "tests/datamodel/AllocationCounter.h"
#include "tests/datamodel/TestFilters.h"

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace Orvel::Audio::Plugin;
using Orvel::DataModel::Objects::CMTCaptureParam;
using Orvel::DataModel::Objects::CMTSharedMetadata;
using Orvel::Tests::WaitFor;
using Orvel::Tests::CTestFilter;
using namespace std::chrono_literals;

namespace
{

constexpr double kBridgeRate = 48000.0;
// At 48000 Hz a block lasts 64 / 48000 s, about 1.33 ms, so a slope of 100 per second moves a
// parameter by 100 * 64 / 48000 = 0.1333 per block.
constexpr int kBlock = 64;

// The model's input parameters as the plug-in hands them over: "Bypass", then
// one per core input parameter.
class CModelParams : public virtual CParamObjects
{
public:
    // Reads the core's parameter list once, so parameters added to the core afterwards have no
    // counterpart here. The lock is the bridge's inputs lock, shared by every parameter.
    CModelParams(const Orvel::Audio::DSP::IFilter& core, Orvel::Core::ILock* lock)
    {
        m_params.push_back(std::make_unique<CMTCaptureParam>(lock));
        for (int i = 0; i < core.GetInputParams().GetCount(); ++i)
        {
            auto param = std::make_unique<CMTCaptureParam>(lock);
            param->GetWritableInfo().CopyFromKeepingUserData(core.GetInputParams().GetAt(i));
            // Starting from the core's default means that a model nobody has touched asks for no
            // change.
            param->SetValue(core.GetInputParams().GetAt(i).GetDefault());
            m_params.push_back(std::move(param));
        }
    }
    int GetCount() const override { return static_cast<int>(m_params.size()); }
    const CParamObject& GetAt(int index) const override { return *m_params[static_cast<std::size_t>(index)]; }
    CParamObject& GetAt(int index) override { return *m_params[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<CMTCaptureParam>> m_params;
};

// Gives core parameter `index` slope metadata (units per second; 0 = none).
void SetSlopes(CTestFilter& core, int index, double maxSlope, double minSlope)
{
    // One metadata object carries both limits. A limit of 0 is left out altogether, so the bridge
    // meets a missing entry and not a slope of zero.
    auto* metadata = new CMTSharedMetadata;
    using Orvel::DataModel::Objects::CParamInfo;
    if (maxSlope != 0.0)
        metadata->AddParam("max_slope", CParamInfo(2, 0.0, 1000.0, maxSlope, "max_slope"));
    if (minSlope != 0.0)
        metadata->AddParam("min_slope", CParamInfo(2, -1000.0, 0.0, minSlope, "min_slope"));
    // The core hands out its infos as const; the casts reach the live info. The tests call this
    // before Connect, so that the limits are in place when the bridge and the model are built.
    auto& info = const_cast<CParamInfo&>(dynamic_cast<const CParamInfo&>(core.GetInputParams().GetAt(index)));
    info.AttachUserData(metadata, true);
}

CAudioInitSettings Settings(int maxBlock = 512)
{
    CAudioInitSettings settings;
    settings.maxBlockSize = maxBlock;
    return settings;
}

// One block as the plug-in runs it; returns the set handed to the core (or null).
Orvel::Audio::DSP::CFilterPropertiesVariations* RunBlock(CCoreProcessingBridge& bridge, CTestFilter& core,
                                                         int samples = kBlock)
{
    // The order matters: the timing calls enclose the whole block, and the set is committed only
    // after the core has read its end values. Since the set is already committed on return, the
    // tests only compare the returned pointer with null.
    bridge.BeginProcessTiming();
    auto* set = bridge.PrepareCoreInputs(samples);
    if (set != nullptr)
        core.UpdateInputs(*set->GetEndValues());
    bridge.EndProcessBlock(samples);
    if (set != nullptr)
        set->CommitBlock(true);
    bridge.EndProcessTiming(samples);
    return set;
}

struct CRig
{
    // Every parameter runs from 0 to 10 with default 1, so 1.0 in the tests below means a
    // parameter that was never changed.
    explicit CRig(int params = 2)
    {
        for (int i = 0; i < params; ++i)
            core.AddInputParam(i == 0 ? "Gain" : "Other", 0.0, 10.0, 1.0);
    }
    void Connect()
    {
        // Kept apart from the constructor so that a test can add strings, private parameters or
        // slopes to the core first. The bridge must exist before the model, which borrows its
        // inputs lock.
        bridge = std::make_unique<CCoreProcessingBridge>(core);
        model = std::make_unique<CModelParams>(core, &bridge->GetInputsLock());
        bridge->ConnectInputParams(*model);
    }
    // The parameters go before the bridge: it lets go of them first.
    ~CRig()
    {
        if (bridge != nullptr)
            bridge->DisconnectInputParams();
    }
    // The bridge refers to the core and the model uses the bridge's lock, so this order of members
    // makes each one outlive what depends on it.
    CTestFilter core{1, 1};
    std::unique_ptr<CCoreProcessingBridge> bridge;
    std::unique_ptr<CModelParams> model;
};

// Counts its runs (from any thread).
struct CCountCommand : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

} // namespace

TEST(CoreProcessingBridge, SlopeLimitsRampEachDirectionAndEndOnTheTarget)
{
    struct Case
    {
        // Slopes are in units per second, perSample is the signed step expected for one sample.
        double maxSlope, minSlope, from, to, perSample;
    };
    const Case cases[] = {
        {0.0, 0.0, 1.0, 3.0, 2.0 / kBlock},      // no limit: the whole move in one block
        {100.0, 0.0, 1.0, 3.0, 100.0 / kBridgeRate},   // rising at most 100/s
        {100.0, 0.0, 3.0, 1.0, -100.0 / kBridgeRate},  // falling too, without min_slope
        {100.0, -10.0, 3.0, 2.0, -10.0 / kBridgeRate}, // min_slope limits the fall
        {100.0, -10.0, 1.0, 3.0, 100.0 / kBridgeRate}, // and leaves the rise alone
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxSlope << " " << c.minSlope << " " << c.from << "->" << c.to);
        CRig rig;
        SetSlopes(rig.core, 0, c.maxSlope, c.minSlope);
        rig.Connect();
        // The start value is set before InitProcessing and must arrive at once: in the cases that
        // start at 3.0, a ramp from the default 1.0 would still be far below it after one block.
        rig.model->GetAt(1).SetValue(c.from);
        rig.bridge->InitProcessing(kBridgeRate, Settings());
        RunBlock(*rig.bridge, rig.core); // the first block after initialisation
        ASSERT_DOUBLE_EQ(rig.core.received.params[0], c.from);

        rig.model->GetAt(1).SetValue(c.to);
        auto* set = rig.bridge->PrepareCoreInputs(kBlock);
        ASSERT_NE(set, nullptr);
        // For a rise from 1 to 3 at 100 per second the step is 100 / 48000 = 0.002083, so the
        // first block ends at 1 + 0.002083 * 64 = 1.1333.
        EXPECT_NEAR(set->GetVariations(0).GetAt(0).GetAt(0), c.perSample, 1e-12);
        EXPECT_NEAR(set->GetEndValues()->GetParamsValues().GetAt(0), c.from + c.perSample * kBlock, 1e-9);
        EXPECT_EQ(set->GetVariations(0).GetAt(0).GetAt(1), 0.0) << "the other parameter does not move";
        set->CommitBlock(true);

        // The block checked above is already committed and counts as the first one.
        int blocks = 1;
        double last = set->GetEndValues()->GetParamsValues().GetAt(0);
        double lastMove = 0.0;
        // The bridge keeps yielding sets while the ramp is under way and null once the target is
        // reached. The upper bound stops a ramp that never arrives.
        while ((set = rig.bridge->PrepareCoreInputs(kBlock)) != nullptr && blocks < 100000)
        {
            const double end = set->GetEndValues()->GetParamsValues().GetAt(0);
            lastMove = std::fabs(end - last);
            last = end;
            set->CommitBlock(true);
            ++blocks;
        }
        // The comparison is exact on purpose: the last step has to land on the target itself and
        // not merely near it. The block count follows from the distance: 2 / 0.1333 gives 15
        // blocks, and falling by 1 at 10 per second takes 75. Subtracting 1e-9 keeps a quotient a
        // hair above 15 from being rounded up to 16.
        EXPECT_EQ(last, c.to) << "the ramp ends exactly on the target";
        // Whole blocks at the slope; the sum of per-block steps may fall short of
        // the target by a rounding error, which one more block carries.
        const int expected =
            static_cast<int>(std::ceil(std::fabs(c.to - c.from) / std::fabs(c.perSample * kBlock) - 1e-9));
        if (blocks == expected + 1)
            EXPECT_LT(lastMove, 1e-9) << "only a rounding remainder is left for an extra block";
        else
            EXPECT_EQ(blocks, expected);
    }
}

TEST(CoreProcessingBridge, TheFirstPushCarriesEveryInputThenOnlyChanges)
{
    CRig rig(3);
    rig.core.AddPrivateInputParam("Private", 2.0);
    rig.core.AddInputString("Name", "abc");
    rig.Connect();
    rig.bridge->InitProcessing(kBridgeRate, Settings());
    // InitProcessing has pushed the inputs to the core by itself; no block has run yet.
    ASSERT_EQ(rig.core.updateCount, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rig.core.received.paramFlags[i]) << i;
    EXPECT_TRUE(rig.core.received.privateFlags[0]);
    EXPECT_TRUE(rig.core.received.stringFlags[0]);
    EXPECT_STREQ(rig.core.received.strings[0].data(), "abc");
    EXPECT_TRUE(rig.bridge->IsInitialised());

    EXPECT_EQ(RunBlock(*rig.bridge, rig.core), nullptr) << "nothing changed";
    // Model index 3 is core index 2, because "Bypass" takes index 0.
    rig.model->GetAt(3).SetValue(7.0);
    ASSERT_NE(RunBlock(*rig.bridge, rig.core), nullptr);
    EXPECT_FALSE(rig.core.received.paramFlags[0]);
    EXPECT_TRUE(rig.core.received.paramFlags[2]);
    EXPECT_EQ(rig.core.received.params[2], 7.0);

    // This string object belongs to the bridge and not to the model; after the store,
    // MarkInputObjectsChanged announces the change and the next block carries it.
    rig.bridge->GetInputStrings().GetAt(0).SetValue("xyz");
    rig.bridge->MarkInputObjectsChanged();
    ASSERT_NE(RunBlock(*rig.bridge, rig.core), nullptr);
    EXPECT_STREQ(rig.core.received.strings[0].data(), "xyz");
    // The flags describe the latest push only, so the parameter sent one block earlier is no
    // longer marked.
    EXPECT_FALSE(rig.core.received.paramFlags[2]);

    rig.model->GetAt(0).SetValue(1.0); // "Bypass" is not a core parameter
    EXPECT_EQ(RunBlock(*rig.bridge, rig.core), nullptr);
}

TEST(CoreProcessingBridge, ExplicitValuesSkipAbsentEntries)
{
    CRig rig(3);
    rig.Connect();
    rig.bridge->InitProcessing(kBridgeRate, Settings());
    RunBlock(*rig.bridge, rig.core);
    Orvel::Audio::DSP::CParamsValues values(3); // "Bypass", core 0, core 1: core 2 is absent
    values.SetAt(1, 4.0);
    values.SetAt(2, 5.0);
    // The model still holds 1.0 for both parameters; the explicit values take its place for this
    // block.
    auto* set = rig.bridge->PrepareCoreInputs(kBlock, &values);
    ASSERT_NE(set, nullptr);
    rig.core.UpdateInputs(*set->GetEndValues());
    EXPECT_EQ(rig.core.received.params[0], 4.0);
    EXPECT_EQ(rig.core.received.params[1], 5.0);
    EXPECT_FALSE(rig.core.received.paramFlags[2]);
    // The absent entry leaves the core with the value it already had, the default 1.0.
    EXPECT_EQ(rig.core.received.params[2], 1.0);
}

TEST(CoreProcessingBridge, ABusyStateLockSkipsABlockAndTheNextBlockCatchesUp)
{
    CRig rig;
    rig.Connect();
    rig.bridge->InitProcessing(kBridgeRate, Settings());
    RunBlock(*rig.bridge, rig.core);

    // The two promises fix the order: the block below runs after the holder's inner unlock and
    // before its outer one. Without them the test could run its block before the lock is taken or
    // after it is released.
    std::promise<void> locked, release;
    std::thread holder(
        [&]
        {
            // The lock is held by another thread because it can be taken repeatedly by its owner;
            // the test thread would not block itself.
            rig.bridge->LockState();
            rig.bridge->LockState(); // nested: the inner unlock keeps the lock
            rig.model->GetAt(1).SetValue(6.0);
            rig.model->GetAt(2).SetValue(8.0);
            rig.bridge->UnlockState();
            locked.set_value();
            release.get_future().wait();
            rig.bridge->UnlockState();
        });
    locked.get_future().wait();
    EXPECT_EQ(RunBlock(*rig.bridge, rig.core), nullptr) << "the block runs with the previous inputs";
    EXPECT_EQ(rig.core.received.params[0], 1.0);
    release.set_value();
    holder.join();
    // The skipped changes are not lost: the next block that gets the lock compares the inputs
    // again and hands over both.
    ASSERT_NE(RunBlock(*rig.bridge, rig.core), nullptr);
    EXPECT_EQ(rig.core.received.params[0], 6.0);
    EXPECT_EQ(rig.core.received.params[1], 8.0) << "both changes arrive in the same block";
}

TEST(CoreProcessingBridge, OutputObjectsFollowTheCoreAndWaitForABusyLock)
{
    CTestFilter core(1, 1);
    core.AddOutputString("Status");
    core.AddPrivateOutputParam("Level");
    CCoreProcessingBridge bridge(core);
    CCountCommand count;
    const std::atomic<int>& notified = count.count;
    bridge.GetOutputStrings().GetAt(0).GetValueChangedEvent().Connect(&count);

    core.SetOutputString(0, "ready");
    core.SetPrivateOutputParam(0, 0.5);
    std::promise<void> locked, release;
    std::thread holder(
        [&]
        {
            bridge.GetOutputsLock().Lock();
            locked.set_value();
            release.get_future().wait();
            bridge.GetOutputsLock().Unlock();
        });
    locked.get_future().wait();
    // The sync does not wait for the lock: it reports false and leaves the string for a later
    // call, while the private parameter is already copied.
    EXPECT_FALSE(bridge.SyncCoreOutputs(false));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(bridge.GetPrivateOutputParams().GetAt(0).GetValue(), 0.5) << "private outputs need no lock";
    release.set_value();
    holder.join();
    // The core's string has not been written again since, so this sync delivers the change that
    // the refused one left behind.
    EXPECT_TRUE(bridge.SyncCoreOutputs(false));
    EXPECT_EQ(notified, 1);
    std::unique_ptr<const char[]> text(bridge.GetOutputStrings().GetAt(0).CreateValueText());
    EXPECT_STREQ(text.get(), "ready");
    EXPECT_TRUE(bridge.SyncCoreOutputs(false));
    EXPECT_EQ(notified, 1) << "no change, no event";
    // The command is declared after the bridge and destroyed before it, so it has to be
    // disconnected while both still live.
    bridge.GetOutputStrings().GetAt(0).GetValueChangedEvent().Disconnect(&count);
}

TEST(CoreProcessingBridge, PrivateOutputsFollowEveryChangeAcrossUnchangedSyncs)
{
    // A sync leaves a copy alone when the core's value equals it; a later change
    // must still arrive, a value beyond the range too (the copy clamps it, so it
    // differs from the core's value at every sync and is stored again, unchanged).
    CTestFilter core(1, 1);
    core.AddPrivateOutputParam("Level");
    CCoreProcessingBridge bridge(core);
    CCountCommand count;
    const std::atomic<int>& changes = count.count;
    const auto& copy = bridge.GetPrivateOutputParams().GetAt(0);
    copy.GetValueChangedEvent().Connect(&count);
    struct Step
    {
        double core, copy;
        // The total number of events since the start, not the number for this step.
        int changes;
    };
    for (const Step step : {Step{0.5, 0.5, 1}, Step{0.5, 0.5, 1}, Step{0.25, 0.25, 2}, Step{2.0, 1.0, 3},
                            Step{2.0, 1.0, 3}, Step{1.0, 1.0, 3}, Step{0.0, 0.0, 4}, Step{0.0, 0.0, 4}})
    {
        // For example, 2.0 is clamped to 1.0 and fires the third event; a second 2.0 is stored
        // again as 1.0 and fires none, and a real 1.0 then equals the copy. Only 0.0 moves it
        // again, for the fourth event.
        core.SetPrivateOutputParam(0, step.core);
        EXPECT_TRUE(bridge.SyncCoreOutputs(false));
        EXPECT_EQ(copy.GetValue(), step.copy) << step.core;
        EXPECT_EQ(changes, step.changes) << step.core;
    }
    copy.GetValueChangedEvent().Disconnect(&count);
}

TEST(CoreProcessingBridge, TheIdleWatchdogTakesOverWhenBlocksStop)
{
    CRig rig;
    rig.Connect();
    CCountCommand copy;
    const std::atomic<int>& outputCopies = copy.count;
    rig.bridge->SetOutputParamsCommand(&copy);
    rig.bridge->InitProcessing(kBridgeRate, Settings());
    // Initialisation alone counts as running, although no block has been processed.
    EXPECT_TRUE(rig.bridge->IsProcessingRunning());
    ASSERT_TRUE(WaitFor([&] { return !rig.bridge->IsProcessingRunning(); }, 20000ms))
        << "after 1.5 s without blocks processing counts as stopped";

    // The watchdog works on the core under the process lock: so does the test.
    auto locked = [&](auto read)
    {
        Orvel::Core::CLockGuard guard(rig.bridge->GetProcessLock());
        return read();
    };
    // The count is taken before the change. Taken afterwards, it might already include the
    // watchdog's update, and the wait would run into its timeout.
    const int updates = locked([&] { return rig.core.updateCount; });
    rig.model->GetAt(1).SetValue(9.0);
    ASSERT_TRUE(WaitFor([&] { return locked([&] { return rig.core.updateCount > updates; }); }, 20000ms));
    EXPECT_EQ(locked([&] { return rig.core.received.params[0]; }), 9.0);
    EXPECT_TRUE(WaitFor([&] { return outputCopies.load() > 0; }, 20000ms)) << "the idle pass copies the outputs";

    RunBlock(*rig.bridge, rig.core); // a block counts as running processing again only through initialisation
    // The command is declared after the rig and so destroyed first; the watchdog must stop before
    // that, because it runs the command.
    rig.bridge->StopIdleWatchdog();
}

// An idle core whose inputs and outputs rest is not run idle every tick: the
// watchdog rests until a change of an input wakes it, hands the change over and
// rests again. Before initialisation it has nothing to watch.
TEST(CoreProcessingBridge, TheIdleWatchdogRestsUntilAnInputChanges)
{
    CRig rig;
    rig.Connect();
    EXPECT_TRUE(rig.bridge->IsIdleWatchdogResting()) << "nothing to watch before initialisation";
    CCountCommand copy;
    rig.bridge->SetOutputParamsCommand(&copy);
    rig.bridge->InitProcessing(kBridgeRate, Settings());
    ASSERT_TRUE(WaitFor([&] { return !rig.bridge->IsProcessingRunning(); }, 20000ms));
    ASSERT_TRUE(WaitFor([&] { return rig.bridge->IsIdleWatchdogResting(); }, 20000ms))
        << "with nothing to hand over the watchdog rests";

    auto locked = [&](auto read)
    {
        Orvel::Core::CLockGuard guard(rig.bridge->GetProcessLock());
        return read();
    };
    // 9.0 and 4.0 differ from the default and from each other, so each round brings a real change.
    // The second round shows that the watchdog can be woken again after it has returned to rest.
    for (const double value : {9.0, 4.0})
    {
        const int updates = locked([&] { return rig.core.updateCount; });
        rig.model->GetAt(1).SetValue(value);
        ASSERT_TRUE(WaitFor([&] { return locked([&] { return rig.core.updateCount > updates; }); }, 20000ms));
        EXPECT_EQ(locked([&] { return rig.core.received.params[0]; }), value);
        EXPECT_TRUE(WaitFor([&] { return rig.bridge->IsIdleWatchdogResting(); }, 20000ms))
            << "once the change is handed over the watchdog rests again (" << value << ")";
    }
    rig.bridge->StopIdleWatchdog();
}

// A resting watchdog has no timer: nothing runs on the idle core until something wakes
// it. Outputs a background job published behind the inputs' back (the announcement)
// wake it as an input change does; it hands them over and rests again.
TEST(CoreProcessingBridge, ARestingWatchdogLooksAtNothingUntilOutputsAreAnnounced)
{
    CRig rig;
    rig.core.AddOutputParam("Level");
    rig.Connect();
    CCountCommand copy;
    const std::atomic<int>& copies = copy.count;
    rig.bridge->SetOutputParamsCommand(&copy);
    rig.bridge->InitProcessing(kBridgeRate, Settings());
    ASSERT_TRUE(WaitFor([&] { return !rig.bridge->IsProcessingRunning(); }, 20000ms));
    ASSERT_TRUE(WaitFor([&] { return rig.bridge->IsIdleWatchdogResting(); }, 20000ms));

    // The baseline is read only once the watchdog rests, since the passes before that may have run
    // the command any number of times.
    const int rested = copies.load();
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(copies.load(), rested) << "a resting watchdog ran the idle core (a look on a timer)";
    EXPECT_TRUE(rig.bridge->IsIdleWatchdogResting());

    {
        // Written under the process lock, because the watchdog works on the core from another
        // thread. The write goes straight to the core, past the model, and so the announcement has
        // to follow it.
        Orvel::Core::CLockGuard guard(rig.bridge->GetProcessLock());
        rig.core.SetOutputParam(0, 0.75);
    }
    Orvel::Audio::DSP::NoteOutputsPublished();
    EXPECT_TRUE(WaitFor([&] { return copies.load() > rested; }, 20000ms)) << "the announcement woke nothing";
    EXPECT_TRUE(WaitFor([&] { return rig.bridge->IsIdleWatchdogResting(); }, 20000ms)) << "it never rested again";
    rig.bridge->StopIdleWatchdog();
}

TEST(CoreProcessingBridge, ModelsShareOneWorkerThread)
{
    // Other users of the worker may exist in this process, so the counts below are relative to
    // this one.
    const int before = CSharedModelWorker::GetUserCount();
    CTestFilter coreA(1, 1), coreB(1, 1);
    auto first = std::make_unique<CCoreProcessingBridge>(coreA);
    // Acquire is used here just to learn the loop's address. It adds a user, so the matching
    // Release must follow or the counts below would be one too high.
    Orvel::System::CMessageLoop* loop = &CSharedModelWorker::Acquire();
    CSharedModelWorker::Release();
    {
        CCoreProcessingBridge second(coreB);
        EXPECT_EQ(CSharedModelWorker::GetUserCount(), before + 2);
        EXPECT_EQ(&CSharedModelWorker::Acquire(), loop);
        // Gives back the use taken by the comparison above; the inner scope then ends the second
        // bridge's own use.
        CSharedModelWorker::Release();
    }
    EXPECT_EQ(CSharedModelWorker::GetUserCount(), before + 1);
    EXPECT_TRUE(loop->IsRunning()) << "the first model still uses it";
    first.reset();
    EXPECT_EQ(CSharedModelWorker::GetUserCount(), before);
}

TEST(CoreProcessingBridge, TheSteadyBlockPathAllocatesNothing)
{
    CRig rig(4);
    // With this limit parameter 0 is still on its way from 1 to 0 (0.1333 per block, eight blocks)
    // when block 4 gives it a new target, so ramps are part of the measured path.
    SetSlopes(rig.core, 0, 100.0, 0.0);
    rig.Connect();
    // Metering only counts with both switches on, so both are set to include the meter in the
    // measured path.
    rig.bridge->SetCpuMetering(true);
    rig.bridge->SetConnected(true);
    rig.bridge->InitProcessing(kBridgeRate, Settings());
    RunBlock(*rig.bridge, rig.core);
    // Counting starts after initialisation and a first block, which may still allocate.
    Orvel::Tests::CAllocationCounter allocations;
    for (int block = 0; block < 50; ++block)
    {
        // Goes round the four core parameters at model indexes 1 to 4, with values from 0 to 6
        // that stay within their range.
        rig.model->GetAt(1 + block % 4).SetValue(static_cast<double>(block % 7));
        RunBlock(*rig.bridge, rig.core);
    }
    EXPECT_EQ(allocations.GetCount(), 0);
}

TEST(CoreProcessingBridge, TheCpuMeterCountsOnlyWhenSwitchedOnAndConnected)
{
    CRig rig;
    rig.Connect();
    rig.bridge->InitProcessing(kBridgeRate, Settings());
    // Spins on the clock instead of sleeping, so that the block is busy for at least 200 us.
    auto spinBlock = [&](int samples)
    {
        rig.bridge->BeginProcessTiming();
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (std::chrono::steady_clock::now() < end)
        {
        }
        rig.bridge->EndProcessTiming(samples);
    };
    spinBlock(kBlock);
    EXPECT_EQ(rig.bridge->GetAverageLoad(), 0.0) << "metering off";
    rig.bridge->SetCpuMetering(true);
    spinBlock(kBlock);
    EXPECT_EQ(rig.bridge->GetAverageLoad(), 0.0) << "no editor connected";
    rig.bridge->SetConnected(true);
    spinBlock(0);
    // The peak is still 0 here, so neither of the earlier blocks has left a trace in it.
    EXPECT_EQ(rig.bridge->GetPeakLoad(), 0.0) << "a block of 0 samples leaves the meter alone";
    spinBlock(kBlock);
    // 200 us of a 1.33 ms block: a load of at least 0.15 at the peak.
    EXPECT_GT(rig.bridge->GetPeakLoad(), 0.14);
    EXPECT_GT(rig.bridge->GetAverageLoad(), 0.0);
    // Only one block has been metered so far, so the average must move towards a load gradually
    // and not jump to it.
    EXPECT_LT(rig.bridge->GetAverageLoad(), rig.bridge->GetPeakLoad());
    // Compared with the peak instead of a fixed answer: on a busy machine the 200 us spin can last
    // longer than the 1.33 ms of the block.
    EXPECT_TRUE(rig.bridge->IsOverloaded() == (rig.bridge->GetPeakLoad() > 1.0));
}
