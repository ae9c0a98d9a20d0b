/*
 * Runs the samples of each input channel through two chained envelope followers and turns the
 * results into dB output values. Measure steps the followers, WriteSnapshot copies their state
 * into one half of a two-part snapshot, and UpdateOutputValues converts the current half.
 * ProcessBlock either does the measuring itself or hands block and inputs to m_background, whose
 * worker runs BackgroundJob. While a worker exists the measurement state belongs to it, so the
 * other methods post requests instead of touching the followers. OnIOConfigurationChanged sizes
 * all per-channel storage and decides whether there is a worker; before it has run there are no
 * followers to step.
 */
#include "dsp/dynamics/PeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/threads/CriticalSection.h"
#include "datamodel/description/ParamValueToText.h"
#include "dsp/runtime/WorkerTask.h"

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

// Channels from which the measurement leaves the audio thread.
constexpr int kBackgroundChannels = 4;

// One channel's run through the meter's two followers.
struct SMeterRun
{
    Algorithm::SEnvelopeChannelState* peak;
    Algorithm::SEnvelopeChannelState* hold;
    // Linear highest level of the peak follower; the run starts from this value and writes the new
    // one back.
    double* maximum;
    const float* samples; // nullptr: silence
    // Distance in floats between two successive samples of the channel; not used when `samples` is
    // null.
    std::ptrdiff_t stride;
};

// One or two channels' runs of `count` samples side by side, in the lanes of
// follower pairs: each channel steps exactly as in a run of its own (see
// TEnvelopePair). `PeakHold` and `MeterHold` tell whether the peak and the
// hold follower have a hold time. Built twice: for the baseline processor
// and for AVX2.
template <bool PeakHold, bool MeterHold>
__attribute__((always_inline)) inline void FollowRuns(const Algorithm::MultiChannelEnvelopeProc& peakFollower,
                                                      const Algorithm::MultiChannelEnvelopeProc& holdFollower,
                                                      const SMeterRun* first, const SMeterRun* second,
                                                      int count)
{
    using CPeakPair = Algorithm::TEnvelopePair<PeakHold>;
    // The pairs work on register copies of the states, so the states themselves stay unchanged
    // until Store.
    CPeakPair peak(peakFollower, first->peak, second != nullptr ? second->peak : nullptr);
    Algorithm::TEnvelopePair<MeterHold> hold(holdFollower, first->hold,
                                             second != nullptr ? second->hold : nullptr);
    // Without a second run, lane 1 repeats the first one, so every load below has a valid source;
    // its results are dropped at the end.
    const SMeterRun& other = second != nullptr ? *second : *first;
    // _mm_set_pd takes the high lane first, so the first run's maximum lands in lane 0.
    __m128d maximum = _mm_set_pd(*other.maximum, *first->maximum);
    // A silent channel reads zeros.
    static const float kZero = 0.0f;
    // Only one zero exists, so a silent channel also needs the stride 0 set below: every k then
    // reads that same float. Any other stride would read past it.
    const float* samples[2] = {first->samples != nullptr ? first->samples : &kZero,
                               other.samples != nullptr ? other.samples : &kZero};
    const std::ptrdiff_t strides[2] = {first->samples != nullptr ? first->stride : 0,
                                       other.samples != nullptr ? other.stride : 0};
    for (int k = 0; k < count; ++k)
    {
        const __m128d level =
            peak.Step(CPeakPair::Magnitudes(samples[0][k * strides[0]], samples[1][k * strides[1]]));
        // maximum < level ? level : maximum, as std::max(maximum, level).
        maximum = _mm_max_pd(level, maximum);
        // The hold follower is fed the peak follower's new level, not the sample, so the indicator
        // follows the ballistics of "Peak" and starts its hold once that level falls.
        hold.Step(level);
    }
    peak.Store();
    hold.Store();
    alignas(16) double maxima[2];
    _mm_store_pd(maxima, maximum);
    *first->maximum = maxima[0];
    // A single run has no second maximum to update; lane 1 only holds a duplicate of lane 0.
    if (second != nullptr)
        *second->maximum = maxima[1];
}

