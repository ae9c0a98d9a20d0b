#pragma once

// Block conversions of the built-in linear mapper, for plots that convert a sample per
// pixel or more: each result is the single conversion's, without a call per value.
// In place is allowed.

#include <cstddef>

namespace Orvel::DataModel::Objects
{

class CLinearPositionMapper;

void LinearMapperValuesToPositions(const CLinearPositionMapper& mapper, const double* values, double* positions,
                                   std::size_t count);
void LinearMapperPositionsToValues(const CLinearPositionMapper& mapper, const double* positions, double* values,
                                   std::size_t count);

} // namespace Orvel::DataModel::Objects
