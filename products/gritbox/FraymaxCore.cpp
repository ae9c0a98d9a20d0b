/*
 * Shapes audio with an adjustable transfer curve whose strength follows the level of a side chain.
 * Parameter values are converted into row 0 of a control table, from which UpdateControls sets up
 * the envelope, curves, bounds, gain and phase shifter; the further rows hold per-sample steps
 * that move row 0 along. Each frame's side chain gives a shape mix, then every output channel
 * passes the shifter, the shaper, the sample-rate reducer and the output gain, and is blended with
 * the dry signal. Histograms and a waveform gather values on the way, and UpdateOutputObjects
 * copies them to the curves shown outside.
 */
#include "products/gritbox/FraymaxCore.h"

#include "datamodel/description/FilterProductInfo.h"
#include "dsp/runtime/FlushTiny.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Orvel::PluginsFilters
{

namespace
{

using Audio::DSP::CBusInfo;
using Audio::DSP::CIOConfiguration;

constexpr double kTwoPi = 6.283185307179586;
// The phase shifter's largest order ("Shift Amount" at its maximum).
constexpr int kMaxShiftOrder = 100;
// Seconds of audio shown by the waveform and counted by the histograms.
constexpr double kDisplaySeconds = 0.2;

// `channels` main inputs followed by `channels` side-chain inputs, `channels` outputs.
CIOConfiguration MakeConfiguration(int channels, const char* name)
{
    // For two channels this makes 4 inputs, 0 and 1 main and 2 and 3 side chain, with 2 outputs.
    const CBusInfo buses[2] = {CBusInfo(channels, nullptr), CBusInfo(channels, "Side Chain")};
    return CIOConfiguration(2 * channels, channels, name, nullptr, nullptr, 2, 0, buses, nullptr);
}

// The quantisation scale for a bit depth: 1 << (bits - 1) in a 32-bit
// integer, so that 32 bits wraps to -2^31, which the transfer function reads
// as "no quantisation".
float QuantisationScale(double bitDepth)
{
    // 16 bits give 32768 and 1 bit gives 1. The clamp comes before the shift, because shifting a
    // 32-bit value by 32 or more is undefined.
    const int bits = std::clamp(static_cast<int>(bitDepth + 0.5), 1, 32);
    return static_cast<float>(static_cast<std::int32_t>(std::uint32_t{1} << (bits - 1)));
}

// Adds a half and truncates, which rounds to nearest for values that are not negative: 2.999 gives
// 3, not 2.
int RoundedCount(double value)
{
    return static_cast<int>(value + 0.5);
}

} // namespace

CProcessInfo MakeFraymaxProcessInfo(int channels)
{
    CProcessInfo info;
    // Assigns only the configuration part of the info; the alternatives are filled separately
    // below.
    static_cast<CIOConfiguration&>(info) = MakeConfiguration(channels, "Main");
    if (channels > 1)
    {
        // One alternative for each width from 1 up to the full one, so a stereo core also offers
        // mono with a mono side chain.
        auto& alternatives = info.GetAlternatives().GetVector();
        alternatives.SetCount(channels, true);
        for (int k = 1; k <= channels; ++k)
            alternatives[k - 1] = MakeConfiguration(k, nullptr);
    }
    return info;
}

// Negative channel counts are treated as 0 in every size. The sample rate is not known yet, so
// what depends on it waits for OnIOConfigurationChanged.
CFraymaxCore::CFraymaxCore(int channels)
    : m_processInfo(MakeFraymaxProcessInfo(std::max(channels, 0))),
      m_frames(2 * std::max(channels, 0), std::max(channels, 0), 0),
      m_shifter(std::max(channels, 0), kMaxShiftOrder), m_wet(std::max(channels, 0)),
      m_dry(std::max(channels, 0)), m_reducers(static_cast<std::size_t>(std::max(channels, 0)))
{
    SetInputParams(InputParamDescriptions());
    SetPrivateOutputParams(PrivateOutputDescriptions());
    SetOutputCurves(OutputCurveDescriptions());
    m_sideChainStart = std::max(channels, 0) / 2;
    m_frames.SetChunkFrames(kChunkFrames);
    // Each channel keeps two runs of one chunk, its shifted input and then its shaped output.
    m_measured.resize(static_cast<std::size_t>(2 * std::max(channels, 0) * kChunkFrames));

    // Row 0 starts on the defaults, so that the core passes its input through
    // even before its owner pushes a first value set.
    const auto& params = InputParamDescriptions();
    double defaults[kParamCount];
    for (int i = 0; i < kParamCount; ++i)
        defaults[i] = params.GetAt(i).GetDefault();
    CDynamicParamsValues defaultValues(kParamCount, defaults);
    ConvertRow(defaultValues, m_control[0], false);
    // OnInputParamsChanged compares the new shape mix with this one, so it must start on the
    // default and not on an arbitrary value.
    m_shapeMix = m_control[0][kShapeMix];

    for (Math::CValueHistogram* histogram : {&m_inputHistogram, &m_outputHistogram})
    {
        histogram->SetCount(kHistogramBins);
        histogram->SetRange(-1.0, 1.0);
        histogram->Clear();
    }
    m_curvesChanged.GetVector().SetCount(kCurveCount, true);
    // The curve list holds pointers to members of this object, so they are set here and again in
    // the copy constructor.
    BindCurves();
}

// Carries over the settings and the running state of envelope, shifter, filters and displays. The
// curve pointers are not taken over: they would lead into the other object and dangle once it is
// gone.
CFraymaxCore::CFraymaxCore(const CFraymaxCore& other)
    : CBaseCoreDSPFilter(other), m_processInfo(other.m_processInfo), m_frames(other.m_frames),
      m_rampOrders(other.m_rampOrders), m_msToSamples(other.m_msToSamples),
      m_hzToRadians(other.m_hzToRadians), m_sideChainStart(other.m_sideChainStart),
      m_sideChainScale(other.m_sideChainScale), m_idle(other.m_idle), m_outputGain(other.m_outputGain),
      m_envelope(other.m_envelope), m_envelopeState(other.m_envelopeState),
      m_dynamicAmount(other.m_dynamicAmount), m_lowBound(other.m_lowBound), m_highBound(other.m_highBound),
      m_shapeMix(other.m_shapeMix), m_transfer(other.m_transfer), m_shifter(other.m_shifter),
      m_wet(other.m_wet), m_dry(other.m_dry), m_reducers(other.m_reducers), m_measured(other.m_measured),
      m_inputHistogram(other.m_inputHistogram), m_outputHistogram(other.m_outputHistogram),
      m_publishedInput(other.m_publishedInput), m_publishedOutput(other.m_publishedOutput),
      m_waveform(other.m_waveform), m_publishedWaveform(other.m_publishedWaveform),
      m_waveformWritten(other.m_waveformWritten), m_displayShaper(other.m_displayShaper),
      m_outputs(other.m_outputs)
{
    // The table is one contiguous array, so a single run copies row 0 and all step rows.
    std::copy(&other.m_control[0][0], &other.m_control[0][0] + (1 + kMaxRampOrders) * kParamCount,
              &m_control[0][0]);
    m_curvesChanged.GetVector().SetCount(kCurveCount, true);
    BindCurves();
}

// Waveform and histograms are shown through published copies, which change only in
// UpdateOutputObjects. The two response curves point straight at the shapers.
void CFraymaxCore::BindCurves()
{
    auto& values = m_curveValues.GetVector();
    values[kInputWaveform] = &m_publishedWaveform;
    values[kInputValues] = &m_publishedInput.GetCurve();
    values[kResponse] = &m_displayShaper;
    values[kFullResponse] = &m_transfer;
    values[kOutputValues] = &m_publishedOutput.GetCurve();
}

IFilter* CFraymaxCore::Clone() const
{
    return new CFraymaxCore(*this);
}

const IConstFilterProductInfo& CFraymaxCore::GetProductInfo() const
{
    static const Audio::DSP::CFilterProductInfo info(Audio::DSP::kBuiltInFilterVendor, "FraymaxCore", "1.0",
                                                     Audio::DSP::kBuiltInFilterCopyright);
    return info;
}

// Two seconds, rounded to whole samples: 96000 at 48 kHz.
std::int32_t CFraymaxCore::GetTailSize() const
{
    return static_cast<std::int32_t>(GetSampleRate() * 2.0 + 0.5);
}

// Parameters -----------------------------------------------------------------------

void CFraymaxCore::ConvertRow(const Core::IConstValueVector<double>& values, double* row,
                              bool difference) const
{
    // A value set of the wrong size leaves the row as it was. Apart from the gain at the end, each
    // conversion is a plain factor, plus an offset for the shapes, so the same factors suit values
    // and their differences.
    if (values.GetCount() != kParamCount)
        return;
    // A constant offset cancels out in a difference. A shape of 50 becomes 1.5 in row 0, while a
    // step of 10 becomes 0.1 and not 1.1.
    const double shapeOffset = difference ? 0.0 : 1.0;
    for (int i = 0; i < kParamCount; ++i)
    {
        const double v = values.GetAt(i);
        double control = v;
        switch (i)
        {
        case kDynRange:
        case kDynThreshold:
        case kDynCeiling:
        case kSmooth:
        case kShapeMix:
        case kMix:
        case kDrvDynRedux:
            // Percent to fraction.
            control = v * 0.01;
            break;
        case kDynAttack:
        case kDynRelease:
            // Milliseconds to samples: 10 ms at 48 kHz become 480.
            control = v * m_msToSamples;
            break;
        case kDynAttackShape:
        case kDynReleaseShape:
            control = v * 0.01 + shapeOffset;
            break;
        case kShiftFreq:
            // Hertz to radians per sample: 1000 Hz at 48 kHz become about 0.131.
            control = v * m_hzToRadians;
            break;
        case kXMinusDown:
        case kYMinusDown:
        case kXMinusUp:
        case kYMinusUp:
        case kYMinusMax:
            // The negative half is built from the same kind of function as the positive one, so
            // its points change sign first: -0.5 becomes 0.5.
            control = -v;
            break;
        case kRectify:
            // UpdateControls adds 1 to this, so 0 gives a factor of 1, 50 gives 0 and 100 gives
            // -1.
            control = v * -0.02;
            break;
        case kDrive:
            // Divides by 11, so a setting of 11 is a drive of 1.
            control = v * 0.09090909090909091;
            break;
        case kDriveRange:
            // The exponent of ten for a full drive: 20 gives -0.66, which UpdateControls turns
            // into a factor of about 0.22 at drive 1.
            control = v * -0.01 * 3.3000000000000003;
            break;
        case kDrvVolRedux:
            // A gain in row 0, a per-sample gain ratio in a difference row.
            control = std::pow(10.0, v * 0.05);
            break;
        default:
            break;
        }
        row[i] = control;
    }
}

void CFraymaxCore::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    // Before Init the rate is 0 and times and frequencies cannot be converted, so the values are
    // ignored and row 0 stays as it is.
    if (GetSampleRate() == 0.0 || values.GetCount() != kParamCount)
        return;
    m_displayTouched = true;
    const double* c = m_control[0];
    ConvertRow(values, m_control[0], false);
    const int stages = RoundedCount(c[kOversample]);
    // The dry path gets the same stage count as the wet one, since the two are subtracted sample
    // by sample when they are mixed.
    m_wet.SetStageCount(stages);
    m_dry.SetStageCount(stages);
    // Must come before UpdateControls, which overwrites m_shapeMix. The flag stays up until a
    // block with audio arrives or the outputs are updated, so that a changed mix shows even when
    // nothing plays.
    m_idle = c[kShapeMix] != m_shapeMix;
    UpdateControls();
    ConfigureReducers();
    ConfigureDisplayShaper();
}

