/*
 * Decodes sound files, from a path or a memory image, into CAudioData with one float buffer per
 * channel, and writes CAudioData out as a float WAV, all through libsndfile. Both load functions
 * open a CSoundFile and pass its handle to Decode, which reads interleaved chunks, has
 * CChannelBuffers split and collect them, checks for truncation, moves the buffers into the data
 * and converts the sample rate if asked. A failed load is logged and gives null. Saving
 * interleaves the channels again in WriteFrames and commits the replacement file after libsndfile
 * has closed. Two small queries read just the header.
 */
#include "audiodata/AudioFile.h"

#include "audiodata/AudioData.h"
#include "audiodata/SampleRateConversion.h"
#include "core/files/FileSystem.h"
#include "core/objects/MessageLog.h"
#include "core/base/NumericCast.h"
#include "core/files/Paths.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Orvel::Audio
{

namespace
{

// Counts frames, not floats: a stereo chunk holds 32768 floats. Reading and writing share it.
constexpr sf_count_t kReadChunkFrames = 16384;
// Frames reserved up front from a header's count; longer files grow as they are read.
constexpr sf_count_t kMaxReservedFrames = sf_count_t{1} << 22;
// Nor more floats than this per byte of the file (compressed formats hold more).
constexpr sf_count_t kMaxFloatsPerFileByte = 8;
// The data length that streaming writers put in a header before they know it.
constexpr sf_count_t kUnknownChunkLength = 0xFFFFFFFF;

// The lower-case extension of `path`, from its last dot on.
std::string LowerExtension(const char* path)
{
    // The returned array is owned here and freed with delete[].
    const std::unique_ptr<char[]> own(Core::GetPathExtension(path));
    std::string extension = own.get();
    // tolower is undefined for negative values, which a plain char gives for bytes above 127,
    // hence the cast to unsigned char first.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

void LogError(Core::IMessageLog* log, const std::string& name, const std::string& reason)
{
    // Without a log the message is dropped, so callers need no check of their own.
    if (log == nullptr)
        return;
    const std::string text = "Cannot read the audio file \"" + name + "\": " + reason;
    log->LogMessage(0, text.c_str(), 0);
}

// Owns one libsndfile handle and closes it on every return path. Copying is deleted because two
// owners would close the same handle twice.
class CSoundFile
{
public:
    CSoundFile() = default;
    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;
    ~CSoundFile()
    {
        if (m_file != nullptr)
            sf_close(m_file);
    }

    // Call one of the two open methods once per object: a second call would overwrite m_file
    // without closing the first handle.
    bool OpenRead(const char* path)
    {
        m_file = sf_open(path, SFM_READ, &m_info);
        return m_file != nullptr;
    }
    bool OpenVirtual(SF_VIRTUAL_IO& io, void* user)
    {
        m_file = sf_open_virtual(&io, SFM_READ, &m_info, user);
        return m_file != nullptr;
    }
    SNDFILE* Get() const { return m_file; }
    const SF_INFO& Info() const { return m_info; }

private:
    SNDFILE* m_file = nullptr;
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading;
    // the open call then fills it in.
    SF_INFO m_info = {};
};

// A file image in memory, read through libsndfile's virtual I/O.
struct SMemoryFile
{
    // Borrowed: the caller's memory must stay valid until the sound file is closed. Seek and Read
    // keep position between 0 and size.
    const unsigned char* bytes = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;

    static SMemoryFile& Of(void* user) { return *static_cast<SMemoryFile*>(user); }
    static sf_count_t Length(void* user) { return Of(user).size; }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user)
    {
        SMemoryFile& file = Of(user);
        const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.size : 0;
        // Compares against the room on either side of base instead of adding first, so a huge
        // offset cannot overflow. With size 100 and position 40, SEEK_CUR by -50 is below -40 and
        // gives -1 with the position unchanged; a seek to exactly 100 is accepted.
        if (offset < -base || offset > file.size - base)
            return -1;
        file.position = base + offset;
        return file.position;
    }
    static sf_count_t Read(void* target, sf_count_t count, void* user)
    {
        SMemoryFile& file = Of(user);
        // A request past the end is cut to what is left: 64 bytes asked at position 80 of 100 give
        // 20, and at the end 0.
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, file.size - file.position);
        if (n > 0)
            std::memcpy(target, file.bytes + file.position, static_cast<std::size_t>(n));
        file.position += n;
        return n;
    }
    // The image is opened just for reading; the callback fills its place in the table and accepts
    // nothing.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return Of(user).position; }
};

// One growing buffer per channel, filled from interleaved chunks.
class CChannelBuffers
{
public:
    explicit CChannelBuffers(int channels) : m_channels(static_cast<std::size_t>(channels)) {}

    bool Reserve(std::size_t frames)
    {
        // A request for 0 frames ends here too, so the buffers may still be null until the first
        // MakeRoom.
        if (frames <= m_capacity)
            return true;
        for (std::unique_ptr<float[]>& channel : m_channels)
        {
            std::unique_ptr<float[]> grown(new (std::nothrow) float[frames]);
            if (grown == nullptr)
                return false;
            // On the first call the old buffers are null and there is nothing to carry over.
            if (m_frames > 0)
                std::memcpy(grown.get(), channel.get(), m_frames * sizeof(float));
            channel = std::move(grown);
        }
        // Set last: if an allocation fails midway, some channels are already larger, but the old
        // capacity still holds for all of them and no sample is lost.
        m_capacity = frames;
        return true;
    }

    // Room for `frames` more, doubling the capacity when it runs out.
    bool MakeRoom(std::size_t frames)
    {
        const std::size_t needed = m_frames + frames;
        // Doubling keeps the total copying proportional to the length. With 20000 reserved and
        // 16384 filled, another 16384 need 32768, and the capacity becomes 40000. From a capacity
        // of 0 it becomes exactly what is needed.
        return needed <= m_capacity || Reserve(std::max(needed, m_capacity * 2));
    }

    // Checks no bounds: MakeRoom must have succeeded for the same number of frames before.
    void Append(const float* interleaved, std::size_t frames)
    {
        const std::size_t channels = m_channels.size();
        // One channel is already contiguous, so a single copy does.
        if (channels == 1)
        {
            std::memcpy(m_channels[0].get() + m_frames, interleaved, frames * sizeof(float));
        }
        else
        {
            for (std::size_t c = 0; c < channels; ++c)
            {
                // Channel c takes every channels-th float starting at c: in stereo, channel 1
                // takes the chunk's floats 1, 3, 5 and so on.
                float* target = m_channels[c].get() + m_frames;
                const float* source = interleaved + c;
                for (std::size_t k = 0; k < frames; ++k)
                    target[k] = source[k * channels];
            }
        }
        m_frames += frames;
    }

    std::size_t GetFrames() const { return m_frames; }

    // Hands every buffer to the data's channels, trimming a generous spare capacity.
    void MoveInto(CAudioData& data)
    {
        // Trims when the spare part exceeds a quarter of the frames. 40000 frames in a capacity of
        // 65536 leave 25536 spare, above 10000, and are trimmed; 32768 in 40000 leave 7232, below
        // 8192, and stay.
        const bool trim = m_capacity - m_frames > m_frames / 4;
        for (std::size_t c = 0; c < m_channels.size(); ++c)
        {
            std::size_t length = m_capacity;
            if (trim)
            {
                std::unique_ptr<float[]> exact(new (std::nothrow) float[std::max<std::size_t>(m_frames, 1)]);
                // Trimming is optional: if the smaller buffer cannot be allocated, the channel
                // keeps its large one and passes on the full capacity as its length.
                if (exact != nullptr)
                {
                    std::memcpy(exact.get(), m_channels[c].get(), m_frames * sizeof(float));
                    m_channels[c] = std::move(exact);
                    length = std::max<std::size_t>(m_frames, 1);
                }
            }
            // The stream takes ownership here, with offset 0 and stride 1. The pointers are null
            // afterwards while the counts stay, so this object must not be appended to again. The
            // cast to int holds because Decode refuses more than INT_MAX frames.
            data.GetStream(static_cast<int>(c))
                .Set(m_channels[c].release(), 0, static_cast<int>(m_frames), 1, true, length);
        }
    }

private:
    // Until MoveInto, each allocated buffer has room for at least m_capacity floats, of which the
    // first m_frames are filled; the rest is uninitialized.
    std::vector<std::unique_ptr<float[]>> m_channels;
    std::size_t m_capacity = 0;
    std::size_t m_frames = 0;
};

// Bytes per frame of an uncompressed encoding; 0 for compressed ones.
sf_count_t BytesPerFrame(const SF_INFO& info)
{
    int bytes = 0;
    switch (info.format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        bytes = 1;
        break;
    case SF_FORMAT_PCM_16:
        bytes = 2;
        break;
    case SF_FORMAT_PCM_24:
        bytes = 3;
        break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        bytes = 4;
        break;
    case SF_FORMAT_DOUBLE:
        bytes = 8;
        break;
    default:
        return 0;
    }
    // 24-bit stereo gives 3 * 2 = 6.
    return static_cast<sf_count_t>(bytes) * info.channels;
}

// Whether the header of a WAV or AIFF file announces more sample data than the
// file holds (libsndfile then reads only what is there). A length left unknown
// by a streaming writer does not count.
bool IsTruncatedContainer(SNDFILE* file, const SF_INFO& info)
{
    const int container = info.format & SF_FORMAT_TYPEMASK;
    // Other containers have no id here and are not checked, nor are encodings without a fixed
    // frame size.
    const char* id = container == SF_FORMAT_WAV ? "data" : container == SF_FORMAT_AIFF ? "SSND" : nullptr;
    const sf_count_t frameBytes = BytesPerFrame(info);
    if (id == nullptr || frameBytes == 0)
        return false;
    SF_CHUNK_INFO wanted = {};
    std::strcpy(wanted.id, id);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
    SF_CHUNK_INFO found = {};
    if (chunk == nullptr || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR)
        return false;
    // An AIFF sound chunk starts with an offset and a block size.
    const sf_count_t declared =
        static_cast<sf_count_t>(found.datalen) - (container == SF_FORMAT_AIFF ? 8 : 0);
    // The two highest 32-bit values and 0 all count as a length left unknown.
    if (found.datalen >= kUnknownChunkLength - 1 || found.datalen == 0)
        return false;
    // For 16-bit stereo, 4000 declared bytes are 1000 frames; if libsndfile found 600, the file is
    // truncated. The division drops an incomplete last frame, so a few stray bytes do not count.
    return declared / frameBytes > info.frames;
}

// `fileBytes`: the size of the file, which bounds what is reserved before
// reading (a header may announce any length).
CAudioData* Decode(SNDFILE* file, const SF_INFO& info, sf_count_t fileBytes, const std::string& name,
                   double targetSampleRate, int quality, Core::IMessageLog* log)
{
    // Must come before the divisions by info.channels below.
    if (info.channels < 1)
    {
        LogError(log, name, "it has no channel");
        return nullptr;
    }
    if (info.samplerate <= 0)
    {
        LogError(log, name, "its sample rate is 0");
        return nullptr;
    }
    CChannelBuffers buffers(info.channels);
    // 0 stands for a count the header does not give, which also disables the comparison with the
    // frames read further down.
    const sf_count_t announced = info.frames > 0 && info.frames < SF_COUNT_MAX ? info.frames : 0;
    const sf_count_t plausible = std::max<sf_count_t>(fileBytes, 0) * kMaxFloatsPerFileByte / info.channels;
    // The smallest of the three bounds wins: a stereo file of 1000000 bytes reserves at most
    // 4000000 frames even if its header announces billions. This limits just the first allocation,
    // since MakeRoom grows the buffers for longer content.
    if (!buffers.Reserve(static_cast<std::size_t>(std::min({announced, kMaxReservedFrames, plausible}))))
    {
        LogError(log, name, "not enough memory");
        return nullptr;
    }

    // Read in chunks no longer than the file could plausibly hold: a small file whose
    // header announces many channels gets a small buffer, not 16384 frames of each.
    // (An unknown size, as of a pipe, keeps the full chunk.)
    const sf_count_t chunkFrames =
        fileBytes > 0 ? std::clamp<sf_count_t>(plausible, 1, kReadChunkFrames) : kReadChunkFrames;
    // 1000 bytes announcing 1000 channels give a plausible 8 frames, so 8000 floats instead of
    // more than 16 million.
    std::vector<float> chunk(static_cast<std::size_t>(chunkFrames * info.channels));
    for (;;)
    {
        const sf_count_t got = sf_readf_float(file, chunk.data(), chunkFrames);
        if (got <= 0)
            break;
        // The streams count their samples in an int. Checked before the chunk is appended, so the
        // buffers never pass the limit.
        if (static_cast<sf_count_t>(buffers.GetFrames()) + got > INT_MAX)
        {
            LogError(log, name, "it is longer than 2147483647 frames");
            return nullptr;
        }
        if (!buffers.MakeRoom(static_cast<std::size_t>(got)))
        {
            LogError(log, name, "not enough memory");
            return nullptr;
        }
        buffers.Append(chunk.data(), static_cast<std::size_t>(got));
    }

    const sf_count_t frames = static_cast<sf_count_t>(buffers.GetFrames());
    // A read of 0 frames can mean the end or an error. Asking for the error first reports the
    // library's reason instead of an empty file.
    if (sf_error(file) != SF_ERR_NO_ERROR)
    {
        LogError(log, name, sf_strerror(file));
        return nullptr;
    }
    if (frames == 0)
    {
        LogError(log, name, "it holds no samples");
        return nullptr;
    }
    // The first test catches data that ended before the announced count; the second catches
    // headers whose count libsndfile had already cut to the data present.
    if (frames < announced || IsTruncatedContainer(file, info))
    {
        LogError(log, name, "the file is truncated");
        return nullptr;
    }

    auto data = std::make_unique<CAudioData>(info.channels, static_cast<double>(info.samplerate),
                                             static_cast<std::uint64_t>(frames));
    buffers.MoveInto(*data);

    // A target of 0 or less keeps the file's own rate.
    if (targetSampleRate > 0.0 && targetSampleRate != data->GetSampleRate())
    {
        // The conversion result is a separate object; the unconverted data is freed on return.
        CAudioData* converted = ConvertSampleRate(*data, targetSampleRate, quality);
        if (converted == nullptr)
            LogError(log, name,
                     "the sample rate cannot be converted to " + std::to_string(targetSampleRate) + " Hz");
        return converted;
    }
    return data.release();
}

// The rate rounded to the nearest integer; 0 or less when there is none.
int RoundedSampleRate(double rate)
{
    // NaN fails the comparison and gives 0. A rate of 0.3 rounds to 0 as well, and the caller
    // refuses both.
    return rate > 0.0 ? Core::SaturatingCast<int>(std::round(rate)) : 0;
}

// Writes every frame of the data, interleaved chunk by chunk; true when all were written.
bool WriteFrames(SNDFILE* file, const DSP::IAudioData& data)
{
    const Core::IConstVector<DSP::IAudioStream>& streams = data.GetConstStreams();
    const int channels = streams.GetCount();
    const std::uint64_t total = data.GetSamplesCount();
    std::vector<float> chunk(static_cast<std::size_t>(kReadChunkFrames * channels));
    for (std::uint64_t start = 0; start < total; start += static_cast<std::uint64_t>(kReadChunkFrames))
    {
        // The last chunk is shorter: 20000 frames are written as 16384 and 3616.
        const sf_count_t frames =
            static_cast<sf_count_t>(std::min<std::uint64_t>(kReadChunkFrames, total - start));
        for (int c = 0; c < channels; ++c)
        {
            const DSP::IAudioStream& stream = streams.GetAt(c);
            const float* samples = stream.GetConstBuffer();
            const std::int64_t stride = stream.GetStride();
            // A channel may hold fewer samples than the data's total; its missing frames, like
            // those of a channel without a buffer, are written as 0.
            const std::uint64_t count = static_cast<std::uint64_t>(std::max(stream.GetSamplesCount(), 0));
            for (sf_count_t k = 0; k < frames; ++k)
            {
                // The index counts samples, and the stride turns it into a position in the buffer.
                // With stride 0 every frame repeats the first sample.
                const std::uint64_t index = start + static_cast<std::uint64_t>(k);
                chunk[static_cast<std::size_t>(k * channels + c)] =
                    samples != nullptr && index < count ? samples[static_cast<std::int64_t>(index) * stride]
                                                        : 0.0f;
            }
        }
        if (sf_writef_float(file, chunk.data(), frames) != frames)
            return false;
    }
    return true;
}

} // namespace

