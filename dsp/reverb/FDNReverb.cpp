/*
 * Turns parameter values into coefficients for a feedback delay network and runs audio through it,
 * either frame by frame or in runs of up to 64 frames. Parameter changes go through
 * ApplyParameters, which converts units into m_sets[0], picks the line count, sets the LFO speed
 * and has UpdateCoefficients fill m_state. Ramps instead step the value sets and call
 * UpdateCoefficients again. Audio enters through ProcessBlock and m_frames, which calls back into
 * CFDNReverbState: inputs, line reads, wet sum, mixing, then feedback into the rings.
 * Configuration has to come first, because the ring sizes and the angle factor depend on the
 * sample rate.
 */
#include "dsp/reverb/FDNReverb.h"

#include "core/base/NumericCast.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "dsp/filters/FilterParamHelpers.h"
#include "dsp/filters/FiltersCascade.h"
#include "dsp/tables/PositionMappers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CParamValueToTextWithOffCeiling;
using DataModel::Objects::CParamValueToTextWithOffThreshold;

constexpr double kReverbTwoPi = 6.283185307179586;
// Two to this power is 32 lines, which is also the size of the fixed per-line arrays (kMaxLines)
// and of kDelaySpread, so raising one means raising all three.
constexpr int kMaxLineExponent = 5;
constexpr int kTapCount = 4;
// 0, 1, then the primes: the spread of the line delays between shortest and longest.
constexpr int kDelaySpread[32] = {0,  1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29,  31,  37,  41,  43,
                                  47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};
// Early taps: delay as a fraction of the sample rate, gain per half channel.
constexpr double kTapDelays[kTapCount] = {0.134745, 0.073476, 0.03354, 0.014196};
constexpr double kTapGains[kTapCount] = {0.126075, 0.0675, 0.2883, 0.3468};
constexpr int kChunkFrames = 256;
// Same order and default values as the list in ReverbParams; keep the two in step, since the
// network is first set up from these numbers.
constexpr double kDefaults[CSimpleFDNReverb::kParamCount] = {2, 0, 1, 0, 10, 22000, 100, 100, 0};

// Borrows the array without copying it, so the array must outlive the view.
class CValuesView final : public Core::IConstValueVector<double>
{
public:
    CValuesView(const double* values, int count) : m_values(values), m_count(count) {}
    int GetCount() const override { return m_count; }
    double GetAt(int index) const override { return m_values[index]; }

private:
    const double* m_values;
    int m_count;
};

CParamValueToText* NewPercentText()
{
    return new CParamValueToText("%.0f", false, "{value}");
}