template <bool PeakHold, bool MeterHold>
void FollowRunsPlain(const Algorithm::MultiChannelEnvelopeProc& peakFollower,
                     const Algorithm::MultiChannelEnvelopeProc& holdFollower, const SMeterRun* first,
                     const SMeterRun* second, int count)
{
    FollowRuns<PeakHold, MeterHold>(peakFollower, holdFollower, first, second, count);
}

#if defined(__x86_64__) && defined(__GNUC__)
// FollowRuns is always inlined, so its body is compiled here with AVX2 instructions. It may
// therefore run only after ProcessorHasAvx2 has returned true; elsewhere it would stop on an
// illegal instruction.
template <bool PeakHold, bool MeterHold>
__attribute__((target("avx2"))) void FollowRunsAvx2(const Algorithm::MultiChannelEnvelopeProc& peakFollower,
                                                    const Algorithm::MultiChannelEnvelopeProc& holdFollower,
                                                    const SMeterRun* first, const SMeterRun* second,
                                                    int count)
{
    FollowRuns<PeakHold, MeterHold>(peakFollower, holdFollower, first, second, count);
}
#endif

// The runs of one channel, or of two with equal lengths, through FollowRuns
// with the hold tests the followers need, in the AVX2 form where the
// processor has it.
template <bool PeakHold, bool MeterHold>
void FollowRunsOn(const Algorithm::MultiChannelEnvelopeProc& peakFollower,
                  const Algorithm::MultiChannelEnvelopeProc& holdFollower, const SMeterRun* first,
                  const SMeterRun* second, int count)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (ProcessorHasAvx2())
    {
        FollowRunsAvx2<PeakHold, MeterHold>(peakFollower, holdFollower, first, second, count);
        return;
    }
#endif
    FollowRunsPlain<PeakHold, MeterHold>(peakFollower, holdFollower, first, second, count);
}

// Turns the two run-time hold counts into template arguments once per run, so that the sample loop
// carries no hold test it does not need. `second` may be null; otherwise both runs must have
// `count` samples.
void Follow(const Algorithm::MultiChannelEnvelopeProc& peakFollower,
            const Algorithm::MultiChannelEnvelopeProc& holdFollower, const SMeterRun* first,
            const SMeterRun* second, int count)
{
    // Hold counters start at 0 and never go negative, so with a count of 0 or below the test
    // `holdCounter < holdCount` can't succeed, and leaving it out gives the same levels.
    const bool peakHold = peakFollower.holdCount > 0;
    const bool meterHold = holdFollower.holdCount > 0;
    if (peakHold && meterHold)
        FollowRunsOn<true, true>(peakFollower, holdFollower, first, second, count);
    else if (peakHold)
        FollowRunsOn<true, false>(peakFollower, holdFollower, first, second, count);
    else if (meterHold)
        FollowRunsOn<false, true>(peakFollower, holdFollower, first, second, count);
    else
        FollowRunsOn<false, false>(peakFollower, holdFollower, first, second, count);
}

CParamValueToText* Whole()
{
    return new CParamValueToText("%.0f", false, "{value}");
}

