// Lookup tables interpolate their points correctly, stay inside their storage
// for every argument and every count, and the lookup-table functions survive
// a trip through the XML document and the class registry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/objects/ObjectsFactory.h"
#include "dsp/tables/LUTFunction.h"
#include "dsp/tables/LookupTableSerializer.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

namespace
{
using namespace Orvel::Core;
using namespace Orvel::Math;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::CTypeSerializer;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::IDeSerialize;
using Orvel::Serialization::IReadDataStream;
using Orvel::Serialization::TLookupTableDeSerializer;
using Orvel::Serialization::TLookupTableSerializer;
using Orvel::Serialization::TRuntimeDeSerializer;

// Every ordered comparison with NaN is false, so it can slip past a range check that would catch
// any other argument; the tables must handle it before turning it into an index.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class Table>
Table MakeTable(std::vector<typename Table::ValueType> points, typename Table::ValueType min,
                typename Table::ValueType max)
{
    // The table starts with its range but no points and no sampling function; SetValues then sets
    // both the count and the contents.
    Table table(0, nullptr, min, max);
    table.SetValues(points.data(), static_cast<int>(points.size()));
    return table;
}

TEST(LookupTableTest, NearestAndLinearReadThePointsAsSpecified)
{
    // Four points over [0, 3] lie one unit apart, so x is also the position in the table.
    const auto nearest = MakeTable<CDoubleNearestLookupTable>({0.0, 10.0, 40.0, 90.0}, 0.0, 3.0);
    const auto linear = MakeTable<CDoubleLinearLookupTable>({0.0, 10.0, 40.0, 90.0}, 0.0, 3.0);
    struct SCase
    {
        double x, nearestValue, linearValue;
    };
    // At 1.25 linear reads 10 + 0.25 * 30 = 17.5, while nearest stays at point 1. At 2.5 linear
    // reads 40 + 0.5 * 50 = 65, and nearest rounds up to point 3, which is 90.
    const SCase cases[] = {
        {0.0, 0.0, 0.0},   {0.49, 0.0, 4.9},  {0.5, 10.0, 5.0}, // a half goes up
        {1.25, 10.0, 17.5}, {2.5, 90.0, 65.0}, {3.0, 90.0, 90.0},
        {-7.0, 0.0, 0.0},  {12.0, 90.0, 90.0}, {kNaN, 0.0, 0.0}, // clamped; NaN reads at min
    };
    for (const SCase& c : cases)
    {
        EXPECT_DOUBLE_EQ(nearest.Evaluate(c.x), c.nearestValue) << c.x;
        EXPECT_DOUBLE_EQ(linear.Evaluate(c.x), c.linearValue) << c.x;
    }
}

TEST(LookupTableTest, SplineIsExactAtPointsMonotoneAndFlatAtExtremes)
{
    // Very uneven steps, from 0.05 to 4.95, are where a cubic with unlimited slopes would swing
    // past its points and break the monotone check below.
    const std::vector<double> rising = {0.0, 0.1, 0.15, 2.0, 2.05, 7.0};
    const auto spline = MakeTable<CDoubleSplineLookupTable>(rising, 0.0, 5.0);
    // Exact equality is intended: at a point the spline must return the stored value, including
    // the last one at the upper end of the range.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(spline.Evaluate(k), rising[k]) << k;
    double previous = spline.Evaluate(0.0);
    // 5000 steps of 0.001 cover the whole range [0, 5], so every interval is checked about a
    // thousand times.
    for (int i = 1; i <= 5000; ++i)
    {
        const double value = spline.Evaluate(i * 0.001);
        EXPECT_GE(value, previous) << "not monotone at " << i * 0.001;
        previous = value;
    }
    // The end points are left with zero slope.
    EXPECT_NEAR(spline.Evaluate(1e-4) - spline.Evaluate(0.0), 0.0, 1e-6);
    // The last interval rises by 4.95, so even its average slope would give a difference of about
    // 5e-4 here. With zero end slope the difference is only of the order of 1e-7.
    EXPECT_NEAR(spline.Evaluate(5.0) - spline.Evaluate(5.0 - 1e-4), 0.0, 1e-6);

    // A local maximum is flat and never overshot; a float table agrees.
    const auto peak = MakeTable<CDoubleSplineLookupTable>({0.0, 3.0, 1.0}, 0.0, 2.0);
    const auto floatPeak = MakeTable<CFloatSplineLookupTable>({0.0f, 3.0f, 1.0f}, 0.0f, 2.0f);
    // The float result is compared with a tolerance, because both x and the points are rounded to
    // single precision there.
    for (double x = 0.0; x <= 2.0; x += 0.01)
    {
        EXPECT_LE(peak.Evaluate(x), 3.0) << x;
        EXPECT_NEAR(floatPeak.Evaluate(static_cast<float>(x)), peak.Evaluate(x), 1e-5) << x;
    }
    // With flat ends the curve leaves the peak by about 3 * drop * t * t. For t = 0.001 that is
    // 6e-6 on this side, where the drop is 2, and 9e-6 on the other, where it is 3, both inside
    // the tolerance.
    EXPECT_NEAR(peak.Evaluate(1.001), 3.0, 1e-5);
    EXPECT_NEAR(peak.Evaluate(0.999), 3.0, 1e-5);
}

TEST(LookupTableTest, DegenerateTablesAreDefinedEverywhere)
{
    // No point: 0 for every argument, on every layout.
    const CDoubleNearestLookupTable emptyNearest;
    // The default-constructed table and those given a count of 0 with a real range must behave
    // alike, so both ways of being empty are covered.
    const CFloatLinearLookupTable emptyLinear(0, nullptr, 0.0f, 1.0f);
    const CDoubleSplineLookupTable emptySpline(0, nullptr, -1.0, 1.0);
    for (double x : {-1.0, 0.0, 0.5, 2.0, kNaN})
    {
        EXPECT_EQ(emptyNearest.Evaluate(x), 0.0);
        EXPECT_EQ(emptyLinear.Evaluate(static_cast<float>(x)), 0.0f);
        EXPECT_EQ(emptySpline.Evaluate(x), 0.0);
    }

    // One point, sampled from a function: that value everywhere (no division by 0).
    const CDoubleSplineLookupTable single(1, [](double x) { return x + 7.0; }, 2.0, 5.0);
    // The range has no length, so a position computed as (x - min) / (max - min) would divide by
    // zero. The first point is sampled at 3 and holds 9, the same value as 2 + 7 in the
    // single-point table, which lets one loop check both.
    const CDoubleLinearLookupTable collapsed(4, [](double x) { return x * x; }, 3.0, 3.0);
    for (double x : {-1.0, 2.0, 3.5, 5.0, 9.0, kNaN})
    {
        EXPECT_EQ(single.Evaluate(x), 9.0) << x;
        EXPECT_EQ(collapsed.Evaluate(x), 9.0) << x; // max = min reads P[0]
    }
}

TEST(LookupTableTest, SamplingAndCountChangesKeepTheTableConsistent)
{
    // Points at min + k (max - min) / (n - 1); guards repeat the end values.
    CDoubleSplineLookupTable table(5, [](double x) { return 2.0 * x; }, 1.0, 3.0);
    // Five points over [1, 3] are 0.5 apart: point 1 is sampled at 1.5 and holds 3.
    const double expected[] = {2.0, 3.0, 4.0, 5.0, 6.0};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(table.GetValues()[k], expected[k]);
    EXPECT_EQ(table.Evaluate(3.0), 6.0);

    // Growing keeps the points and adds zeros; the end is read without garbage.
    table.SetCount(7);
    // Stops the test before point 6 is read if the table did not grow.
    ASSERT_EQ(table.GetCount(), 7);
    // The points keep their index, not their argument: the range stays [1, 3], so the value 6 that
    // was read at 3.0 now belongs to x = 1 + 4 / 3.
    EXPECT_EQ(table.GetValues()[4], 6.0);
    EXPECT_EQ(table.GetValues()[6], 0.0);
    // The argument max now reads the added point 6, which is zero.
    EXPECT_EQ(table.Evaluate(3.0), 0.0);
    // Shrinking: the new last point is read at max, with a flat end.
    table.SetCount(3);
    // Point 2 holds 4 and has become the last one, so max reads it.
    EXPECT_EQ(table.Evaluate(3.0), 4.0);
    // A guard value left over from the longer table would give the end a slope, which this
    // argument just below max would reveal.
    EXPECT_NEAR(table.Evaluate(3.0 - 1e-6), 4.0, 1e-9);

    // SetValues of n values leaves exactly n points on every layout.
    const float values[] = {1.0f, -1.0f};
    // Both tables start with nine points, so the two values written below have to shrink them as
    // well as fill them.
    CFloatNearestLookupTable nearest(9, nullptr, 0.0f, 1.0f);
    CFloatLinearLookupTable linear(9, nullptr, 0.0f, 1.0f);
    nearest.SetValues(values, 2);
    linear.SetValues(values, 2);
    EXPECT_EQ(nearest.GetCount(), 2);
    EXPECT_EQ(linear.GetCount(), 2);
    // Two points over [0, 1] put 0.75 three quarters of the way along: 1 + 0.75 * (-2) = -0.5.
    EXPECT_EQ(linear.Evaluate(0.75f), -0.5f);
    EXPECT_EQ(linear.Evaluate(1.0f), -1.0f);
}

// Ten points P[k] = 10 k over [0, 9]: x is the ring position.
CFloatLinearCircularLUTFunction MakeRing()
{
    CFloatLinearCircularLUTFunction ring(10, [](float x) { return 10.0f * x; }, 0.0f, 9.0f);
    return ring;
}

TEST(CircularLUTFunctionTest, WindowOffsetAndWrapFollowTheRing)
{
    struct SCase
    {
        int offset, currentIndex, limit;
        double x, value;
    };
    // The readable window runs from the current index up to, but not including, the limit, and a
    // position outside it reads the point at the current index. With index 2 and limit 5, position
    // 4.9 gives 49, while 5.0 and 1.5 both give P[2] = 20. With index 7 and limit 3 the window
    // wraps around the end: 8.0 and 2.5 are inside, and 5.0 falls in the gap and gives P[7] = 70.
    const SCase cases[] = {
        {0, 0, 0, 3.5, 35.0},  // current index = limit: every position is read
        {0, 2, 5, 4.9, 49.0},  {0, 2, 5, 5.0, 20.0}, {0, 2, 5, 1.5, 20.0},
        {0, 7, 3, 8.0, 80.0},  {0, 7, 3, 2.5, 25.0}, {0, 7, 3, 5.0, 70.0},
        {4, 0, 0, 9.0, 40.0},  // position 13 wraps once by count - 1
        {4, 0, 0, 2.0, 60.0},  {0, 0, 0, kNaN, 0.0},
    };
    for (const SCase& c : cases)
    {
        // A fresh ring for each case keeps the indices of one case from affecting the next.
        CFloatLinearCircularLUTFunction ring = MakeRing();
        ring.SetOffset(c.offset);
        ring.SetCurrentIndex(c.currentIndex);
        ring.SetLimit(c.limit);
        EXPECT_NEAR(ring.Evaluate(c.x), c.value, 1e-4) << c.offset << " " << c.currentIndex << " " << c.limit
                                                        << " at " << c.x;
    }

    // A count not above the current index resets it and keeps the limit.
    CFloatLinearCircularLUTFunction ring = MakeRing();
    ring.SetCurrentIndex(6);
    ring.SetLimit(8);
    // Index 6 is not below the new count of 6, whose last point is 5, so it goes back to 0. The
    // limit stays 8 although it now exceeds the count.
    ring.SetCount(6);
    EXPECT_EQ(ring.GetCount(), 6);
    EXPECT_EQ(ring.GetCurrentIndex(), 0);
    EXPECT_EQ(ring.GetLimit(), 8);
}

TEST(CircularLUTFunctionTest, IndicesFromAStoredRingAreClampedToThePoints)
{
    CFloatSplineCircularLUTFunction ring(4, [](float x) { return x; }, 0.0f, 3.0f);
    CMemDataObject stored;
    ASSERT_TRUE(ring.Serialize(stored));
    // These values are written after the ring's own record, so the reader meets indices that no
    // ring of four points could have.
    stored.WriteInt("offset", -5);
    stored.WriteInt("currentIndex", 1000);
    stored.WriteInt("count", 1 << 20);
    stored.WriteInt("limit", 2);

    CFloatSplineCircularLUTFunction restored;
    EXPECT_TRUE(restored.DeSerialize(stored));
    // The count comes from the points actually stored in the table, not from the separate "count"
    // entry of about a million.
    EXPECT_EQ(restored.GetCount(), 4);
    EXPECT_EQ(restored.GetOffset(), 0);
    // The index 1000 is pulled down to the last point, 3, while the offset -5 is raised to 0; the
    // limit 2 is already in range and is kept.
    EXPECT_EQ(restored.GetCurrentIndex(), 3);
    EXPECT_EQ(restored.GetLimit(), 2);
    // Window [3, 3) + [0, 2): position 2.5 lies outside and reads P[3].
    EXPECT_EQ(restored.Evaluate(2.5), 3.0);
    // Position 1.0 lies in the wrapped part [0, 2) of the window and reads its own point.
    EXPECT_NEAR(restored.Evaluate(1.0), 1.0, 1e-6);

    // Indices set directly out of range are never read outside the points.
    restored.SetOffset(77);
    restored.SetCurrentIndex(-3);
    restored.SetLimit(99);
    for (double x : {0.0, 1.5, 3.0})
        EXPECT_TRUE(std::isfinite(restored.Evaluate(x)));
}

TEST(DeprecatedCircularLUTFunctionTest, ShiftsTheArgumentAndWrapsOnce)
{
    CFloatSplineDeprecatedCircularLUTFunction function(11, [](float x) { return x; }, 0.0f, 1.0f);
    function.SetOffsetValue(0.25f);
    // The offset is added in argument units: 0.9 + 0.25 = 1.15 passes max, and one range length of
    // 1 is subtracted to give 0.15. At 0.5 the sum 0.75 is still in range and nothing wraps.
    EXPECT_NEAR(function.Evaluate(0.9), 0.15, 1e-6);
    EXPECT_NEAR(function.Evaluate(0.5), 0.75, 1e-6);
    EXPECT_EQ(function.Evaluate(kNaN), 0.0); // a NaN stays NaN through the shift and reads at min
}

// Reads the raw bytes of "values" inside "table".
struct SValuesBlock : IDeSerialize
{
    std::vector<unsigned char> bytes;
    // ReadObject calls this with the nested object as the stream, so "values" is looked up inside
    // the table's record and not at the top level.
    bool DeSerialize(const IReadDataStream& in) override
    {
        void* data = nullptr;
        int size = 0;
        if (!in.ReadData32("values", data, size))
            return false;
        bytes.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        // ReadData32 hands over a buffer that the caller must free as a char array; the bytes have
        // been copied by now.
        delete[] static_cast<char*>(data);
        return true;
    }
};

TEST(LookupTableSerializerTest, ValuesAreLittleEndianIeeeOfTheTableType)
{
    const auto doubles = MakeTable<CDoubleLinearLookupTable>({1.5, -2.0}, 0.0, 1.0);
    const auto floats = MakeTable<CFloatLinearLookupTable>({1.5f}, 0.0f, 1.0f);
    CMemDataObject stored;
    ASSERT_TRUE(stored.WriteObject("d", TLookupTableSerializer<CDoubleLinearLookupTable>(doubles)));
    ASSERT_TRUE(stored.WriteObject("f", TLookupTableSerializer<CFloatLinearLookupTable>(floats)));
    SValuesBlock d;
    SValuesBlock f;
    ASSERT_TRUE(stored.ReadObject("d", d));
    ASSERT_TRUE(stored.ReadObject("f", f));
    // As a double 1.5 has the bits 3FF8000000000000 and -2.0 has C000000000000000, each stored
    // lowest byte first. The float 1.5 is 3FC00000 and takes four bytes, so the element width
    // follows the table type.
    const std::vector<unsigned char> expectedDoubles = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0};
    const std::vector<unsigned char> expectedFloats = {0, 0, 0xC0, 0x3F};
    EXPECT_EQ(d.bytes, expectedDoubles);
    EXPECT_EQ(f.bytes, expectedFloats);
}

