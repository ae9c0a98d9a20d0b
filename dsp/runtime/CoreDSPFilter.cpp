/*
 * Turns a host's block calls into hook calls on a derived processor and decides, for silent input,
 * whether a block is rendered or skipped. Init stores the channel counts, rate and block size,
 * then runs the setup, default-parameter and reset hooks in that order. Process and
 * ProcessSilentInput share a count of silent samples and an active flag, which
 * IsProcessingRequired weighs against the tail. Parameter values arrive through UpdateInputs, from
 * Init as well as from the skipping path. Output getters fall back on one set of empty vectors
 * common to all instances.
 */
#include "dsp/runtime/CoreDSPFilter.h"

#include "core/strings/ValueVector.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/processing/IOConfigurationFunctions.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/processing/ProcessingWake.h"

#include <limits>

namespace Orvel::Audio::DSP
{

namespace
{

template <class List, class Source>
void CopyDescriptions(List& target, const Source& source)
{
    // The list takes the source's length, so earlier entries beyond it do not survive a second
    // call.
    auto& vector = target.GetVector();
    vector.SetCount(source.GetCount(), true);
    for (int i = 0; i < source.GetCount(); ++i)
        vector[i].CopyFrom(source.GetAt(i));
}

// The empty output vectors shared by every processor that publishes nothing.
// Built once under the thread-safe initialisation of function-local statics.
struct CEmptyOutputs
{
    CDynamicParamsValues params;
    CDynamicParamsValues privateParams;
    Core::ValueVector<const char*> strings;
    Core::TPointersValueVector<const Math::IFunction> curves;
    Core::TPointersValueVector<const Math::IBinaryFunction> surfaces;
    Core::TPointersValueVector<const DataModel::Objects::IDynamicPropertyValue> properties;
    // These flags are handed out writable and are the same objects for every processor, so one
    // that publishes strings, curves, surfaces or properties overrides the flags getter along with
    // the values getter.
    CDirtyFlags stringsChanged;
    CDirtyFlags curvesChanged;
    CDirtyFlags surfacesChanged;
    CDirtyFlags propertiesChanged;
};

// Static storage keeps the references returned by the getters valid after the processor that gave
// them is destroyed.
CEmptyOutputs& EmptyOutputs()
{
    static CEmptyOutputs outputs;
    return outputs;
}

} // namespace

void CBaseCoreDSPFilter::OnInputParamsChanged(const Core::IConstValueVector<double>&) {}
void CBaseCoreDSPFilter::OnSilenceSkipped(int) {}
bool CBaseCoreDSPFilter::UpdateOutputValues() { return false; }
void CBaseCoreDSPFilter::OnOutputValuesUpdated() {}
int CBaseCoreDSPFilter::GetIOConfigurationIndex() const { return m_ioConfigurationIndex; }
bool CBaseCoreDSPFilter::IsInputSilent() const { return m_inputSilent; }
void CBaseCoreDSPFilter::OnIOConfigurationChanged(const CFilterInitConfig&, bool) {}

// An override that does not call this base version also stops OnIOConfigurationChanged from being
// called.
void CBaseCoreDSPFilter::OnInit(const CFilterInitConfig& config, bool changed)
{
    OnIOConfigurationChanged(config, changed);
}

void CBaseCoreDSPFilter::OnResetState() {}
void CBaseCoreDSPFilter::ProcessBlock(CAudioBlock&) {}
bool CBaseCoreDSPFilter::IsProcessingAlwaysRequired() const { return false; }
bool CBaseCoreDSPFilter::IsMIDIInputHandled() const { return false; }

void CBaseCoreDSPFilter::PrepareBlock(const IConstAudioStreams&, IAudioStreams&, int,
                                      const IConstFilterPropertiesVariations*)
{
}

void CBaseCoreDSPFilter::Init(double sampleRate, const CFilterInitConfig& config)
{
    // The previous setup is saved before anything is overwritten, since `changed` is worked out
    // from it further down.
    const double oldRate = m_sampleRate;
    const std::int32_t oldIndex = m_ioConfigurationIndex;
    const std::int32_t oldInputs = m_inputChannels;
    const std::int32_t oldOutputs = m_outputChannels;
    const std::int32_t oldBlockSize = m_maxBlockSize;

    m_ioConfigurationIndex = config.ioConfigurationIndex;
    m_inputChannels = config.inputChannels;
    m_outputChannels = config.outputChannels;

    // Looks up the configuration by m_ioConfigurationIndex, so the new index has to be stored
    // first.
    const IIOConfiguration& configuration = GetCurrentIOConfiguration();
    const int inputs = configuration.GetInputs().GetCount();
    const int outputs = configuration.GetOutputs().GetCount();
    // A negative or too large request becomes the configuration's own count: with 2 inputs, -1 and
    // 6 both give 2, while 0 and 1 are kept.
    if (m_inputChannels < 0 || m_inputChannels > inputs)
        m_inputChannels = inputs;
    if (m_outputChannels < 0 || m_outputChannels > outputs)
        m_outputChannels = outputs;

    m_sampleRate = sampleRate;
    m_maxBlockSize = config.maxBlockSize;

    // Compares the counts after limiting, so asking for -1 where 2 was in use is no change if the
    // configuration has 2 channels. OnInit runs even when nothing changed.
    const bool changed = oldRate != m_sampleRate || oldIndex != m_ioConfigurationIndex ||
                         oldInputs != m_inputChannels || oldOutputs != m_outputChannels ||
                         oldBlockSize != m_maxBlockSize;
    OnInit(config, changed);

    // Defaults go in after OnInit, so OnInputParamsChanged can rely on the new rate and on buffers
    // made there.
    if (config.pushDefaultInputs)
    {
        CFilterProperties defaults;
        defaults.InitFromFilter(*this);
        UpdateInputs(defaults);
    }

    m_silentSamples = 0;
    m_inputSilent = false;
    m_active = false;
    OnResetState();
}

// Only the kInputParams group is examined here; a processor with other kinds of input overrides
// this to receive them.
void CBaseCoreDSPFilter::UpdateInputs(const IConstFilterProperties& inputs)
{
    if (FilterInputsGroupHasChanges(inputs, kInputParams))
        OnInputParamsChanged(inputs.GetParamsValues());
}

const IIOConfiguration& CBaseCoreDSPFilter::GetCurrentIOConfiguration() const
{
    return GetIOConfiguration(GetProcessInfo(), m_ioConfigurationIndex);
}

bool CBaseCoreDSPFilter::IsProcessingRequired(const CAudioBlock& block) const
{
    const std::int32_t tail = GetTailSize();
    // The count covers earlier silent blocks only. With a tail of 1000 and blocks of 512, the
    // first two silent blocks see 0 and 512 and are processed; the third sees 1024 and is skipped.
    // A tail of 0 never passes this test.
    if (m_active && (tail < 0 || m_silentSamples < tail))
        return true;
    if (IsProcessingAlwaysRequired())
        return true;
    return block.midiInput != nullptr && block.midiInput->GetCount() > 0 && IsMIDIInputHandled();
}

void CBaseCoreDSPFilter::Process(CAudioBlock& block)
{
    m_silentSamples = 0;
    m_inputSilent = false;
    if (block.sampleCount > 0)
        m_active = true;
    // ProcessBlock is called even when a stream list is null, without PrepareBlock before it.
    if (block.inputs != nullptr && block.outputs != nullptr)
        PrepareBlock(*block.inputs, *block.outputs, block.sampleCount, block.variations);
    ProcessBlock(block);
}

bool CBaseCoreDSPFilter::ProcessSilentInput(CAudioBlock& block)
{
    m_inputSilent = true;
    if (block.outputs == nullptr)
        return false;

    bool produced = false;
    if (!IsProcessingRequired(block))
    {
        // Skipped blocks still deliver their parameter changes. Start values come before
        // OnSilenceSkipped and end values after it, so the next rendered block begins from the
        // latest ones.
        if (block.variations != nullptr && block.variations->GetStartValues() != nullptr)
            UpdateInputs(*block.variations->GetStartValues());
        OnSilenceSkipped(block.sampleCount);
        ClearAudioStreams(*block.outputs, block.sampleCount);
        if (block.variations != nullptr && block.variations->GetEndValues() != nullptr)
            UpdateInputs(*block.variations->GetEndValues());
    }
    else
    {
        CEmptyStreams silence(GetCurrentIOConfiguration().GetInputs().GetCount(), block.sampleCount);
        PrepareBlock(silence, *block.outputs, block.sampleCount, block.variations);
        // The copy leaves the caller's input pointer alone, while samples still reach the caller's
        // output streams. `silence` lives only for this call, so hooks must not keep pointers to
        // it.
        CAudioBlock silentBlock = block;
        silentBlock.inputs = &silence;
        ProcessBlock(silentBlock);
        produced = true;
        if (IsProcessingAlwaysRequired())
        {
            // It must see every block (a network receiver, a plug-in that makes
            // sound of its own): no host may rest over it. A block it left
            // marked silent is silence to what follows, which may then rest.
            NoteProcessingWake();
            produced = !AreStreamsSilent(*block.outputs);
        }
    }

    // Added after the decision above, for skipped and rendered blocks alike. Comparing against the
    // maximum less the block size avoids signed overflow; at the limit the count just stops
    // growing.
    if (block.sampleCount > 0 && m_silentSamples <= std::numeric_limits<std::int64_t>::max() - block.sampleCount)
        m_silentSamples += block.sampleCount;
    return produced;
}

void CBaseCoreDSPFilter::Reset()
{
    // Unlike Init, this leaves the active flag and the silent count alone, so a tail under way
    // goes on being processed.
    OnResetState();
}

bool CBaseCoreDSPFilter::UpdateOutputParams()
{
    UpdateOutputValues();
    OnOutputValuesUpdated();
    return true;
}

const Core::IConstValueVector<double>& CBaseCoreDSPFilter::GetOutputParamsValues() const
{
    // Stays empty even when m_outputParams holds descriptions; values appear only through an
    // override.
    return EmptyOutputs().params;
}

const Core::IConstValueVector<double>& CBaseCoreDSPFilter::GetPrivateOutputParamsValues() const
{
    return EmptyOutputs().privateParams;
}

const Core::IConstValueVector<const char*>& CBaseCoreDSPFilter::GetOutputStringsValues() const
{
    return EmptyOutputs().strings;
}

Core::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputStringsChanged() const
{
    return EmptyOutputs().stringsChanged;
}

const Core::IConstValueVector<const Math::IFunction&>& CBaseCoreDSPFilter::GetOutputCurvesValues() const
{
    return EmptyOutputs().curves;
}

Core::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputCurvesChanged() const
{
    return EmptyOutputs().curvesChanged;
}

const Core::IConstValueVector<const Math::IBinaryFunction&>& CBaseCoreDSPFilter::GetOutputSurfacesValues() const
{
    return EmptyOutputs().surfaces;
}

Core::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputSurfacesChanged() const
{
    return EmptyOutputs().surfacesChanged;
}

const Core::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
CBaseCoreDSPFilter::GetOutputPropertiesValues() const
{
    return EmptyOutputs().properties;
}

Core::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputPropertiesChanged() const
{
    return EmptyOutputs().propertiesChanged;
}

void CBaseCoreDSPFilter::SetInputParams(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& params)
{
    CopyDescriptions(m_inputParams, params);
}

void CBaseCoreDSPFilter::SetOutputParams(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& params)
{
    CopyDescriptions(m_outputParams, params);
}

void CBaseCoreDSPFilter::SetOutputCurves(const Core::IConstVector<DataModel::Objects::IConstCurveInfo>& curves)
{
    CopyDescriptions(m_outputCurves, curves);
}

void CBaseCoreDSPFilter::SetPrivateOutputParams(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& params)
{
    CopyDescriptions(m_privateOutputParams, params);
}

} // namespace Orvel::Audio::DSP