// Built on the first call and shared by all meters. The positions are the indices that
// UpdateInputs and ApplyInputs read, and both ignore a set with fewer than 7 values, so order and
// count must change together with them.
const CParamInfoList& PeakMeterInputDescriptions()
{
    static const CParamInfoList params = []
    {
        CParamInfoList list;
        auto& v = list.GetVector();
        v.SetCount(7, true);
        v[0].CopyFrom(CParamInfo(2, 0.0, 1000.0, 0.0, "Attack", "ms", "", Whole()));
        v[1].CopyFrom(CParamInfo(2, 0.0, 500.0, 0.0, "Hold", "ms", "", Whole()));
        v[2].CopyFrom(CParamInfo(2, 0.0, 3000.0, 400.0, "Release", "ms", "", Whole()));
        v[3].CopyFrom(CParamInfo(2, 0.0, 3000.0, 1500.0, "Meter Hold", "ms", "", Whole()));
        v[4].CopyFrom(CParamInfo(2, 0.0, 60.0, 15.0, "Hold Reset Speed", "dB/s", "", Whole()));
        v[5].CopyFrom(
            CParamInfo(3, 0.0, 1.0, 0.0, "Clip Reset", nullptr, "Resets the Clip Memory when value changes"));
        v[6].CopyFrom(CParamInfo(3, 0.0, 1.0, 0.0, "Max Peak Reset", nullptr,
                                 "Resets the Max Value Memory when value changes"));
        return list;
    }();
    return params;
}

// Lays out four descriptions per channel in the order in which UpdateOutputValues writes the
// values: channel index 1 owns entries 4 to 7, named "Peak(2)" to "Clipped(2)".
void FillOutputDescriptions(CParamInfoList& list, const CPeakMeterSettings& settings)
{
    const int channels = std::max(settings.channelCount, 0);
    auto& v = list.GetVector();
    v.SetCount(4 * channels, true);
    const char* names[] = {"Peak", "Peak Hold", "Peak Max", "Clipped"};
    for (int c = 0; c < channels; ++c)
    {
        char name[4][64];
        for (int i = 0; i < 4; ++i)
        {
            if (channels == 1)
                std::snprintf(name[i], sizeof name[i], "%s", names[i]);
            else
                std::snprintf(name[i], sizeof name[i], "%s(%d)", names[i], c + 1);
        }
        const auto text = [] { return new CParamValueToText("%+.1f", false, "{value}"); };
        v[4 * c].CopyFrom(
            CParamInfo(2, settings.floor, settings.top, settings.floor, name[0], "dB", "", text()));
        v[4 * c + 1].CopyFrom(
            CParamInfo(2, settings.floor, settings.top, settings.floor, name[1], "dB", "", text()));
        // The maximum has an upper limit of its own, the same one UpdateOutputValues clamps it to.
        v[4 * c + 2].CopyFrom(
            CParamInfo(2, settings.floor, settings.maximumTop, settings.floor, name[2], "dB", "", text()));
        v[4 * c + 3].CopyFrom(
            CParamInfo(0, 0.0, 1.0, 0.0, name[3], nullptr, "", new CEnumToText("No Clip;Clip", 0, false)));
    }
}

// Level in dB, never below the floor.
double ToDecibels(double level, double floor)
{
    // A level of 0 has no finite logarithm and gives the floor directly. With a floor of -60, 0.5
    // gives about -6.02 and 0.0001, which is -80 dB, gives -60.
    return level > 0.0 ? std::max(20.0 * std::log10(level), floor) : floor;
}

} // namespace

// A negative channel count is treated as 0 throughout. The descriptions and the value vector are
// sized from the settings and not from the later input, so the parameter list stays the same when
// fewer channels arrive.
CPeakMeter::CPeakMeter(const CPeakMeterSettings& settings)
    : m_settings(settings), m_outputValues(4 * std::max(settings.channelCount, 0)),
      m_processInfo(std::max(settings.channelCount, 0), 0)
{
    SetInputParams(PeakMeterInputDescriptions());
    // Only one of the two lists is filled here; the two value getters later return m_outputValues
    // for the list that has entries.
    FillOutputDescriptions(settings.privateOutputs ? PrivateOutputParams() : OutputParams(), settings);
    for (int c = 0; c < std::max(settings.channelCount, 0); ++c)
        for (int i = 0; i < 3; ++i)
            m_outputValues.SetAt(4 * c + i, settings.floor);
}

