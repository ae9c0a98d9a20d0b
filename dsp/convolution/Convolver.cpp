/*
 * Turns an impulse response and its settings into one convolver per channel on a background job,
 * and runs audio through the result. Settings travel through ApplyInputs into the helper,
 * PrepareImpulseResponse reads them there and leaves convolvers, figures and curves in pending
 * members, and ProcessBlock, UpdateOutputParams and UpdateOutputObjects collect these under the
 * helper's results lock. Two convolver sets alternate through m_current, so that the old one can
 * keep sounding during a crossfade. OnInit has to come before processing: it sizes the sets,
 * buffers, commands and tasks, and starts the worker.
 */
#include "dsp/convolution/Convolver.h"

#include "audiodata/AudioDataCurve.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessingWake.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/convolution/BgFFTConvolver.h"
#include "dsp/convolution/FFTConvolver.h"
#include "dsp/convolution/RealFFT.h"
#include "dsp/runtime/WorkerThreadsPool.h"
#include "dsp/tables/FunctionMTRefCountProxy.h"
#include "dsp/tables/LUTFunction.h"

#include <algorithm>
#include <cmath>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLinearPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::IDynamicPropertyValue;
using fftconvolver::TwoStageFFTConvolver;

// Each call makes a new converter, so no two parameter descriptions share one.
CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

const CParamInfoList& ConvolverInputDescriptions()
{
    // Built once, on the first call, and then shared by every instance; C++ makes this
    // initialisation safe between threads.
    static const CParamInfoList params = []
    {
        CParamInfoList list;
        auto& v = list.GetVector();
        // The slots must exist before they are indexed below. Their indices have to follow the
        // order of EParam, since ApplyInputs and ReadIRSettings look the values up by its
        // enumerators.
        v.SetCount(CConvolver::kParamCount, true);
        v[0].CopyFrom(CParamInfo(2, 0.0, 100.0, 100.0, "IR Mix", "%", "", Text("%.0f")));
        v[1].CopyFrom(CParamInfo(2, -2.0, 2.0, 0.0, "IR Shift", "Oct", "", Text("%+.2f")));
        v[2].CopyFrom(CParamInfo(1, 0.0, 2.0, 1.0, "IR Normalize", "", "",
                                 new CEnumToText("None;Energy;Amplitude", 0, false)));
        v[3].CopyFrom(CParamInfo(2, -20.0, 20.0, 0.0, "IR Gain", "dB", "", Text("%+.1f")));
        v[4].CopyFrom(
            CParamInfo(0, 0.0, 1.0, 0.0, "IR Reverse", "", "", new CEnumToText("No;Yes", 0, false)));
        v[5].CopyFrom(CParamInfo(2, 0.0, 100.0, 0.0, "IR Start", "%", "", Text("%.1f")));
        v[6].CopyFrom(CParamInfo(2, 0.0, 100.0, 100.0, "IR Length", "%", "", Text("%.1f")));
        v[7].CopyFrom(CParamInfo(2, 0.0, 100.0, 0.0, "IR Fade In", "%", "", Text("%.1f")));
        v[8].CopyFrom(CParamInfo(2, -100.0, 100.0, 0.0, "IR Fade In Rate", "%", "", Text("%.0f")));
        // Position 0 is the full fade: the control reads as "how much remains".
        v[9].CopyFrom(CParamInfo(2, 0.0, 100.0, 0.0, "IR Fade Out", "%", "", Text("%.0f"),
                                 new CLinearPositionMapper(2, 100.0, 0.0)));
        v[10].CopyFrom(CParamInfo(2, -100.0, 100.0, 0.0, "IR Fade Out Rate", "%", "", Text("%.0f")));
        v[11].CopyFrom(CParamInfo(2, 0.0, 1000.0, 30.0, "IR Crossfade", "ms", "", Text("%.1f")));
        return list;
    }();
    return params;
}

const CParamInfoList& ConvolverOutputDescriptions()
{
    static const CParamInfoList params = []
    {
        CParamInfoList list;
        // Index 0 is the length and index 1 the peak; UpdateOutputParams writes its values by the
        // same indices.
        list.GetVector().SetCount(2, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, 0.0, 9999999.0, 0.0, "IR Length", "s", "", Text("%.3f")));
        list.GetVector()[1].CopyFrom(
            CParamInfo(2, 0.0, 9999999.0, 0.0, "IR Max Value", "", "", Text("%.4f")));
        return list;
    }();
    return params;
}

const CCurveInfoList& CurveDescriptions()
{
    static const CCurveInfoList curves = []
    {
        CCurveInfoList list;
        // The waveform is curve 0 and the spectrum curve 1. The constructors and
        // UpdateOutputObjects fill m_curveValues and m_curvesChanged in this order.
        list.GetVector().SetCount(2, true);
        list.GetVector()[0].CopyFrom(CCurveInfo("Waveform", "", CParamInfo(2, 0.0, 1.0, 0.0, "time", ""),
                                                CParamInfo(2, -1.0, 1.0, 0.0, "value", ""), nullptr));
        list.GetVector()[1].CopyFrom(CCurveInfo("Spectrum", "",
                                                CParamInfo(2, 20.0, 22000.0, 0.0, "frequency", ""),
                                                CParamInfo(2, 0.0, 1.0, 1.0, "value", ""), nullptr));
        return list;
    }();
    return curves;
}

