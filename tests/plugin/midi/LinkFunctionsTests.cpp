/*
 * Checks how a link turns a position between 0 and 1 into a parameter value and back, and how a
 * newly made object is given its surroundings. The conversion combines the parameter's own scale
 * with the minimum, maximum and curve of the link's setting. For the set-up, COwner publishes one
 * named parameter and CNewObject records what it is told. ApplyPostCreateContext passes metadata,
 * the owner's objects and the processing settings on, through those interfaces which the new
 * object's CDynamicObject answers.
 */
#include "plugin/midi/LinkFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CriticalSection.h"
#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/MutexThreadInvoker.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/midi/MIDICCSetting.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using DataModel::Objects::CParamInfo;

TEST(LinkFunctions, PositionsAndValuesAreInverse)
{
    // On a linear 0 to 10 parameter with a full setting, 0.25 gives 0 + 0.25 * 10 = 2.5. A value
    // of 12 would sit at 1.2 and comes back as 1.
    CParamInfo linear(2, 0.0, 10.0, 0.0);
    CMIDICCSetting setting;
    setting.SetMin(0.0);
    setting.SetMax(10.0);
    EXPECT_DOUBLE_EQ(LinkPositionToParamValue(linear, setting, 0.25), 2.5);
    EXPECT_DOUBLE_EQ(ParamValueToLinkPosition(linear, setting, 2.5), 0.25);
    EXPECT_DOUBLE_EQ(ParamValueToLinkPosition(linear, setting, 12.0), 1.0) << "clamped to the range";

    setting.SetMin(2.0);
    setting.SetMax(8.0);
    setting.SetCurve(DataModel::Objects::kCurveSquare);
    for (double position : {0.0, 0.3, 0.5, 1.0})
        EXPECT_NEAR(ParamValueToLinkPosition(linear, setting, LinkPositionToParamValue(linear, setting, position)),
                    position, 1e-12);
    // The square curve bends the position first: 0.5 becomes 0.25, which is then spread over 2 to
    // 8 and gives 3.5. The way back takes the root, so 3.5 leads to 0.25 and then to 0.5.
    EXPECT_NEAR(LinkPositionToParamValue(linear, setting, 0.5), 2.0 + 0.25 * 6.0, 1e-12);

    setting.SetMin(4.0);
    setting.SetMax(4.0);
    EXPECT_DOUBLE_EQ(LinkPositionToParamValue(linear, setting, 0.1), 4.0);
    EXPECT_DOUBLE_EQ(LinkPositionToParamValue(linear, setting, 0.9), 4.0);
    // With no range to divide by, the difference of the scaled positions comes back as it is: 4.5
    // lies at 0.45 and the minimum 4 at 0.4, which leaves 0.05. The linear curve keeps that number
    // unbent.
    setting.SetCurve(DataModel::Objects::kCurveLinear);
    EXPECT_DOUBLE_EQ(ParamValueToLinkPosition(linear, setting, 4.5), 0.05) << "no division: t - lo, unscaled";
}

// Logarithmic travel between 20 and 20000.
struct CLogMapper : DataModel::Objects::IParamPositionMapper
{
    // The inverse of PositionToValue: 20 gives 0, 20000 gives 1, and 20 * 1000^0.5 = 632.4555
    // gives 0.5. The value has to be above zero for the logarithm.
    double ValueToPosition(double value) const override { return std::log(value / 20.0) / std::log(1000.0); }
    double PositionToValue(double position) const override { return 20.0 * std::pow(1000.0, position); }
    IParamPositionMapper* Clone() const override { return new CLogMapper(); }
};

TEST(LinkFunctions, TheParametersScaleCarriesTheLink)
{
    // A logarithmic parameter of 20 Hz to 20 kHz: the middle position of a full
    // setting is the geometric middle, 632 Hz.
    CParamInfo frequency(2, 20.0, 20000.0, 20.0, "f", "Hz", nullptr, nullptr,
                         new CLogMapper());
    CMIDICCSetting setting;
    setting.SetMin(20.0);
    setting.SetMax(20000.0);
    // Spreading the position evenly over the values instead would give 10010, the arithmetic
    // middle.
    EXPECT_NEAR(LinkPositionToParamValue(frequency, setting, 0.5), 632.4555, 1e-3);
}

