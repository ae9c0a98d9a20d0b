/*
 * Gives the empty value its behaviour: it holds no state, so serialising moves no bytes, cloning
 * is a plain construction, and equality comes down to whether the other object answers the same
 * class identifier.
 */
#include "datamodel/description/DynamicPropertyValue.h"

#include "core/objects/StaticFactory.h"

#include <cstring>

namespace Orvel::DataModel::Objects
{

namespace
{

bool IsEmptyValueId(const char* interfaceId)
{
    // Null is tested first because strcmp must not receive it.
    return interfaceId != nullptr && std::strcmp(interfaceId, Runtime::TypeIdOf<CEmptyDynamicPropertyValue>()) == 0;
}

} // namespace

const void* CEmptyDynamicPropertyValue::GetConstInterface(const char* interfaceId) const
{
    // The void pointer holds the CEmptyDynamicPropertyValue address; cast it back to that type,
    // not to a base, since virtual bases may sit at another address.
    return IsEmptyValueId(interfaceId) ? static_cast<const void*>(this) : nullptr;
}

void* CEmptyDynamicPropertyValue::GetInterface(const char* interfaceId)
{
    return IsEmptyValueId(interfaceId) ? static_cast<void*>(this) : nullptr;
}

bool CEmptyDynamicPropertyValue::Serialize(Serialization::IWriteDataStream& /*out*/) const
{
    return true;
}

bool CEmptyDynamicPropertyValue::DeSerialize(const Serialization::IReadDataStream& /*in*/)
{
    // Nothing is read, so the stream stays where it was.
    return true;
}

const char* CEmptyDynamicPropertyValue::GetTypeId() const
{
    return Runtime::TypeIdOf<CEmptyDynamicPropertyValue>();
}

IDynamicPropertyValue* CEmptyDynamicPropertyValue::Clone() const
{
    return new CEmptyDynamicPropertyValue();
}

bool CEmptyDynamicPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    return other.GetConstInterface(Runtime::TypeIdOf<CEmptyDynamicPropertyValue>()) != nullptr;
}

} // namespace Orvel::DataModel::Objects

ORVEL_REGISTER_CLASS(Orvel::DataModel::Objects::CEmptyDynamicPropertyValue,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);
