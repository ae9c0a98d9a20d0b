#include "dsp/analysis/SpectrumAnalyzer.h"

#include "core/threads/CriticalSection.h"
#include "core/base/NumericCast.h"
#include "core/base/Random.h"
#include "datamodel/processing/IOConfigurationFunctions.h"
#include "dsp/runtime/WorkerTask.h"
#include "dsp/tables/FunctionMTRefCountProxy.h"
#include "math/functions/ConstantFunction.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvel::Audio::DSP::Filters
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using Math::CFunctionMTRefCountProxy;

namespace
{

constexpr double kInverse44100 = 2.2675736961451248e-05;
// Level of bins below the thresholds, and of every curve without data.
constexpr double kFloorLevelDb = -200.0;
// The highest frequency the tables cover.
constexpr double kTableMaxFrequency = 22000.0;
constexpr int kInstantCurve = 0;
constexpr int kMaxCurve = 1;

const CParamInfoList& InputDescriptions()
{
    static const CParamInfoList params = []
    {
        CParamInfoList list;
        auto& v = list.GetVector();
        v.SetCount(CSpectrumAnalyzer::kParamCount, true);
        v[0].CopyFrom(CParamInfo(1, 1.0, 10.0, 7.0, "Precision", "",
                                 "Precision of the audio to frequencies transform."));
        v[1].CopyFrom(CParamInfo(2, 0.0, 200.0, 100.0, "Speed", "%"));
        v[2].CopyFrom(CParamInfo(2, 0.0, 5000.0, 0.0, "Attack", "ms"));
        v[3].CopyFrom(CParamInfo(2, 0.0, 5000.0, 300.0, "Release", "ms"));
        v[4].CopyFrom(CParamInfo(2, 0.0, 60.0, 0.0, "Peak Reset", "dB/s"));
        v[5].CopyFrom(CParamInfo(2, -120.0, 0.0, -120.0, "Abs Threshold", "dB"));
        v[6].CopyFrom(CParamInfo(2, 0.0, 100.0, 0.0, "Rel Threshold", "%"));
        return list;
    }();
    return params;
}

// The value of parameter `index`, its default when absent, clamped to its range.
double ParamValue(const Core::IConstValueVector<double>& values, int index)
{
    const DataModel::Objects::IConstParamInfo& info = InputDescriptions().GetAt(index);
    const double value = index < values.GetCount() ? values.GetAt(index) : info.GetDefault();
    if (std::isnan(value))
        return info.GetDefault();
    return std::clamp(value, info.GetMin(), info.GetMax());
}

CCurveInfoList MakeCurveDescriptions(const CSpectrumAnalyzerSettings& settings, bool merged)
{
    const CParamInfo gain(2, settings.floorDb, 0.0, settings.floorDb, "Gain", "dB");
    const CParamInfo instantX(2, settings.minFrequency, settings.maxFrequency, settings.minFrequency,
                              "Frequency", "Hz");
    const CParamInfo maxX(2, 10.0, 22000.0, 10.0, "Frequency", "Hz");
    CCurveInfoList list;
    auto& v = list.GetVector();
    if (merged)
    {
        v.SetCount(2, true);
        v[0].CopyFrom(CCurveInfo("Instant Spectrum", nullptr, instantX, gain, nullptr));
        v[1].CopyFrom(CCurveInfo("Max Spectrum", nullptr, maxX, gain, nullptr));
        return list;
    }
    v.SetCount(2 * settings.channels, true);
    for (int c = 0; c < settings.channels; ++c)
    {
        const std::string suffix = "(" + std::to_string(c + 1) + ")";
        v[2 * c].CopyFrom(
            CCurveInfo(("Instant Spectrum" + suffix).c_str(), nullptr, instantX, gain, nullptr));
        v[2 * c + 1].CopyFrom(CCurveInfo(("Max Spectrum" + suffix).c_str(), nullptr, maxX, gain, nullptr));
    }
    return list;
}

} // namespace

// CSpectrumCurveRecycler -----------------------------------------------------------