// Records what the set-up hands to a new object.
struct CNewObject : IMetadataConnect, IPreferencesConnect, ISampleRateSettings, IAudioInit
{
    void ConnectMetadata(const Runtime::INamedObjectsFactory& metadata) override { this->metadata = &metadata; }
    void DisconnectMetadata() override { metadata = nullptr; }
    // gainValue tells three outcomes apart: 0 when this was not called, -1 when the factory gave
    // no object, else the value read. The void pointer may only be cast to the interface whose
    // type id was asked for.
    void ConnectPreferences(const Runtime::INamedObjectsFactory* factory) override
    {
        void* proxy = factory->GetObject("gain", Runtime::TypeIdOf<DataModel::Objects::ICaptureParam>(), nullptr);
        gainValue = proxy != nullptr ? static_cast<DataModel::Objects::ICaptureParam*>(proxy)->GetValue() : -1.0;
        factory->ServesInterface(proxy, Runtime::TypeIdOf<DataModel::Objects::ICaptureParam>());
    }
    // Counts the calls, because a repeated rate would not show in sampleRate.
    void SetSampleRate(double rate) override
    {
        sampleRate = rate;
        ++rateCalls;
    }
    double GetSampleRate() const override { return sampleRate; }
    void SetProcessingSettings(const CProcessingSettings& settings) override { received = settings; }

    const Runtime::INamedObjectsFactory* metadata = nullptr;
    double gainValue = 0.0;
    double sampleRate = 0.0;
    int rateCalls = 0;
    CProcessingSettings received;
};

struct COwner : IPostCreateOwner
{
    COwner() : gain(&lock)
    {
        gain.GetWritableInfo().SetMax(10.0);
        gain.SetValue(3.0);
        auto* object = new Runtime::CDynamicObject();
        object->AddTypedInterface<DataModel::Objects::ICaptureParam>(&gain, false);
        // The key must be the one CNewObject asks for; under another name its gainValue would not
        // become 3.
        objects.AddObject("gain", object, 1);
    }
    const Runtime::IConstDynamicObjectsDictionary& GetNamedObjects() const override { return objects; }
    System::IThreadInvoker& GetOwnerInvoker() const override { return invoker; }

    // Members are built in this order and destroyed in reverse, so the lock exists before the
    // parameter that is given its address and outlives it; objects, which refers to gain, goes
    // before gain does.
    System::CCriticalSection lock;
    DataModel::Objects::CMTCaptureParam gain;
    Runtime::CDynamicObjectsDictionary objects;
    // Mutable because GetOwnerInvoker is const yet hands out a non-const reference.
    mutable System::CMutexThreadInvoker invoker;
    // The metadata of the description the new object is made for.
    DataModel::Objects::CMTSharedMetadata metadata;
};

TEST(LinkFunctions, PostCreateContextReachesAnsweredInterfacesOnly)
{
    COwner owner;
    CNewObject facets;
    Runtime::CDynamicObject full;
    full.AddTypedInterface<IMetadataConnect>(&facets, false);
    full.AddTypedInterface<IPreferencesConnect>(&facets, false);
    full.AddTypedInterface<ISampleRateSettings>(&facets, false);
    full.AddTypedInterface<IAudioInit>(&facets, false);

    CProcessingSettings settings;
    settings.sampleRate = 48000.0;
    settings.maxBlockSize = 256;
    settings.offline = 1;
    ApplyPostCreateContext(full, &owner.metadata, &owner, &settings);
    EXPECT_EQ(facets.metadata, &owner.metadata);
    EXPECT_DOUBLE_EQ(facets.gainValue, 3.0) << "a proxy of the owner's object";
    EXPECT_EQ(facets.rateCalls, 1);
    EXPECT_EQ(facets.received.maxBlockSize, 256);
    EXPECT_EQ(facets.received.offline, 1);

    // Emptied so that a second delivery is visible. The next call passes neither metadata nor
    // owner and repeats 48000, so rateCalls stays at 1 while the block size is written again.
    facets.received = CProcessingSettings();
    ApplyPostCreateContext(full, nullptr, nullptr, &settings);
    EXPECT_EQ(facets.rateCalls, 1) << "the same rate is not told again";
    EXPECT_EQ(facets.received.maxBlockSize, 256) << "the record still is";

    // This object implements all four interfaces too, but only one is registered below, so what it
    // receives depends on the registration and not on its C++ type.
    CNewObject only;
    Runtime::CDynamicObject partial;
    partial.AddTypedInterface<ISampleRateSettings>(&only, false);
    ApplyPostCreateContext(partial, &owner.metadata, &owner, &settings);
    EXPECT_EQ(only.metadata, nullptr);
    // 0 and not -1: ConnectPreferences was not called at all.
    EXPECT_EQ(only.gainValue, 0.0);
    EXPECT_EQ(only.sampleRate, 48000.0);
    EXPECT_EQ(only.received.maxBlockSize, 0);
}

} // namespace
