/*
 * Gives tests a filter whose output can be computed by hand and a serial container to run such
 * filters in. A test describes the filter with the Add and Set methods, calls Init to size the
 * delay lines, then sends inputs through UpdateInputs and blocks through Process or
 * ProcessSilentInput, which share Run for the arithmetic. Output values do not come from the
 * audio: the test sets them, and change flags report them to whoever polls the filter. The chain
 * holds no signal state of its own here and hands each child a copy of the block.
 */
#pragma once

// Small processors for composition tests.
//
// CTestFilter: output channel c = gain x input channel min(c, inputs - 1)
// delayed by `latency` samples, where gain is input parameter 0 when the
// filter has one (else 1). With a tail length T it "rings": after a block with
// signal, blocks without signal get 0.25 added to their first T samples in
// total. It records what it receives (inputs, bypass notices, MIDI, calls)
// into fixed storage, so it allocates nothing while processing.
//
// CTestChain: an aggregate that runs its children one after the other, in
// place in the block's outputs.

#include "datamodel/processing/AggregateFilter.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/IOConfigurationFunctions.h"
#include "datamodel/processing/MIDIEvent.h"
#include "math/functions/ConstantFunction.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace Orvel::Tests
{

using namespace Orvel::Audio::DSP;
using Orvel::DataModel::Objects::CCurveInfo;
using Orvel::DataModel::Objects::CCustomPropertyInfo;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::DataModel::Objects::CStringInfo;
using Orvel::DataModel::Objects::IConstCurveInfo;
using Orvel::DataModel::Objects::IConstCustomPropertyInfo;
using Orvel::DataModel::Objects::IConstParamInfo;
using Orvel::DataModel::Objects::IConstStringInfo;
using Orvel::DataModel::Objects::IConstSurfaceInfo;
using Orvel::DataModel::Objects::IDynamicPropertyValue;

// Entries from index 8 on are not recorded, although CReceivedInputs::counts still holds the full
// size of their group.
constexpr int kRecorded = 8;

// What one UpdateInputs delivered (first kRecorded entries of each group).
struct CReceivedInputs
{
    std::array<double, kRecorded> params{};
    std::array<bool, kRecorded> paramFlags{};
    std::array<double, kRecorded> privateParams{};
    std::array<bool, kRecorded> privateFlags{};
    // Holds up to 31 characters of each text plus the terminating zero; longer text is cut.
    std::array<std::array<char, 32>, kRecorded> strings{};
    std::array<bool, kRecorded> stringFlags{};
    std::array<bool, kRecorded> curveFlags{};
    std::array<bool, kRecorded> propertyFlags{};
    // Number of change flags delivered per group, indexed by the same group constants that
    // GetChanged takes.
    std::array<int, kInputGroupCount> counts{};
};

// The records are public members that tests read directly. They are not cleared by Init or Reset,
// so a test that reuses a filter should compare against the values it saw before.
class CTestFilter : public virtual IFilter
{
public:
    CTestFilter(int inputs, int outputs) : m_processInfo(inputs, outputs) {}

    // The clone starts with zeroed records, no delay lines and no chosen IO configuration, so it
    // needs its own Init before it can process. The gain is carried over, which means a clone
    // keeps the last delivered value even before its first UpdateInputs.
    CTestFilter(const CTestFilter& other)
        : IFilter(), m_inputParams(other.m_inputParams), m_privateInputParams(other.m_privateInputParams),
          m_inputStrings(other.m_inputStrings), m_inputCurves(other.m_inputCurves),
          m_inputProperties(other.m_inputProperties), m_outputParams(other.m_outputParams),
          m_privateOutputParams(other.m_privateOutputParams), m_outputStrings(other.m_outputStrings),
          m_outputCurves(other.m_outputCurves), m_processInfo(other.m_processInfo),
          m_outputValues(other.m_outputValues), m_privateOutputValues(other.m_privateOutputValues),
          m_outputStringValues(other.m_outputStringValues), m_outputStringsChanged(other.m_outputStringsChanged),
          m_outputCurvesChanged(other.m_outputCurvesChanged), m_latency(other.m_latency),
          m_keepsTail(other.m_keepsTail), m_passesMIDI(other.m_passesMIDI), m_inTransition(other.m_inTransition),
          m_tailLength(other.m_tailLength),
          m_gain(other.m_gain)
    {
        // The curve values are held by unique_ptr and have to be duplicated one by one. The
        // pointer list is then rebuilt from the new objects; copying it would leave the clone
        // pointing at curves owned by the other filter.
        for (const auto& curve : other.m_curveValues)
            m_curveValues.push_back(std::make_unique<Orvel::Math::CConstantFunction>(*curve));
        RebuildCurvePointers();
    }

    // Building ------------------------------------------------------------------
    int AddInputParam(const char* name, double min, double max, double defaultValue)
    {
        return m_inputParams.Add(std::make_unique<CParamInfo>(2, min, max, defaultValue, name));
    }
    int AddPrivateInputParam(const char* name, double defaultValue)
    {
        return m_privateInputParams.Add(std::make_unique<CParamInfo>(2, 0.0, 10.0, defaultValue, name));
    }
    int AddInputString(const char* name, const char* defaultText)
    {
        return m_inputStrings.Add(std::make_unique<CStringInfo>(name, nullptr, defaultText));
    }
    int AddInputCurve(const char* name) { return m_inputCurves.Add(std::make_unique<CCurveInfo>(name)); }
    int AddInputProperty(const char* name)
    {
        return m_inputProperties.Add(std::make_unique<CCustomPropertyInfo>(name));
    }
    int AddOutputParam(const char* name)
    {
        // The value list grows together with the descriptions, so that an index valid for one is
        // valid for the other. The private parameters, strings and curves below follow the same
        // rule.
        m_outputValues.SetCount(m_outputValues.GetCount() + 1);
        return m_outputParams.Add(std::make_unique<CParamInfo>(2, 0.0, 1.0, 0.0, name));
    }
    int AddPrivateOutputParam(const char* name)
    {
        m_privateOutputValues.SetCount(m_privateOutputValues.GetCount() + 1);
        return m_privateOutputParams.Add(std::make_unique<CParamInfo>(2, 0.0, 1.0, 0.0, name));
    }
    int AddOutputString(const char* name)
    {
        m_outputStringValues.SetCount(m_outputStringValues.GetCount() + 1);
        GrowFlags(m_outputStringsChanged);
        return m_outputStrings.Add(std::make_unique<CStringInfo>(name));
    }
    // `value` (not owned) stays the core's live value of the new output property.
    int AddOutputProperty(const char* name, const IDynamicPropertyValue* value)
    {
        // The pointer is stored as it is, so the value must outlive its use through this filter,
        // and later changes to it are visible without another call.
        auto& pointers = m_propertyValues.GetVector();
        pointers.SetCount(pointers.GetCount() + 1, false);
        pointers[pointers.GetCount() - 1] = value;
        // Adds a clear flag for the new property. No method of this class marks it dirty, so a
        // change of the value is not announced through the flags.
        GrowFlags(m_noFlags);
        return m_outputProperties.Add(std::make_unique<CCustomPropertyInfo>(name));
    }
    int AddOutputCurve(const char* name)
    {
        m_curveValues.push_back(std::make_unique<Orvel::Math::CConstantFunction>(0.0));
        RebuildCurvePointers();
        GrowFlags(m_outputCurvesChanged);
        return m_outputCurves.Add(std::make_unique<CCurveInfo>(name));
    }
    CProcessInfo& EditProcessInfo() { return m_processInfo; }
    // Has to be called before Init, which sizes the delay lines from this value. After a later
    // change Init must run again, because Run would otherwise index the old buffers with the new
    // latency.
    void SetLatency(int latency) { m_latency = latency; }
    void SetKeepsTail(bool keepsTail) { m_keepsTail = keepsTail; }
    void SetPassesMIDI(bool passes) { m_passesMIDI = passes; }
    // What IsTransitionActive answers (a processor in a change of its own).
    void SetInTransition(bool inTransition) { m_inTransition = inTransition; }
    void SetTailLength(int samples) { m_tailLength = samples; }

    // Outputs, as the processing would produce them ----------------------------------
    void SetOutputParam(int index, double value)
    {
        // The new value can be read through GetOutputParamsValues at once; the flag only decides
        // what the next UpdateOutputParams returns. Public and private parameters share that one
        // flag.
        m_outputValues.SetAt(index, value);
        m_outputsChanged = true;
    }
    void SetPrivateOutputParam(int index, double value)
    {
        m_privateOutputValues.SetAt(index, value);
        m_outputsChanged = true;
    }
    void SetOutputString(int index, const char* text)
    {
        m_outputStringValues.SetAt(index, text);
        // Two levels of change are kept: the flag of this string, which the reader clears, and
        // m_objectsChanged, which tells the next UpdateOutputObjects that some string or curve has
        // changed.
        m_outputStringsChanged.GetVector()[index].SetDirty();
        m_objectsChanged = true;
    }
    void SetOutputCurve(int index, double value)
    {
        // Changes the existing function object in place, so the pointer handed out through
        // m_curvePointers stays valid.
        m_curveValues[static_cast<std::size_t>(index)]->SetValue(value);
        m_outputCurvesChanged.GetVector()[index].SetDirty();
        m_objectsChanged = true;
    }

    // IFilter ---------------------------------------------------------------------
    IFilter* Clone() const override { return new CTestFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
    void Init(double sampleRate, const CFilterInitConfig& config) override
    {
        ++initCount;
        initRate = sampleRate;
        // Must be stored before the next lines, since GetCurrentIOConfiguration looks the
        // configuration up by this index.
        m_ioConfigurationIndex = config.ioConfigurationIndex;
        initConfig = config;
        const IIOConfiguration& current = GetCurrentIOConfiguration();
        const int inputs = current.GetInputs().GetCount();
        const int outputs = current.GetOutputs().GetCount();
        // Records the channel counts in effect: a negative request means all channels, and a
        // larger one is limited to the configuration. With two inputs, a request of -1 gives 2, 1
        // gives 1 and 6 gives 2.
        initConfig.inputChannels = config.inputChannels < 0 ? inputs : std::min(config.inputChannels, inputs);
        initConfig.outputChannels = config.outputChannels < 0 ? outputs : std::min(config.outputChannels, outputs);
        // Each line has room for m_latency older samples plus one full block, so later blocks must
        // not exceed maxBlockSize. There is at least one line even for a filter without inputs:
        // Run picks the line of an output with size() - 1, which would wrap around for an empty
        // vector.
        m_history.assign(static_cast<std::size_t>(std::max(inputs, 1)),
                         std::vector<float>(static_cast<std::size_t>(m_latency + std::max(config.maxBlockSize, 1)),
                                            0.0f));
        m_lastCount = 0;
        if (config.pushDefaultInputs)
        {
            // The filter delivers its own defaults through the normal UpdateInputs path. This
            // raises updateCount too, so the number of updates that came from outside is
            // updateCount minus selfPushCount.
            CFilterProperties defaults;
            defaults.InitFromFilter(*this);
            ++selfPushCount;
            UpdateInputs(defaults);
        }
    }
    const CParamInfos& GetInputParams() const override { return m_inputParams; }
    const CParamInfos& GetPrivateInputParams() const override { return m_privateInputParams; }
    const CStringInfos& GetInputStrings() const override { return m_inputStrings; }
    const CCurveInfos& GetInputCurves() const override { return m_inputCurves; }
    const CSurfaceInfos& GetInputSurfaces() const override { return m_inputSurfaces; }
    const CPropertyInfos& GetInputProperties() const override { return m_inputProperties; }
    void UpdateInputs(const IConstFilterProperties& inputs) override
    {
        ++updateCount;
        CReceivedInputs& r = received;
        for (int group = 0; group < kInputGroupCount; ++group)
            r.counts[static_cast<std::size_t>(group)] = inputs.GetChanged(group).GetCount();
        // Each loop writes just the entries that were delivered. The record is not cleared first,
        // so after a shorter update the remaining entries still show the previous one; counts
        // tells how many flags are current.
        for (int i = 0; i < std::min(kRecorded, inputs.GetParamsValues().GetCount()); ++i)
        {
            r.params[i] = inputs.GetParamsValues().GetAt(i);
            r.paramFlags[i] = inputs.GetChanged(kInputParams).GetAt(i).IsDirty();
        }
        for (int i = 0; i < std::min(kRecorded, inputs.GetPrivateParamsValues().GetCount()); ++i)
        {
            r.privateParams[i] = inputs.GetPrivateParamsValues().GetAt(i);
            r.privateFlags[i] = inputs.GetChanged(kPrivateInputParams).GetAt(i).IsDirty();
        }
        for (int i = 0; i < std::min(kRecorded, inputs.GetStringsValues().GetCount()); ++i)
        {
            // Copying at most size() - 1 characters never touches the last byte, which is zero
            // from the start, so the text is always terminated. strncpy pads a shorter text with
            // zeros and so removes what is left of a longer one.
            std::strncpy(r.strings[i].data(), inputs.GetStringsValues().GetAt(i).GetItem(), r.strings[i].size() - 1);
            r.stringFlags[i] = inputs.GetChanged(kInputStrings).GetAt(i).IsDirty();
        }
        // Curves and properties are recorded by their flags alone; their values are not kept.
        for (int i = 0; i < std::min(kRecorded, inputs.GetChanged(kInputCurves).GetCount()); ++i)
            r.curveFlags[i] = inputs.GetChanged(kInputCurves).GetAt(i).IsDirty();
        for (int i = 0; i < std::min(kRecorded, inputs.GetChanged(kInputProperties).GetCount()); ++i)
            r.propertyFlags[i] = inputs.GetChanged(kInputProperties).GetAt(i).IsDirty();
        // The gain follows parameter 0 only when its flag is dirty. If a caller delivers a new
        // value with a clear flag, received.params shows it but the audio keeps the old gain,
        // which makes a missing flag audible to a test.
        if (m_inputParams.GetCount() > 0 && inputs.GetParamsValues().GetCount() > 0 &&
            inputs.GetChanged(kInputParams).GetAt(0).IsDirty())
            m_gain = static_cast<float>(inputs.GetParamsValues().GetAt(0));
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const IIOConfiguration& GetCurrentIOConfiguration() const override
    {
        return GetIOConfiguration(m_processInfo, m_ioConfigurationIndex);
    }
    // Counts the delay as part of the tail: a latency of 32 and a tail length of 100 give 132
    // samples.
    std::int32_t GetTailSize() const override { return m_latency + m_tailLength; }
    std::int32_t GetLatency() const override { return m_latency; }
    // Depends on the ring alone and ignores the block, so it stays true until the ring has been
    // written out in full.
    bool IsProcessingRequired(const CAudioBlock&) const override { return m_ringRemaining > 0; }
    void SetSuspended(bool suspended) override { lastSuspended = suspended; }
    void Process(CAudioBlock& block) override
    {
        ++processCount;
        lastRequest = block.request;
        if (block.midiInput != nullptr)
            midiReceived += block.midiInput->GetCount();
        // Passing the outputs as inputs works as well: Run copies all input samples into the delay
        // lines before it writes the first output. CTestChain relies on this for the children
        // after the first.
        Run(block, block.inputs);
    }
    bool ProcessSilentInput(CAudioBlock& block) override
    {
        ++silentCount;
        lastRequest = block.request;
        // Without outputs nothing advances: the delay lines and the ring keep their state for the
        // next block.
        if (block.outputs == nullptr)
            return false;
        if (m_ringRemaining <= 0 && !HistoryHasSignal())
        {
            MarkStreamsSilent(*block.outputs);
            return false;
        }
        // A null input list makes Run feed zeros into the delay lines, so delayed samples and the
        // ring still come out.
        Run(block, nullptr);
        return true;
    }
    void Reset() override
    {
        // Drops the audio state only. The gain, the output values and the records survive.
        ++resetCount;
        for (auto& line : m_history)
            std::fill(line.begin(), line.end(), 0.0f);
        m_ringRemaining = 0;
        m_lastCount = 0;
    }
    bool IsExtendedModeSupported() const override { return false; }
    void SetBypassed(bool bypassed) override
    {
        // The notice is just recorded. Process gives the same output whether the filter was told
        // it is bypassed or not, so tests can see how the container around it handles bypass.
        ++bypassNotices;
        lastBypassed = bypassed;
    }
    bool KeepsTailWhenBypassed() const override { return m_keepsTail; }
    bool PassesMIDIWhenBypassed() const override { return m_passesMIDI; }
    bool IsTransitionActive() const override { return m_inTransition; }
    bool IsReady() const override { return false; }
    void Restart(std::int32_t mode) override { lastRestart = mode; }
    void* GetMIDIOutput() override { return nullptr; }
    void OnIdle() override {}
    void OnEditorChanged() override {}
    void* GetExtension() override { return nullptr; }
    IOutputDataSync* GetOutputDataSync() override { return ownOutputSync; }
    bool UpdateOutputParams() override
    {
        ++outputParamsUpdates;
        // Returns the flag and clears it in one step: several changes since the last call are
        // reported as a single true, and the next call returns false.
        return std::exchange(m_outputsChanged, false);
    }
    bool UpdateOutputObjects() override
    {
        ++outputObjectsUpdates;
        // Clears the summary flag only; the flags of the single strings and curves stay dirty
        // until the reader clears them.
        return std::exchange(m_objectsChanged, false);
    }
    const CParamInfos& GetOutputParams() const override { return m_outputParams; }
    const Orvel::Core::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputValues; }
    const CParamInfos& GetPrivateOutputParams() const override { return m_privateOutputParams; }
    const Orvel::Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return m_privateOutputValues;
    }
    const CStringInfos& GetOutputStrings() const override { return m_outputStrings; }
    const Orvel::Core::IConstValueVector<const char*>& GetOutputStringsValues() const override
    {
        return m_outputStringValues;
    }
    Orvel::Core::IVector<Orvel::Core::IDirty>& GetOutputStringsChanged() const override
    {
        return m_outputStringsChanged;
    }
    const CCurveInfos& GetOutputCurves() const override { return m_outputCurves; }
    const Orvel::Core::IConstValueVector<const Orvel::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curvePointers;
    }
    Orvel::Core::IVector<Orvel::Core::IDirty>& GetOutputCurvesChanged() const override
    {
        return m_outputCurvesChanged;
    }
    const CSurfaceInfos& GetOutputSurfaces() const override { return m_outputSurfaces; }
    const Orvel::Core::IConstValueVector<const Orvel::Math::IBinaryFunction&>&
    GetOutputSurfacesValues() const override
    {
        return m_surfaceValues;
    }
    Orvel::Core::IVector<Orvel::Core::IDirty>& GetOutputSurfacesChanged() const override
    {
        return m_noFlags;
    }
    const CPropertyInfos& GetOutputProperties() const override { return m_outputProperties; }
    const Orvel::Core::IConstValueVector<const IDynamicPropertyValue&>& GetOutputPropertiesValues() const override
    {
        return m_propertyValues;
    }
    Orvel::Core::IVector<Orvel::Core::IDirty>& GetOutputPropertiesChanged() const override { return m_noFlags; }
    void* GetSideChainInfo() override { return nullptr; }
    std::int32_t GetDefaultIOConfigurationIndex() const override { return -1; }

    // Records ------------------------------------------------------------------------
    // The core's own output pacing; null: the model's.
    IOutputDataSync* ownOutputSync = nullptr;
    int initCount = 0;
    double initRate = 0.0;
    CFilterInitConfig initConfig;
    int selfPushCount = 0;
    int updateCount = 0;
    CReceivedInputs received;
    int processCount = 0;
    int silentCount = 0;
    // The request field of the last block processed (silent or not).
    std::int32_t lastRequest = 0;
    int resetCount = 0;
    int bypassNotices = 0;
    bool lastBypassed = false;
    bool lastSuspended = false;
    int lastRestart = -1;
    int midiReceived = 0;
    int outputParamsUpdates = 0;
    int outputObjectsUpdates = 0;

private:
    static void GrowFlags(CDirtyFlags& flags)
    {
        // The new flag is cleared explicitly, so an added output does not count as changed before
        // a test sets it.
        flags.GetVector().SetCount(flags.GetCount() + 1, false);
        flags.GetVector()[flags.GetCount() - 1].Clear();
    }
    void RebuildCurvePointers()
    {
        // The list holds plain pointers to the objects owned by m_curveValues, in the same order,
        // and is written anew in full, so it must be called after each change of that vector.
        m_curvePointers.GetVector().SetCount(static_cast<int>(m_curveValues.size()), false);
        for (std::size_t i = 0; i < m_curveValues.size(); ++i)
            m_curvePointers.GetVector()[static_cast<int>(i)] = m_curveValues[i].get();
    }
    bool HistoryHasSignal() const
    {
        for (const auto& line : m_history)
            for (int k = 0; k < m_latency; ++k)
                if (line[static_cast<std::size_t>(k)] != 0.0f)
                    return true;
        return false;
    }

    // Shifts each input through its delay line and writes gain x delayed input
    // (plus the ring) to every output.
    void Run(CAudioBlock& block, const Orvel::Core::IConstVector<IAudioStream>* inputs)
    {
        const int n = block.sampleCount;
        bool signal = false;
        // All lines are advanced, also those without a matching input stream, so that the channels
        // stay aligned in time.
        for (std::size_t c = 0; c < m_history.size(); ++c)
        {
            std::vector<float>& line = m_history[c];
            // Moves the last m_latency samples of the previous window to the front. With a latency
            // of 3 and a previous block of 4, entries 4 to 6 go to 0 to 2 and the new block starts
            // at 3. Output sample k is later read from entry k, so the first new sample comes out
            // at position 3.
            std::copy(line.begin() + m_lastCount, line.begin() + m_lastCount + m_latency, line.begin());
            float* fresh = line.data() + m_latency;
            // Clearing first means that an absent, missing or silent input counts as zeros and
            // leaves nothing of the previous block behind.
            std::fill(fresh, fresh + n, 0.0f);
            if (inputs != nullptr && static_cast<int>(c) < inputs->GetCount())
            {
                const IAudioStream& in = inputs->GetAt(static_cast<int>(c));
                const float* samples = in.GetConstBuffer();
                // A stream marked silent is not read, whatever its buffer contains.
                for (int k = 0; k < n && !in.IsSilent(); ++k)
                {
                    fresh[k] = samples[static_cast<std::ptrdiff_t>(k) * in.GetStride()];
                    signal = signal || fresh[k] != 0.0f;
                }
            }
        }
        // Signal is judged on the new, undelayed input. A block with signal adds no ring and
        // rearms it below. With a tail length of 100 and blocks of 64, the first block without
        // signal gets 64 ringing samples, the second 36 and the third none.
        const int ring = signal ? 0 : std::min(n, m_ringRemaining);
        if (block.outputs != nullptr)
            for (int c = 0; c < block.outputs->GetCount(); ++c)
            {
                const std::vector<float>& line =
                    m_history[std::min(static_cast<std::size_t>(c), m_history.size() - 1)];
                float* out = block.outputs->GetAt(c).GetBuffer();
                const int stride = block.outputs->GetAt(c).GetStride();
                for (int k = 0; k < n; ++k)
                    out[static_cast<std::ptrdiff_t>(k) * stride] =
                        m_gain * line[static_cast<std::size_t>(k)] + (k < ring ? 0.25f : 0.0f);
            }
        m_ringRemaining = signal ? m_tailLength : m_ringRemaining - ring;
        // The next call needs this size to find the end of the current window, since blocks may
        // differ in length. An empty block stores 0, so the samples it has already moved to the
        // front are not shifted again.
        m_lastCount = n;
    }

    template <class C, class I>
    using TOwned = TOwnedDescriptions<C, I>;

    TOwned<CParamInfo, IConstParamInfo> m_inputParams;
    TOwned<CParamInfo, IConstParamInfo> m_privateInputParams;
    TOwned<CStringInfo, IConstStringInfo> m_inputStrings;
    TOwned<CCurveInfo, IConstCurveInfo> m_inputCurves;
    // No method adds surfaces, so this list, m_outputSurfaces and m_surfaceValues stay empty.
    TOwned<Orvel::DataModel::Objects::CSurfaceInfo, IConstSurfaceInfo> m_inputSurfaces;
    TOwned<CCustomPropertyInfo, IConstCustomPropertyInfo> m_inputProperties;
    TOwned<CParamInfo, IConstParamInfo> m_outputParams;
    TOwned<CParamInfo, IConstParamInfo> m_privateOutputParams;
    TOwned<CStringInfo, IConstStringInfo> m_outputStrings;
    TOwned<CCurveInfo, IConstCurveInfo> m_outputCurves;
    TOwned<Orvel::DataModel::Objects::CSurfaceInfo, IConstSurfaceInfo> m_outputSurfaces;
    TOwned<CCustomPropertyInfo, IConstCustomPropertyInfo> m_outputProperties;
    CFilterProductInfo m_productInfo{"Orvel", "Test filter"};
    CProcessInfo m_processInfo;
    // Stays -1 until Init sets it, also in a clone.
    int m_ioConfigurationIndex = -1;

    CDynamicParamsValues m_outputValues;
    CDynamicParamsValues m_privateOutputValues;
    Orvel::Core::ValueVector<const char*, Orvel::Core::CCharString> m_outputStringValues;
    // Mutable because the const getter returns a modifiable reference, through which the reader of
    // the outputs clears the flags.
    mutable CDirtyFlags m_outputStringsChanged;
    // Each function is a separate heap object, so growing the vector does not move it and pointers
    // to it stay valid.
    std::vector<std::unique_ptr<Orvel::Math::CConstantFunction>> m_curveValues;
    Orvel::Core::TPointersValueVector<const Orvel::Math::IFunction> m_curvePointers;
    mutable CDirtyFlags m_outputCurvesChanged;
    Orvel::Core::TPointersValueVector<const Orvel::Math::IBinaryFunction> m_surfaceValues;
    Orvel::Core::TPointersValueVector<const IDynamicPropertyValue> m_propertyValues;
    mutable CDirtyFlags m_noFlags;
    bool m_outputsChanged = false;
    bool m_objectsChanged = false;

    int m_latency = 0;
    bool m_keepsTail = false;
    bool m_passesMIDI = false;
    bool m_inTransition = false;
    int m_tailLength = 0;
    int m_ringRemaining = 0;
    // Unity until an update delivers parameter 0 with a dirty flag, and for good if the filter has
    // no input parameter.
    float m_gain = 1.0f;
    // One line per input: m_latency older samples, then the samples of the latest block.
    std::vector<std::vector<float>> m_history;
    int m_lastCount = 0;
};