// The limits passed in (10.01 and 21999.99) are the ones UpdateCoefficients uses to switch the cut
// filters, so "--" is shown just where a filter is bypassed.
template <class Text>
Text* NewCutOffText(double limit)
{
    auto* text = new Text(limit, "%.2f", "--", true, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

const CParamInfoList& ReverbParams()
{
    // Built on first use and then shared by all instances; the order of the entries is the index
    // order that SetValueSet reads.
    static const CParamInfoList params = []
    {
        // The same 60.01 at which UpdateCoefficients stops the decay.
        auto* length = new CParamValueToTextWithOffCeiling(60.01, "%.2f", "oo", false, "{value}");
        length->SetSignificantDigits(2);
        length->SetDropTrailingZeros(true);
        const CParamInfo list[CSimpleFDNReverb::kParamCount] = {
            CParamInfo(1, 0, 3, 2, "Density", "", nullptr,
                       new CEnumToText("Very Low;Low;High;Very High", 0, false)),
            CParamInfo(2, 0, 200, 0, "Pre-Delay", "ms", nullptr, NewPercentText()),
            CParamInfo(2, 0.5, 61, 1, "Length", "s", nullptr, length, new CLogPositionMapper(2, 0.5, 61)),
            CParamInfo(2, 0, 100, 0, "Reflectivity", "%", nullptr, NewPercentText()),
            CParamInfo(2, 10, 1000, 10, "Lo-Cut", "Hz", nullptr,
                       NewCutOffText<CParamValueToTextWithOffThreshold>(10.01),
                       new CLogPositionMapper(2, 10, 1000)),
            CParamInfo(2, 500, 22000, 22000, "Hi-Cut", "Hz", nullptr,
                       NewCutOffText<CParamValueToTextWithOffCeiling>(21999.99),
                       new CLogPositionMapper(2, 500, 22000)),
            CParamInfo(2, 0, 100, 100, "Dry", "%", nullptr, NewPercentText()),
            CParamInfo(2, 0, 100, 100, "Wet", "%", nullptr, NewPercentText()),
            CParamInfo(0, 0, 1, 0, "Spillover", "", nullptr, new CEnumToText("Off;On", 0, false)),
        };
        CParamInfoList result;
        result.GetVector().SetCount(CSimpleFDNReverb::kParamCount, true);
        for (int i = 0; i < CSimpleFDNReverb::kParamCount; ++i)
            result.GetVector()[i].CopyFrom(list[i]);
        return result;
    }();
    return params;
}

// Tiny states are flushed once per block (CFDNReverbState::FlushTinyState),
// not here on every sample.
float FilterStep(const CFDNReverbState::CLoopFirstOrder& f, float x, float& xPrev, float& yPrev)
{
    // a1 is added, not subtracted, so it is the pole itself and must stay within (-1, 1).
    const float y = f.b0 * x + f.b1 * xPrev + f.a1 * yPrev;
    xPrev = x;
    yPrev = y;
    return y;
}

float FlushTinyLoopValue(float value)
{
    // NaN compares false and therefore passes through unchanged.
    return std::fabs(value) < CFDNReverbState::kTinyLoopValue ? 0.0f : value;
}

} // namespace

namespace
{

// The transform below for a count known at compile time, with the same
// operations in the same order. The first two butterfly stages run on each
// group of four in scalar registers: the values were just stored one by one,
// and the later, vectorised stages then read back whole stored pairs
// instead of stalling on store forwarding.
template <int Count, class T>
void FixedWalshHadamardTransform(T* values)
{
    for (int start = 0; start < Count; start += 4)
    {
        T* v = values + start;
        // For 1, 2, 3, 4 this gives s0 = 3, d0 = -1, s1 = 7, d1 = -1 and stores 10, -2, -4, 0,
        // just as spans 1 and 2 would.
        const T s0 = v[0] + v[1], d0 = v[0] - v[1];
        const T s1 = v[2] + v[3], d1 = v[2] - v[3];
        v[0] = s0 + s1;
        v[1] = d0 + d1;
        v[2] = s0 - s1;
        v[3] = d0 - d1;
    }
    // Spans 1 and 2 are done, so the remaining stages start at 4; for Count = 4 nothing is left to
    // do.
    for (int span = 4; span < Count; span <<= 1)
        for (int start = 0; start < Count; start += 2 * span)
            for (int i = start; i < start + span; ++i)
            {
                const T a = values[i];
                const T b = values[i + span];
                values[i] = a + b;
                values[i + span] = a - b;
            }
}

// The fixed sizes match the line counts that "Density" can select; the default branch covers the
// rest, such as 1 (no change) or 2.
void LineWalshHadamardTransform(float* values, int count)
{
    switch (count)
    {
    case 32:
        FixedWalshHadamardTransform<32>(values);
        break;
    case 16:
        FixedWalshHadamardTransform<16>(values);
        break;
    case 8:
        FixedWalshHadamardTransform<8>(values);
        break;
    case 4:
        FixedWalshHadamardTransform<4>(values);
        break;
    default:
        // Butterflies of growing span, as FastWalshHadamardTransform.
        for (int span = 1; span < count; span <<= 1)
            for (int start = 0; start < count; start += 2 * span)
                for (int i = start; i < start + span; ++i)
                {
                    const float a = values[i];
                    const float b = values[i + span];
                    values[i] = a + b;
                    values[i + span] = a - b;
                }
        break;
    }
}

} // namespace

// Being unnormalised, it multiplies the vector's length by sqrt(count), and applying it twice
// multiplies each value by count. A count that is not a power of two would index past the end:
// with 6, span 4 reaches index 7.
void FastWalshHadamardTransform(double* values, int count)
{
    // Butterflies of growing span: the same result as transforming each half
    // and then combining (a, b) -> (a + b, a - b) across the halves.
    for (int span = 1; span < count; span <<= 1)
        for (int start = 0; start < count; start += 2 * span)
            for (int i = start; i < start + span; ++i)
            {
                const double a = values[i];
                const double b = values[i + span];
                values[i] = a + b;
                values[i + span] = a - b;
            }
}

// Network state ------------------------------------------------------------------------

CFDNReverbState::CFDNReverbState()
{
    lfo.SetSine(-1.0f, 1.0f);
    UseWideVectors(true);
}

void CFDNReverbState::Configure(int lineExponent, int tapCount, int channels)
{
    // The clamp keeps the count between 1 and 32, so the fixed arrays can hold each line.
    const std::size_t lineCount = std::size_t{1} << std::clamp(lineExponent, 0, kMaxLineExponent);
    lineOutputs.resize(lineCount, 0.0);
    lineParams.resize(lineCount);
    taps.resize(static_cast<std::size_t>(std::max(tapCount, 0)));
    inputLines.resize(static_cast<std::size_t>(std::max(channels, 0)));
    m_allocatedLines = static_cast<int>(lineCount);
    m_lineCount = m_allocatedLines;
    // Passes the present ring capacity back in, so that the storage is resized for the new number
    // of lines.
    SetCapacities(-1, -1, GetLineCapacity());
    CommitLineParams();
}

void CFDNReverbState::SetCapacities(int inputLine, int tap, int networkLine)
{
    // Negative capacities leave those rings as they are (Configure's own use).
    if (inputLine >= 0)
        for (CInputLine& line : inputLines)
            line.ring.SetCount(inputLine);
    if (tap >= 0)
        for (CTap& t : taps)
            t.ring.SetCount(tap);
    // At 48 kHz a request for 9601 samples becomes 16384, giving a mask of 16383 and a stride of
    // 16384 + 72 = 16456 floats.
    const int capacity = Core::TCircularBuffer<double>::RoundedCount(networkLine);
    m_lineMask = capacity - 1;
    // Brings the write position inside a ring that may have shrunk. The max handles an empty ring,
    // whose mask of -1 would keep the old position.
    m_linePosition &= std::max(m_lineMask, 0);
    const std::size_t stride = LineStride();
    // Resizing does not move old samples to their new line starts, so after a change of capacity
    // the contents are meaningless until Clear.
    m_lineStorage.resize(kLineLead + static_cast<std::size_t>(m_allocatedLines) * stride);
    // Line starts as 32-bit offsets for the vector form; rings too large for
    // them are left to the per-line form (a start of -1).
    const bool fits = kLineLead + stride * kMaxLines <= static_cast<std::size_t>(INT32_MAX);
    for (int l = 0; l < kMaxLines; ++l)
        m_lineStarts[static_cast<std::size_t>(l)] =
            fits ? static_cast<std::int32_t>(kLineLead + stride * l) : -1;
}

void CFDNReverbState::MirrorPosition(int position)
{
    // Most positions have no mirror, so a typical frame returns at once; near the ends one write
    // may need copying before or after the ring.
    const bool last = position == m_lineMask;
    const bool early = position < static_cast<int>(kMirroredAfter);
    if (!last && !early)
        return;
    const std::size_t stride = LineStride();
    float* start = m_lineStorage.data() + kLineLead;
    for (int l = 0; l < m_allocatedLines; ++l, start += stride)
    {
        if (last)
            start[-1] = start[m_lineMask];
        // With a capacity of 16384, a write at position 3 is repeated at 16387, so a read running
        // over the end finds it without wrapping.
        if (early)
            start[m_lineMask + 1 + position] = start[position];
    }
}

void CFDNReverbState::MirrorLineEnds()
{
    const std::size_t stride = LineStride();
    // A ring shorter than 64 samples has no more than its own length to mirror.
    const int mirrored = std::min(static_cast<int>(kMirroredAfter), m_lineMask + 1);
    float* start = m_lineStorage.data() + kLineLead;
    for (int l = 0; l < m_allocatedLines; ++l, start += stride)
    {
        start[-1] = start[m_lineMask];
        for (int i = 0; i < mirrored; ++i)
            start[m_lineMask + 1 + i] = start[i];
    }
}

// Changes the number of active lines only; samples and filter memories stay. ApplyParameters
// therefore clears the network and recomputes the line parameters after calling it.
void CFDNReverbState::SetLineCount(int count)
{
    m_lineCount = std::clamp(count, 0, m_allocatedLines);
}

// The processing code reads these arrays, not lineParams. Delays stay in doubles because their
// fraction drives the interpolation; gains become floats like the loop. Entries beyond lineParams
// are zeroed.
void CFDNReverbState::CommitLineParams()
{
    m_delays.fill(0.0);
    m_gains.fill(0.0f);
    const std::size_t count = std::min(lineParams.size(), m_delays.size());
    for (std::size_t l = 0; l < count; ++l)
    {
        m_delays[l] = lineParams[l].delay;
        m_gains[l] = static_cast<float>(lineParams[l].gain);
    }
}

// Drops the sound but keeps capacities, coefficients and line count. The fill covers the mirrored
// slots too, so they still agree with the rings, and the LFO restarts so that the modulation
// begins from the same point after each reset.
void CFDNReverbState::Clear()
{
    for (CTap& t : taps)
        t.ring.Clear();
    std::fill(m_lineStorage.begin(), m_lineStorage.end(), 0.0f);
    m_linePosition = 0;
    m_lowCutX.fill(0.0f);
    m_lowCutY.fill(0.0f);
    m_highCutX.fill(0.0f);
    m_highCutY.fill(0.0f);
    for (CInputLine& line : inputLines)
    {
        line.ring.Clear();
        line.previous = line.current = 0.0;
    }
    std::fill(lineOutputs.begin(), lineOutputs.end(), 0.0);
    lfo.SetPosition(0.0);
}

void CFDNReverbState::FlushTinyState()
{
    // Filter inputs and outputs are both memories of the recursion, so either could hold a
    // subnormal value.
    for (CLoopValues* values : {&m_lowCutX, &m_lowCutY, &m_highCutX, &m_highCutY})
        for (float& v : *values)
            v = FlushTinyLoopValue(v);
}

// Input scaling, early taps and the pre-delay; leaves each channel's
// pre-delayed input in its input line's current value. Tap j belongs to
// channel j % channels; each channel adds its taps in increasing order.
void CFDNReverbState::ProcessInputs(const double* frame)
{
    const std::size_t channels = inputLines.size();
    const std::size_t tapCount = taps.size();
    for (std::size_t k = 0; k < channels; ++k)
    {
        const double x = frame[k];
        double in = inputGain * x;
        // With two channels, channel 0 adds taps 0 and 2 and channel 1 adds taps 1 and 3. The taps
        // store the raw input, before inputGain.
        for (std::size_t j = k; j < tapCount; j += channels)
        {
            CTap& tap = taps[j];
            tap.ring.Write(x);
            in += tap.ring.Read(tap.delay) * tap.gain;
        }
        CInputLine& input = inputLines[k];
        input.ring.Write(in);
        const double w = input.ring.Read(preDelayWhole);
        // Linear interpolation between this frame's delayed value and the last one's, which is one
        // sample older: a fraction of 0.25 gives 0.75 w + 0.25 previous. It must run before
        // previous is overwritten.
        input.current = w + (input.previous - w) * preDelayFraction;
        input.previous = w;
    }
}

void CFDNReverbState::ProcessFrame(double* frame)
{
    const int channels = static_cast<int>(inputLines.size());
    const int n = m_lineCount;
    // With nothing configured the frame is left as it came, without even the dry gain, and the LFO
    // does not advance.
    if (channels == 0 || n == 0 || GetLineCapacity() == 0)
        return;
    ProcessInputs(frame);
    // Taken exactly once per frame, since each call advances the LFO; all lines of the frame share
    // the value.
    const double modulation = NextModulation();
    // The vector form needs one of these line counts and line starts that fit 32 bits
    // (m_lineStarts[0] is -1 otherwise).
    const bool groupsFit = n == 4 || n == 8 || n == 16 || n == 32;
    if (m_kernel != nullptr && groupsFit && m_lineStarts[0] >= 0)
        (this->*m_kernel)(frame, channels, modulation);
    else
        ProcessNetworkLines(frame, channels, modulation);
}

void CFDNReverbState::ProcessFrames(double* frames, int count, int frameSize)
{
    // Uses runs as far as possible and single frames for the rest. For 100 frames with long enough
    // lines: longest is 64, the runs are 64 and 32, and the last 4 go through ProcessFrame.
    int done = 0;
    if (m_runKernel != nullptr && count >= kRunStep)
    {
        // The longest run that fits (shorter lines take shorter runs); the
        // lines and rings do not change within the call.
        const double bound = ModulationBound();
        // Clearing the low three bits rounds down to a multiple of 8.
        constexpr int whole = ~(kRunStep - 1);
        int longest = std::min(kRunFrames, count & whole);
        // Tries 64, 32, 16, 8; halving 8 gives 4, which rounds down to 0 and ends the search with
        // no runs.
        while (longest >= kRunStep && !RunFits(longest, bound))
            longest = (longest / 2) & whole;
        if (longest >= kRunStep)
            while (count - done >= kRunStep)
            {
                const int run = std::min(longest, (count - done) & whole);
                (this->*m_runKernel)(frames + done * frameSize, run, frameSize);
                done += run;
            }
    }
    for (; done < count; ++done)
        ProcessFrame(frames + done * frameSize);
}

// The largest modulation the LFO can give: its largest table value (its
// output interpolates between them) times the depth.
double CFDNReverbState::ModulationBound() const
{
    const Algorithm::CCircularAudioBuffer& table = lfo.GetTable();
    const float* samples = table.GetSamples();
    const int size = table.GetSize();
    // Eight running maxima in the lanes of two vectors (this runs on every
    // call); the largest magnitude is the same in any order.
    using F4 = float __attribute__((vector_size(16)));
    using I4 = std::int32_t __attribute__((vector_size(16)));
    const auto magnitude = [samples](int at)
    {
        // The copy allows any alignment of the table; masking the sign bit of each lane then
        // yields the absolute values.
        F4 v;
        std::memcpy(&v, samples + at, sizeof(v));
        return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & 0x7fffffff);
    };
    F4 largest[2] = {};
    int i = 0;
    for (; i + 8 <= size; i += 8)
        for (int half = 0; half < 2; ++half)
        {
            const F4 m = magnitude(i + 4 * half);
            largest[half] = largest[half] < m ? m : largest[half];
        }
    const F4 both = largest[0] < largest[1] ? largest[1] : largest[0];
    float result = std::max(std::max(both[0], both[1]), std::max(both[2], both[3]));
    // The up to seven samples left over when the table size is not a multiple of 8.
    for (; i < size; ++i)
        result = std::max(result, std::abs(samples[i]));
    // The depth's sign only swaps which lines get longer, so the bound uses its magnitude.
    return static_cast<double>(result) * std::abs(modulationDepth);
}

