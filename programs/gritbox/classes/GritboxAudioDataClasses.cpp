// The audio-data classes only the amplifier simulator creates by identifier:
// the audio-file values, their loaders and saver, and the waveform curve.
// Linked into Gritbox alone, so the network receiver's registry holds none of them.

#include "audiodata/AudioDataCurve.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "core/objects/StaticFactory.h"

ORVEL_REGISTER_CLASS(Orvel::Audio::CAudioDataCurve, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::CAudioDataPropertyValue, Orvel::DataModel::Objects::IDynamicPropertyValue);
ORVEL_REGISTER_CLASS(Orvel::Audio::CDSPAudioDataPropertyValue,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);
ORVEL_REGISTER_CLASS(Orvel::Audio::CAudioFilePropertyLoader, Orvel::DataModel::IDynamicPropertyValueLoader);
ORVEL_REGISTER_CLASS(Orvel::Audio::CAudioFilePropertyLoaderNoResample,
                     Orvel::DataModel::IDynamicPropertyValueLoader);
ORVEL_REGISTER_CLASS(Orvel::Audio::CAudioFilePropertySaver, Orvel::DataModel::IDynamicPropertyValueSaver);
