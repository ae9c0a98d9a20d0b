#include "serialization/DataStreamAttribute.h"

namespace Orvel::Serialization
{

CReadDataStreamAttribute::CReadDataStreamAttribute(const IReadDataStream& stream, const char* name)
    : m_name(name != nullptr ? name : ""), m_stream(&stream)
{
}

bool CReadDataStreamAttribute::IsPartial() const { return m_stream->IsPartial(); }

bool CReadDataStreamAttribute::ReadObject(IDeSerialize& object) const
{
    if (m_name.IsEmpty())
        return object.DeSerialize(*m_stream);
    return m_stream->ReadObject(m_name.GetString(), object);
}

bool CReadDataStreamAttribute::ReadData(void*& data, std::size_t& size) const
{
    return m_stream->ReadData(m_name.GetString(), data, size);
}

bool CReadDataStreamAttribute::ReadData32(void*& data, int& size) const
{
    return m_stream->ReadData32(m_name.GetString(), data, size);
}

bool CReadDataStreamAttribute::ReadString(char*& text) const { return m_stream->ReadString(m_name.GetString(), text); }
bool CReadDataStreamAttribute::ReadDouble(double& value) const { return m_stream->ReadDouble(m_name.GetString(), value); }
bool CReadDataStreamAttribute::ReadFloat(float& value) const { return m_stream->ReadFloat(m_name.GetString(), value); }
bool CReadDataStreamAttribute::ReadInt64(std::int64_t& value) const { return m_stream->ReadInt64(m_name.GetString(), value); }
bool CReadDataStreamAttribute::ReadInt(int& value) const { return m_stream->ReadInt(m_name.GetString(), value); }
bool CReadDataStreamAttribute::ReadBool(bool& value) const { return m_stream->ReadBool(m_name.GetString(), value); }
const Core::IConstNamedAttributes* CReadDataStreamAttribute::GetContext() const { return m_stream->GetContext(); }

CWriteDataStreamAttribute::CWriteDataStreamAttribute(IWriteDataStream& stream, const char* name)
    : m_name(name != nullptr ? name : ""), m_stream(&stream)
{
}

bool CWriteDataStreamAttribute::WriteObject(const ISerialize& object)
{
    if (m_name.IsEmpty())
        return object.Serialize(*m_stream);
    return m_stream->WriteObject(m_name.GetString(), object);
}

bool CWriteDataStreamAttribute::WriteData(const void* data, std::size_t size)
{
    return m_stream->WriteData(m_name.GetString(), data, size);
}

bool CWriteDataStreamAttribute::WriteString(const char* text) { return m_stream->WriteString(m_name.GetString(), text); }
bool CWriteDataStreamAttribute::WriteDouble(const double& value) { return m_stream->WriteDouble(m_name.GetString(), value); }
bool CWriteDataStreamAttribute::WriteFloat(const float& value) { return m_stream->WriteFloat(m_name.GetString(), value); }
bool CWriteDataStreamAttribute::WriteInt64(const std::int64_t& value) { return m_stream->WriteInt64(m_name.GetString(), value); }
bool CWriteDataStreamAttribute::WriteInt(const int& value) { return m_stream->WriteInt(m_name.GetString(), value); }
bool CWriteDataStreamAttribute::WriteBool(const bool& value) { return m_stream->WriteBool(m_name.GetString(), value); }

} // namespace Orvel::Serialization
