// Swept values and swept curves: ring sizes, interpolation inside the history,
// the default outside it, the stored form, and malformed stored histories.
#include "math/functions/SweptValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "core/base/DynamicVector.h"
#include "core/objects/ObjectsFactory.h"
#include "math/functions/BinaryFunctions.h"
#include "math/functions/ConstantFunction.h"
#include "math/compound/FunctionsCombination.h"
#include "math/functions/ScalarFunctions.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/VectorSerializer.h"
#include "serialization/XmlDataObject.h"
#include "tests/math/StoredRecords.h"
#include "tests/serialization/PartialStream.h"

namespace
{
using namespace Orvel::Math;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::CTypeSerializer;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::TVectorSerializer;
using CDoubles = Orvel::Core::TDynamicVector<double>;

TEST(SweptValuesTest, RingSizesArePowersOfTwoOfAtLeastTwo)
{
    const struct
    {
        // Requests are rounded up to the next power of two, so 5 becomes 8 and 200 becomes 256.
        // Requests of 0 and 1 are raised to 2, and UINT_MAX is limited to the largest vector count
        // that can be stored.
        unsigned requested;
        int size;
    } cases[] = {{0, 2},     {1, 2},     {2, 2},
                 {3, 4},     {5, 8},     {7, 8},
                 {200, 256}, {256, 256}, {UINT_MAX, Orvel::Serialization::kMaxVectorCount}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        CSweptValues values;
        values.SetSize(c.requested);
        EXPECT_EQ(values.GetSize(), c.size);
        CSweptCurvesFunction curves;
        curves.SetSize(c.requested);
        EXPECT_EQ(curves.GetSize(), c.size);
    }
}

// Sized to 4, default 7, samples (0, 1), (0.25, 2), (0.5, 3).
CSweptValues ThreeSamples()
{
    CSweptValues values;
    // Sizing comes first because a ring without positions refuses samples.
    values.SetSize(4);
    values.SetDefaultValue(7.0);
    // ASSERT_TRUE returns without a value, which a function with a result cannot do, so
    // EXPECT_TRUE is used.
    EXPECT_TRUE(values.AddPoint(0.0, 1.0));
    EXPECT_TRUE(values.AddPoint(0.25, 2.0));
    EXPECT_TRUE(values.AddPoint(0.5, 3.0));
    return values;
}

TEST(SweptValuesTest, InterpolatesInsideTheHistoryAndGivesTheDefaultOutside)
{
    const CSweptValues values = ThreeSamples();
    EXPECT_EQ(values.GetPointsCount(), 3);
    // The samples are 0.25 apart, which makes 4 per second. Quarters are exact in binary, so an
    // exact comparison works.
    EXPECT_EQ(values.GetPointsPerSecond(), 4.0);
    // The argument is a time relative to the newest sample, at 0.5. So -0.125 lies halfway between
    // 2 and 3, and -0.4 means time 0.1, giving 1 + 0.1 / 0.25 = 1.4. Positive arguments hold the
    // newest value, and -0.75 lies before the oldest sample and gives the default 7.
    const struct
    {
        double x;
        double value;
    } cases[] = {{1.0, 3.0}, {0.0, 3.0}, {-0.125, 2.5}, {-0.25, 2.0}, {-0.4, 1.4}, {-0.5, 1.0}, {-0.75, 7.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(values.Evaluate(c.x), c.value);
    }

    // Without a ring there is no newest sample, so even 0 gives the default.
    CSweptValues unsized;
    unsized.SetDefaultValue(4.0);
    EXPECT_EQ(unsized.Evaluate(-1.0), 4.0);
    EXPECT_EQ(unsized.Evaluate(0.0), 4.0);
}

TEST(SweptValuesTest, AFullRingOverwritesTheOldestSamples)
{
    CSweptValues values;
    values.SetSize(4);
    // Six samples go into four positions, so times 2 to 5 with values 12 to 15 remain.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(values.AddPoint(i, 10.0 + i));
    EXPECT_EQ(values.GetPointsCount(), 4);
    EXPECT_EQ(values.Evaluate(0.0), 15.0);
    EXPECT_EQ(values.Evaluate(-3.0), 12.0);
    // Time 2.5 lies between the two oldest samples kept, which checks interpolation after the ring
    // has wrapped.
    EXPECT_EQ(values.Evaluate(-2.5), 12.5);
    // Time 1.5 was overwritten, so the result is the default, 0 when none is set.
    EXPECT_EQ(values.Evaluate(-3.5), 0.0);
}

TEST(SweptValuesTest, SamplesThatDoNotMoveTheClockOnAreRefused)
{
    CSweptValues values = ThreeSamples();
    // An equal time is refused as well as an earlier one, since interpolation would divide by a
    // zero interval.
    EXPECT_FALSE(values.AddPoint(0.5, 9.0));
    EXPECT_FALSE(values.AddPoint(0.1, 9.0));
    EXPECT_FALSE(values.AddPoint(std::nan(""), 9.0));
    // A refused sample must leave the count, the newest value and the interpolation as they were.
    EXPECT_EQ(values.GetPointsCount(), 3);
    EXPECT_EQ(values.Evaluate(0.0), 3.0);
    EXPECT_DOUBLE_EQ(values.Evaluate(-0.125), 2.5);

    CSweptValues unsized;
    EXPECT_FALSE(unsized.AddPoint(1.0, 1.0));

    CSweptValues single;
    single.SetSize(2);
    single.SetDefaultValue(-1.0);
    ASSERT_TRUE(single.AddPoint(3.0, 5.0));
    EXPECT_EQ(single.Evaluate(0.0), 5.0);
    // One sample has no neighbour to interpolate with, so anything before it is already outside
    // the history.
    EXPECT_EQ(single.Evaluate(-0.01), -1.0);
}

TEST(SweptValuesTest, TheWholeRingRoundTripsThroughBothStores)
{
    CSweptValues stored;
    stored.SetSize(4);
    stored.SetDuration(2.0);
    stored.SetDefaultValue(-3.0);
    ASSERT_TRUE(stored.AddPoint(1.0, 4.0));
    ASSERT_TRUE(stored.AddPoint(1.5, 6.0));

    CMemDataObject memory;
    CXmlDataObject xml("Swept");
    ASSERT_TRUE(stored.Serialize(memory));
    ASSERT_TRUE(stored.Serialize(xml));

    // Reads a single count out of a nested record. It starts at -1, so a count that was not read
    // cannot pass for a stored one.
    struct SCount : Orvel::Serialization::IDeSerialize
    {
        const char* name;
        int count = -1;
        explicit SCount(const char* n) : name(n) {}
        bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
        {
            return in.ReadInt(name, count);
        }
    } valueCount("valueCount"), timeCount("timeCount");
    ASSERT_TRUE(memory.ReadObject("values", valueCount));
    ASSERT_TRUE(memory.ReadObject("times", timeCount));
    // Two samples were recorded, yet all four ring positions are stored.
    EXPECT_EQ(valueCount.count, 4);
    EXPECT_EQ(timeCount.count, 4);

    for (const Orvel::Serialization::IReadDataStream* store :
         std::initializer_list<const Orvel::Serialization::IReadDataStream*>{&memory, &xml})
    {
        // The target starts with other samples and a default of 7, so anything left over from it
        // would show in the comparisons.
        CSweptValues restored = ThreeSamples();
        ASSERT_TRUE(restored.DeSerialize(*store));
        EXPECT_EQ(restored.GetSize(), 4);
        EXPECT_EQ(restored.GetDuration(), 2.0);
        // The points cover the newest sample, the middle, the oldest sample and, at -0.6, the
        // default.
        for (const double x : {0.0, -0.25, -0.5, -0.6})
            EXPECT_EQ(restored.Evaluate(x), stored.Evaluate(x)) << x;
        // Recording goes on where the stored history stopped.
        EXPECT_FALSE(restored.AddPoint(1.5, 0.0));
        EXPECT_TRUE(restored.AddPoint(2.0, 8.0));
        // The new sample (2, 8) joins the restored (1.5, 6), so halfway between them is 7.
        EXPECT_EQ(restored.Evaluate(-0.25), 7.0);
    }

    // A history that was never sized also restores.
    CMemDataObject empty;
    ASSERT_TRUE(CSweptValues().Serialize(empty));
    CSweptValues fromEmpty = ThreeSamples();
    EXPECT_TRUE(fromEmpty.DeSerialize(empty));
    // The ring of 4 in the target must give way to the stored size of 0.
    EXPECT_EQ(fromEmpty.GetSize(), 0);
}

void WriteDoubles(CMemDataObject& record, const char* name, const char* prefix, std::vector<double> values)
{
    const CDoubles vector(static_cast<int>(values.size()), values.data());
    // The prefix names the entries inside the nested record, such as valueCount and value0, so it
    // has to match what the reader looks for.
    record.WriteObject(name, TVectorSerializer<CDoubles>(vector, prefix));
}

TEST(SweptValuesTest, MalformedHistoriesAreDiscarded)
{
    // The base record: a ring of 4 with samples at 0, 0.25 and 0.5 (index 2).
    CMemDataObject base;
    ASSERT_TRUE(ThreeSamples().Serialize(base));

    // The mask is the ring size less one, 3 for a ring of 4. Most cases break one relation between
    // mask, ring sizes, index, count and times. A ring of 3 with mask 2 satisfies that relation
    // but is no power of two.
    const struct
    {
        const char* label;
        void (*edit)(CMemDataObject&);
    } cases[] = {
        {"mask 3, rings of 5",
         [](CMemDataObject& r)
         {
             WriteDoubles(r, "values", "value", {1, 2, 3, 0, 0});
             WriteDoubles(r, "times", "time", {0, 1, 2, 0, 0});
         }},
        {"rings of different sizes",
         [](CMemDataObject& r) {
             WriteDoubles(r, "times", "time", {0, 1, 2, 3, 4, 5, 6, 7});
         }},
        {"ring of 3, mask 2",
         [](CMemDataObject& r)
         {
             WriteDoubles(r, "values", "value", {1, 2, 3});
             WriteDoubles(r, "times", "time", {0, 1, 2});
             r.WriteInt("mask", 2);
         }},
        {"negative value count",
         [](CMemDataObject& r)
         {
             CMemDataObject values;
             values.WriteInt("valueCount", -4);
             r.WriteObject("values", values);
         }},
        {"mask INT_MAX", [](CMemDataObject& r) { r.WriteInt("mask", INT_MAX); }},
        {"index past the ring", [](CMemDataObject& r) { r.WriteInt("currentIndex", 7); }},
        {"index below -1", [](CMemDataObject& r) { r.WriteInt("currentIndex", -5); }},
        {"index -1 with samples", [](CMemDataObject& r) { r.WriteInt("currentIndex", -1); }},
        {"more samples than positions", [](CMemDataObject& r) { r.WriteInt("pointsCount", 5); }},
        {"negative sample count", [](CMemDataObject& r) { r.WriteInt("pointsCount", -1); }},
        {"times not increasing",
         [](CMemDataObject& r) {
             WriteDoubles(r, "times", "time", {0, 0.5, 0.25, 0});
         }},
        {"NaN time",
         [](CMemDataObject& r) {
             WriteDoubles(r, "times", "time", {0, std::nan(""), 0.5, 0});
         }},
        {"NaN rate", [](CMemDataObject& r) { r.WriteDouble("pointsPerSecond", std::nan("")); }},
        {"negative rate", [](CMemDataObject& r) { r.WriteDouble("pointsPerSecond", -4.0); }},
    };
    for (const auto& c : cases)
    {
        for (const bool partial : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.label << (partial ? ", partial" : ", complete"));
            // Edits go into a fresh copy, so damage from one case cannot reach the next.
            CMemDataObject record(base);
            c.edit(record);
            CSweptValues target;
            const bool result =
                partial ? target.DeSerialize(Orvel::Serialization::Testing::CPartialReadStream(record))
                        : target.DeSerialize(record);
            // The same damage fails a complete read but not a partial one. The history is
            // discarded either way, so the result alone does not tell whether samples survived.
            EXPECT_EQ(result, partial);
            EXPECT_EQ(target.GetSize(), 0);
            EXPECT_EQ(target.GetPointsCount(), 0);
            // The stored default of 7 is dropped together with the samples.
            EXPECT_EQ(target.GetDefaultValue(), 0.0);
            EXPECT_EQ(target.Evaluate(0.0), 0.0);
            EXPECT_EQ(target.Evaluate(-0.1), 0.0);
            EXPECT_FALSE(target.AddPoint(10.0, 1.0)); // needs sizing again
            // Sizing again is enough to make the discarded object record once more.
            target.SetSize(2);
            EXPECT_TRUE(target.AddPoint(10.0, 1.0));
        }
    }
}

TEST(SweptCurvesFunctionTest, InterpolatesBetweenRecordedCurves)
{
    CSweptCurvesFunction curves;
    curves.SetSize(4);
    // The constant is a temporary that is gone after this statement, so the function has to keep
    // its own copy.
    curves.SetDefaultCurve(CConstantFunction(5.0));
    EXPECT_EQ(curves.Evaluate(-1.0, 3.0), 5.0);

    ASSERT_TRUE(curves.AddCurve(0.0, CConstantFunction(0.0)));
    // Identity plus identity gives 2x, so this curve is 6 at 3.
    const CFunctionsCombination doubling(GetIdentityFunction(), GetIdentityFunction(), GetSumBinaryFunction(),
                                         0);
    ASSERT_TRUE(curves.AddCurve(1.0, doubling));
    // As with single values, a curve at the time of the newest one is refused.
    EXPECT_FALSE(curves.AddCurve(1.0, doubling));

    EXPECT_EQ(curves.Evaluate(0.0, 3.0), 6.0);
    // Halfway between the curves the result is the mean of 0 and 6. The first argument is the
    // relative time and the second goes to the curves.
    EXPECT_EQ(curves.Evaluate(-0.5, 3.0), 3.0);
    EXPECT_EQ(curves.Evaluate(-1.0, 3.0), 0.0);
    EXPECT_EQ(curves.Evaluate(-1.5, 3.0), 5.0);

    // The clone owns copies: it keeps evaluating after the source is cleared.
    const std::unique_ptr<IBinaryFunction> clone(curves.Clone());
    curves.Clear();
    EXPECT_EQ(curves.GetSize(), 0);
    // Clearing removes the ring but keeps the default curve, so 5 is returned and not 0.
    EXPECT_EQ(curves.Evaluate(0.0, 3.0), 5.0);
    EXPECT_EQ(clone->Evaluate(-0.5, 3.0), 3.0);
}

TEST(SweptCurvesFunctionTest, RoundTripsAndDiscardsMalformedHistories)
{
    CSweptCurvesFunction stored;
    stored.SetSize(2);
    stored.SetDefaultCurve(CConstantFunction(5.0));
    ASSERT_TRUE(stored.AddCurve(0.0, CConstantFunction(0.0)));
    ASSERT_TRUE(stored.AddCurve(1.0, *GetSquareFunction()));
    ASSERT_TRUE(stored.AddCurve(2.0, *GetSinFunction())); // replaces the oldest

    CXmlDataObject xml("Swept");
    ASSERT_TRUE(stored.Serialize(xml));
    CSweptCurvesFunction restored;
    // A different size and curve are set beforehand to show that restoring replaces both.
    restored.SetSize(8);
    ASSERT_TRUE(restored.AddCurve(0.0, *GetCosFunction()));
    ASSERT_TRUE(restored.DeSerialize(xml));
    EXPECT_EQ(restored.GetSize(), 2);
    // At -0.5 the sine and the square are mixed, at -1 the square stands alone, and -2 falls on
    // the overwritten curve and gives the default.
    for (const double x : {0.0, -0.5, -1.0, -2.0})
        EXPECT_EQ(restored.Evaluate(x, 0.5), stored.Evaluate(x, 0.5)) << x;

    // A stored null curve among the retained samples reads as the default curve.
    {
        CXmlDataObject record("Swept");
        ASSERT_TRUE(stored.Serialize(record));
        struct SCurves : Orvel::Serialization::ISerialize
        {
            bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
            {
                const CTypeSerializer square(GetSquareFunction());
                // The third curve wrapped round to position 0, so the null takes the place of the
                // newest curve and the square stays at position 1.
                return out.WriteInt("valueCount", 2) && out.WriteObject("value0", CTypeSerializer(nullptr)) &&
                       out.WriteObject("value1", square);
            }
        };
        record.WriteObject("values", SCurves());
        CSweptCurvesFunction target;
        ASSERT_TRUE(target.DeSerialize(record));
        EXPECT_EQ(target.Evaluate(0.0, 2.0), 5.0);
        EXPECT_EQ(target.Evaluate(-1.0, 2.0), 4.0);
        // The substitute takes part in interpolation like a recorded curve: halfway between 5 and
        // 4 is 4.5.
        EXPECT_EQ(target.Evaluate(-0.5, 2.0), 0.5 * (5.0 + 4.0));
    }

    // A stored null default curve gives the constant 0 and fails the restore.
    {
        CXmlDataObject record("Swept");
        ASSERT_TRUE(stored.Serialize(record));
        record.WriteObject("defaultValue", CTypeSerializer(nullptr));
        CSweptCurvesFunction target;
        EXPECT_FALSE(target.DeSerialize(record));
        // Unlike a malformed ring, a null default fails the read but keeps the recorded curves.
        EXPECT_EQ(target.GetSize(), 2);
        EXPECT_EQ(target.Evaluate(-5.0, 1.0), 0.0);
    }

    // Sizes that do not agree discard every curve and the default curve.
    {
        CXmlDataObject record("Swept");
        ASSERT_TRUE(stored.Serialize(record));
        // Mask 3 calls for rings of 4, while the stored rings have 2 positions.
        record.WriteInt("mask", 3);
        CSweptCurvesFunction target;
        target.SetSize(2);
        target.SetDefaultCurve(CConstantFunction(1.0));
        ASSERT_TRUE(target.AddCurve(0.0, *GetCosFunction()));
        EXPECT_FALSE(target.DeSerialize(record));
        EXPECT_EQ(target.GetSize(), 0);
        EXPECT_EQ(target.GetPointsCount(), 0);
        // The result must be neither the cosine nor the earlier default of 1.
        EXPECT_EQ(target.Evaluate(0.0, 1.0), 0.0);
        EXPECT_FALSE(target.AddCurve(5.0, *GetCosFunction()));
    }
}

TEST(SweptValuesTest, BothClassesAreCreatedByTheRegistry)
{
    using Orvel::Runtime::CreateRuntimeObject;
    using Orvel::Runtime::TypeIdOf;
    // The cast must name the same interface as the second identifier, because the returned pointer
    // refers to that interface.
    std::unique_ptr<IFunction> values(
        static_cast<IFunction*>(CreateRuntimeObject(TypeIdOf<CSweptValues>(), TypeIdOf<IFunction>())));
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->Evaluate(-1.0), 0.0);
    std::unique_ptr<IBinaryFunction> curves(static_cast<IBinaryFunction*>(
        CreateRuntimeObject(TypeIdOf<CSweptCurvesFunction>(), TypeIdOf<IBinaryFunction>())));
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(curves->Evaluate(-1.0, 2.0), 0.0);
    // Swept values depend on one variable, so a request for the two-variable interface gives null.
    EXPECT_EQ(CreateRuntimeObject(TypeIdOf<CSweptValues>(), TypeIdOf<IBinaryFunction>()), nullptr);
}

} // namespace