CFunctionMTRefCountProxy* CSpectrumCurveRecycler::Publish(const CTableFunction& table)
{
    if (m_spare != nullptr)
    {
        if (auto* reused = dynamic_cast<CTableFunction*>(m_spare->GetExclusiveFunction()))
        {
            // Same size as before in the steady state, so the points are copied without allocating.
            reused->GetTable() = table.GetTable();
            return m_spare.release();
        }
        // A reader still holds it: it is freed by whoever lets go last.
        m_spare.reset();
    }
    return new CFunctionMTRefCountProxy(table.Clone());
}

void CSpectrumCurveRecycler::TakeBack(CFunctionMTRefCountProxy* curve)
{
    if (curve != nullptr)
        m_spare.reset(curve);
}

// CSpectrumAnalyzer ----------------------------------------------------------------

const Math::IFunction& CSpectrumAnalyzer::GetEmptyCurve()
{
    static const Math::CConstantFunction empty(kFloorLevelDb);
    return empty;
}

// Construction --------------------------------------------------------------------

CSpectrumAnalyzer::CSpectrumAnalyzer(const CSpectrumAnalyzerSettings& settings)
    : m_settings(settings), m_processInfo(MakeInputOnlyProcessInfo(std::max(settings.channels, 0)))
{
    m_settings.channels = std::max(settings.channels, 0);
    m_mergeChannels = settings.mergeChannels && m_settings.channels != 1;
    m_randomPhase = settings.framePhase < 0.0;
    SetInputParams(InputDescriptions());
    SetOutputCurves(MakeCurveDescriptions(m_settings, m_mergeChannels || m_settings.channels == 1));
    m_analyzers.resize(m_mergeChannels ? 1 : static_cast<std::size_t>(std::max(m_settings.channels, 1)));
    PrepareAnalyzers(0);
    const int curves = 2 * std::max(m_settings.channels, 1);
    m_curveValues.GetVector().SetCount(curves, true);
    m_curvesChanged.GetVector().SetCount(curves, true);
    for (int i = 0; i < curves; ++i)
        m_curveValues.GetVector()[i] = &GetEmptyCurve();
    m_dropped.assign(static_cast<std::size_t>(curves), nullptr);
    m_helper.ReserveDeferredReleases(128);
}

CSpectrumAnalyzer::CSpectrumAnalyzer(const CSpectrumAnalyzer& other)
    : CBaseCoreDSPFilter(other), m_settings(other.m_settings), m_mergeChannels(other.m_mergeChannels),
      m_randomPhase(other.m_randomPhase), m_mergeScale(other.m_mergeScale),
      m_processInfo(other.m_processInfo), m_analyzers(other.m_analyzers.size()), m_tail(other.m_tail.load())
{
    // Fresh analyzers, not copies: the original's job may be writing its own
    // while it is cloned, and the clone's job sets its analyzers up from its
    // inputs at its first run anyway.
    PrepareAnalyzers(0);
    const int curves = other.m_curveValues.GetCount();
    m_curveValues.GetVector().SetCount(curves, true);
    m_curvesChanged.GetVector().SetCount(curves, true);
    for (int i = 0; i < curves; ++i)
        m_curveValues.GetVector()[i] = &GetEmptyCurve();
    m_dropped.assign(static_cast<std::size_t>(curves), nullptr);
    m_helper.ReserveDeferredReleases(128);
}

CSpectrumAnalyzer::~CSpectrumAnalyzer()
{
    m_helper.StopWorker();
    DeletePendingCurves();
    for (int i = 0; i < m_curveValues.GetCount(); ++i)
        SetCurveValue(i, &GetEmptyCurve());
    m_helper.RunDeferredReleases();
    for (const Math::IFunction* dropped : m_dropped)
        delete dropped;
}

void CSpectrumAnalyzer::PrepareAnalyzers(std::size_t first)
{
    if (first == 0)
    {
        if (m_randomPhase)
        {
            Core::RandomGenerator generator;
            Core::InitRandomGenerator(generator);
            m_phase = Core::RandomFloat(generator, 0.0f, 1.0f);
        }
        else
            m_phase = std::min(m_settings.framePhase, 1.0);
    }
    for (std::size_t i = first; i < m_analyzers.size(); ++i)
    {
        m_analyzers[i].SetPhase(m_phase);
        m_analyzers[i].SetFloorLevelDb(kFloorLevelDb);
    }
}

