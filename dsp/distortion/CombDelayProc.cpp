/*
 * Mixes each channel's sample with a delayed copy of its input, one circular line per channel; set
 * the channel count before the line size, because sizing reaches only lines that already exist.
 */
#include "dsp/distortion/CombDelayProc.h"

#include <algorithm>

namespace Orvel::Audio::DSP::Algorithm
{

void CombDelayProc::SetChannelCount(int count)
{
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
        Core::TCircularBuffer<double>& line = lines[i];
        // A line without elements has nothing to read, so only the direct share goes out.
        if (line.GetCount() == 0)
        {
            frame[i] = directGain * x;
            continue;
        }
        // The newest input is written first, so that a delay of 0 reads it.
        line.Write(x);
        const double a = line.Read(delay);
        const double b = line.Read(delay + 1);
        // Linear interpolation between neighbouring delays: a = 1, b = 2 and fraction 0.25 give
        // 1.25 before delayedGain. The line holds inputs, not outputs, so there is no feedback.
        frame[i] = ((b - a) * fraction + a) * delayedGain + directGain * x;
    }
}

void CombDelayProc::Clear()
{
    for (Core::TCircularBuffer<double>& line : lines)
        line.Clear();
}

} // namespace Orvel::Audio::DSP::Algorithm
