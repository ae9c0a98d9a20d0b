#pragma once

#include "serialization/DataStream.h"

namespace Orvel::Serialization
{

// A stream that holds nothing: every read and write answers false and stores
// nothing. Reading an object from it makes the object apply its rule for missing
// values (defaults on a complete stream, no change on a partial one).
class CEmptyDataObject : public virtual IReadWriteDataStream
{
public:
    // The context is not owned and must outlive the object.
    explicit CEmptyDataObject(bool partial = false, const Core::IConstNamedAttributes* context = nullptr);

    bool IsPartial() const override;
    const Core::IConstNamedAttributes* GetContext() const override;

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

    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const std::int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;

private:
    const bool m_partial;
    const Core::IConstNamedAttributes* const m_context;
};

} // namespace Orvel::Serialization