bool CFDNReverbState::RunFits(int frames, double modulationBound) const
{
    const std::size_t channels = inputLines.size();
    const int n = m_lineCount;
    const int capacity = GetLineCapacity();
    if ((channels != 1 && channels != 2 && channels != 4) || (n != 4 && n != 8 && n != 16 && n != 32) ||
        m_lineStarts[0] < 0 || capacity < 2 * kRunFrames)
        return false;
    // The input rings take a run before they are read (see ProcessInputRun).
    const auto holds = [frames](const Core::TCircularBuffer<double>& ring, int back)
    { return back >= 0 && back + frames <= ring.GetCount(); };
    // The whole run is written before its first frame is read, so that frame's sample lies frames
    // - 1 deeper than usual: a delay of 960 with a run of 64 needs a ring of at least 1024.
    for (const CTap& tap : taps)
        if (!holds(tap.ring, tap.delay))
            return false;
    for (const CInputLine& input : inputLines)
        if (!holds(input.ring, preDelayWhole))
            return false;
    // Two samples of margin for the rounding of the modulated delays.
    const double margin = frames + 2.0;
    for (int l = 0; l < n; ++l)
    {
        const double delay = m_delays[static_cast<std::size_t>(l)];
        // Checks both extremes of the modulated delay. For 720 samples, a bound of 0.1 and 64
        // frames: 648 is at least 66, and 792 + 66 must lie below the capacity. The negated
        // comparisons also reject a NaN.
        if (!(delay * (1.0 - modulationBound) >= margin) ||
            !(delay * (1.0 + modulationBound) + margin < capacity))
            return false;
    }
    return true;
}

