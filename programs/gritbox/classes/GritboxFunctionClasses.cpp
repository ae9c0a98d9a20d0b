// The functions only the amplifier simulator creates by identifier: wave
// shaping, the comb filter's gain, the shared-function proxy, the lookup-table
// functions and the amplifier's transfer curve. Linked into Gritbox alone, so
// the network receiver's registry holds none of them.

#include "core/objects/StaticFactory.h"
#include "dsp/distortion/TransferFunction.h"
#include "dsp/filters/CombFilterResponse.h"
#include "dsp/tables/FunctionMTRefCountProxy.h"
#include "dsp/tables/LUTFunction.h"
#include "dsp/tables/WaveShapingFunction.h"

ORVEL_REGISTER_CLASS(Orvel::PluginsFilters::CFraymaxTransferFunction);
ORVEL_REGISTER_CLASS(Orvel::PluginsFilters::CFraymaxTransferFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CCombFilterGain, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFunctionMTRefCountProxy, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFloatNearestLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFloatLinearLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFloatSplineLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CDoubleNearestLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CDoubleLinearLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CDoubleSplineLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFloatNearestCircularLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFloatLinearCircularLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFloatSplineCircularLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CDoubleSplineCircularLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFloatSplineDeprecatedCircularLUTFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CWaveShapingFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CWaveShapingFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CAsymWaveShapingFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CAsymWaveShapingFunction, Orvel::Math::IFunction);
