/*
 * Checks a fixed-size vector of doubles that owns its storage and tolerates bad indices. Reads
 * outside the count give 0.0 and writes there are dropped, so callers need no range check of their
 * own.
 */
#include <gtest/gtest.h>

#include "plugin/bridge/ParamsValues.h"

#include <memory>

using Orvel::Audio::DSP::CParamsValues;

namespace
{

TEST(ParamsValues, EmptyVectorIgnoresEveryAccess)
{
    CParamsValues values(0);
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(values.GetAt(0), 0.0);
    values.SetAt(0, 5.0);
    EXPECT_EQ(values.GetAt(0), 0.0);
    // A negative count is treated as an empty vector.
    EXPECT_EQ(CParamsValues(-3).GetCount(), 0);
}

TEST(ParamsValues, IndicesOutsideTheCountChangeNothing)
{
    // The fourth element lies beyond the count of 3, so reading index 3 must give 0.0 and not
    // 99.0.
    const double source[] = {1.5, -2.0, 3.25, 99.0};
    CParamsValues values(3, source);
    const int outside[] = {3, -1, 1000, -1000};
    for (int index : outside)
    {
        values.SetAt(index, 42.0);
        EXPECT_EQ(values.GetAt(index), 0.0) << index;
    }
    ASSERT_EQ(values.GetCount(), 3);
    EXPECT_EQ(values.GetAt(0), 1.5);
    EXPECT_EQ(values.GetAt(1), -2.0);
    EXPECT_EQ(values.GetAt(2), 3.25);
}

TEST(ParamsValues, ConstructionFromCountAloneOrWithValues)
{
    CParamsValues zeros(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(zeros.GetAt(i), 0.0);

    const double source[] = {0.5, 0.25};
    CParamsValues copied(2, source);
    EXPECT_EQ(copied.GetAt(0), 0.5);
    EXPECT_EQ(copied.GetAt(1), 0.25);
    copied.SetAt(1, 7.0);
    EXPECT_EQ(source[1], 0.25); // its own storage
}

TEST(ParamsValues, CopyOutlivesAndIgnoresItsSource)
{
    auto source = std::make_unique<CParamsValues>(2);
    source->SetAt(0, 1.0);
    source->SetAt(1, 2.0);
    CParamsValues copy(*source);
    source->SetAt(0, -1.0);
    EXPECT_EQ(copy.GetAt(0), 1.0);
    // Destroying the source shows that the copy holds its own values; shared storage would leave
    // it dangling here.
    source.reset();
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetAt(1), 2.0);

    // Through the interfaces the owners hand around.
    Orvel::Core::IValueVector<double>& writable = copy;
    const Orvel::Core::IConstValueVector<double>& readable = copy;
    // Both references name the same object, so a write through one is visible through the other.
    writable.SetAt(1, 3.0);
    EXPECT_EQ(readable.GetAt(1), 3.0);
}

} // namespace