CAudioData* LoadAudioFile(const char* path, double targetSampleRate, const char* formatExtension,
                          int conversionQuality, Core::IMessageLog* log)
{
    // The content identifies the format, whatever the extension says.
    static_cast<void>(formatExtension);
    const std::string name = path != nullptr ? path : "";
    CSoundFile file;
    if (path == nullptr || !file.OpenRead(path))
    {
        LogError(log, name, sf_strerror(nullptr));
        return nullptr;
    }
    struct stat status = {};
    // If stat fails the size is 0, so nothing is reserved up front and the full chunk length is
    // used.
    const sf_count_t bytes = ::stat(path, &status) == 0 ? static_cast<sf_count_t>(status.st_size) : 0;
    return Decode(file.Get(), file.Info(), bytes, name, targetSampleRate, conversionQuality, log);
}

CAudioData* LoadAudioFileFromMemory(const void* bytes, std::size_t size, double targetSampleRate,
                                    const char* formatExtension, int conversionQuality,
                                    Core::IMessageLog* log)
{
    static_cast<void>(formatExtension);
    const std::string name = "(in memory)";
    // Declared before the sound file so that it is destroyed after it: libsndfile keeps the
    // pointer and may call back until it is closed. Null bytes make an empty image whatever the
    // size says.
    SMemoryFile image{static_cast<const unsigned char*>(bytes),
                      static_cast<sf_count_t>(bytes != nullptr ? size : 0)};
    SF_VIRTUAL_IO io = {&SMemoryFile::Length, &SMemoryFile::Seek, &SMemoryFile::Read, &SMemoryFile::Write,
                        &SMemoryFile::Tell};
    CSoundFile file;
    if (!file.OpenVirtual(io, &image))
    {
        LogError(log, name, sf_strerror(nullptr));
        return nullptr;
    }
    return Decode(file.Get(), file.Info(), image.size, name, targetSampleRate, conversionQuality, log);
}

