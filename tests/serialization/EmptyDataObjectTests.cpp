/*
 * Checks that a data object which holds nothing refuses each typed write and read tried on it,
 * leaves the caller's variables as they were, and still reports the partial flag and context given
 * to its constructor.
 */
#include "serialization/EmptyDataObject.h"

#include <gtest/gtest.h>

#include "core/objects/NamedAttributes.h"

namespace
{

using namespace Orvel::Serialization;

class CEmptyPoint : public virtual ISerialize
{
public:
    bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("x", 1); }
};

class CRecordingReader : public virtual IDeSerialize
{
public:
    bool DeSerialize(const IReadDataStream&) override
    {
        called = true;
        return true;
    }
    bool called = false;
};

TEST(EmptyDataObject, EveryOperationFailsAndStoresNothing)
{
    Orvel::Core::CNamedAttributes context;
    CEmptyDataObject empty(true, &context);
    EXPECT_TRUE(empty.IsPartial());
    // The casts ask for the context through each stream interface in turn, so the reading and the
    // writing side must both return the pointer passed in.
    EXPECT_EQ(static_cast<const IReadDataStream&>(empty).GetContext(), &context);
    EXPECT_EQ(static_cast<const IWriteDataStream&>(empty).GetContext(), &context);

    EXPECT_FALSE(empty.WriteInt("a", 1));
    EXPECT_FALSE(empty.WriteString("s", "x"));
    EXPECT_FALSE(empty.WriteData("d", "x", 1));
    EXPECT_FALSE(empty.WriteObject("o", CEmptyPoint()));

    // Starting at 7 and 3, not 0, lets the checks below tell an untouched output from one reset to
    // zero.
    int number = 7;
    char* text = nullptr;
    void* data = nullptr;
    std::size_t size = 3;
    EXPECT_FALSE(empty.ReadInt("a", number));
    EXPECT_FALSE(empty.ReadString("s", text));
    EXPECT_FALSE(empty.ReadData("d", data, size));
    EXPECT_FALSE(empty.ReadStringToBuffer("d", nullptr, size));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(size, 3u);

    // The flag would turn true if ReadObject handed over a stream, so it shows the refusal comes
    // first.
    CRecordingReader reader;
    EXPECT_FALSE(empty.ReadObject("o", reader));
    EXPECT_FALSE(reader.called);

    const CEmptyDataObject complete;
    EXPECT_FALSE(complete.IsPartial());
    EXPECT_EQ(static_cast<const IReadDataStream&>(complete).GetContext(), nullptr);
}

} // namespace
