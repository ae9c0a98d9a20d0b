#include "audiodata/MultiChannelResampler.h"

#include "audiodata/AudioStreams.h"
#include "audiodata/SampleRateConversion.h"
#include "core/NumericCast.h"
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

CMultiChannelResampler::CMultiChannelResampler(int channels, int quality) : m_quality(quality)
{
    const int type = GetSampleRateConverterType(quality);
    m_states.resize(static_cast<std::size_t>(std::max(channels, 0)), nullptr);
    for (SRC_STATE*& state : m_states)
    {
        int error = 0;
        state = src_new(type, 1, &error);
    }
}

CMultiChannelResampler::~CMultiChannelResampler()
{
    for (SRC_STATE* state : m_states)
        if (state != nullptr)
            src_delete(state);
}

long CMultiChannelResampler::Run(int channel, const float* input, long frames, float* output, long capacity,
                                 double ratio)
{
    SRC_STATE* state = m_states[static_cast<std::size_t>(channel)];
    if (state == nullptr)
        return -1;
    SRC_DATA data = {};
    data.data_in = input;
    data.input_frames = frames;
    data.data_out = output;
    data.output_frames = capacity;
    data.src_ratio = ratio;
    data.end_of_input = 0;
    return src_process(state, &data) == 0 ? data.output_frames_gen : -1;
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
    int produced = 0;
    for (int c = 0; c < channels; ++c)
    {
        const DSP::IAudioStream& input = inputs.GetAt(c);
        DSP::IAudioStream& output = outputs.GetAt(c);
        const int inputFrames = std::min(frames, std::max(input.GetSamplesCount(), 0));
        const int room = std::clamp(std::min(capacity, output.GetSamplesCount()), 0, capacity);

        const float* source = input.GetConstBuffer();
        if (source == nullptr || input.GetStride() != 1)
        {
            m_inputScratch.assign(static_cast<std::size_t>(inputFrames), 0.0f);
            DSP::CAudioStream contiguous(m_inputScratch.data(), 0, inputFrames, 1, false);
            DSP::CopyAudioStream(input, contiguous, inputFrames);
            source = m_inputScratch.data();
        }
        const bool direct = output.GetStride() == 1 && output.GetConstBuffer() != nullptr;
        if (!direct)
            m_outputScratch.resize(static_cast<std::size_t>(std::max(room, 1)));
        float* target = direct ? output.GetBuffer() : m_outputScratch.data();

        const long generated = Run(c, source, inputFrames, target, room, ratio);
        if (generated < 0)
            continue;
        if (!direct)
        {
            DSP::CAudioStream converted(m_outputScratch.data(), 0, static_cast<int>(generated), 1, false);
            DSP::CopyAudioStream(converted, output, static_cast<int>(generated));
        }
        produced = static_cast<int>(generated);
    }
    return produced;
}

double CMultiChannelResampler::MeasureLatency(double ratio)
{
    m_remainder = 0.0;
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return m_states.empty() ? 0.0 : -1.0;
    const long step = std::clamp(std::lround(std::max(ratio, 1.0 / ratio)), 1L, 256L);
    const long room = std::clamp(std::lround(static_cast<double>(step) * ratio), 1L, 1024L);
    const std::vector<float> silence(static_cast<std::size_t>(step), 0.0f);
    std::vector<float> output(static_cast<std::size_t>(room));

    double latency = 0.0;
    for (int c = 0; c < GetChannelsCount(); ++c)
    {
        SRC_STATE* state = m_states[static_cast<std::size_t>(c)];
        if (state == nullptr)
            return -1.0;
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
            if (src_process(state, &data) != 0 || fed > kMaxLatencyProbeFrames)
                return -1.0;
            fed += data.input_frames_used;
            produced += data.output_frames_gen;
        }
        latency = static_cast<double>(fed) * ratio - static_cast<double>(produced);
    }
    return latency;
}

void CMultiChannelResampler::Reset()
{
    m_remainder = 0.0;
    for (SRC_STATE* state : m_states)
        if (state != nullptr)
            src_reset(state);
}

} // namespace Orvel::Audio
