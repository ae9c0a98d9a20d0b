#pragma once

// Values of custom properties: arbitrary serialisable values that the run-time
// registry re-creates by class identifier in the category of
// IDynamicPropertyValue. Values are deleted through IDynamicObject.

#include "core/objects/DynamicObject.h"
#include "core/objects/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Orvel::DataModel::Objects
{

class IDynamicPropertyValue : public virtual Runtime::IDynamicObject, public virtual Serialization::ITypeSerializable
{
public:
    // A new copy owned by the caller.
    virtual IDynamicPropertyValue* Clone() const = 0;
    virtual bool Equals(const IDynamicPropertyValue& other) const = 0;

    ~IDynamicPropertyValue() override = default;
};

// The value of a custom property that has none: it serialises to nothing and
// equals every other empty value (and nothing else). The default value of
// every custom property description.
class CEmptyDynamicPropertyValue : public virtual IDynamicPropertyValue
{
public:
    CEmptyDynamicPropertyValue() = default;
    CEmptyDynamicPropertyValue(const CEmptyDynamicPropertyValue&) = default;

    // The value itself (as CEmptyDynamicPropertyValue) for its class
    // identifier; null for any other identifier and for null.
    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    const char* GetTypeId() const override;

    IDynamicPropertyValue* Clone() const override;
    // True when the other answers the empty value's class identifier.
    bool Equals(const IDynamicPropertyValue& other) const override;
};

} // namespace Orvel::DataModel::Objects

ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IDynamicPropertyValue, "IDynamicPropertyValue",
                        Orvel::Runtime::kDynamicPropertyValueCategoryId);
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::CEmptyDynamicPropertyValue, "CEmptyDynamicPropertyValue",
                        "{161949FE-1A10-44e5-80F6-0B946CA65F5B}");
