/*
 * Allocates and fills the value array, with copies made through the main constructor.
 */
#include "plugin/bridge/ParamsValues.h"

#include <algorithm>

namespace Orvel::Audio::DSP
{

CParamsValues::CParamsValues(std::int32_t count, const double* values)
    : m_count(std::max<std::int32_t>(count, 0))
{
    if (m_count == 0)
        return;
    m_values = std::make_unique<double[]>(m_count); // value-initialised: 0.0
    if (values != nullptr)
        std::copy(values, values + m_count, m_values.get());
}

// An empty source passes count 0 and a null array, which the main constructor accepts.
CParamsValues::CParamsValues(const CParamsValues& other) : CParamsValues(other.m_count, other.m_values.get())
{
}

} // namespace Orvel::Audio::DSP
