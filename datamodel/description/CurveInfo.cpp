/*
 * Keeps a curve description consistent while its axes, default curve and cached constant change.
 * One listener on both axes turns their events into the description's own changed event and drops
 * the cache. Bulk copies detach that listener first, replace everything, attach it again and
 * notify once. The explicit default and the cached constant are both owned here.
 */
#include "datamodel/description/CurveInfo.h"

#include "math/functions/ConstantFunction.h"

namespace Orvel::DataModel::Objects
{

CCurveInfo::CCurveInfo(const char* name, const char* description) : CObjectInfo(name, description, nullptr)
{
    ConnectAxes();
}

CCurveInfo::CCurveInfo(const char* name, const char* description, const IConstParamInfo& x, const IConstParamInfo& y,
                       const Math::IFunction* defaultCurve)
    : CObjectInfo(name, description, nullptr),
      m_x(x),
      m_y(y),
      m_defaultCurve(defaultCurve != nullptr ? defaultCurve->Clone() : nullptr)
{
    ConnectAxes();
}

CCurveInfo::CCurveInfo(const CCurveInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstCurveInfo(), ICurveInfo(),
      CObjectInfo(other),
      m_x(other.m_x),
      m_y(other.m_y),
      m_defaultCurve(other.m_defaultCurve != nullptr ? other.m_defaultCurve->Clone() : nullptr)
{
    // The listener is not copied from the other description; this object's own one, bound to this,
    // is attached to the new axes.
    ConnectAxes();
}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
    // The cast selects the curve overload of CopyFrom, which also copies the axes and the default
    // curve.
    CopyFrom(static_cast<const IConstCurveInfo&>(other));
    return *this;
}

CCurveInfo::~CCurveInfo()
{
    delete m_cachedConstant;
    delete m_defaultCurve;
    DisconnectAxes();
}

const Math::IFunction& CCurveInfo::GetDefaultCurve() const
{
    if (m_defaultCurve != nullptr)
        return *m_defaultCurve;
    // Built on first request and kept until an axis or the default curve changes, so repeated
    // calls return the same object.
    if (m_cachedConstant == nullptr)
        m_cachedConstant = new Math::CConstantFunction(m_y.GetDefault());
    return *m_cachedConstant;
}

void CCurveInfo::SetXInfo(const IConstParamInfo& info)
{
    // No notification here: the axis's own event reaches OnAxisChanged, which sends it.
    m_x.CopyFrom(info);
}

void CCurveInfo::SetYInfo(const IConstParamInfo& info)
{
    m_y.CopyFrom(info);
}

void CCurveInfo::SetDefaultCurve(const Math::IFunction& curve)
{
    // Cloned before the deletes, since the argument may be the very curve GetDefaultCurve
    // returned.
    Math::IFunction* copy = curve.Clone();
    delete m_cachedConstant;
    m_cachedConstant = nullptr;
    delete m_defaultCurve;
    m_defaultCurve = copy;
    NotifyChanged();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo& other)
{
    // With the listener attached, the two axis copies could each fire while the description is
    // only half replaced.
    DisconnectAxes();
    const Runtime::IClonableNamedObjectsFactory* replaced = CopySilently(other);
    CopyCurveSilently(other);
    ConnectAxes();
    NotifyChanged();
    // Freed after the notification, so the replaced object still exists while listeners run.
    delete replaced;
}

void CCurveInfo::CopyFromKeepingUserData(const IConstCurveInfo& other)
{
    DisconnectAxes();
    CopyNameAndDescriptionSilently(other);
    CopyCurveSilently(other);
    ConnectAxes();
    NotifyChanged();
}

void CCurveInfo::CopyCurveSilently(const IConstCurveInfo& other)
{
    // The clone is taken first: the other's default may be this description's own.
    Math::IFunction* copy = other.GetDefaultCurve().Clone();
    m_x.CopyFrom(other.GetXInfo());
    m_y.CopyFrom(other.GetYInfo());
    delete m_cachedConstant;
    m_cachedConstant = nullptr;
    delete m_defaultCurve;
    m_defaultCurve = copy;
}

void CCurveInfo::OnAxisChanged()
{
    // The constant may hold the old y default; an explicit default curve is left as it is.
    delete m_cachedConstant;
    m_cachedConstant = nullptr;
    NotifyChanged();
}

void CCurveInfo::ConnectAxes()
{
    m_x.GetChangedEvent().Connect(&m_axisListener);
    m_y.GetChangedEvent().Connect(&m_axisListener);
}

void CCurveInfo::DisconnectAxes()
{
    m_x.GetChangedEvent().Disconnect(&m_axisListener);
    m_y.GetChangedEvent().Disconnect(&m_axisListener);
}

} // namespace Orvel::DataModel::Objects