TEST(LookupTableSerializerTest, ABlockOfTheWrongSizeKeepsTheEarlierPoints)
{
    CMemDataObject stored;
    stored.WriteFloat("min", 0.0f);
    stored.WriteFloat("max", 3.0f);
    stored.WriteInt("valuesCount", 4);
    const float three[] = {1.0f, 2.0f, 3.0f};
    // The record announces four floats, 16 bytes, but the block holds three, 12 bytes.
    stored.WriteData("values", three, sizeof three);

    // Five earlier points, one more than the announced count, show that the count is applied even
    // though the block is rejected.
    auto table = MakeTable<CFloatNearestLookupTable>({9.0f, 8.0f, 7.0f, 6.0f, 5.0f}, 0.0f, 1.0f);
    // The mismatch does not fail the read: the range and the count are taken from the record, the
    // first four old points stay and the fifth is dropped.
    EXPECT_TRUE(TLookupTableDeSerializer<CFloatNearestLookupTable>(table).DeSerialize(stored));
    ASSERT_EQ(table.GetCount(), 4);
    EXPECT_EQ(table.GetMax(), 3.0f);
    const float kept[] = {9.0f, 8.0f, 7.0f, 6.0f};
    EXPECT_EQ(std::memcmp(table.GetValues(), kept, sizeof kept), 0);

    // A complete stream without "max" resets it to 0 and reports failure.
    CMemDataObject incomplete;
    incomplete.WriteFloat("min", 1.0f);
    // This record also has no "valuesCount", and with an empty block the table ends up with no
    // points.
    incomplete.WriteData("values", nullptr, 0);
    EXPECT_FALSE(TLookupTableDeSerializer<CFloatNearestLookupTable>(table).DeSerialize(incomplete));
    EXPECT_EQ(table.GetMax(), 0.0f);
    EXPECT_EQ(table.GetCount(), 0);

    // A forged count far beyond any table is refused instead of allocated.
    auto small = MakeTable<CFloatNearestLookupTable>({1.0f, 2.0f}, 0.0f, 1.0f);
    CMemDataObject forged;
    forged.WriteFloat("min", 0.0f);
    forged.WriteFloat("max", 1.0f);
    // Two billion floats would need 8 billion bytes, more than a 32-bit signed size can express.
    forged.WriteInt("valuesCount", 2000000000);
    forged.WriteData("values", nullptr, 0);
    EXPECT_FALSE(TLookupTableDeSerializer<CFloatNearestLookupTable>(small).DeSerialize(forged));
    // A refused count must leave the table as it was, unlike the short block above, where the new
    // count was applied.
    EXPECT_EQ(small.GetCount(), 2);
}

