// Every filter of the IIR, comb and reverb families stays bounded (no NaN, no
// blow-up) at every parameter extreme and at 32, 44.1, 48 and 96 kHz.

#include "../FilterTestRig.h"

#include "datamodel/description/ParamInfo.h"
#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/ButterworthFilter.h"
#include "dsp/filters/CombFilter.h"
#include "dsp/reverb/FDNReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{

using namespace Orvel::Tests;
using namespace Orvel::Audio::DSP::Filters;

TEST(FilterStability, BoundedAtEveryParameterExtremeAndRate)
{
    // Each maker returns a new object that the caller owns. A family joins the test by adding its
    // maker here.
    const std::function<IFilter*()> makers[] = {
        [] { return new CButterworthLowPassFilter(2, 20); }, [] { return new CButterworthHighPassFilter(2, 20); },
        [] { return new CPeakFilter(2); },      [] { return new CLowShelfFilter(2); },
        [] { return new CHighShelfFilter(2); }, [] { return new CCombFilter(2); },
        [] { return new CSimpleFDNReverb(2); },
    };
    // Noise-like input at full scale.
    std::vector<float> in(3000);
    // The fixed seed makes a failure repeatable. The unsigned arithmetic wraps modulo 2^32, which
    // is well defined.
    std::uint32_t seed = 12345;
    for (float& v : in)
    {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly. Dividing by 2^23 gives 0 up to
        // just below 2, so the samples lie in [-1, 1).
        v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    for (const auto& make : makers)
        for (const double rate : {32000.0, 44100.0, 48000.0, 96000.0})
        {
            // One object serves all variants of a rate and is initialised again for each, so
            // repeated initialisation is exercised as well.
            std::unique_ptr<IFilter> filter(make());
            const int count = filter->GetInputParams().GetCount();
            // Every parameter at its minimum, then each one in turn at its
            // maximum, then all at their maxima.
            for (int variant = -1; variant <= count; ++variant)
            {
                InitFilter(*filter, rate, 2, 2, 512);
                CFilterProperties properties;
                properties.Resize(CFilterInputDescriptions::Of(*filter));
                for (int p = 0; p < count; ++p)
                {
                    const auto& info = filter->GetInputParams().GetAt(p);
                    // Variant -1 matches no index and leaves all at minimum, 0 to count - 1 raise
                    // a single parameter, and count raises them all.
                    const bool high = variant == count || variant == p;
                    properties.GetParamsValues().SetAt(p, high ? info.GetMax() : info.GetMin());
                    // Parameters at their minimum are marked too. The one raised in the previous
                    // variant has to be sent back down.
                    properties.GetChanged(kInputParams).GetAt(p).SetDirty();
                }
                filter->UpdateInputs(properties);
                const auto out = Render(*filter, {in, in}, 2);
                // A limit of 1000 is 60 dB above full scale, which leaves room for resonance and
                // boost but not for a runaway. The assertion stops at the first bad sample instead
                // of reporting thousands.
                for (const auto& channel : out)
                    for (const float v : channel)
                        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 1000.0f)
                            << filter->GetProductInfo().GetName() << " at " << rate << " Hz, variant " << variant;
            }
        }
}

} // namespace
