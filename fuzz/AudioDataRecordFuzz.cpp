// Reads the input as the flat form of a memory data object holding an
// audio-data record, as the network receiver does; a record that reads is
// written again and read back, and read once more as a partial update of itself.

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataSerializer.h"
#include "serialization/MemDataObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

using Orvel::Serialization::CMemDataObject;

// The store's values seen as a partial stream (as presets hand them over).
class CPartialStream : public virtual Orvel::Serialization::IReadDataStream
{
public:
    explicit CPartialStream(const CMemDataObject& store) : m_store(store) {}

    bool IsPartial() const override { return true; }
    bool ReadObject(const char* n, Orvel::Serialization::IDeSerialize& o) const override
    {
        return m_store.ReadObject(n, o);
    }
    bool ReadData(const char* n, void*& d, std::size_t& s) const override
    {
        return m_store.ReadData(n, d, s);
    }
    bool ReadData32(const char* n, void*& d, int& s) const override { return m_store.ReadData32(n, d, s); }
    bool ReadString(const char* n, char*& t) const override { return m_store.ReadString(n, t); }
    bool ReadDouble(const char* n, double& v) const override { return m_store.ReadDouble(n, v); }
    bool ReadFloat(const char* n, float& v) const override { return m_store.ReadFloat(n, v); }
    bool ReadInt64(const char* n, std::int64_t& v) const override { return m_store.ReadInt64(n, v); }
    bool ReadInt(const char* n, int& v) const override { return m_store.ReadInt(n, v); }
    bool ReadBool(const char* n, bool& v) const override { return m_store.ReadBool(n, v); }
    bool ReadStringToBuffer(const char* n, void* b, std::size_t& s) const override
    {
        return m_store.ReadStringToBuffer(n, b, s);
    }
    const Orvel::Core::IConstNamedAttributes* GetContext() const override { return nullptr; }

private:
    const CMemDataObject& m_store;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Orvel::Audio::CAudioData;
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
        Orvel::Audio::DeSerializeAudioData(CPartialStream(store), record.get()));
    CAudioData copy(*record);
    return 0;
}
