#pragma once

// The serialisation model: objects write themselves as a tree of named, typed
// values into a stream and read themselves back from one. An object never knows
// which store is behind the stream (memory, XML ...).
//
// Value kinds: object (a nested tree), data (a byte block, possibly empty),
// string (zero-terminated UTF-8), double, float, int64, int and bool. Under one
// name a stream holds exactly one value; writing a name that is present replaces
// the old value, whatever its kind. Names are zero-terminated texts compared
// byte for byte.
//
// Ownership of read results: ReadString, ReadData and ReadData32 hand out a new
// array allocated with `new char[]`; the caller frees it with
// `delete[] static_cast<char*>(p)`. Write operations copy what they are given.
// Every store allocates these arrays as char arrays, so a block read from one
// store may be handed to another that takes it over.
//
// Read operations leave their out-arguments untouched when they fail. A null
// name is never found and never stored.
//
// Context: a stream may carry named attributes that tell the objects why they
// are written or read ("ApplicativeContext" = "Init", "Preset" or "Undo"). It is
// given to the store when the store is built, is not owned by the stream, and
// is handed on unchanged to every nested object. Null when there is none.
//
// Partial streams: a partial read stream may lack any value, and readers then
// keep their current state for what is missing without reporting failure. On a
// complete stream a missing value is an error for the reader.
//
// No lock anywhere: a stream and the objects written to it belong to one thread
// at a time.

#include <cstddef>
#include <cstdint>

#include "core/objects/TypeInfo.h"

namespace Orvel::Core
{
class IConstNamedAttributes;
}

namespace Orvel::Serialization
{

class IWriteDataStream;
class IReadDataStream;
class IWriteDataHolder;
class IReadDataHolder;

// Object side -------------------------------------------------------------------

class ISerialize
{
public:
    // Writes the object's named values into `out`.
    virtual bool Serialize(IWriteDataStream& out) const = 0;

    virtual ~ISerialize() = default;
};

class IDeSerialize
{
public:
    // Reads the object's values back; false when a value that the object requires
    // is missing or unreadable.
    virtual bool DeSerialize(const IReadDataStream& in) = 0;

    virtual ~IDeSerialize() = default;
};

class ISerializable : public virtual IDeSerialize, public virtual ISerialize
{
public:
    ~ISerializable() override = default;
};

// An object that the run-time registry can re-create from its class identifier.
class ITypeSerializable : public virtual ISerializable
{
public:
    // The class identifier written with the object: a GUID text in braces, one
    // static text per class (never freed by the caller). Null for an object that
    // cannot be re-created.
    virtual const char* GetTypeId() const = 0;

    ~ITypeSerializable() override = default;
};

// Named stream side ---------------------------------------------------------------

class IWriteDataStream
{
public:
    // Writes `object` as a nested tree under `name`. The XML store answers the
    // object's Serialize result; the memory store answers true once the child exists.
    virtual bool WriteObject(const char* name, const ISerialize& object) = 0;
    // `size` bytes of `data` (copied); size 0 stores an empty block.
    virtual bool WriteData(const char* name, const void* data, std::size_t size) = 0;
    // A null text is stored as a null string where the store can tell it apart.
    virtual bool WriteString(const char* name, const char* text) = 0;
    virtual bool WriteDouble(const char* name, const double& value) = 0;
    virtual bool WriteFloat(const char* name, const float& value) = 0;
    virtual bool WriteInt64(const char* name, const std::int64_t& value) = 0;
    virtual bool WriteInt(const char* name, const int& value) = 0;
    virtual bool WriteBool(const char* name, const bool& value) = 0;
    // Not owned; null when the stream has no context.
    virtual const Core::IConstNamedAttributes* GetContext() const = 0;

