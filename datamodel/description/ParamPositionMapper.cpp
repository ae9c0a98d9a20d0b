#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/description/ParamPositionMapperBlocks.h"

#include "datamodel/description/ParamValueFunctions.h"

namespace Orvel::DataModel::Objects
{

CLinearPositionMapper::CLinearPositionMapper(int type, double min, double max)
    : m_type(type), m_min(min), m_max(max), m_range(RangeOf(min, max))
{
}

double CLinearPositionMapper::RangeOf(double min, double max)
{
    const double range = max - min;
    return range == 0.0 ? 1.0 : range;
}

void CLinearPositionMapper::SetMin(double min)
{
    m_min = min;
    m_range = RangeOf(m_min, m_max);
}

void CLinearPositionMapper::SetMax(double max)
{
    m_max = max;
    m_range = RangeOf(m_min, m_max);
}

double CLinearPositionMapper::ValueToPosition(double value) const
{
    return (QuantizeParamValue(value, m_min, m_max, m_type) - m_min) / m_range;
}

double CLinearPositionMapper::PositionToValue(double position) const
{
    return QuantizeParamValue(m_min + (m_max - m_min) * position, m_min, m_max, m_type);
}

IParamPositionMapper* CLinearPositionMapper::Clone() const
{
    return new CLinearPositionMapper(*this);
}

// The conversions are final and defined above, so these loops call them directly.
void LinearMapperValuesToPositions(const CLinearPositionMapper& mapper, const double* values, double* positions,
                                   std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = mapper.ValueToPosition(values[i]);
}

void LinearMapperPositionsToValues(const CLinearPositionMapper& mapper, const double* positions, double* values,
                                   std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        values[i] = mapper.PositionToValue(positions[i]);
}

} // namespace Orvel::DataModel::Objects
