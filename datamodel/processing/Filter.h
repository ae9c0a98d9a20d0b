#pragma once

// The interface of every signal processor, and the records it exchanges with
// its host.
//
// Calling order of a host (a plug-in, or an aggregate for its children):
//  1. build the processor; its description lists are complete from then on;
//  2. optionally SetBypassed, and SetSuspended(false);
//  3. Init, and again whenever sample rate, block size, channel counts or
//     configuration change;
//  4. per block: UpdateInputs with the input record (a record without any set
//     flag changes nothing), then Process, or ProcessSilentInput when every
//     input stream is silent (its answer: whether the next silent block must
//     reach it), then UpdateOutputParams and UpdateOutputObjects;
//     the host reads the outputs whose changed flags are set and clears them;
//  5. Reset when the stream is interrupted, Restart on request, SetSuspended(true)
//     when the host stops processing;
//  6. delete.
//
// Threads: building, the descriptions and Init run before processing or while
// it is stopped. UpdateInputs, Process, ProcessSilentInput, the output updates
// and Reset run on the audio thread, one call at a time; they allocate nothing
// except when a list grows for the first time.
//
// Sizes are in samples; a tail size of -1 means infinite.

#include "core/base/Collections.h"
#include "datamodel/processing/Dirty.h"
#include "datamodel/processing/FilterInitConfig.h"
#include "datamodel/processing/OutputDataSync.h"

#include <cstdint>

namespace Orvel::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Orvel::Math

namespace Orvel::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio
{
class ITransportInfo;
} // namespace Orvel::Audio

namespace Orvel::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Orvel::Audio::MIDI

namespace Orvel::Audio::DSP
{

class IAudioStream;
class IConstFilterProperties;
class IConstFilterPropertiesVariations;
class IConstFilterProductInfo;
class IProcessInfo;
class IIOConfiguration;

// One block of processing. Composers hand each sub-processor a copy in which
// only inputs, outputs, variations and transport may differ.
struct CAudioBlock
{
    // Null: the block carries no input.
    const Core::IConstVector<IAudioStream>* inputs = nullptr;
    // Null: no output.
    Core::IVector<IAudioStream>* outputs = nullptr;
    // 0 to the maxBlockSize given at Init.
    std::int32_t sampleCount = 0;
    // Start and end values of the block's inputs with per-sample increments;
    // null: nothing varies in this block.
    const IConstFilterPropertiesVariations* variations = nullptr;
    // Events of the block, timed in samples from its start; null: none.
    const Core::IConstVector<MIDI::IConstMIDIEvent>* midiInput = nullptr;
    // Receives the events the processor produces; null: none.
    MIDI::IMIDITarget* midiOutput = nullptr;
    // Passed on unchanged.
    void* context = nullptr;
    // Null: the host has no transport.
    const ITransportInfo* transport = nullptr;
    // Whether measurements (meters, analysers) are asked for this block: 0 asks
    // for none; the standalone engine passes -1. Composers copy it into their
    // children's blocks.
    std::int32_t request = -1;
    // Passed on unchanged.
    double extra = 0.0;
    // Receives events that processing queues for later blocks (a plug-in's
    // MIDI event buffer); null: none. Passed on unchanged.
    MIDI::IMIDITarget* delayedMidiInput = nullptr;
    // The host renders faster or slower than real time (export, bounce).
    bool offline = false;
};

// The settings an init adapter may adjust for a sub-processor.
struct CProcessingSettings
{
    double sampleRate = 0.0;
    std::int32_t maxBlockSize = 0;
    std::int32_t inputChannels = 0;
    std::int32_t outputChannels = 0;
    // Owned by the adapters; callers fill them with 0.
    std::int32_t adapterValue1 = 0;
    std::int32_t adapterValue2 = 0;
    bool adapterFlag = false;
};

// Attached by a composer to one sub-processor (not owned by it).
class IAudioInitConfig
{
public:
    // Writes the settings the sub-processor is to receive into `result` and returns it.
    virtual CProcessingSettings& AdaptSettings(CProcessingSettings& result, const IProcessInfo& processInfo,
                                               const CProcessingSettings& requested) = 0;

    virtual ~IAudioInitConfig() = default;
};

using CParamInfos = Core::IConstVector<DataModel::Objects::IConstParamInfo>;
using CStringInfos = Core::IConstVector<DataModel::Objects::IConstStringInfo>;
using CCurveInfos = Core::IConstVector<DataModel::Objects::IConstCurveInfo>;
using CSurfaceInfos = Core::IConstVector<DataModel::Objects::IConstSurfaceInfo>;
using CPropertyInfos = Core::IConstVector<DataModel::Objects::IConstCustomPropertyInfo>;

// Description lists and value vectors are stable references valid for the
// processor's life; their number and order never change once it is built.
// Output values with changed flags: the processor sets a flag when it changes
// the value; the reader clears it after taking the value (the flag vectors are
// therefore writable through a const processor).
class IFilter
{
public:
    // A new, independent processor of the same type with the same descriptions,
    // settings and (cloned) sub-processors; the caller owns it.
    virtual IFilter* Clone() const = 0;
    virtual const IConstFilterProductInfo& GetProductInfo() const = 0;
    // Chooses the configuration (ioConfigurationIndex, -1 = main), takes negative
    // channel counts from it and lowers larger ones to it; with
    // pushDefaultInputs, ends by pushing every input's default (all flags set)
    // through its own UpdateInputs.
    virtual void Init(double sampleRate, const CFilterInitConfig& config) = 0;

