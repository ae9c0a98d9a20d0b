/*
 * Checks a sample counter that tells when output data is due to be synchronised. The period is the
 * sample rate divided by the refresh rate, and a sync is due once the counter reaches it. Callers
 * set both rates, add the samples of each block, ask whether a sync is due and, if so, reset the
 * counter.
 */
#include <gtest/gtest.h>

#include "plugin/bridge/OutputDataSync.h"

#include <set>

using Orvel::Audio::DSP::COutputDataSync;

namespace
{

TEST(OutputDataSync, BlocksOf512KeepThe882SampleRhythm)
{
    COutputDataSync sync;
    sync.SetRefreshRate(50.0);
    sync.SetSampleRate(44100.0, false);
    ASSERT_EQ(sync.GetPeriod(), 882);
    EXPECT_TRUE(sync.IsSyncDue());

    // The counter starts at one full period, so block 1 gives 882 + 512 = 1394 and is due. The
    // reset takes off 882 and keeps the remaining 512, which makes block 2 1024. That leaves 142,
    // so block 3 reaches just 654 and is not due.
    const int expectedCounters[] = {1394, 1024, 654, 1166, 796, 1308, 938, 568, 1080, 710, 1222};
    std::set<int> dueBlocks;
    for (int block = 1; block <= 11; ++block)
    {
        sync.AddSamples(512);
        EXPECT_EQ(sync.GetCounter(), expectedCounters[block - 1]) << "block " << block;
        if (sync.IsSyncDue())
        {
            dueBlocks.insert(block);
            sync.ResetCounter(false);
        }
    }
    EXPECT_EQ(dueBlocks, (std::set<int>{1, 2, 4, 6, 7, 9, 11}));
}

TEST(OutputDataSync, ZeroRatesMakeEveryBlockDue)
{
    COutputDataSync sync;
    EXPECT_EQ(sync.GetPeriod(), 0);
    EXPECT_TRUE(sync.IsSyncDue());

    sync.SetSampleRate(48000.0, true);
    EXPECT_EQ(sync.GetPeriod(), 0); // refresh rate still 0
    sync.SetRefreshRate(0.0);
    sync.AddSamples(300);
    EXPECT_TRUE(sync.IsSyncDue());
    sync.ResetCounter(false);
    // Taking off a period of 0 would leave the added samples in place, but the counter must read 0
    // here.
    EXPECT_EQ(sync.GetCounter(), 0);
    EXPECT_EQ(sync.GetRefreshRate(), 0.0);
}

TEST(OutputDataSync, ClearingRestartsTheCountAndRatesRecomputeThePeriod)
{
    COutputDataSync sync;
    sync.SetSampleRate(48000.0, false);
    sync.SetRefreshRate(30.0);
    EXPECT_EQ(sync.GetPeriod(), 1600);
    EXPECT_EQ(sync.GetRefreshRate(), 30.0);
    sync.AddSamples(1000);
    // Passing true drops the count outright instead of taking one period off, so the next sync is
    // a whole 1600 samples away.
    sync.ResetCounter(true);
    EXPECT_EQ(sync.GetCounter(), 0);
    EXPECT_FALSE(sync.IsSyncDue());
    sync.SetRefreshRate(7.0);
    EXPECT_EQ(sync.GetPeriod(), 6857); // integer part of 48000 / 7
}

TEST(OutputDataSync, RandomPhaseStaysWithinOnePeriodAndVaries)
{
    std::set<int> offsets;
    for (int i = 0; i < 64; ++i)
    {
        COutputDataSync sync;
        sync.SetRefreshRate(50.0);
        sync.SetSampleRate(44100.0, true);
        // A random phase is added on top of the full period, so the counter starts between 882 and
        // 1762 and the first check is already due.
        const int offset = sync.GetCounter() - sync.GetPeriod();
        ASSERT_GE(offset, 0);
        ASSERT_LE(offset, 880);
        EXPECT_TRUE(sync.IsSyncDue());
        offsets.insert(offset);
    }
    EXPECT_GT(offsets.size(), 1u);

    // A period of 1 leaves no room for a phase.
    COutputDataSync tiny;
    tiny.SetRefreshRate(100.0);
    tiny.SetSampleRate(100.0, true);
    EXPECT_EQ(tiny.GetCounter(), 1);
}

} // namespace
