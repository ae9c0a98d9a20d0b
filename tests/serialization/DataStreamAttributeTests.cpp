/*
 * Checks small adapters that bind a stream to one name, so code that reads or writes a single
 * value need not know where it is stored. Each call goes to the stream entry of that name and
 * returns the stream's own result. An object under a name becomes a child, while with an empty or
 * null name its values go directly into the stream. The partial flag and the context are the
 * stream's as well.
 */
#include "serialization/DataStreamAttribute.h"

#include <gtest/gtest.h>

#include "core/objects/NamedAttributes.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/PartialStream.h"

namespace
{

using namespace Orvel::Serialization;

// Two integers as a nested object. Both must succeed: if "a" fails, "b" is not tried and the
// result is false.
class CPair : public virtual ISerializable
{
public:
    int a = 0;
    int b = 0;
    bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("a", a) && out.WriteInt("b", b); }
    bool DeSerialize(const IReadDataStream& in) override { return in.ReadInt("a", a) && in.ReadInt("b", b); }
};

TEST(DataStreamAttribute, NamedAttributeIsTheStreamEntryOfThatName)
{
    CMemDataObject stream;
    // Holds no value itself: what is written through it can be read from the stream under "gain"
    // at once.
    CWriteDataStreamAttribute gain(stream, "gain");
    EXPECT_TRUE(gain.WriteDouble(0.5));
    double value = 0;
    EXPECT_TRUE(stream.ReadDouble("gain", value));
    EXPECT_EQ(value, 0.5);

    CWriteDataStreamAttribute label(stream, "label");
    EXPECT_TRUE(label.WriteString("x"));
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "count").WriteInt(3));
    // Bit 50 is outside 32 bits, so a narrowed value would not come back equal.
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "big").WriteInt64(1LL << 50));
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "on").WriteBool(true));
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "ratio").WriteFloat(0.25f));
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "raw").WriteData("ab", 2));

    const CReadDataStreamAttribute gainIn(stream, "gain");
    EXPECT_TRUE(gainIn.ReadDouble(value));
    int number = 0;
    // The entry holds a double, and the adapter adds no conversion of its own.
    EXPECT_FALSE(gainIn.ReadInt(number)) << "the stream's own result, kinds unconverted";
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "count").ReadInt(number));
    EXPECT_EQ(number, 3);
    std::int64_t big = 0;
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "big").ReadInt64(big));
    EXPECT_EQ(big, 1LL << 50);
    bool on = false;
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "on").ReadBool(on));
    EXPECT_TRUE(on);
    float ratio = 0;
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "ratio").ReadFloat(ratio));
    EXPECT_EQ(ratio, 0.25f);
    char* text = nullptr;
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "label").ReadString(text));
    EXPECT_STREQ(text, "x");
    delete[] text;
    void* data = nullptr;
    int size = 0;
    // This variant reports the size as an int. The block is still allocated for the caller, who
    // frees it below.
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "raw").ReadData32(data, size));
    EXPECT_EQ(size, 2);
    delete[] static_cast<char*>(data);
}

TEST(DataStreamAttribute, ObjectsUnderANameBecomeChildren)
{
    CPair pair;
    pair.a = 1;
    pair.b = 2;
    CMemDataObject stream;
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "pair").WriteObject(pair));
    // The values sit inside the child "pair", so the outer stream does not know the name "a".
    EXPECT_FALSE(stream.Contains("a"));

    CPair read;
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "pair").ReadObject(read));
    EXPECT_EQ(read.b, 2);
}

TEST(DataStreamAttribute, EmptyNameJoinsTheObjectsValuesToTheStream)
{
    CPair pair;
    pair.a = 1;
    pair.b = 2;
    CMemDataObject stream;
    // Present before the object is written, to show that joining adds values and leaves the
    // existing ones alone.
    stream.WriteInt("own", 9);
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "").WriteObject(pair));
    int a = 0;
    EXPECT_TRUE(stream.ReadInt("a", a));
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(stream.Contains("own"));

    CPair read;
    // Null works like the empty name used for writing, so both find the joined values.
    EXPECT_TRUE(CReadDataStreamAttribute(stream, nullptr).ReadObject(read));
    EXPECT_EQ(read.a, 1);
    EXPECT_EQ(read.b, 2);
}

TEST(DataStreamAttribute, PartialFlagAndContextComeFromTheStream)
{
    Orvel::Core::CNamedAttributes context;
    const CMemDataObject stream(&context);
    // The stream has no entry "x". Flag and context are answered all the same, since they belong
    // to the stream and not to the entry.
    const CReadDataStreamAttribute complete(stream, "x");
    EXPECT_FALSE(complete.IsPartial());
    EXPECT_EQ(complete.GetContext(), &context);

    // Wraps the same complete stream, so the changed answer comes from the wrapper alone.
    const Testing::CPartialReadStream partialStream(stream);
    EXPECT_TRUE(CReadDataStreamAttribute(partialStream, "x").IsPartial());
}

} // namespace
