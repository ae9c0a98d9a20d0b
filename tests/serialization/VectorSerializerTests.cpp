// Vectors stored as numbered values under a prefix: names, round trips through
// both stores, the reader of stored size, and malformed counts.
#include "serialization/VectorSerializer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/base/DynamicVector.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"
#include "tests/serialization/PartialStream.h"

namespace
{

using namespace Orvel::Serialization;
using Orvel::Core::TDynamicVector;
using CDoubles = TDynamicVector<double>;
using Testing::CPartialReadStream;

CDoubles MakeDoubles(std::vector<double> values)
{
    // The size is cast to int because the vector counts its elements in int, while std::vector
    // counts in size_t.
    return CDoubles(static_cast<int>(values.size()), values.data());
}

// Copies the elements into a std::vector, so that one EXPECT_EQ checks both the count and every
// value. The range runs from GetArray() over GetCount() elements, and an empty vector gives an
// empty result.
std::vector<double> Elements(const CDoubles& vector)
{
    return std::vector<double>(vector.GetArray(), vector.GetArray() + vector.GetCount());
}

// A serialisable element: one int under "n".
struct SNumber : public virtual ISerializable
{
    int n = 0;
    bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("n", n); }
    bool DeSerialize(const IReadDataStream& in) override { return in.ReadInt("n", n); }
};

TEST(VectorSerializerTest, WritesTheCountAndOneNumberedValuePerElement)
{
    // An empty vector must still store its count. Comparing the flat size with a store holding
    // only timeCount = 0 reveals any further value, whatever its name.
    CMemDataObject empty;
    EXPECT_TRUE(TVectorSerializer<CDoubles>(CDoubles(), "time").Serialize(empty));
    CMemDataObject onlyCount;
    onlyCount.WriteInt("timeCount", 0);
    EXPECT_EQ(empty.GetFlatSize(), onlyCount.GetFlatSize());
    // Starts at -1, so that a stored 0 can be told from a count that was never read.
    int count = -1;
    EXPECT_TRUE(empty.ReadInt("timeCount", count));
    EXPECT_EQ(count, 0);

    CMemDataObject out;
    // Eleven elements take the index to two digits. The last is value10 without zero padding,
    // hence the check that value010 is absent, and numbering ends at count - 1, so value11 must
    // not exist.
    ASSERT_TRUE(TVectorSerializer<CDoubles>(MakeDoubles({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5}), "value")
                    .Serialize(out));
    EXPECT_TRUE(out.ReadInt("valueCount", count));
    EXPECT_EQ(count, 11);
    double value = 0;
    EXPECT_TRUE(out.ReadDouble("value0", value));
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(out.ReadDouble("value10", value));
    EXPECT_EQ(value, 10.5);
    EXPECT_FALSE(out.Contains("value010"));
    EXPECT_FALSE(out.Contains("value11"));
}

TEST(VectorSerializerTest, ElementsOfEachKindRoundTripThroughBothStores)
{
    // 1e300 has to survive being stored as text in the XML store, and the comparison below is
    // exact, without a tolerance.
    const CDoubles doubles = MakeDoubles({1.5, -2.25, 1e300});
    TDynamicVector<int> ints(3);
    ints[0] = 7;
    ints[1] = -8;
    ints[2] = INT_MAX;
    TDynamicVector<SNumber> numbers(2);
    numbers[0].n = 41;
    numbers[1].n = 42;

    CMemDataObject memory;
    CXmlDataObject xml("Vectors");
    // Both stores are driven through the same stream interface, and the read targets are created
    // anew in each pass, so nothing read from the first store can hide a failure of the second.
    for (IReadWriteDataStream* store : std::initializer_list<IReadWriteDataStream*>{&memory, &xml})
    {
        ASSERT_TRUE(store->WriteObject("doubles", TVectorSerializer<CDoubles>(doubles, "value")));
        ASSERT_TRUE(store->WriteObject("ints", TVectorSerializer<TDynamicVector<int>>(ints, "in")));
        ASSERT_TRUE(
            store->WriteObject("numbers", TVectorSerializer<TDynamicVector<SNumber>>(numbers, "item")));

        CDoubles readDoubles;
        // Starts longer than the three stored elements, so the read has to shrink it. The other
        // two targets start empty and have to grow.
        TDynamicVector<int> readInts(5);
        TDynamicVector<SNumber> readNumbers;
        TDynamicVectorDeSerializer<CDoubles> doublesReader(readDoubles, "value");
        TDynamicVectorDeSerializer<TDynamicVector<int>> intsReader(readInts, "in");
        TDynamicVectorDeSerializer<TDynamicVector<SNumber>> numbersReader(readNumbers, "item");
        EXPECT_TRUE(store->ReadObject("doubles", doublesReader));
        EXPECT_TRUE(store->ReadObject("ints", intsReader));
        EXPECT_TRUE(store->ReadObject("numbers", numbersReader));

        EXPECT_EQ(Elements(readDoubles), Elements(doubles));
        // An assertion rather than an expectation, because the next line indexes element 2.
        ASSERT_EQ(readInts.GetCount(), 3);
        EXPECT_EQ(readInts[2], INT_MAX);
        ASSERT_EQ(readNumbers.GetCount(), 2);
        EXPECT_EQ(readNumbers[1].n, 42);
    }
}

