#include "dsp/convolution/BgFFTConvolver.h"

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
    m_task->Trigger();
}

} // namespace Orvel::Audio::DSP::Filters