// The drive is passed in, so that the audible curve and the displayed one come from the same
// points. A symmetric shape copies the finished positive half and ignores the settings of the
// negative one.
void CFraymaxCore::ConfigureShaper(Audio::DSP::Functions::CAsymWaveShapingFunction& target,
                                   double drive) const
{
    const double* c = m_control[0];
    CShaper& positive = target.GetPositiveFunction();
    positive.Configure(c[kXPlusDown], c[kYPlusDown], c[kXPlusUp], c[kYPlusUp], c[kSmooth], drive,
                       c[kYPlusMax]);
    if (c[kSymmetric] <= 0.5)
        target.GetNegativeFunction().Configure(c[kXMinusDown], c[kYMinusDown], c[kXMinusUp], c[kYMinusUp],
                                               c[kSmooth], drive, c[kYMinusMax]);
    else
        target.GetNegativeFunction() = positive;
}

void CFraymaxCore::ConfigureDisplayShaper()
{
    // A drive of 1 shows the curve as it was set, without the scaling that UpdateControls gives
    // the audible one.
    ConfigureShaper(m_displayShaper, 1.0);
}

void CFraymaxCore::ConfigureReducers()
{
    const double* c = m_control[0];
    const int stages = RoundedCount(c[kDecimation]);
    const int antiAlias = RoundedCount(c[kAntiAlias]);
    for (Audio::DSP::Algorithm::CSampleRateReducer& reducer : m_reducers)
    {
        reducer.SetStageCount(stages);
        reducer.SetAntiAlias(antiAlias);
    }
}

