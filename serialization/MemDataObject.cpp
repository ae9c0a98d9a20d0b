#include "serialization/MemDataObject.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "serialization/DataBuffer.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/StdContainerSerializer.h"

namespace Orvel::Serialization
{

// Values are stored in machine order and the flat form is little-endian: the two
// agree only on little-endian machines, which is all this framework targets.
static_assert(std::endian::native == std::endian::little, "the flat form copies values in machine byte order");

namespace
{

constexpr unsigned char kFlatMagic[4] = {'O', 'v', 'M', 'm'};
constexpr std::size_t kFlatHeaderSize = 12;     // magic and entry count
constexpr std::size_t kRecordHeaderSize = 9;    // type code and 64-bit length
constexpr unsigned char kObjectCode = 1;
constexpr unsigned char kHighestCode = 8;

std::uint64_t LoadU64(const unsigned char* bytes)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void StoreU64(unsigned char* bytes, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

CMemDataObject::CMemDataObject(const Core::IConstNamedAttributes* context) : m_context(context) {}

CMemDataObject::CMemDataObject(const CMemDataObject& other) : m_context(other.m_context)
{
    other.CopyTo(*this);
}

CMemDataObject::~CMemDataObject() = default;

// Store -------------------------------------------------------------------------------

CDataBuffer* CMemDataObject::Find(std::string_view name) const
{
    const auto found = m_index.find(name);
    return found != m_index.end() ? found->second->value.get() : nullptr;
}

CDataBuffer* CMemDataObject::Find(const char* name) const
{
    return name != nullptr ? Find(std::string_view(name)) : nullptr;
}

void CMemDataObject::Append(std::string_view name, std::unique_ptr<CDataBuffer> value)
{
    m_spare.push_back(CEntry{std::string(), std::move(value)});
    StoreEntry(std::prev(m_spare.end()), name);
}

CMemDataObject::CEntries::iterator CMemDataObject::TakeEntry(const Core::IConstNamedAttributes* context)
{
    // Kept entries lie in the order they left the store, so a message of the
    // same shape as the last one takes back the buffer its name had, whose
    // byte array then fits the new value as it is.
    if (!m_spare.empty() && m_spare.front().value->GetContext() == context)
        return m_spare.begin();
    m_spare.push_back(CEntry{std::string(), std::make_unique<CDataBuffer>(context)});
    return std::prev(m_spare.end());
}

void CMemDataObject::StoreEntry(CEntries::iterator entry, std::string_view name)
{
    m_entries.splice(m_entries.end(), m_spare, entry);
    entry->name.assign(name);
    const std::string_view key(entry->name);
    if (m_spareNodes.empty())
    {
        m_index.emplace(key, entry);
        return;
    }
    CIndex::node_type node = std::move(m_spareNodes.back());
    m_spareNodes.pop_back();
    node.key() = key;
    node.mapped() = entry;
    m_index.insert(std::move(node));
}

void CMemDataObject::DropEntry(CEntries::iterator entry)
{
    if (!m_keepStorage)
        m_spare.erase(entry);
}

CMemDataObject* CMemDataObject::KeptNestedObject(CDataBuffer& value) const
{
    if (!m_keepStorage || value.m_type != CDataBuffer::EType::Object || value.m_object == nullptr)
        return nullptr;
    value.m_object->Clear();
    return value.m_object.get();
}

void CMemDataObject::SetKeepStorage(bool keep)
{
    m_keepStorage = keep;
    if (keep)
        return;
    m_spare.clear();
    m_spareNodes.clear();
    m_spareNodes.shrink_to_fit();
}

std::size_t CMemDataObject::GetStorageBytes() const
{
    // A list node holds the entry and two links; an index node its pair, a link and the hash.
    constexpr std::size_t kEntryNodeBytes = sizeof(CEntry) + 2 * sizeof(void*) + sizeof(CDataBuffer);
    constexpr std::size_t kIndexNodeBytes = sizeof(CIndex::value_type) + 2 * sizeof(void*);
    std::size_t bytes =
        m_index.bucket_count() * sizeof(void*) + (m_index.size() + m_spareNodes.capacity()) * kIndexNodeBytes;
    for (const CEntries* list : {&m_entries, &m_spare})
        for (const CEntry& entry : *list)
        {
            bytes += kEntryNodeBytes + entry.name.capacity() + entry.value->m_length;
            if (entry.value->m_object != nullptr)
                bytes += entry.value->m_object->GetStorageBytes();
        }
    return bytes;
}

bool CMemDataObject::Contains(const char* name) const
{
    return Find(name) != nullptr;
}

bool CMemDataObject::Remove(const char* name)
{
    if (name == nullptr)
        return true;
    const auto found = m_index.find(std::string_view(name));
    if (found == m_index.end())
        return true;
    const auto entry = found->second;
    if (!m_keepStorage)
    {
        m_index.erase(found);
        m_entries.erase(entry);
        return true;
    }
    // First in line, so that a name written again takes back its own buffer.
    m_spareNodes.push_back(m_index.extract(found));
    m_spare.splice(m_spare.begin(), m_entries, entry);
    return true;
}

void CMemDataObject::Clear()
{
    if (!m_keepStorage)
    {
        m_index.clear();
        m_entries.clear();
        return;
    }
    while (!m_index.empty())
        m_spareNodes.push_back(m_index.extract(m_index.begin()));
    m_spare.splice(m_spare.begin(), m_entries);
}

bool CMemDataObject::CopyTo(IWriteDataStream& out) const
{
    bool result = true;
    for (const CEntry& entry : m_entries)
    {
        CWriteDataStreamAttribute target(out, entry.name.c_str());
        result = entry.value->WriteTo(target) && result;
    }
    return result;
}

// Writing ------------------------------------------------------------------------------

template<class Fill>
bool CMemDataObject::WriteValue(const char* name, Fill fill)
{
    Remove(name);
    const auto entry = TakeEntry(m_context);
    const bool written = fill(*entry->value);
    if (written && name != nullptr && name[0] != 0)
        StoreEntry(entry, name);
    else
        DropEntry(entry);
    return written;
}

bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    return WriteValue(name,
                      [this, &object](CDataBuffer& value)
                      {
                          // A kept nested object stands for a new one: emptied, then written.
                          if (CMemDataObject* nested = KeptNestedObject(value))
                          {
                              object.Serialize(*nested);
                              return true;
                          }
                          value.Clear();
                          const bool written = value.WriteObject(object);
                          if (m_keepStorage && value.m_object != nullptr)
                              value.m_object->SetKeepStorage(true);
                          return written;
                      });
}

bool CMemDataObject::WriteData(const char* name, const void* data, std::size_t size)
{
    return WriteValue(name, [data, size](CDataBuffer& value) { return value.WriteData(data, size); });
}

bool CMemDataObject::WriteString(const char* name, const char* text)
{
    return WriteValue(name, [text](CDataBuffer& value) { return value.WriteString(text); });
}

bool CMemDataObject::WriteDouble(const char* name, const double& number)
{
    return WriteValue(name, [&number](CDataBuffer& value) { return value.WriteDouble(number); });
}

bool CMemDataObject::WriteFloat(const char* name, const float& number)
{
    return WriteValue(name, [&number](CDataBuffer& value) { return value.WriteFloat(number); });
}

bool CMemDataObject::WriteInt64(const char* name, const std::int64_t& number)
{
    return WriteValue(name, [&number](CDataBuffer& value) { return value.WriteInt64(number); });
}

bool CMemDataObject::WriteInt(const char* name, const int& number)
{
    return WriteValue(name, [&number](CDataBuffer& value) { return value.WriteInt(number); });
}

bool CMemDataObject::WriteBool(const char* name, const bool& flag)
{
    return WriteValue(name, [&flag](CDataBuffer& value) { return value.WriteBool(flag); });
}

// Reading -------------------------------------------------------------------------------

bool CMemDataObject::IsPartial() const
{
    return m_partial;
}

const Core::IConstNamedAttributes* CMemDataObject::GetContext() const
{
    return m_context;
}

bool CMemDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadObject(object);
}

bool CMemDataObject::ReadData(const char* name, void*& data, std::size_t& size) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadData(data, size);
}

