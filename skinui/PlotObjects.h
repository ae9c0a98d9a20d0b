#pragma once

// A value of a plot drawer as the owner of a published parameter. The plot
// drawers each keep their options under their own accessor names; one source
// type with a getter and an optional setter lets every plot element publish
// through a single wrapper instance instead of one per drawer and value type.

#include <functional>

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

} // namespace Orvel::AppEngine
