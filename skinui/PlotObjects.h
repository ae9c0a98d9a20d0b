#pragma once

// A value of a plot drawer as the owner of a published parameter. The plot
// drawers each keep their options under their own accessor names; one source
// type with a getter and an optional setter lets every plot element publish
// through a single wrapper instance instead of one per drawer and value type.

#include <functional>

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"

namespace Orvel::AppEngine
{

class CPlotValueSource
{
public:
    CPlotValueSource(std::function<double()> getter, std::function<void(double)> setter)
        : m_getter(std::move(getter)), m_setter(std::move(setter))
    {
    }
    double GetPlotValue() const { return m_getter ? m_getter() : 0.0; }
    // Nothing without a setter: the value is read-only.
    void SetPlotValue(double value)
    {
        if (m_setter)
            m_setter(value);
    }

private:
    const std::function<double()> m_getter;
    const std::function<void(double)> m_setter;
};

using CPlotValueWrapper =
    DataModel::TCaptureValueWrapper<CPlotValueSource, DataModel::Objects::IConstParamInfo,
                                    DataModel::Objects::CParamInfo, double, double>;

// The published parameter owns its source: the source is a base, built before
// the wrapper that points at it. Event and capture as the wrapper takes them
// (null: its own); none is owned.
class CPlotValueParam : public CPlotValueSource, public CPlotValueWrapper
{
public:
    CPlotValueParam(std::function<double()> getter, std::function<void(double)> setter,
                    Core::IEventProvider* changed, const Core::IConstCapture* capture = nullptr,
                    Core::ICapture* writableCapture = nullptr)
        : CPlotValueSource(std::move(getter), std::move(setter)),
          CPlotValueWrapper(this, &CPlotValueSource::GetPlotValue, &CPlotValueSource::SetPlotValue, changed, capture,
                            writableCapture)
    {
    }
};

} // namespace Orvel::AppEngine
