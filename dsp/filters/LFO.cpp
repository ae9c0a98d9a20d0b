/*
 * Fills a power-of-two wavetable with a sine and positions the read phase. The ring's mask lets
 * the reader wrap table indices with a bitwise AND, so size and mask must change together.
 */
#include "dsp/filters/LFO.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Orvel::Audio::DSP::Algorithm
{

namespace
{
constexpr double kTwoPi = 6.283185307179586;
} // namespace

int CCircularAudioBuffer::RoundedSize(int n)
{
    if (n <= 0)
        return 0;
    // 2^30 is the largest power of two an int holds; doubling past it would overflow. Below the
    // cap, 5 gives 8.
    if (n > (1 << 30))
        return 1 << 30;
    int size = 2;
    while (size < n)
        size <<= 1;
    return size;
}

CCircularAudioBuffer::CCircularAudioBuffer(int size)
{
    Reserve(size);
    Clear();
    m_position = 0;
}

CCircularAudioBuffer::CCircularAudioBuffer(const CCircularAudioBuffer& other)
    : m_size(other.m_size), m_mask(other.m_mask), m_position(other.m_position)
{
    if (m_size > 0)
    {
        m_samples.reset(new float[static_cast<std::size_t>(m_size)]);
        std::copy(other.m_samples.get(), other.m_samples.get() + m_size, m_samples.get());
    }
}

void CCircularAudioBuffer::Clear()
{
    if (m_samples)
        std::fill(m_samples.get(), m_samples.get() + m_size, 0.0f);
}

bool CCircularAudioBuffer::Reserve(int n)
{
    if (m_size >= n)
        return false;
    // The old storage is released first, so a failed allocation leaves size 0 and mask -1, not
    // stale samples.
    m_samples.reset();
    m_size = 0;
    m_mask = -1;
    const int size = RoundedSize(n);
    m_samples.reset(new (std::nothrow) float[static_cast<std::size_t>(size)]);
    if (!m_samples)
        return true;
    m_size = size;
    m_mask = size - 1;
    return false;
}

CLFO::CLFO(int tableSize)
{
    m_table.Reserve(tableSize);
    m_table.Clear();
}

void CLFO::SetSine(float min, float max)
{
    float* table = m_table.GetSamples();
    const int size = m_table.GetSize();
    if (table == nullptr || size <= 0)
        return;
    for (int i = 0; i < size; ++i)
    {
        // Multiplying by the double first avoids integer division. Four points from 0 to 1 give
        // 0.5, 1, 0.5, 0.
        const double s = std::sin(kTwoPi * i / size);
        table[i] = static_cast<float>((max - min) * 0.5 * (s + 1.0)) + min;
    }
}

double CLFO::SetPosition(double samplePosition)
{
    m_phase = samplePosition * m_increment;
    return m_phase;
}

} // namespace Orvel::Audio::DSP::Algorithm