// Runs the children one after the other, in place in the block's outputs.
class CTestChain : public CAggregateFilter
{
public:
    CTestChain() = default;
    // IFilter is a virtual base, so the most derived class constructs it, not CAggregateFilter.
    CTestChain(const CTestChain& other) : IFilter(), CAggregateFilter(other) {}

    IFilter* Clone() const override { return new CTestChain(*this); }
    std::int32_t GetTailSize() const override
    {
        // Takes the longest tail among the children, not the sum: tails of 100 and 40 give 100.
        // Empty child slots are skipped, and a chain without children reports 0.
        int tail = 0;
        for (int i = 0; i < GetChildCount(); ++i)
            if (GetChild(i) != nullptr)
                tail = std::max(tail, GetChild(i)->GetTailSize());
        return tail;
    }
    std::int32_t GetLatency() const override
    {
        // Delays in series add up, so children with 16 and 32 samples give 48.
        int latency = 0;
        for (int i = 0; i < GetChildCount(); ++i)
            latency += GetFilterItemLatency(i);
        return latency;
    }
    void Process(CAudioBlock& block) override
    {
        for (int i = 0; i < GetChildCount(); ++i)
        {
            // Works on a copy, so that the changes made for one child reach neither the caller's
            // block nor the next child. The first child reads the chain's inputs; each later one
            // reads what its predecessor left in the outputs.
            CAudioBlock child = block;
            if (i > 0)
                child.inputs = block.outputs;
            // The copied pointer refers to the chain's variations, so it is dropped first and
            // replaced only if the mapping yields some for this child. The scratch list is reused
            // for each child and is valid just until the next mapping.
            child.variations = nullptr;
            if (block.variations != nullptr && MapChildVariations(i, *block.variations, GetScratchVariations()))
                child.variations = &GetScratchVariations();
            ProcessFilterItem(i, child);
        }
    }
    bool ProcessSilentInput(CAudioBlock& block) override
    {
        bool any = false;
        for (int i = 0; i < GetChildCount(); ++i)
        {
            CAudioBlock child = block;
            child.variations = nullptr;
            // The call stands on the left of the operator on purpose: with any first,
            // short-circuiting would skip the remaining children once one had returned true, and
            // they would miss this block.
            any = ProcessFilterItemSilent(i, child) || any;
        }
        return any;
    }

    using CAggregateFilter::GetFilterItemLatency;
    using CAggregateFilter::GetScratchInputs;
};

// Owned channel buffers of a fixed length.
inline CDynamicAudioStreams MakeStreams(int channels, int samples)
{
    CDynamicAudioStreams streams;
    // The channels must exist before the loop can give each of them its buffer.
    streams.GetVector().SetCount(channels, false);
    for (int c = 0; c < channels; ++c)
        streams.GetVector()[c].SetSamplesCount(samples, false);
    return streams;
}

} // namespace Orvel::Tests
