#pragma once

// Pieces shared by the IIR and delay filters: the frequency value text and the
// frequency-response curve descriptions.

#include "datamodel/description/CurveInfo.h"

namespace Orvel::DataModel::Objects
{
class CParamValueToText;
}

namespace Orvel::Audio::DSP
{

// "%.2f" in "{value}", metric prefixes, 3 significant digits, trailing zeros
// dropped, a space before the unit ("1.5 kHz"). Owned by the caller.
DataModel::Objects::CParamValueToText* NewFrequencyValueText();

// A curve over "Frequency" (continuous, 20 to 22000 Hz, default 20) with the given y axis.
DataModel::Objects::CCurveInfo MakeFrequencyResponseCurve(const char* name,
                                                          const DataModel::Objects::IConstParamInfo& y);

} // namespace Orvel::Audio::DSP
