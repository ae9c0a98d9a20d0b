#pragma once

// Descriptions of parameters: a double value with a value type, a range, a
// default, a unit, a converter between values and texts and a position mapper.
//
// Value types: 0 boolean and 3 trigger (snap to the minimum or the maximum),
// 1 integer (rounds half away from zero), 2 real and any other value
// (continuous). Minimum, maximum and default are stored as given: nothing
// orders or clamps them, and the default may lie outside the range.
//
// Write operations fire the changed event once after the change, then delete
// replaced metadata (datamodel/description/ObjectInfo.h). Numeric setters do nothing and
// fire nothing when the new value equals the old one, where a comparison
// involving a NaN counts as equal; text setters always fire.

#include "datamodel/description/ObjectInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/description/ParamValueToText.h"

namespace Orvel::DataModel::Objects
{

class IConstParamInfo : public virtual IConstObjectInfo
{
public:
    virtual int GetType() const = 0;
    // Never null: "" when unset.
    virtual const char* GetUnit() const = 0;
    virtual const IParamValueToText& GetValueToText() const = 0;
    // The active mapper.
    virtual const IParamPositionMapper& GetPositionMapper() const = 0;
    virtual double GetMin() const = 0;
    virtual double GetDefault() const = 0;
    virtual double GetMax() const = 0;

    ~IConstParamInfo() override = default;
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo, public virtual IConstObjectInfo
{
public:
    virtual void SetType(int type) = 0;
    // Copies the text (null clears it). Always fires.
    virtual void SetUnit(const char* unit) = 0;
    virtual void SetMin(double value) = 0;
    virtual void SetDefault(double value) = 0;
    virtual void SetMax(double value) = 0;
    // Installs the converter, deleting the previous one when owned and
    // different. Always fires; a null converter is ignored (no event).
    virtual void SetValueToText(IParamValueToText* converter, bool owned) = 0;
    // The same for the active mapper. An installed mapper does not follow later
    // changes of type or range; install a new CLinearPositionMapper to go back
    // to linear mapping.
    virtual void SetPositionMapper(IParamPositionMapper* mapper, bool owned) = 0;
    // Everything, with clones of the other's metadata, converter and mapper
    // (a description of the other that maps with its own range keeps doing so
    // with this one's range); fires once.
    virtual void CopyFrom(const IConstParamInfo& other) = 0;

    using IObjectInfo::CopyFrom;
    ~IParamInfo() override = default;
};

class CParamInfo : public CObjectInfo, public virtual IParamInfo, public virtual IConstParamInfo
{
public:
    // Converter and mapper are taken over and owned. A null converter gives
    // CParamValueToText with "%.0f" for types 0, 1 and 3 or "%.2f" otherwise,
    // and the template "{value}"; a null mapper gives the built-in linear
    // mapper, which follows every change of type and range. Metadata is cloned.
    // The default arguments give the empty description: real, range and default 0.
    explicit CParamInfo(int type = 2, double min = 0.0, double max = 0.0, double defaultValue = 0.0,
                        const char* name = nullptr, const char* unit = nullptr, const char* description = nullptr,
                        IParamValueToText* converter = nullptr, IParamPositionMapper* mapper = nullptr,
                        const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    // Clones of the other's metadata, converter and mapper, all owned; the unit
    // as read (unset becomes ""). When the other is a CParamInfo using its
    // built-in mapper, this description uses its own built-in mapper.
    explicit CParamInfo(const IConstParamInfo& other);
    // As above, with the stored texts (unset stays unset).
    CParamInfo(const CParamInfo& other);
    // A full copy through CopyFrom (fires once).
    CParamInfo& operator=(const CParamInfo& other);
    ~CParamInfo() override;

    // Everything except the metadata; fires once.
    virtual void CopyFromKeepingUserData(const IConstParamInfo& other);
    using CObjectInfo::CopyFromKeepingUserData;

    // True while the active mapper is the built-in one.
    bool UsesBuiltInMapper() const { return m_mapper.GetObject() == &m_builtInMapper; }

    int GetType() const override { return m_type; }
    const char* GetUnit() const override;
    const IParamValueToText& GetValueToText() const override { return *m_converter.GetObject(); }
    const IParamPositionMapper& GetPositionMapper() const override { return *m_mapper.GetObject(); }
    double GetMin() const override { return m_min; }
    double GetDefault() const override { return m_default; }
    double GetMax() const override { return m_max; }

    void SetType(int type) override;
    void SetUnit(const char* unit) override;
    void SetMin(double value) override;
    void SetDefault(double value) override;
    void SetMax(double value) override;
    void SetValueToText(IParamValueToText* converter, bool owned) override;
    void SetPositionMapper(IParamPositionMapper* mapper, bool owned) override;
    void CopyFrom(const IConstParamInfo& other) override;
    using CObjectInfo::CopyFrom;

private:
    // Everything but name, description and metadata, without firing.
    void CopyParamSilently(const IConstParamInfo& other);
    static IParamValueToText* CreateDefaultConverter(int type);

    int m_type;
    char* m_unit = nullptr;
    double m_min;
    double m_max;
    double m_default;
    CLinearPositionMapper m_builtInMapper;
    Core::TOwnership<IParamValueToText> m_converter{nullptr, false};
    Core::TOwnership<IParamPositionMapper> m_mapper{nullptr, false};
};

} // namespace Orvel::DataModel::Objects

ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstParamInfo, "IConstParamInfo",
                        "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}");
