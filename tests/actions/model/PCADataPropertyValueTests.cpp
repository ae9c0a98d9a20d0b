// The stored form of the preset map's property value.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "actions/model/PCADataPropertyValue.h"
#include "serialization/MemDataObject.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;

// Three observations of two variables: (1, -2), (0.5, 4), (3, 1e300).
CPCADataPropertyValue MakeThreeByTwo()
{
    CPCADataPropertyValue value;
    value.GetModel().SetVariablesCount(2);
    // 1e300 is far beyond the range of a float, so the stored form must keep full doubles.
    const double rows[3][2] = {{1.0, -2.0}, {0.5, 4.0}, {3.0, 1e300}};
    for (const auto& row : rows)
        value.GetModel().AddObservation(row);
    value.Rebuild();
    return value;
}

std::vector<unsigned char> LittleEndian(std::initializer_list<double> numbers)
{
    std::vector<unsigned char> bytes;
    for (double number : numbers)
    {
        // Shifting the bits out from the lowest byte gives the same order on every machine. 1.0
        // becomes six zero bytes, then F0 and 3F.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, 8);
        for (int byte = 0; byte < 8; ++byte, bits >>= 8)
            bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
    }
    return bytes;
}

TEST(PCADataPropertyValue, StoredFormIsColumnByColumnAndRoundTrips)
{
    const CPCADataPropertyValue value = MakeThreeByTwo();
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(value.Serialize(stored));
    std::int64_t variables = 0;
    std::int64_t values = 0;
    ASSERT_TRUE(stored.ReadInt64("variables_count", variables));
    ASSERT_TRUE(stored.ReadInt64("values_count", values));
    EXPECT_EQ(variables, 2);
    // Counts the values of each variable, here the three observations, and not all six numbers.
    EXPECT_EQ(values, 3);
    void* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(stored.ReadData("binary_data", data, size));
    // Copied first, because the buffer from ReadData belongs to the caller and is released on the
    // next line.
    const std::vector<unsigned char> bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    delete[] static_cast<char*>(data);
    // The first variable's three values come before the second's, 48 bytes in all.
    EXPECT_EQ(bytes, LittleEndian({1.0, 0.5, 3.0, -2.0, 4.0, 1e300}));

    CPCADataPropertyValue read;
    ASSERT_TRUE(read.DeSerialize(stored));
    EXPECT_TRUE(read.Equals(value));
    EXPECT_TRUE(read.GetModel().HasDecomposition()) << "recomputed on reading";
    // Clone hands over a raw pointer that the caller must delete.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(read.Clone());
    EXPECT_TRUE(copy->Equals(value));
    EXPECT_FALSE(CPCADataPropertyValue().Equals(value));
}

TEST(PCADataPropertyValue, FormsWhoseBlockDoesNotHoldTheCountsAreRefused)
{
    // Six doubles make 48 bytes, and each case stores the first blockSize bytes of them.
    const std::vector<unsigned char> six = LittleEndian({1, 2, 3, 4, 5, 6});
    const std::int64_t big = std::int64_t{1} << 62;
    struct SCase
    {
        std::int64_t variables;
        std::int64_t values;
        std::size_t blockSize;
        bool accepted;
        int rows;
    };
    // A matching product is not enough: -2 times -3 also gives 6 values, or 48 bytes, but negative
    // counts are refused. Zero variables with an empty block are accepted and give no rows, even
    // when the value count is 5.
    const SCase cases[] = {
        {2, 3, 48, true, 3},
        {3, 2, 48, true, 2},
        {0, 0, 0, true, 0},
        {0, 5, 0, true, 0},
        {2, 3, 40, false, 0},
        {2, 2, 48, false, 0},
        {-2, -3, 48, false, 0},
        {big, 4, 0, false, 0},           // the product of 8 bytes wraps to 0
        {big, big, 48, false, 0},
        {std::int64_t{1} << 32, 1, 48, false, 0},
        {0, 0, 48, false, 0},
    };
    for (const SCase& c : cases)
    {
        Serialization::CMemDataObject stored;
        stored.WriteInt64("variables_count", c.variables);
        stored.WriteInt64("values_count", c.values);
        stored.WriteData("binary_data", six.data(), c.blockSize);
        // Starts with three observations, so the 0 rows expected after a refusal show that the old
        // data is cleared and not kept.
        CPCADataPropertyValue value = MakeThreeByTwo();
        EXPECT_EQ(value.DeSerialize(stored), c.accepted) << c.variables << " x " << c.values;
        EXPECT_EQ(value.GetModel().GetObservationsCount(), c.rows) << c.variables << " x " << c.values;
    }
}

} // namespace
