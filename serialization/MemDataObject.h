#pragma once

// The in-memory store of named, typed values: a read/write data stream whose
// values are typed data buffers, nested objects being memory data objects
// again. Its flat byte form is the payload of every network message, and the
// store is itself serialisable into any other stream (an XML document, for one).
//
// Values are kept in the order in which their names were stored (a name that is
// written again moves to the end, since a write removes the old value first);
// copies, the flat form and the serialised form follow that order, except the
// serialised list of names, which is sorted bytewise.
//
// Kinds are never converted: reads need the exact kind and width. A memory data
// object is never partial. It belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "serialization/DataStream.h"

namespace Orvel::Serialization
{

class CDataBuffer;

class CMemDataObject : public virtual IReadWriteDataStream, public virtual ISerializable
{
public:
    // Objects nested deeper than this are refused by ReadFlat: the flat form comes
    // from the network, and each level costs a stack frame.
    static constexpr int kMaxFlatDepth = 64;

    // What ReadFlat takes from one flat form, beyond the input's own size; none by default.
    struct SFlatBounds
    {
        // Entries at every level (a nested object's entries count, and the nested
        // object itself): a form that states or holds more is refused before they are stored.
        std::size_t entries = SIZE_MAX;
        // Longer entry names are refused before they are copied.
        std::size_t nameBytes = SIZE_MAX;
        // Longer text values are cut to this many bytes (and their terminating
        // zero) as they are read; the rest is never copied.
        std::size_t textBytes = SIZE_MAX;
    };
    // Why the last ReadFlat failed.
    enum class EFlatFault
    {
        None,
        Malformed,      // bad magic, truncation, an unknown code, a length beyond the input, too deep
        TooManyEntries, // beyond SFlatBounds::entries
        NameTooLong,    // beyond SFlatBounds::nameBytes
    };

    // Writes every stored value into a stream (see CopyTo).
    class CMemDataSerializer;
    // Reads the values of a list of names back into a store.
    class CMemDataDeSerializer;

    // The context is not owned; it is answered by GetContext and handed to every
    // value and nested object that this object creates.
    explicit CMemDataObject(const Core::IConstNamedAttributes* context = nullptr);
    // Other's context, and a deep copy of its values (a copy failure is ignored).
    CMemDataObject(const CMemDataObject& other);
    CMemDataObject& operator=(const CMemDataObject&) = delete;
    ~CMemDataObject() override;

    // False for a null name.
    virtual bool Contains(const char* name) const;
    // Deletes the value when present; true also for a null or absent name.
    virtual bool Remove(const char* name);
    virtual void Clear();

    // Off by default. On, the storage of the values the object drops (Clear,
    // Remove, a name written again, the clearing that starts ReadFlat) is kept
    // and taken again by the next values: names, value buffers and their byte
    // arrays, nested objects and index nodes. A message built or read again and
    // again in the same shape then allocates nothing. Kept storage is never seen:
    // a kept value is written over before it is stored again, a kept nested
    // object emptied. Nested objects made while it is on keep theirs too. Turning
    // it off frees what is kept; so does destruction.
    void SetKeepStorage(bool keep);
    // Bytes held by the values, the kept storage and the index, nested objects
    // included (an estimate of the heap the object holds).
    std::size_t GetStorageBytes() const;

    // Writes every value into `out` under its name with the write of its kind,
    // nested objects as deep copies: works into any stream. The and of all writes.
    bool CopyTo(IWriteDataStream& out) const;

    // Flat form: "OvMm", the entry count (unsigned 64-bit, little-endian), then
    // each entry: its name with a terminating zero, a type code byte and either
    // the nested object's flat form (Object) or a 64-bit length and the bytes.

    // The exact number of bytes that WriteFlat produces.
    std::size_t GetFlatSize() const;
    // Writes the flat form into `out`, which must hold GetFlatSize() bytes;
    // `written` receives the number of bytes written.
    bool WriteFlat(void* out, std::size_t& written) const;
    // Clears the object and reads one flat form from the `size` bytes at `in`,
    // never reading beyond them. On success `size` holds the bytes consumed (bytes
    // after the last counted entry are left; fewer entries than counted are
    // accepted when the input ends just after a complete entry). On failure
    // (bad magic, truncation, an unknown type code, a length beyond the input,
    // nesting deeper than kMaxFlatDepth) the result is false and `size` 0; the
    // entries read before the fault stay. When a name occurs twice, the first
    // value stays.
    bool ReadFlat(const void* in, std::size_t& size);
    // Bounds for the next ReadFlat calls (nested objects are read within them).
    void SetFlatBounds(const SFlatBounds& bounds) { m_flatBounds = bounds; }
    EFlatFault GetFlatFault() const { return m_flatFault; }

