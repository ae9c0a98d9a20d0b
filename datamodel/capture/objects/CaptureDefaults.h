#pragma once

// Whether a model object holds its description's default value: a writer that
// leaves defaults out (the metadata item "persistent_when_default" = 0) and the
// reset actions ask this. Each answers false for a null object.

#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::DataModel::Objects
{

// Neither less nor greater than the default: equal values, and any comparison
// with NaN, count as the default.
bool IsParamAtDefault(const IConstCaptureParam* param);
// Byte for byte; two null texts are equal, one null text is not.
bool IsStringAtDefault(const IConstCaptureString* text);
// The very function object the description holds as default: an equal copy
// does not count, since a curve set by the user is a value of its own.
bool IsCurveAtDefault(const IConstCaptureCurve* curve);
bool IsSurfaceAtDefault(const IConstCaptureSurface* surface);
// The value's own comparison with the description's default value.
bool IsCustomPropertyAtDefault(const IConstCaptureCustomProperty* property);

} // namespace Orvel::DataModel::Objects