struct SRegisteredClass
{
    const char* id;
    // Returns a new object on each call, and the caller owns it.
    std::function<IFunction*()> make;
};

// The curve both rises and falls over the sampled range and has no symmetry, so points that were
// lost, shifted or reversed in storage would change the results. The double version below is the
// same curve for tables with double points.
float Wave(float x)
{
    return std::sin(3.0f * x) + 0.25f * x;
}

double WaveD(double x)
{
    return std::sin(3.0 * x) + 0.25 * x;
}

std::vector<SRegisteredClass> RegisteredClasses()
{
    auto shifted = [] {
        auto* f = new CFloatSplineDeprecatedCircularLUTFunction(17, Wave, -1.0f, 2.0f);
        f->SetOffsetValue(0.4f);
        return static_cast<IFunction*>(f);
    };
    // All three settings differ from one another and from 0, so a value that is dropped or swapped
    // on the way shows up. Index 5 with limit 2 also selects the wrapped form of the window.
    auto ring = [](auto* f) {
        f->SetOffset(3);
        f->SetCurrentIndex(5);
        f->SetLimit(2);
        return static_cast<IFunction*>(f);
    };
    // Each identifier has to equal what GetTypeId returns for the class made next to it; the round
    // trip checks that before it writes anything.
    return {
        {"{231C870E-FE12-41c6-8C0D-922CA68AD4F4}", [] { return new CFloatNearestLUTFunction(17, Wave, -1.0f, 2.0f); }},
        {"{1AB22102-22F5-45b9-BDAF-54B85C61968F}", [] { return new CFloatLinearLUTFunction(17, Wave, -1.0f, 2.0f); }},
        {"{CBE364D9-829B-4dd4-91B0-69DE39D28923}", [] { return new CFloatSplineLUTFunction(17, Wave, -1.0f, 2.0f); }},
        {"{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}", [] { return new CDoubleNearestLUTFunction(17, WaveD, -1.0, 2.0); }},
        {"{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}", [] { return new CDoubleLinearLUTFunction(17, WaveD, -1.0, 2.0); }},
        {"{629B2D7F-DC01-4b8f-807A-404F3C396155}", [] { return new CDoubleSplineLUTFunction(17, WaveD, -1.0, 2.0); }},
        {"{C33C6CF6-09E7-47A3-BDEA-D6859969022E}",
         [&] { return ring(new CFloatNearestCircularLUTFunction(17, Wave, -1.0f, 2.0f)); }},
        {"{1591F27D-516A-4D26-806D-BCAF5444EE31}",
         [&] { return ring(new CFloatLinearCircularLUTFunction(17, Wave, -1.0f, 2.0f)); }},
        {"{AAC13163-0B6E-4a60-A1BE-257878A0B336}",
         [&] { return ring(new CFloatSplineCircularLUTFunction(17, Wave, -1.0f, 2.0f)); }},
        {"{F659F5AF-E3E2-455d-82B7-F07A47473B31}",
         [&] { return ring(new CDoubleSplineCircularLUTFunction(17, WaveD, -1.0, 2.0)); }},
        {"{C2D27847-1FD3-461e-9E92-922EAE3D07E2}", shifted},
    };
}