// The impulse response's property: shared by reference when cloned (audio data
// is large), and lockable against presets (unlocked by default).
const CCustomPropertyInfo& ResponsePropertyDescription()
{
    static const CCustomPropertyInfo info = []
    {
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.AddWritableParam("is_reference", CParamInfo(0, 0.0, 1.0, 1.0, "Is Reference Type", "",
                                                             "Object can be cloned without much memory usage",
                                                             new CEnumToText("No;Yes", 0, false)));
        // Files load at their own rate: the preparation resamples.
        RegisterAudioFileLoaders(metadata, false);
        metadata.AddLockedParamWithDefault(false);
        return CCustomPropertyInfo(nullptr, nullptr, &metadata);
    }();
    return info;
}

// Decides whether the job has to run. The crossfade time is left out because it only affects how a
// finished set is swapped in, so changing it must not cost a new preparation.
bool HasIRRelevantChanges(const IConstFilterProperties& inputs)
{
    const Core::IConstVector<Core::IDirty>& properties = inputs.GetChanged(kInputProperties);
    for (int i = 0; i < properties.GetCount(); ++i)
        if (properties.GetAt(i).IsDirty())
            return true;
    const Core::IConstVector<Core::IDirty>& params = inputs.GetChanged(kInputParams);
    for (int i = 0; i < params.GetCount(); ++i)
        if (i != CConvolver::kCrossfade && params.GetAt(i).IsDirty())
            return true;
    return false;
}

// Samples up to the last one above 1e-10 in magnitude, within the first `count`.
int EffectiveLength(const IAudioStream& stream, int count)
{
    const float* x = stream.IsSilent() ? nullptr : stream.GetConstBuffer();
    if (x == nullptr)
        return 0;
    const std::ptrdiff_t stride = stream.GetStride();
    // Scans backwards, so zeros inside the response are kept and only the quiet end is dropped:
    // with samples 0.5, 0, 0.2, 0, 0 and a count of 5 the result is 3. The stream's own length
    // also bounds the scan, so a count that is too large reads nothing beyond the buffer.
    for (int i = std::min(count, stream.GetSamplesCount()); i > 0; --i)
        if (std::fabs(x[(i - 1) * stride]) > 1e-10f)
            return i;
    return 0;
}

// The magnitude spectrum of the mono average of the first `length` samples of
// every channel, as a spline table over 0 to 22000 Hz; null without channels
// or samples.
Math::IFunction* MakeSpectrum(const Core::IVector<IAudioStream>& streams, int length, double sampleRate)
{
    const int channels = streams.GetCount();
    if (channels == 0 || length < 1)
        return nullptr;
    // The transform needs a power of two, and at least 2 keeps the first and the last bin apart in
    // the packed result. The rest of the buffer stays zero as padding.
    const int n = std::max(2, audiofft::NextPowerOfTwo(length));
    std::vector<float> buffer(static_cast<std::size_t>(n), 0.0f);
    // Each channel is scaled before it is summed. Silent channels are skipped below but still
    // count in the divisor, so they lower the average.
    const float scale = 1.0f / static_cast<float>(channels);
    for (int c = 0; c < channels; ++c)
    {
        const IAudioStream& stream = streams.GetAt(c);
        const float* x = stream.IsSilent() ? nullptr : stream.GetConstBuffer();
        if (x == nullptr)
            continue;
        const int count = std::min(stream.GetSamplesCount(), length);
        for (int i = 0; i < count; ++i)
            buffer[static_cast<std::size_t>(i)] +=
                x[static_cast<std::ptrdiff_t>(i) * stream.GetStride()] * scale;
    }
    // The packed result holds the first bin in element 0 and the middle bin n / 2 in element 1,
    // both real. Every bin k between them is a real and imaginary pair at 2k and 2k + 1, which is
    // why the loop below treats three cases.
    audiofft::TRealFFT<float> fft(n);
    fft.ForwardPacked(buffer.data());

    // Bins lie sampleRate / n Hz apart, so this counts the bins up to 22000 Hz, rounded, plus the
    // one at 0 Hz. For n = 1024 at 44100 Hz, 510.8 rounds to 511 and gives 512 points.
    const int points = sampleRate > 0.0 ? static_cast<int>(n / sampleRate * 22000.0 + 0.5) + 1 : 0;
    std::vector<double> magnitudes(static_cast<std::size_t>(points), 0.0);
    // Bins above half the sample rate do not exist, so their points keep the value 0. At 22050 Hz
    // with n = 1024 there are 1023 points but only 513 bins to fill.
    for (int k = 0; k < std::min(points, n / 2 + 1); ++k)
    {
        double magnitude = 0.0;
        if (k == 0)
            magnitude = std::fabs(buffer[0]);
        else if (k == n / 2)
            magnitude = std::fabs(buffer[1]);
        else
            magnitude = std::hypot(buffer[static_cast<std::size_t>(2 * k)],
                                   buffer[static_cast<std::size_t>(2 * k + 1)]);
        magnitudes[static_cast<std::size_t>(k)] = magnitude;
    }
    auto* spectrum = new Math::CDoubleSplineLUTFunction(0, nullptr, 0.0, 22000.0);
    spectrum->GetTable().SetValues(magnitudes.data(), points);
    spectrum->GetTable().SetMax(22000.0);
    return spectrum;
}

} // namespace

