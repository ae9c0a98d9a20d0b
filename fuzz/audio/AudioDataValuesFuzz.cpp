// Reads the input as the flat form of a memory data object holding the stored
// form of an audio-data property value (as presets and model state hold it),
// and the same values as an audio-data curve. A value that reads is written
// again and must read back equal; small ones are also shown at another rate.

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataCurve.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "serialization/MemDataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Audio;
    Orvel::Serialization::CMemDataObject store;
    std::size_t consumed = size;
    if (!store.ReadFlat(data, consumed))
        return 0;

    CAudioDataPropertyValue value(nullptr, true);
    if (value.DeSerialize(store) && value.GetAudioData() != nullptr)
    {
        Orvel::Serialization::CMemDataObject written;
        value.Serialize(written);
        CAudioDataPropertyValue again(nullptr, false);
        if (!again.DeSerialize(written) || !again.Equals(value) ||
            again.IsAutoResample() != value.IsAutoResample())
            std::abort();
        const DSP::IAudioData& loaded = *value.GetAudioData();
        if (loaded.GetSamplesCount() <= 4096 && loaded.GetConstStreams().GetCount() <= 8)
        {
            value.SetSampleRate(loaded.GetSampleRate() == 48000.0 ? 44100.0 : 48000.0);
            const std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
        }
    }

    CAudioDataCurve curve;
    curve.DeSerialize(store);
    curve.SetMaxSamples(static_cast<std::int64_t>(size) - 64);
    for (const double x : {-1.0, 0.0, 0.37, 0.999, 1.0, 5.0})
        (void)curve.Evaluate(x);
    return 0;
}
