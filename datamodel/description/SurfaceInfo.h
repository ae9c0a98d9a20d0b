#pragma once

// Descriptions of surfaces z = f(x, y): a parameter description per axis and
// a default surface. Without an explicit default surface, the default is a
// constant surface of the z axis's default, rebuilt after every axis change.
//
// A change of any axis (through the setters or the axis's own setters) fires
// the surface description's changed event once. Copies fire once.

#include "core/base/Command.h"
#include "datamodel/description/ParamInfo.h"

namespace Orvel::Math
{
class IBinaryFunction;
}

namespace Orvel::DataModel::Objects
{

class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() const = 0;
    virtual const IConstParamInfo& GetZInfo() const = 0;
    // The explicit default surface, else a constant of the z axis's default.
    // Valid until the description next changes.
    virtual const Math::IBinaryFunction& GetDefaultSurface() const = 0;

    ~IConstSurfaceInfo() override = default;
};

class ISurfaceInfo : public virtual IConstSurfaceInfo, public virtual IObjectInfo
{
public:
    // Copies the description into the axis (IParamInfo::CopyFrom).
    virtual void SetXInfo(const IConstParamInfo& info) = 0;
    virtual void SetYInfo(const IConstParamInfo& info) = 0;
    virtual void SetZInfo(const IConstParamInfo& info) = 0;
    // Stores a clone; later axis changes no longer affect the default surface.
    virtual void SetDefaultSurface(const Math::IBinaryFunction& surface) = 0;
    // Name, description, a clone of the metadata, the axes and a clone of the
    // other's GetDefaultSurface (so the copy has an explicit default); fires once.
    virtual void CopyFrom(const IConstSurfaceInfo& other) = 0;

    using IObjectInfo::CopyFrom;
    ~ISurfaceInfo() override = default;
};

class CSurfaceInfo : public CObjectInfo, public virtual ISurfaceInfo, public virtual IConstSurfaceInfo
{
public:
    // Three real axes with range and default 0; no default surface.
    explicit CSurfaceInfo(const char* name = nullptr, const char* description = nullptr);
    // Texts and a clone of the metadata, the axes, and a clone of the other's
    // GetDefaultSurface as explicit default.
    explicit CSurfaceInfo(const IConstSurfaceInfo& other);
    // The other's explicit default surface is cloned; its cached constant is not.
    CSurfaceInfo(const CSurfaceInfo& other);
    // A full copy through CopyFrom (fires once).
    CSurfaceInfo& operator=(const CSurfaceInfo& other);
    ~CSurfaceInfo() override;

    // Everything except the metadata; fires once.
    virtual void CopyFromKeepingUserData(const IConstSurfaceInfo& other);
    using CObjectInfo::CopyFromKeepingUserData;

    const IConstParamInfo& GetXInfo() const override { return m_x; }
    const IConstParamInfo& GetYInfo() const override { return m_y; }
    const IConstParamInfo& GetZInfo() const override { return m_z; }
    const Math::IBinaryFunction& GetDefaultSurface() const override;

    void SetXInfo(const IConstParamInfo& info) override;
    void SetYInfo(const IConstParamInfo& info) override;
    void SetZInfo(const IConstParamInfo& info) override;
    void SetDefaultSurface(const Math::IBinaryFunction& surface) override;
    void CopyFrom(const IConstSurfaceInfo& other) override;
    using CObjectInfo::CopyFrom;

private:
    void OnAxisChanged();
    void ConnectAxes();
    void DisconnectAxes();
    void CopySurfaceSilently(const IConstSurfaceInfo& other);

    CParamInfo m_x;
    CParamInfo m_y;
    CParamInfo m_z;
    Core::TCommand<CSurfaceInfo> m_axisListener{this, &CSurfaceInfo::OnAxisChanged};
    Math::IBinaryFunction* m_defaultSurface = nullptr;
    mutable Math::IBinaryFunction* m_cachedConstant = nullptr;
};

} // namespace Orvel::DataModel::Objects