// The network one line at a time, for line counts that are not multiples of 4.
void CFDNReverbState::ProcessNetworkLines(double* frame, int channels, double modulation)
{
    // Also serves 4 to 32 lines when no vector kernel is set. The old values are read before
    // anything is fed back, so the line order does not matter.
    const int n = m_lineCount;
    ReadLines(modulation);
    for (int k = 0; k < channels; ++k)
    {
        double wet = 0.0;
        for (int l = k; l < n; l += channels)
            wet += lineOutputs[static_cast<std::size_t>(l)];
        // Overwriting the frame is possible here because ProcessInputs has already taken the input
        // into the input lines.
        frame[k] = frame[k] * dryGain + wet * wetGain;
        for (int l = k; l < n; l += channels)
            m_lineInputs[static_cast<std::size_t>(l)] =
                static_cast<float>(inputLines[static_cast<std::size_t>(k)].current);
    }
    // Mixing works on a copy, so that lineOutputs keeps the values from before the transform.
    alignas(64) CLoopValues mixed;
    for (int l = 0; l < n; ++l)
        mixed[static_cast<std::size_t>(l)] = static_cast<float>(lineOutputs[static_cast<std::size_t>(l)]);
    LineWalshHadamardTransform(mixed.data(), n);
    // The filter switches are resolved once per frame, so the loop over the lines has no branches
    // for them.
    if (highCutEnabled)
        lowCutEnabled ? FeedLines<true, true>(mixed) : FeedLines<true, false>(mixed);
    else
        lowCutEnabled ? FeedLines<false, true>(mixed) : FeedLines<false, false>(mixed);
}

