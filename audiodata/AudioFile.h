#pragma once

// Audio files to and from CAudioData, through libsndfile: WAV (8/16/24/32-bit
// integer and float), FLAC, MP3, AIFF and AIFC, among the formats it knows.
// Integer samples are scaled by 1/32768 for 16 bits (1/2^(bits-1) in general),
// so -32768 reads as -1.0 and 32767 as 0.99997; 24-bit files keep their
// depth. MP3 frame counts are those of the decoder, without the encoder's
// delay and padding.
//
// Every function runs on the caller's thread. Failures answer null or false;
// the loaders also write one error line to the message log when one is given.

#include <cstddef>
#include <cstdint>

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::Audio
{

namespace DSP
{
class IAudioData;
}
class CAudioData;

// Decodes a whole file (path in UTF-8) into one owned buffer per channel.
// The format is recognised from the file's content, so a file named "X.WAV"
// or a WAV file with another extension reads alike, and `formatExtension`
// (with its dot, such as ".wav"; null for the path's own) changes nothing. With a
// target rate above 0 that differs from the file's, the data is converted with
// ConvertSampleRate at `conversionQuality`. Null for a missing, unreadable,
// truncated-before-the-first-frame or empty file, a file with no channel or a
// rate of 0, one longer than 2^31 - 1 frames, or a failed conversion. The
// caller owns the result.
CAudioData* LoadAudioFile(const char* path, double targetSampleRate, const char* formatExtension,
                          int conversionQuality, Core::IMessageLog* log = nullptr);
// The same from a file image held in memory (`size` bytes, not kept).
CAudioData* LoadAudioFileFromMemory(const void* bytes, std::size_t size, double targetSampleRate,
                                    const char* formatExtension, int conversionQuality,
                                    Core::IMessageLog* log = nullptr);

// Writes the data as a 32-bit float WAV file (RIFF; RF64 when the data does
// not fit in a RIFF header), the rate rounded to the nearest integer. The file
// is written beside `path` and renamed over it, so a failed save leaves a
// previous file whole. With samples, true when every frame was written; data
// with no sample leaves a header-only file and answers false. False for a null
// path, no channel, a rate that rounds to 0 or less, or a write error.
bool SaveAudioFileAsWav(const char* path, const DSP::IAudioData& data);

// Frames of a WAV, AIFF or AIFC file (extensions .wav, .aif, .aiff, .afc,
// .aifc in any case) from its header; 0 for other extensions and unreadable files.
std::uint64_t GetAudioFileFrames(const char* path);
// True only for a .wav file (any case) of 24-bit integer samples.
bool IsWav24Bit(const char* path);

} // namespace Orvel::Audio
