// Hand-off of audio, input changes and releases from the audio thread to a
// background job: kept, dropped and discarded samples, MIDI time shifts,
// reset requests, no allocation on the audio thread, and a real worker.

#include "../../datamodel/AllocationCounter.h"
#include "../../datamodel/ThreadTestHelpers.h"
#include "../DSPTestStreams.h"

#include "datamodel/processing/MIDIEvent.h"
#include "dsp/filters/Gain.h"
#include "dsp/runtime/FilterBackgroundHelper.h"
#include "dsp/runtime/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Audio::MIDI::CMIDIEventCollection;
using Orvel::Tests::FillStreams;
using Orvel::Tests::Samples;

// Blocks whose sample k of channel c is base + 1000 c + k.
struct CSource
{
    // The returned block points at this object's streams instead of holding its own samples, and
    // each call refills them. A block therefore has to be pushed before the next call, and the
    // source has to outlive it.
    CAudioBlock Block(int channels, int samples, float base)
    {
        FillStreams(streams, channels, samples,
                    [base](int c, int k) { return base + 1000.0f * static_cast<float>(c) + static_cast<float>(k); });
        CAudioBlock block;
        block.inputs = &streams;
        block.sampleCount = samples;
        return block;
    }
    CDynamicAudioStreams streams;
};

// Builds what one channel of a CSource block holds, so blocks with bases 0 and 512 read back to
// back equal Ramp(0, 1024). The values are whole numbers small enough for a float to hold exactly,
// which lets the tests compare with ==.
std::vector<float> Ramp(float base, int count)
{
    std::vector<float> values;
    for (int k = 0; k < count; ++k)
        values.push_back(base + static_cast<float>(k));
    return values;
}

TEST(FilterBackgroundHelper, OverflowDropsTheOlderBlocks)
{
    CFilterBackgroundHelper helper;
    // Two blocks of 512 samples fit, so 1024 samples per channel can wait before a push overflows.
    helper.Configure(2, 512, 2);
    CSource source;
    EXPECT_TRUE(helper.PushBlock(source.Block(2, 512, 0.0f)));
    EXPECT_TRUE(helper.PushBlock(source.Block(2, 512, 512.0f)));
    EXPECT_EQ(helper.GetPendingSampleCount(), 1024);
    // An argument of 0 takes everything that is pending, here both blocks as one run of 1024
    // samples.
    helper.TakeInputs(0);
    EXPECT_EQ(Samples(helper.GetWorkBlock().streams.GetAt(0)), Ramp(0.0f, 1024)) << "both blocks kept";

    helper.PushBlock(source.Block(2, 512, 0.0f));
    helper.PushBlock(source.Block(2, 512, 512.0f));
    // With 1024 samples waiting there is no room for this block. Both older blocks go, not just
    // the first, which leaves 512 pending instead of 1024.
    helper.PushBlock(source.Block(2, 512, 9000.0f));
    EXPECT_EQ(helper.GetPendingSampleCount(), 512);
    helper.TakeInputs(0);
    EXPECT_EQ(helper.GetWorkBlock().sampleCount, 512);
    // Channel 1 adds 1000 to the base, so the third block starts at 9000 + 1000 = 10000 there.
    EXPECT_EQ(Samples(helper.GetWorkBlock().streams.GetAt(1)), Ramp(10000.0f, 512)) << "only the third block";
    EXPECT_EQ(helper.GetPendingSampleCount(), 0);
}

TEST(FilterBackgroundHelper, CountedSilenceDiscardsWhatIsPending)
{
    CFilterBackgroundHelper helper;
    helper.Configure(1, 512, 2);
    CSource source;
    helper.PushBlock(source.Block(1, 512, 0.0f));
    // Silence is added as a count on top of the stored samples: 512 + 64 = 576. A count of 0
    // changes nothing and returns false.
    EXPECT_TRUE(helper.AddSilence(64));
    EXPECT_FALSE(helper.AddSilence(0));
    EXPECT_EQ(helper.GetPendingSampleCount(), 576);
    // This push leaves just its own 512 samples. The 512 stored earlier and the 64 counted ones
    // are both gone, instead of 1088 being kept.
    helper.PushBlock(source.Block(1, 512, 5000.0f));
    EXPECT_EQ(helper.GetPendingSampleCount(), 512);
    helper.TakeInputs(0);
    EXPECT_EQ(Samples(helper.GetWorkBlock().streams.GetAt(0)), Ramp(5000.0f, 512));
}

