// The network audio road: the receive channel's Write and Read of 32 channels
// x 256 frames beside a plain memcpy of the same samples in and out; the TCP
// server's CPU share for 32 channels at 48 kHz (WavPack lossless from a 44.1
// kHz sender, Medium resampling), measured on the server thread itself; and
// loopback latency at 128-frame blocks against the channel's fill target.
#include "audiodata/AudioData.h"
#include "audiodata/AudioStreams.h"
#include "audiodata/MultiChannelResampler.h"
#include "audioio/network/LightTCPClient.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkRecords.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "audioio/network/WavpackCoding.h"
#include "core/base/Command.h"
#include "serialization/MemDataObject.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Audio;
using namespace Orvel::Audio::Network;
using Orvel::Serialization::CMemDataObject;

// samples owns the floats, streams point into them and view is built over the streams array, so
// neither vector may grow or be reassigned once the constructor has run.
struct SStreams
{
    std::vector<std::vector<float>> samples;
    std::vector<DSP::CAudioStream> streams;
    std::unique_ptr<DSP::CAudioStreams> view;
    SStreams(int channels, int frames)
    {
        samples.resize(static_cast<std::size_t>(channels));
        streams.resize(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
        {
            // The step grows with the channel number, 0.013 radians per frame on channel 0 and
            // 0.416 on channel 31, so no two channels carry the same data.
            for (int k = 0; k < frames; ++k)
                samples[c].push_back(static_cast<float>(0.5 * std::sin(0.013 * k * (c + 1))));
            // Set takes the data pointer only after the push_back loop is done, because growing
            // the vector can move its storage and would leave an earlier pointer dangling.
            streams[c].Set(samples[c].data(), 0, frames, 1, false);
        }
        view = std::make_unique<DSP::CAudioStreams>(channels, streams.data(), false);
    }
};

void ChannelWriteRead(benchmark::State& state)
{
    const int channels = 32, frames = 256;
    CNetworkAudioChannel channel(0);
    channel.Configure(channels, 8192);
    SStreams in(channels, frames), out(channels, frames);
    SNetworkIOBlock write;
    write.inputs = in.view.get();
    write.frames = frames;
    SNetworkIOBlock read;
    read.outputs = out.view.get();
    read.frames = frames;
    // This untimed block keeps the writes one block ahead of the reads for the whole run.
    channel.Write(write, 0.0);
    for (auto _ : state)
    {
        channel.Write(write, 0.0);
        channel.Read(read, false);
        // Makes the compiler assume that all memory is read here, so it can't drop copies whose
        // results nobody uses.
        benchmark::ClobberMemory();
    }
    // An item is one sample of one channel: 32 x 256 = 8192 per iteration. MemcpyInAndOut counts
    // the same way, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * channels * frames);
}

// The peer: the same samples copied into a buffer and out again.
void MemcpyInAndOut(benchmark::State& state)
{
    const int channels = 32, frames = 256;
    SStreams in(channels, frames), out(channels, frames);
    std::vector<float> middle(static_cast<std::size_t>(channels) * frames);
    for (auto _ : state)
    {
        // The middle buffer is planar: channel c starts at c * 256, so channel 31 fills 7936 to
        // 8191, the end of the buffer.
        for (int c = 0; c < channels; ++c)
            std::memcpy(middle.data() + c * frames, in.samples[c].data(), frames * sizeof(float));
        for (int c = 0; c < channels; ++c)
            std::memcpy(out.samples[c].data(), middle.data() + c * frames, frames * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * channels * frames);
}

CMessageBuffer Flatten(const CMemDataObject& message)
{
    CMessageBuffer buffer(message.GetFlatSize());
    std::size_t written = 0;
    message.WriteFlat(buffer.data(), written);
    // GetFlatSize only sizes the buffer; the count WriteFlat reports is what gets sent, so no
    // unused tail goes out as part of the message.
    buffer.resize(written);
    return buffer;
}

double ThreadCpuSeconds()
{
    timespec now{};
    // This clock counts only the calling thread, so the function has to run on the thread being
    // measured. That is why SServerClock calls it from inside the callback.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Runs on the server thread after each block written: its CPU time so far.
struct SServerClock : Orvel::Core::ICommand
{
    // Atomic because the callback stores these values while the benchmark thread polls them.
    std::atomic<double> cpu = 0.0;
    std::atomic<int> blocks = 0;
    std::atomic<long long> lastWriteNs = 0;
    void Execute() override
    {
        cpu.store(ThreadCpuSeconds());
        // Stored as the clock's own tick count; LoopbackLatency128 turns it back into a
        // steady_clock duration, so both sides agree on the unit.
        lastWriteNs.store(std::chrono::steady_clock::now().time_since_epoch().count());
        // Raised last: whoever sees the new count also sees the cpu and lastWriteNs values of that
        // block or a later one. Counting first would let a waiter read the previous block's
        // figures.
        blocks.fetch_add(1);
    }
};

std::vector<CMessageBuffer> EncodedStreamMessages(int channels, int frames, double rate, int count)
{
    SStreams signal(channels, frames);
    // One encoder makes all the messages in turn, so they are consecutive output of a single
    // stream even though the signal is the same each time.
    WavpackStreamSingleFrameEncoder encoder(channels);
    encoder.SetFormat(rate, frames);
    encoder.SetLossless(3);
    std::vector<unsigned char> packed(static_cast<std::size_t>(encoder.GetMaxOutputSize(frames)));
    std::vector<CMessageBuffer> messages;
    for (int i = 0; i < count; ++i)
    {
        const int bytes = encoder.Encode(*signal.view, packed.data(), frames);
        CMemDataObject message;
        message.WriteString("msgType", "Stream");
        message.WriteData("wpsAudio", packed.data(), static_cast<std::size_t>(bytes));
        // Flatten gives each message a buffer of its own, so the next round can overwrite packed.
        messages.push_back(Flatten(message));
    }
    return messages;
}

bool ConnectSender(CLightTCPClient& client)
{
    CMemDataObject connect;
    connect.WriteString("msgType", "Connect");
    connect.WriteString("client", "Bench");
    connect.WriteInt("v", 0); // no update replies: the sender never reads
    CMessageBuffer reply;
    // Waits for one reply before returning true, so the callers send audio only after the server
    // has answered. If the Send fails, Receive isn't tried.
    return client.Send(Flatten(connect)) && client.Receive(reply, 1);
}

// The server thread's CPU per second of received audio, in percent of one core.
void ServerCpu32Channels(benchmark::State& state)
{
    const int channels = 32, frames = 256, blocks = 400;
    const double senderRate = 44100.0;
    const std::vector<CMessageBuffer> messages = EncodedStreamMessages(channels, frames, senderRate, 8);
    for (auto _ : state)
    {
        // Port 0 lets the system choose a free port, so the client can be made only after Start,
        // from GetBoundPort. Each iteration gets a new server and connection.
        ThreadedTCPAudioMIDIServer server("localhost", 0, 48000.0);
        server.GetChannel()->Configure(channels, 16384);
        server.SetResamplingQuality(1);
        SServerClock clock;
        server.GetChannel()->SetDataCallback(&clock);
        server.Start();
        server.Enable();
        CLightTCPClient client("localhost", server.GetBoundPort());
        if (!ConnectSender(client))
        {
            state.SkipWithError("no connection");
            return;
        }
        // The first block builds the resampler; count from the second one on.
        client.Send(messages[0]);
        while (clock.blocks.load() < 1)
            std::this_thread::yield();
        const double cpuStart = clock.cpu.load();
        // Cycles through the eight messages encoded before the loop, so no encoding runs while the
        // server is being measured.
        for (int i = 1; i <= blocks; ++i)
            client.Send(messages[static_cast<std::size_t>(i) % messages.size()]);
        // Waits for 401 callbacks: the warm-up block and the 400 that count.
        while (clock.blocks.load() < blocks + 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Both values were stored at the end of a block, so the difference leaves out connecting
        // and the first block.
        const double cpu = clock.cpu.load() - cpuStart;
        // 400 x 256 frames at 44.1 kHz are about 2.32 s of audio, so 0.0232 s of CPU would show as
        // 1 percent. The sender's rate applies here, since the frames are counted before
        // resampling.
        const double audioSeconds = blocks * frames / senderRate;
        state.SetIterationTime(cpu);
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / audioSeconds;
        // clock is destroyed before server, being declared later, so the callback is detached
        // while both still exist.
        server.GetChannel()->SetDataCallback(nullptr);
    }
}

// 128-frame blocks sent in real time; the consumer reads 128 frames on its own
// clock. Reported: the time from the sender's write to the channel's write
// (transport: framing, TCP, decoding), the fill target and the latency the
// server would report, in ms.
void LoopbackLatency128(benchmark::State& state)
{
    const int channels = 2, frames = 128, blocks = 300;
    const double rate = 48000.0;
    SStreams signal(channels, frames);
    CAudioData block(channels, rate, frames);
    for (int c = 0; c < channels; ++c)
        block.GetStream(c).Set(signal.samples[c].data(), 0, frames, 1, false);
    CMemDataObject message;
    message.WriteString("msgType", "Stream");
    CAudioDataSerializer record(&block);
    message.WriteObject("audio", record);
    // Flattened once and sent unchanged for every block, which keeps building the message out of
    // the transport time.
    const CMessageBuffer payload = Flatten(message);

    for (auto _ : state)
    {
        ThreadedTCPAudioMIDIServer server("localhost", 0, rate);
        server.GetChannel()->Configure(channels, 4096);
        // Three blocks of margin against the two threads' scheduling jitter.
        server.GetChannel()->SetMinimumFill(3 * frames);
        SServerClock clock;
        server.GetChannel()->SetDataCallback(&clock);
        server.Start();
        server.Enable();
        CLightTCPClient client("localhost", server.GetBoundPort());
        if (!ConnectSender(client))
        {
            state.SkipWithError("no connection");
            return;
        }
        std::atomic<bool> reading = true;
        // The thread captures locals by reference, so it must be joined before any of them goes
        // out of scope.
        std::thread consumer(
            [&]
            {
                SStreams out(channels, frames);
                SNetworkIOBlock read;
                read.outputs = out.view.get();
                read.frames = frames;
                auto next = std::chrono::steady_clock::now();
                while (reading.load())
                {
                    server.GetChannel()->Read(read, false);
                    // Adding to a fixed schedule keeps late wake-ups from piling up as drift. 128
                    // frames at 48 kHz are 2666.67 us, cut to 2666; the sending loop cuts the same
                    // way, so both keep one pace.
                    next += std::chrono::microseconds(static_cast<long long>(frames / rate * 1e6));
                    std::this_thread::sleep_until(next);
                }
            });
        double transport = 0.0;
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < blocks; ++i)
        {
            // Has to be read before the Send. Read afterwards, it could already include this
            // block, and the loop below would wait for one that isn't coming.
            const int before = clock.blocks.load();
            const auto sent = std::chrono::steady_clock::now();
            client.Send(payload);
            while (clock.blocks.load() == before)
                std::this_thread::yield();
            transport +=
                std::chrono::duration<double, std::milli>(
                    std::chrono::steady_clock::duration(clock.lastWriteNs.load()) - sent.time_since_epoch())
                    .count();
            next += std::chrono::microseconds(static_cast<long long>(frames / rate * 1e6));
            std::this_thread::sleep_until(next);
        }
        reading.store(false);
        // The consumer is done before the channel's figures are read and before the server is
        // destroyed.
        consumer.join();
        CNetworkAudioChannel& channel = *server.GetChannel();
        // The reported time is the mean transport per block, converted from ms to the seconds the
        // library expects: 60 ms over 300 blocks gives 0.2 ms, passed as 0.0002.
        state.SetIterationTime(transport / blocks / 1000.0);
        state.counters["transport_ms"] = transport / blocks;
        state.counters["fill_target_ms"] = channel.GetFillTarget() / rate * 1000.0;
        state.counters["reported_latency_ms"] = channel.GetLatency(0.0, false) / rate * 1000.0;
        state.counters["dropouts"] = channel.GetDropoutCount();
        server.GetChannel()->SetDataCallback(nullptr);
    }
}

// The server's two costs per block apart: decoding a 32-channel lossless block, and resampling it.
void DecodeWavpack32Channels(benchmark::State& state)
{
    const int channels = 32, frames = 256;
    SStreams signal(channels, frames);
    WavpackStreamSingleFrameEncoder encoder(channels);
    encoder.SetFormat(44100.0, frames);
    encoder.SetLossless(3);
    std::vector<unsigned char> packed(static_cast<std::size_t>(encoder.GetMaxOutputSize(frames)));
    // Encoded once outside the loop, so only decoding is timed.
    const int bytes = encoder.Encode(*signal.view, packed.data(), frames);
    std::vector<std::int32_t> scratch;
    for (auto _ : state)
    {
        // Owning the result here frees it in each iteration, so the figure includes releasing the
        // decoded block.
        std::unique_ptr<CAudioData> audio(
            DecodeWavpackBlock(scratch, packed.data(), static_cast<std::size_t>(bytes)));
        benchmark::DoNotOptimize(audio.get());
    }
}

void ResampleMedium32Channels(benchmark::State& state)
{
    const int channels = 32, frames = 256;
    const double ratio = 48000.0 / 44100.0;
    // The output needs room for the longer block: 256 x 48000 / 44100 is 278.6, rounded up to 279
    // frames.
    SStreams in(channels, frames), out(channels, static_cast<int>(std::ceil(frames * ratio)));
    CMultiChannelResampler resampler(channels, 1);
    resampler.GetLatency(ratio);
    for (auto _ : state)
        benchmark::DoNotOptimize(resampler.Process(*in.view, *out.view, frames, ratio));
}

BENCHMARK(ChannelWriteRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyInAndOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeWavpack32Channels)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResampleMedium32Channels)->Unit(benchmark::kMicrosecond);
// Manual time takes the value given to SetIterationTime, here server CPU rather than elapsed time.
// The iteration count is fixed because each one streams 401 blocks through a new server.
BENCHMARK(ServerCpu32Channels)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// An iteration lasts at least about 0.8 s, 300 blocks paced at 2666 us, though the time it reports
// is that of one block.
BENCHMARK(LoopbackLatency128)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
