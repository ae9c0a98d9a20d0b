#include "datamodel/description/ParamInfo.h"

#include "core/strings/StringFunctions.h"

namespace Orvel::DataModel::Objects
{

namespace
{

// Numeric setters treat a comparison involving a NaN as equal.
bool SameNumber(double a, double b)
{
    return !(a < b) && !(a > b);
}

// The other's active mapper for a copy: an owned clone, whether the other maps
// with its built-in mapper or an installed one, so that the copy keeps the
// other's mapping through its own later SetMin, SetMax or SetType.
IParamPositionMapper* CopyOfMapper(const IConstParamInfo& other)
{
    return other.GetPositionMapper().Clone();
}

} // namespace

CParamInfo::CParamInfo(int type, double min, double max, double defaultValue, const char* name, const char* unit,
                       const char* description, IParamValueToText* converter, IParamPositionMapper* mapper,
                       const Runtime::IClonableNamedObjectsFactory* userData)
    : CObjectInfo(name, description, userData),
      m_type(type),
      m_unit(Core::DuplicateString(unit)),
      m_min(min),
      m_max(max),
      m_default(defaultValue),
      m_builtInMapper(type, min, max),
      m_converter(converter != nullptr ? converter : CreateDefaultConverter(type), true)
{
    if (mapper != nullptr)
        m_mapper.Set(mapper, true);
    else
        m_mapper.Set(&m_builtInMapper, false);
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      m_type(other.GetType()),
      m_unit(Core::DuplicateString(other.GetUnit())),
      m_min(other.GetMin()),
      m_max(other.GetMax()),
      m_default(other.GetDefault()),
      m_builtInMapper(m_type, m_min, m_max),
      m_converter(other.GetValueToText().Clone(), true)
{
    IParamPositionMapper* mapper = CopyOfMapper(other);
    if (mapper != nullptr)
        m_mapper.Set(mapper, true);
    else
        m_mapper.Set(&m_builtInMapper, false);
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstParamInfo(), IParamInfo(),
      CObjectInfo(other),
      m_type(other.m_type),
      m_unit(Core::DuplicateString(other.m_unit)),
      m_min(other.m_min),
      m_max(other.m_max),
      m_default(other.m_default),
      m_builtInMapper(other.m_builtInMapper),
      m_converter(other.GetValueToText().Clone(), true)
{
    IParamPositionMapper* mapper = CopyOfMapper(other);
    if (mapper != nullptr)
        m_mapper.Set(mapper, true);
    else
        m_mapper.Set(&m_builtInMapper, false);
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    CopyFrom(static_cast<const IConstParamInfo&>(other));
    return *this;
}

CParamInfo::~CParamInfo()
{
    delete[] m_unit;
}

IParamValueToText* CParamInfo::CreateDefaultConverter(int type)
{
    const bool whole = type == 0 || type == 1 || type == 3;
    return new CParamValueToText(whole ? "%.0f" : "%.2f", false, "{value}");
}

const char* CParamInfo::GetUnit() const
{
    return m_unit != nullptr ? m_unit : "";
}

void CParamInfo::SetType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_builtInMapper.SetType(type);
    NotifyChanged();
}

void CParamInfo::SetUnit(const char* unit)
{
    Core::AssignOwnedString(&m_unit, unit);
    NotifyChanged();
}

void CParamInfo::SetMin(double value)
{
    if (SameNumber(value, m_min))
        return;
    m_min = value;
    m_builtInMapper.SetMin(value);
    NotifyChanged();
}

void CParamInfo::SetDefault(double value)
{
    if (SameNumber(value, m_default))
        return;
    m_default = value;
    NotifyChanged();
}

void CParamInfo::SetMax(double value)
{
    if (SameNumber(value, m_max))
        return;
    m_max = value;
    m_builtInMapper.SetMax(value);
    NotifyChanged();
}

void CParamInfo::SetValueToText(IParamValueToText* converter, bool owned)
{
    if (converter == nullptr)
        return;
    m_converter.Set(converter, owned);
    NotifyChanged();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, bool owned)
{
    if (mapper == nullptr)
        return;
    m_mapper.Set(mapper, owned);
    NotifyChanged();
}

void CParamInfo::CopyFrom(const IConstParamInfo& other)
{
    const Runtime::IClonableNamedObjectsFactory* replaced = CopySilently(other);
    CopyParamSilently(other);
    NotifyChanged();
    delete replaced;
}

void CParamInfo::CopyFromKeepingUserData(const IConstParamInfo& other)
{
    CopyNameAndDescriptionSilently(other);
    CopyParamSilently(other);
    NotifyChanged();
}

void CParamInfo::CopyParamSilently(const IConstParamInfo& other)
{
    if (&other == static_cast<const IConstParamInfo*>(this))
        return;
    m_default = other.GetDefault();
    m_max = other.GetMax();
    m_builtInMapper.SetMax(m_max);
    m_min = other.GetMin();
    m_builtInMapper.SetMin(m_min);
    m_type = other.GetType();
    m_builtInMapper.SetType(m_type);
    Core::AssignOwnedString(&m_unit, other.GetUnit());
    m_converter.Set(other.GetValueToText().Clone(), true);
    IParamPositionMapper* mapper = CopyOfMapper(other);
    if (mapper != nullptr)
        m_mapper.Set(mapper, true);
    else
        m_mapper.Set(&m_builtInMapper, false);
}

} // namespace Orvel::DataModel::Objects
