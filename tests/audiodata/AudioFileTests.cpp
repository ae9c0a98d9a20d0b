/*
 * Writes sound files into a temporary folder, loads them and compares rate, channels, frames and
 * samples with what went in. Files come from the test helpers, from libsndfile directly, from the
 * WAV writer under test or from a header built byte by byte, which allows broken ones. Loaded
 * audio has one buffer per channel with a stride of 1, while the helpers take interleaved samples,
 * so the comparisons convert between the two. Loading fails with null and one log message, and
 * saving fails with false.
 */
#include "audiodata/AudioFile.h"

#include "AudioTestSupport.h"
#include "audiodata/AudioData.h"
#include "core/objects/MessageLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Orvel::Audio
{
namespace
{

using namespace Testing;

// A target rate of -1 keeps the file's own rate. The loader returns an object that the caller
// owns, or null on failure, so tests check it before use.
std::unique_ptr<CAudioData> Load(const std::string& path, double targetRate = -1.0, int quality = 1,
                                 Core::IMessageLog* log = nullptr)
{
    return std::unique_ptr<CAudioData>(LoadAudioFile(path.c_str(), targetRate, nullptr, quality, log));
}

float At(const CAudioData& data, int channel, int k)
{
    const DSP::CAudioStream& stream = data.GetStream(channel);
    return stream.GetConstBuffer()[k * stream.GetStride()];
}

class AudioFileTest : public ::testing::Test
{
protected:
    CTempFolder m_folder;
};

TEST_F(AudioFileTest, EveryFormatGivesItsFramesChannelsAndValues)
{
    struct SCase
    {
        const char* name;
        int format;
        int channels;
        float tolerance; // the format's precision
        bool lossless;
    };
    // A tolerance of 1.5 steps leaves room for rounding: 1.5 / 32768 is about 0.00005 for 16 bits.
    // Float formats must match exactly. X.WAV covers an upper-case extension, and a float AIFF is
    // stored as AIFC, which the end of the test confirms.
    const SCase cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1.5f / 32768, true},
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 1.5f / 8388608, true},
        {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 1.0e-7f, true},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3, 0.0f, true},
        {"X.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1.5f / 32768, true},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 1.5f / 8388608, true},
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 1.5f / 32768, true},
        {"tone.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 0.0f, true},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 0.05f, false},
    };
    const int frames = 11025;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<double> tones = {440.0, 1000.0, 3000.0};
        const std::vector<double> used(tones.begin(), tones.begin() + c.channels);
        const std::vector<float> written = MakeTones(used, 44100.0, frames);
        const std::string path = m_folder.File(c.name);
        ASSERT_TRUE(WriteSoundFile(path, c.format, c.channels, 44100, written));

        const auto data = Load(path);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetChannelsCount(), c.channels);
        EXPECT_EQ(data->GetSampleRate(), 44100.0);
        // MP3 too: the decoder removes the encoder's delay and padding.
        EXPECT_EQ(data->GetSamplesCount(), static_cast<std::uint64_t>(frames));
        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_EQ(data->GetStream(ch).GetStride(), 1);
            EXPECT_EQ(data->GetStream(ch).GetSamplesCount(), static_cast<int>(data->GetSamplesCount()));
            if (c.lossless)
            {
                // The written samples are interleaved and the loaded channels are not: frame 10 of
                // channel 1 in a stereo file is compared with index 10 * 2 + 1 = 21.
                float worst = 0.0f;
                for (int k = 0; k < frames; ++k)
                    worst = std::max(worst, std::abs(At(*data, ch, k) -
                                                     written[static_cast<std::size_t>(k * c.channels + ch)]));
                EXPECT_LE(worst, c.tolerance) << "channel " << ch;
            }
            else
            {
                // A lossy decoder keeps each channel's tone in its own channel.
                const int n = static_cast<int>(data->GetSamplesCount()) - 2048;
                const float* samples = data->GetStream(ch).GetConstBuffer() + 1024;
                EXPECT_NEAR(ToneLevel(samples, n, 1, used[static_cast<std::size_t>(ch)], 44100.0), 0.5,
                            c.tolerance);
                // 1 - ch names the other channel only when there are two, so a lossy row must be
                // stereo.
                EXPECT_LT(ToneLevel(samples, n, 1, used[static_cast<std::size_t>(1 - ch)], 44100.0),
                          c.tolerance);
            }
        }
    }
    // The AIFC fixture really is AIFC.
    const std::vector<char> aifc = ReadBytes(m_folder.File("tone.aifc"));
    ASSERT_GE(aifc.size(), 12u);
    EXPECT_EQ(std::string(aifc.data() + 8, 4), "AIFC");
}