TEST(LUTFunctionRoundTripTest, EveryClassIsRecreatedFromTheXmlDocumentByItsIdentifier)
{
    for (const SRegisteredClass& entry : RegisteredClasses())
    {
        SCOPED_TRACE(entry.id);
        const std::unique_ptr<IFunction> original(entry.make());
        ASSERT_STREQ(original->GetTypeId(), entry.id);

        CXmlDataObject written("Curve");
        // The class identifier is written with the content, so the reading side needs to know only
        // the IFunction interface.
        ASSERT_TRUE(written.WriteObject("curve", CTypeSerializer(original.get())));
        char* text = nullptr;
        ASSERT_TRUE(written.SaveToText(text));
        // SaveToText allocates the text and the caller frees it; the owner is set up at once so
        // that a failed assertion below does not leak it.
        const std::unique_ptr<char[]> ownedText(text);
        // Loading into a second document makes the text the only link between the written and the
        // restored function.
        CXmlDataObject loaded("Curve");
        ASSERT_TRUE(loaded.LoadFromText(text));
        IFunction* read = nullptr;
        TRuntimeDeSerializer<IFunction> reader(read);
        ASSERT_TRUE(loaded.ReadObject("curve", reader));
        const std::unique_ptr<IFunction> restored(read);
        ASSERT_NE(restored, nullptr);
        EXPECT_STREQ(restored->GetTypeId(), entry.id);

        const std::unique_ptr<IFunction> clone(original->Clone());
        // The arguments run past both ends of [-1, 2] to cover clamping and wrapping too. The step
        // is 1/16, exact in binary, and the points are 3/16 apart, so every third argument in the
        // range hits a point and the others fall between points.
        for (double x = -1.5; x <= 2.5; x += 0.0625)
        {
            // Exact equality is possible because the points are stored as their IEEE bytes and not
            // as rounded decimal text.
            EXPECT_EQ(restored->Evaluate(x), original->Evaluate(x)) << x;
            EXPECT_EQ(clone->Evaluate(x), original->Evaluate(x)) << x;
        }
    }
}

TEST(LUTFunctionRoundTripTest, RegistryDefaultsAreEmptyTablesThatEvaluateToZero)
{
    for (const SRegisteredClass& entry : RegisteredClasses())
    {
        // Only the identifier is used here, not the maker, so this checks what the registry
        // creates before any content has been read.
        const std::unique_ptr<IFunction> created(Orvel::Runtime::CreateRuntimeObjectAs<IFunction>(entry.id));
        ASSERT_NE(created, nullptr) << entry.id;
        EXPECT_STREQ(created->GetTypeId(), entry.id);
        for (double x : {-1.0, 0.0, 1.0, kNaN})
            EXPECT_EQ(created->Evaluate(x), 0.0) << entry.id;
    }
    // The loop has just created an object from this same first identifier, so the null result is
    // due to the second one, which asks for something this class does not provide.
    EXPECT_EQ(Orvel::Runtime::CreateRuntimeObject("{231C870E-FE12-41c6-8C0D-922CA68AD4F4}",
                                                  "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}"),
              nullptr);
}

} // namespace