void ConvolveStream(const IAudioStream& input, IAudioStream& output, TwoStageFFTConvolver* convolver,
                    int count)
{
    if (convolver == nullptr)
    {
        CopyAudioStream(input, output, count);
        return;
    }
    // Outputs are contiguous in this framework; an empty output takes nothing.
    if (output.GetStride() == 0 || count < 1)
        return;
    float* destination = output.GetBuffer();
    // A null source stands for silence, whether the input is empty, flagged silent or has no
    // buffer.
    const float* source = input.GetStride() == 0 || input.IsSilent() ? nullptr : input.GetConstBuffer();
    if (source == nullptr)
    {
        // Silence still goes through the convolver, because the tail of earlier input has to ring
        // out. The zeros are written into the output itself, which is then processed in place, so
        // no scratch buffer is needed.
        std::fill(destination, destination + count, 0.0f);
        source = destination;
    }
    else if (input.GetStride() != 1)
    {
        // The convolver reads contiguous samples, so spaced ones are gathered first: with a stride
        // of 2, destination[3] takes source[6].
        for (int i = 0; i < count; ++i)
            destination[i] = source[static_cast<std::ptrdiff_t>(i) * input.GetStride()];
        source = destination;
    }
    convolver->Process(source, destination, count);
}

void CConvolverProcessCommand::Execute()
{
    // A command that has not been filled in yet has null streams and does nothing.
    if (input != nullptr && output != nullptr)
        ConvolveStream(*input, *output, convolver, sampleCount);
}

// Construction --------------------------------------------------------------------

CConvolver::CConvolver(int channels) : m_processInfo(MakeSymmetricProcessInfo(channels))
{
    SetInputParams(ConvolverInputDescriptions());
    SetPrivateOutputParams(ConvolverOutputDescriptions());
    SetOutputCurves(CurveDescriptions());
    InputProperties().GetVector().SetCount(1, true);
    InputProperties().GetVector()[0].CopyFrom(ResponsePropertyDescription());
    m_curvesChanged.GetVector().SetCount(2, true);
    // Until a preparation has been taken, the curves point at constants inside this object. They
    // are addresses of members, so the copy constructor has to set them again.
    m_curveValues.GetVector()[0] = &m_waveform;
    m_curveValues.GetVector()[1] = &m_spectrum;
}

CConvolver::CConvolver(const CConvolver& other)
    : CBaseCoreDSPFilter(other), m_processInfo(other.m_processInfo), m_current(other.m_current),
      m_outputValues(other.m_outputValues)
{
    m_curvesChanged.GetVector().SetCount(2, true);
    // Flags that are still unread in the source carry over, so a change nobody has collected is
    // reported by the copy too.
    for (int i = 0; i < 2; ++i)
        if (other.m_curvesChanged.GetVector()[i].IsDirty())
            m_curvesChanged.GetVector()[i].SetDirty();
    // These point at the copy's own constants, not at the source's curves: the source may free its
    // curves while the copy still lives.
    m_curveValues.GetVector()[0] = &m_waveform;
    m_curveValues.GetVector()[1] = &m_spectrum;
}

CConvolver::~CConvolver()
{
    // The job writes m_pending and the pending curves, so it has to be stopped before any of them
    // is deleted.
    m_helper.StopWorker();
    DeleteTasks();
    DeleteConvolvers(m_sets[0]);
    DeleteConvolvers(m_sets[1]);
    DeleteConvolvers(m_pending);
    delete m_spectrumCurve;
    delete m_pendingSpectrum;
    delete m_waveformCurve;
    delete m_pendingWaveform;
}

IFilter* CConvolver::Clone() const
{
    return new CConvolver(*this);
}

const IConstFilterProductInfo& CConvolver::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Convolver", "1.0", kBuiltInFilterCopyright,
                                         nullptr, kCategoryNotSpecified);
    return info;
}

void CConvolver::DeleteConvolvers(CChannelConvolvers& set)
{
    for (TwoStageFFTConvolver*& convolver : set)
    {
        // The vector keeps its size and its slots become null, so the set can still be indexed; a
        // null slot means that the channel passes through.
        delete convolver;
        convolver = nullptr;
    }
}