// Derives everything from row 0, so it can run again after any change to that row. Init calls it
// too, because attack, release and shift frequency depend on the sample rate.
void CFraymaxCore::UpdateControls()
{
    const double* c = m_control[0];

    m_envelope.SetAttack(c[kDynAttack], c[kDynAttackShape]);
    m_envelope.SetRelease(c[kDynRelease], c[kDynReleaseShape]);

    m_transfer.SetRectify(1.0 + c[kRectify]);
    m_shapeMix = c[kShapeMix];
    m_transfer.SetMaxValue(QuantisationScale(c[kBitDepth]));
    // A drive of 0 gives 10^0 = 1, and more drive gives smaller factors; the cap holds the result
    // at 1 should the exponent turn positive.
    const double drive = std::min(std::pow(10.0, c[kDriveRange] * c[kDrive]), 1.0);
    ConfigureShaper(m_transfer.GetResponseCurve(), drive);

    // The drive's share in the dynamics: above 1 the side chain's effect turns round.
    const double f = c[kDrive] * c[kDrvDynRedux];
    // With a drive of 1 and a share of 0.5 the range is halved; at a product of 1 the side chain
    // has no effect. At 1.5 half the range is back, but with the bounds swapped, so a louder side
    // chain now lowers the shape mix.
    if (f > 1.0)
    {
        m_lowBound = c[kDynCeiling];
        m_highBound = c[kDynThreshold];
        m_dynamicAmount = c[kDynRange] * (f - 1.0);
    }
    else
    {
        m_lowBound = c[kDynThreshold];
        m_highBound = c[kDynCeiling];
        m_dynamicAmount = c[kDynRange] * (1.0 - f);
    }

    const double reduced = c[kDrvVolRedux];
    // Runs in a straight line from 1 at no drive to the reduced gain at full drive: with a
    // reduction to 0.5, half drive gives 0.75.
    m_outputGain = (1.0 - c[kDrive]) * (1.0 - reduced) + reduced;

    // The clamp holds the order within the maximum the shifter is given at Init. The states are
    // resized once the new order is in place.
    m_shifter.SetOrder(std::clamp(c[kShiftAmount], 0.0, static_cast<double>(kMaxShiftOrder)));
    m_shifter.ResizeStates();
    m_shifter.SetAllPassFrequency(c[kShiftFreq]);
}