// Line outputs at the LFO-modulated delays (in doubles), interpolated
// linearly in the loop's floats.
void CFDNReverbState::ReadLines(double modulation)
{
    const double up = 1.0 + modulation;
    const double down = 1.0 - modulation;
    const int n = m_lineCount;
    const int mask = m_lineMask;
    const int position = m_linePosition;
    // Used as a bit mask on the line index: with 1, odd lines take `down` and even lines `up`. A
    // delay of 1000 at a modulation of 0.05 becomes 1050 on even lines and 950 on odd ones.
    const int alternate = alternateFlag;
    const std::size_t stride = LineStride();
    const float* ring = m_lineStorage.data() + kLineLead;
    double* outputs = lineOutputs.data();
    for (int l = 0; l < n; ++l, ring += stride)
    {
        const double delay = ((l & alternate) != 0 ? down : up) * m_delays[static_cast<std::size_t>(l)];
        const int whole = static_cast<int>(delay);
        // The mask also wraps negative indices: position 2 less 5 is -3, which becomes 16381 in a
        // ring of 16384. A whole delay of 0 reads the value fed in last.
        const float a = ring[(position - whole) & mask];
        const float b = ring[(position - whole - 1) & mask];
        // b is one sample older than a, so a delay of 1050.25 gives 0.75 a + 0.25 b.
        outputs[l] = a + (b - a) * static_cast<float>(delay - whole);
    }
}