// m_background and m_job are left out on purpose of the copied members: m_job holds a pointer to
// its filter, and its default initializer binds it to the new object instead of `other`.
CPeakMeter::CPeakMeter(const CPeakMeter& other)
    : CBaseCoreDSPFilter(other), m_settings(other.m_settings), m_measurement(other.m_measurement),
      m_outputValues(other.m_outputValues), m_processInfo(other.m_processInfo)
{
}

CPeakMeter::~CPeakMeter()
{
    // The job uses m_measurement and m_job, and m_job, declared last, is destroyed first. The
    // worker must be gone before any member is.
    m_background.StopWorker();
}

IFilter* CPeakMeter::Clone() const
{
    return new CPeakMeter(*this);
}

const IConstFilterProductInfo& CPeakMeter::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Peak Meter", "1.0", kBuiltInFilterCopyright,
                                         "Peak Level Meter", kCategoryNotSpecified);
    return info;
}

const Core::IConstValueVector<double>& CPeakMeter::GetOutputParamsValues() const
{
    return GetOutputParams().GetCount() > 0 ? m_outputValues : CBaseCoreDSPFilter::GetOutputParamsValues();
}

const Core::IConstValueVector<double>& CPeakMeter::GetPrivateOutputParamsValues() const
{
    return GetPrivateOutputParams().GetCount() > 0 ? m_outputValues
                                                   : CBaseCoreDSPFilter::GetPrivateOutputParamsValues();
}

// Works out the tail, then passes the inputs on, either straight to ApplyInputs or to the worker.
// A sample rate of 0, a short set or one without changes leaves the tail as it was.
void CPeakMeter::UpdateInputs(const IConstFilterProperties& inputs)
{
    const double rate = GetSampleRate();
    const Core::IConstValueVector<double>& values = inputs.GetParamsValues();
    if (rate != 0.0 && values.GetCount() >= 7 && FilterInputsHaveChanges(inputs))
    {
        // The tail is worked out here, on the audio thread, from the same
        // values the measurement uses.
        const double releaseLength = static_cast<int>(values.GetAt(2) * rate * 0.001);
        // Rounded to the nearest sample, while the meter hold below is truncated; ApplyInputs
        // converts both the same way.
        const int peakHold = static_cast<int>(values.GetAt(1) * rate * 0.001 + 0.5);
        const int meterHold = static_cast<int>(values.GetAt(3) * rate * 0.001);
        const double speed = values.GetAt(4);
        // Samples the indicator needs for 20 dB: at 15 dB/s and 48000 Hz about 64000. A speed of 0
        // never falls, so it adds no fall time to the tail.
        const double per20dB = speed != 0.0 ? static_cast<int>(1.0 / (speed * (0.05 / rate))) : 0.0;
        const double range = std::fabs(m_settings.top - m_settings.floor);
        const int holdFall = static_cast<int>(range * 0.05 * per20dB);
        // Counts 10 dB more than the shown range: for -60 to 0 dB and a release of 19200 samples,
        // 70 * 0.05 * 19200 = 67200.
        const int peakFall =
            static_cast<int>(std::fabs(m_settings.top - m_settings.floor + 10.0) * 0.05 * releaseLength);
        // Each indicator first holds and then falls, and the slower one decides. With the default
        // inputs at 48000 Hz that is the hold indicator, with about 192000 + 72000 samples, or 5.5
        // s; the cap is 480000.
        SetTailSize(
            std::min(std::max(peakFall + peakHold, holdFall + meterHold), static_cast<int>(10.0 * rate)));
    }

    // With a worker the followers may be in use at this moment, so the inputs are only posted, and
    // the worker is triggered only if PostInputs reports true.
    if (!m_background.HasWorker())
        ApplyInputs(inputs);
    else if (m_background.PostInputs(inputs))
        m_background.GetWorker()->Trigger();
}

