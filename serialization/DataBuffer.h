#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/objects/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Orvel::Serialization
{

class CMemDataObject;

// One typed value: the value cell of the in-memory data object, and a one-value
// holder of its own. Numbers are stored in machine byte order. The buffer never
// converts between kinds: each read answers only for its own kind, and a
// numeric or boolean value whose stored length does not match its kind (as a
// malformed flat input can leave it) reads as absent.
//
// Written to another stream (ISerialize) a buffer is the pair "type" (the kind's
// name: "None", "Object", "Bool", "Int32", "Float32", "Float64", "String",
// "Bytes", "Int64") and "value".
//
// The registry creates empty buffers under the class and category identifier
// "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}". A buffer belongs to one thread at a time.
class CDataBuffer : public virtual IReadWriteDataHolder, public virtual ISerializable
{
public:
    // The codes are those of the flat form; see TypeName for the stored names.
    enum class EType : std::int32_t
    {
        None = 0,
        Object = 1,
        Bool = 2,
        Int32 = 3,
        Float32 = 4,
        Float64 = 5,
        String = 6,
        Bytes = 7,
        Int64 = 8,
    };
    static constexpr std::int32_t kTypeCount = 9;

    // "None" ... "Int64"; null for a code outside 0..8.
    static const char* TypeName(EType type);

    // An empty None buffer. The context is not owned; it is answered by GetContext
    // and handed to the nested object of an Object value.
    explicit CDataBuffer(const Core::IConstNamedAttributes* context = nullptr);
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;
    ~CDataBuffer() override;

    EType GetType() const { return m_type; }
    // Bytes of the stored value: 0 for None and Object, the text with its
    // terminator for a String (0 for a null string).
    std::uint64_t GetLength() const { return m_length; }

    // Deletes the value: None, length 0.
    void Clear();

    // Bytes only (else false). Null buffer: size = length, true. `size` below the
    // length: size = length, false. Otherwise copies, size = length, true.
    virtual bool ReadDataToBuffer(void* buffer, std::size_t& size) const;
    // Bytes only: equal sizes and bytes (an empty value equals any block of size 0).
    virtual bool EqualsData(const void* data, std::size_t size) const;
    // String only: a null string equals only a null text.
    virtual bool EqualsString(const char* text) const;
    // Each answers only for its own kind with a matching length.
    virtual bool EqualsDouble(const double& value) const;
    virtual bool EqualsFloat(const float& value) const;
    virtual bool EqualsInt64(const std::int64_t& value) const;
    virtual bool EqualsInt(const int& value) const;
    virtual bool EqualsBool(const bool& value) const;
    // "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}".
    virtual const char* GetTypeId() const;
    // Writes the value into `target` with the write of its kind and answers the
    // target's result; false (nothing written) for None, an Object without nested
    // object, a null string, and a length that does not match the kind.
    virtual bool WriteTo(IWriteDataHolder& target) const;

    // IReadDataHolder: no conversion; a failed read leaves its outputs untouched.
    bool IsPartial() const override;
    // The object's DeSerialize over the nested object; false when there is none.
    bool ReadObject(IDeSerialize& object) const override;
    bool ReadData(void*& data, std::size_t& size) const override;
    bool ReadData32(void*& data, int& size) const override;
    // A String whose stored bytes do not end with a terminator reads as absent.
    bool ReadString(char*& text) const override;
    bool ReadDouble(double& value) const override;
    bool ReadFloat(float& value) const override;
    bool ReadInt64(std::int64_t& value) const override;
    bool ReadInt(int& value) const override;
    bool ReadBool(bool& value) const override;
    const Core::IConstNamedAttributes* GetContext() const override;

    // IWriteDataHolder: each write replaces the value, whatever its kind, and
    // answers true, except WriteData with null data and a non-zero size (false,
    // value unchanged).
    // An Object value already present takes the object's values over its own
    // (values the object does not write again stay); otherwise a new nested
    // object is made. The object's own Serialize result does not change the answer.
    bool WriteObject(const ISerialize& object) override;
    bool WriteData(const void* data, std::size_t size) override;
    // A null text stores a null string.
    bool WriteString(const char* text) override;
    bool WriteDouble(const double& value) override;
    bool WriteFloat(const float& value) override;
    bool WriteInt64(const std::int64_t& value) override;
    bool WriteInt(const int& value) override;
    bool WriteBool(const bool& value) override;

    // "type" and "value"; a null string is written as "". False for a length that
    // does not match the kind ("type" is written, "value" is not).
    bool Serialize(IWriteDataStream& out) const override;
    // Reads "type" and "value". A missing or unknown "type" (names are matched
    // exactly) fails on a complete stream with the buffer unchanged and keeps the
    // current kind on a partial one. A missing or unreadable "value" clears the
    // buffer and fails, except that a partial stream keeps a value of the same kind.
    bool DeSerialize(const IReadDataStream& in) override;

private:
    friend class CMemDataObject;  // reads and writes the flat form of the value

    // Stores `size` bytes as the value of `type`, reusing the array when the kind
    // and the length are unchanged.
    void StoreBytes(EType type, const void* data, std::uint64_t size);
    // Takes over `bytes` (new char[size], or null for size 0).
    void AdoptBytes(EType type, char* bytes, std::uint64_t size);
    // The stored bytes when the value is of `type` and exactly `size` long.
    const char* FixedWidthBytes(EType type, std::uint64_t size) const;
    // Makes the value an Object with a new empty nested object.
    CMemDataObject& ResetObject();

    EType m_type = EType::None;
    std::uint64_t m_length = 0;
    std::unique_ptr<char[]> m_bytes;
    std::unique_ptr<CMemDataObject> m_object;
    const Core::IConstNamedAttributes* const m_context;
};

} // namespace Orvel::Serialization

ORVEL_DECLARE_TYPE_INFO(Orvel::Serialization::CDataBuffer, "CDataBuffer", "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}");
