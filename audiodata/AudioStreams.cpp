#include "audiodata/AudioStreams.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace Orvel::Audio::DSP
{

namespace
{
std::size_t DefaultLength(int offset, int count, int stride)
{
    const long long length = static_cast<long long>(stride) * count + offset;
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}
} // namespace

CAudioStream::CAudioStream(float* samples, int offset, int count, int stride, bool ownsBuffer,
                           std::size_t bufferLength)
{
    Set(samples, offset, count, stride, ownsBuffer, bufferLength);
}

CAudioStream::CAudioStream(const CAudioStream& other)
{
    *this = other;
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other)
{
    if (this == &other)
        return *this;
    if (other.m_ownsBuffer && other.m_samples != nullptr)
    {
        float* copy = new float[other.m_bufferLength];
        std::memcpy(copy, other.m_samples, other.m_bufferLength * sizeof(float));
        Set(copy, other.m_offset, other.m_count, other.m_stride, true, other.m_bufferLength);
    }
    else
    {
        Set(other.m_samples, other.m_offset, other.m_count, other.m_stride, false);
    }
    m_silent = other.m_silent;
    m_silencePending = other.m_silencePending;
    m_deferZeroing = other.m_deferZeroing;
    return *this;
}

CAudioStream::CAudioStream(CAudioStream&& other) noexcept
{
    *this = std::move(other);
}

CAudioStream& CAudioStream::operator=(CAudioStream&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    m_samples = std::exchange(other.m_samples, nullptr);
    m_offset = std::exchange(other.m_offset, 0);
    m_count = std::exchange(other.m_count, 0);
    m_stride = std::exchange(other.m_stride, 1);
    m_bufferLength = std::exchange(other.m_bufferLength, 0);
    m_ownsBuffer = std::exchange(other.m_ownsBuffer, false);
    m_silent = std::exchange(other.m_silent, false);
    m_silencePending = std::exchange(other.m_silencePending, false);
    m_deferZeroing = std::exchange(other.m_deferZeroing, false);
    return *this;
}

CAudioStream::~CAudioStream()
{
    Release();
}

float* CAudioStream::GetBuffer()
{
    ApplyPendingSilence();
    m_silent = false;
    return m_samples != nullptr ? m_samples + m_offset : nullptr;
}

const float* CAudioStream::GetConstBuffer() const
{
    ApplyPendingSilence();
    return m_samples != nullptr ? m_samples + m_offset : nullptr;
}

void CAudioStream::SetSilent(bool silent)
{
    if (silent == m_silent)
        return;
    m_silent = silent;
    m_silencePending = silent;
    if (silent && !m_deferZeroing)
        ApplyPendingSilence();
}

void CAudioStream::Set(float* samples, int offset, int count, int stride, bool ownsBuffer,
                       std::size_t bufferLength)
{
    if (samples != m_samples)
        Release();
    m_samples = samples;
    m_offset = offset;
    m_count = count;
    m_stride = stride;
    m_ownsBuffer = ownsBuffer && samples != nullptr;
    m_bufferLength = bufferLength != 0 ? bufferLength : DefaultLength(offset, count, stride);
    m_silent = false;
    m_silencePending = false;
}

bool CAudioStream::Allocate(std::size_t length, int offset, int count, int stride)
{
    length = std::max<std::size_t>(length, 1);
    float* samples = new (std::nothrow) float[length]();
    if (samples == nullptr)
        return false;
    Set(samples, offset, count, stride, true, length);
    return true;
}

void CAudioStream::ApplyPendingSilence() const
{
    if (!m_silencePending)
        return;
    m_silencePending = false;
    if (m_samples == nullptr)
        return;
    float* first = m_samples + m_offset;
    if (m_stride == 0)
        *first = 0.0f;
    else if (m_stride == 1)
        std::fill_n(first, std::max(m_count, 0), 0.0f);
    else
        for (int k = 0; k < m_count; ++k)
            first[static_cast<std::ptrdiff_t>(k) * m_stride] = 0.0f;
}

void CAudioStream::Release()
{
    if (m_ownsBuffer)
        delete[] m_samples;
    m_samples = nullptr;
    m_ownsBuffer = false;
    m_bufferLength = 0;
}

CAudioStreams::CAudioStreams(int count, CAudioStream* streams, bool ownsArray)
    : m_streams(streams), m_count(streams != nullptr && count > 0 ? count : 0), m_ownsArray(ownsArray)
{
}

CAudioStreams::~CAudioStreams()
{
    if (m_ownsArray)
        delete[] m_streams;
}

} // namespace Orvel::Audio::DSP
