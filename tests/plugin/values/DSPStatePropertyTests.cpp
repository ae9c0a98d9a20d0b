/*
 * Checks how a property holding a document of DSP state works with a filter core, and how its
 * value is copied, compared and stored. A core may offer a serializable state object; reads and
 * writes of the property then go through it, otherwise the property returns what was last set.
 * ReadGain turns a value's document back into a number for the checks. The last two tests use the
 * value alone, with no core.
 */
#include <gtest/gtest.h>

#include "core/threads/CriticalSection.h"
#include "core/objects/ObjectsFactory.h"
#include "plugin/history/IncrementalMemDataObject.h"
#include "plugin/values/DSPStateProperty.h"
#include "serialization/MemDataObject.h"
#include "tests/datamodel/TestFilters.h"

#include <memory>
#include <string>

using namespace Orvel;
using Audio::Plugin::CDSPStateProperty;
using Audio::Plugin::CDSPStatePropertyValue;
using DataModel::Objects::IDynamicPropertyValue;

namespace
{

class CCoreState : public Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& out) const override { return out.WriteInt("gain", gain); }
    // A complete stream without the value resets it.
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        if (in.ReadInt("gain", gain))
            return true;
        // A partial stream may leave out what did not change, so a missing gain keeps its value
        // there: 3 stays 3, while a complete stream makes it 0. Both cases return false.
        if (!in.IsPartial())
            gain = 0;
        return false;
    }
    int gain = 0;
};

// A core that hands out a state object.
class CStatefulFilter : public Orvel::Tests::CTestFilter
{
public:
    CStatefulFilter() : CTestFilter(1, 1) {}
    // The type is lost in void*, so the pointer is converted to ISerializable first; the receiver
    // has to cast back to exactly that type.
    void* GetMIDIOutput() override { return static_cast<Serialization::ISerializable*>(&state); }
    CCoreState state;
};

class CDSPStateCounter : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

int ReadGain(const IDynamicPropertyValue& value)
{
    // Stays -1 when the document has no gain, which tells "missing" apart from a stored 0.
    int gain = -1;
    dynamic_cast<const CDSPStatePropertyValue&>(value).GetDocument().ReadInt("gain", gain);
    return gain;
}

TEST(DSPStateProperty, ReadingAndWritingGoThroughTheCoresState)
{
    CStatefulFilter core;
    core.state.gain = 3;
    System::CCriticalSection lock;
    CDSPStateProperty property(&core, &lock);
    EXPECT_EQ(core.state.gain, 0); // the empty starting value was read by the core

    // Changed behind the property's back: GetValue has to ask the core, not return an earlier
    // copy.
    core.state.gain = 12;
    EXPECT_EQ(ReadGain(property.GetValue()), 12);

    CDSPStatePropertyValue value;
    value.GetDocument().WriteInt("gain", 40);
    CDSPStateCounter changed;
    property.GetValueChangedEvent().AddListener(&changed);
    property.SetValue(value);
    EXPECT_EQ(core.state.gain, 40);
    EXPECT_EQ(changed.count, 1);
    // The counter is destroyed before the property, so it has to leave the event first.
    property.GetValueChangedEvent().Disconnect(&changed);
}

TEST(DSPStateProperty, ACoreWithoutStateLeavesValuesAlone)
{
    Orvel::Tests::CTestFilter core(1, 1);
    CDSPStateProperty property(&core, nullptr);
    EXPECT_EQ(ReadGain(property.GetValue()), -1);

    CDSPStatePropertyValue value;
    value.GetDocument().WriteInt("gain", 5);
    CDSPStateCounter changed;
    property.GetValueChangedEvent().AddListener(&changed);
    property.SetValue(value);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(ReadGain(property.GetValue()), 5);
    property.SetValue(value); // values never compare equal
    EXPECT_EQ(changed.count, 2);
    property.GetValueChangedEvent().Disconnect(&changed);
}

TEST(DSPStatePropertyValue, RoundTripsThroughTheRegistryAndNeverComparesEqual)
{
    CDSPStatePropertyValue value;
    value.GetDocument().WriteInt("gain", 9);
    const CDSPStatePropertyValue copy(value);
    EXPECT_FALSE(copy.Equals(value));
    EXPECT_EQ(ReadGain(copy), 9);
    EXPECT_EQ(value.GetInterface(Audio::Plugin::kReadDataStreamInterfaceId), nullptr);
    EXPECT_EQ(value.GetConstInterface(Audio::Plugin::kWriteDataStreamInterfaceId), nullptr);
    EXPECT_EQ(value.GetInterface(value.GetTypeId()), nullptr);

    Serialization::CMemDataObject stream;
    ASSERT_TRUE(value.Serialize(stream));
    std::unique_ptr<IDynamicPropertyValue> restored(
        Runtime::CreateRuntimeObjectAs<IDynamicPropertyValue>("{05F50BE1-02C8-48A6-9340-CF3D48BBF570}"));
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->DeSerialize(stream));
    EXPECT_EQ(ReadGain(*restored), 9);
}

TEST(DSPStatePropertyValue, MissingOrBadDataFollowsTheStreamsKind)
{
    CDSPStatePropertyValue value;
    value.GetDocument().WriteInt("gain", 2);
    Serialization::CIncrementalMemDataObject partial(nullptr, true, nullptr);
    EXPECT_TRUE(value.DeSerialize(partial));
    EXPECT_EQ(ReadGain(value), 2);

    Serialization::CMemDataObject bad;
    // The gain of 1 comes before the broken element, so reading 2 afterwards shows that nothing is
    // taken over from text that fails later.
    bad.WriteString("data", "<Root gain=\"1\"><unclosed>");
    EXPECT_FALSE(value.DeSerialize(bad));
    EXPECT_EQ(ReadGain(value), 2); // text that does not parse loses nothing

    Serialization::CMemDataObject complete;
    // With no entry in a complete stream the document is emptied as well, hence -1 and not 2.
    EXPECT_FALSE(value.DeSerialize(complete));
    EXPECT_EQ(ReadGain(value), -1);
}

} // namespace
