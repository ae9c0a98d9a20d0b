#include "serialization/TypeSerializer.h"

#include <cstring>
#include <memory>

#include "core/strings/TextEncoding.h"

namespace Orvel::Serialization
{

std::string MakeTypeContentName(const char* typeId)
{
    std::string plain("content");
    if (typeId != nullptr)
        plain += typeId;
    const std::unique_ptr<char[]> encoded(Core::Base64EncodeNameSafe(plain.data(), plain.size()));
    return std::string(encoded != nullptr ? encoded.get() : "");
}

bool ReadTypeContent(const IReadDataStream& in, const char* typeId, IDeSerialize& object)
{
    if (in.ReadObject(MakeTypeContentName(typeId).c_str(), object))
        return true;
    return in.ReadObject("content", object);
}

bool CTypeSerializer::Serialize(IWriteDataStream& out) const
{
    if (!out.WriteBool("isNull", m_object == nullptr))
        return false;
    if (m_object == nullptr)
        return true;
    const char* typeId = m_object->GetTypeId();
    if (typeId == nullptr)
        return true;
    if (!out.WriteString("type", typeId))
        return false;
    return out.WriteObject(MakeTypeContentName(typeId).c_str(), *m_object);
}

bool CTypeDeSerializerTester::DeSerialize(const IReadDataStream& in)
{
    m_partial = in.IsPartial();
    m_probed = true;
    if (m_partial)
    {
        bool isNull = false;
        m_hasIsNull = in.ReadBool("isNull", isNull);
        char* typeId = nullptr;
        m_hasType = in.ReadString("type", typeId);
        delete[] typeId;
    }
    return true;
}

} // namespace Orvel::Serialization
