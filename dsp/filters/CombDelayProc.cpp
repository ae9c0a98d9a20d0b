/*
 * Sizes, clears and steps the rings of a feed-forward comb, one per channel, with ProcessFrame
 * sending each value through the ring of the same index.
 */
#include "dsp/filters/CombDelayProc.h"

#include <algorithm>

namespace Orvel::Audio::DSP::Algorithm
{

void CombDelayProc::SetChannelCount(int count)
{
    // A negative count becomes 0, because the cast would otherwise turn it into a huge size.
    lines.resize(static_cast<std::size_t>(std::max(count, 0)));
    lines.shrink_to_fit();
}

void CombDelayProc::SetLineSize(int elements)
{
    for (Core::TCircularBuffer<double>& line : lines)
        line.SetCount(elements);
}

void CombDelayProc::ProcessFrame(double* frame)
{
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const double x = frame[i];
        frame[i] = lines[i].GetCount() == 0 ? directGain * x : ProcessSample(i, x, delay, fraction);
    }
}

void CombDelayProc::Clear()
{
    for (Core::TCircularBuffer<double>& line : lines)
        line.Clear();
}

} // namespace Orvel::Audio::DSP::Algorithm
