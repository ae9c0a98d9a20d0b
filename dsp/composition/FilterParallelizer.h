#pragma once

// A composed filter whose children are parallel branches: every child reads
// the parallelizer's input and the outputs of all children are added into its
// output. Each branch is delayed so that all branches line up with the child
// of largest latency, which is the parallelizer's latency. A branch with a
// bypass manager outputs silence while bypassed, so a bypassed branch adds
// nothing and switching branches cross-fades.
//
// The branches run one after another on the calling thread, one command per
// child; they share one set of scratch streams. A derived class that answers
// IsExternallyScheduled runs the commands itself between the parallelizer's
// set-up and summing (GetProcessCommand).
//
// Threads: as CAggregateFilter. After Init nothing allocates per block unless
// a child's latency grows past what the delay lines hold.

#include "core/base/Command.h"
#include "datamodel/processing/AggregateFilter.h"
#include "dsp/filters/MultiChannelDelay.h"

#include <memory>
#include <vector>

namespace Orvel::Audio::DSP
{

class CFilterParallelizer : public CAggregateFilter
{
public:
    // Runs one branch of the current block: maps the block onto the child,
    // processes it into the shared branch streams and delays the result.
    class CFilterProcessCommand : public Core::ICommand
    {
    public:
        CFilterProcessCommand(int child, CFilterParallelizer& owner);
        ~CFilterProcessCommand() override = default;

        void Execute() override;
        // Room in the stream maps for `channels` channels, so that blocks never grow them.
        void Reserve(int channels);

        // `silent`: every input stream of the block is silent (the block came
        // through ProcessSilentInput), so the branch is handed it the same way.
        void SetBlock(CAudioBlock* block, int latencyTarget, bool silent)
        {
            m_block = block;
            m_latencyTarget = latencyTarget;
            m_silentInput = silent;
        }
        // The branch produced non-silent output in the current block.
        bool HasProduced() const { return m_produced; }
        // The branch was fully bypassed and not run in the current block: its
        // output streams hold nothing of this block.
        bool WasSkipped() const { return m_skipped; }
        // The branch's output streams of the current block (the child's output count).
        const Core::IConstVector<IAudioStream>& GetOutputs() const { return m_outputs; }
        CMultiChannelDelay& GetDelay() { return m_delay; }
        const CMultiChannelDelay& GetDelay() const { return m_delay; }

    private:
        int m_child;
        CFilterParallelizer& m_owner;
        CMultiChannelDelay m_delay;
        Core::TConstVectorMapper<IAudioStream> m_inputs;
        CAudioStreamsMapper m_outputs;
        CEmptyStreams m_silence{1, 0};
        int m_latencyTarget = 0;
        CAudioBlock* m_block = nullptr;
        bool m_produced = false;
        bool m_skipped = false;
        bool m_silentInput = false;
    };

    CFilterParallelizer() = default;
    CFilterParallelizer(const CFilterParallelizer& other);
    ~CFilterParallelizer() override = default;

    // Parallelizer's own operations ----------------------------------------------------

    virtual CFilterProcessCommand* CreateProcessCommand(int child);
    // True: Process and ProcessSilentInput leave running the commands to the derived class.
    virtual bool IsExternallyScheduled() const { return false; }
    // False only for a child whose bypass manager is fully bypassed.
    virtual bool IsChildEnabled(int child) const;

    // Null before the first Init or for a bad index.
    CFilterProcessCommand* GetProcessCommand(int child) const;
    int GetWidestChannelCount() const { return m_widest; }

    // IFilter -------------------------------------------------------------------------

    IFilter* Clone() const override { return new CFilterParallelizer(*this); }
    void Init(double sampleRate, const CFilterInitConfig& config) override;
    // -1 when a child's tail is endless, else the longest child tail.
    std::int32_t GetTailSize() const override;
    // The largest child latency; cached, refreshed after every block and Init.
    std::int32_t GetLatency() const override;
    // The aggregate's rule, or a branch's delay line still holding signal.
    bool IsProcessingRequired(const CAudioBlock& block) const override;
    void Process(CAudioBlock& block) override;
    bool ProcessSilentInput(CAudioBlock& block) override;
    void Reset() override;
    // A child is changing: its bypass manager's fade or its processor's own
    // transition (asked through the manager when it has one).
    bool IsTransitionActive() const override;

protected:
    // The sum of the current block so far (one stream per output).
    CDynamicAudioStreams& GetSumStreams() { return m_sum; }

private:
    // Steps shared by Process and ProcessSilentInput; `silent`: add only the
    // branches that produced output. True when any branch produced output.
    bool RunBranches(CAudioBlock& block, bool silent);

    std::vector<std::unique_ptr<CFilterProcessCommand>> m_commands;
    CDynamicAudioStreams m_branchStreams;
    CDynamicAudioStreams m_sum;
    int m_widest = 0;
    mutable int m_latency = 0;
    mutable bool m_latencyStale = true;
};

} // namespace Orvel::Audio::DSP
