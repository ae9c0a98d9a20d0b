/*
 * Keeps parameter values defined by zeroing those that no caller supplied, both at construction
 * and after growth.
 */
#include "datamodel/processing/DynamicParamsValues.h"

#include <algorithm>

namespace Orvel::Audio::DSP
{

CDynamicParamsValues::CDynamicParamsValues(int count, const double* values) : m_values(count, values)
{
    if (values == nullptr)
        Fill(0.0);
}

void CDynamicParamsValues::SetCount(int count, bool compact)
{
    const int oldCount = m_values.GetCount();
    m_values.SetCount(count, compact);
    // Growing from 2 to 5 zeroes indices 2 to 4; shrinking makes no pass.
    for (int i = oldCount; i < m_values.GetCount(); ++i)
        m_values[i] = 0.0;
}

void CDynamicParamsValues::Fill(double value)
{
    std::fill(m_values.GetArray(), m_values.GetArray() + m_values.GetCount(), value);
}

} // namespace Orvel::Audio::DSP