void CFraymaxCore::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    // Orders beyond the second are ignored: the block still ends on its
    // target values, only the path between is a little less curved.
    m_rampOrders = std::min(orders.GetCount(), kMaxRampOrders);
    // Row k + 1 takes the steps of order k, as row 0 holds the values themselves.
    for (int k = 0; k < m_rampOrders; ++k)
    {
        double* row = m_control[k + 1];
        const Core::IConstValueVector<double>& steps = orders.GetAt(k);
        if (steps.GetCount() == kParamCount)
        {
            ConvertRow(steps, row, true);
            continue;
        }
        // An incomplete set moves nothing (no steps left over from an earlier block).
        std::fill(row, row + kParamCount, 0.0);
        // This entry is a ratio, so its neutral step is 1; the 0 from the fill would silence the
        // gain.
        row[kDrvVolRedux] = 1.0;
    }
}

// Starts with the highest order, so each row is moved by a row that has already advanced. With
// value 10, first step 1 and second step 0.5, the step becomes 1.5 and the value 11.5, then 2 and
// 13.5. Only the table moves here: the envelope, curves and gain follow when UpdateControls runs.
void CFraymaxCore::AdvanceVariations()
{
    for (int r = m_rampOrders - 1; r >= 0; --r)
    {
        double* row = m_control[r];
        const double* step = m_control[r + 1];
        for (int i = 0; i < kDrvVolRedux; ++i)
            row[i] += step[i];
        row[kDrvVolRedux] *= step[kDrvVolRedux];
    }
}

