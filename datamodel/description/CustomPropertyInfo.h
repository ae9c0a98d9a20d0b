#pragma once

// Descriptions of custom properties: the common description part and a
// default value (never null; an empty value unless set). Every write fires the
// changed event once, then deletes replaced metadata.

#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/description/ObjectInfo.h"

namespace Orvel::DataModel::Objects
{

class IConstCustomPropertyInfo : public virtual IConstObjectInfo
{
public:
    virtual const IDynamicPropertyValue& GetDefaultValue() const = 0;

    ~IConstCustomPropertyInfo() override = default;
};

class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
    // The default value is an empty value; metadata is cloned.
    explicit CCustomPropertyInfo(const char* name = nullptr, const char* description = nullptr,
                                 const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    // Texts, a clone of the metadata and a clone of the default value.
    explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& other);
    CCustomPropertyInfo(const CCustomPropertyInfo& other);
    // A full copy through CopyFrom (fires once).
    CCustomPropertyInfo& operator=(const CCustomPropertyInfo& other);
    ~CCustomPropertyInfo() override;

    const IDynamicPropertyValue& GetDefaultValue() const override { return *m_defaultValue; }

    // Replaces the default value by a clone of `value`; always fires.
    void SetDefaultValue(const IDynamicPropertyValue& value);
    // Name, description, a clone of the metadata and of the default value; fires once.
    void CopyFrom(const IConstCustomPropertyInfo& other);
    using CObjectInfo::CopyFrom;
    // The same without the metadata.
    void CopyFromKeepingUserData(const IConstCustomPropertyInfo& other);
    using CObjectInfo::CopyFromKeepingUserData;

private:
    void ReplaceDefaultValue(const IDynamicPropertyValue& value);

    IDynamicPropertyValue* m_defaultValue;
};

} // namespace Orvel::DataModel::Objects