// The divisor is 32768 for both signs, so -32768 gives exactly -1 while 32767 stays just under 1.
// These quotients are exact in a float, which is why plain equality works.
TEST_F(AudioFileTest, SixteenBitExtremesScaleByOneOver32768)
{
    const std::string path = m_folder.File("extremes.wav");
    SF_INFO info = {};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // Written as shorts, so no float conversion in the writer can blur the values.
    const short values[3] = {-32768, 32767, 16384};
    sf_write_short(file, values, 3);
    sf_close(file);

    const auto data = Load(path);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(At(*data, 0, 0), -1.0f);
    EXPECT_EQ(At(*data, 0, 1), 32767.0f / 32768.0f);
    EXPECT_EQ(At(*data, 0, 2), 0.5f);
}

TEST_F(AudioFileTest, TargetRateConvertsAndAnEqualRateLeavesTheSamplesAsTheyAre)
{
    const std::string path = m_folder.File("second.wav");
    ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100,
                               MakeTones({440.0, 1000.0}, 44100.0, 44100)));

    const auto converted = Load(path, 48000.0);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetSampleRate(), 48000.0);
    // One second at 44100 Hz would be 48000 frames at the new rate. The converter may come out up
    // to 10 short but not longer.
    EXPECT_LE(converted->GetSamplesCount(), 48000u);
    EXPECT_GE(converted->GetSamplesCount(), 47990u);

    // An equal rate must leave the samples unfiltered: even a good filter would change some bits
    // and fail the byte comparison.
    const auto same = Load(path, 44100.0);
    const auto plain = Load(path);
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(same->GetSamplesCount(), 44100u);
    EXPECT_EQ(std::memcmp(same->GetStream(1).GetConstBuffer(), plain->GetStream(1).GetConstBuffer(),
                          44100 * sizeof(float)),
              0);
}

TEST_F(AudioFileTest, FloatWavIsWrittenAndReadBackBitExact)
{
    // A WAV header holds an integer rate, so 47999.6 is rounded and reads back as 48000.
    CAudioData data(2, 47999.6, 1000);
    for (int c = 0; c < 2; ++c)
    {
        data.GetStream(c).Allocate(1000, 0, 1000, 1);
        float* samples = data.GetStream(c).GetBuffer();
        // Channel 1 goes down to about -3.5, so clipping would show. The 1.0e-30 matters at k = 0,
        // where it is the whole sample and an integer format would lose it; beside the larger
        // values it vanishes in rounding.
        for (int k = 0; k < 1000; ++k)
            samples[k] = (c == 0 ? 1.0f : -3.5f) * static_cast<float>(k) / 997.0f + 1.0e-30f;
    }
    const std::string path = m_folder.File("written.wav");
    ASSERT_TRUE(SaveAudioFileAsWav(path.c_str(), data));

    const std::vector<char> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");

    const auto read = Load(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSampleRate(), 48000.0);
    ASSERT_EQ(read->GetSamplesCount(), 1000u);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(read->GetStream(c).GetConstBuffer(), data.GetStream(c).GetConstBuffer(),
                              1000 * sizeof(float)),
                  0);
}

