#pragma once

// Descriptions of curves y = f(x): a parameter description per axis and a
// default curve. Without an explicit default curve, the default is a constant
// curve of the y axis's default, rebuilt after every axis change.
//
// A change of either axis (through SetXInfo/SetYInfo or the axis's own
// setters) fires the curve description's changed event once. Copies fire once.

#include "core/base/Command.h"
#include "datamodel/description/ParamInfo.h"

namespace Orvel::Math
{
class IFunction;
}

namespace Orvel::DataModel::Objects
{

class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() const = 0;
    // The explicit default curve, else a constant of the y axis's default.
    // Valid until the description next changes.
    virtual const Math::IFunction& GetDefaultCurve() const = 0;

    ~IConstCurveInfo() override = default;
};

class ICurveInfo : public virtual IConstCurveInfo, public virtual IObjectInfo
{
public:
    // Copies the description into the axis (IParamInfo::CopyFrom).
    virtual void SetXInfo(const IConstParamInfo& info) = 0;
    virtual void SetYInfo(const IConstParamInfo& info) = 0;
    // Stores a clone; later axis changes no longer affect the default curve.
    virtual void SetDefaultCurve(const Math::IFunction& curve) = 0;
    // Name, description, a clone of the metadata, both axes and a clone of the
    // other's GetDefaultCurve (so the copy has an explicit default); fires once.
    virtual void CopyFrom(const IConstCurveInfo& other) = 0;

    using IObjectInfo::CopyFrom;
    ~ICurveInfo() override = default;
};

class CCurveInfo : public CObjectInfo, public virtual ICurveInfo, public virtual IConstCurveInfo
{
public:
    // Both axes real with range and default 0; no default curve.
    explicit CCurveInfo(const char* name = nullptr, const char* description = nullptr);
    // Axes copied from x and y; a non-null default curve is cloned. No metadata.
    CCurveInfo(const char* name, const char* description, const IConstParamInfo& x, const IConstParamInfo& y,
               const Math::IFunction* defaultCurve);
    // The other's explicit default curve is cloned; its cached constant is not.
    CCurveInfo(const CCurveInfo& other);
    // A full copy through CopyFrom (fires once).
    CCurveInfo& operator=(const CCurveInfo& other);
    ~CCurveInfo() override;

    // Everything except the metadata; fires once.
    virtual void CopyFromKeepingUserData(const IConstCurveInfo& other);
    using CObjectInfo::CopyFromKeepingUserData;

    const IConstParamInfo& GetXInfo() const override { return m_x; }
    const IConstParamInfo& GetYInfo() const override { return m_y; }
    const Math::IFunction& GetDefaultCurve() const override;

    void SetXInfo(const IConstParamInfo& info) override;
    void SetYInfo(const IConstParamInfo& info) override;
    void SetDefaultCurve(const Math::IFunction& curve) override;
    void CopyFrom(const IConstCurveInfo& other) override;
    using CObjectInfo::CopyFrom;

private:
    void OnAxisChanged();
    void ConnectAxes();
    void DisconnectAxes();
    void CopyCurveSilently(const IConstCurveInfo& other);

    CParamInfo m_x;
    CParamInfo m_y;
    Core::TCommand<CCurveInfo> m_axisListener{this, &CCurveInfo::OnAxisChanged};
    Math::IFunction* m_defaultCurve = nullptr;
    mutable Math::IFunction* m_cachedConstant = nullptr;
};

} // namespace Orvel::DataModel::Objects