// Processing -----------------------------------------------------------------------

void CFraymaxCore::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    const double rate = GetSampleRate();
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(inputs, outputs);
    // The second half of the inputs is the side chain: 4 inputs start it at 2 with a scale of 0.5,
    // which turns the sum of its channels into their mean. Without side-chain channels the scale
    // is 0 and so is the level.
    m_sideChainStart = inputs / 2;
    m_sideChainScale = inputs - m_sideChainStart > 0 ? 1.0 / (inputs - m_sideChainStart) : 0.0;

    m_shifter.SetChannelCount(outputs);
    m_shifter.SetMaxOrder(kMaxShiftOrder);
    m_reducers.resize(static_cast<std::size_t>(std::max(outputs, 0)));
    m_measured.resize(static_cast<std::size_t>(2 * std::max(outputs, 0) * kChunkFrames));
    m_wet.SetChannelCount(outputs);
    m_dry.SetChannelCount(outputs);

    m_msToSamples = rate * 0.001;
    // A rate of 0 would divide by zero; the former factor then stays.
    if (rate != 0.0)
        m_hzToRadians = kTwoPi / rate;

    // 9600 frames at 48 kHz. The histograms count one value per output channel and frame, hence
    // 19200 for stereo, while the waveform takes one point per frame.
    const int window = static_cast<int>(rate * kDisplaySeconds);
    m_inputHistogram.SetWindowLength(outputs * window);
    m_outputHistogram.SetWindowLength(outputs * window);
    // Both waveforms get their size here, so that publishing can copy points without allocating.
    // Their axis runs from -0.2 seconds to 0, which is now.
    for (CWaveform* waveform : {&m_waveform, &m_publishedWaveform})
    {
        waveform->SetCount(window);
        waveform->GetFunction().GetTable().SetMin(static_cast<float>(-kDisplaySeconds));
        waveform->GetFunction().GetTable().SetMax(0.0f);
    }
    // Makes the next publication copy all points after the resize.
    m_waveformWritten = true;
    m_displayTouched = true;
    // The shifter's sections follow the order in use until the next
    // parameter update designs them for the new rate.
    UpdateControls();
}

// Settings and curves stay; only what earlier audio left behind is cleared. The display is marked
// as touched so that the emptied histograms are published even if no block follows.
void CFraymaxCore::OnResetState()
{
    for (Audio::DSP::Algorithm::CSampleRateReducer& reducer : m_reducers)
        reducer.Reset();
    m_envelopeState.level = 0.0;
    m_envelopeState.holdCounter = 0;
    m_wet.ClearState();
    m_dry.ClearState();
    m_inputHistogram.Clear();
    m_outputHistogram.Clear();
    m_displayTouched = true;
}

void CFraymaxCore::ProcessBlock(CAudioBlock& block)
{
    // A block with audio sets the shape mix from its own side chain, so the mix held for an idle
    // display is no longer needed.
    if (block.inputs != nullptr && GetInputChannelCount() > 0 && block.sampleCount > 0)
        m_idle = false;
    m_displayTouched = true;
    // Nobody looks at the display curves of a block that asks for no
    // measurement (a hosted instance, or a host with no editor open).
    m_measure = block.request != 0;
    // Steps count for one block only. Clearing before and after keeps a block that gets none from
    // moving on with those of an earlier one.
    m_rampOrders = 0;
    m_frames.FinishInChunks(*this, *this, block);
    m_rampOrders = 0;
}

