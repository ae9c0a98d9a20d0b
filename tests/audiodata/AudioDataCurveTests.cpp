// Audio data as a curve: sample picking, channel means, the limit on samples
// shown, sharing a property value's data, and the stored form.
#include <gtest/gtest.h>

#include "audiodata/AudioDataCurve.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "core/objects/ObjectsFactory.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"

#include <memory>

namespace
{
using namespace Orvel::Audio;
using Orvel::DataModel::Objects::IDynamicPropertyValue;

// `channels` channels of `frames` samples; channel c holds (c + 1) * k at sample k.
CAudioData* MakeRamps(int channels, int frames, double rate = 44100.0)
{
    auto* data = new CAudioData(channels, rate, static_cast<std::uint64_t>(frames));
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = new float[static_cast<std::size_t>(frames)];
        for (int k = 0; k < frames; ++k)
            samples[k] = static_cast<float>((c + 1) * k);
        data->GetStream(c).Set(samples, 0, frames, 1, true, static_cast<std::size_t>(frames));
    }
    return data;
}

TEST(AudioDataCurveTest, PicksTheSampleAtXAndAveragesTheChannels)
{
    struct SCase
    {
        int channels;
        std::int64_t maxSamples;
        double x;
        double expected;
    };
    const SCase cases[] = {
        {1, -1, 0.0, 0.0},   {1, -1, 0.5, 500.0},  {1, -1, 1.0, 999.0}, {1, -1, 7.0, 999.0},
        {1, -1, -0.3, 0.0},  {1, 100, 0.5, 50.0},  {1, 100, 1.0, 99.0}, {1, 5000, 0.5, 500.0},
        {2, -1, 0.5, 750.0}, {3, -1, 0.25, 500.0}, {1, 0, 0.5, 0.0},
    };
    for (const SCase& c : cases)
    {
        CAudioDataCurve curve;
        curve.SetOwnedAudioData(MakeRamps(c.channels, 1000));
        curve.SetMaxSamples(c.maxSamples);
        EXPECT_EQ(curve.Evaluate(c.x), c.expected) << c.channels << " " << c.maxSamples << " " << c.x;
    }

    CAudioDataCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5), 0.0);
    // A channel without buffer adds nothing but still counts.
    CAudioDataCurve partly;
    CAudioData* data = MakeRamps(1, 10);
    data->SetChannelsCount(2);
    partly.SetOwnedAudioData(data);
    EXPECT_EQ(partly.Evaluate(0.5), 2.5);
}

TEST(AudioDataCurveTest, SharesAPropertyValuesDataAndClonesShareTheSameItem)
{
    auto* item = new Orvel::Core::MTRefCountItem<const IDynamicPropertyValue&,
                                                 Orvel::Core::OwnedPtr<IDynamicPropertyValue>>(
        new CAudioDataPropertyValue(MakeRamps(2, 100), false));
    CAudioDataCurve curve;
    curve.SetOwnedAudioData(MakeRamps(1, 10));
    curve.SetSharedAudioData(item);
    curve.SetMaxSamples(50);
    EXPECT_EQ(item->GetRefCount(), 2);
    EXPECT_EQ(curve.Evaluate(0.5), 37.5);
    // The same item again keeps one reference.
    curve.SetSharedAudioData(item);
    EXPECT_EQ(item->GetRefCount(), 2);
    {
        const std::unique_ptr<Orvel::Math::IFunction> clone(curve.Clone());
        auto& copy = dynamic_cast<CAudioDataCurve&>(*clone);
        EXPECT_EQ(copy.GetSharedItem(), item);
        EXPECT_EQ(copy.GetAudioData(), curve.GetAudioData());
        EXPECT_EQ(copy.Evaluate(0.5), 37.5);
        EXPECT_EQ(item->GetRefCount(), 3);
    }
    // The curve keeps the data alive after its owner let go.
    item->Release();
    EXPECT_EQ(curve.Evaluate(1.0), 73.5);
    curve.SetSharedAudioData(nullptr);
    EXPECT_EQ(curve.Evaluate(1.0), 0.0);

    // The clone of a curve that owns its data is empty.
    CAudioDataCurve owner;
    owner.SetOwnedAudioData(MakeRamps(1, 10));
    const std::unique_ptr<Orvel::Math::IFunction> emptyClone(owner.Clone());
    EXPECT_EQ(dynamic_cast<CAudioDataCurve&>(*emptyClone).GetAudioData(), nullptr);
}

TEST(AudioDataCurveTest, StoredFormRestoresAnEqualCopyThroughTheRegistry)
{
    CAudioDataCurve curve;
    curve.SetOwnedAudioData(MakeRamps(2, 64, 48000.0));
    Orvel::Serialization::CMemDataObject store;
    ASSERT_TRUE(store.WriteObject("curve", Orvel::Serialization::CTypeSerializer(&curve)));
    Orvel::Math::IFunction* read = nullptr;
    Orvel::Serialization::TRuntimeDeSerializer<Orvel::Math::IFunction> reader(read);
    ASSERT_TRUE(store.ReadObject("curve", reader));
    const std::unique_ptr<Orvel::Math::IFunction> owned(read);
    auto* copy = dynamic_cast<CAudioDataCurve*>(read);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetAudioData(), curve.GetAudioData());
    EXPECT_TRUE(AudioDataEqual(copy->GetAudioData(), curve.GetAudioData()));

    // "isNull" true empties it.
    Orvel::Serialization::CMemDataObject null;
    null.WriteBool("isNull", true);
    EXPECT_TRUE(copy->DeSerialize(null));
    EXPECT_EQ(copy->GetAudioData(), nullptr);
    // So does a record whose data does not read, and the read fails.
    CAudioDataCurve broken;
    broken.SetOwnedAudioData(MakeRamps(1, 4));
    Orvel::Serialization::CMemDataObject bad;
    bad.WriteBool("isNull", false);
    bad.WriteInt("channelsCount", 2);
    EXPECT_FALSE(broken.DeSerialize(bad));
    EXPECT_EQ(broken.GetAudioData(), nullptr);
    // An empty curve writes only "isNull".
    Orvel::Serialization::CMemDataObject emptyRecord;
    EXPECT_TRUE(CAudioDataCurve().Serialize(emptyRecord));
    EXPECT_FALSE(emptyRecord.Contains("samplesCount"));
}

} // namespace