TEST_F(AudioFileTest, InterleavedAndSilentChannelsAreWrittenInPlace)
{
    CAudioData data(2, 44100.0, 3);
    auto* block = new float[6]{1, 2, 3, 4, 5, 6};
    data.GetStream(0).Set(block, 0, 3, 2, true, 6);
    data.GetStream(1).Set(block, 1, 3, 2, false);
    // Silencing channel 1 clears the values 2, 4 and 6 and leaves 1, 3 and 5 for channel 0, whose
    // frame 2 is float 4 with value 5.
    data.GetStream(1).SetSilent(true);
    const std::string path = m_folder.File("interleaved.wav");
    ASSERT_TRUE(SaveAudioFileAsWav(path.c_str(), data));
    const auto read = Load(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(At(*read, 0, 2), 5.0f);
    EXPECT_EQ(At(*read, 1, 2), 0.0f);
}

TEST_F(AudioFileTest, WritingNoSampleLeavesAHeaderOnlyFileAndFails)
{
    const std::string path = m_folder.File("empty.wav");
    CAudioData data(2, 44100.0, 0);
    // The result is false although a file appears, so a caller cannot take an existing file as
    // proof of success.
    EXPECT_FALSE(SaveAudioFileAsWav(path.c_str(), data));
    const std::vector<char> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_LE(bytes.size(), 128u) << "only a header";

    EXPECT_FALSE(SaveAudioFileAsWav(nullptr, data));
    // A rate of 0.2 rounds to 0, and the folder in the next path does not exist.
    EXPECT_FALSE(SaveAudioFileAsWav(m_folder.File("norate.wav").c_str(), CAudioData(1, 0.2, 4)));
    EXPECT_FALSE(SaveAudioFileAsWav(m_folder.File("no/folder.wav").c_str(), CAudioData(1, 44100.0, 4)));
}

TEST_F(AudioFileTest, SavingReplacesAnExistingFileWithoutLeavingATemporaryOne)
{
    const std::string path = m_folder.File("replaced.wav");
    WriteBytes(path, {'o', 'l', 'd'});
    ::chmod(path.c_str(), 0640);
    CAudioData data(1, 44100.0, 2);
    data.GetStream(0).Allocate(2, 0, 2, 1);
    ASSERT_TRUE(SaveAudioFileAsWav(path.c_str(), data));
    EXPECT_EQ(GetAudioFileFrames(path.c_str()), 2u);
    struct stat status = {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode. A new file under the common umask of 022 would
    // get 0644, so 0640 shows that the old mode was carried over.
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "the file keeps its permissions";
    // A temporary file left in the same folder would make this 2.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// A canonical 44-byte WAV header for 16-bit PCM.
std::vector<char> WavHeader(int channels, std::uint32_t dataBytes)
{
    std::vector<char> header(44, 0);
    // WAV numbers are little-endian, low byte first, and put32 places the low half first: 44100 is
    // 0xAC44 and becomes the bytes 44 AC 00 00.
    auto put16 = [&](int at, unsigned v) { header[at] = char(v & 0xFF), header[at + 1] = char(v >> 8); };
    auto put32 = [&](int at, std::uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data. For the
    // huge header below the unsigned sum wraps, 0xFFFFFFF0 + 36 giving 20.
    put32(4, 36 + dataBytes);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, static_cast<unsigned>(channels));
    put32(24, 44100);
    // Bytes per second and, next, bytes per frame: 176400 and 4 for stereo, and 0 for both when
    // there are no channels.
    put32(28, 44100u * 2u * static_cast<unsigned>(channels));
    put16(32, 2u * static_cast<unsigned>(channels));
    put16(34, 16);
    std::memcpy(header.data() + 36, "data", 4);
    put32(40, dataBytes);
    return header;
}

TEST_F(AudioFileTest, BadFilesFailWithAMessage)
{
    ASSERT_TRUE(WriteSoundFile(m_folder.File("whole.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                               MakeTones({440.0, 1000.0}, 44100.0, 20000)));
    ASSERT_TRUE(WriteSoundFile(m_folder.File("whole.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100,
                               MakeTones({440.0, 1000.0}, 44100.0, 20000)));
    ASSERT_TRUE(WriteSoundFile(m_folder.File("whole.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 44100,
                               MakeTones({440.0, 1000.0}, 44100.0, 20000)));
    auto cut = [&](const std::string& from, const std::string& to, double keep)
    {
        std::vector<char> bytes = ReadBytes(m_folder.File(from));
        // Only the tail is cut, so what remains of the header still promises all frames. For
        // whole.wav, 20000 stereo frames make some 80000 bytes, of which 0.0005 leaves about 40,
        // less than a 44-byte header.
        bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep));
        WriteBytes(m_folder.File(to), bytes);
    };
    cut("whole.wav", "cut-data.wav", 0.5);
    cut("whole.wav", "cut-header.wav", 0.0005);
    cut("whole.flac", "cut.flac", 0.5);
    cut("whole.aiff", "cut.aiff", 0.5);
    WriteBytes(m_folder.File("text.wav"), std::vector<char>(std::begin("just some text, not audio"),
                                                            std::end("just some text, not audio")));
    WriteBytes(m_folder.File("empty.wav"), {});
    std::vector<char> zeroChannels = WavHeader(0, 400);
    zeroChannels.resize(44 + 400, 0);
    WriteBytes(m_folder.File("zero-channels.wav"), zeroChannels);
    // Promises 0xFFFFFFF0 bytes, or 1073741820 stereo frames, with 64 bytes behind it. A loader
    // that sized its buffers by the header alone would ask for gigabytes.
    std::vector<char> huge = WavHeader(2, 0xFFFFFFF0u);
    huge.resize(44 + 64, 1);
    WriteBytes(m_folder.File("huge-header.wav"), huge);
    WriteBytes(m_folder.File("header-only.wav"), WavHeader(2, 0));

    for (const char* name :
         {"cut-data.wav", "cut-header.wav", "cut.flac", "cut.aiff", "text.wav", "empty.wav",
          "zero-channels.wav", "huge-header.wav", "header-only.wav", "missing.wav"})
    {
        // A new log for each file makes the count exact: one message per failure, with the file's
        // name in it.
        CoreUtilities::CMemMessageLog log;
        EXPECT_EQ(Load(m_folder.File(name), -1.0, 1, &log), nullptr) << name;
        ASSERT_EQ(log.GetLevelCount(0), 1) << name;
        EXPECT_NE(std::string(log.GetText(0)).find(name), std::string::npos) << log.GetText(0);
    }
    EXPECT_EQ(LoadAudioFile(nullptr, -1.0, nullptr, 1), nullptr);
}

TEST_F(AudioFileTest, MemoryImageReadsLikeTheFile)
{
    const std::string path = m_folder.File("image.flac");
    ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 22050,
                               MakeTones({440.0, 1000.0}, 22050.0, 5000)));
    const std::vector<char> bytes = ReadBytes(path);
    std::unique_ptr<CAudioData> fromMemory(
        LoadAudioFileFromMemory(bytes.data(), bytes.size(), -1.0, nullptr, 1));
    const auto fromFile = Load(path);
    ASSERT_NE(fromMemory, nullptr);
    ASSERT_EQ(fromMemory->GetSamplesCount(), 5000u);
    EXPECT_EQ(std::memcmp(fromMemory->GetStream(1).GetConstBuffer(), fromFile->GetStream(1).GetConstBuffer(),
                          5000 * sizeof(float)),
              0);
    // An image cut to a third gives null and not the frames that could still be decoded.
    EXPECT_EQ(std::unique_ptr<CAudioData>(
                  LoadAudioFileFromMemory(bytes.data(), bytes.size() / 3, -1.0, nullptr, 1)),
              nullptr);
    EXPECT_EQ(std::unique_ptr<CAudioData>(LoadAudioFileFromMemory(nullptr, 0, -1.0, nullptr, 1)), nullptr);
}

// Silence compresses to far less than a byte per sample: reading goes on in
// chunks sized by the file until every frame is in, from memory and from disk.
TEST_F(AudioFileTest, AFileFarSmallerThanItsSamplesReadsWhole)
{
    constexpr int kChannels = 8;
    constexpr std::size_t kFrames = 300000;
    const std::string path = m_folder.File("silence.flac");
    ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kChannels, 48000,
                               std::vector<float>(kFrames * kChannels, 0.0f)));
    const std::vector<char> bytes = ReadBytes(path);
    // For 300000 frames this means under 37500 bytes, less than one bit for a frame of 8 channels.
    ASSERT_LT(bytes.size() * 8, kFrames) << "the image is small enough to bound the chunk";
    std::unique_ptr<CAudioData> fromMemory(LoadAudioFileFromMemory(bytes.data(), bytes.size(), -1.0, nullptr, 1));
    const std::unique_ptr<CAudioData> fromFile = Load(path);
    for (const CAudioData* data : {fromMemory.get(), fromFile.get()})
    {
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetSamplesCount(), kFrames);
        EXPECT_EQ(data->GetChannelsCount(), kChannels);
    }
}

TEST_F(AudioFileTest, HeaderQueries)
{
    const std::vector<float> tone = MakeTones({440.0}, 44100.0, 1000);
    ASSERT_TRUE(WriteSoundFile(m_folder.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100, tone));
    ASSERT_TRUE(WriteSoundFile(m_folder.File("b.AIF"), SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 44100, tone));
    ASSERT_TRUE(WriteSoundFile(m_folder.File("c.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 44100, tone));
    ASSERT_TRUE(WriteSoundFile(m_folder.File("d.WAV"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, tone));
    EXPECT_EQ(GetAudioFileFrames(m_folder.File("a.wav").c_str()), 1000u);
    EXPECT_EQ(GetAudioFileFrames(m_folder.File("b.AIF").c_str()), 1000u);
    // The FLAC file has 1000 frames and still gives 0, as a missing file does, so 0 means that no
    // count is available and not that a file is empty.
    EXPECT_EQ(GetAudioFileFrames(m_folder.File("c.flac").c_str()), 0u);
    EXPECT_EQ(GetAudioFileFrames(m_folder.File("missing.wav").c_str()), 0u);
    EXPECT_TRUE(IsWav24Bit(m_folder.File("a.wav").c_str()));
    // Each false has one cause: b.AIF has 24 bits but is no WAV, and d.WAV is a WAV with 16 bits.
    EXPECT_FALSE(IsWav24Bit(m_folder.File("b.AIF").c_str()));
    EXPECT_FALSE(IsWav24Bit(m_folder.File("d.WAV").c_str()));
}

} // namespace
} // namespace Orvel::Audio
