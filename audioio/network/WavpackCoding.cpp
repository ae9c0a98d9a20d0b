/*
 * Turns blocks of float audio into WavPack frames and back, passing the float bits to the library
 * as 32-bit words. SetFormat, SetLossless and SetHybrid record settings and raise m_reconfigure
 * when one changes; the next Encode rebuilds the library context, interleaves the streams and lets
 * WavPack hand finished blocks to WriteBlock, which appends them to the caller's buffer through
 * m_output. Decoding keeps no state but the caller's scratch: IsWholeWavpackFrame walks the block
 * headers, then DecodeWavpackBlock checks the counts, unpacks and splits the channels into a new
 * CAudioData.
 */
#include "audioio/network/WavpackCoding.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataSerializer.h"
#include "audioio/network/NetworkLimits.h"
#include "core/base/NumericCast.h"
#include "datamodel/processing/AudioStream.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Orvel::Audio::Network
{

// Holds the library's own types, so that the header does not have to include wavpack.h.
struct WavpackStreamBaseEncoder::SContext
{
    WavpackConfig config{};
    WavpackContext* writer = nullptr;
};

std::int32_t WavpackChannelMask(int channels)
{
    if (channels == 1)
        return 4;
    if (channels == 2)
        return 3;
    // Six channels give (1 << 6) - 1 = 63, the six lowest speaker bits. One channel is the
    // exception above: its bit is 4, not 1.
    if (channels >= 3 && channels <= 18)
        return (std::int32_t{1} << channels) - 1;
    if (channels > 18)
        return 0x3FFFF;
    return 0;
}

WavpackStreamBaseEncoder::WavpackStreamBaseEncoder(int channels) : m_context(std::make_unique<SContext>())
{
    // At least one channel, so that the buffer sizes and the interleaving step derived from the
    // count are not zero.
    channels = std::max(channels, 1);
    WavpackConfig& config = m_context->config;
    config.bits_per_sample = 32;
    config.bytes_per_sample = 4;
    config.flags = CONFIG_EXTRA_MODE | CONFIG_VERY_HIGH_FLAG;
    config.xmode = 1;
    config.num_channels = channels;
    config.float_norm_exp = 127;
    config.channel_mask = WavpackChannelMask(channels);
    // The library keeps the address of m_output and passes it back to WriteBlock, so this object
    // must stay where it is while the writer is open.
    m_context->writer = WavpackOpenFileOutput(&WriteBlock, &m_output, nullptr);

    // The settings mirror the configuration from here on: the setters compare against them, and
    // Reconfigure copies the changeable ones back.
    m_settings.bitsPerSample = config.bits_per_sample;
    m_settings.bytesPerSample = config.bytes_per_sample;
    m_settings.flags = config.flags;
    m_settings.extraMode = config.xmode;
    m_settings.channels = config.num_channels;
    m_settings.floatNormExp = config.float_norm_exp;
    m_settings.channelMask = config.channel_mask;
}

WavpackStreamBaseEncoder::~WavpackStreamBaseEncoder()
{
    if (m_context->writer != nullptr)
        WavpackCloseFile(m_context->writer);
}

void WavpackStreamBaseEncoder::SetFormat(double sampleRate, int frames)
{
    const std::int32_t rate = Core::SaturatingCast<std::int32_t>(std::round(sampleRate));
    // Blocks carry their rate in the header: a new rate needs a new context.
    if (rate != m_settings.sampleRate)
        m_reconfigure = true;
    m_settings.sampleRate = rate;
    m_context->config.sample_rate = m_settings.sampleRate;
    // Sized ahead for the expected block; Encode enlarges the buffer itself when a longer block
    // arrives.
    m_interleaved.resize(static_cast<std::size_t>(std::max(frames, 0)) *
                         static_cast<std::size_t>(m_settings.channels));
}

int WavpackStreamBaseEncoder::ModeFlag(int mode)
{
    switch (mode)
    {
    case 0:
        return CONFIG_FAST_FLAG;
    // Normal mode is the absence of the fast, high and very high flags.
    case 1:
        return 0;
    case 2:
        return CONFIG_HIGH_FLAG;
    default:
        return CONFIG_VERY_HIGH_FLAG;
    }
}

void WavpackStreamBaseEncoder::SetLossless(int mode)
{
    const int flags = CONFIG_EXTRA_MODE | ModeFlag(mode);
    // Setting the same mode again leaves the context alone, so a caller may repeat this before
    // each block without forcing a rebuild.
    if (flags != m_settings.flags || m_settings.bitRate != 0.0f)
        m_reconfigure = true;
    m_settings.flags = flags;
    m_settings.bitRate = 0.0f;
}

void WavpackStreamBaseEncoder::SetHybrid(double quality, int mode)
{
    const int flags = CONFIG_EXTRA_MODE | CONFIG_HYBRID_FLAG | ModeFlag(mode);
    // A larger quality argument gives fewer bits: 0 gives 24, 0.5 gives 13 and 1 gives 2.
    double bits = (1.0 - quality) * 22.0 + 2.0;
    // std::clamp would let a NaN through, and since NaN differs from itself, each later call would
    // then ask for a rebuild.
    bits = std::isnan(bits) ? 24.0 : std::clamp(bits, 0.0, 24.0);
    const float bitRate = static_cast<float>(bits);
    if (flags != m_settings.flags || bitRate != m_settings.bitRate)
        m_reconfigure = true;
    m_settings.flags = flags;
    m_settings.bitRate = bitRate;
}

int WavpackStreamBaseEncoder::GetMaxOutputSize(int frames) const
{
    // Eight bytes per sample, twice the raw float size, plus 1024. For 480 stereo frames that is
    // 480 x 2 x 8 + 1024 = 8704 bytes; 10 mono frames count as 50 and give 1424. The 64-bit
    // product is capped at INT_MAX instead of wrapping.
    const long long size = static_cast<long long>(std::max(frames, 50)) * m_settings.channels * 8 + 1024;
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// Appends one finished block at output->used; returning 0 tells WavPack that the write failed.
// Once error is set, further blocks are refused until Encode resets the output.
int WavpackStreamBaseEncoder::WriteBlock(void* id, void* data, std::int32_t count)
{
    auto* output = static_cast<SOutput*>(id);
    if (output->error || data == nullptr || count <= 0 || output->destination == nullptr)
        return 0;
    const std::int64_t room = std::max<std::int64_t>(output->capacity - output->used, 0);
    // With a capacity of 8704 and 8000 bytes used, a block of 1000 has only 704 copied. The error
    // flag then makes Encode answer 0, so the cut block is not reported as output.
    const std::int64_t copied = std::min<std::int64_t>(room, count);
    std::memcpy(output->destination + output->used, data, static_cast<std::size_t>(copied));
    output->used += copied;
    if (output->firstBlockSize == 0)
        output->firstBlockSize = copied;
    if (copied < count)
    {
        output->error = true;
        return 0;
    }
    return 1;
}

// Replaces the writer with a fresh one and applies the recorded settings. Channel count, mask and
// sample format stay as the constructor set them. The counter goes up even when the attempt fails.
bool WavpackStreamBaseEncoder::Reconfigure()
{
    ++m_configurations;
    if (m_context->writer != nullptr)
        WavpackCloseFile(m_context->writer);
    m_context->writer = WavpackOpenFileOutput(&WriteBlock, &m_output, nullptr);
    // A stream of blocks has no known length; WavPack 5 takes -1 for that and refuses 0.
    WavpackConfig& config = m_context->config;
    config.flags = m_settings.flags;
    config.bitrate = m_settings.bitRate;
    config.block_samples = m_settings.blockSamples;
    config.sample_rate = m_settings.sampleRate;
    // The order matters: the context must be open before it is configured, and configured before
    // packing starts. The first failure ends the chain, and Encode keeps the result in
    // m_configuredOk.
    return m_context->writer != nullptr &&
           WavpackSetConfiguration64(m_context->writer, &config, -1, nullptr) &&
           WavpackPackInit(m_context->writer);
}

int WavpackStreamSingleFrameEncoder::Encode(const Core::IConstVector<DSP::IAudioStream>& streams,
                                            unsigned char* destination, int frames)
{
    if (frames <= 0)
        return 0;
    // Blocks shorter than 50 frames share one setting: going from 10 to 40 frames keeps 50 and
    // needs no rebuild, as the flush below ends the block early.
    const int blockSamples = std::max(frames, 50);
    if (blockSamples != m_settings.blockSamples)
    {
        m_settings.blockSamples = blockSamples;
        m_reconfigure = true;
    }
    if (m_reconfigure && m_context->writer != nullptr)
    {
        // After a refused configuration this stays false, so changing the settings later does not
        // revive the encoder.
        if (!m_configuredOk)
            return 0;
        m_configuredOk = Reconfigure();
        m_reconfigure = false;
    }
    if (!m_configuredOk || destination == nullptr || m_context->writer == nullptr)
        return 0;

    // WriteBlock appends and remembers errors, so the output must start afresh for each frame,
    // before any sample is packed.
    m_output.destination = destination;
    m_output.used = 0;
    m_output.firstBlockSize = 0;
    m_output.error = false;
    m_output.capacity = GetMaxOutputSize(frames);

    const int channels = m_settings.channels;
    const std::size_t needed = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    if (m_interleaved.size() < needed)
        m_interleaved.resize(needed);
    std::int32_t* samples = m_interleaved.data();
    // Mono samples that lie next to each other are already in interleaved order, so one copy
    // replaces the loop below. A short or strided stream takes the loop, which pads and steps.
    const bool direct = channels == 1 && streams.GetCount() >= 1 && streams.GetAt(0).GetStride() == 1 &&
                        streams.GetAt(0).GetSamplesCount() >= frames &&
                        streams.GetAt(0).GetConstBuffer() != nullptr;
    if (direct)
    {
        // WavPack takes the float bits as 32-bit words and does not write to them.
        std::memcpy(samples, streams.GetAt(0).GetConstBuffer(), static_cast<std::size_t>(frames) * 4);
    }
    else
    {
        for (int i = 0; i < channels; ++i)
        {
            // A missing stream or null buffer leaves available at 0, so source is not read and the
            // channel becomes zeros.
            const DSP::IAudioStream* stream = i < streams.GetCount() ? &streams.GetAt(i) : nullptr;
            const float* source = stream != nullptr ? stream->GetConstBuffer() : nullptr;
            const int available = source != nullptr ? std::min(stream->GetSamplesCount(), frames) : 0;
            const int stride = stream != nullptr ? stream->GetStride() : 1;
            for (int j = 0; j < frames; ++j)
            {
                const float value = j < available ? source[static_cast<std::ptrdiff_t>(j) * stride] : 0.0f;
                // Frame j of channel i goes to j x channels + i: in stereo, frame 3 of the second
                // channel lands at 7. Copying the bytes keeps the float's bit pattern, where an
                // assignment would convert the value to an integer.
                std::memcpy(&samples[static_cast<std::size_t>(j) * channels + i], &value, 4);
            }
        }
    }
    // The flush forces out the samples still held by the library, so that the frame is complete
    // when Encode returns and nothing spills into the next one.
    if (!WavpackPackSamples(m_context->writer, samples, static_cast<std::uint32_t>(frames)) ||
        !WavpackFlushSamples(m_context->writer) || m_output.error)
        return 0;
    return static_cast<int>(m_output.used);
}

bool IsWholeWavpackFrame(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    constexpr std::size_t kHeaderSize = 32;
    std::size_t position = 0;
    while (position < size)
    {
        const std::size_t left = size - position;
        if (left < kHeaderSize || std::memcmp(bytes + position, "wvpk", 4) != 0)
            return false;
        // The size field is little-endian and leaves out the first 8 bytes of the block: a stored
        // 92 means a block of 100 bytes. The sum is 64-bit, so the largest stored value does not
        // wrap.
        const std::uint32_t chunk = static_cast<std::uint32_t>(bytes[position + 4]) |
                                    (static_cast<std::uint32_t>(bytes[position + 5]) << 8) |
                                    (static_cast<std::uint32_t>(bytes[position + 6]) << 16) |
                                    (static_cast<std::uint32_t>(bytes[position + 7]) << 24);
        const std::uint64_t block = std::uint64_t{chunk} + 8;
        // A block may not exceed what is left, so position cannot pass size and the subtraction
        // above cannot wrap. The minimum size also guarantees progress.
        if (block < kHeaderSize || block > left)
            return false;
        position += static_cast<std::size_t>(block);
    }
    return size > 0;
}

CAudioData* DecodeWavpackBlock(std::vector<std::int32_t>& scratch, const void* data, std::size_t size,
                               double serverRate, std::string* refusal)
{
    // The library's raw decoder trusts the block headers it is given and reads
    // past a buffer that ends inside one: only whole blocks are handed over.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX) ||
        !IsWholeWavpackFrame(data, size))
        return nullptr;
    char error[128] = {};
    WavpackContext* reader = WavpackOpenRawDecoder(const_cast<void*>(data), static_cast<std::int32_t>(size),
                                                   nullptr, 0, 0, error, OPEN_NO_CHECKSUM, 0);
    if (reader == nullptr)
        return nullptr;
    const int mode = WavpackGetMode(reader);
    const int channels = WavpackGetNumChannels(reader);
    const std::uint32_t rate = WavpackGetSampleRate(reader);
    std::uint32_t samples = WavpackGetNumSamples(reader);
    // Blocks of a stream carry no total length; the block's own count is then the length.
    if (samples == static_cast<std::uint32_t>(-1))
        samples = WavpackGetNumSamplesInFrame(reader);
    // The header's counts come from the peer: bound them before sizing anything.
    const bool sound = (mode & MODE_FLOAT) != 0 && channels > 0 && channels <= kMaxWavpackChannels &&
                       rate != 0 && samples > 0 && samples <= kMaxWavpackBlockSamples &&
                       static_cast<std::int64_t>(channels) * samples <= kMaxAudioDataSamples;
    if (!sound)
    {
        WavpackCloseFile(reader);
        return nullptr;
    }
    // The negative default skips the receiver's limits. Only this check writes to refusal; the
    // other null results leave it untouched.
    if (serverRate >= 0.0)
    {
        std::string beyond =
            DescribeBlockOutOfBounds(channels, samples, static_cast<double>(rate), serverRate);
        if (!beyond.empty())
        {
            WavpackCloseFile(reader);
            if (refusal != nullptr)
                *refusal = "a WavPack block: " + beyond;
            return nullptr;
        }
    }

    const std::size_t total = static_cast<std::size_t>(channels) * samples;
    scratch.resize(total);
    // The decoder may deliver fewer samples than the header promised. The zero-initialised buffers
    // below then end in silence, and the audio keeps its announced length.
    const std::uint32_t unpacked = std::min(WavpackUnpackSamples(reader, scratch.data(), samples), samples);
    WavpackCloseFile(reader);

    auto* audio = new CAudioData(channels, static_cast<double>(rate), samples);
    for (int c = 0; c < channels; ++c)
    {
        auto* buffer = new float[samples]();
        for (std::uint32_t k = 0; k < unpacked; ++k)
            std::memcpy(&buffer[k], &scratch[static_cast<std::size_t>(k) * channels + c], 4);
        audio->GetStream(c).Set(buffer, 0, static_cast<int>(samples), 1, true, samples);
    }
    // One large block should not pin its memory: a capacity of 9600 is released when the next
    // block needs 960, while 9600 for 6000 is kept, so modest changes of size do not reallocate
    // each time.
    if (scratch.capacity() > 2 * scratch.size())
        scratch.shrink_to_fit();
    return audio;
}

} // namespace Orvel::Audio::Network