void CConvolver::DeleteTasks()
{
    for (System::IWaitablePoolWorkerTask* task : m_tasks)
        delete task;
    m_tasks.clear();
}

void CConvolver::TriggerWorker()
{
    // There is no worker before OnInit has started one, so early changes stay posted without
    // waking anything.
    if (!m_helper.HasWorker())
        return;
    m_helper.GetWorker()->Trigger();
    // Offline this blocks until the job is done. Callers must therefore not hold the results lock
    // here, as the job takes it to publish.
    if (m_offline)
        m_helper.GetWorker()->Wait();
}

// Inputs and outputs --------------------------------------------------------------

bool CConvolver::ApplyInputs(const IConstFilterProperties& inputs)
{
    // Inputs are posted only when the job would have something to do; a change of the crossfade
    // time alone ends here and is handled below.
    const bool posted = HasIRRelevantChanges(inputs) && m_helper.PostInputs(inputs);
    // From now on the job's snapshot holds a response item (slots are never emptied again).
    if (posted && inputs.GetChanged(kInputProperties).GetCount() > 0 &&
        inputs.GetChanged(kInputProperties).GetAt(0).IsDirty())
        m_responsePosted.store(true, std::memory_order_release);
    const double ms = GetValueOrZero(inputs.GetParamsValues(), kCrossfade);
    const double rate = GetSampleRate();
    // The increment is the share of the fade covered by one sample: 30 ms at 48000 Hz gives 1000 /
    // (48000 * 30) = 1 / 1440, so the fade lasts 1440 samples.
    float increment = ms > 0.01 && rate != 0.0 ? static_cast<float>(1000.0 / (rate * ms)) : 0.0f;
    // Rejects infinity, NaN and denormal steps, which could not move the position to its end
    // properly. Zero means switching without a fade.
    if (!std::isnormal(increment))
        increment = 0.0f;
    m_crossfadeIncrement = increment;
    return posted;
}

void CConvolver::UpdateInputs(const IConstFilterProperties& inputs)
{
    if (ApplyInputs(inputs))
        TriggerWorker();
}

bool CConvolver::ReadIRSettings(const IConstFilterProperties& inputs, bool hasResponse, CIRSettings& settings,
                                const IDynamicPropertyValue*& response)
{
    // Without changes there is nothing to prepare. This happens when the worker was woken only to
    // free dropped objects.
    if (!FilterInputsHaveChanges(inputs))
        return false;
    const Core::IConstValueVector<double>& v = inputs.GetParamsValues();
    const auto& properties = inputs.GetPropertiesValues();
    // The slot's item may be touched only when a response has been posted, as the slot could be
    // empty before that. A null response makes the job publish nothing.
    response = hasResponse && properties.GetCount() > 0 ? &properties.GetAt(0).GetConstItem() : nullptr;
    // Shifting up shortens the response: +1 octave gives a ratio of 0.5, -1 octave gives 2, and
    // the range of two octaves either way gives 0.25 to 4.
    settings.rateRatio = std::pow(2.0, -GetValueOrZero(v, kShift));
    settings.mix = GetValueOrZero(v, kMix) * 0.01;
    settings.start = GetValueOrZero(v, kStart) * 0.01;
    settings.length = GetValueOrZero(v, kLength) * 0.01;
    settings.fadeIn = GetValueOrZero(v, kFadeIn) * 0.01;
    // Maps -100 to 100 % onto -9 to 9, as does the fade-out rate.
    settings.fadeInRate = GetValueOrZero(v, kFadeInRate) * 0.09;
    settings.fadeOutRate = GetValueOrZero(v, kFadeOutRate) * 0.09;
    settings.fadeOut = GetValueOrZero(v, kFadeOut) * 0.01;
    // Decibels to an amplitude factor: 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1.
    settings.gain = static_cast<float>(std::pow(10.0, 0.05 * GetValueOrZero(v, kGain)));
    // Rounds and then clamps before the cast, so a value outside the range cannot become an
    // unnamed mode: 1.6 selects 2, and 3 also ends at 2.
    settings.normalization = static_cast<EIRNormalization>(
        std::clamp(static_cast<int>(std::lround(GetValueOrZero(v, kNormalize))), 0, 2));
    settings.reverse = GetValueOrZero(v, kReverse) > 0.5;
    return true;
}

std::int32_t CConvolver::GetTailSize() const
{
    // Counts the current set only, so the old side of a running crossfade is not included. When
    // every channel passes through, the result is 0.
    std::int32_t longest = 0;
    for (const TwoStageFFTConvolver* convolver : m_sets[m_current])
        if (convolver != nullptr)
            longest = std::max(longest, convolver->GetLength());
    return longest;
}

