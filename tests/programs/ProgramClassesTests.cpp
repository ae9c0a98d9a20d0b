// Each program registers its own set of creatable classes: the audio-file
// values, curves and tables of the amplifier simulator are Gritbox's alone.
// Built once with Gritbox's objects and once with Tidewell's.

#include "audiodata/AudioDataCurve.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "core/objects/ObjectsFactory.h"
#include "dsp/distortion/TransferFunction.h"
#include "dsp/filters/CombFilterResponse.h"
#include "dsp/tables/FunctionMTRefCountProxy.h"
#include "dsp/tables/LUTFunction.h"
#include "dsp/tables/WaveShapingFunction.h"

#include <gtest/gtest.h>

namespace
{

using namespace Orvel::Runtime;

// One row of the expected registrations: a class id and a category id that together ask the
// factory for an object, a label for failure messages, and the means to destroy what comes back.
// Pair builds the rows from types, kGritboxOnlyPairs holds them, and the test below asks the
// factory for each one, expecting an object in Gritbox's build and null in Tidewell's.
struct SPair
{
    const char* what;
    const char* classId;
    const char* categoryId;
    // The object arrives as a void*, which cannot be deleted as it is, so each row carries a
    // function that knows the type to cast back to.
    void (*dispose)(void*);
};

// Category defaults to Class, which gives the "as itself" rows: both ids are then the same. With a
// second argument the row asks for the class through that interface.
template <class Class, class Category = Class>
SPair Pair(const char* what)
{
    // The void* is read back as a Category*, not a Class*, so it has to hold the address of the
    // Category part; where Category is a base, its destructor must be virtual for the delete to be
    // valid. The lambda captures nothing, which lets it convert to the plain function pointer in
    // SPair.
    return {what, TypeIdOf<Class>(), TypeIdOf<Category>(),
            [](void* object) { delete static_cast<Category*>(object); }};
}

// A class registered under two categories needs two rows, as CWaveShapingFunction has. The 25 rows
// are exactly the difference between the two totals below (123 - 98), so a pair added for Gritbox
// alone changes both this table and Gritbox's total.
const SPair kGritboxOnlyPairs[] = {
    Pair<Orvel::Audio::CAudioDataCurve, Orvel::Math::IFunction>("CAudioDataCurve as IFunction"),
    Pair<Orvel::Audio::CAudioDataPropertyValue, Orvel::DataModel::Objects::IDynamicPropertyValue>(
        "CAudioDataPropertyValue as IDynamicPropertyValue"),
    Pair<Orvel::Audio::CDSPAudioDataPropertyValue, Orvel::DataModel::Objects::IDynamicPropertyValue>(
        "CDSPAudioDataPropertyValue as IDynamicPropertyValue"),
    Pair<Orvel::Audio::CAudioFilePropertyLoader, Orvel::DataModel::IDynamicPropertyValueLoader>(
        "CAudioFilePropertyLoader as IDynamicPropertyValueLoader"),
    Pair<Orvel::Audio::CAudioFilePropertyLoaderNoResample, Orvel::DataModel::IDynamicPropertyValueLoader>(
        "CAudioFilePropertyLoaderNoResample as IDynamicPropertyValueLoader"),
    Pair<Orvel::Audio::CAudioFilePropertySaver, Orvel::DataModel::IDynamicPropertyValueSaver>(
        "CAudioFilePropertySaver as IDynamicPropertyValueSaver"),
    Pair<Orvel::PluginsFilters::CFraymaxTransferFunction>("CFraymaxTransferFunction as itself"),
    Pair<Orvel::PluginsFilters::CFraymaxTransferFunction, Orvel::Math::IFunction>(
        "CFraymaxTransferFunction as IFunction"),
    Pair<Orvel::Audio::DSP::Functions::CCombFilterGain, Orvel::Math::IFunction>(
        "CCombFilterGain as IFunction"),
    Pair<Orvel::Math::CFunctionMTRefCountProxy, Orvel::Math::IFunction>(
        "CFunctionMTRefCountProxy as IFunction"),
    Pair<Orvel::Math::CFloatNearestLUTFunction, Orvel::Math::IFunction>(
        "CFloatNearestLUTFunction as IFunction"),
    Pair<Orvel::Math::CFloatLinearLUTFunction, Orvel::Math::IFunction>(
        "CFloatLinearLUTFunction as IFunction"),
    Pair<Orvel::Math::CFloatSplineLUTFunction, Orvel::Math::IFunction>(
        "CFloatSplineLUTFunction as IFunction"),
    Pair<Orvel::Math::CDoubleNearestLUTFunction, Orvel::Math::IFunction>(
        "CDoubleNearestLUTFunction as IFunction"),
    Pair<Orvel::Math::CDoubleLinearLUTFunction, Orvel::Math::IFunction>(
        "CDoubleLinearLUTFunction as IFunction"),
    Pair<Orvel::Math::CDoubleSplineLUTFunction, Orvel::Math::IFunction>(
        "CDoubleSplineLUTFunction as IFunction"),
    Pair<Orvel::Math::CFloatNearestCircularLUTFunction, Orvel::Math::IFunction>(
        "CFloatNearestCircularLUTFunction as IFunction"),
    Pair<Orvel::Math::CFloatLinearCircularLUTFunction, Orvel::Math::IFunction>(
        "CFloatLinearCircularLUTFunction as IFunction"),
    Pair<Orvel::Math::CFloatSplineCircularLUTFunction, Orvel::Math::IFunction>(
        "CFloatSplineCircularLUTFunction as IFunction"),
    Pair<Orvel::Math::CDoubleSplineCircularLUTFunction, Orvel::Math::IFunction>(
        "CDoubleSplineCircularLUTFunction as IFunction"),
    Pair<Orvel::Math::CFloatSplineDeprecatedCircularLUTFunction, Orvel::Math::IFunction>(
        "CFloatSplineDeprecatedCircularLUTFunction as IFunction"),
    Pair<Orvel::Audio::DSP::Functions::CWaveShapingFunction>("CWaveShapingFunction as itself"),
    Pair<Orvel::Audio::DSP::Functions::CWaveShapingFunction, Orvel::Math::IFunction>(
        "CWaveShapingFunction as IFunction"),
    Pair<Orvel::Audio::DSP::Functions::CAsymWaveShapingFunction>("CAsymWaveShapingFunction as itself"),
    Pair<Orvel::Audio::DSP::Functions::CAsymWaveShapingFunction, Orvel::Math::IFunction>(
        "CAsymWaveShapingFunction as IFunction"),
};

#if ORVEL_CLASSES_OF_GRITBOX
constexpr bool kGritbox = true;
// Counts registered pairs, not classes: a class registered as itself and as IFunction adds two.
constexpr std::size_t kPairCount = 123;
#else
constexpr bool kGritbox = false;
constexpr std::size_t kPairCount = 98;
#endif

TEST(ProgramClasses, TheProgramRegistersItsOwnSetOfPairs)
{
    // An EXPECT, so a wrong total still lets the loop run and name the pairs at fault.
    EXPECT_EQ(CObjectsFactory::GetInstance().ListRegistrations().size(), kPairCount);
    for (const SPair& pair : kGritboxOnlyPairs)
    {
        void* object = CreateRuntimeObject(pair.classId, pair.categoryId);
        // One check serves both builds: a missing object fails in Gritbox's, a created one in
        // Tidewell's.
        EXPECT_EQ(object != nullptr, kGritbox) << pair.what;
        // Tests the pointer rather than kGritbox, so an object that Tidewell's build creates
        // unexpectedly is destroyed too.
        if (object != nullptr)
            pair.dispose(object);
    }
}

} // namespace
