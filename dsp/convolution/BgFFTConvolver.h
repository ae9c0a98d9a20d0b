#pragma once

// A two-stage convolver whose tail stage runs as a task of the DSP worker
// pool: after each tail-block boundary (at the end of the first call past it)
// the audio thread triggers the task and goes on with the head. The task runs the pieces of the tail work that no
// one has claimed; the audio thread runs a piece itself in the last blocks
// before the next boundary when pieces are still unclaimed then, and at the
// boundary runs what is left and waits for the pieces in progress. A trigger
// the pool takes late only helps with a later run. Without a task the tail
// work runs inline, as in the base.
//
// Hand-offs come once a tail block, so the task is told when the next one is
// due (from the pace of the last ones, CTriggerForecast): a pool thread is
// then awake to take it, and the audio thread makes no system call to wake one.

#include "core/base/Command.h"
#include "dsp/convolution/FFTConvolver.h"
#include "dsp/runtime/TriggerForecast.h"

namespace Orvel::System
{
class CWorkerThreadsPool;
class IPoolWorkerTask;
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

private:
    System::IPoolWorkerTask* m_task = nullptr;
    System::CTriggerForecast m_handOffs;
    Core::TCommand<CBgFFTConvolver> m_tailCommand{this, &CBgFFTConvolver::RunTail};

    void RunTail() { DoBackgroundProcessing(); }
};

} // namespace Orvel::Audio::DSP::Filters
