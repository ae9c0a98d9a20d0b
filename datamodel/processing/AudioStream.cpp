/*
 * Implements the state changes of the two stream kinds, keeping the silent flag in step with the
 * samples: write access drops it, a switch zeroes the buffer, and growth ends silence.
 */
#include "datamodel/processing/AudioStream.h"

#include <algorithm>

namespace Orvel::Audio::DSP
{

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& other)
{
    if (&other != this)
    {
        m_samples = other.m_samples;
        m_silent = other.m_silent;
    }
    return *this;
}

float* CDynamicAudioStream::GetBuffer()
{
    m_silent = false;
    return m_samples.GetArray();
}

void CDynamicAudioStream::SetSilent(bool silent)
{
    if (silent == m_silent)
        return;
    m_silent = silent;
    ZeroSamples();
}

void CDynamicAudioStream::ZeroSamples()
{
    std::fill(m_samples.GetArray(), m_samples.GetArray() + m_samples.GetCount(), 0.0f);
}

void CDynamicAudioStream::SetSamplesCount(int count, bool compact)
{
    const int oldCount = m_samples.GetCount();
    // Runs before the resize, so only the old samples are zeroed here; the added ones are filled
    // below. Shrinking leaves the flag alone, as fewer zeros are still silent.
    if (count > oldCount)
        SetSilent(false);
    m_samples.SetCount(count, compact);
    // Added slots may hold left-overs of an earlier, longer count, or nothing defined.
    if (m_samples.GetCount() > oldCount)
        std::fill(m_samples.GetArray() + oldCount, m_samples.GetArray() + m_samples.GetCount(), 0.0f);
}

void CEmptyStream::SetSilent(bool silent)
{
    if (silent)
        m_value = 0.0f;
}

} // namespace Orvel::Audio::DSP