    // Input groups 0 to 5.
    virtual const CParamInfos& GetInputParams() const = 0;
    virtual const CParamInfos& GetPrivateInputParams() const = 0;
    virtual const CStringInfos& GetInputStrings() const = 0;
    virtual const CCurveInfos& GetInputCurves() const = 0;
    virtual const CSurfaceInfos& GetInputSurfaces() const = 0;
    virtual const CPropertyInfos& GetInputProperties() const = 0;
    // Takes the values whose flags are set; a record whose groups are shorter
    // than the lists gives what it holds.
    virtual void UpdateInputs(const IConstFilterProperties& inputs) = 0;

    // The supported configurations: the main one and alternatives.
    virtual const IProcessInfo& GetProcessInfo() const = 0;
    // The alternative chosen at Init, or the main configuration when the index
    // is -1 or not below the number of alternatives.
    virtual const IIOConfiguration& GetCurrentIOConfiguration() const = 0;
    // How long the output keeps sounding after the input falls silent; -1 = infinite.
    virtual std::int32_t GetTailSize() const = 0;
    virtual std::int32_t GetLatency() const = 0;
    // Whether a block with silent (or no) inputs must still be processed.
    virtual bool IsProcessingRequired(const CAudioBlock& block) const = 0;
    virtual void SetSuspended(bool suspended) = 0;
    // Reads the inputs and writes every output stream.
    virtual void Process(CAudioBlock& block) = 0;
    // Called instead of Process when every input stream is silent. The answer
    // says whether the next silent block must reach the processor again. True:
    // it worked on this one (a tail rang, a meter fell) or its outputs hold
    // sound. False: its outputs are nothing but silence (cleared or marked
    // silent), and whatever could make the next silent block differ moves the
    // process's wake count (datamodel/processing/ProcessingWake.h); a host may
    // skip its silent blocks while that count stands still. A processor that
    // must see every block therefore answers by its outputs and notes a wake
    // with each block. Whether the outputs hold sound is their own silent marks,
    // not the answer: a true answer may come with every output marked silent (a
    // meter's fall), and a composer hands such outputs on as silence.
    virtual bool ProcessSilentInput(CAudioBlock& block) = 0;
    // Clears processing state (delay lines, envelopes, ramps), not settings.
    virtual void Reset() = 0;
    // False in every processor of the system.
    virtual bool IsExtendedModeSupported() const = 0;
    // The host's bypass state, sent by the bypass manager whenever it is set;
    // processing stays driven by the manager.
    virtual void SetBypassed(bool bypassed) = 0;
    // True when the output must ring out after the processor is bypassed.
    virtual bool KeepsTailWhenBypassed() const = 0;
    // True when, while bypassed, MIDI input goes straight to the MIDI output.
    virtual bool PassesMIDIWhenBypassed() const = 0;
    // True while the processor is in a click-free change of its own (a
    // cross-fade between branches or models), so that its output still moves
    // towards its new state; false in a leaf processor. Read on the audio thread.
    virtual bool IsTransitionActive() const = 0;
    // False in every processor of the system: none signals a readiness of its
    // own, and no host waits on it.
    virtual bool IsReady() const = 0;
    virtual void Restart(std::int32_t mode) = 0;
    // Optional output object; null except in the network receive filter.
    virtual void* GetMIDIOutput() = 0;
    // After a block, when the host has a pending refresh.
    virtual void OnIdle() = 0;
    // Once, at the start of a block, after the host's editor state changed.
    virtual void OnEditorChanged() = 0;
    // Null in every processor of the system.
    virtual void* GetExtension() = 0;
    // The processor's own pacing of output copies, or null (every processor of
    // the system): the plug-in model then paces them with its own.
    virtual IOutputDataSync* GetOutputDataSync() = 0;
    // Refresh the output values after processing; true when something was refreshed.
    virtual bool UpdateOutputParams() = 0;
    virtual bool UpdateOutputObjects() = 0;

    virtual const CParamInfos& GetOutputParams() const = 0;
    virtual const Core::IConstValueVector<double>& GetOutputParamsValues() const = 0;
    virtual const CParamInfos& GetPrivateOutputParams() const = 0;
    virtual const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const = 0;
    virtual const CStringInfos& GetOutputStrings() const = 0;
    // Texts owned by the processor, valid until its next output update.
    virtual const Core::IConstValueVector<const char*>& GetOutputStringsValues() const = 0;
    virtual Core::IVector<Core::IDirty>& GetOutputStringsChanged() const = 0;
    virtual const CCurveInfos& GetOutputCurves() const = 0;
    virtual const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const = 0;
    virtual Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const = 0;
    virtual const CSurfaceInfos& GetOutputSurfaces() const = 0;
    virtual const Core::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const = 0;
    virtual Core::IVector<Core::IDirty>& GetOutputSurfacesChanged() const = 0;
    virtual const CPropertyInfos& GetOutputProperties() const = 0;
    virtual const Core::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputPropertiesValues() const = 0;
    virtual Core::IVector<Core::IDirty>& GetOutputPropertiesChanged() const = 0;

    // Null in every processor of the system.
    virtual void* GetSideChainInfo() = 0;
    // -1 (the main configuration) in every processor of the system.
    virtual std::int32_t GetDefaultIOConfigurationIndex() const = 0;

    // Releases what the processor owns, its sub-processors included.
    virtual ~IFilter() = default;
};

} // namespace Orvel::Audio::DSP