bool CConvolver::UpdateOutputParams()
{
    // The job publishes both figures together under the results lock: read
    // them together, so that they always describe the same preparation.
    double length = 0.0;
    double maximum = 0.0;
    {
        Core::CLockGuard lock(m_helper.GetResultsLock());
        length = m_preparedLength;
        maximum = m_preparedMaximum;
    }
    // Compared before the new values are stored. An exact comparison is enough because the figures
    // are copied from the job and not computed again.
    const bool changed = length != m_outputValues.GetAt(0) || maximum != m_outputValues.GetAt(1);
    m_outputValues.SetAt(0, length);
    m_outputValues.SetAt(1, maximum);
    return changed;
}

bool CConvolver::UpdateOutputObjects()
{
    bool taken = false;
    {
        // The lock covers only the exchange of pointers. It has to be released before the worker
        // is triggered below, since offline that call waits for a job which may need this lock.
        Core::CLockGuard lock(m_helper.GetResultsLock());
        // A separate flag is needed because a null pending curve is a valid result: it says that
        // the preparation had no audio data, and the constants are shown again.
        if (m_spectrumPublished)
        {
            if (m_spectrumCurve != nullptr)
                m_helper.DeferRelease(m_spectrumCurve);
            m_spectrumCurve = m_pendingSpectrum;
            m_pendingSpectrum = nullptr;
            m_spectrumPublished = false;
            m_curveValues.GetVector()[1] = m_spectrumCurve != nullptr ? m_spectrumCurve : &m_spectrum;
            m_curvesChanged.GetVector()[1].SetDirty();
            // The waveform is exchanged under the same lock as the spectrum, so both curves come
            // from one preparation.
            if (m_waveformCurve != nullptr)
                m_helper.DeferRelease(m_waveformCurve);
            m_waveformCurve = m_pendingWaveform;
            m_pendingWaveform = nullptr;
            m_curveValues.GetVector()[0] = m_waveformCurve != nullptr ? m_waveformCurve : &m_waveform;
            m_curvesChanged.GetVector()[0].SetDirty();
            taken = true;
        }
    }
    // The worker frees the curve that was dropped.
    if (taken)
        TriggerWorker();
    return taken;
}

void CConvolver::StoreOfflineFlag(bool offline)
{
    m_offline = offline;
    m_helper.SetOfflineFlag(offline);
}

// Initialisation -----------------------------------------------------------------

void CConvolver::OnInit(const CFilterInitConfig& config, bool changed)
{
    // Entering offline mode restarts the preparation job, so that no run of it
    // started in real time is left unwaited for.
    if (changed || (!m_offline && config.offline))
        m_helper.StopWorker();
    // From here on, if the configuration changed, the worker is stopped, and the members it shares
    // with the audio thread can be rebuilt without the results lock.
    StoreOfflineFlag(config.offline);
    if (changed)
    {
        // The tasks hold pointers into m_commands, which is reassigned below, so they go first and
        // are created again afterwards.
        DeleteTasks();
        // There is a slot for every channel of the wider side; ProcessBlock later uses no more
        // than both sides have.
        const int channels = std::max({GetInputChannelCount(), GetOutputChannelCount(), 0});
        const auto slots = static_cast<std::size_t>(channels);
        // Has to be computed before the new rate is stored in the next line, or a change of rate
        // would go unnoticed.
        const bool reset = slots != m_sets[m_current].size() || GetSampleRate() != m_preparedSampleRate;
        m_preparedSampleRate = GetSampleRate();
        // A host that states no block size gets 512.
        const int blockSize = config.maxBlockSize < 1 ? 512 : config.maxBlockSize;
        const bool blockChanged = blockSize != m_blockSize;
        m_blockSize = blockSize;

        CChannelConvolvers& previous = m_sets[1 - m_current];
        // The old side of a crossfade is not carried across a changed configuration.
        DeleteConvolvers(previous);
        CChannelConvolvers& current = m_sets[m_current];
        // A convolver is partitioned for one block size and its response is resampled for one
        // rate, so either change makes the current set useless. With changes still pending, the
        // set would be out of date as well.
        if (blockChanged || reset || m_helper.HasPendingChanges())
        {
            DeleteConvolvers(current);
            current.assign(slots, nullptr);
            // A spectrum of the old settings is not shown any more.
            delete m_pendingSpectrum;
            m_pendingSpectrum = nullptr;
            delete m_pendingWaveform;
            m_pendingWaveform = nullptr;
            m_spectrumPublished = false;
        }
        else if (m_generation != m_takenGeneration)
        {
            // The settings still hold, but the job has published a set that the audio thread has
            // not taken. It is adopted here directly, without a fade; a null slot leaves the
            // current convolver in place.
            for (std::size_t c = 0; c < slots && c < m_pending.size(); ++c)
                if (m_pending[c] != nullptr)
                {
                    delete current[c];
                    current[c] = m_pending[c];
                    m_pending[c] = nullptr;
                }
        }
        previous.assign(slots, nullptr);
        m_takenGeneration = 0;

        // Each channel needs two buffers, one for each side of a crossfade. They get the full
        // block size here, before audio runs.
        m_workBuffers.GetVector().SetCount(2 * channels, true);
        for (int i = 0; i < 2 * channels; ++i)
            m_workBuffers.GetVector()[i].SetSamplesCount(blockSize, false);
        // One command per buffer. The vector must not be resized while tasks exist, as that would
        // move the commands they point to.
        m_commands.assign(2 * slots, CConvolverProcessCommand());
        m_triggered.assign(2 * slots, false);
        for (CConvolverProcessCommand& command : m_commands)
            m_tasks.push_back(System::GetDSPWorkerThreadsPool().CreateWaitableTask(&command, false));

        DeleteConvolvers(m_pending);
        // The job takes the number of channels from the size of this vector, so it must be set
        // before the worker starts.
        m_pending.assign(slots, nullptr);
        // Both generation counters are now zero, so ProcessBlock sees nothing to take until the
        // next preparation.
        m_generation = 0;

        m_helper.RunDeferredReleases();
        // Reserves at least 192 entries, and more from 13 channels on: 12 channels need 120 and
        // get 192, while 20 channels get 200 + 64 = 264.
        m_helper.ReserveDeferredReleases(10 * channels <= 128 ? 192 : 10 * channels + 64);
        m_helper.BindFilter(*this);
    }
    // Starts last, once everything that the job reads is in place. This also restarts a worker
    // that was stopped only because the filter went offline.
    if (!m_helper.HasWorker())
        m_helper.StartWorker(&m_prepareCommand, nullptr);
}