// Feeds every line its channel's input plus its mixed output, through the
// enabled cut filters, into its ring.
template <bool HighCut, bool LowCut>
void CFDNReverbState::FeedLines(const CLoopValues& mixed)
{
    // The new position is held locally while each line writes to the same slot, and is stored in
    // m_linePosition only after the loop.
    const int position = (m_linePosition + 1) & m_lineMask;
    const std::size_t stride = LineStride();
    const CLoopFirstOrder hc(highCut);
    const CLoopFirstOrder lc(lowCut);
    float* ring = m_lineStorage.data() + kLineLead + position;
    for (std::size_t l = 0; l < static_cast<std::size_t>(m_lineCount); ++l, ring += stride)
    {
        // The decay gain is applied after the filters, so their memories hold values before the
        // gain. A filter that is off leaves its memories as they were.
        float y = m_lineInputs[l] + mixed[l];
        if constexpr (HighCut)
            y = FilterStep(hc, y, m_highCutX[l], m_highCutY[l]);
        if constexpr (LowCut)
            y = FilterStep(lc, y, m_lowCutX[l], m_lowCutY[l]);
        *ring = FlushTinyLoopValue(y * m_gains[l]);
    }
    m_linePosition = position;
    MirrorPosition(position);
}

// Filter -------------------------------------------------------------------------------

CSimpleFDNReverb::CSimpleFDNReverb(int channels)
    : m_frames(channels, channels, 0), m_processInfo(MakeSymmetricProcessInfo(channels))
{
    SetInputParams(ReverbParams());
    // Lets the first configuration set up a working network before any parameter change has
    // arrived.
    std::copy(std::begin(kDefaults), std::end(kDefaults), std::begin(m_lastValues));
}

IFilter* CSimpleFDNReverb::Clone() const
{
    // The copy takes the running state along. The kernel pointers stay valid in it, because
    // pointers to members are not tied to one object.
    return new CSimpleFDNReverb(*this);
}

const IConstFilterProductInfo& CSimpleFDNReverb::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Reverb", "1.2", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

void CSimpleFDNReverb::SetValueSet(const Core::IConstValueVector<double>& values, int order)
{
    if (values.GetCount() != kParamCount || order < 0 || order > kMaxRampOrders)
        return;
    const double rate = GetSampleRate();
    // Conversions are pure scalings without offsets or clamps, so the same code converts values
    // and their per-sample differences, which may be negative. At 48 kHz a pre-delay of 20 ms
    // becomes 960 samples. Limits are applied later, in UpdateCoefficients.
    CValueSet& set = m_sets[order];
    set.density = values.GetAt(0);
    set.preDelay = values.GetAt(1) * rate * 0.001;
    set.length = values.GetAt(2) * rate;
    set.reflectivity = values.GetAt(3) * 0.01;
    set.lowCutAngle = values.GetAt(4) * m_angleFactor;
    set.highCutAngle = values.GetAt(5) * m_angleFactor;
    set.dry = values.GetAt(6) * 0.01;
    set.wet = values.GetAt(7) * 0.01;
    // Differences must not touch the spillover flag or the tail, which follow from the plain
    // values alone.
    if (order != 0)
        return;
    m_spillover = values.GetAt(8) > 0.5;
    // -1 stands for an endless tail. One second at 48 kHz without pre-delay reports 3 x 48000 =
    // 144000 samples, at which point a 60 dB per second decay has fallen by 180 dB.
    const std::int32_t tail =
        values.GetAt(2) > 60.0
            ? -1
            : Core::SaturatingCast<std::int32_t>(std::round(3.0 * set.length + set.preDelay));
    // An endless tail counts as the longest one.
    const std::int32_t held = GetTailSize();
    // Restarts only when the new tail is finite and shorter than the held one, or the held one is
    // endless; the old size must be read before it is replaced.
    if (tail >= 0 && (held < 0 || tail < held))
        RestartTail();
    SetTailSize(tail);
}