// Maps a side-chain level to the mix between curve and plain signal. With bounds 0.2 and 0.6, a
// level of 0.3 gives u = 0.25; an amount of 0.8 then leaves 0.4 of the set mix. At u = 1 the full
// mix applies, at u = 0 only the share 1 - amount.
double CFraymaxCore::ShapeMixAt(double level) const
{
    double u = 0.0;
    // Swapped bounds work as well, since both differences change sign: from 0.6 to 0.2, a level of
    // 0.3 gives 0.75. Equal bounds would divide by zero and become a hard step instead.
    if (m_highBound != m_lowBound)
        u = std::clamp((level - m_lowBound) / (m_highBound - m_lowBound), 0.0, 1.0);
    else
        u = level < m_lowBound ? 0.0 : 1.0;
    return (m_dynamicAmount * u + 1.0 - m_dynamicAmount) * m_shapeMix;
}

// Writes into a ring: after the last point the index returns to 0 and the oldest point is
// overwritten. With no points, as at a zero rate, nothing is stored.
void CFraymaxCore::PushWaveform(double total)
{
    const int count = m_waveform.GetCount();
    if (count <= 0)
        return;
    const float value = Audio::DSP::Detail::FlushToZero(static_cast<float>(total * m_sideChainScale));
    const int index = m_waveform.GetCurrentIndex();
    m_waveform.GetFunction().GetTable().SetValue(index, value);
    m_waveform.SetCurrentIndex(index + 1 < count ? index + 1 : 0);
    m_waveformWritten = true;
}

// Handles a single frame with the same steps as ProcessFrames; a change to the signal path belongs
// in both, or the sound would depend on how a block is split.
void CFraymaxCore::ProcessFrame(double* frame)
{
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();

    double sideChain = 0.0;
    for (int c = m_sideChainStart; c < inputs; ++c)
        sideChain += std::fabs(frame[c]);
    // Taken before the loop below, which writes its outputs over the start of the same frame.
    const double shapeMix = ShapeMixAt(m_envelope.Process(m_envelopeState, sideChain * m_sideChainScale));
    m_transfer.SetShapeMix(shapeMix);

    const double mix = m_control[0][kMix];
    const bool dryPath = mix < 1.0;
    const CTransferFunction& transfer = m_transfer;
    double total = 0.0;
    for (int c = 0; c < outputs; ++c)
    {
        const double input = frame[c];
        const double x = m_shifter.Process(m_shifter.GetChannel(c), input);
        double y =
            m_wet.Process(c, x, [&transfer, shapeMix](double v) { return transfer.Apply(v, shapeMix); });
        // Measured ahead of the reducer, the gain and the dry blend, so the histograms show what
        // the curve alone does to the shifted input.
        if (m_measure)
        {
            m_inputHistogram.Push(static_cast<float>(x));
            m_outputHistogram.Push(static_cast<float>(y));
        }
        y = m_reducers[static_cast<std::size_t>(c)].Process(y);
        y = Audio::DSP::Algorithm::FlushTiny(y * m_outputGain);
        // At a full mix the dry path has no share in the output and is not run.
        if (dryPath)
        {
            const double d = m_dry.Process(c, input, [](double v) { return v; });
            // With a mix of 0.25, y = 1 and d = 0 this gives 0.25; at 0 only d remains.
            y = (y - d) * mix + d;
        }
        frame[c] = y;
        total += x;
    }
    if (m_measure)
        PushWaveform(total);
}