bool CMemDataObject::ReadData32(const char* name, void*& data, int& size) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadData32(data, size);
}

bool CMemDataObject::ReadString(const char* name, char*& text) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadString(text);
}

bool CMemDataObject::ReadDouble(const char* name, double& number) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadDouble(number);
}

bool CMemDataObject::ReadFloat(const char* name, float& number) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadFloat(number);
}

bool CMemDataObject::ReadInt64(const char* name, std::int64_t& number) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadInt64(number);
}

bool CMemDataObject::ReadInt(const char* name, int& number) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadInt(number);
}

bool CMemDataObject::ReadBool(const char* name, bool& flag) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadBool(flag);
}

bool CMemDataObject::ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const
{
    const CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadDataToBuffer(buffer, size);
}

// Flat form -----------------------------------------------------------------------------

std::size_t CMemDataObject::GetFlatSize() const
{
    std::size_t size = kFlatHeaderSize;
    for (const CEntry& entry : m_entries)
    {
        size += entry.name.size() + 1;
        const CDataBuffer& value = *entry.value;
        if (value.m_type == CDataBuffer::EType::Object)
            size += 1 + (value.m_object != nullptr ? value.m_object->GetFlatSize() : 0);
        else
            size += kRecordHeaderSize + value.m_length;
    }
    return size;
}

