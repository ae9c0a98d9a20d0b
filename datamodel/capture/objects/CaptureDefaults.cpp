#include "datamodel/capture/objects/CaptureDefaults.h"

#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"

#include <cstring>

namespace Orvel::DataModel::Objects
{

bool IsParamAtDefault(const IConstCaptureParam* param)
{
    if (param == nullptr)
        return false;
    const double value = param->GetValue();
    const double defaultValue = param->GetInfo().GetDefault();
    return !(value < defaultValue) && !(value > defaultValue);
}

bool IsStringAtDefault(const IConstCaptureString* text)
{
    if (text == nullptr)
        return false;
    const char* value = text->GetValue();
    const char* defaultText = text->GetInfo().GetDefault();
    if (value == nullptr || defaultText == nullptr)
        return value == defaultText;
    return std::strcmp(value, defaultText) == 0;
}

bool IsCurveAtDefault(const IConstCaptureCurve* curve)
{
    return curve != nullptr && &curve->GetValue() == &curve->GetInfo().GetDefaultCurve();
}

bool IsSurfaceAtDefault(const IConstCaptureSurface* surface)
{
    return surface != nullptr && &surface->GetValue() == &surface->GetInfo().GetDefaultSurface();
}

bool IsCustomPropertyAtDefault(const IConstCaptureCustomProperty* property)
{
    return property != nullptr && property->GetValue().Equals(property->GetInfo().GetDefaultValue());
}

} // namespace Orvel::DataModel::Objects