TEST(VectorSerializerTest, StoredCountResizesBeforeTheElementsAreRead)
{
    // The count promises five elements but only value0 to value3 are written, holding 10, 11, 12
    // and 13.
    CMemDataObject stored;
    stored.WriteInt("valueCount", 5);
    for (int i = 0; i < 4; ++i)
        stored.WriteDouble(("value" + std::to_string(i)).c_str(), 10.0 + i);

    // value4 is missing: an error on a complete stream, allowed on a partial one.
    // The new element is 0 in both cases.
    CDoubles complete = MakeDoubles({1, 2});
    // The target grows from 2 to 5 elements before reading. The missing value4 makes the result
    // false, yet the four elements already read are kept.
    EXPECT_FALSE(TDynamicVectorDeSerializer<CDoubles>(complete, "value").DeSerialize(stored));
    EXPECT_EQ(Elements(complete), (std::vector<double>{10, 11, 12, 13, 0}));

    CDoubles partial = MakeDoubles({1, 2});
    EXPECT_TRUE(
        TDynamicVectorDeSerializer<CDoubles>(partial, "value").DeSerialize(CPartialReadStream(stored)));
    EXPECT_EQ(Elements(partial), (std::vector<double>{10, 11, 12, 13, 0}));

    // A shorter stored vector shrinks the target.
    stored.WriteInt("valueCount", 1);
    // The target enters with five elements and leaves with one. value1 to value3 are still in the
    // store but lie beyond the new count, so they are not read.
    EXPECT_TRUE(TDynamicVectorDeSerializer<CDoubles>(partial, "value").DeSerialize(stored));
    EXPECT_EQ(Elements(partial), std::vector<double>{10});
}

TEST(VectorSerializerTest, MissingCountFailsAndOnlyAPartialStreamReadsIntoTheCurrentSize)
{
    // There is no valueCount here, and value1 is left out on purpose, so that the partial read
    // below meets a present, a missing and an out-of-range element.
    CMemDataObject stored;
    stored.WriteDouble("value0", 5.0);
    stored.WriteDouble("value2", 7.0);

    CDoubles complete = MakeDoubles({1, 2});
    // On a complete stream the missing count ends the read before any element: value0 is stored as
    // 5, but the target keeps its 1.
    EXPECT_FALSE(TDynamicVectorDeSerializer<CDoubles>(complete, "value").DeSerialize(stored));
    EXPECT_EQ(Elements(complete), (std::vector<double>{1, 2}));

    CDoubles partial = MakeDoubles({1, 2});
    // The current size 2 sets the range: value0 becomes 5, value1 is missing and keeps 2, and
    // value2 lies outside. The result is still false because of the missing count.
    EXPECT_FALSE(
        TDynamicVectorDeSerializer<CDoubles>(partial, "value").DeSerialize(CPartialReadStream(stored)));
    EXPECT_EQ(Elements(partial), (std::vector<double>{5, 2}));
}

TEST(VectorSerializerTest, FixedSizeReaderReadsInPlaceAndKeepsMissingElements)
{
    CMemDataObject stored;
    // The fixed-size reader must not act on this count: the targets hold three elements and still
    // hold three afterwards.
    stored.WriteInt("valueCount", 9);
    stored.WriteDouble("value1", 8.0);

    CDoubles complete = MakeDoubles({1, 2, 3});
    // value0 is missing and makes the result false, but reading goes on, since value1 still
    // arrives as 8.
    EXPECT_FALSE(TVectorDeSerializer<CDoubles>(complete, "value").DeSerialize(stored));
    EXPECT_EQ(Elements(complete), (std::vector<double>{1, 8, 3}));

    CDoubles partial = MakeDoubles({1, 2, 3});
    EXPECT_TRUE(TVectorDeSerializer<CDoubles>(partial, "value").DeSerialize(CPartialReadStream(stored)));
    EXPECT_EQ(Elements(partial), (std::vector<double>{1, 8, 3}));
}

TEST(VectorSerializerTest, NegativeAndOversizedCountsAreRefusedWithTheVectorUntouched)
{
    // One value just below zero, one just above the limit, and both extremes of int.
    const int counts[] = {-1, INT_MIN, kMaxVectorCount + 1, INT_MAX};
    for (const int count : counts)
    {
        SCOPED_TRACE(count);
        CMemDataObject stored;
        stored.WriteInt("valueCount", count);
        // A read that went on to the elements would turn the first one from 1 into 9, which the
        // comparisons below would show.
        stored.WriteDouble("value0", 9.0);

        CDoubles complete = MakeDoubles({1, 2});
        EXPECT_FALSE(TDynamicVectorDeSerializer<CDoubles>(complete, "value").DeSerialize(stored));
        EXPECT_EQ(Elements(complete), (std::vector<double>{1, 2}));

        CDoubles partial = MakeDoubles({1, 2});
        // A refused count is not treated like a missing one: even a partial stream does not fall
        // back to the current size, so value0 is not read.
        EXPECT_FALSE(
            TDynamicVectorDeSerializer<CDoubles>(partial, "value").DeSerialize(CPartialReadStream(stored)));
        EXPECT_EQ(Elements(partial), (std::vector<double>{1, 2}));
    }
}

} // namespace
