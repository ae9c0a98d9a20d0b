#pragma once

// The base of every leaf signal processor (gain, meters, dynamics, IIR
// filters, convolver, reverb, analysers, side-chain selector ...). It answers
// the whole IFilter interface once: it keeps the twelve description lists, the
// channel counts, sample rate and block size chosen at Init, the tail and
// latency that the processor reports, and the silence bookkeeping that lets a
// host skip silent blocks. A concrete processor fills its descriptions in its
// constructor and overrides the hooks below instead of IFilter.
//
// Silence: after Init the processor is inactive and silent blocks are skipped
// (outputs cleared, OnSilenceSkipped called) unless IsProcessingAlwaysRequired
// or, for blocks with MIDI events, IsMIDIInputHandled asks otherwise. The first
// Process of a non-empty block makes it active; from then on silent blocks are
// processed until the tail size in samples has passed since the last real
// block (for ever with a tail of -1), and skipped afterwards. A processor that
// is always required notes a processing wake with each silent block (no host
// rests over it: datamodel/processing/ProcessingWake.h) and reports output only
// when it left some output stream unmarked.
//
// Threads: the base holds no lock. Process, ProcessSilentInput,
// IsProcessingRequired, UpdateInputs and UpdateOutputParams run on the thread
// that processes audio, one call at a time, and allocate nothing; Init and
// Reset run between blocks.

#include "core/base/CollectionViews.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "datamodel/processing/Filter.h"

#include <cstdint>

namespace Orvel::Audio::DSP
{

// The maker's fields of every built-in processor's product record (product
// category kCategoryNotSpecified, 13).
inline constexpr const char* kBuiltInFilterVendor = "Zentrik";
inline constexpr const char* kBuiltInFilterCopyright = "Copyright (c) 2012-2024 Zentrik";

using IConstAudioStreams = Core::IConstVector<IAudioStream>;
using IAudioStreams = Core::IVector<IAudioStream>;

// An owned, deeply copied list of descriptions. Derived constructors fill it
// through GetVector() (SetCount, then assignment); it never changes afterwards.
template <class C, class I>
using TDescriptionList = Core::TDynamicCollection<C, I, Core::IConstVector<I>, Core::TDynamicVector<C>>;

using CParamInfoList = TDescriptionList<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
using CStringInfoList = TDescriptionList<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
using CCurveInfoList = TDescriptionList<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
using CSurfaceInfoList = TDescriptionList<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
using CPropertyInfoList =
    TDescriptionList<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>;

class CBaseCoreDSPFilter : public virtual IFilter
{
public:
    // Hooks ------------------------------------------------------------------

    // Called by UpdateInputs when a changed flag of the parameter group is
    // set, with every parameter value (not only the changed ones).
    virtual void OnInputParamsChanged(const Core::IConstValueVector<double>& values);
    // A silent block of `sampleCount` samples was skipped (outputs cleared).
    virtual void OnSilenceSkipped(int sampleCount);
    // First step of UpdateOutputParams; the result is ignored.
    virtual bool UpdateOutputValues();
    // Second step of UpdateOutputParams.
    virtual void OnOutputValuesUpdated();
    // The index given to the last Init; -1 is the main configuration.
    virtual int GetIOConfigurationIndex() const;
    // True when the last block went through ProcessSilentInput.
    virtual bool IsInputSilent() const;
    // Called by the default OnInit. `changed`: sample rate, configuration,
    // channel counts or block size differ from the previous Init, so buffers
    // may need resizing.
    virtual void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed);
    // Called by Init after the counts are stored, before defaults are pushed.
    virtual void OnInit(const CFilterInitConfig& config, bool changed);
    // Clears processing state; called by Reset and at the end of Init.
    virtual void OnResetState();
    // Renders one block; on silent input its streams are silent ones.
    virtual void ProcessBlock(CAudioBlock& block);
    // True keeps silent blocks processed even without a running tail.
    virtual bool IsProcessingAlwaysRequired() const;
    // True processes silent blocks that carry MIDI events.
    virtual bool IsMIDIInputHandled() const;
    // Called before ProcessBlock when the block has input and output streams.
    virtual void PrepareBlock(const IConstAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                              const IConstFilterPropertiesVariations* variations);

    // IFilter ----------------------------------------------------------------

    void Init(double sampleRate, const CFilterInitConfig& config) override;

    const CParamInfos& GetInputParams() const override { return m_inputParams; }
    const CParamInfos& GetPrivateInputParams() const override { return m_privateInputParams; }
    const CStringInfos& GetInputStrings() const override { return m_inputStrings; }
    const CCurveInfos& GetInputCurves() const override { return m_inputCurves; }
    const CSurfaceInfos& GetInputSurfaces() const override { return m_inputSurfaces; }
    const CPropertyInfos& GetInputProperties() const override { return m_inputProperties; }
    void UpdateInputs(const IConstFilterProperties& inputs) override;

    const IIOConfiguration& GetCurrentIOConfiguration() const override;
    std::int32_t GetTailSize() const override { return m_tailSize; }
    std::int32_t GetLatency() const override { return m_latency; }
    bool IsProcessingRequired(const CAudioBlock& block) const override;
    void SetSuspended(bool) override {}
    void Process(CAudioBlock& block) override;
    bool ProcessSilentInput(CAudioBlock& block) override;
    void Reset() override;
    bool IsExtendedModeSupported() const override { return false; }
    void SetBypassed(bool bypassed) override { m_bypassed = bypassed; }
    bool KeepsTailWhenBypassed() const override { return false; }
    bool PassesMIDIWhenBypassed() const override { return false; }
    bool IsTransitionActive() const override { return false; }
    bool IsReady() const override { return false; }
    void Restart(std::int32_t) override {}
    void* GetMIDIOutput() override { return nullptr; }
    void OnIdle() override {}
    void OnEditorChanged() override {}
    void* GetExtension() override { return nullptr; }
    // UpdateOutputValues, then OnOutputValuesUpdated; always true.
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    bool UpdateOutputParams() override;
    bool UpdateOutputObjects() override { return false; }

