#pragma once

// Descriptions of string objects: the common description part and a default
// text. Every write fires the changed event once (text setters always fire),
// then deletes replaced metadata.

#include "datamodel/description/ObjectInfo.h"

namespace Orvel::DataModel::Objects
{

class IConstStringInfo : public virtual IConstObjectInfo
{
public:
    // Never null: "" when unset.
    virtual const char* GetDefault() const = 0;

    ~IConstStringInfo() override = default;
};

class IStringInfo : public virtual IConstStringInfo, public virtual IObjectInfo
{
public:
    // Copies the text (null clears it; the stored pointer itself keeps it). Always fires.
    virtual void SetDefault(const char* text) = 0;
    // Name, description, a clone of the metadata and the default text; fires once.
    virtual void CopyFrom(const IConstStringInfo& other) = 0;

    using IObjectInfo::CopyFrom;
    ~IStringInfo() override = default;
};

class CStringInfo : public CObjectInfo, public virtual IStringInfo, public virtual IConstStringInfo
{
public:
    explicit CStringInfo(const char* name = nullptr, const char* description = nullptr,
                         const char* defaultText = nullptr,
                         const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    CStringInfo(const CStringInfo& other);
    // A full copy through CopyFrom (fires once).
    CStringInfo& operator=(const CStringInfo& other);
    ~CStringInfo() override;

    const char* GetDefault() const override;
    void SetDefault(const char* text) override;
    void CopyFrom(const IConstStringInfo& other) override;
    using CObjectInfo::CopyFrom;
    // Everything except the metadata; fires once.
    void CopyFromKeepingUserData(const IConstStringInfo& other);
    using CObjectInfo::CopyFromKeepingUserData;

private:
    char* m_default = nullptr;
};

} // namespace Orvel::DataModel::Objects
