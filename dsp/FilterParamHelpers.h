#pragma once

// Pieces shared by the IIR and delay filters: the frequency value text, the
// frequency-response curve descriptions and the flush of tiny filter state.

#include "datamodel/CurveInfo.h"

#include <bit>
#include <cstdint>

namespace Orvel::DataModel::Objects
{
class CParamValueToText;
}

namespace Orvel::Audio::DSP
{

// 0 for a double whose biased exponent is 0 or 1 (zero, subnormal or within a
// factor 4 of the smallest normal), the value otherwise.
inline double FlushTinyState(double value)
{
    return (std::bit_cast<std::uint64_t>(value) & 0x7FE0000000000000ull) == 0 ? 0.0 : value;
}

// "%.2f" in "{value}", metric prefixes, 3 significant digits, trailing zeros
// dropped, a space before the unit ("1.5 kHz"). Owned by the caller.
DataModel::Objects::CParamValueToText* NewFrequencyValueText();

// A curve over "Frequency" (continuous, 20 to 22000 Hz, default 20) with the given y axis.
DataModel::Objects::CCurveInfo MakeFrequencyResponseCurve(const char* name,
                                                          const DataModel::Objects::IConstParamInfo& y);

} // namespace Orvel::Audio::DSP