void CConvolver::OnResetState()
{
    // The crossfade time is an input setting and stays; only the running fade ends.
    m_processed = false;
    // A position of exactly 1 means that no fade is running.
    m_crossfadePosition = 1.0f;
    // Both sets may hold the history of earlier audio. The pending set has processed nothing yet
    // and needs no clearing.
    for (CChannelConvolvers& set : m_sets)
        for (TwoStageFFTConvolver* convolver : set)
            if (convolver != nullptr)
                convolver->Clear();
}

// Preparation (the job) -----------------------------------------------------------

void CConvolver::PrepareImpulseResponse()
{
    // Read before taking the inputs: a response posted by then is among them.
    const bool hasResponse = m_responsePosted.load(std::memory_order_acquire);
    m_helper.TakeInputs(0);
    CIRSettings settings;
    const IDynamicPropertyValue* value = nullptr;
    // When nothing changed or no response was posted, nothing is published and the current set
    // stays in use. The two calls at the end still run, which is how a wake-up that only asks for
    // releases gets them done.
    if (ReadIRSettings(m_helper.GetWorkSnapshot(), hasResponse, settings, value) && value != nullptr)
    {
        // A value without audio data gives null here. The set then stays empty and is published
        // like any other, which turns the filter into a pass-through.
        const auto* data = Runtime::GetConstInterfaceAs<IAudioData>(value);
        const std::size_t slots = m_pending.size();
        // The new set is built in a local vector, so the slow work happens outside the lock and
        // the audio thread never waits for it.
        CChannelConvolvers made(slots, nullptr);
        CPreparedIR prepared;
        int longest = 0;
        if (data != nullptr &&
            Filters::PrepareImpulseResponse(*data, settings, m_preparedSampleRate, prepared))
        {
            const Core::IVector<IAudioStream>& streams = prepared.data->GetConstStreams();
            const std::size_t channels = static_cast<std::size_t>(streams.GetCount());
            // Slots beyond the response's channels stay null and so pass their input through.
            for (std::size_t c = 0; c < slots && c < channels; ++c)
            {
                const IAudioStream& stream = streams.GetAt(static_cast<int>(c));
                // Near-silent samples at the end are cut off, as convolving with them would cost
                // time without an audible gain.
                const int length = EffectiveLength(stream, prepared.sampleCount);
                const CPartitionPlan plan = PlanPartitions(m_blockSize, length);
                TwoStageFFTConvolver* convolver =
                    plan.background ? new CBgFFTConvolver(&System::GetDSPWorkerThreadsPool())
                                    : new TwoStageFFTConvolver();
                const float* samples = stream.IsSilent() ? nullptr : stream.GetConstBuffer();
                // A silent channel still gets a convolver, here with length 0: a null slot would
                // let the dry input through instead of silence.
                convolver->Init(plan.headBlock, plan.tailBlock, samples, samples != nullptr ? length : 0,
                                stream.GetStride());
                made[c] = convolver;
                longest = std::max(longest, length);
            }
            // A mono response is partitioned once and serves every channel.
            if (channels == 1 && slots > 1 && made[0] != nullptr)
                for (std::size_t c = 1; c < slots; ++c)
                {
                    // The class of the first convolver shows which kind the plan chose, and the
                    // others are made of the same class before they take over its setup.
                    const bool background = dynamic_cast<CBgFFTConvolver*>(made[0]) != nullptr;
                    made[c] = background ? new CBgFFTConvolver(&System::GetDSPWorkerThreadsPool())
                                         : new TwoStageFFTConvolver();
                    made[c]->CopySetup(*made[0]);
                }
        }
        else
        {
            // A failed preparation may have filled in part of the result. The blank value makes
            // the checks of prepared.data below treat it as no response.
            prepared = CPreparedIR();
        }
        Math::IFunction* spectrum = prepared.data != nullptr ? MakeSpectrum(prepared.data->GetConstStreams(),
                                                                            longest, m_preparedSampleRate)
                                                             : nullptr;
        // Shared through a proxy, as the waveform is, so that readers take a
        // reference to the table instead of copying it.
        if (spectrum != nullptr)
            spectrum = new Math::CFunctionMTRefCountProxy(spectrum);
        // The waveform shows the response as convolved: the property's own data
        // when nothing was edited, else this run's copy, which the curve keeps.
        Math::IFunction* waveform = nullptr;
        if (prepared.data != nullptr)
        {
            auto* curve = new CAudioDataCurve();
            if (prepared.copy)
                curve->SetOwnedAudioData(prepared.copy.release());
            else
                curve->SetSharedAudioData(&m_helper.GetWorkSnapshot().GetPropertiesValues().GetAt(0));
            // The data can be longer than the part in use, so the curve is limited to the samples
            // that were prepared.
            curve->SetMaxSamples(prepared.sampleCount);
            waveform = new Math::CFunctionMTRefCountProxy(curve);
        }
        {
            // Convolvers, figures and curves change under one lock, so a reader does not meet a
            // mixture of two preparations.
            Core::CLockGuard lock(m_helper.GetResultsLock());
            for (std::size_t c = 0; c < slots; ++c)
            {
                // A set that the audio thread never took is replaced by the newer one. It is only
                // queued here and freed after the lock has been released, which keeps the locked
                // time short.
                if (m_pending[c] != nullptr)
                    m_helper.DeferRelease(m_pending[c]);
                m_pending[c] = made[c];
            }
            // Counts up even when all the slots are null, so the audio thread also takes over a
            // pass-through set. After several runs between two blocks only the latest set is
            // taken.
            ++m_generation;
            // The length in seconds: 24000 samples at 48000 Hz give 0.5.
            m_preparedLength = prepared.data != nullptr && m_preparedSampleRate > 0.0
                                   ? prepared.sampleCount / m_preparedSampleRate
                                   : 0.0;
            m_preparedMaximum = prepared.data != nullptr ? prepared.maximum : 0.0;
            if (m_pendingSpectrum != nullptr)
                m_helper.DeferRelease(m_pendingSpectrum);
            m_pendingSpectrum = spectrum;
            if (m_pendingWaveform != nullptr)
                m_helper.DeferRelease(m_pendingWaveform);
            m_pendingWaveform = waveform;
            m_spectrumPublished = true;
        }
        // Ready long after the change that asked for it: a host resting over an idle
        // convolver hears of it here, not from a timer.
        DSP::NoteOutputsPublished();
    }
    // Without this the next wake-up would find the same changes again and repeat the whole
    // preparation.
    m_helper.ClearTakenChanges();
    // Frees here what the audio thread and this run have dropped.
    m_helper.RunDeferredReleases();
}

