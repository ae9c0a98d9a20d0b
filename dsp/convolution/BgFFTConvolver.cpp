#include "dsp/convolution/BgFFTConvolver.h"

#include "dsp/runtime/WorkerThreadsPool.h"

namespace Orvel::Audio::DSP::Filters
{

CBgFFTConvolver::CBgFFTConvolver(System::CWorkerThreadsPool* pool)
{
    if (pool != nullptr)
        m_task = pool->CreateWaitableTask(&m_tailCommand, false);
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
    m_started = true;
    m_task->Trigger();
}

void CBgFFTConvolver::WaitForBackgroundProcessing()
{
    if (m_task == nullptr || !m_started)
        return;
    // A run that no pool thread took yet is done here rather than waited for;
    // either way the run signals once and the wait takes that signal.
    m_task->RunIfPending();
    m_task->Wait();
    m_started = false;
}

} // namespace Orvel::Audio::DSP::Filters
