#include "datamodel/description/SurfaceInfo.h"

#include "math/functions/ConstantFunction.h"

namespace Orvel::DataModel::Objects
{

CSurfaceInfo::CSurfaceInfo(const char* name, const char* description) : CObjectInfo(name, description, nullptr)
{
    ConnectAxes();
}

CSurfaceInfo::CSurfaceInfo(const IConstSurfaceInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      m_x(other.GetXInfo()),
      m_y(other.GetYInfo()),
      m_z(other.GetZInfo()),
      m_defaultSurface(other.GetDefaultSurface().Clone())
{
    ConnectAxes();
}

CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstSurfaceInfo(), ISurfaceInfo(),
      CObjectInfo(other),
      m_x(other.m_x),
      m_y(other.m_y),
      m_z(other.m_z),
      m_defaultSurface(other.m_defaultSurface != nullptr ? other.m_defaultSurface->Clone() : nullptr)
{
    ConnectAxes();
}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
    CopyFrom(static_cast<const IConstSurfaceInfo&>(other));
    return *this;
}

CSurfaceInfo::~CSurfaceInfo()
{
    delete m_cachedConstant;
    delete m_defaultSurface;
    DisconnectAxes();
}

const Math::IBinaryFunction& CSurfaceInfo::GetDefaultSurface() const
{
    if (m_defaultSurface != nullptr)
        return *m_defaultSurface;
    if (m_cachedConstant == nullptr)
        m_cachedConstant = new Math::CConstantBinaryFunction(m_z.GetDefault());
    return *m_cachedConstant;
}

void CSurfaceInfo::SetXInfo(const IConstParamInfo& info)
{
    m_x.CopyFrom(info);
}

void CSurfaceInfo::SetYInfo(const IConstParamInfo& info)
{
    m_y.CopyFrom(info);
}

void CSurfaceInfo::SetZInfo(const IConstParamInfo& info)
{
    m_z.CopyFrom(info);
}

void CSurfaceInfo::SetDefaultSurface(const Math::IBinaryFunction& surface)
{
    Math::IBinaryFunction* copy = surface.Clone();
    delete m_cachedConstant;
    m_cachedConstant = nullptr;
    delete m_defaultSurface;
    m_defaultSurface = copy;
    NotifyChanged();
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo& other)
{
    DisconnectAxes();
    const Runtime::IClonableNamedObjectsFactory* replaced = CopySilently(other);
    CopySurfaceSilently(other);
    ConnectAxes();
    NotifyChanged();
    delete replaced;
}

void CSurfaceInfo::CopyFromKeepingUserData(const IConstSurfaceInfo& other)
{
    DisconnectAxes();
    CopyNameAndDescriptionSilently(other);
    CopySurfaceSilently(other);
    ConnectAxes();
    NotifyChanged();
}

void CSurfaceInfo::CopySurfaceSilently(const IConstSurfaceInfo& other)
{
    // The clone is taken first: the other's default may be this description's own.
    Math::IBinaryFunction* copy = other.GetDefaultSurface().Clone();
    m_x.CopyFrom(other.GetXInfo());
    m_y.CopyFrom(other.GetYInfo());
    m_z.CopyFrom(other.GetZInfo());
    delete m_cachedConstant;
    m_cachedConstant = nullptr;
    delete m_defaultSurface;
    m_defaultSurface = copy;
}

void CSurfaceInfo::OnAxisChanged()
{
    delete m_cachedConstant;
    m_cachedConstant = nullptr;
    NotifyChanged();
}

void CSurfaceInfo::ConnectAxes()
{
    m_x.GetChangedEvent().Connect(&m_axisListener);
    m_y.GetChangedEvent().Connect(&m_axisListener);
    m_z.GetChangedEvent().Connect(&m_axisListener);
}

void CSurfaceInfo::DisconnectAxes()
{
    m_x.GetChangedEvent().Disconnect(&m_axisListener);
    m_y.GetChangedEvent().Disconnect(&m_axisListener);
    m_z.GetChangedEvent().Disconnect(&m_axisListener);
}

} // namespace Orvel::DataModel::Objects