bool CMemDataObject::WriteFlat(void* out, std::size_t& written) const
{
    written = 0;
    if (out == nullptr)
        return false;
    return WriteFlatAt(static_cast<unsigned char*>(out), written);
}

bool CMemDataObject::WriteFlatAt(unsigned char* out, std::size_t& written) const
{
    std::memcpy(out, kFlatMagic, sizeof kFlatMagic);
    StoreU64(out + 4, m_entries.size());
    written = kFlatHeaderSize;
    for (const CEntry& entry : m_entries)
    {
        std::memcpy(out + written, entry.name.c_str(), entry.name.size() + 1);
        written += entry.name.size() + 1;
        const CDataBuffer& value = *entry.value;
        out[written++] = static_cast<unsigned char>(value.m_type);
        if (value.m_type == CDataBuffer::EType::Object)
        {
            if (value.m_object == nullptr)
                continue;
            std::size_t nested = 0;
            const bool ok = value.m_object->WriteFlatAt(out + written, nested);
            written += nested;
            if (!ok)
                return false;
            continue;
        }
        StoreU64(out + written, value.m_length);
        written += 8;
        if (value.m_length > 0)
            std::memcpy(out + written, value.m_bytes.get(), value.m_length);
        written += value.m_length;
    }
    return true;
}

bool CMemDataObject::ReadFlat(const void* in, std::size_t& size)
{
    Clear();
    std::size_t consumed = 0;
    SFlatRead read{m_flatBounds, m_flatBounds.entries};
    const bool ok =
        in != nullptr && ReadFlatAt(static_cast<const unsigned char*>(in), size, consumed, 0, read);
    m_flatFault = ok ? EFlatFault::None : read.fault != EFlatFault::None ? read.fault : EFlatFault::Malformed;
    size = ok ? consumed : 0;
    return ok;
}

bool CMemDataObject::ReadFlatAt(const unsigned char* in, std::size_t available, std::size_t& consumed,
                                int depth, SFlatRead& read)
{
    consumed = 0;
    if (available < kFlatHeaderSize || std::memcmp(in, kFlatMagic, sizeof kFlatMagic) != 0)
        return false;
    const std::uint64_t count = LoadU64(in + 4);
    if (count > read.entriesLeft)
    {
        read.fault = EFlatFault::TooManyEntries;
        return false;
    }
    read.entriesLeft -= static_cast<std::size_t>(count);
    std::size_t position = kFlatHeaderSize;
    // Every entry takes at least three bytes, so the input bounds the loop
    // whatever the count claims.
    for (std::uint64_t done = 0; done < count && position < available; ++done)
    {
        const unsigned char* name = in + position;
        const auto* zero = static_cast<const unsigned char*>(std::memchr(name, 0, available - position));
        if (zero == nullptr || zero == name)
            return false;
        const std::string_view key(reinterpret_cast<const char*>(name), static_cast<std::size_t>(zero - name));
        if (key.size() > read.bounds.nameBytes)
        {
            read.fault = EFlatFault::NameTooLong;
            return false;
        }
        position += key.size() + 1;
        if (position >= available)
            return false;

        const auto entry = TakeEntry(nullptr);
        std::size_t recordSize = 0;
        const bool recordRead =
            ReadFlatRecord(*entry->value, in + position, available - position, recordSize, depth, read);
        if (Find(key) == nullptr)
            StoreEntry(entry, key);
        else
            DropEntry(entry);
        if (!recordRead)
            return false;
        position += recordSize;
    }
    consumed = position;
    return true;
}

