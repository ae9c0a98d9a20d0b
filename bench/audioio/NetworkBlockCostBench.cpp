// The network send road's work per block, for an instruction counter: a send
// filter (Local Machine, raw floats, automatic packets) streams a fixed number
// of blocks to a TCP server on loopback, and this thread reads the server's
// channel after each block has arrived; no JACK, no clock, so that two runs
// of different lengths differ by exactly the blocks between them.
//
//   valgrind --tool=callgrind --separate-threads=yes \
//       build/bench/bench/NetworkBlockCostBench <channels> <blocks> [frames]
//
// With "paced" after the frames the blocks come at the real-time period, and
// the program prints each thread's user and system time per block (from
// /proc, in clock ticks): how much of the road's time the kernel takes.
//
// Each thread's total (one file per thread) of a run of N blocks, less that
// of a run of M blocks, over N - M, is that thread's cost per block: the main
// thread is the send filter's Process and the channel's Read (the audio
// thread's share), the send pool's thread the Stream message's building and
// sending, the server's thread and its standby reader the reading, parsing
// and writing into the channel. Channel 0 carries a sine, channel 1 an impulse
// per 0.1 s, the rest silence, as in NetworkSendBench's steadiness run.

#include "audiodata/AudioStreams.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkClientFilter.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "core/base/Command.h"
#include "bench/common/BenchTiming.h"
#include "datamodel/processing/FilterProperties.h"

#include <dirent.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using namespace Orvel::Audio::Network;
using DSP::Filters::CNetworkClientFilter;

constexpr double kBlockCostRate = 48000.0;

// Wakes the driver when the server has written a block into the channel.
class CWrittenSignal : public Orvel::Core::ICommand
{
public:
    void Execute() override
    {
        {
            std::lock_guard guard(m_lock);
            ++m_count;
        }
        m_changed.notify_all();
    }
    // False when fewer blocks came within the time (a minute by default: valgrind is slow, not that slow).
    bool WaitFor(long long count, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] { return m_count >= count; });
    }
    long long Count()
    {
        std::lock_guard guard(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    long long m_count = 0;
};

struct SStreamSet
{
    std::vector<std::vector<float>> samples;
    std::vector<DSP::CAudioStream> streams;
    std::unique_ptr<DSP::CAudioStreams> view;

    SStreamSet(int channels, int frames)
        : samples(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames), 0.0f)),
          streams(static_cast<std::size_t>(channels))
    {
        for (int c = 0; c < channels; ++c)
            streams[c].Set(samples[c].data(), 0, frames, 1, false);
        view = std::make_unique<DSP::CAudioStreams>(channels, streams.data(), false);
    }
};

// User and system seconds of every thread of this process, by thread id.
struct SThreadTimes
{
    int tid = 0;
    std::string name;
    double user = 0.0;
    double system = 0.0;
    double run = 0.0; // seconds on a processor (schedstat, in ns)
};

