#pragma once

// A two-stage convolver whose tail stage runs as a task of the DSP worker
// pool: at each tail-block boundary the audio thread triggers the task and
// goes on with the head; at the next boundary it takes the work over itself
// when no pool thread has started it yet, and waits for it otherwise. Without
// a task the tail work runs inline, as in the base.

#include "core/base/Command.h"
#include "dsp/convolution/FFTConvolver.h"

namespace Orvel::System
{
class CWorkerThreadsPool;
class IWaitablePoolWorkerTask;
} // namespace Orvel::System

namespace Orvel::Audio::DSP::Filters
{

class CBgFFTConvolver : public fftconvolver::TwoStageFFTConvolver
{
public:
    // Registers the tail task with `pool`; null: no task, the tail runs inline.
    // Allocates: not on the audio thread.
    explicit CBgFFTConvolver(System::CWorkerThreadsPool* pool);
    // Deletes the task first, which waits for a run in progress.
    ~CBgFFTConvolver() override;

    bool HasTask() const { return m_task != nullptr; }

protected:
    void StartBackgroundProcessing() override;
    void WaitForBackgroundProcessing() override;

private:
    System::IWaitablePoolWorkerTask* m_task = nullptr;
    Core::TCommand<CBgFFTConvolver> m_tailCommand{this, &CBgFFTConvolver::RunTail};
    bool m_started = false;

    void RunTail() { DoBackgroundProcessing(); }
};

} // namespace Orvel::Audio::DSP::Filters
