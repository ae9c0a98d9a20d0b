// The network send road's work per block, for an instruction counter: a send
// filter (Local Machine, raw floats, automatic packets) streams a fixed number
// of blocks to a TCP server on loopback, and this thread reads the server's
// channel after each block has arrived; no JACK, no clock, so that two runs
// of different lengths differ by exactly the blocks between them.
//
//   valgrind --tool=callgrind --separate-threads=yes \
//       build/bench/bench/NetworkBlockCostBench <channels> <blocks> [frames]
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
#include "datamodel/processing/FilterProperties.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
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
    for (long long b = 0; b < blocks; ++b)
    {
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
    receiver.GetChannel()->SetDataCallback(nullptr);
    receiver.Stop();
    return failures > 0 ? 1 : 0;
}
