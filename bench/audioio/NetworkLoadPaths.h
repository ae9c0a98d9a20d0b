// The paths of the network steadiness benchmark (bench/NetworkSendBench): the
// breaks counter of the steady sine that each path carries, and one of our paths
// (a send filter in the JACK callback, a receiver on loopback) with the CPU time
// of its own threads.

#pragma once

#include "audiodata/AudioStreams.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkClientFilter.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "bench/audioio/NetworkBenchPeers.h"
#include "bench/audioio/NetworkUnderrunLog.h"
#include "datamodel/processing/FilterProperties.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace NetworkLoadPaths
{

using namespace Orvel::Audio;
using namespace Orvel::Audio::Network;
using DSP::Filters::CNetworkClientFilter;
using namespace NetworkBenchPeers;

// 64 samples per cycle at 48 kHz. SBreakCounter is tuned to this frequency, so the sender's sine
// must use it too.
inline constexpr double kSineHz = 750.0;
inline constexpr int kTripQueue = 4;
inline constexpr int kZitaBufferMs = 10;

// The calling thread's CPU time in ns.
inline long long ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// stress-ng's workers: BENCH_STRESS_CPUS, else three quarters of the processors.
inline int StressWorkers()
{
    const char* set = std::getenv("BENCH_STRESS_CPUS");
    // An unset, non-numeric, zero or negative value falls through to the default, since atoi gives
    // 0 for text that isn't a number.
    if (const int workers = set != nullptr ? std::atoi(set) : 0; workers > 0)
        return workers;
    const unsigned processors = std::thread::hardware_concurrency();
    // Rounds three quarters to the nearest whole: 8 processors give 26 / 4 = 6, and 6 give 20 / 4
    // = 5. hardware_concurrency returns 0 when the count is unknown, hence the fixed 6.
    return processors == 0 ? 6 : std::max(1, static_cast<int>((processors * 3 + 2) / 4));
}

// Breaks of a steady sine in a received stream.
struct SBreakCounter
{
    // A sampled sine obeys x[n] = 2 cos(w) x[n-1] - x[n-2], whatever its level or phase. At 750 Hz
    // and 48 kHz w is 0.0982, which makes this about 1.9904.
    double coefficient = 2.0 * std::cos(2.0 * M_PI * kSineHz / kRate);
    // The last two samples carry over from block to block, so a jump exactly at a block boundary
    // is noticed as well.
    float previous = 0.0f;
    float beforePrevious = 0.0f;
    bool heard = false;
    bool inBreak = false;
    int breaks = 0;

    void Block(const float* x, int frames, bool counting)
    {
        bool broken = false;
        bool silent = true;
        for (int i = 0; i < frames; ++i)
        {
            // Close to zero while the sine runs on. If 0.5 was due and 0 arrives, the residual is
            // -0.5, far beyond the 0.05 limit.
            const float residual =
                x[i] - static_cast<float>(coefficient) * previous + beforePrevious;
            if (std::fabs(residual) > 0.05f)
                broken = true;
            // One sample above the threshold clears the flag, so a block is silent only as a whole
            // and the sine's zero crossings don't count.
            if (std::fabs(x[i]) > 1e-4f)
                silent = false;
            beforePrevious = previous;
            previous = x[i];
        }
        // Set by the first clean block with sound in it, so silence and a ragged start before the
        // stream settles are not breaks.
        if (!silent && !broken)
            heard = true;
        const bool bad = heard && (broken || silent);
        // A run of bad blocks counts once: three silent blocks and a broken one where the sine
        // resumes make one break.
        if (bad && !inBreak && counting)
            ++breaks;
        // Updated even when not counting, so a break that began before the measurement is not
        // counted when it starts.
        inBreak = bad;
    }
};

// One of our paths: a send filter in the JACK callback and a receiver on loopback.
struct SOurPath
{
    std::unique_ptr<ThreadedTCPAudioMIDIServer> receiver;
    std::unique_ptr<CNetworkClientFilter> filter;
    std::vector<std::vector<float>> readSamples;
    std::vector<DSP::CAudioStream> readStreams;
    std::unique_ptr<DSP::CAudioStreams> readView;
    SPath impulse;
    SBreakCounter sine;
    int underruns = 0;
    int overflows = 0;
    double fillTargetSum = 0.0;
    int fillTargetCount = 0;
    int index = 0;
    NetworkUnderrunLog::SRoad road;
    // The threads this path made when it opened (the server's listener, the send
    // pool's threads) and the JACK callback's CPU time inside this path's work.
    std::vector<int> openedTids;
    std::atomic<long long> callbackCpuNs{0};

    // CPU seconds of this path's own threads: those it opened with and the
    // connection's readers, which come once the sender connects.
    double ThreadsCpu() const
    {
        std::vector<int> tids = openedTids;
        // A tid of 0 means no reader has been noted yet. A thread already in the list is skipped,
        // or its CPU time would be added twice.
        for (int tid : {road.writes.tid.load(), road.writes.otherTid.load()})
            if (tid != 0 && std::find(tids.begin(), tids.end(), tid) == tids.end())
                tids.push_back(tid);
        double cpu = 0.0;
        for (int tid : tids)
            cpu += NetworkUnderrunLog::ReadThread(tid).cpuSeconds;
        return cpu;
    }
    // Without the bench's logging on the readers (a /proc read per block).
    double OwnCpu() const
    {
        // For example, 2.0 s of threads, 0.5 s in the callback and 0.1 s of logging give 2.4 s. No
        // method here adds to callbackCpuNs; that is left to the code that calls Process.
        return ThreadsCpu() + (callbackCpuNs.load() - road.writes.loggingNs.load()) * 1e-9;
    }

    void Open(int channels, int period, int minimumFill, bool standby = true)
    {
        // Taken before anything is created, because the path's threads are found as the difference
        // from the list at the end. A thread started elsewhere in the process meanwhile would be
        // counted as this path's.
        const std::vector<int> before = NetworkUnderrunLog::ThreadIds();
        receiver = std::make_unique<ThreadedTCPAudioMIDIServer>("localhost", 0, kRate);
        receiver->SetStandbyReader(standby);
        receiver->GetChannel()->Configure(channels, 8192);
        // Set before Start, so that no block can be written without being noted.
        receiver->GetChannel()->SetDataCallback(&road.writes);
        receiver->GetChannel()->SetServerName("bench");
        receiver->GetChannel()->SetMinimumFill(minimumFill);
        receiver->Start();
        receiver->Enable();
        filter = std::make_unique<CNetworkClientFilter>(channels);
        DSP::CFilterInitConfig config;
        config.maxBlockSize = period;
        filter->Init(kRate, config);
        DSP::CFilterProperties inputs;
        inputs.InitFromFilter(*filter);
        inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSend, 1.0);
        inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSendScope,
                                       CNetworkClientFilter::kScopeLocalMachine);
        // The receiver must already be started: it was opened on port 0, and the real port is
        // known only once it is bound.
        inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSendPort, receiver->GetBoundPort());
        inputs.GetParamsValues().SetAt(CNetworkClientFilter::kCompression, 0.0);
        filter->UpdateInputs(inputs);
        // Sized for one period, so Process must not be called with more frames than that; its fill
        // with zeros would run past the end.
        readSamples.assign(static_cast<std::size_t>(channels), std::vector<float>(period, 0.0f));
        readStreams = std::vector<DSP::CAudioStream>(static_cast<std::size_t>(channels));
        // Built over the array inside readStreams, which therefore must not be resized while the
        // view is in use.
        readView = std::make_unique<DSP::CAudioStreams>(channels, readStreams.data(), false);
        openedTids.clear();
        for (int tid : NetworkUnderrunLog::ThreadIds())
            if (std::find(before.begin(), before.end(), tid) == before.end())
                openedTids.push_back(tid);
    }

    void Process(DSP::CAudioStreams& send, int frames, bool measuring, const NetworkUnderrunLog::SCycle& cycle,
                 NetworkUnderrunLog::CLog& log)
    {
        DSP::CAudioBlock block;
        block.inputs = &send;
        block.sampleCount = frames;
        // Noted before the filter runs, so pushedFrames already includes this block when it is
        // compared with the queued, dropped and written counts.
        road.NotePush(frames);
        filter->Process(block);
        CNetworkAudioChannel& channel = *receiver->GetChannel();
        const int target = channel.GetFillTarget();
        const long long queued = filter->GetQueuedSamples();
        const long long dropped = filter->GetDroppedSamples();
        const long long written = channel.GetWrittenFrames();
        // Frames pushed but not yet queued, dropped or written are on their way: 12800 pushed, 128
        // queued and 12544 written leave 128. Keeping the least value lets such passing amounts
        // fall away.
        if (measuring)
            road.leastUnaccounted =
                std::min(road.leastUnaccounted, road.pushedFrames - queued - dropped - written);
        // Before playback starts a low fill is normal, so it isn't judged.
        if (measuring && channel.IsPlaying())
        {
            // The fill is taken before this cycle's Read, so 96 frames against a block of 128 is
            // an underrun now.
            const int fill = channel.GetFill();
            underruns += fill < frames ? 1 : 0;
            // Measured against the target, not the channel's capacity: with a target of 384, it
            // counts from 769 frames on.
            overflows += fill > 2 * target ? 1 : 0;
            if (fill < frames)
            {
                NetworkUnderrunLog::SUnderrun entry;
                entry.ns = NetworkUnderrunLog::NowNs();
                entry.path = index;
                entry.fill = fill;
                entry.frames = frames;
                entry.target = target;
                entry.pushed = road.pushedFrames;
                entry.queued = queued;
                entry.dropped = dropped;
                entry.written = written;
                entry.serverIdleMs = (entry.ns - road.writes.lastNs.load(std::memory_order_relaxed)) / 1e6;
                entry.cycle = cycle;
                log.Add(entry);
            }
        }
        if (measuring)
        {
            fillTargetSum += target;
            ++fillTargetCount;
        }
        // Pointed anew in each cycle, since the frame count may be smaller than the period.
        for (std::size_t c = 0; c < readStreams.size(); ++c)
            readStreams[c].Set(readSamples[c].data(), 0, frames, 1, false);
        SNetworkIOBlock read;
        read.outputs = readView.get();
        read.frames = frames;
        // When Read returns false the buffers are cleared, so the previous cycle's audio can't
        // pass for new sound.
        if (!channel.Read(read, false))
            for (std::vector<float>& samples : readSamples)
                std::fill(samples.begin(), samples.begin() + frames, 0.0f);
    }

    // The average covers all measured cycles, including those when the channel wasn't playing, and
    // is 0 when nothing was measured.
    double MeanFillTarget() const { return fillTargetCount > 0 ? fillTargetSum / fillTargetCount : 0.0; }
};

} // namespace NetworkLoadPaths
