#pragma once

// Snapshots of an object's serialised state that cost little when taken one
// after the other: a snapshot is written against a reference snapshot (the one
// taken before it), and every value equal to the reference's value of the same
// name is shared with it by reference count instead of being stored again.
// Every snapshot still holds all of its values, so it can be read, refilled or
// destroyed without the others. A snapshot tells whether anything differed
// from its reference, and two snapshots compare into a difference object that
// holds only what must be applied to go from one to the other (a partial
// stream: readers keep their current value for every absent name).
//
// The reference is read only while values are written; afterwards it may
// refer to a snapshot that no longer exists. The values the two shared stay
// alive through their counts.
//
// No lock: reference counts and flags are plain fields; snapshots, their
// references and the differences made from them belong to one thread at a time.

#include "core/threads/EventProvider.h"
#include "serialization/DataBuffer.h"
#include "serialization/DataStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Orvel::Serialization
{

class CIncrementalMemDataObject;

// One typed value: a byte block, or a nested snapshot for an object value.
class CIncrementalDataBuffer
{
public:
    using EType = CDataBuffer::EType;

    // Type "None", size 0. The context (not owned) goes to nested objects.
    explicit CIncrementalDataBuffer(const Core::IConstNamedAttributes* context);
    CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
    CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;
    ~CIncrementalDataBuffer();

    EType GetType() const { return m_type; }
    // Bytes stored; for an object value only a non-zero marker.
    std::uint64_t GetSize() const { return m_size; }
    // The nested snapshot of an object value, else null.
    const CIncrementalMemDataObject* GetNested() const { return m_object.get(); }

    // Reads: false, the outputs untouched, unless type and size match.
    bool GetObject(IDeSerialize& object) const;
    // "Bytes": a new char array (null for an empty block) and its size.
    bool GetData(void*& data, std::size_t& size) const;
    // As GetData; fails for a block that does not fit in an int.
    bool GetData32(void*& data, int& size) const;
    // "String": a new char array with the terminator, or null when none is stored.
    bool GetString(char*& text) const;
    bool GetDouble(double& value) const;
    bool GetFloat(float& value) const;
    bool GetInt64(std::int64_t& value) const;
    bool GetInt(int& value) const;
    bool GetBool(bool& value) const;
    // "Bytes" into the caller's buffer, with the IReadDataStream::ReadStringToBuffer rules.
    bool CopyData(void* buffer, std::size_t& size) const;

    // Serialises `object` into a new nested snapshot whose reference is the
    // reference buffer's nested snapshot (when it holds an object). The nested
    // snapshot is kept whatever the result; childUnchanged tells whether every
    // value written into it equalled the reference's. The Serialize result.
    bool SetObject(const ISerialize& object, const CIncrementalDataBuffer* reference, bool& childUnchanged);
    bool SetData(const void* data, std::size_t size);
    // A null text stores no data and size 0.
    bool SetString(const char* text);
    bool SetDouble(double value);
    bool SetFloat(float value);
    bool SetInt64(std::int64_t value);
    bool SetInt(int value);
    bool SetBool(bool value);
    // Takes a finished snapshot (a difference) as the object value, owned.
    void AttachObject(CIncrementalMemDataObject* object);

    // Same type and size, and equal bytes when both hold data (or neither does).
    // Object values are equal only when they are one and the same stored object.
    bool IsEqual(const CIncrementalDataBuffer& other) const;
    // Comparisons with a value about to be written ("0.0 == -0.0", NaN equals nothing).
    bool IsEqualData(const void* data, std::size_t size) const;
    bool IsEqualString(const char* text) const;
    bool IsEqualDouble(double value) const;
    bool IsEqualFloat(float value) const;
    bool IsEqualInt64(std::int64_t value) const;
    bool IsEqualInt(int value) const;
    bool IsEqualBool(bool value) const;

private:
    void ReleaseContent();
    void StoreBytes(EType type, const void* data, std::size_t size);
    template <typename T>
    bool GetScalar(EType type, T& value) const;
    template <typename T>
    bool IsEqualScalar(EType type, T value) const;

    std::uint64_t m_size = 0;
    EType m_type = EType::None;
    std::unique_ptr<unsigned char[]> m_bytes;
    std::unique_ptr<CIncrementalMemDataObject> m_object;
    const Core::IConstNamedAttributes* m_context = nullptr;
};

// The shared holder of one stored value; each data object whose table holds it
// owns one reference. Its events are notified whenever the count changes.
class CIncrementalDataEntry
{
public:
    explicit CIncrementalDataEntry(const Core::IConstNamedAttributes* context) : m_buffer(context) {}
    CIncrementalDataEntry(const CIncrementalDataEntry&) = delete;
    CIncrementalDataEntry& operator=(const CIncrementalDataEntry&) = delete;

    void AddRef();
    // The release that brings the count to 0 destroys the entry and its buffer.
    void Release();
    int GetRefCount() const { return m_count; }
    CIncrementalDataBuffer& GetBuffer() { return m_buffer; }
    const CIncrementalDataBuffer& GetBuffer() const { return m_buffer; }
    Core::IEventProvider& GetEvents() { return m_events; }

private:
    ~CIncrementalDataEntry() = default;

    Core::CEventProvider m_events;
    CIncrementalDataBuffer m_buffer;
    std::int32_t m_count = 1;
};

class CIncrementalMemDataObject : public virtual IReadWriteDataStream
{
public:
    // A snapshot written against `reference` (not owned, may be null); it starts
    // "unchanged" exactly when a reference is given.
    CIncrementalMemDataObject(const CIncrementalMemDataObject* reference, bool incremental,
                              const Core::IConstNamedAttributes* context);
    // An empty difference object: no reference, neither unchanged nor incremental.
    explicit CIncrementalMemDataObject(const Core::IConstNamedAttributes* context);
    CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
    CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;
    ~CIncrementalMemDataObject() override;

    // False for a null name.
    virtual bool HasValue(const char* name) const;
    // Releases every value; "unchanged" becomes false. Reference and incremental flag stay.
    virtual void Clear();
    // Releases the value of that name when present; true in every case.
    virtual bool RemoveValue(const char* name);

    // True while every value written so far equalled the reference's value of the same name.
    bool IsUnchanged() const { return m_unchanged; }
    void ResetUnchanged() { m_unchanged = m_reference != nullptr; }
    // "unchanged" becomes false.
    void SetReference(const CIncrementalMemDataObject* reference);
    const CIncrementalMemDataObject* GetReference() const { return m_reference; }
    // Fills the empty `difference` with what must be applied to this snapshot's
    // state to reach `to`: values that `to` adds or changes, nested objects as
    // differences of their own. Values that only this snapshot holds leave no
    // trace. The difference is partial unless it is complete (every value of
    // `to` differs).
    void ComputeDifference(const CIncrementalMemDataObject& to, CIncrementalMemDataObject& difference) const;

    int GetValueCount() const { return static_cast<int>(m_values.size()); }
    // The stored entry of a name, or null; shared entries are the same object.
    const CIncrementalDataEntry* GetEntry(const char* name) const;

    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const std::int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;

    // The incremental flag.
    bool IsPartial() const override { return m_incremental; }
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

    const Core::IConstNamedAttributes* GetContext() const override { return m_context; }

private:
    struct CNameHash
    {
        std::size_t operator()(const std::string& name) const;
    };
    using CTable = std::unordered_map<std::string, CIncrementalDataEntry*, CNameHash>;

    CIncrementalDataEntry* Find(const char* name) const;
    // Stores nothing for a null or empty name (the entry is released).
    void Insert(const char* name, CIncrementalDataEntry* entry);
    // The steps shared by the seven plain writes.
    template <typename IsEqual, typename Store>
    bool WriteValue(const char* name, IsEqual isEqual, Store store);

    const CIncrementalMemDataObject* m_reference = nullptr;
    CTable m_values;
    bool m_unchanged = false;
    bool m_incremental = false;
    const Core::IConstNamedAttributes* m_context = nullptr;
};

} // namespace Orvel::Serialization