bool SaveAudioFileAsWav(const char* path, const DSP::IAudioData& data)
{
    const int channels = data.GetConstStreams().GetCount();
    const int sampleRate = RoundedSampleRate(data.GetSampleRate());
    if (path == nullptr || *path == '\0' || channels < 1 || sampleRate <= 0)
        return false;

    System::CFileReplacement replacement(path);
    const int fd = replacement.GetDescriptor();
    if (fd < 0)
        return false;
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = channels;
    // RF64 has 64-bit sizes, so data beyond the 4 GiB of a RIFF header still fits. Float samples
    // are stored without quantizing.
    info.format = SF_FORMAT_RF64 | SF_FORMAT_FLOAT;
    // The replacement keeps the descriptor: libsndfile must not close it.
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
        return false;
    // A RIFF header whenever the data fits in one.
    sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    // The result is kept instead of returning at once, so the handle is closed even when writing
    // failed.
    const bool written = WriteFrames(file, data);
    // Closing completes the header and can fail itself, so it has to come before the commit and
    // counts towards success.
    const bool closed = sf_close(file) == 0;
    if (!written || !closed || !replacement.Commit())
        return false;
    // Data without samples is still written and committed as a file with no frames, but the result
    // is false.
    return data.GetSamplesCount() > 0;
}

std::uint64_t GetAudioFileFrames(const char* path)
{
    // The extension is tested first, so files with other names give 0 without being opened.
    const std::string extension = LowerExtension(path);
    if (extension != ".wav" && extension != ".aif" && extension != ".aiff" && extension != ".afc" &&
        extension != ".aifc")
        return 0;
    CSoundFile file;
    if (!file.OpenRead(path) || file.Info().frames <= 0)
        return 0;
    // This is the header's count; nothing is decoded, so it can differ from what a full load would
    // find in a damaged file.
    return static_cast<std::uint64_t>(file.Info().frames);
}

bool IsWav24Bit(const char* path)
{
    if (LowerExtension(path) != ".wav")
        return false;
    CSoundFile file;
    // A file that cannot be opened gives false, the same as another sample format.
    return file.OpenRead(path) && (file.Info().format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24;
}

} // namespace Orvel::Audio
