#pragma once

// WavPack coding of network audio blocks: a sender may ship each block as one
// WavPack frame of 32-bit float samples (lossless, or hybrid lossy) instead of
// the plain audio-data record, and the server decodes it back.
//
// The encoder keeps its WavPack context and interleave buffer across blocks
// and rebuilds the context only when the block size, the mode or the bit rate
// changes. A configuration that WavPack refuses is never retried: Encode then
// answers 0 and the sender falls back to the plain record.
//
// One thread at a time per encoder; DecodeWavpackBlock is reentrant.

#include "core/base/Collections.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio
{
class CAudioData;
namespace DSP
{
class IAudioStream;
}
} // namespace Orvel::Audio

namespace Orvel::Audio::Network
{

// The WavPack settings the encoder controls (a view of the library's
// configuration record, for callers and tests).
struct SWavpackSettings
{
    int bitsPerSample = 0;
    int bytesPerSample = 0;
    int flags = 0;
    int extraMode = 0;
    int channels = 0;
    int floatNormExp = 0;
    std::int32_t channelMask = 0;
    std::int32_t sampleRate = 0;
    std::int32_t blockSamples = 0;
    float bitRate = 0.0f;
};

// Channel mask of `channels` speakers: 1 front centre, 2 front left and right,
// 3..18 the first n speaker bits, more the 18 defined speakers.
std::int32_t WavpackChannelMask(int channels);

class WavpackStreamBaseEncoder
{
public:
    // Float samples with +-1.0 full scale, very high mode with extra level 1.
    explicit WavpackStreamBaseEncoder(int channels);
    WavpackStreamBaseEncoder(const WavpackStreamBaseEncoder&) = delete;
    WavpackStreamBaseEncoder& operator=(const WavpackStreamBaseEncoder&) = delete;
    virtual ~WavpackStreamBaseEncoder();

    // Rate rounded to the nearest Hz; the interleave buffer gets frames x channels.
    void SetFormat(double sampleRate, int frames);
    // Lossless; mode 0 fast, 1 normal, 2 high, 3 very high (others count as 3).
    void SetLossless(int mode);
    // Hybrid at (1 - quality) x 22 + 2 bits per sample (limited to 0..24);
    // quality 0..1, mode as SetLossless.
    void SetHybrid(double quality, int mode);
    // Bytes a destination must hold for a block of `frames` frames.
    int GetMaxOutputSize(int frames) const;

    const SWavpackSettings& GetSettings() const { return m_settings; }
    bool NeedsReconfiguration() const { return m_reconfigure; }
    // How many times the WavPack context was (re)built; for diagnostics.
    int GetConfigurationCount() const { return m_configurations; }
    // Size of the first WavPack block of the last Encode (a multichannel frame
    // has one block per channel pair).
    std::int64_t GetFirstBlockSize() const { return m_output.firstBlockSize; }

protected:
    struct SOutput
    {
        unsigned char* destination = nullptr;
        std::int64_t used = 0;
        std::int64_t firstBlockSize = 0;
        std::int64_t capacity = 0;
        bool error = false;
    };

    // The block-output function WavPack calls for each finished block.
    static int WriteBlock(void* output, void* data, std::int32_t count);
    bool Reconfigure();
    static int ModeFlag(int mode);

    SWavpackSettings m_settings;
    struct SContext;
    std::unique_ptr<SContext> m_context;
    SOutput m_output;
    std::vector<std::int32_t> m_interleaved;
    bool m_reconfigure = true;
    bool m_configuredOk = true;
    int m_configurations = 0;
};

class WavpackStreamSingleFrameEncoder : public WavpackStreamBaseEncoder
{
public:
    using WavpackStreamBaseEncoder::WavpackStreamBaseEncoder;

    // Codes `frames` frames of the first channels-count streams (a missing
    // stream or a short one gives zeros) as one WavPack frame into
    // `destination`, which holds GetMaxOutputSize(frames) bytes. Returns the
    // bytes written; 0 when the configuration failed, the destination is null
    // or the frame did not fit.
    int Encode(const Core::IConstVector<DSP::IAudioStream>& streams, unsigned char* destination, int frames);
};

// Limits a decoder accepts from a block header before allocating.
inline constexpr int kMaxWavpackChannels = 256;
inline constexpr std::uint32_t kMaxWavpackBlockSamples = 1u << 20;

// Whether the bytes are a sequence of whole WavPack blocks ("wvpk" headers
// whose sizes end exactly at the end of the data).
bool IsWholeWavpackFrame(const void* data, std::size_t size);

// Decodes one WavPack frame of float samples into new audio data (owned by
// the caller), reusing `scratch`; null for anything else: not whole WavPack blocks, integer
// samples, no channels, rate or samples, or more channels or samples than the
// limits above. With a `serverRate` of 0 or more the block is also held to
// what a receiver at that rate takes (audioio/network/NetworkLimits.h) before
// anything is sized for it; `refusal`, when given, then says what was beyond.
CAudioData* DecodeWavpackBlock(std::vector<std::int32_t>& scratch, const void* data, std::size_t size,
                               double serverRate = -1.0, std::string* refusal = nullptr);

} // namespace Orvel::Audio::Network
