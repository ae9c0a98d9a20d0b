#pragma once

// A read stream that answers partial over the values of a memory data object:
// the memory store is never partial itself.

#include "serialization/MemDataObject.h"

namespace Orvel::Serialization::Testing
{

class CPartialReadStream : public virtual IReadDataStream
{
public:
    explicit CPartialReadStream(const CMemDataObject& values) : m_values(values) {}

    bool IsPartial() const override { return true; }
    bool ReadObject(const char* name, IDeSerialize& object) const override { return m_values.ReadObject(name, object); }
    bool ReadData(const char* name, void*& data, std::size_t& size) const override { return m_values.ReadData(name, data, size); }
    bool ReadData32(const char* name, void*& data, int& size) const override { return m_values.ReadData32(name, data, size); }
    bool ReadString(const char* name, char*& text) const override { return m_values.ReadString(name, text); }
    bool ReadDouble(const char* name, double& value) const override { return m_values.ReadDouble(name, value); }
    bool ReadFloat(const char* name, float& value) const override { return m_values.ReadFloat(name, value); }
    bool ReadInt64(const char* name, std::int64_t& value) const override { return m_values.ReadInt64(name, value); }
    bool ReadInt(const char* name, int& value) const override { return m_values.ReadInt(name, value); }
    bool ReadBool(const char* name, bool& value) const override { return m_values.ReadBool(name, value); }
    bool ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const override
    {
        return m_values.ReadStringToBuffer(name, buffer, size);
    }
    const Core::IConstNamedAttributes* GetContext() const override { return m_values.GetContext(); }

private:
    const CMemDataObject& m_values;
};

} // namespace Orvel::Serialization::Testing
