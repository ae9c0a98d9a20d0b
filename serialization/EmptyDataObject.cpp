#include "serialization/EmptyDataObject.h"

namespace Orvel::Serialization
{

CEmptyDataObject::CEmptyDataObject(bool partial, const Core::IConstNamedAttributes* context)
    : m_partial(partial), m_context(context)
{
}

bool CEmptyDataObject::IsPartial() const { return m_partial; }
const Core::IConstNamedAttributes* CEmptyDataObject::GetContext() const { return m_context; }

bool CEmptyDataObject::ReadObject(const char*, IDeSerialize&) const { return false; }
bool CEmptyDataObject::ReadData(const char*, void*&, std::size_t&) const { return false; }
bool CEmptyDataObject::ReadData32(const char*, void*&, int&) const { return false; }
bool CEmptyDataObject::ReadString(const char*, char*&) const { return false; }
bool CEmptyDataObject::ReadDouble(const char*, double&) const { return false; }
bool CEmptyDataObject::ReadFloat(const char*, float&) const { return false; }
bool CEmptyDataObject::ReadInt64(const char*, std::int64_t&) const { return false; }
bool CEmptyDataObject::ReadInt(const char*, int&) const { return false; }
bool CEmptyDataObject::ReadBool(const char*, bool&) const { return false; }
bool CEmptyDataObject::ReadStringToBuffer(const char*, void*, std::size_t&) const { return false; }

bool CEmptyDataObject::WriteObject(const char*, const ISerialize&) { return false; }
bool CEmptyDataObject::WriteData(const char*, const void*, std::size_t) { return false; }
bool CEmptyDataObject::WriteString(const char*, const char*) { return false; }
bool CEmptyDataObject::WriteDouble(const char*, const double&) { return false; }
bool CEmptyDataObject::WriteFloat(const char*, const float&) { return false; }
bool CEmptyDataObject::WriteInt64(const char*, const std::int64_t&) { return false; }
bool CEmptyDataObject::WriteInt(const char*, const int&) { return false; }
bool CEmptyDataObject::WriteBool(const char*, const bool&) { return false; }

} // namespace Orvel::Serialization