TEST(FilterBackgroundHelper, LongSilenceNeverReadsPastTheStoredSamples)
{
    CFilterBackgroundHelper helper;
    helper.Configure(2, 0, 2); // capacity 256 per channel
    CSource source;
    helper.PushBlock(source.Block(2, 100, 1.0f));
    // The silence count may exceed the capacity by far. The take below still delivers 256 samples:
    // the 100 stored ones, then 156 zeros.
    helper.AddSilence(100000);
    helper.TakeInputs(0);
    const std::vector<float> delivered = Samples(helper.GetWorkBlock().streams.GetAt(0));
    // The size has to stop the test when it is wrong, because the ranges below step 100 elements
    // into the vector.
    ASSERT_EQ(delivered.size(), 256u) << "at most one capacity of counted silence";
    EXPECT_EQ(std::vector<float>(delivered.begin(), delivered.begin() + 100), Ramp(1.0f, 100));
    EXPECT_EQ(std::vector<float>(delivered.begin() + 100, delivered.end()), std::vector<float>(156, 0.0f));

    // The surplus of the long silence must not carry over. The pending count further down is built
    // from these 10 samples and the next 5000 alone.
    helper.PushBlock(source.Block(2, 10, 1.0f));
    helper.AddSilence(5000);
    // A take of 128 gets the 10 stored samples and 118 of silence, and 5010 - 128 = 4882 stay
    // pending.
    helper.TakeInputs(128);
    EXPECT_EQ(helper.GetWorkBlock().sampleCount, 128);
    EXPECT_EQ(Samples(helper.GetWorkBlock().streams.GetAt(1))[127], 0.0f);
    EXPECT_EQ(helper.GetPendingSampleCount(), 5010 - 128);
}

TEST(FilterBackgroundHelper, PartialTakeKeepsTheRestWithShiftedEvents)
{
    CFilterBackgroundHelper helper;
    helper.Configure(1, 300, 2);
    // Room for events is reserved before the push, since events that arrive without reserved room
    // are not kept.
    helper.ReserveMIDIEvents(8);
    CSource source;
    CAudioBlock block = source.Block(1, 300, 0.0f);
    CMIDIEvent timed[2];
    // Event times count samples from the start of the block. Time 100 lies in the first 256
    // samples and 280 in the 44 that stay behind, so the two takes split them.
    timed[0].SetTime(100.0);
    timed[1].SetTime(280.0);
    CMIDIEventCollection events(2, timed);
    block.midiInput = &events;
    helper.PushBlock(block);

    helper.TakeInputs(256);
    // The reference is used across both takes. The second take replaces the contents of the same
    // work block, so the event count is 1 again and not 2.
    CBackgroundAudioBlock& work = helper.GetWorkBlock();
    EXPECT_EQ(Samples(work.streams.GetAt(0)), Ramp(0.0f, 256));
    ASSERT_EQ(work.midiEvents.GetEvents().GetCount(), 1);
    EXPECT_EQ(work.midiEvents.GetEvents().GetAt(0).GetTime(), 100.0);
    EXPECT_EQ(helper.GetPendingSampleCount(), 44);

    helper.TakeInputs(0);
    EXPECT_EQ(Samples(work.streams.GetAt(0)), Ramp(256.0f, 44));
    ASSERT_EQ(work.midiEvents.GetEvents().GetCount(), 1);
    // The first take removed 256 samples, so the event at 280 now lies at 280 - 256 = 24 from the
    // start of what is left.
    EXPECT_EQ(work.midiEvents.GetEvents().GetAt(0).GetTime(), 24.0);
}