std::vector<SThreadTimes> ReadThreadTimes()
{
    std::vector<SThreadTimes> times;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return times;
    while (dirent* entry = readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string base = std::string("/proc/self/task/") + entry->d_name;
        const std::vector<std::string> fields = Orvel::Bench::ReadProcStatFields(base + "/stat");
        if (fields.size() < 13)
            continue;
        SThreadTimes thread;
        thread.tid = std::atoi(entry->d_name);
        thread.user = std::stod(fields[11]) * Orvel::Bench::ClockTickSeconds();
        thread.system = std::stod(fields[12]) * Orvel::Bench::ClockTickSeconds();
        if (std::FILE* file = std::fopen((base + "/schedstat").c_str(), "r"))
        {
            long long ns = 0;
            if (std::fscanf(file, "%lld", &ns) == 1)
                thread.run = ns * 1e-9;
            std::fclose(file);
        }
        times.push_back(thread);
    }
    closedir(dir);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <channels> <blocks> [frames]\n", argv[0]);
        return 2;
    }
    const int channels = std::max(1, std::atoi(argv[1]));
    const long long blocks = std::max(1, std::atoi(argv[2]));
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 128;
    const bool paced = argc > 4 && std::string(argv[4]) == "paced";

    CWrittenSignal written;
    ThreadedTCPAudioMIDIServer receiver("localhost", 0, kBlockCostRate);
    receiver.GetChannel()->Configure(channels, 8192);
    receiver.GetChannel()->SetServerName("bench");
    receiver.GetChannel()->SetDataCallback(&written);
    if (!receiver.Start())
    {
        std::fprintf(stderr, "the server did not listen\n");
        return 1;
    }
    receiver.Enable();

    CNetworkClientFilter filter(channels);
    DSP::CFilterInitConfig config;
    config.maxBlockSize = frames;
    filter.Init(kBlockCostRate, config);
    DSP::CFilterProperties inputs;
    inputs.InitFromFilter(filter);
    inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSend, 1.0);
    inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSendScope, CNetworkClientFilter::kScopeLocalMachine);
    inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSendPort, receiver.GetBoundPort());
    inputs.GetParamsValues().SetAt(CNetworkClientFilter::kCompression, 0.0);
    filter.UpdateInputs(inputs);

    SStreamSet send(channels, frames);
    SStreamSet read(channels, frames);
    long long frame = 0;
    long long arrived = 0;
    // Until the connection stands, blocks are dropped as stale: send until one arrives.
    for (int i = 0; i < 3000 && written.Count() == 0; ++i)
    {
        DSP::CAudioBlock block;
        block.inputs = send.view.get();
        block.sampleCount = frames;
        filter.Process(block);
        written.WaitFor(1, std::chrono::milliseconds(20));
    }
    arrived = written.Count();
    if (arrived == 0)
    {
        std::fprintf(stderr, "no block arrived\n");
        return 1;
    }

    int failures = 0;
    const std::vector<SThreadTimes> timesBefore = ReadThreadTimes();
    const auto period = std::chrono::nanoseconds(static_cast<long long>(frames * 1e9 / kBlockCostRate));
    auto due = std::chrono::steady_clock::now();
    for (long long b = 0; b < blocks; ++b)
    {
        if (paced)
        {
            due += period;
            std::this_thread::sleep_until(due);
        }
        for (int k = 0; k < frames; ++k, ++frame)
        {
            send.samples[0][k] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 750.0 * frame / kBlockCostRate));
            if (channels > 1)
                send.samples[1][k] = frame % 4800 == 0 ? 1.0f : 0.0f;
        }
        DSP::CAudioBlock block;
        block.inputs = send.view.get();
        block.sampleCount = frames;
        filter.Process(block);
        // An automatic packet takes whatever is queued: one block now, since the
        // last one has arrived.
        if (!written.WaitFor(arrived + 1))
        {
            ++failures;
            break;
        }
        arrived = written.Count();
        SNetworkIOBlock out;
        out.outputs = read.view.get();
        out.frames = frames;
        receiver.GetChannel()->Read(out, false);
    }
    std::printf("channels %d frames %d blocks %lld arrived %lld dropped %lld%s\n", channels, frames, blocks,
                arrived, static_cast<long long>(filter.GetDroppedSamples()), failures > 0 ? " (stalled)" : "");
    if (paced)
    {
        double user = 0.0;
        double system = 0.0;
        double run = 0.0;
        for (const SThreadTimes& after : ReadThreadTimes())
        {
            SThreadTimes used = after;
            for (const SThreadTimes& before : timesBefore)
                if (before.tid == after.tid)
                {
                    used.user -= before.user;
                    used.system -= before.system;
                    used.run -= before.run;
                }
            user += used.user;
            system += used.system;
            run += used.run;
            std::printf("thread %d: on a processor %.1f us per block (ticks: user %.1f, system %.1f)\n", used.tid,
                        used.run * 1e6 / blocks, used.user * 1e6 / blocks, used.system * 1e6 / blocks);
        }
        std::printf("all threads: on a processor %.1f us per block (ticks: user %.1f, system %.1f)\n",
                    run * 1e6 / blocks, user * 1e6 / blocks, system * 1e6 / blocks);
    }
    receiver.GetChannel()->SetDataCallback(nullptr);
    receiver.Stop();
    return failures > 0 ? 1 : 0;
}
