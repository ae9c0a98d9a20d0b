// Cost of one notification of an event with ten listeners, plain and locked.
#include "core/base/Command.h"
#include "core/threads/EventProvider.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
using Orvel::Core::CEventProvider;
using Orvel::Core::ICommand;
using Orvel::System::CMTEventProvider;

class CCounter : public ICommand
{
public:
    // DoNotOptimize makes the compiler treat the new count as used, so the increment stays even
    // though the benchmark never reads it.
    void Execute() override { benchmark::DoNotOptimize(++count); }
    long count = 0;
};

constexpr int kListeners = 10;

template <typename Provider>
void NotifyTenListeners(benchmark::State& state)
{
    Provider provider;
    std::array<CCounter, kListeners> listeners;
    for (CCounter& listener : listeners)
        provider.AddListener(&listener);

    for (auto _ : state)
        provider.Notify();

    // One item is one listener call, not one Notify: 1,000 iterations count as 10,000 items, so
    // the rate is per Execute.
    state.SetItemsProcessed(state.iterations() * kListeners);
}

BENCHMARK(NotifyTenListeners<CEventProvider>)->Name("CEventProvider/Notify10");
BENCHMARK(NotifyTenListeners<CMTEventProvider>)->Name("CMTEventProvider/Notify10");

} // namespace
