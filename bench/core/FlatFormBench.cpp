// Flat form of the in-memory data object: the payload of every network message.
// Measures a write and a read of a typical small message and of a 64 KB block,
// beside a plain memcpy of the same number of bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "serialization/MemDataObject.h"

namespace
{

using Orvel::Serialization::CMemDataObject;

void FillSmallMessage(CMemDataObject& message)
{
    message.WriteString("command", "setParameter");
    message.WriteInt("channel", 2);
    message.WriteInt("index", 17);
    message.WriteDouble("value", 0.625);
    message.WriteFloat("gain", -6.0f);
    message.WriteInt64("sampleTime", 48000LL * 3600);
    message.WriteBool("automated", true);
    message.WriteString("name", "Cutoff");
    message.WriteData("tag", "\x01\x02\x03\x04", 4);
    message.WriteInt("sequence", 123456);
}

// One write into a buffer of the exact size and one read back.
void RoundTrip(benchmark::State& state, const CMemDataObject& message)
{
    std::vector<unsigned char> flat(message.GetFlatSize());
    CMemDataObject read;
    for (auto _ : state)
    {
        std::size_t written = 0;
        message.WriteFlat(flat.data(), written);
        std::size_t size = written;
        read.ReadFlat(flat.data(), size);
        benchmark::DoNotOptimize(size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(flat.size()));
}

void BM_FlatRoundTripSmallMessage(benchmark::State& state)
{
    CMemDataObject message;
    FillSmallMessage(message);
    RoundTrip(state, message);
}
BENCHMARK(BM_FlatRoundTripSmallMessage);

constexpr std::size_t kBlockSize = 64 * 1024;

void BM_FlatRoundTripBlock(benchmark::State& state)
{
    const std::vector<char> block(kBlockSize, 'x');
    CMemDataObject message;
    message.WriteData("samples", block.data(), block.size());
    RoundTrip(state, message);
}
BENCHMARK(BM_FlatRoundTripBlock);

// The floor for the block: its bytes copied twice (out and back), as the flat
// write and read each copy them once.
void BM_MemcpyBlockTwice(benchmark::State& state)
{
    const std::vector<char> block(kBlockSize, 'x');
    std::vector<char> flat(kBlockSize);
    std::vector<char> back(kBlockSize);
    for (auto _ : state)
    {
        std::memcpy(flat.data(), block.data(), kBlockSize);
        std::memcpy(back.data(), flat.data(), kBlockSize);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBlockSize));
}
BENCHMARK(BM_MemcpyBlockTwice);

} // namespace