// Runs on the audio thread without a worker and inside the job with one. It changes coefficients
// and clears memories but leaves the current levels alone, so a display continues from where it
// stands.
void CPeakMeter::ApplyInputs(const IConstFilterProperties& changes)
{
    const double rate = GetSampleRate();
    const Core::IConstValueVector<double>& values = changes.GetParamsValues();
    if (rate == 0.0 || values.GetCount() < 7 || !FilterInputsHaveChanges(changes))
        return;
    SMeasurement& m = m_measurement;
    m.peak.SetTimes(values.GetAt(0) * rate * 0.001, static_cast<int>(values.GetAt(1) * rate * 0.001 + 0.5),
                    values.GetAt(2) * rate * 0.001);

    // The hold indicator falls by "Hold Reset Speed" dB per second.
    const double speed = values.GetAt(4);
    // The fall per sample in units of 20 dB, the unit of the one-pole factors: multiplying the
    // level by 10^(-perSample) for 1 / perSample samples brings it down to a tenth.
    const double perSample = speed * (0.05 / rate);
    m.hold.holdCount = static_cast<int>(values.GetAt(3) * rate * 0.001);
    // Zero makes the indicator jump to a higher peak level at once.
    m.hold.attackCoefficient = 0.0;
    // At speed 0 the factor 1 keeps the level unchanged, so the indicator stays until a higher
    // level or a reset of the followers.
    m.hold.releaseCoefficient = speed != 0.0 ? std::exp(-2.302585092994046 * perSample) : 1.0;
    m.hold.releaseLength = speed != 0.0 ? static_cast<int>(1.0 / perSample) : 0;

    const bool clipReset = values.GetAt(5) > 0.5;
    // Compares with the last value seen, so a steady 1 clears once and not at every input change.
    // The memory starts as false, so a first value of 1 counts as a change.
    if (clipReset != m.clipResetMemory)
    {
        m.clipResetMemory = clipReset;
        for (Algorithm::SEnvelopeChannelState& state : m.peak.channels)
            state.overload = false;
    }
    const bool maxReset = values.GetAt(6) > 0.5;
    if (maxReset != m.maxResetMemory)
    {
        m.maxResetMemory = maxReset;
        // The peak levels are not cleared, so the next measured run starts the maximum again from
        // the level the follower still has.
        std::fill(m.maximum.begin(), m.maximum.end(), 0.0);
    }
}

// Advances the followers, maxima and clip flags by one block. Nothing is published until
// WriteSnapshot.
void CPeakMeter::Measure(const IConstAudioStreams& inputs, int sampleCount)
{
    if (sampleCount <= 0)
        return;
    SMeasurement& m = m_measurement;
    // The floor as a linear level, for comparison with the followers: -60 dB gives 0.001.
    const double floor = std::pow(10.0, 0.05 * m_settings.floor);
    const int channels = std::min(m.peak.GetChannelCount(), inputs.GetCount());
    // Channels of equal run length go through in pairs.
    SMeterRun pending{};
    // -1 means that no channel is waiting for a partner.
    int pendingCount = -1;
    for (int c = 0; c < channels; ++c)
    {
        const auto i = static_cast<std::size_t>(c);
        Algorithm::SEnvelopeChannelState& peak = m.peak.channels[i];
        Algorithm::SEnvelopeChannelState& hold = m.hold.channels[i];
        const IAudioStream& stream = inputs.GetAt(c);
        // A silent channel whose display already rests at the floor costs nothing.
        if (stream.IsSilent() && peak.level <= floor && hold.level <= floor)
            continue;
        const float* samples = stream.IsSilent() ? nullptr : stream.GetConstBuffer();
        // A silent channel runs over the whole block so that its levels go on falling; one with
        // samples stops at the end of its stream.
        const int count = samples != nullptr ? std::min(sampleCount, stream.GetSamplesCount()) : sampleCount;
        const SMeterRun run{&peak, &hold, &m.maximum[i], samples, stream.GetStride()};
        // With lengths 512, 512, 256, 512 the first two go as a pair, the third waits and then
        // runs alone when the fourth differs, and the fourth runs alone after the loop.
        if (count == pendingCount)
        {
            Follow(m.peak, m.hold, &pending, &run, count);
            pendingCount = -1;
            continue;
        }
        if (pendingCount >= 0)
            Follow(m.peak, m.hold, &pending, nullptr, pendingCount);
        pending = run;
        pendingCount = count;
    }
    if (pendingCount >= 0)
        Follow(m.peak, m.hold, &pending, nullptr, pendingCount);
}