// Processing ----------------------------------------------------------------------

void CConvolver::RunCommands(int count)
{
    // Below this block size a channel's head stage costs less than waking a
    // pool thread and waiting for it, so the channels run here one after
    // another (each has its own convolver and buffers: the result is the same).
    constexpr int kPoolBlockSize = 512;
    if (count == 1 || m_blockSize < kPoolBlockSize)
    {
        for (int i = 0; i < count; ++i)
            m_commands[static_cast<std::size_t>(i)].Execute();
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        // A command without a convolver is a plain copy and not worth a task. The choice is stored
        // because the two loops below must follow the same one.
        m_triggered[at] = m_commands[at].convolver != nullptr && m_tasks[at] != nullptr;
        if (m_triggered[at])
            m_tasks[at]->Trigger();
    }
    // Instead of idling, the calling thread now runs the tasks that nobody has started, along with
    // the commands that got no task.
    for (int i = 0; i < count; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        if (m_triggered[at])
            m_tasks[at]->RunIfPending();
        else
            m_commands[at].Execute();
    }
    // A pool thread may still be busy with a task it started, and the caller reads the outputs
    // right after this method returns.
    for (int i = 0; i < count; ++i)
        if (m_triggered[static_cast<std::size_t>(i)])
            m_tasks[static_cast<std::size_t>(i)]->Wait();
}