IFilter* CSpectrumAnalyzer::Clone() const
{
    return new CSpectrumAnalyzer(*this);
}

const IConstFilterProductInfo& CSpectrumAnalyzer::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Spectrum Analyzer", "1.0",
                                         kBuiltInFilterCopyright, "Spectrum Analyzer", kCategoryNotSpecified);
    return info;
}

void CSpectrumAnalyzer::DeletePendingCurves()
{
    for (auto* pending : {&m_pendingInstant, &m_pendingMax})
        for (CFunctionMTRefCountProxy*& curve : *pending)
        {
            delete curve;
            curve = nullptr;
        }
    m_curvesPublished = false;
}

// Sets output curve `index`, under the results lock. The previous curve goes
// back to the job, which reuses or releases it, since a reader may still be
// using it; true when it went to the deferred releases (the job must run).
bool CSpectrumAnalyzer::SetCurveValue(int index, const Math::IFunction* curve)
{
    const Math::IFunction*& slot = m_curveValues.GetVector()[index];
    const Math::IFunction* previous = slot;
    slot = curve;
    if (previous == &GetEmptyCurve() || previous == curve)
        return false;
    const Math::IFunction*& dropped = m_dropped[static_cast<std::size_t>(index)];
    if (dropped == nullptr)
    {
        dropped = previous;
        return false;
    }
    m_helper.DeferRelease(const_cast<Math::IFunction*>(previous));
    return true;
}

// Set-up --------------------------------------------------------------------------

void CSpectrumAnalyzer::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    m_helper.StopWorker();
    // The base stored the new rate before this hook; the job reads its own copy.
    m_analysisRate = GetSampleRate();
    const int inputs = GetInputChannelCount();
    if (m_mergeChannels)
        m_mergeScale = inputs > 0 ? 1.0f / static_cast<float>(inputs) : 1.0f;
    else
    {
        const std::size_t before = m_analyzers.size();
        m_analyzers.resize(static_cast<std::size_t>(std::max(inputs, 0)));
        if (m_analyzers.size() > before)
            PrepareAnalyzers(before);
    }
    m_helper.Configure(inputs, GetMaxBlockSize(), 2);
    m_helper.BindFilter(*this);
    m_helper.RunDeferredReleases();
    DeletePendingCurves();
    m_pendingInstant.assign(m_analyzers.size(), nullptr);
    m_pendingMax.assign(m_analyzers.size(), nullptr);
    m_recyclers.resize(std::max(m_dropped.size(), 2 * m_analyzers.size()));
    m_takenBack.assign(m_dropped.size(), nullptr);
    m_skippedSilence.store(0);
    m_settingsStale = true;
    m_helper.StartWorker(&m_job, nullptr);
}

void CSpectrumAnalyzer::OnResetState()
{
    m_helper.RequestReset();
}

void CSpectrumAnalyzer::UpdateInputs(const IConstFilterProperties& inputs)
{
    if (m_helper.PostInputs(inputs) && m_helper.HasWorker())
        m_helper.GetWorker()->Trigger();
}

// Audio thread --------------------------------------------------------------------

void CSpectrumAnalyzer::OnSilenceSkipped(int sampleCount)
{
    // Counted for the job, which advances its frames without transforms; it is not woken for it.
    if (sampleCount > 0)
        m_skippedSilence.fetch_add(sampleCount, std::memory_order_relaxed);
}

void CSpectrumAnalyzer::ProcessBlock(CAudioBlock& block)
{
    if (block.inputs != nullptr && !m_mergeChannels &&
        block.inputs->GetCount() < static_cast<int>(m_analyzers.size()))
        return;
    bool changed = false;
    if (block.variations != nullptr)
        for (const IConstFilterProperties* state :
             {block.variations->GetStartValues(), block.variations->GetEndValues()})
            if (state != nullptr)
                changed = m_helper.PostInputs(*state) || changed;
    if (m_settings.analyseOnRequest && block.request == 0)
        changed = m_helper.RequestReset() || changed;
    else
        changed = m_helper.PushBlock(block) || changed;
    if (changed && m_helper.HasWorker())
        m_helper.GetWorker()->Trigger();
}

// The job -------------------------------------------------------------------------