// Finishes one channel for ProcessFrames and puts it into the interleaved frames, where sample i
// of channel c lies at i * frameSize + c. A null dry run means a full mix. The shaped run is
// changed in place by the reducer, so whoever needs it unreduced must copy it first.
void CFraymaxCore::WriteChannel(int c, double* shaped, const double* dry, double* frames, int count,
                                int frameSize)
{
    Audio::DSP::Algorithm::CSampleRateReducer& reducer = m_reducers[static_cast<std::size_t>(c)];
    // With no stages the whole pass is skipped.
    if (reducer.GetStageCount() > 0)
        for (int i = 0; i < count; ++i)
            shaped[i] = reducer.Process(shaped[i]);
    const double outputGain = m_outputGain;
    if (dry != nullptr)
    {
        const double mix = m_control[0][kMix];
        for (int i = 0; i < count; ++i)
        {
            const double y = Audio::DSP::Algorithm::FlushTiny(shaped[i] * outputGain);
            frames[static_cast<std::ptrdiff_t>(i) * frameSize + c] = (y - dry[i]) * mix + dry[i];
        }
        return;
    }
    for (int i = 0; i < count; ++i)
        frames[static_cast<std::ptrdiff_t>(i) * frameSize + c] =
            Audio::DSP::Algorithm::FlushTiny(shaped[i] * outputGain);
}

void CFraymaxCore::ProcessFrames(double* frames, int count, int frameSize)
{
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    // The stack buffers below hold one chunk; the constructor sets the same chunk length on
    // m_frames.
    count = std::min(count, kChunkFrames);
    if (count <= 0)
        return;

    // The shape mix of every frame, from the side chain before any output is written.
    double shapeMixes[kChunkFrames];
    for (int i = 0; i < count; ++i)
    {
        const double* frame = frames + static_cast<std::ptrdiff_t>(i) * frameSize;
        double sideChain = 0.0;
        for (int c = m_sideChainStart; c < inputs; ++c)
            sideChain += std::fabs(frame[c]);
        shapeMixes[i] = ShapeMixAt(m_envelope.Process(m_envelopeState, sideChain * m_sideChainScale));
    }
    // The mix of the last frame remains in the transfer function, where UpdateOutputValues reads
    // it for the meter; the shaping itself takes the mix of each frame from the array.
    m_transfer.SetShapeMix(shapeMixes[count - 1]);

    const double mix = m_control[0][kMix];
    const bool dryPath = mix < 1.0;
    const CTransferFunction& transfer = m_transfer;
    const auto shape = [&transfer, &shapeMixes](double* values, int n, int shift)
    { transfer.ApplyRun(values, n, shapeMixes, shift); };
    // Two channels at a time, so that their filter recursions interleave.
    double input[2][kChunkFrames];
    double shifted[2][kChunkFrames];
    double shaped[2][kChunkFrames];
    double dry[2][kChunkFrames];
    for (int first = 0; first < outputs; first += 2)
    {
        // Three outputs run as channels 0 and 1, then 2 alone. The second entry of `channels` then
        // names a channel that does not exist, but the single-channel calls do not use it.
        const int pair = std::min(2, outputs - first);
        const int channels[2] = {first, first + 1};
        const double* sources[2] = {shifted[0], shifted[1]};
        double* targets[2] = {shaped[0], shaped[1]};
        for (int p = 0; p < pair; ++p)
        {
            const int c = first + p;
            for (int i = 0; i < count; ++i)
                input[p][i] = frames[static_cast<std::ptrdiff_t>(i) * frameSize + c];
            // The shifter hands over its step function once per run, and the loop over the frames
            // sits inside the callback.
            m_shifter.VisitChannelKernel(m_shifter.GetChannel(c),
                                         [&](auto&& step)
                                         {
                                             for (int i = 0; i < count; ++i)
                                                 shifted[p][i] = step(input[p][i]);
                                         });
        }
        if (pair == 2)
            m_wet.ProcessWholeRunPair(channels, sources, targets, count, shape);
        else
            m_wet.ProcessWholeRun(first, shifted[0], shaped[0], count, shape);
        // The dry path starts from the input ahead of the phase shifter and runs through its own
        // filters with an identity in place of the curve.
        if (dryPath)
        {
            const double* dryIn[2] = {input[0], input[1]};
            double* dryOut[2] = {dry[0], dry[1]};
            const auto same = [](double v, int) { return v; };
            if (pair == 2)
                m_dry.ProcessRunPair(channels, dryIn, dryOut, count, same);
            else
                m_dry.ProcessRun(first, input[0], dry[0], count, same);
        }
        for (int p = 0; p < pair; ++p)
        {
            const int c = first + p;
            // Must happen before WriteChannel, which reduces the shaped run in place. Channel 1
            // starts at 2 * kChunkFrames, with its shaped values one chunk further on.
            if (m_measure)
            {
                double* kept = m_measured.data() + static_cast<std::ptrdiff_t>(2 * c) * kChunkFrames;
                std::copy(shifted[p], shifted[p] + count, kept);
                std::copy(shaped[p], shaped[p] + count, kept + kChunkFrames);
            }
            WriteChannel(c, shaped[p], dryPath ? dry[p] : nullptr, frames, count, frameSize);
        }
    }

    if (!m_measure)
        return;
    // The histograms count the values in frame order, as frame by frame.
    for (int i = 0; i < count; ++i)
    {
        // The sum over the shifted inputs becomes one waveform point, scaled in PushWaveform.
        double total = 0.0;
        for (int c = 0; c < outputs; ++c)
        {
            const double* kept = m_measured.data() + static_cast<std::ptrdiff_t>(2 * c) * kChunkFrames;
            m_inputHistogram.Push(static_cast<float>(kept[i]));
            m_outputHistogram.Push(static_cast<float>(kept[kChunkFrames + i]));
            total += kept[i];
        }
        PushWaveform(total);
    }
}