void CSimpleFDNReverb::StepValues(int order)
{
    // `order` must be below kMaxRampOrders, as the step is taken from the set one higher.
    CValueSet& to = m_sets[order];
    const CValueSet& step = m_sets[order + 1];
    to.density += step.density;
    to.preDelay += step.preDelay;
    to.length += step.length;
    to.reflectivity += step.reflectivity;
    to.lowCutAngle += step.lowCutAngle;
    to.highCutAngle += step.highCutAngle;
    to.dry += step.dry;
    to.wet += step.wet;
}

void CSimpleFDNReverb::UpdateCoefficients()
{
    const CValueSet& set = m_sets[0];
    const double rate = GetSampleRate();
    const int n = m_state.GetLineCount();
    // Before configuration there are no lines and no rate, and the formulas below would divide by
    // zero.
    if (n == 0 || rate == 0.0)
        return;
    // The upper limit of 200 ms matches the input rings sized in OnIOConfigurationChanged.
    const double preDelay = std::clamp(set.preDelay, 0.0, 0.2 * rate);
    m_state.preDelayWhole = static_cast<std::int32_t>(preDelay);
    m_state.preDelayFraction = preDelay - m_state.preDelayWhole;

    const double density = std::clamp(std::trunc(set.density), 0.0, 3.0);
    // The square root of the line count: density 2 means 16 lines and s = 4. Dividing the gains by
    // it cancels the growth of the unnormalised mixing, so the decay alone sets the loop gain.
    const double s = std::pow(2.0, (density + 2.0) / 2.0);
    const double length = std::max(set.length, 1.0);
    const double reflectivity = std::clamp(set.reflectivity, 0.0, 1.0);
    // g is the shortest line (15 ms) and f the longest, at most 200 ms. For 1 s, 16 lines and 48
    // kHz, g = 720 and f = max(4800, 192 + 720) = 4800 samples.
    const double g = 0.015 * rate;
    const double f = std::min(std::max(0.1 * length, 0.00025 * n * rate + g), 0.2 * rate);
    const bool endless = length >= 60.01 * rate;
    for (int i = 0; i < n; ++i)
    {
        CFDNReverbState::CLineParams& line = m_state.lineParams[static_cast<std::size_t>(i)];
        // Spaces the delays geometrically: the first line gets g and the last gets f. With 16
        // lines the second has the exponent 1/43, about 752 samples in the example above.
        line.delay = g * std::pow(f / g, static_cast<double>(kDelaySpread[i]) / kDelaySpread[n - 1]);
        // At reflectivity 0 all lines lose what the longest one should per pass: f = 4800 and
        // length 48000 give 10^-0.3, about 0.5. At 1 each line decays by its own delay, so 720
        // samples give 10^-0.045, about 0.9. Both make 60 dB over the length, for the longest
        // line.
        const double decay =
            endless ? 1.0 : std::pow(10.0, (-3.0 * f - 3.0 * reflectivity * (line.delay - f)) / length);
        line.gain = decay / s;
    }

    // In-loop cut filters; angles stop just below half the sample rate, where
    // the first-order coefficient would leave the unit circle.
    const double highCut = Algorithm::BiquadFiltersCascadeProc<double>::LimitAngle(set.highCutAngle);
    // Tests the angle before limiting, so a low sample rate does not change whether the filter
    // counts as off.
    m_state.highCutEnabled = 21999.99 * m_angleFactor > set.highCutAngle;
    if (m_state.highCutEnabled)
    {
        // The pole a sets the corner. Equal b0 and b1 put a zero at half the sample rate and give
        // a gain of exactly 1 at 0 Hz, so the filter never adds energy to the loop.
        const double a = (1.0 - std::sin(highCut)) / std::cos(highCut);
        m_state.highCut = {(1.0 - a) / 2.0, (1.0 - a) / 2.0, a};
    }
    const double lowCut = Algorithm::BiquadFiltersCascadeProc<double>::LimitAngle(set.lowCutAngle);
    m_state.lowCutEnabled = set.lowCutAngle > 10.01 * m_angleFactor;
    if (m_state.lowCutEnabled)
    {
        // The mirrored case: opposite b0 and b1 block 0 Hz, which would otherwise build up in the
        // loop, and the gain reaches 1 at half the sample rate.
        const double a = (1.0 - std::sin(lowCut)) / std::cos(lowCut);
        m_state.lowCut = {(1.0 + a) / 2.0, -(1.0 + a) / 2.0, a};
    }
    m_state.dryGain = set.dry;
    m_state.wetGain = set.wet;
    // Without this the new delays and gains would stay in lineParams and not reach the processing.
    m_state.CommitLineParams();
}

