#pragma once

// Data-stream attributes: one named entry of a stream seen as a one-value
// holder, so that a value serialiser (which writes through a holder and knows no
// names) can store its value in a stream under a name. Every holder operation
// becomes the stream operation of the same kind under the attribute's name, with
// the stream's result unchanged.
//
// Short-lived objects, built around one value-serialiser call: the stream is
// not owned and must outlive the attribute; the name is copied.

#include "core/strings/CharString.h"
#include "serialization/DataStream.h"

namespace Orvel::Serialization
{

class CReadDataStreamAttribute : public virtual IReadDataHolder
{
public:
    // A null name counts as the empty name.
    CReadDataStreamAttribute(const IReadDataStream& stream, const char* name);

    bool IsPartial() const override;
    // With an empty name the object reads itself directly from the stream;
    // otherwise it reads the child of that name.
    bool ReadObject(IDeSerialize& object) const override;
    bool ReadData(void*& data, std::size_t& size) const override;
    bool ReadData32(void*& data, int& size) const override;
    bool ReadString(char*& text) const override;
    bool ReadDouble(double& value) const override;
    bool ReadFloat(float& value) const override;
    bool ReadInt64(std::int64_t& value) const override;
    bool ReadInt(int& value) const override;
    bool ReadBool(bool& value) const override;
    const Core::IConstNamedAttributes* GetContext() const override;

private:
    const Core::CCharString m_name;
    const IReadDataStream* const m_stream;
};

class CWriteDataStreamAttribute : public virtual IWriteDataHolder
{
public:
    // A null name counts as the empty name.
    CWriteDataStreamAttribute(IWriteDataStream& stream, const char* name);

    // With an empty name the object's values join the stream's own (the object
    // serialises directly into the stream); otherwise it becomes a child.
    bool WriteObject(const ISerialize& object) override;
    bool WriteData(const void* data, std::size_t size) override;
    bool WriteString(const char* text) override;
    bool WriteDouble(const double& value) override;
    bool WriteFloat(const float& value) override;
    bool WriteInt64(const std::int64_t& value) override;
    bool WriteInt(const int& value) override;
    bool WriteBool(const bool& value) override;

private:
    const Core::CCharString m_name;
    IWriteDataStream* const m_stream;
};

} // namespace Orvel::Serialization
