#include "audiodata/MultiChannelResampler.h"

#include "audiodata/AudioStreams.h"
#include "audiodata/SampleRateConversion.h"
#include "core/base/NumericCast.h"
#include "datamodel/processing/AudioStreamFunctions.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace Orvel::Audio
{

namespace
{
// Silence fed while measuring the latency before a converter counts as stuck.
constexpr long kMaxLatencyProbeFrames = 1L << 20;
} // namespace

CMultiChannelResampler::CMultiChannelResampler(int channels, int quality)
    : m_channels(std::max(channels, 0)), m_quality(quality)
{
    if (m_channels > 0)
    {
        int error = 0;
        m_state = src_new(GetSampleRateConverterType(quality), m_channels, &error);
    }
}

CMultiChannelResampler::~CMultiChannelResampler()
{
    if (m_state != nullptr)
        src_delete(m_state);
}

long CMultiChannelResampler::Run(const float* input, long frames, float* output, long capacity, double ratio)
{
    if (m_state == nullptr)
        return -1;
    SRC_DATA data = {};
    data.data_in = input;
    data.input_frames = frames;
    data.data_out = output;
    data.output_frames = capacity;
    data.src_ratio = ratio;
    data.end_of_input = 0;
    return src_process(m_state, &data) == 0 ? data.output_frames_gen : -1;
}

float* CMultiChannelResampler::GrowResamplerScratch(std::vector<float>& scratch, std::size_t size)
{
    if (scratch.size() < size)
        scratch.resize(size);
    return scratch.data();
}

void CMultiChannelResampler::Reserve(int frames, double ratio)
{
    if (m_channels == 0 || !(ratio > 0.0) || !std::isfinite(ratio))
        return;
    const auto channels = static_cast<std::size_t>(m_channels);
    const auto inputFrames = static_cast<std::size_t>(std::max(frames, 1));
    const auto outputFrames = static_cast<std::size_t>(
        std::max(Core::SaturatingCast<int>(std::ceil(static_cast<double>(frames) * ratio)), 1));
    GrowResamplerScratch(m_inputScratch, inputFrames * channels);
    GrowResamplerScratch(m_outputScratch, outputFrames * channels);
}

void CMultiChannelResampler::TrimScratch(int frames, double ratio)
{
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return;
    const auto channels = static_cast<std::size_t>(std::max(m_channels, 1));
    const auto trim = [&](std::vector<float>& scratch, double needed)
    {
        const double floats = std::max(needed, 1.0) * static_cast<double>(channels);
        if (static_cast<double>(scratch.capacity()) > 4.0 * floats)
            std::vector<float>(static_cast<std::size_t>(floats)).swap(scratch);
    };
    trim(m_inputScratch, static_cast<double>(std::max(frames, 1)));
    trim(m_outputScratch, std::ceil(static_cast<double>(std::max(frames, 1)) * ratio));
}

int CMultiChannelResampler::Process(const Core::IConstVector<DSP::IAudioStream>& inputs,
                                    Core::IVector<DSP::IAudioStream>& outputs, int frames, double ratio)
{
    const int channels = std::min({GetChannelsCount(), inputs.GetCount(), outputs.GetCount()});
    frames = std::max(frames, 0);
    if (channels == 0)
    {
        const double total = static_cast<double>(frames) * ratio + m_remainder;
        const double whole = std::floor(total);
        m_remainder = std::isfinite(total) ? total - whole : 0.0;
        return Core::SaturatingCast<int>(whole);
    }

    const int capacity = Core::SaturatingCast<int>(std::ceil(static_cast<double>(frames) * ratio));
    auto inputFramesOf = [&](int c)
    { return std::min(frames, std::max(inputs.GetAt(c).GetSamplesCount(), 0)); };
    auto roomOf = [&](int c)
    { return std::clamp(std::min(capacity, outputs.GetAt(c).GetSamplesCount()), 0, capacity); };

    // One channel in and out of plain buffers needs no interleaving.
    if (m_channels == 1)
    {
        const DSP::IAudioStream& input = inputs.GetAt(0);
        DSP::IAudioStream& output = outputs.GetAt(0);
        if (input.GetStride() == 1 && input.GetConstBuffer() != nullptr && output.GetStride() == 1 &&
            output.GetConstBuffer() != nullptr)
        {
            const long generated =
                Run(input.GetConstBuffer(), inputFramesOf(0), output.GetBuffer(), roomOf(0), ratio);
            return generated < 0 ? 0 : static_cast<int>(generated);
        }
    }

    int inputFrames = 0;
    int room = 0;
    for (int c = 0; c < channels; ++c)
    {
        inputFrames = std::max(inputFrames, inputFramesOf(c));
        room = std::max(room, roomOf(c));
    }
    const auto stride = static_cast<std::ptrdiff_t>(m_channels);
    float* interleaved =
        GrowResamplerScratch(m_inputScratch, static_cast<std::size_t>(std::max(inputFrames, 1)) * m_channels);
    float* converted =
        GrowResamplerScratch(m_outputScratch, static_cast<std::size_t>(std::max(room, 1)) * m_channels);
    for (int c = 0; c < m_channels; ++c)
    {
        const DSP::IAudioStream* input = c < channels ? &inputs.GetAt(c) : nullptr;
        const float* source = input != nullptr ? input->GetConstBuffer() : nullptr;
        const int count = source != nullptr ? inputFramesOf(c) : 0;
        const std::ptrdiff_t step = input != nullptr ? input->GetStride() : 0;
        float* to = interleaved + c;
        for (int k = 0; k < count; ++k)
            to[k * stride] = source[k * step];
        for (int k = count; k < inputFrames; ++k)
            to[k * stride] = 0.0f;
    }

    const long generated = Run(interleaved, inputFrames, converted, room, ratio);
    if (generated < 0)
        return 0;
    int written = 0;
    for (int c = 0; c < channels; ++c)
    {
        DSP::IAudioStream& output = outputs.GetAt(c);
        written = std::min(static_cast<int>(generated), roomOf(c));
        if (written == 0)
            continue;
        float* target = output.GetBuffer();
        const std::ptrdiff_t step = output.GetStride();
        if (target == nullptr || step == 0)
        {
            // A missing or single-value stream takes the samples its own way.
            DSP::CAudioStream view(converted, c, written, m_channels, false);
            DSP::CopyAudioStream(view, output, written);
            continue;
        }
        const float* from = converted + c;
        for (int k = 0; k < written; ++k)
            target[k * step] = from[k * stride];
    }
    return written;
}

double CMultiChannelResampler::MeasureLatency(double ratio)
{
    m_remainder = 0.0;
    if (m_channels == 0)
        return 0.0;
    if (!(ratio > 0.0) || !std::isfinite(ratio) || m_state == nullptr)
        return -1.0;
    const long step = std::clamp(std::lround(std::max(ratio, 1.0 / ratio)), 1L, 256L);
    const long room = std::clamp(std::lround(static_cast<double>(step) * ratio), 1L, 1024L);
    const auto channels = static_cast<std::size_t>(m_channels);
    const std::vector<float> silence(static_cast<std::size_t>(step) * channels, 0.0f);
    std::vector<float> output(static_cast<std::size_t>(room) * channels);

    long fed = 0;
    long produced = 0;
    while (produced == 0)
    {
        SRC_DATA data = {};
        data.data_in = silence.data();
        data.input_frames = step;
        data.data_out = output.data();
        data.output_frames = room;
        data.src_ratio = ratio;
        if (src_process(m_state, &data) != 0 || fed > kMaxLatencyProbeFrames)
            return -1.0;
        fed += data.input_frames_used;
        produced += data.output_frames_gen;
    }
    return static_cast<double>(fed) * ratio - static_cast<double>(produced);
}

void CMultiChannelResampler::Reset()
{
    m_remainder = 0.0;
    if (m_state != nullptr)
        src_reset(m_state);
}

} // namespace Orvel::Audio
