/*
 * Holds a single typed value: nothing, a nested object, or a byte array whose meaning the type tag
 * gives. Writes replace the value and its type; reads and comparisons succeed only for the type
 * that is stored and never convert. Scalars, strings and blocks share one byte store, filled by
 * StoreBytes or AdoptBytes, while objects live in a separate nested data object. The buffer can
 * pass its value on to another holder, or save and load itself through a stream as a "type" name
 * and a "value".
 */
#include "serialization/DataBuffer.h"

#include <climits>
#include <cstring>

#include "core/objects/StaticFactory.h"
#include "serialization/MemDataObject.h"

ORVEL_REGISTER_CLASS(Orvel::Serialization::CDataBuffer);

namespace Orvel::Serialization
{

namespace
{

// Indexed by the numeric value of EType, so the order must follow the enum: index 3 is "Int32".
// The names are also what Serialize stores, so a renamed one no longer matches data saved earlier.
constexpr const char* kTypeNames[CDataBuffer::kTypeCount] = {
    "None", "Object", "Bool", "Int32", "Float32", "Float64", "String", "Bytes", "Int64",
};

// Exact, case-sensitive match. `type` is written only on success, which lets DeSerialize pass in a
// default.
bool ParseTypeName(const char* text, CDataBuffer::EType& type)
{
    if (text == nullptr)
        return false;
    for (std::int32_t code = 0; code < CDataBuffer::kTypeCount; ++code)
    {
        if (std::strcmp(text, kTypeNames[code]) == 0)
        {
            type = static_cast<CDataBuffer::EType>(code);
            return true;
        }
    }
    return false;
}

// A new char array holding a copy of `size` bytes; null for size 0.
char* CopyBytes(const char* bytes, std::uint64_t size)
{
    if (size == 0)
        return nullptr;
    char* copy = new char[size];
    std::memcpy(copy, bytes, size);
    return copy;
}

// Copying the bytes out avoids reading a char array through a pointer of another type, which the
// aliasing rules forbid.
template<class T>
T LoadValue(const char* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

// Null for a value outside the enum, which Serialize takes as a reason to fail.
const char* CDataBuffer::TypeName(EType type)
{
    const auto code = static_cast<std::int32_t>(type);
    return code >= 0 && code < kTypeCount ? kTypeNames[code] : nullptr;
}

CDataBuffer::CDataBuffer(const Core::IConstNamedAttributes* context) : m_context(context) {}

CDataBuffer::~CDataBuffer() = default;

// Every change of type passes through here, which keeps the rule that at most one of m_object and
// m_bytes is set.
void CDataBuffer::Clear()
{
    m_object.reset();
    m_bytes.reset();
    m_length = 0;
    m_type = EType::None;
}

void CDataBuffer::StoreBytes(EType type, const void* data, std::uint64_t size)
{
    // Same type and size: the array is reused, so rewriting a number allocates nothing. memmove,
    // since `data` may point into this very array.
    if (m_type == type && m_length == size && m_bytes != nullptr)
    {
        std::memmove(m_bytes.get(), data, size);
        return;
    }
    // The copy is made before AdoptBytes clears the old value, so `data` may still point into the
    // buffer's own bytes here.
    char* copy = CopyBytes(static_cast<const char*>(data), size);
    AdoptBytes(type, copy, size);
}

// Takes ownership of an array made with new char[]. Null with size 0 is valid and stands for a
// null string or an empty block, depending on the type.
void CDataBuffer::AdoptBytes(EType type, char* bytes, std::uint64_t size)
{
    std::unique_ptr<char[]> adopted(bytes);
    Clear();
    m_bytes = std::move(adopted);
    m_length = size;
    m_type = type;
}

// The gate for every scalar read and comparison: type, length and presence must all fit. A Float64
// needs exactly 8 bytes, for example.
const char* CDataBuffer::FixedWidthBytes(EType type, std::uint64_t size) const
{
    if (m_type != type || m_length != size || m_bytes == nullptr)
        return nullptr;
    return m_bytes.get();
}

CMemDataObject& CDataBuffer::ResetObject()
{
    // Created before the old value is cleared, so a failed allocation leaves the buffer unchanged.
    auto object = std::make_unique<CMemDataObject>(m_context);
    Clear();
    m_object = std::move(object);
    m_type = EType::Object;
    return *m_object;
}

// Own operations ------------------------------------------------------------------

bool CDataBuffer::ReadDataToBuffer(void* buffer, std::size_t& size) const
{
    if (m_type != EType::Bytes)
        return false;
    // A null buffer asks for the size only.
    if (buffer == nullptr)
    {
        size = m_length;
        return true;
    }
    // Too small a buffer gets nothing but the needed size: with 10 bytes stored and `size` 4,
    // `size` becomes 10 and the result is false.
    if (size < m_length)
    {
        size = m_length;
        return false;
    }
    // An empty block has no array, and memcpy must not be given a null pointer.
    if (m_length > 0)
        std::memcpy(buffer, m_bytes.get(), m_length);
    size = m_length;
    return true;
}

bool CDataBuffer::EqualsData(const void* data, std::size_t size) const
{
    if (m_type != EType::Bytes || m_length != size)
        return false;
    // Two empty blocks are equal whatever `data` is, null included.
    if (size == 0)
        return true;
    return data != nullptr && std::memcmp(m_bytes.get(), data, size) == 0;
}

bool CDataBuffer::EqualsString(const char* text) const
{
    if (m_type != EType::String)
        return false;
    // A null string has length 0, while "" has length 1 for its NUL. Null therefore equals only
    // null, and never "".
    if (m_length == 0 || text == nullptr)
        return m_length == 0 && text == nullptr;
    const std::size_t length = std::strlen(text);
    // The NUL is compared too: "abc" needs a stored length of 4.
    return m_length == length + 1 && std::memcmp(m_bytes.get(), text, length + 1) == 0;
}

bool CDataBuffer::EqualsDouble(const double& value) const
{
    const char* bytes = FixedWidthBytes(EType::Float64, sizeof(double));
    // Compares by value and not by bytes: 0.0 equals -0.0, and a NaN equals nothing, itself
    // included.
    return bytes != nullptr && LoadValue<double>(bytes) == value;
}

bool CDataBuffer::EqualsFloat(const float& value) const
{
    const char* bytes = FixedWidthBytes(EType::Float32, sizeof(float));
    // A stored Float64 does not match here even if its value is the same.
    return bytes != nullptr && LoadValue<float>(bytes) == value;
}

bool CDataBuffer::EqualsInt64(const std::int64_t& value) const
{
    const char* bytes = FixedWidthBytes(EType::Int64, sizeof(std::int64_t));
    return bytes != nullptr && LoadValue<std::int64_t>(bytes) == value;
}

bool CDataBuffer::EqualsInt(const int& value) const
{
    const char* bytes = FixedWidthBytes(EType::Int32, sizeof(std::int32_t));
    return bytes != nullptr && LoadValue<std::int32_t>(bytes) == value;
}

bool CDataBuffer::EqualsBool(const bool& value) const
{
    const char* bytes = FixedWidthBytes(EType::Bool, 1);
    // Any non-zero byte counts as true.
    return bytes != nullptr && (bytes[0] != 0) == value;
}

const char* CDataBuffer::GetTypeId() const
{
    return Runtime::TypeIdOf<CDataBuffer>();
}

// Hands the value to `target` through the write call of its own kind. False when the buffer is
// empty, when the stored length does not fit the type, or when the target refuses.
bool CDataBuffer::WriteTo(IWriteDataHolder& target) const
{
    switch (m_type)
    {
    case EType::Object:
        // The adapter presents the nested object as something that can be serialised, which is
        // what WriteObject accepts.
        return m_object != nullptr && target.WriteObject(CMemDataObjectWriter(*m_object));
    case EType::Bool:
    {
        bool value = false;
        return ReadBool(value) && target.WriteBool(value);
    }
    case EType::Int32:
    {
        int value = 0;
        return ReadInt(value) && target.WriteInt(value);
    }
    case EType::Float32:
    {
        float value = 0;
        return ReadFloat(value) && target.WriteFloat(value);
    }
    case EType::Float64:
    {
        double value = 0;
        return ReadDouble(value) && target.WriteDouble(value);
    }
    case EType::Int64:
    {
        std::int64_t value = 0;
        return ReadInt64(value) && target.WriteInt64(value);
    }
    case EType::String:
        // A null string has no array to write.
        return m_length > 0 && m_bytes[m_length - 1] == 0 && target.WriteString(m_bytes.get());
    case EType::Bytes:
        return target.WriteData(m_bytes.get(), m_length);
    case EType::None:
        break;
    }
    return false;
}

// IReadDataHolder --------------------------------------------------------------------

bool CDataBuffer::IsPartial() const
{
    return false;
}

bool CDataBuffer::ReadObject(IDeSerialize& object) const
{
    if (m_type != EType::Object || m_object == nullptr)
        return false;
    // The object loads itself from the nested data, and its own verdict is the result.
    return object.DeSerialize(*m_object);
}

bool CDataBuffer::ReadData(void*& data, std::size_t& size) const
{
    if (m_type != EType::Bytes)
        return false;
    // The caller receives its own new char[] copy and must release it with delete[]. An empty
    // block gives null and size 0, and still succeeds.
    data = CopyBytes(m_bytes.get(), m_length);
    size = m_length;
    return true;
}

bool CDataBuffer::ReadData32(void*& data, int& size) const
{
    // The size goes out as an int, so a block above INT_MAX is refused before anything is copied.
    if (m_type != EType::Bytes || m_length > static_cast<std::uint64_t>(INT_MAX))
        return false;
    data = CopyBytes(m_bytes.get(), m_length);
    size = static_cast<int>(m_length);
    return true;
}

bool CDataBuffer::ReadString(char*& text) const
{
    if (m_type != EType::String)
        return false;
    // A null string is a successful read that yields null, so callers have to test the pointer as
    // well as the result.
    if (m_length == 0)
    {
        text = nullptr;
        return true;
    }
    // Callers will treat the copy as a C string, so one without a closing NUL is not handed out.
    if (m_bytes[m_length - 1] != 0)
        return false;
    text = CopyBytes(m_bytes.get(), m_length);
    return true;
}

bool CDataBuffer::ReadDouble(double& value) const
{
    const char* bytes = FixedWidthBytes(EType::Float64, sizeof(double));
    if (bytes == nullptr)
        return false;
    value = LoadValue<double>(bytes);
    return true;
}

bool CDataBuffer::ReadFloat(float& value) const
{
    const char* bytes = FixedWidthBytes(EType::Float32, sizeof(float));
    if (bytes == nullptr)
        return false;
    value = LoadValue<float>(bytes);
    return true;
}

bool CDataBuffer::ReadInt64(std::int64_t& value) const
{
    const char* bytes = FixedWidthBytes(EType::Int64, sizeof(std::int64_t));
    if (bytes == nullptr)
        return false;
    value = LoadValue<std::int64_t>(bytes);
    return true;
}

bool CDataBuffer::ReadInt(int& value) const
{
    const char* bytes = FixedWidthBytes(EType::Int32, sizeof(std::int32_t));
    if (bytes == nullptr)
        return false;
    value = LoadValue<std::int32_t>(bytes);
    return true;
}

bool CDataBuffer::ReadBool(bool& value) const
{
    const char* bytes = FixedWidthBytes(EType::Bool, 1);
    if (bytes == nullptr)
        return false;
    value = bytes[0] != 0;
    return true;
}

const Core::IConstNamedAttributes* CDataBuffer::GetContext() const
{
    return m_context;
}

// IWriteDataHolder ---------------------------------------------------------------------

bool CDataBuffer::WriteObject(const ISerialize& object)
{
    // An existing nested object is written into rather than replaced; any other content is dropped
    // for a fresh one that carries this buffer's context.
    CMemDataObject& nested = (m_type == EType::Object && m_object != nullptr) ? *m_object : ResetObject();
    object.Serialize(nested);
    return true;
}

bool CDataBuffer::WriteData(const void* data, std::size_t size)
{
    // Null with size 0 is accepted as an empty block.
    if (data == nullptr && size > 0)
        return false;
    StoreBytes(EType::Bytes, data, size);
    return true;
}

bool CDataBuffer::WriteString(const char* text)
{
    // Null is stored as length 0 without an array, which sets it apart from "", stored as a single
    // NUL byte.
    if (text == nullptr)
        AdoptBytes(EType::String, nullptr, 0);
    else
        StoreBytes(EType::String, text, std::strlen(text) + 1);
    return true;
}

bool CDataBuffer::WriteDouble(const double& value)
{
    StoreBytes(EType::Float64, &value, sizeof value);
    return true;
}

bool CDataBuffer::WriteFloat(const float& value)
{
    StoreBytes(EType::Float32, &value, sizeof value);
    return true;
}

bool CDataBuffer::WriteInt64(const std::int64_t& value)
{
    StoreBytes(EType::Int64, &value, sizeof value);
    return true;
}

bool CDataBuffer::WriteInt(const int& value)
{
    // Brought to a fixed width first, because FixedWidthBytes expects exactly sizeof(std::int32_t)
    // on reading.
    const std::int32_t stored = value;
    StoreBytes(EType::Int32, &stored, sizeof stored);
    return true;
}

bool CDataBuffer::WriteBool(const bool& value)
{
    // Stored as one byte, 0 or 1, whatever the size of bool on the platform.
    const char stored = value ? 1 : 0;
    StoreBytes(EType::Bool, &stored, 1);
    return true;
}

// ISerializable --------------------------------------------------------------------------

bool CDataBuffer::Serialize(IWriteDataStream& out) const
{
    const char* typeName = TypeName(m_type);
    if (typeName == nullptr)
        return false;
    // The result is kept instead of returned at once, so the value is still written after a failed
    // type entry and both outcomes count in the end.
    const bool typeWritten = out.WriteString("type", typeName);
    switch (m_type)
    {
    case EType::None:
        return typeWritten;
    case EType::Object:
        if (m_object != nullptr)
            out.WriteObject("value", *m_object);
        return typeWritten;
    case EType::String:
        // A null string is written as empty text, so the stream does not tell it apart from "".
        if (m_length == 0)
            return out.WriteString("value", "") && typeWritten;
        if (m_bytes[m_length - 1] != 0)
            return false;
        return out.WriteString("value", m_bytes.get()) && typeWritten;
    case EType::Bytes:
        return out.WriteData("value", m_bytes.get(), m_length) && typeWritten;
    case EType::Bool:
    case EType::Int32:
    case EType::Float32:
    case EType::Float64:
    case EType::Int64:
        break;
    }
    // Numbers: through a holder over "value", which gives the stream write of the
    // value's own kind (and nothing for a length that does not fit the kind).
    class CValueWriter : public virtual IWriteDataHolder
    {
    public:
        explicit CValueWriter(IWriteDataStream& stream) : m_stream(stream) {}
        // Objects, blocks and strings are dealt with in the switch above, so only the scalar calls
        // below are reached.
        bool WriteObject(const ISerialize&) override { return false; }
        bool WriteData(const void*, std::size_t) override { return false; }
        bool WriteString(const char*) override { return false; }
        bool WriteDouble(const double& value) override { return m_stream.WriteDouble("value", value); }
        bool WriteFloat(const float& value) override { return m_stream.WriteFloat("value", value); }
        bool WriteInt64(const std::int64_t& value) override { return m_stream.WriteInt64("value", value); }
        bool WriteInt(const int& value) override { return m_stream.WriteInt("value", value); }
        bool WriteBool(const bool& value) override { return m_stream.WriteBool("value", value); }

    private:
        IWriteDataStream& m_stream;
    };
    CValueWriter valueWriter(out);
    // WriteTo reads the scalar by its type and calls the matching method: an Int32 ends in
    // WriteInt("value", ...).
    return WriteTo(valueWriter) && typeWritten;
}

// Loads type and value. A partial stream may leave out the type, which then stays as it is, and
// may leave out the value, which then survives if the type has not changed.
bool CDataBuffer::DeSerialize(const IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    EType type = m_type;
    char* typeName = nullptr;
    bool known = false;
    if (in.ReadString("type", typeName))
    {
        // The name is a new[] array owned here, and it is released whether or not it is known.
        known = ParseTypeName(typeName, type);
        delete[] typeName;
    }
    if (!known)
    {
        // A full stream without a known type fails before anything has been touched, so the old
        // value remains.
        if (!partial)
            return false;
        type = m_type;
    }

    // Noted before the switch, because the writes and ResetObject below change m_type and
    // m_object.
    const EType before = m_type;
    const bool hadObject = m_type == EType::Object && m_object != nullptr;
    bool read = false;
    switch (type)
    {
    case EType::None:
        Clear();
        return true;
    case EType::Bool:
    {
        bool value = false;
        read = in.ReadBool("value", value) && WriteBool(value);
        break;
    }
    case EType::Int32:
    {
        int value = 0;
        read = in.ReadInt("value", value) && WriteInt(value);
        break;
    }
    case EType::Float32:
    {
        float value = 0;
        read = in.ReadFloat("value", value) && WriteFloat(value);
        break;
    }
    case EType::Float64:
    {
        double value = 0;
        read = in.ReadDouble("value", value) && WriteDouble(value);
        break;
    }
    case EType::Int64:
    {
        std::int64_t value = 0;
        read = in.ReadInt64("value", value) && WriteInt64(value);
        break;
    }
    case EType::String:
    {
        char* text = nullptr;
        if (in.ReadString("value", text))
        {
            // The array from the stream is adopted, not copied. The length includes the NUL, or is
            // 0 for a null string.
            AdoptBytes(EType::String, text, text != nullptr ? std::strlen(text) + 1 : 0);
            read = true;
        }
        break;
    }
    case EType::Bytes:
    {
        void* data = nullptr;
        int size = 0;
        if (in.ReadData32("value", data, size))
        {
            char* bytes = static_cast<char*>(data);
            if (size > 0 && bytes != nullptr)
            {
                AdoptBytes(EType::Bytes, bytes, static_cast<std::uint64_t>(size));
                read = true;
            }
            else
            {
                // An empty block, or a store that answered a size it cannot back.
                delete[] bytes;
                // Only a size of exactly 0 is a valid empty block; a negative size, or a positive
                // one without data, counts as a failed read.
                read = size == 0;
                if (read)
                    AdoptBytes(EType::Bytes, nullptr, 0);
            }
        }
        break;
    }
    case EType::Object:
    {
        // An object already present is read into, so what a partial stream leaves out can keep its
        // value. Otherwise the read starts from a new object.
        CMemDataObject& nested = hadObject ? *m_object : ResetObject();
        read = in.ReadObject("value", nested);
        break;
    }
    }
    if (read)
        return true;
    // Decides what a failed read leaves behind. With an Int32 42 held, a partial stream naming
    // Int32 without a value keeps 42, while one naming Float32 empties the buffer. A new nested
    // object whose read failed is dropped too, since hadObject is false. The result is false in
    // each case.
    const bool keep = partial && before == type && (type != EType::Object || hadObject);
    if (!keep)
        Clear();
    return false;
}

} // namespace Orvel::Serialization