// `half` is the index of the half's first entry, not a number of 0 or 1: with 4 channels it is 0
// or 4.
void CPeakMeter::WriteSnapshot(int half)
{
    SMeasurement& m = m_measurement;
    for (int c = 0, n = m.peak.GetChannelCount(); c < n; ++c)
    {
        const auto i = static_cast<std::size_t>(c);
        // The braces fill SSnapshotEntry in its declared order, in which the maximum comes before
        // the hold level.
        m.snapshot[static_cast<std::size_t>(half) + i] = {
            m.peak.channels[i].level, m.maximum[i], m.hold.channels[i].level, m.peak.channels[i].overload};
    }
}

// Touches only levels and hold counters, so maxima and clip flags outlive a reset.
void CPeakMeter::ClearFollowers()
{
    m_measurement.peak.ClearLevels();
    m_measurement.hold.ClearLevels();
}

void CPeakMeter::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    // The job reads and writes the vectors resized below, so it must have ended first.
    m_background.StopWorker();
    SMeasurement& m = m_measurement;
    const int channels = GetInputChannelCount();
    const int oldChannels = m.peak.GetChannelCount();

    // The snapshot is rebuilt empty, so the visible clip flags are saved here and put back
    // afterwards; otherwise they would vanish from the display until the next measurement.
    std::vector<bool> clipped(static_cast<std::size_t>(channels), false);
    for (int c = 0; c < std::min(channels, oldChannels); ++c)
        clipped[static_cast<std::size_t>(c)] =
            m.snapshot[static_cast<std::size_t>(m.currentHalf + c)].clipped;

    m.peak.SetChannelCount(channels);
    m.hold.SetChannelCount(channels);
    m.maximum.resize(static_cast<std::size_t>(channels), 0.0);
    m.maximum.shrink_to_fit();
    m.snapshot.assign(2 * static_cast<std::size_t>(channels), SSnapshotEntry());
    m.snapshot.shrink_to_fit();
    // The offset of the second half equals the channel count, so it has to move with it: going
    // from 4 to 6 channels turns 4 into 6.
    if (m.currentHalf != 0)
        m.currentHalf = channels;
    for (int c = 0; c < channels; ++c)
        m.snapshot[static_cast<std::size_t>(m.currentHalf + c)].clipped =
            clipped[static_cast<std::size_t>(c)];

    // UpdateOutputValues writes only channels that have followers. Outputs declared for further
    // channels would keep their last values, so they are set to rest here.
    for (int c = channels; c < m_outputValues.GetCount() / 4; ++c)
    {
        for (int i = 0; i < 3; ++i)
            m_outputValues.SetAt(4 * c + i, m_settings.floor);
        m_outputValues.SetAt(4 * c + 3, 0.0);
    }

    if (channels >= kBackgroundChannels)
    {
        m_background.Configure(channels, GetMaxBlockSize(), 2);
        m_background.BindFilter(*this);
        // Started last, once all storage has its final size, because from here on the measurement
        // belongs to the job.
        m_background.StartWorker(&m_job, nullptr);
    }
    else
        m_background.Configure(0, GetMaxBlockSize(), 2);
}