TEST(FilterBackgroundHelper, EventsOfLaterBlocksAreShiftedByThePendingCount)
{
    CFilterBackgroundHelper helper;
    // Four blocks of 100 fit, so the three pushes below all stay pending and none of them drops an
    // earlier one.
    helper.Configure(1, 100, 4);
    CSource source;
    CMIDIEvent timed;
    timed.SetTime(10.0);
    CMIDIEventCollection events(1, &timed);
    CAudioBlock block = source.Block(1, 100, 0.0f);
    block.midiInput = &events;
    helper.PushBlock(block); // no room reserved: not kept
    helper.ReserveMIDIEvents(4);
    helper.PushBlock(block);
    helper.PushBlock(block);
    helper.TakeInputs(0);
    helper.GetWorkBlock().midiEvents.SeekTime(-1.0);
    const auto& taken = helper.GetWorkBlock().midiEvents.GetEvents();
    // The first block lost its event but its 100 samples still wait, so they shift the later
    // events: 10 + 100 = 110 and 10 + 200 = 210.
    ASSERT_EQ(taken.GetCount(), 2);
    EXPECT_EQ(taken.GetAt(0).GetTime(), 110.0);
    EXPECT_EQ(taken.GetAt(1).GetTime(), 210.0);
}

TEST(FilterBackgroundHelper, ShortPendingAudioWaitsButInputsAreTaken)
{
    Filters::CGain gain;
    CFilterBackgroundHelper helper;
    helper.Configure(1, 256, 2);
    helper.BindFilter(gain);
    CSource source;
    helper.PushBlock(source.Block(1, 200, 0.0f));
    CFilterProperties changes;
    Orvel::Tests::SetParam(changes, gain, 0, -3.0);
    EXPECT_TRUE(helper.PostInputs(changes));
    EXPECT_TRUE(helper.HasPendingChanges());

    // A take of a given size is all or nothing for audio: 200 pending samples are fewer than 256,
    // so none are delivered and all 200 wait on. The posted parameter change does not wait for
    // them.
    helper.TakeInputs(256);
    EXPECT_EQ(helper.GetWorkBlock().sampleCount, 0);
    EXPECT_EQ(helper.GetPendingSampleCount(), 200);
    EXPECT_EQ(helper.GetWorkSnapshot().GetParamsValues().GetAt(0), -3.0);
    EXPECT_TRUE(helper.GetWorkSnapshot().GetChanged(kInputParams).GetAt(0).IsDirty());
    // Nothing is pending once the snapshot has the change, yet its dirty flag stays set there so
    // that the job can see what changed. ClearTakenChanges ends that.
    EXPECT_FALSE(helper.HasPendingChanges());
    helper.ClearTakenChanges();
    EXPECT_FALSE(helper.GetWorkSnapshot().GetChanged(kInputParams).GetAt(0).IsDirty());
}

TEST(FilterBackgroundHelper, ChannelCountsAndOverride)
{
    CFilterBackgroundHelper helper;
    helper.Configure(2, 64, 2);
    CSource source;
    helper.PushBlock(source.Block(3, 64, 0.0f));
    helper.TakeInputs(0);
    EXPECT_EQ(helper.GetWorkBlock().streams.GetCount(), 2) << "the third channel is not stored";

    // The override exceeds both the two configured channels and the one channel pushed. The work
    // block has four streams all the same, and those without input read as silence.
    helper.SetChannelCountOverride(4);
    helper.PushBlock(source.Block(1, 64, 1.0f));
    helper.TakeInputs(0);
    ASSERT_EQ(helper.GetWorkBlock().streams.GetCount(), 4);
    EXPECT_EQ(Samples(helper.GetWorkBlock().streams.GetAt(0)), Ramp(1.0f, 64));
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(Samples(helper.GetWorkBlock().streams.GetAt(c)), std::vector<float>(64, 0.0f)) << c;
}

TEST(FilterBackgroundHelper, FlagsResetRequestsAndRefusedBlocks)
{
    CFilterBackgroundHelper helper;
    helper.Configure(1, 64, 2);
    EXPECT_TRUE(helper.RequestReset());
    // The first request is still waiting, so this one merges with it and returns false.
    EXPECT_FALSE(helper.RequestReset());
    helper.TakeInputs(0);
    // The answer belongs to the latest take. The next take, with no new request before it, resets
    // it to false.
    EXPECT_TRUE(helper.TakenResetRequest());
    helper.TakeInputs(0);
    EXPECT_FALSE(helper.TakenResetRequest()) << "the job sees one reset";

    // The return value tells whether the flag changed, so setting the same value again gives
    // false.
    EXPECT_TRUE(helper.SetOfflineFlag(true));
    EXPECT_FALSE(helper.SetOfflineFlag(true));
    helper.TakeInputs(0);
    EXPECT_TRUE(helper.GetWorkBlock().offline);

    // A block without input streams is refused, and so is one with streams but zero samples.
    // Neither may count as pending audio.
    CAudioBlock empty;
    EXPECT_FALSE(helper.PushBlock(empty));
    CSource source;
    CAudioBlock zero = source.Block(1, 0, 0.0f);
    EXPECT_FALSE(helper.PushBlock(zero));
    helper.PushBlock(source.Block(1, 32, 0.0f));
    helper.ClearPendingAudio();
    EXPECT_EQ(helper.GetPendingSampleCount(), 0);
}

