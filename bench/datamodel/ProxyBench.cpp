// Cost of the two ways a model value crosses threads: a cross-thread proxy's
// GetValue that re-reads a stale copy on the owner thread (one synchronous
// round trip through the owner's message loop), and one timer tick over 1,000
// timer proxies of parameters, with and without pending changes.
#include "core/base/Command.h"
#include "core/timers/MessageLoop.h"
#include "core/timers/TimerProvider.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/ParamTimerProxy.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;

class CCallCommand : public Orvel::Core::ICommand
{
public:
    explicit CCallCommand(std::function<void()> call) : m_call(std::move(call)) {}
    void Execute() override { m_call(); }

private:
    std::function<void()> m_call;
};

void RunOn(Orvel::System::IThreadInvoker& invoker, std::function<void()> call)
{
    CCallCommand command(std::move(call));
    invoker.Invoke(&command, false);
}

// The owner changes the value (which marks the proxy stale), then the reader's
// GetValue fetches it on the owner thread; both are round trips.
void CrossThreadGetValueRoundTrip(benchmark::State& state)
{
    Orvel::System::CMessageLoopThread owner;
    CCaptureParam source;
    RunOn(owner, [&] { source.GetWritableInfo().SetMax(1e12); });
    CConstCaptureParamMTProxy proxy(source, nullptr, owner);
    double next = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        next += 1.0;
        RunOn(owner, [&] { source.SetValue(next); });
        state.ResumeTiming();
        benchmark::DoNotOptimize(proxy.GetValue());
    }
}
BENCHMARK(CrossThreadGetValueRoundTrip)->UseRealTime();

// Ticks run by hand, as a window timer would run them.
class CBenchTimers : public Orvel::System::ITimerProvider
{
public:
    void AddTimer(int, Orvel::Core::ICommand* command) override { m_commands.push_back(command); }
    void RemoveTimer(Orvel::Core::ICommand* command, bool deleteCommand) override
    {
        std::erase(m_commands, command);
        if (deleteCommand)
            delete command;
    }
    void Tick()
    {
        for (Orvel::Core::ICommand* command : m_commands)
            command->Execute();
    }

private:
    std::vector<Orvel::Core::ICommand*> m_commands;
};

// state.range(0): 1 when every source changed since the last tick.
void TickOfThousandTimerProxies(benchmark::State& state)
{
    constexpr int kProxies = 1000;
    const bool changing = state.range(0) != 0;
    CBenchTimers timers;
    std::vector<std::unique_ptr<CCaptureParam>> sources;
    std::vector<std::unique_ptr<CConstCaptureParamTimerProxy>> proxies;
    for (int i = 0; i < kProxies; ++i)
    {
        sources.push_back(std::make_unique<CCaptureParam>());
        sources.back()->GetWritableInfo().SetMax(1e12);
        proxies.push_back(std::make_unique<CConstCaptureParamTimerProxy>(*sources.back(), timers));
    }
    double next = 0.0;
    for (auto _ : state)
    {
        if (changing)
        {
            state.PauseTiming();
            next += 1.0;
            for (auto& source : sources)
                source->SetValue(next);
            state.ResumeTiming();
        }
        timers.Tick();
    }
    state.SetItemsProcessed(state.iterations() * kProxies);
    proxies.clear();
}
BENCHMARK(TickOfThousandTimerProxies)->Arg(0)->Arg(1);

} // namespace
