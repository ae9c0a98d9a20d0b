/*
 * Builds the frequency value text and the frequency-response curve description, so that filters
 * using them show both alike.
 */
#include "dsp/filters/FilterParamHelpers.h"

#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"

namespace Orvel::Audio::DSP
{

DataModel::Objects::CParamValueToText* NewFrequencyValueText()
{
    auto* text = new DataModel::Objects::CParamValueToText("%.2f", true, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

DataModel::Objects::CCurveInfo MakeFrequencyResponseCurve(const char* name,
                                                          const DataModel::Objects::IConstParamInfo& y)
{
    // The same 20 to 22000 Hz as the comb filter's "Freq", so the curve spans each frequency that
    // can be set there.
    const DataModel::Objects::CParamInfo frequency(2, 20.0, 22000.0, 20.0, "Frequency", "Hz");
    return DataModel::Objects::CCurveInfo(name, nullptr, frequency, y, nullptr);
}

} // namespace Orvel::Audio::DSP
