/*
 * Checks how a mapper turns a host's requested channel counts and a processor's own counts into
 * the layout the processor is run with. AdaptSettings writes into a settings object supplied by
 * the caller, so each test builds a request, adapts it and reads that object back. Mappers can be
 * stacked, with the inner one's result feeding the outer one, and a factory hands out heap mappers
 * that go back to it through ServesInterface.
 */
#include "dsp/composition/AutoAudioIOMapper.h"

#include "datamodel/processing/ProcessInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::Audio::DSP;

// One row of the table: the processor's channels, the requested channels, the configured minimums,
// then the expected layout. The rows are filled by position, so the field order must match the
// initialisers.
struct MapCase
{
    const char* name;
    int processorInputs;
    int processorOutputs;
    int inputs;
    int outputs;
    int minimumInputs;
    int minimumOutputs;
    // Expected channels and buses.
    int mappedInputs;
    int mappedOutputs;
    // Compared with adapterValue1, and outputBuses with adapterValue2. Both are 0 when nothing has
    // to be converted, as for a 2/2 request to a 2/2 processor.
    int inputBuses;
    int outputBuses;
};

TEST(AutoAudioIOMapper, MapsChannelsAndBusesForTheProcessor)
{
    // Inputs and outputs are decided together: a 2 in, 1 out request to a 2/2 processor becomes
    // 1/1, so the input narrows as well. Minimums raise a request first, so 1/1 with minimums of
    // 2/2 ends as 2/2 with no buses.
    const MapCase cases[] = {
        {"mono place, stereo processor", 2, 2, 1, 2, 0, 0, 2, 2, 1, 1},
        {"stereo in, mono out, stereo processor", 2, 2, 2, 1, 0, 0, 1, 1, 1, 1},
        {"side chain processor", 4, 2, 4, 2, 0, 0, 4, 2, 2, 0},
        {"widening processor", 1, 2, 1, 4, 0, 0, 1, 4, 0, 4},
        {"widening processor without inputs", 0, 2, 0, 2, 0, 0, 0, 2, 0, 2},
        {"narrow request below the minimums", 2, 2, 1, 1, 2, 2, 2, 2, 0, 0},
        {"matching layout", 2, 2, 2, 2, 0, 0, 2, 2, 0, 0},
        {"more outputs than a mono processor widens", 2, 2, 1, 3, 0, 0, 1, 1, 1, 1},
    };
    for (const MapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAutoAudioIOMapperSettings settings;
        settings.minimumInputs = c.minimumInputs;
        settings.minimumOutputs = c.minimumOutputs;
        CAutoAudioIOMapper mapper(settings);
        CProcessingSettings request;
        request.sampleRate = 44100.0;
        request.maxBlockSize = 512;
        request.inputChannels = c.inputs;
        request.outputChannels = c.outputs;
        request.adapterFlag = true;
        CProcessingSettings result;
        const CProcessingSettings& mapped = mapper.AdaptSettings(result, CProcessInfo(c.processorInputs, c.processorOutputs), request);
        // The returned reference has to be the caller's own object, not an internal copy.
        EXPECT_EQ(&mapped, &result);
        EXPECT_EQ(mapped.inputChannels, c.mappedInputs);
        EXPECT_EQ(mapped.outputChannels, c.mappedOutputs);
        EXPECT_EQ(mapped.adapterValue1, c.inputBuses);
        EXPECT_EQ(mapped.adapterValue2, c.outputBuses);
        EXPECT_EQ(mapped.sampleRate, 44100.0);
        EXPECT_EQ(mapped.maxBlockSize, 512);
        EXPECT_TRUE(mapped.adapterFlag);
    }
}

TEST(AutoAudioIOMapper, AFurtherConfigurationIsAppliedFirst)
{
    // The further mapper widens a mono request to stereo, which this one keeps.
    CAutoAudioIOMapperSettings widen;
    widen.minimumInputs = 2;
    widen.minimumOutputs = 2;
    CAutoAudioIOMapper first(widen);
    CAutoAudioIOMapperSettings settings;
    // The outer mapper has no minimums of its own, so the 2/2 below can only come from the inner
    // one. The pointer refers to a local declared earlier, which therefore outlives the outer
    // mapper.
    settings.further = &first;
    CAutoAudioIOMapper mapper(settings);
    CProcessingSettings request;
    request.inputChannels = 1;
    request.outputChannels = 1;
    CProcessingSettings result;
    mapper.AdaptSettings(result, CProcessInfo(2, 2), request);
    EXPECT_EQ(result.inputChannels, 2);
    EXPECT_EQ(result.outputChannels, 2);
}

TEST(AutoAudioIOMappingFactory, ServesAMapperOnlyUnderItsNameAndInterface)
{
    CAutoAudioIOMapperSettings settings;
    settings.minimumInputs = 2;
    settings.minimumOutputs = 2;
    const CAutoAudioIOMappingFactory factory(settings);
    const char* id = Orvel::Runtime::TypeIdOf<IAudioInitConfig>();
    EXPECT_STREQ(id, "{A0BE585B-1E48-4115-926B-735420DD2024}");
    EXPECT_EQ(factory.GetObject("AudioInitConfig", "{00000000-0000-0000-0000-000000000000}", nullptr), nullptr);
    // Name and interface id must both match; a null in either place gives a null object instead of
    // a failure.
    EXPECT_EQ(factory.GetObject("Other", id, nullptr), nullptr);
    EXPECT_EQ(factory.GetObject(nullptr, id, nullptr), nullptr);
    EXPECT_EQ(factory.GetObject("AudioInitConfig", nullptr, nullptr), nullptr);
    EXPECT_EQ(factory.CreateNamesIterator(), nullptr);
    EXPECT_FALSE(factory.ServesInterface(nullptr, "{00000000-0000-0000-0000-000000000000}"));

    // Each answer is a new mapper with the prototype's settings, also from a clone.
    std::unique_ptr<Orvel::Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
    for (const Orvel::Runtime::INamedObjectsFactory* source :
         {static_cast<const Orvel::Runtime::INamedObjectsFactory*>(&factory),
          static_cast<const Orvel::Runtime::INamedObjectsFactory*>(clone.get())})
    {
        // The cast relies on the id: the object was requested as IAudioInitConfig, so the pointer
        // is read back as that type.
        auto* config = static_cast<IAudioInitConfig*>(source->GetObject("AudioInitConfig", id, nullptr));
        ASSERT_NE(config, nullptr);
        CProcessingSettings request;
        request.inputChannels = 1;
        request.outputChannels = 1;
        CProcessingSettings result;
        config->AdaptSettings(result, CProcessInfo(2, 2), request);
        EXPECT_EQ(result.inputChannels, 2);
        EXPECT_EQ(result.outputChannels, 2);
        EXPECT_TRUE(source->ServesInterface(config, id)); // deletes it
    }

    // Without a prototype: no minimums.
    const CAutoAudioIOMappingFactory plain;
    // The same 1/1 request now stays 1/1, which shows that the 2/2 above came from the prototype's
    // minimums.
    auto* config = static_cast<IAudioInitConfig*>(plain.GetObject("AudioInitConfig", id, nullptr));
    ASSERT_NE(config, nullptr);
    CProcessingSettings request;
    request.inputChannels = 1;
    request.outputChannels = 1;
    CProcessingSettings result;
    config->AdaptSettings(result, CProcessInfo(2, 2), request);
    EXPECT_EQ(result.inputChannels, 1);
    // This hands the mapper back, so config must not be used afterwards.
    EXPECT_TRUE(plain.ServesInterface(config, id));
}

} // namespace
