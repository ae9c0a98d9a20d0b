#include "dsp/convolution/BgFFTConvolver.h"

#include "core/timers/PreciseCPUWatch.h"
#include "dsp/runtime/WorkerThreadsPool.h"

namespace Orvel::Audio::DSP::Filters
{

CBgFFTConvolver::CBgFFTConvolver(System::CWorkerThreadsPool* pool)
{
    // Completion is the pieces' own count (the base's wait): the task needs no signal.
    if (pool != nullptr)
        m_task = pool->CreateTask(&m_tailCommand, false);
}

CBgFFTConvolver::~CBgFFTConvolver()
{
    delete m_task;
    m_task = nullptr;
}

void CBgFFTConvolver::StartBackgroundProcessing()
{
    if (m_task == nullptr)
    {
        DoBackgroundProcessing();
        return;
    }
    m_handOffs.NoteTrigger(System::CPreciseCPUWatch::ReadCounter());
    std::int64_t next = 0;
    std::int64_t tolerance = 0;
    // Told before the trigger, so that the thread that takes this run already
    // sees when the next one is due.
    if (m_handOffs.Forecast(next, tolerance))
        m_task->ExpectTriggerAt(next, tolerance);
    m_task->Trigger();
}

} // namespace Orvel::Audio::DSP::Filters
