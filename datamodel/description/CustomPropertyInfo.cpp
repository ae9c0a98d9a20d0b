/*
 * Keeps an owned default value beside the texts and metadata of CObjectInfo. The copying methods
 * run the silent base steps first, then swap in a clone of the value, then notify once, so
 * listeners find both parts updated. Replaced metadata is deleted after the event, but the
 * replaced default value is already gone when listeners run.
 */
#include "datamodel/description/CustomPropertyInfo.h"

namespace Orvel::DataModel::Objects
{

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* description,
                                         const Runtime::IClonableNamedObjectsFactory* userData)
    : CObjectInfo(name, description, userData), m_defaultValue(new CEmptyDynamicPropertyValue())
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), m_defaultValue(other.GetDefaultValue().Clone())
{
}

// Passing the concrete type to CObjectInfo keeps an unset text null, where the interface
// constructor above stores "".
CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstCustomPropertyInfo(),
      CObjectInfo(other),
      m_defaultValue(other.GetDefaultValue().Clone())
{
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const CCustomPropertyInfo& other)
{
    CopyFrom(static_cast<const IConstCustomPropertyInfo&>(other));
    return *this;
}

CCustomPropertyInfo::~CCustomPropertyInfo()
{
    delete m_defaultValue;
}

void CCustomPropertyInfo::SetDefaultValue(const IDynamicPropertyValue& value)
{
    ReplaceDefaultValue(value);
    NotifyChanged();
}

void CCustomPropertyInfo::CopyFrom(const IConstCustomPropertyInfo& other)
{
    // Held until after NotifyChanged, since listeners may still use the old metadata; dropping
    // this pointer would leak it.
    const Runtime::IClonableNamedObjectsFactory* replaced = CopySilently(other);
    ReplaceDefaultValue(other.GetDefaultValue());
    NotifyChanged();
    delete replaced;
}

void CCustomPropertyInfo::CopyFromKeepingUserData(const IConstCustomPropertyInfo& other)
{
    CopyNameAndDescriptionSilently(other);
    ReplaceDefaultValue(other.GetDefaultValue());
    NotifyChanged();
}

void CCustomPropertyInfo::ReplaceDefaultValue(const IDynamicPropertyValue& value)
{
    // Cloned before the old value goes: `value` may be the current default itself.
    IDynamicPropertyValue* copy = value.Clone();
    delete m_defaultValue;
    m_defaultValue = copy;
}

} // namespace Orvel::DataModel::Objects