    virtual ~IWriteDataStream() = default;
};

class IReadDataStream
{
public:
    virtual bool IsPartial() const = 0;
    // The object's DeSerialize result on the child; false when the name is missing
    // or holds no object (the object is then not called).
    virtual bool ReadObject(const char* name, IDeSerialize& object) const = 0;
    // A new char array (see the ownership rule above) and its size; an empty block
    // gives null and 0.
    virtual bool ReadData(const char* name, void*& data, std::size_t& size) const = 0;
    // As ReadData with a 32-bit size; fails for a block that does not fit in an int.
    virtual bool ReadData32(const char* name, void*& data, int& size) const = 0;
    // A new char array holding the text and its terminator; null for a null string.
    virtual bool ReadString(const char* name, char*& text) const = 0;
    virtual bool ReadDouble(const char* name, double& value) const = 0;
    virtual bool ReadFloat(const char* name, float& value) const = 0;
    virtual bool ReadInt64(const char* name, std::int64_t& value) const = 0;
    virtual bool ReadInt(const char* name, int& value) const = 0;
    virtual bool ReadBool(const char* name, bool& value) const = 0;
    // Copies a data value into the caller's buffer. Null buffer: sets `size` to the
    // block's length, true. `size` smaller than the block: sets `size` to the
    // needed length, false. Otherwise copies, sets `size` to the length, true; an
    // empty block gives 0 and true. Any other kind gives false.
    virtual bool ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const = 0;
    // Not owned; null when the stream has no context.
    virtual const Core::IConstNamedAttributes* GetContext() const = 0;

    virtual ~IReadDataStream() = default;
};

// What the stores implement.
class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
    ~IReadWriteDataStream() override = default;
};

// Unnamed one-value side ------------------------------------------------------------
// The same operations without a name: they address one value cell. Results,
// ownership and failure rules are those of the named operations.

class IWriteDataHolder
{
public:
    virtual bool WriteObject(const ISerialize& object) = 0;
    virtual bool WriteData(const void* data, std::size_t size) = 0;
    virtual bool WriteString(const char* text) = 0;
    virtual bool WriteDouble(const double& value) = 0;
    virtual bool WriteFloat(const float& value) = 0;
    virtual bool WriteInt64(const std::int64_t& value) = 0;
    virtual bool WriteInt(const int& value) = 0;
    virtual bool WriteBool(const bool& value) = 0;

    virtual ~IWriteDataHolder() = default;
};

class IReadDataHolder
{
public:
    virtual bool IsPartial() const = 0;
    virtual bool ReadObject(IDeSerialize& object) const = 0;
    // New char arrays, as the named reads.
    virtual bool ReadData(void*& data, std::size_t& size) const = 0;
    virtual bool ReadData32(void*& data, int& size) const = 0;
    virtual bool ReadString(char*& text) const = 0;
    virtual bool ReadDouble(double& value) const = 0;
    virtual bool ReadFloat(float& value) const = 0;
    virtual bool ReadInt64(std::int64_t& value) const = 0;
    virtual bool ReadInt(int& value) const = 0;
    virtual bool ReadBool(bool& value) const = 0;
    // Not owned; null when there is none.
    virtual const Core::IConstNamedAttributes* GetContext() const = 0;

    virtual ~IReadDataHolder() = default;
};

class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder
{
public:
    ~IReadWriteDataHolder() override = default;
};

// Single values: the value of a model object. Whoever stores it chooses the name.

class IValueSerialize
{
public:
    virtual bool Serialize(IWriteDataHolder& out) const = 0;

    virtual ~IValueSerialize() = default;
};

class IValueDeSerialize
{
public:
    virtual bool DeSerialize(const IReadDataHolder& in) = 0;

    virtual ~IValueDeSerialize() = default;
};

class IValueSerializable : public virtual IValueDeSerialize, public virtual IValueSerialize
{
public:
    ~IValueSerializable() override = default;
};

} // namespace Orvel::Serialization

ORVEL_DECLARE_TYPE_INFO(Orvel::Serialization::IValueSerialize, "IValueSerialize",
                        "{953AB8FA-6848-432F-8E73-D4F694BF659F}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Serialization::IValueDeSerialize, "IValueDeSerialize",
                        "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Serialization::IValueSerializable, "IValueSerializable",
                        "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}");
