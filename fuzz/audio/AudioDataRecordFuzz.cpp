// Reads the input as the flat form of a memory data object holding an
// audio-data record, as the network receiver does; a record that reads is
// written again and read back, and read once more as a partial update of itself.

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataSerializer.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/PartialStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Orvel::Audio::CAudioData;
    using Orvel::Serialization::CMemDataObject;
    using Orvel::Serialization::Testing::CPartialReadStream;
    CMemDataObject store;
    std::size_t consumed = size;
    if (!store.ReadFlat(data, consumed))
        return 0;
    std::unique_ptr<CAudioData> record(Orvel::Audio::DeSerializeAudioData(store, nullptr));
    if (record == nullptr)
        return 0;

    // What the writer wrote, the reader must read, unless the channels, written
    // separately, span more floats together than a record may hold.
    std::int64_t spanned = 0;
    for (int c = 0; c < record->GetChannelsCount(); ++c)
    {
        const auto& stream = record->GetStream(c);
        spanned += std::max<std::int64_t>(std::int64_t{stream.GetStride()} * stream.GetSamplesCount(), 1);
    }
    CMemDataObject written;
    Orvel::Audio::SerializeAudioData(written, *record);
    std::unique_ptr<CAudioData> again(Orvel::Audio::DeSerializeAudioData(written, nullptr));
    const bool mustRead = spanned <= Orvel::Audio::kMaxAudioDataSamples;
    if (mustRead && (again == nullptr || again->GetSamplesCount() != record->GetSamplesCount()))
        std::abort();
    std::unique_ptr<CAudioData> update(
        Orvel::Audio::DeSerializeAudioData(CPartialReadStream(store), record.get()));
    CAudioData copy(*record);
    return 0;
}
