/*
 * Process passes a sample down the stages until one still lacks the second value of its pair; when
 * the deepest stage completes a pair, Expand carries the result back up to stage 0's ring. One
 * value leaves that ring per call. Toggles and pending counts describe what the rings hold, so
 * Reset zeroes them together.
 */
#include "dsp/distortion/SampleRateReducer.h"

#include <algorithm>

namespace Orvel::Audio::DSP::Algorithm
{

CSampleRateReducer::CSampleRateReducer()
{
    Reset();
}

void CSampleRateReducer::SetStageCount(int count)
{
    count = std::clamp(count, 0, kMaxStages);
    if (count == m_stageCount)
        return;
    m_stageCount = count;
    // Values pending in any stage belong to the old pipeline depth: kept, they
    // would add latency for good and, once the first stage's ring overflows,
    // come out of order.
    Reset();
}

void CSampleRateReducer::SetAntiAlias(int order)
{
    m_antiAlias = order > 0;
    if (!m_antiAlias)
        return;
    for (CHalfBandStage& stage : m_stages)
        stage.Configure(std::min(order, kMaxAntiAlias), CHalfBandFilter::EDesign::Decimation);
}

void CSampleRateReducer::Reset()
{
    for (int i = 0; i < kMaxStages; ++i)
    {
        m_stages[i].ClearState();
        m_inputs[i].SetCount(2);
        // Sized for the largest burst: with 8 stages in use, one call queues 256 values in stage
        // 0.
        m_outputs[i].SetCount(1 << (kMaxStages - i));
        m_toggles[i] = 0;
        m_pending[i] = 0;
    }
}

void CSampleRateReducer::Expand(int stage, double v)
{
    double u0 = v;
    double u1 = v;
    if (m_antiAlias)
        m_stages[stage].up.Interpolate(0, v, u0, u1);
    m_outputs[stage].Write(u0);
    m_outputs[stage].Write(u1);
    m_pending[stage] += 2;
}

double CSampleRateReducer::Process(double x)
{
    if (m_stageCount == 0)
        return x;

    double b = x;
    bool complete = true;
    for (int i = 0; i < m_stageCount; ++i)
    {
        Core::TCircularBuffer<double>& input = m_inputs[i];
        input.Write(b);
        if (m_toggles[i] != 1)
        {
            ++m_toggles[i];
            complete = false;
            break;
        }
        m_toggles[i] = 0;
        // Read(1) is the older value, so the filter gets the pair in time order.
        b = m_antiAlias ? m_stages[i].down.Decimate(0, input.Read(1), input.Read(0)) : input.Read(0);
    }

    if (complete)
    {
        Expand(m_stageCount - 1, b);
        for (int c = m_stageCount - 2; c >= 0; --c)
        {
            // With 2 stages, the fourth sample gives stage 1 two values, which become four in
            // stage 0, oldest first.
            while (m_pending[c + 1] > 0)
            {
                const double oldest = m_outputs[c + 1].Read(m_pending[c + 1] - 1);
                --m_pending[c + 1];
                Expand(c, oldest);
            }
        }
    }

    // Empty only until the first full group after a reset: with 3 stages, 7 calls return x and the
    // eighth queues 8 values.
    if (m_pending[0] == 0)
        return x;
    const double out = m_outputs[0].Read(m_pending[0] - 1);
    --m_pending[0];
    return out;
}

} // namespace Orvel::Audio::DSP::Algorithm