// Writes its id to the log when destroyed, so the log shows which releases ran and in what order.
// The log has to outlive the objects.
struct CTracked
{
    CTracked(std::vector<int>& log, int id) : log(log), id(id) {}
    ~CTracked() { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

TEST(FilterBackgroundHelper, DeferredReleasesRunInOrder)
{
    // Declared outside the helper's scope because the helper's destructor still releases an object
    // that writes here.
    std::vector<int> log;
    {
        CFilterBackgroundHelper helper;
        helper.ReserveDeferredReleases(2);
        {
            // Releases are deferred while the results lock is held. The inner scope gives the lock
            // back before RunDeferredReleases is called.
            Orvel::Core::CLockGuard guard(helper.GetResultsLock());
            helper.DeferRelease(new CTracked(log, 1));
            helper.DeferRelease(new CTracked(log, 2));
            helper.DeferRelease(new CTracked(log, 3)); // beyond the reserve: grows by one
            // Null arguments are accepted and add nothing to the log.
            helper.DeferRelease(nullptr, nullptr);
        }
        helper.RunDeferredReleases();
        EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
        // Declared after the helper, this guard is destroyed first, so the lock is free again
        // before the helper's destructor runs.
        Orvel::Core::CLockGuard guard(helper.GetResultsLock());
        helper.DeferRelease(new CTracked(log, 4));
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4})) << "destruction releases what is left";
}

