/*
 * Converts parameter values to positions and back, either geometrically or through a pair of
 * curves. PositionToValue quantises as its last step, while ValueToPosition quantises first, so
 * values that quantise alike share a position; the geometric mapper skips this when its minimum is
 * 0. The curve mapper owns its curves and clones them when copied.
 */
#include "dsp/tables/PositionMappers.h"

#include <cmath>
#include <new>

#include "datamodel/description/ParamValueFunctions.h"
#include "math/functions/Function.h"

namespace Orvel::DataModel::Objects
{

// CLogPositionMapper --------------------------------------------------------------

CLogPositionMapper::CLogPositionMapper(int kind, double min, double max)
    : m_kind(kind), m_min(min), m_max(max),
      m_scale(min != 0.0 && min != max ? 1.0 / std::log(max / min) : 1.0)
{
}

double CLogPositionMapper::ValueToPosition(double value) const
{
    // Tested first because the formula below divides by m_min. The value is compared here as
    // given, not quantised.
    if (m_min == 0.0)
        return value == m_max ? 1.0 : 0.0;
    return std::log(QuantizeParamValue(value, m_min, m_max, m_kind) / m_min) * m_scale;
}

double CLogPositionMapper::PositionToValue(double position) const
{
    // With a minimum of 0 and a positive maximum, the first factor is 0 below position 1, but
    // pow(0, 0) is 1 at position 1, which gives the maximum there and matches ValueToPosition.
    const double value = std::pow(m_min, 1.0 - position) * std::pow(m_max, position);
    return QuantizeParamValue(value, m_min, m_max, m_kind);
}

IParamPositionMapper* CLogPositionMapper::Clone() const
{
    return new (std::nothrow) CLogPositionMapper(*this);
}

// CFunctionPositionMapper ---------------------------------------------------------

namespace
{

double Apply(const Math::IFunction* function, double x)
{
    return function != nullptr ? function->Evaluate(x) : x;
}

Math::IFunction* CloneOf(const std::unique_ptr<Math::IFunction>& function)
{
    return function != nullptr ? function->Clone() : nullptr;
}

} // namespace

CFunctionPositionMapper::CFunctionPositionMapper(int kind, double min, double max, Math::IFunction* toValue,
                                                 Math::IFunction* toPosition)
    : m_kind(kind), m_min(min), m_max(max), m_scale(max != min ? 1.0 / (max - min) : 1.0), m_toValue(toValue),
      m_toPosition(toPosition)
{
}

CFunctionPositionMapper::CFunctionPositionMapper(const CFunctionPositionMapper& other)
    : IParamPositionMapper(other), m_kind(other.m_kind), m_min(other.m_min), m_max(other.m_max),
      m_scale(other.m_scale), m_toValue(CloneOf(other.m_toValue)), m_toPosition(CloneOf(other.m_toPosition))
{
}

// Defined here, where IFunction is complete: the header only forward-declares it, and unique_ptr
// needs the full type to delete it.
CFunctionPositionMapper::~CFunctionPositionMapper() = default;

double CFunctionPositionMapper::ValueToPosition(double value) const
{
    return Apply(m_toPosition.get(), (QuantizeParamValue(value, m_min, m_max, m_kind) - m_min) * m_scale);
}

double CFunctionPositionMapper::PositionToValue(double position) const
{
    // For a range of 10 to 30 and a curve result of 0.25, quantisation receives 20 * 0.25 + 10 =
    // 15.
    return QuantizeParamValue((m_max - m_min) * Apply(m_toValue.get(), position) + m_min, m_min, m_max, m_kind);
}

IParamPositionMapper* CFunctionPositionMapper::Clone() const
{
    return new (std::nothrow) CFunctionPositionMapper(*this);
}

} // namespace Orvel::DataModel::Objects
