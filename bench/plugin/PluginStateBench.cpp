// Undo steps of a plug-in state: the time of one SaveState and the memory one
// step keeps, for a state of 110 plain values and a 1 MB "Bytes" value of which
// one value changes between steps. A step should take well under 1 ms and keep
// memory in proportion to what changed, not to the 1 MB block.
//
// Memory is counted by this program's own operator new / delete: the bytes
// still allocated after a save, less those before it.

#include <benchmark/benchmark.h>

#include "plugin/history/IncrementalHistoryManager.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

namespace
{

std::atomic<long long> g_liveBytes{0};

} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    g_liveBytes += static_cast<long long>(malloc_usable_size(block));
    return block;
}

void operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    g_liveBytes -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete[](void* block) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace
{

using namespace Orvel::Serialization;

// 100 doubles, 5 ints and 5 texts under their own names, and one 1 MB block.
class CPluginState : public ISerializable
{
public:
    CPluginState() : m_bytes(1 << 20)
    {
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = static_cast<unsigned char>(i * 31);
        for (int i = 0; i < 100; ++i)
            m_doubles.push_back(i * 0.25);
        for (int i = 0; i < 110; ++i)
            m_names.push_back("p" + std::to_string(i));
    }

    bool Serialize(IWriteDataStream& out) const override
    {
        int n = 0;
        for (double value : m_doubles)
            out.WriteDouble(m_names[n++].c_str(), value);
        for (int i = 0; i < 5; ++i)
            out.WriteInt(m_names[n++].c_str(), i);
        for (int i = 0; i < 5; ++i)
            out.WriteString(m_names[n++].c_str(), "a text value of a string object");
        out.WriteData("Bytes", m_bytes.data(), m_bytes.size());
        return true;
    }
    bool DeSerialize(const IReadDataStream&) override { return true; }

    void ChangeOneValue() { m_doubles[m_step++ % m_doubles.size()] += 1.0; }
    void ChangeOneByte() { ++m_bytes[m_step++ % m_bytes.size()]; }

private:
    std::vector<std::string> m_names;
    std::vector<double> m_doubles;
    std::vector<unsigned char> m_bytes;
    std::size_t m_step = 0;
};

void BM_SaveStateOneValueChanged(benchmark::State& state)
{
    CPluginState target;
    CIncrementalHistoryManager history(&target);
    history.SetMaxStates(128);
    history.SaveState();
    for (auto _ : state)
    {
        target.ChangeOneValue();
        history.SaveState();
    }
    state.counters["steps kept"] = history.GetStepCount();
}
BENCHMARK(BM_SaveStateOneValueChanged)->Unit(benchmark::kMicrosecond);

void BM_SaveStateUnchanged(benchmark::State& state)
{
    CPluginState target;
    CIncrementalHistoryManager history(&target);
    history.SaveState();
    for (auto _ : state)
        history.SaveState();
}
BENCHMARK(BM_SaveStateUnchanged)->Unit(benchmark::kMicrosecond);

// 127 steps after the first, one value changed each; memory kept per step,
// beside the memory of the first (full) step. Argument 0 changes one double,
// argument 1 one byte of the 1 MB block: a step keeps about what changed.
void BM_MemoryPerStep(benchmark::State& state)
{
    constexpr int kSteps = 127;
    const bool changeBlock = state.range(0) != 0;
    for (auto _ : state)
    {
        CPluginState target;
        CIncrementalHistoryManager history(&target);
        const long long beforeFirst = g_liveBytes.load();
        history.SaveState();
        const long long afterFirst = g_liveBytes.load();
        for (int i = 0; i < kSteps; ++i)
        {
            if (changeBlock)
                target.ChangeOneByte();
            else
                target.ChangeOneValue();
            history.SaveState();
        }
        const long long afterAll = g_liveBytes.load();
        state.counters["first step bytes"] = static_cast<double>(afterFirst - beforeFirst);
        state.counters["bytes per later step"] = static_cast<double>(afterAll - afterFirst) / kSteps;
        benchmark::DoNotOptimize(history.GetStepCount());
    }
}
BENCHMARK(BM_MemoryPerStep)
    ->ArgName("block changed")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