bool CSpectrumAnalyzer::ReadAnalysisSettings(const Core::IConstValueVector<double>& values, double sampleRate,
                                             CSpectrumAnalysisSettings& out)
{
    if (sampleRate == 0.0 || !std::isfinite(sampleRate) || sampleRate < 0.0)
        return false;
    const int precision = Core::SaturatingCast<int>(ParamValue(values, kPrecision));
    const double size = std::ldexp(1.0, precision + 4) * sampleRate * kInverse44100 + 0.5;
    out.fftSize = std::max(RoundToNearestPowerOfTwo(Core::SaturatingCast<int>(size)), 2);
    out.attackSamples = Core::SaturatingCast<int>(ParamValue(values, kAttack) * 0.001 * sampleRate);
    out.releaseSamples = Core::SaturatingCast<int>(ParamValue(values, kRelease) * 0.001 * sampleRate);
    const double speed = ParamValue(values, kSpeed);
    out.frameCount = Core::SaturatingCast<int>(
        std::max(out.fftSize * (1.0 + speed * 19.0 * 0.005) / sampleRate, 1.0) + 0.5);
    out.peakDecay = ParamValue(values, kPeakReset) / sampleRate;
    out.absThreshold = ParamValue(values, kAbsThreshold);
    out.relThreshold = ParamValue(values, kRelThreshold) * 0.01;
    return true;
}

void CSpectrumAnalyzer::AnalysisJob()
{
    m_helper.TakeInputs(0);
    if (m_helper.TakenResetRequest())
        for (CAnalyzer& analyzer : m_analyzers)
            analyzer.Reset();

    const CFilterProperties& inputs = m_helper.GetWorkSnapshot();
    CSpectrumAnalysisSettings settings;
    const double rate = m_analysisRate;
    if ((m_settingsStale || FilterInputsHaveChanges(inputs)) &&
        ReadAnalysisSettings(inputs.GetParamsValues(), rate, settings))
    {
        m_settingsStale = false;
        const double absPower = std::pow(10.0, settings.absThreshold / 10.0);
        for (CAnalyzer& analyzer : m_analyzers)
        {
            analyzer.Configure(rate, settings.fftSize, settings.attackSamples, settings.releaseSamples,
                               settings.frameCount, kTableMaxFrequency);
            analyzer.SetThresholds(absPower, settings.relThreshold, settings.peakDecay);
        }
        if (!m_analyzers.empty())
        {
            const CAnalyzer& first = m_analyzers.front();
            const double floor = std::fabs(first.GetFloorLevelDb());
            const int release = Core::SaturatingCast<int>(floor * first.GetReleaseSamples() * 0.05);
            const double decay = first.GetPeakDecayPerSample();
            const int fall = decay > 1e-5 ? Core::SaturatingCast<int>(floor / decay) : 0;
            const long long tail = static_cast<long long>(std::max(release, fall)) + 2LL * first.GetFFTSize();
            m_tail.store(static_cast<std::int32_t>(std::min<long long>(tail, INT32_MAX)),
                         std::memory_order_relaxed);
        }
    }
    m_helper.ClearTakenChanges();

    const CBackgroundAudioBlock& work = m_helper.GetWorkBlock();
    const int n = work.sampleCount;
    const auto& streams = work.streams.GetVector();
    if (n > 0 && streams.GetCount() > 0)
    {
        if (m_mergeChannels)
        {
            m_mergeBuffer.assign(static_cast<std::size_t>(n), 0.0f);
            for (int c = 0; c < streams.GetCount(); ++c)
            {
                const float* x = streams[c].GetConstBuffer();
                const int stride = streams[c].GetStride();
                for (int k = 0; k < n && x != nullptr; ++k)
                    m_mergeBuffer[static_cast<std::size_t>(k)] += x[static_cast<std::ptrdiff_t>(k) * stride];
            }
            for (float& x : m_mergeBuffer)
                x *= m_mergeScale;
            if (!m_analyzers.empty())
                m_analyzers.front().PushSamples(m_mergeBuffer.data(), n, 1);
        }
        else
        {
            const int count = std::min(static_cast<int>(m_analyzers.size()), streams.GetCount());
            for (int i = 0; i < count; ++i)
                if (const float* x = streams[i].GetConstBuffer())
                    m_analyzers[static_cast<std::size_t>(i)].PushSamples(x, n, streams[i].GetStride());
        }
    }
    const std::int64_t silence = m_skippedSilence.exchange(0, std::memory_order_relaxed);
    if (silence > 0)
        for (CAnalyzer& analyzer : m_analyzers)
            analyzer.AdvanceSilence(silence);

    TakeBackDroppedCurves();
    for (std::size_t i = 0; i < m_analyzers.size(); ++i)
        if (m_analyzers[i].ComputeCurves())
            PublishCurves(i);
    m_helper.RunDeferredReleases();
}