// Outputs --------------------------------------------------------------------------

bool CFraymaxCore::UpdateOutputValues()
{
    // Fractions become percent, held within 0 and 100 because an envelope level above full scale
    // would exceed the meter.
    m_outputs.SetAt(kDynLevel, std::clamp(m_envelopeState.level * 100.0, 0.0, 100.0));
    m_outputs.SetAt(kDistLevel, std::clamp(m_transfer.GetShapeMix() * 100.0, 0.0, 100.0));
    return true;
}

// The ring's next write position is its oldest point, so it becomes the offset and the limit, and
// the curve reads from oldest to newest.
void CFraymaxCore::OnOutputValuesUpdated()
{
    m_inputHistogram.Normalise();
    m_outputHistogram.Normalise();
    m_waveform.SetOffset(m_waveform.GetCurrentIndex());
    m_waveform.SetLimit(m_waveform.GetCurrentIndex());
    // No frame has run since the mix was changed, so the set value is put into the transfer
    // function directly; otherwise it would keep the mix of the last audio.
    if (m_idle)
    {
        m_idle = false;
        m_transfer.SetShapeMix(m_shapeMix);
    }
}

// Returns false, with no copying, when neither a block, a reset, a new configuration nor a
// parameter change has touched the display since the last call.
bool CFraymaxCore::UpdateOutputObjects()
{
    if (!m_displayTouched)
        return false;
    m_displayTouched = false;
    m_inputHistogram.CopyDisplayTo(m_publishedInput);
    m_outputHistogram.CopyDisplayTo(m_publishedOutput);

    // Point by point into storage sized at Init: nothing is allocated here.
    // The points are copied only when some were written since the last copy
    // (blocks that ask for no measurement write none).
    const auto& source = m_waveform.GetFunction().GetTable();
    auto& target = m_publishedWaveform.GetFunction().GetTable();
    // A copy of another length takes over the new one first, and its points must then be copied
    // even if none were written lately.
    if (target.GetCount() != source.GetCount())
    {
        m_publishedWaveform.SetCount(source.GetCount());
        m_waveformWritten = true;
    }
    target.SetMin(source.GetMin());
    target.SetMax(source.GetMax());
    if (m_waveformWritten)
        for (int i = 0; i < source.GetCount(); ++i)
            target.SetValue(i, source.GetValues()[i]);
    m_waveformWritten = false;
    // The ring positions are copied every time, as OnOutputValuesUpdated can move offset and limit
    // without a new point.
    m_publishedWaveform.SetOffset(m_waveform.GetOffset());
    m_publishedWaveform.SetCurrentIndex(m_waveform.GetCurrentIndex());
    m_publishedWaveform.SetLimit(m_waveform.GetLimit());

    // All curves are marked together, because a single flag stands for every change and does not
    // tell which curve it concerns.
    for (int i = 0; i < kCurveCount; ++i)
        m_curvesChanged.GetAt(i).SetDirty();
    return true;
}

} // namespace Orvel::PluginsFilters