void CPeakMeter::OnResetState()
{
    // The worker may be in the middle of Measure, so the clearing is left to its next run.
    if (m_background.HasWorker())
        m_background.RequestReset();
    else
        ClearFollowers();
}

void CPeakMeter::ProcessBlock(CAudioBlock& block)
{
    if (block.inputs == nullptr || block.outputs == nullptr ||
        block.inputs->GetCount() < GetInputChannelCount())
        return;
    bool handedOver = false;
    if (block.variations != nullptr)
    {
        // Start values go first and end values second, so the end values are in force for the
        // whole block, and a reset switch that flips between the two is noticed.
        for (const IConstFilterProperties* state :
             {block.variations->GetStartValues(), block.variations->GetEndValues()})
        {
            if (state == nullptr)
                continue;
            if (m_background.HasWorker())
                handedOver = m_background.PostInputs(*state) || handedOver;
            else
                ApplyInputs(*state);
        }
    }

    // Such a block is not measured, but its input changes have already been passed on above.
    if (m_settings.measureOnRequest && block.request == 0)
        OnResetState();
    else if (m_background.HasWorker())
        handedOver = m_background.PushBlock(block) || handedOver;
    else
    {
        // Without a worker there is no concurrent writer, so the current half is overwritten in
        // place and no lock is taken.
        Measure(*block.inputs, block.sampleCount);
        WriteSnapshot(m_measurement.currentHalf);
    }
    // Triggered once, after both inputs and block are handed over, so that one run can find them
    // together.
    if (handedOver)
        m_background.GetWorker()->Trigger();
}

void CPeakMeter::BackgroundJob()
{
    m_background.TakeInputs(0);
    // The reset comes before Measure, so the block taken in this run already builds on cleared
    // followers.
    if (m_background.TakenResetRequest())
        ClearFollowers();
    ApplyInputs(m_background.GetWorkSnapshot());
    // Has to follow ApplyInputs, which ignores a set without changes.
    m_background.ClearTakenChanges();
    const CBackgroundAudioBlock& work = m_background.GetWorkBlock();
    Measure(work.streams, work.sampleCount);

    SMeasurement& m = m_measurement;
    const int other = m.currentHalf == 0 ? m.peak.GetChannelCount() : 0;
    // Written without the lock, since readers look only at the current half.
    WriteSnapshot(other);
    // Guards just the switch of halves. It waits for a reader still busy with the old half, which
    // the next run will overwrite.
    Core::CLockGuard lock(m_background.GetResultsLock());
    m.currentHalf = other;
}

bool CPeakMeter::UpdateOutputValues()
{
    const bool background = m_background.HasWorker();
    // Held for the whole loop, so that all channels come from the same snapshot and the half can't
    // be switched midway.
    if (background)
        m_background.GetResultsLock().Lock();
    const SMeasurement& m = m_measurement;
    const double floor = m_settings.floor;
    const int channels = std::min(m.peak.GetChannelCount(), m_outputValues.GetCount() / 4);
    for (int c = 0; c < channels; ++c)
    {
        const SSnapshotEntry& e = m.snapshot[static_cast<std::size_t>(m.currentHalf + c)];
        // Limits to the top first and the floor last: a level of 2.0 is about +6.02 dB and shows
        // as 0 with a top of 0.
        m_outputValues.SetAt(4 * c, std::max(std::min(ToDecibels(e.level, floor), m_settings.top), floor));
        m_outputValues.SetAt(4 * c + 1,
                             std::max(std::min(ToDecibels(e.holdLevel, floor), m_settings.top), floor));
        m_outputValues.SetAt(4 * c + 2,
                             std::max(std::min(ToDecibels(e.maximum, floor), m_settings.maximumTop), floor));
        m_outputValues.SetAt(4 * c + 3, e.clipped ? 1.0 : 0.0);
    }
    if (background)
        m_background.GetResultsLock().Unlock();
    return true;
}

} // namespace Orvel::Audio::DSP::Filters