void CConvolver::ProcessBlock(CAudioBlock& block)
{
    if (block.offline != m_offline)
    {
        StoreOfflineFlag(block.offline);
        if (block.offline)
        {
            // A run started in real time was not waited for. Restarting the worker makes sure that
            // each later hand-over is; going back to real time needs no such step.
            m_helper.StopWorker();
            m_helper.StartWorker(&m_prepareCommand, nullptr);
        }
    }

    // Records whether the job has to be woken, either for new inputs or to free dropped
    // convolvers.
    bool relevant = false;
    if (block.variations != nullptr)
    {
        const IConstFilterProperties* start = block.variations->GetStartValues();
        const IConstFilterProperties* end = block.variations->GetEndValues();
        relevant = start != nullptr && ApplyInputs(*start);
        // ApplyInputs stands first so that it runs even when the start values were already posted.
        // The end values come last, so their crossfade time is the one that remains.
        relevant = (end != nullptr && ApplyInputs(*end)) || relevant;
        if (m_offline && relevant && m_helper.HasWorker())
        {
            // The wait comes before the generation check below, so the set made from these inputs
            // is taken in this same block.
            m_helper.GetWorker()->Trigger();
            m_helper.GetWorker()->Wait();
            relevant = false;
        }
    }

    // A new set waits until the running fade has ended, because taking it would overwrite the side
    // that is still fading out. The comparison is exact, so a fade has to end on precisely 1.
    if (m_crossfadePosition == 1.0f)
    {
        Core::CLockGuard lock(m_helper.GetResultsLock());
        if (m_generation != m_takenGeneration)
        {
            // A fade needs something to fade from: before any audio has been processed, or with a
            // zero increment, the new set applies at once.
            m_crossfadePosition = m_processed && m_crossfadeIncrement != 0.0f ? 0.0f : 1.0f;
            m_takenGeneration = m_generation;
            // The index now points at the older set, which is no longer heard. Its convolvers are
            // queued for release below and the pending ones take their slots.
            m_current = 1 - m_current;
            // The set that was current keeps its convolvers: the old side of the crossfade.
            CChannelConvolvers& current = m_sets[m_current];
            for (std::size_t c = 0; c < m_pending.size() && c < current.size(); ++c)
            {
                if (current[c] != nullptr)
                {
                    m_helper.DeferRelease(current[c]);
                    // Wakes the job below even without new inputs, since it is the one that frees
                    // the queued convolvers.
                    relevant = true;
                }
                current[c] = m_pending[c];
                m_pending[c] = nullptr;
            }
        }
    }
    // Stands outside the lock's scope because offline it waits for the job.
    if (relevant)
        TriggerWorker();

    const int n = block.sampleCount;
    if (block.inputs != nullptr && block.outputs != nullptr)
    {
        const int channels = std::min({block.inputs->GetCount(), block.outputs->GetCount(),
                                       static_cast<int>(m_sets[m_current].size())});
        const CChannelConvolvers& current = m_sets[m_current];
        const CChannelConvolvers& previous = m_sets[1 - m_current];
        if (m_crossfadePosition != 1.0f && m_crossfadeIncrement != 0.0f)
        {
            // Commands and buffers alternate: 2c is the old side of channel c and 2c + 1 the new
            // one. Both read the same input, so they write to work buffers and the output is
            // written only when they are mixed.
            auto& work = m_workBuffers.GetVector();
            for (int c = 0; c < channels; ++c)
            {
                const auto at = static_cast<std::size_t>(c);
                work[2 * c].SetSamplesCount(n, false);
                work[2 * c + 1].SetSamplesCount(n, false);
                m_commands[2 * at].input = &block.inputs->GetAt(c);
                m_commands[2 * at].output = &work[2 * c];
                // A null convolver on this side copies the input, so the first response after a
                // pass-through fades in from the dry signal.
                m_commands[2 * at].convolver = at < previous.size() ? previous[at] : nullptr;
                m_commands[2 * at].sampleCount = n;
                m_commands[2 * at + 1].input = &block.inputs->GetAt(c);
                m_commands[2 * at + 1].output = &work[2 * c + 1];
                m_commands[2 * at + 1].convolver = current[at];
                m_commands[2 * at + 1].sampleCount = n;
            }
            RunCommands(2 * channels);
            float reached = m_crossfadePosition;
            for (int c = 0; c < channels; ++c)
            {
                // Every channel starts from the same position and advances its own copy; the
                // member is updated once, after the loop. With a step of 1 / 1440 and blocks of
                // 480 samples the fade takes three blocks.
                float position = m_crossfadePosition;
                CrossfadeAudioStream(work[2 * c], work[2 * c + 1], block.outputs->GetAt(c), n, position,
                                     m_crossfadeIncrement);
                reached = position;
            }
            m_crossfadePosition = reached;
        }
        else
        {
            // Also ends a running fade when the crossfade time has been set to zero in the middle
            // of it.
            m_crossfadePosition = 1.0f;
            for (int c = 0; c < channels; ++c)
            {
                const auto at = static_cast<std::size_t>(c);
                m_commands[at].input = &block.inputs->GetAt(c);
                m_commands[at].output = &block.outputs->GetAt(c);
                m_commands[at].convolver = current[at];
                m_commands[at].sampleCount = n;
            }
            RunCommands(channels);
        }
    }
    // An empty block produces no sound, so it does not make the next set fade in.
    if (n > 0)
        m_processed = true;
}

} // namespace Orvel::Audio::DSP::Filters
