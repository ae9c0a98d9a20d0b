/*
 * Runs several child filters on the same input block and adds up what they return. RunBranches
 * silences the sum, finds the largest child latency, gives every command the block with that
 * target, and then executes the commands in child order. All branches write into the same
 * m_branchStreams, so a command's result has to be added to m_sum before the next command runs.
 * Init comes before the first block: it sizes the streams and creates the commands. Blocks with
 * silent input enter through ProcessSilentInput, which skips the branches when neither a child nor
 * a delay line has anything left to play.
 */
#include "dsp/composition/FilterParallelizer.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/FilterProperties.h"

#include <algorithm>

namespace Orvel::Audio::DSP
{

namespace
{

// Grows the owned streams to `count`, each with room for `capacity` samples.
void SizeStreams(CDynamicAudioStreams& streams, int count, int capacity)
{
    auto& vector = streams.GetVector();
    vector.SetCount(count, false);
    for (int c = 0; c < count; ++c)
    {
        // Going to full capacity and back to zero leaves the stream empty with its memory already
        // taken, so SetStreamsLength can lengthen it up to `capacity` during a block without
        // allocating.
        vector[c].SetSamplesCount(capacity, false);
        vector[c].SetSamplesCount(0, false);
    }
}

void SetStreamsLength(CDynamicAudioStreams& streams, int n)
{
    auto& vector = streams.GetVector();
    for (int c = 0; c < vector.GetCount(); ++c)
        vector[c].SetSamplesCount(n, false);
}

} // namespace

// Branch command -------------------------------------------------------------------

CFilterParallelizer::CFilterProcessCommand::CFilterProcessCommand(int child, CFilterParallelizer& owner)
    : m_child(child), m_owner(owner)
{
}

void CFilterParallelizer::CFilterProcessCommand::Reserve(int channels)
{
    m_inputs.GetItems().SetCount(channels, false);
    m_inputs.GetItems().SetCount(0, false);
    m_outputs.GetItems().SetCount(channels, false);
    m_outputs.GetItems().SetCount(0, false);
}

// SetBlock must have been called for this block, since m_block is dereferenced unchecked. The
// result is left in m_outputs, which only refers to the owner's shared streams and holds no audio
// itself.
void CFilterParallelizer::CFilterProcessCommand::Execute()
{
    // Cleared before the first return, so that a missing child or a bypassed branch does not
    // report the result of an earlier block.
    m_produced = false;
    m_skipped = false;
    CAudioBlock& parent = *m_block;
    IFilter* child = m_owner.GetChild(m_child);
    if (child == nullptr)
        return;
    const int n = parent.sampleCount;

    // The scratch set belongs to the owner and serves one branch after another, so both ways out
    // below this point release the value references it took.
    CFilterPropertiesVariations& mapped = m_owner.GetScratchVariations();
    const IConstFilterPropertiesVariations* variations = nullptr;
    if (parent.variations != nullptr && m_owner.MapChildVariations(m_child, *parent.variations, mapped))
        variations = &mapped;

    // The branch takes part in every block, run or not, so a change of its
    // bypass state always fades.
    CFilterBypassManager* manager = m_owner.GetChildBypassManager(m_child);
    if (manager != nullptr && n > 0)
        manager->started = true;
    if (manager != nullptr && manager->IsFullyBypassed())
    {
        // Nothing of this branch is heard and it adds nothing: it is not run,
        // but it takes the block's input changes, and what its delay line
        // held is dropped so that it cannot come back when the branch returns.
        if (variations != nullptr && variations->GetEndValues() != nullptr)
            child->UpdateInputs(*variations->GetEndValues());
        m_delay.Clear();
        if (parent.variations != nullptr)
            ReleaseFilterSlotValueRefs(mapped);
        // Keeps RunBranches from adding m_outputs: it still maps the shared streams, which may
        // hold the audio of the branch before, and that would then be added twice.
        m_skipped = true;
        return;
    }

    // The shared streams got their count in Init. The limit keeps the mapping in range if a child
    // reports more outputs than that later on.
    const int childInputs = m_owner.GetChildInputChannels(m_child);
    const int childOutputs =
        std::min(m_owner.GetChildOutputChannels(m_child), m_owner.m_branchStreams.GetCount());
    auto& inputItems = m_inputs.GetItems();
    inputItems.SetCount(0, false);
    if (parent.inputs != nullptr)
    {
        // One silent stream stands in for every input the block lacks: a child with 4 inputs under
        // a block of 2 channels reads channels 0 and 1, then stream 0 of m_silence twice.
        m_silence.SetSamplesCount(n);
        for (int j = 0; j < childInputs; ++j)
        {
            if (j < parent.inputs->GetCount())
                m_inputs.AddItem(*parent.inputs, j);
            else
                m_inputs.AddItem(m_silence, 0);
        }
    }
    auto& outputItems = m_outputs.GetItems();
    outputItems.SetCount(0, false);
    for (int j = 0; j < childOutputs; ++j)
        m_outputs.AddItem(m_owner.m_branchStreams, j);

    // A branch is late by the difference between the largest latency and its own.
    m_delay.SetDelay(m_latencyTarget);
    // With child latencies of 64, 256 and 100 samples the target is 256 and the delays are 192, 0
    // and 156. The delay line has one channel per output of the parallelizer, which can differ
    // from the child's count, hence the smaller of the two.
    const int own = child->GetLatency();
    for (int j = 0; j < std::min(m_delay.GetChannelCount(), childOutputs); ++j)
        m_delay.SetChannelDelay(j, m_latencyTarget - own);

    // A copy, because the stream and variation pointers are replaced for this child while the
    // following commands still read the parent block.
    CAudioBlock block = parent;
    block.inputs = nullptr;
    if (parent.inputs != nullptr)
        block.inputs = &m_inputs;
    block.outputs = &m_outputs;
    block.variations = variations;
    // Silent input goes to the branch as silent input: a branch whose tail has
    // rung out then skips the block instead of processing zeros, and its
    // silent-sample count keeps running so that its tail can end at all.
    if (parent.inputs != nullptr && !m_silentInput)
    {
        m_owner.ProcessFilterItem(m_child, block);
        m_produced = true;
    }
    else
    {
        m_produced = m_owner.ProcessFilterItemSilent(m_child, block);
    }

    // The delay line runs even when the child produced nothing: signal from earlier blocks may
    // still be in it, and the branch then counts as having produced output after all.
    if (m_produced)
        m_delay.Process(m_outputs, n);
    else
        m_produced = m_delay.ProcessSilent(m_outputs, n);

    // Tests the block's variations, not the local pointer: that one stays null when
    // MapChildVariations returns false, and the scratch set is released in that case too.
    if (parent.variations != nullptr)
        ReleaseFilterSlotValueRefs(mapped);
}

// Parallelizer --------------------------------------------------------------------

CFilterParallelizer::CFilterParallelizer(const CFilterParallelizer& other)
    : IFilter(), CAggregateFilter(other), m_widest(other.m_widest), m_latency(other.m_latency),
      m_latencyStale(other.m_latencyStale)
{
}

// The caller takes ownership: Init puts the pointer into a unique_ptr in m_commands. An override
// can return a derived command.
CFilterParallelizer::CFilterProcessCommand* CFilterParallelizer::CreateProcessCommand(int child)
{
    return new CFilterProcessCommand(child, *this);
}

CFilterParallelizer::CFilterProcessCommand* CFilterParallelizer::GetProcessCommand(int child) const
{
    if (child < 0 || child >= static_cast<int>(m_commands.size()))
        return nullptr;
    return m_commands[static_cast<std::size_t>(child)].get();
}

bool CFilterParallelizer::IsChildEnabled(int child) const
{
    const CFilterBypassManager* manager = GetChildBypassManager(child);
    return manager == nullptr || !manager->IsFullyBypassed();
}

bool CFilterParallelizer::IsTransitionActive() const
{
    for (int child = 0; child < GetChildCount(); ++child)
    {
        if (const CFilterBypassManager* manager = GetChildBypassManager(child))
        {
            if (manager->IsTransitionActive())
                return true;
        }
        else if (const IFilter* filter = GetChild(child); filter != nullptr && filter->IsTransitionActive())
        {
            return true;
        }
    }
    return false;
}

void CFilterParallelizer::Init(double sampleRate, const CFilterInitConfig& config)
{
    CAggregateFilter::Init(sampleRate, config);

    const int outputs = GetOutputChannels();
    // One set of branch streams has to fit every child: with 2 inputs, 2 outputs and a child of 2
    // inputs and 6 outputs the width is 6. The sum needs only the parallelizer's own outputs.
    m_widest = std::max(GetInputChannels(), outputs);
    for (int child = 0; child < GetChildCount(); ++child)
        m_widest = std::max({m_widest, GetChildInputChannels(child), GetChildOutputChannels(child)});
    const int capacity = config.maxBlockSize >= 0 ? config.maxBlockSize : 256;
    SizeStreams(m_branchStreams, m_widest, capacity);
    SizeStreams(m_sum, outputs, capacity);

    // A command stores a child index and looks the child up in each block, so the commands can
    // stay while the number of children is the same. A copied parallelizer starts with an empty
    // list and so builds commands that refer to itself, not to its source.
    if (static_cast<int>(m_commands.size()) != GetChildCount())
    {
        m_commands.clear();
        for (int child = 0; child < GetChildCount(); ++child)
            m_commands.emplace_back(CreateProcessCommand(child));
    }
    for (const std::unique_ptr<CFilterProcessCommand>& command : m_commands)
    {
        command->GetDelay().Init(512, outputs);
        command->Reserve(m_widest);
    }
    // A bypassed branch must fade to silence and not to its input, because a dry signal would be
    // added on top of the other branches.
    for (int child = 0; child < GetChildCount(); ++child)
        if (CFilterBypassManager* manager = GetChildBypassManager(child))
            manager->SetSilentDryPath(true);
    m_latencyStale = true;
}

std::int32_t CFilterParallelizer::GetTailSize() const
{
    std::int32_t tail = 0;
    for (int child = 0; child < GetChildCount(); ++child)
    {
        const IFilter* filter = GetChild(child);
        if (filter == nullptr)
            continue;
        const std::int32_t childTail = filter->GetTailSize();
        // Has to be caught before the maximum, where -1 would lose: the larger of 0 and -1 is 0,
        // and an endless tail would read as none.
        if (childTail == -1)
            return -1;
        tail = std::max(tail, childTail);
    }
    return tail;
}

std::int32_t CFilterParallelizer::GetLatency() const
{
    if (m_latencyStale)
    {
        int latency = 0;
        for (int child = 0; child < GetChildCount(); ++child)
            if (const IFilter* filter = GetChild(child))
                latency = std::max(latency, static_cast<int>(filter->GetLatency()));
        m_latency = latency;
        m_latencyStale = false;
    }
    return m_latency;
}

bool CFilterParallelizer::IsProcessingRequired(const CAudioBlock& block) const
{
    if (CAggregateFilter::IsProcessingRequired(block))
        return true;
    // Signal that a branch delayed to line up with the others is still on its way.
    for (const std::unique_ptr<CFilterProcessCommand>& command : m_commands)
        if (command->GetDelay().HasPendingSignal())
            return true;
    return false;
}

bool CFilterParallelizer::RunBranches(CAudioBlock& block, bool silent)
{
    const int n = block.sampleCount;
    SetStreamsLength(m_branchStreams, n);
    SetStreamsLength(m_sum, n);
    // Branches are only ever added to the sum, so it has to start silent; if none is added, the
    // block's output is silence.
    MarkStreamsSilent(m_sum);

    // Asks the children directly, since the value cached by GetLatency may be older than a child's
    // last latency change.
    int target = 0;
    for (int child = 0; child < GetChildCount(); ++child)
        if (const IFilter* filter = GetChild(child))
            target = std::max(target, static_cast<int>(filter->GetLatency()));
    // All commands are set before the first one runs, so a derived class that schedules them
    // itself finds each one ready.
    for (const std::unique_ptr<CFilterProcessCommand>& command : m_commands)
        command->SetBlock(&block, target, silent);

    bool produced = false;
    if (!IsExternallyScheduled())
    {
        const int count = std::min(GetChildCount(), static_cast<int>(m_commands.size()));
        for (int child = 0; child < count; ++child)
        {
            CFilterProcessCommand& command = *m_commands[static_cast<std::size_t>(child)];
            command.Execute();
            // Execute is called on its own above: inside this expression it would be skipped as
            // soon as one branch had produced output.
            produced = produced || command.HasProduced();
            // A skipped branch was found fully bypassed just now; asking its
            // manager again would only repeat that answer.
            if (!command.WasSkipped() && IsChildEnabled(child) && (!silent || command.HasProduced()))
                AddAudioStreams(command.GetOutputs(), m_sum, n);
        }
    }
    // Written after the loop, so that outputs sharing memory with the inputs do not change what a
    // later branch reads.
    if (block.outputs != nullptr)
        CopyAudioStreamsTo(m_sum, *block.outputs, n);
    // A child's latency may change while it processes, so the next GetLatency call has to ask
    // again.
    m_latencyStale = true;
    return produced;
}

void CFilterParallelizer::Process(CAudioBlock& block)
{
    RunBranches(block, false);
}

bool CFilterParallelizer::ProcessSilentInput(CAudioBlock& block)
{
    if (!IsProcessingRequired(block))
    {
        // No child runs in this block, so its input changes are handed over here or they would be
        // lost. The end values go last and are the ones that stay.
        if (block.variations != nullptr)
        {
            if (const IConstFilterProperties* start = block.variations->GetStartValues())
                UpdateInputs(*start);
            if (const IConstFilterProperties* end = block.variations->GetEndValues())
                UpdateInputs(*end);
        }
        if (block.outputs != nullptr)
            ClearAudioStreams(*block.outputs, block.sampleCount);
        return false;
    }
    return RunBranches(block, true);
}

void CFilterParallelizer::Reset()
{
    // The base knows nothing of the delay lines, which belong to the commands. Left filled, they
    // would play old signal after the reset and keep IsProcessingRequired true.
    CAggregateFilter::Reset();
    for (const std::unique_ptr<CFilterProcessCommand>& command : m_commands)
        command->GetDelay().Clear();
}

} // namespace Orvel::Audio::DSP