    // Output values: empty shared vectors unless a derived processor overrides them.
    const CParamInfos& GetOutputParams() const override { return m_outputParams; }
    const Core::IConstValueVector<double>& GetOutputParamsValues() const override;
    const CParamInfos& GetPrivateOutputParams() const override { return m_privateOutputParams; }
    const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;
    const CStringInfos& GetOutputStrings() const override { return m_outputStrings; }
    const Core::IConstValueVector<const char*>& GetOutputStringsValues() const override;
    Core::IVector<Core::IDirty>& GetOutputStringsChanged() const override;
    const CCurveInfos& GetOutputCurves() const override { return m_outputCurves; }
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override;
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override;
    const CSurfaceInfos& GetOutputSurfaces() const override { return m_outputSurfaces; }
    const Core::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override;
    Core::IVector<Core::IDirty>& GetOutputSurfacesChanged() const override;
    const CPropertyInfos& GetOutputProperties() const override { return m_outputProperties; }
    const Core::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputPropertiesValues() const override;
    Core::IVector<Core::IDirty>& GetOutputPropertiesChanged() const override;

    void* GetSideChainInfo() override { return nullptr; }
    std::int32_t GetDefaultIOConfigurationIndex() const override { return -1; }

    // State seen by derived processors and tests ------------------------------

    // 0 before the first Init.
    double GetSampleRate() const { return m_sampleRate; }
    int GetInputChannelCount() const { return m_inputChannels; }
    int GetOutputChannelCount() const { return m_outputChannels; }
    int GetMaxBlockSize() const { return m_maxBlockSize; }
    // Samples handled as silent input since the last processed block (saturating).
    std::int64_t GetSilentSampleCount() const { return m_silentSamples; }
    bool IsActive() const { return m_active; }
    bool IsBypassed() const { return m_bypassed; }

    ~CBaseCoreDSPFilter() override = default;

protected:
    // No channels, rate 0, tail and latency 0, configuration -1, empty lists.
    CBaseCoreDSPFilter() = default;
    // Copies every member; the description lists deeply.
    CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other) = default;
    CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter&) = delete;

    // Replace a list with copies of the given descriptions (constructors only).
    void SetInputParams(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& params);
    void SetOutputParams(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& params);
    void SetOutputCurves(const Core::IConstVector<DataModel::Objects::IConstCurveInfo>& curves);
    void SetPrivateOutputParams(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& params);

    // In samples; -1 is an endless tail.
    void SetTailSize(std::int32_t samples) { m_tailSize = samples; }
    // Counts the silence seen so far as none: a processor whose tail became
    // shorter lets the new tail run from now instead of being cut off.
    void RestartTail()
    {
        m_silentSamples = 0;
        m_inputSilent = false;
    }
    void SetLatency(std::int32_t samples) { m_latency = samples; }

    // The lists, for derived constructors that fill them directly.
    CParamInfoList& InputParams() { return m_inputParams; }
    CParamInfoList& PrivateInputParams() { return m_privateInputParams; }
    CStringInfoList& InputStrings() { return m_inputStrings; }
    CCurveInfoList& InputCurves() { return m_inputCurves; }
    CSurfaceInfoList& InputSurfaces() { return m_inputSurfaces; }
    CPropertyInfoList& InputProperties() { return m_inputProperties; }
    CParamInfoList& OutputParams() { return m_outputParams; }
    CParamInfoList& PrivateOutputParams() { return m_privateOutputParams; }
    CStringInfoList& OutputStrings() { return m_outputStrings; }
    CCurveInfoList& OutputCurves() { return m_outputCurves; }
    CSurfaceInfoList& OutputSurfaces() { return m_outputSurfaces; }
    CPropertyInfoList& OutputProperties() { return m_outputProperties; }

private:
    double m_sampleRate = 0.0;
    std::int32_t m_tailSize = 0;
    std::int32_t m_latency = 0;
    std::int32_t m_inputChannels = 0;
    std::int32_t m_outputChannels = 0;

    CParamInfoList m_inputParams;
    CParamInfoList m_privateInputParams;
    CStringInfoList m_inputStrings;
    CCurveInfoList m_inputCurves;
    CSurfaceInfoList m_inputSurfaces;
    CPropertyInfoList m_inputProperties;
    CParamInfoList m_outputParams;
    CParamInfoList m_privateOutputParams;
    CStringInfoList m_outputStrings;
    CCurveInfoList m_outputCurves;
    CSurfaceInfoList m_outputSurfaces;
    CPropertyInfoList m_outputProperties;

    std::int64_t m_silentSamples = 0;
    bool m_inputSilent = false;
    bool m_active = false;
    bool m_bypassed = false;
    std::int32_t m_ioConfigurationIndex = -1;
    std::int32_t m_maxBlockSize = 0;
};

// Element `index` of a value list, or 0 past its end: the orders of a block's
// parameter variations and the changed values of an input record may be
// shorter than the processor's parameter list.
inline double GetValueOrZero(const Core::IConstValueVector<double>& values, int index)
{
    return index < values.GetCount() ? values.GetAt(index) : 0.0;
}

} // namespace Orvel::Audio::DSP
