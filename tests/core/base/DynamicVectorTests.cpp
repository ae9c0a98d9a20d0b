/*
 * Tests the dynamic vectors and the policies that choose their capacity. The policies are checked
 * first as plain functions of a requested count and a current capacity, with tables of expected
 * results. The vector tests then watch capacity and storage address, and use CCounted to see how
 * many elements are constructed, destroyed and assigned. They separate TDynamicVector, which
 * carries its elements over to a new buffer, from TNCDynamicVector, which creates them afresh.
 */
#include <climits>
#include <type_traits>

#include <gtest/gtest.h>

#include "core/strings/CharString.h"
#include "core/base/DynamicVector.h"

using namespace Orvel::Core;

// The default policies depend on the element type: char gets exponential growth and raw memory
// copying, int grows to fit and copies with operator=.
static_assert(std::is_same_v<TDynamicVector<char>, TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>>);
static_assert(std::is_same_v<TDynamicVector<int>, TDynamicVector<int, CStepGrowthStrategy, TEqualOperatorCopier>>);
static_assert(std::is_same_v<TNCDynamicVector<double>, TNCDynamicVector<double, CStepGrowthStrategy>>);
static_assert(!std::is_copy_constructible_v<TNCDynamicVector<int>>);

namespace
{

// Counts its constructions, destructions and assignments; a fresh element holds -1.
struct CCounted
{
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static inline int assigned = 0;

    CCounted() { ++constructed; }
    // Counted as a construction and not as an assignment, so `assigned` shows only copies made
    // into slots that already exist.
    CCounted(const CCounted& other) : value(other.value) { ++constructed; }
    CCounted& operator=(const CCounted& other)
    {
        value = other.value;
        ++assigned;
        return *this;
    }
    ~CCounted() { ++destroyed; }

    int value = -1;
};

// The counters are static and would carry over from one test to the next, so the fixture clears
// them before each.
class DynamicVectorTest : public ::testing::Test
{
protected:
    void SetUp() override { CCounted::constructed = CCounted::destroyed = CCounted::assigned = 0; }