TEST(FilterBackgroundHelper, AudioThreadAllocatesNothingAfterSetUp)
{
    Filters::CGain gain;
    CFilterBackgroundHelper helper;
    helper.Configure(2, 256, 2);
    helper.BindFilter(gain);
    helper.ReserveMIDIEvents(16);
    helper.ReserveDeferredReleases(4);
    // The worker does not own this job: it is still valid after StopWorker, and the test deletes
    // it at the end.
    Orvel::Core::ICommand* job = new Orvel::Tests::CCallCommand([] {});
    // With a thread limit of 0 no pool thread runs the job, so the count below covers just the
    // calls made by this thread.
    Orvel::System::CWorkerThreadsPool pool(0, 0.5f);
    helper.StartWorker(job, &pool);
    helper.StartWorker(job, &pool);
    EXPECT_EQ(pool.GetTaskCount(), 1) << "a second start keeps the task";

    CSource source;
    CAudioBlock block = source.Block(2, 256, 0.0f);
    CMIDIEventCollection events(3);
    block.midiInput = &events;
    CFilterProperties changes;
    Orvel::Tests::SetParam(changes, gain, 0, 6.0);
    // Created before the counter starts, because this allocation would otherwise be counted.
    auto* doomed = new int(5);
    {
        Orvel::Tests::CAllocationCounter allocations;
        // Eight rounds of 256 + 32 samples go far beyond the room for 512, so pushes that find the
        // store full are measured as well.
        for (int i = 0; i < 8; ++i)
        {
            helper.PostInputs(changes);
            helper.PushBlock(block);
            helper.AddSilence(32);
            helper.RequestReset();
            // The value alternates so that the flag really changes in each round.
            helper.SetOfflineFlag(i % 2 == 0);
            helper.GetWorker()->Trigger();
        }
        {
            Orvel::Core::CLockGuard guard(helper.GetResultsLock());
            helper.DeferRelease(doomed);
        }
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    // The pool was declared after the helper and is destroyed before it, so the worker is stopped
    // while the pool still exists.
    helper.StopWorker();
    EXPECT_FALSE(helper.HasWorker());
    delete job;
}

// A job as an owner writes it: take everything, sum the samples, count resets.
class CSummingJob : public Orvel::Core::ICommand
{
public:
    explicit CSummingJob(CFilterBackgroundHelper& helper) : m_helper(helper) {}
    void Execute() override
    {
        // Has to come first: this call fills the work block and sets the reset answer that the
        // rest of the run reads.
        m_helper.TakeInputs(0);
        const CBackgroundAudioBlock& work = m_helper.GetWorkBlock();
        for (int k = 0; k < work.sampleCount; ++k)
            sum += work.streams.GetAt(0).GetConstBuffer()[k];
        samples += work.sampleCount;
        if (m_helper.TakenResetRequest())
            ++resets;
        m_helper.RunDeferredReleases();
    }
    // Plain fields are enough here, because the worker thread writes them and the test reads them
    // after StopWorker.
    double sum = 0.0;
    long samples = 0;
    int resets = 0;

private:
    CFilterBackgroundHelper& m_helper;
};

TEST(FilterBackgroundHelper, RealWorkerReceivesEveryBlockWhenWaitedFor)
{
    Orvel::Tests::RunWithTimeout([] {
        Orvel::System::CWorkerThreadsPool pool(2, 0.5f);
        CFilterBackgroundHelper helper;
        helper.Configure(1, 128, 2);
        helper.ReserveDeferredReleases(4);
        // The job is declared after the helper and so destroyed before it. StopWorker at the end
        // keeps the worker from running a job that is gone.
        CSummingJob job(helper);
        helper.StartWorker(&job, &pool);
        CSource source;
        double expected = 0.0;
        // Both requests are made before the first trigger and merge, so the job counts one reset.
        helper.RequestReset();
        helper.RequestReset();
        for (int i = 0; i < 100; ++i)
        {
            // Block i holds i to i + 127, so every block has a different sum: block 0 gives 8128
            // and block 1 gives 8256. A lost or repeated block would show in the total.
            CAudioBlock block = source.Block(1, 128, static_cast<float>(i));
            for (int k = 0; k < 128; ++k)
                expected += static_cast<double>(i + k);
            helper.PushBlock(block);
            {
                Orvel::Core::CLockGuard guard(helper.GetResultsLock());
                helper.DeferRelease(new int(i));
            }
            helper.GetWorker()->Trigger();
            // Waiting in each round lets the job take the block before the next push. Without it
            // triggers could merge and pushes could overflow the room for two blocks, and the
            // totals would no longer be exact.
            helper.GetWorker()->Wait(); // the offline hand-off
        }
        helper.StopWorker();
        EXPECT_EQ(job.samples, 100 * 128);
        EXPECT_EQ(job.sum, expected);
        EXPECT_EQ(job.resets, 1);
    });
}

TEST(FilterBackgroundHelper, RealWorkerUnderLoadNeverSeesTornBlocks)
{
    Orvel::Tests::RunWithTimeout([] {
        Orvel::System::CWorkerThreadsPool pool(1, 0.5f);
        CFilterBackgroundHelper helper;
        helper.Configure(1, 64, 2);
        std::atomic<bool> torn = false;
        long taken = 0;
        Orvel::Tests::CCallCommand job([&] {
            // Every push is 64 samples long, so a take of 64 gives either one block's worth or
            // nothing.
            helper.TakeInputs(64);
            const CBackgroundAudioBlock& work = helper.GetWorkBlock();
            // An empty take is normal, for instance when an earlier run already took the block
            // this trigger was for.
            if (work.sampleCount == 0)
                return;
            taken += work.sampleCount;
            // Every block holds base, base + 1, ...: a taken block of 64 is one block.
            const float* samples = work.streams.GetAt(0).GetConstBuffer();
            for (int k = 1; k < work.sampleCount; ++k)
                if (samples[k] != samples[0] + static_cast<float>(k))
                    torn = true;
        });
        helper.StartWorker(&job, &pool);
        CSource source;
        for (int i = 0; i < 2000; ++i)
        {
            helper.PushBlock(source.Block(1, 64, static_cast<float>(i * 64)));
            // No wait here, so that pushes and takes overlap and blocks may be dropped. How many
            // the worker gets depends on scheduling, hence the loose check on the taken count.
            helper.GetWorker()->Trigger();
        }
        // A loaded machine may not have run the worker at all yet: one hand-off
        // awaited makes it take at least the last block.
        helper.PushBlock(source.Block(1, 64, 2000.0f * 64.0f));
        helper.GetWorker()->Trigger();
        helper.GetWorker()->Wait();
        helper.StopWorker();
        EXPECT_FALSE(torn.load());
        EXPECT_GT(taken, 0);
    });
}

} // namespace