void CSimpleFDNReverb::ApplyParameters(const Core::IConstValueVector<double>& values)
{
    const double rate = GetSampleRate();
    if (rate == 0.0 || values.GetCount() != kParamCount)
        return;
    // Comes first, because the density below and UpdateCoefficients both read m_sets[0].
    SetValueSet(values, 0);
    const int density = static_cast<int>(std::clamp(std::trunc(m_sets[0].density), 0.0, 3.0));
    const int lines = 1 << (density + 2);
    // Only a new line count clears the network; other changes let the present tail ring on. The
    // count must be set before UpdateCoefficients, which spreads the delays over it.
    if (lines != m_state.GetLineCount())
    {
        m_state.SetLineCount(lines);
        m_state.Clear();
    }
    const double size = m_state.lfo.GetTable().GetSize();
    // Table steps per sample for a rate of 0.01 Hz plus 1/300 Hz per density step: density 2 gives
    // about 0.0167 Hz, one cycle a minute.
    m_state.lfo.SetIncrement(size * (0.01 + density / 300.0) / rate);
    m_state.lfo.SetOffset(0.0);
    UpdateCoefficients();
}

void CSimpleFDNReverb::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0 || values.GetCount() != kParamCount)
        return;
    // Kept for OnIOConfigurationChanged, which applies them again at a new sample rate.
    for (int i = 0; i < kParamCount; ++i)
        m_lastValues[i] = values.GetAt(i);
    ApplyParameters(values);
}

void CSimpleFDNReverb::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    const double rate = GetSampleRate();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(GetInputChannelCount(), outputs);
    // Blocks without parameter ramps go to the network in runs of frames.
    m_frames.SetChunkFrames(kChunkFrames);
    if (rate == 0.0)
        return;
    // Needed before ApplyParameters, which turns the cut frequencies into angles with it.
    m_angleFactor = kReverbTwoPi / rate;
    // Activates all 32 lines at first; ApplyParameters below narrows them to the density, so later
    // density changes need no allocation.
    m_state.Configure(kMaxLineExponent, kTapCount, outputs);
    // The tap rings cover the longest tap: at 48 kHz, 6553 samples requested against a delay of
    // 6468.
    m_state.SetCapacities(static_cast<int>(0.2 * rate + 1), static_cast<int>(0.1365 * rate + 1),
                          static_cast<int>(0.2 * rate + 1));
    m_state.inputGain = 0.25;
    // One for stereo, one half for mono, where a single channel adds up all four taps instead of
    // two.
    const double g = outputs * 0.5;
    for (int j = 0; j < kTapCount; ++j)
    {
        CFDNReverbState::CTap& tap = m_state.taps[static_cast<std::size_t>(j)];
        tap.delay = static_cast<std::int32_t>(std::lround(kTapDelays[j] * rate));
        tap.gain = kTapGains[j] * g;
    }
    // Lines swing by up to 10 percent of their length in either direction.
    m_state.modulationDepth = 0.1;
    // Set the network up for this rate now: lines never computed would keep
    // gain 1 and delay 0 and the loop would grow without bound.
    m_state.Clear();
    ApplyParameters(CValuesView(m_lastValues, kParamCount));
}

void CSimpleFDNReverb::OnResetState()
{
    m_state.Clear();
}

void CSimpleFDNReverb::ProcessBlock(CAudioBlock& block)
{
    // Cleared per block, so that a ramp from an earlier block does not go on recomputing
    // coefficients.
    m_rampOrders = 0;
    m_frames.FinishInChunks(*this, *this, block);
    m_state.FlushTinyState();
}

void CSimpleFDNReverb::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    m_rampOrders = std::min(orders.GetCount(), kMaxRampOrders);
    for (int k = 0; k < m_rampOrders; ++k)
    {
        // Zeroed first because SetValueSet ignores a set with the wrong number of values; that
        // order then adds nothing instead of an old step.
        m_sets[k + 1] = CValueSet{};
        SetValueSet(orders.GetAt(k), k + 1);
    }
}

void CSimpleFDNReverb::AdvanceVariations()
{
    // Goes from the highest order down, so the value receives the already updated difference:
    // value 0 with differences 1 and 2 becomes 3, then 8.
    for (int o = m_rampOrders - 1; o >= 0; --o)
        StepValues(o);
}

void CSimpleFDNReverb::UpdateControlValues()
{
    // Without a ramp the coefficients from ApplyParameters still hold, which saves a power
    // computation per line. A ramp moves neither the line count nor the LFO speed; those change in
    // ApplyParameters.
    if (m_rampOrders > 0)
        UpdateCoefficients();
}

} // namespace Orvel::Audio::DSP::Filters