    template<class Vector>
    static void Fill(Vector& vector, int first)
    {
        // Writes the field directly, which leaves the assignment counter untouched. Starting at
        // 10, three elements get 10, 11 and 12.
        for (int i = 0; i < vector.GetCount(); ++i)
            vector[i].value = first + i;
    }
};

TEST(GrowthStrategyTest, StepPolicyFitsExactly)
{
    struct Case
    {
        int count, capacity, expected;
    };
    const Case cases[] = {
        {5, 3, 5},   // grows to exactly the request
        {4, 3, 4},   // one more than the capacity: capacity + step
        {3, 10, 3},  // far below: exact fit
        {9, 10, 9},  // one step below: exact fit
        {10, 10, 10},
        {0, 10, 0},
        {INT_MAX, INT_MAX - 1, INT_MAX},
    };
    const CStepGrowthStrategy step;
    EXPECT_EQ(step.GetStep(), 1);
    for (const Case& c : cases)
        EXPECT_EQ(step.GetTargetCapacity(c.count, c.capacity), c.expected) << c.count << " in " << c.capacity;
}

TEST(GrowthStrategyTest, ExponentialPolicyGrowsByHalfInMultiplesOfFour)
{
    struct Case
    {
        int count, capacity, expected;
    };
    // Growth takes the larger of the request and one and a half times the capacity, rounded up to
    // a multiple of 4. For 6 in 4 that is 6, rounded to 8; for 13 in 12 it is 18, rounded to 20.
    // With capacity 12 the limit for keeping the buffer is 8, so a count of 7 is refitted to 8.
    const Case cases[] = {
        {4, 0, 4},   {6, 4, 8},   {7, 8, 8},   {13, 8, 16},  // growth from an empty buffer
        {8, 12, 12}, {12, 12, 12},                           // kept from two thirds up
        {7, 12, 8},  {13, 12, 20},                           // below two thirds: rounded fit
        {0, 12, 0},  {1, 0, 4},   {0, 0, 0},
        {INT_MAX, INT_MAX - 2, INT_MAX},                     // saturates instead of overflowing
    };
    const CExpGrowthStrategy exp;
    for (const Case& c : cases)
        EXPECT_EQ(exp.GetTargetCapacity(c.count, c.capacity), c.expected) << c.count << " in " << c.capacity;

    // Growth by one element at a time from empty.
    const int expectedSteps[] = {4, 8, 12, 20, 32, 48, 72, 108, 164};
    int capacity = 0;
    int step = 0;
    // Feeds each result back in as the next capacity, as a vector growing by one would. The
    // capacity changes at counts 1, 5, 9, 13, 21 and so on, and the loop stops after the ninth
    // change, at count 109.
    for (int count = 1; step < 9; ++count)
    {
        const int next = exp.GetTargetCapacity(count, capacity);
        if (next != capacity)
        {
            EXPECT_EQ(next, expectedSteps[step++]) << "count " << count;
        }
        capacity = next;
    }
}

TEST_F(DynamicVectorTest, SetCountFollowsThePolicyAndCompactFlag)
{
    TDynamicVector<int> vector;
    EXPECT_EQ(vector.GetArray(), nullptr);
    vector.SetCount(10, false);
    EXPECT_EQ(vector.GetCapacity(), 10);
    for (int i = 0; i < 10; ++i)
        vector[i] = i * 10;

    // Without the compact flag a smaller count leaves the buffer alone, so there is room to grow
    // back to 7 below.
    vector.SetCount(4, false);
    EXPECT_EQ(vector.GetCount(), 4);
    EXPECT_EQ(vector.GetCapacity(), 10);
    const int* storage = vector.GetArray();
    vector.SetCount(7, false);  // fits: no reallocation, left-over values are still there
    EXPECT_EQ(vector.GetArray(), storage);
    EXPECT_EQ(vector[4], 40);
    EXPECT_EQ(vector[6], 60);

    vector.SetCount(5, true);
    EXPECT_EQ(vector.GetCapacity(), 5);
    EXPECT_EQ(vector[4], 40);

    // A count of 0 still keeps the buffer when the flag is false; only the compacting call below
    // releases it and returns the array to null.
    vector.SetCount(0, false);
    EXPECT_NE(vector.GetArray(), nullptr);
    EXPECT_EQ(vector.GetCapacity(), 5);
    vector.SetCount(0, true);
    EXPECT_EQ(vector.GetArray(), nullptr);
    EXPECT_EQ(vector.GetCapacity(), 0);

    vector.SetCount(-3, true);  // negative counts count as 0
    EXPECT_EQ(vector.GetCount(), 0);
    EXPECT_EQ(vector.GetCapacity(), 0);
    TDynamicVector<int> negative(-2);
    EXPECT_EQ(negative.GetCount(), 0);
    EXPECT_EQ(negative.GetArray(), nullptr);
}

TEST_F(DynamicVectorTest, CopyingVectorKeepsElementsAcrossReallocation)
{
    TDynamicVector<CCounted> vector(3);
    Fill(vector, 10);
    TNCDynamicVector<CCounted>& base = vector;  // callers reach SetCount through the base
    // Called through the base type, SetCount must still keep the elements: the new buffer's 5
    // slots are default-constructed, the 3 old values are assigned into them and the 3 old slots
    // are destroyed.
    base.SetCount(5, false);

    EXPECT_EQ(vector.GetCapacity(), 5);
    EXPECT_EQ(vector[0].value, 10);
    EXPECT_EQ(vector[2].value, 12);
    EXPECT_EQ(vector[3].value, -1);
    EXPECT_EQ(vector[4].value, -1);
    EXPECT_EQ(CCounted::constructed, 8);  // 3 + 5 fresh slots
    EXPECT_EQ(CCounted::destroyed, 3);
    EXPECT_EQ(CCounted::assigned, 3);  // the kept elements, one by one
}

TEST_F(DynamicVectorTest, NonCopyingVectorRecreatesElementsOnReallocation)
{
    TNCDynamicVector<CCounted> vector(3);
    Fill(vector, 10);
    vector.SetCount(5, false);

    EXPECT_EQ(vector.GetCapacity(), 5);
    // Every slot holds the fresh value -1, including the three that had been filled. Code using
    // this vector has to set its elements again after growing past the capacity.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(vector[i].value, -1) << i;
    EXPECT_EQ(CCounted::constructed, 8);
    EXPECT_EQ(CCounted::destroyed, 3);
    EXPECT_EQ(CCounted::assigned, 0);

    vector.SetCount(2, false);  // no reallocation: the values stay
    vector[1].value = 7;
    vector.SetCount(5, false);
    EXPECT_EQ(vector[1].value, 7);
}

TEST_F(DynamicVectorTest, DestructionDestroysEverySlot)
{
    {
        TDynamicVector<CCounted> vector(4);
        // Only the count drops to 1. All 4 slots stay constructed until the buffer goes, so the
        // destructor must destroy by capacity and not by count.
        vector.SetCount(1, false);
    }
    EXPECT_EQ(CCounted::constructed, 4);
    EXPECT_EQ(CCounted::destroyed, 4);
}

TEST_F(DynamicVectorTest, CopiesTakeTheCountAsCapacity)
{
    TDynamicVector<CCounted> source(10);
    Fill(source, 100);
    source.SetCount(2, false);

    TDynamicVector<CCounted> copy(source);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetCapacity(), 2);
    EXPECT_EQ(copy[0].value, 100);
    EXPECT_EQ(copy[1].value, 101);
    // Only the 2 counted elements are assigned, although the source was created with 10.
    EXPECT_EQ(CCounted::assigned, 2);

    const int values[] = {7, 8, 9};
    TDynamicVector<int, CStepGrowthStrategy, TMemoryCopier> fromValues(3, values);
    TDynamicVector<int, CStepGrowthStrategy, TMemoryCopier> raw(fromValues);
    EXPECT_EQ(raw.GetCount(), 3);
    EXPECT_EQ(raw[2], 9);
    TNCDynamicVector<int> nc(2, values);
    EXPECT_EQ(nc[1], 8);
    // A copying vector can be built from a non-copying one, which itself has no copy constructor.
    TDynamicVector<int> fromNc(nc);
    EXPECT_EQ(fromNc[0], 7);
}

TEST_F(DynamicVectorTest, AssignmentCopiesCountElements)
{
    TDynamicVector<CCounted> source(3);
    Fill(source, 1);
    TDynamicVector<CCounted> target(8);
    Fill(target, 50);

    target = source;
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.GetCapacity(), 8);  // large enough: kept
    EXPECT_EQ(target[2].value, 3);

    // Must be recognised or harmless: releasing or refilling the buffer first would lose the
    // values.
    target = target;  // self-assignment leaves the elements alone
    EXPECT_EQ(target[0].value, 1);

    TDynamicVector<CCounted> small(1);
    small = source;
    EXPECT_EQ(small.GetCapacity(), 3);
    EXPECT_EQ(small[1].value, 2);

    TDynamicVector<CCounted> moved(std::move(small));
    EXPECT_EQ(moved.GetCount(), 3);
    EXPECT_EQ(moved[2].value, 3);
    // The moved-from vector is left empty with no buffer, so its destructor has nothing to release
    // and the elements have one owner.
    EXPECT_EQ(small.GetCount(), 0);
    EXPECT_EQ(small.GetArray(), nullptr);
}

} // namespace
