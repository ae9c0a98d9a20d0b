#pragma once

// The single-thread capture objects of parameters, strings, curves and
// surfaces: used on the thread that owns the model, without a lock.

#include "datamodel/capture/objects/CaptureObject.h"

namespace Orvel::DataModel::Objects
{

using CCaptureParamBase = TCaptureObject<IConstParamInfo, CParamInfo, Core::CEventProvider>;
using CCaptureStringBase = TCaptureObject<IConstStringInfo, CStringInfo, Core::CEventProvider>;
using CCaptureCurveBase = TCaptureObject<IConstCurveInfo, CCurveInfo, Core::CEventProvider>;
using CCaptureSurfaceBase = TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, Core::CEventProvider>;

// A parameter. While clipping is on (the initial state), SetValue clamps to the
// description's range as it is at the time of the call; SetValueFromText always
// clamps. Values are never quantised by the value type. A later change of the
// range leaves the current value alone.
class CCaptureParam : public CCaptureParamBase
{
public:
    // The value starts at the description's default, 0.
    CCaptureParam();
    ~CCaptureParam() override;

    void SetClipValue(bool clip) { m_clipValue = clip; }
    bool GetClipValue() const { return m_clipValue; }

protected:
    void ApplyValue(double value) override;

private:
    void OnInfoChanged();

    bool m_clipValue = true;
    Core::TCommand<CCaptureParam> m_infoCommand{this, &CCaptureParam::OnInfoChanged};
};

// A text; null is a value of its own, distinct from "".
class CCaptureString : public virtual CCaptureStringBase
{
public:
    // A copy of the initial text, or "" when it is null.
    explicit CCaptureString(const char* initialText = nullptr);

protected:
    // Stores a text that differs from the current one, without notifying;
    // ApplyValue notifies right after it.
    virtual void StoreText(const char* text);
    void ApplyValue(const char* text) override;
};

// A curve: values are compared by identity, and the object keeps its own copy.
class CCaptureCurve : public virtual CCaptureCurveBase
{
public:
    // The initial function itself, owned when `owned` says so; without one, a
    // copy of the identity function of its own.
    explicit CCaptureCurve(const Math::IFunction* initial = nullptr, bool owned = false);
};

// A surface: values are compared by identity, and the object keeps its own copy.
class CCaptureSurface : public virtual CCaptureSurfaceBase
{
public:
    // The initial function itself, owned when `owned` says so; without one, a
    // copy of the description's default surface.
    explicit CCaptureSurface(const Math::IBinaryFunction* initial = nullptr, bool owned = false);
};

} // namespace Orvel::DataModel::Objects