bool CMemDataObject::ReadFlatRecord(CDataBuffer& value, const unsigned char* in, std::size_t available,
                                    std::size_t& consumed, int depth, SFlatRead& read) const
{
    consumed = 0;
    // A record that fails before its value is read leaves the buffer empty (a
    // kept buffer still holds an old value).
    const auto fail = [&value]
    {
        value.Clear();
        return false;
    };
    const unsigned char code = in[0];
    if (code > kHighestCode)
        return fail();
    const auto type = static_cast<CDataBuffer::EType>(code);
    if (available == 1)
    {
        // The input ends right after the code: an empty value of that kind.
        value.AdoptBytes(type, nullptr, 0);
        consumed = 1;
        return true;
    }
    if (code == kObjectCode)
    {
        if (depth >= kMaxFlatDepth)
            return fail();
        // Built without context, as every value read from the flat form (a kept
        // buffer was made so too); kept even when it fails half way, with the
        // entries read so far.
        CMemDataObject* object = KeptNestedObject(value);
        if (object == nullptr)
        {
            value.Clear();
            value.m_object = std::make_unique<CMemDataObject>();
            value.m_type = CDataBuffer::EType::Object;
            value.m_object->SetKeepStorage(m_keepStorage);
            object = value.m_object.get();
        }
        std::size_t nested = 0;
        if (!object->ReadFlatAt(in + 1, available - 1, nested, depth + 1, read))
            return false;
        consumed = 1 + nested;
        return true;
    }
    if (available < kRecordHeaderSize)
        return fail();
    const std::uint64_t length = LoadU64(in + 1);
    if (length > available - kRecordHeaderSize)
        return fail();
    consumed = kRecordHeaderSize + static_cast<std::size_t>(length);
    const auto* bytes = in + kRecordHeaderSize;
    if (type == CDataBuffer::EType::String && length > 0 && length - 1 > read.bounds.textBytes)
    {
        // Cut as it is read: the text's first bytes and, when it had one, its end.
        const bool terminated = bytes[length - 1] == 0;
        const std::size_t kept = read.bounds.textBytes;
        auto cut = std::make_unique<char[]>(kept + 1);
        std::memcpy(cut.get(), bytes, kept);
        cut[kept] = terminated ? '\0' : static_cast<char>(bytes[kept]);
        value.AdoptBytes(type, cut.release(), kept + 1);
        return true;
    }
    value.StoreBytes(type, bytes, length);
    return true;
}

// Serialised form ------------------------------------------------------------------------

bool CMemDataObject::Serialize(IWriteDataStream& out) const
{
    std::vector<const char*> names;
    names.reserve(m_entries.size());
    for (const CEntry& entry : m_entries)
        names.push_back(entry.name.c_str());
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });

    const TStdContainerSerializer<std::vector<const char*>> ids(names, "id");
    const bool idsWritten = out.WriteObject("ids", ids);
    const bool dataWritten = out.WriteObject("data", CMemDataSerializer(*this));
    return idsWritten && dataWritten;
}

bool CMemDataObject::DeSerialize(const IReadDataStream& in)
{
    std::vector<char*> names;
    TStdContainerDeSerializer<char*, std::vector<char*>> idsReader(names, "id");
    const bool result = in.ReadObject("ids", idsReader);

    if (!in.IsPartial())
    {
        std::unordered_set<std::string_view> listed;
        for (const char* name : names)
            if (name != nullptr)
                listed.insert(name);
        for (auto entry = m_entries.begin(); entry != m_entries.end();)
        {
            const auto next = std::next(entry);
            if (listed.count(entry->name) == 0)
                Remove(entry->name.c_str());
            entry = next;
        }
    }

    CMemDataDeSerializer dataReader(*this, names);
    in.ReadObject("data", dataReader);

    for (char* name : names)
        delete[] name;
    return result;
}

bool CMemDataObject::CMemDataSerializer::Serialize(IWriteDataStream& out) const
{
    bool result = true;
    for (const CEntry& entry : m_object.m_entries)
        result = out.WriteObject(entry.name.c_str(), *entry.value) && result;
    return result;
}

bool CMemDataObject::CMemDataDeSerializer::DeSerialize(const IReadDataStream& in)
{
    bool result = true;
    for (const char* name : m_names)
    {
        if (name == nullptr || name[0] == 0)
            continue;
        if (CDataBuffer* value = m_object.Find(name))
        {
            result = in.ReadObject(name, *value) && result;
            continue;
        }
        auto value = std::make_unique<CDataBuffer>();
        result = in.ReadObject(name, *value) && result;
        m_object.Append(name, std::move(value));
    }
    return result;
}

bool CMemDataObjectWriter::Serialize(IWriteDataStream& out) const
{
    return m_object.CopyTo(out);
}

} // namespace Orvel::Serialization