void CSpectrumAnalyzer::TakeBackDroppedCurves()
{
    {
        Core::CLockGuard lock(m_helper.GetResultsLock());
        std::copy(m_dropped.begin(), m_dropped.end(), m_takenBack.begin());
        std::fill(m_dropped.begin(), m_dropped.end(), nullptr);
    }
    for (std::size_t slot = 0; slot < m_takenBack.size(); ++slot)
    {
        // Every curve the outputs show, other than the empty one, was made by a recycler.
        auto* curve =
            dynamic_cast<CFunctionMTRefCountProxy*>(const_cast<Math::IFunction*>(m_takenBack[slot]));
        if (curve != nullptr)
            m_recyclers[slot].TakeBack(curve);
        else
            delete m_takenBack[slot];
        m_takenBack[slot] = nullptr;
    }
}

void CSpectrumAnalyzer::PublishCurves(std::size_t i)
{
    CSpectrumCurveRecycler& instantRecycler = m_recyclers[2 * i];
    CSpectrumCurveRecycler& maxRecycler = m_recyclers[2 * i + 1];
    CFunctionMTRefCountProxy* instant = instantRecycler.Publish(m_analyzers[i].GetInstantCurve());
    CFunctionMTRefCountProxy* maximum = maxRecycler.Publish(m_analyzers[i].GetMaxCurve());
    {
        Core::CLockGuard lock(m_helper.GetResultsLock());
        std::swap(m_pendingInstant[i], instant);
        std::swap(m_pendingMax[i], maximum);
        m_curvesPublished = true;
    }
    // Replaced before anyone saw them: their storage serves the next publication.
    instantRecycler.TakeBack(instant);
    maxRecycler.TakeBack(maximum);
}

// Outputs -------------------------------------------------------------------------

bool CSpectrumAnalyzer::UpdateOutputObjects()
{
    bool published = false;
    bool released = false;
    {
        Core::CLockGuard lock(m_helper.GetResultsLock());
        published = m_curvesPublished;
        if (m_curvesPublished)
        {
            for (std::size_t i = 0; i < m_pendingInstant.size(); ++i)
            {
                const int at = 2 * static_cast<int>(i);
                for (int which : {kInstantCurve, kMaxCurve})
                {
                    CFunctionMTRefCountProxy*& pending =
                        which == kInstantCurve ? m_pendingInstant[i] : m_pendingMax[i];
                    if (pending == nullptr || at + which >= m_curveValues.GetCount())
                        continue;
                    released = SetCurveValue(at + which, pending) || released;
                    pending = nullptr;
                    m_curvesChanged.GetVector()[at + which].SetDirty();
                }
            }
            m_curvesPublished = false;
        }
        if (!m_mergeChannels)
        {
            const int inputs = GetIOConfiguration(m_processInfo, -1).GetInputs().GetCount();
            for (int c = static_cast<int>(m_analyzers.size()); c < inputs; ++c)
                for (int which : {kInstantCurve, kMaxCurve})
                {
                    const int at = 2 * c + which;
                    if (at >= m_curveValues.GetCount() || &m_curveValues.GetAt(at) == &GetEmptyCurve())
                        continue;
                    released = SetCurveValue(at, &GetEmptyCurve()) || released;
                    m_curvesChanged.GetVector()[at].SetDirty();
                }
        }
    }
    // The job frees what was dropped.
    if (released && m_helper.HasWorker())
        m_helper.GetWorker()->Trigger();
    return published;
}

} // namespace Orvel::Audio::DSP::Filters