    // IReadDataStream: a missing name or another kind gives false.
    bool IsPartial() const override;
    bool ReadObject(const char* name, IDeSerialize& object) const override;
    bool ReadData(const char* name, void*& data, std::size_t& size) const override;
    bool ReadData32(const char* name, void*& data, int& size) const override;
    bool ReadString(const char* name, char*& text) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const override;
    const Core::IConstNamedAttributes* GetContext() const override;

    // IWriteDataStream: the old value of the name is deleted first, whatever its
    // kind; then the new value is stored when the buffer accepted it. A null or
    // empty name stores nothing but still answers the buffer's result. WriteObject
    // answers true once the child exists, whatever the object's Serialize answered.
    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const std::int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;

    // Two children: "ids", the names in bytewise order ("idCount", "id0", ...),
    // and "data", each value as a child "type"/"value" under its name. The and of both.
    bool Serialize(IWriteDataStream& out) const override;
    // Reads "ids" (its result is the result), removes the stored names that the
    // list lacks (complete streams only; a partial stream keeps every stored
    // name), then reads each listed value from "data" into the stored buffer of
    // that name or into a new one.
    bool DeSerialize(const IReadDataStream& in) override;

private:
    struct CEntry
    {
        std::string name;
        std::unique_ptr<CDataBuffer> value;
    };
    using CEntries = std::list<CEntry>;

    using CIndex = std::unordered_map<std::string_view, CEntries::iterator>;

    CDataBuffer* Find(std::string_view name) const;
    CDataBuffer* Find(const char* name) const;
    // Appends the value; the name must not be stored yet.
    void Append(std::string_view name, std::unique_ptr<CDataBuffer> value);
    // An entry for a new value, not in the store yet: a kept one whose buffer
    // was made with `context` (still holding its old value), else a new one.
    CEntries::iterator TakeEntry(const Core::IConstNamedAttributes* context);
    // Stores an entry from TakeEntry under the name, which must not be stored yet.
    void StoreEntry(CEntries::iterator entry, std::string_view name);
    // Gives an entry from TakeEntry back unused.
    void DropEntry(CEntries::iterator entry);
    // The value's nested object, emptied, when the value holds one and storage is
    // kept; null otherwise.
    CMemDataObject* KeptNestedObject(CDataBuffer& value) const;
    // The four steps shared by every write: remove, fill a new buffer, store.
    template<class Fill>
    bool WriteValue(const char* name, Fill fill);

    // One read of a flat form: its bounds, the entries still allowed, and the fault met.
    struct SFlatRead
    {
        SFlatBounds bounds;
        std::size_t entriesLeft = SIZE_MAX;
        EFlatFault fault = EFlatFault::None;
    };
    bool ReadFlatAt(const unsigned char* in, std::size_t available, std::size_t& consumed, int depth,
                    SFlatRead& read);
    bool ReadFlatRecord(CDataBuffer& value, const unsigned char* in, std::size_t available,
                        std::size_t& consumed, int depth, SFlatRead& read) const;
    bool WriteFlatAt(unsigned char* out, std::size_t& written) const;

    const bool m_partial = false;
    const Core::IConstNamedAttributes* const m_context;
    // The list keeps the store order and never moves an entry, so the index may
    // key on views of the entries' own names.
    CEntries m_entries;
    CIndex m_index;
    // Kept storage (SetKeepStorage): entries out of the store, and index nodes.
    // Entries taken for a value wait here too until they are stored.
    bool m_keepStorage = false;
    CEntries m_spare;
    std::vector<CIndex::node_type> m_spareNodes;
    SFlatBounds m_flatBounds;
    EFlatFault m_flatFault = EFlatFault::None;
};

class CMemDataObject::CMemDataSerializer : public virtual ISerialize
{
public:
    // `object` is referenced and must outlive the serialiser.
    explicit CMemDataSerializer(const CMemDataObject& object) : m_object(object) {}

    // Each value as a child under its name, in store order; the and of all writes.
    bool Serialize(IWriteDataStream& out) const override;

private:
    const CMemDataObject& m_object;
};

class CMemDataObject::CMemDataDeSerializer : public virtual IDeSerialize
{
public:
    // Both are referenced and must outlive the reader. Null and empty names are skipped.
    CMemDataDeSerializer(CMemDataObject& object, const std::vector<char*>& names) : m_object(object), m_names(names) {}

    // For each listed name: the stored buffer reads its child, or a new buffer
    // reads it and is stored even when that read fails (it then holds None).
    // The and of all reads.
    bool DeSerialize(const IReadDataStream& in) override;

private:
    CMemDataObject& m_object;
    const std::vector<char*>& m_names;
};

// Writes a memory data object's values into a stream as a deep copy (CopyTo):
// the form in which an Object value is handed to another store.
class CMemDataObjectWriter : public virtual ISerialize
{
public:
    // `object` is referenced and must outlive the writer.
    explicit CMemDataObjectWriter(const CMemDataObject& object) : m_object(object) {}

    bool Serialize(IWriteDataStream& out) const override;

private:
    const CMemDataObject& m_object;
};

} // namespace Orvel::Serialization
