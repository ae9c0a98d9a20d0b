/*
 * Checks that sorting MIDI events by time is stable and takes no memory from the heap. Generated
 * events carry their arrival index in the tag, so a swap between events of equal time becomes
 * visible. The result is compared with std::stable_sort using the same time comparison, over many
 * lengths and amounts of equal times.
 */
#include "datamodel/processing/MIDIEventsSort.h"

#include "datamodel/processing/MIDIEvent.h"
#include "tests/datamodel/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
using namespace Orvel::Audio::MIDI;

// Events with times drawn from a few values, so that many are equal; each is
// told apart by its tag (its arrival index) and first data byte.
std::vector<CMIDIEvent> MakeEvents(int count, unsigned seed, int distinctTimes)
{
    // A given seed repeats the same events with the same standard library. distinctTimes must be
    // at least 1, because the range ends at distinctTimes - 1.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> time(0, distinctTimes - 1);
    std::vector<CMIDIEvent> events(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        events[static_cast<std::size_t>(i)].SetTime(time(random));
        events[static_cast<std::size_t>(i)].SetTag(i);
        // The byte wraps after 255, so in longer lists only the tag is unique.
        events[static_cast<std::size_t>(i)].GetData()[0] = static_cast<unsigned char>(i);
    }
    return events;
}

void ExpectSameOrder(const std::vector<CMIDIEvent>& actual, const std::vector<CMIDIEvent>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        // The tag proves the order; time and data prove that the whole event moved along with it.
        ASSERT_EQ(actual[i].GetTag(), expected[i].GetTag()) << "at " << i;
        ASSERT_EQ(actual[i].GetTime(), expected[i].GetTime()) << "at " << i;
        ASSERT_EQ(actual[i].GetData()[0], expected[i].GetData()[0]) << "at " << i;
    }
}

TEST(MIDIEventsSort, EqualTimesKeepArrivalOrder)
{
    std::vector<CMIDIEvent> events(4);
    const double times[] = {5, 1, 5, 1};
    for (int i = 0; i < 4; ++i)
    {
        events[static_cast<std::size_t>(i)].SetTime(times[i]);
        events[static_cast<std::size_t>(i)].GetData()[1] = static_cast<unsigned char>(i);
    }
    SortMIDIEvents(events.data(), 4);
    // Times 5, 1, 5, 1 put arrivals 1 and 3 first, then 0 and 2.
    const int order[] = {1, 3, 0, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(events[static_cast<std::size_t>(i)].GetData()[1], order[i]);
}

TEST(MIDIEventsSort, DegenerateArgumentsDoNothing)
{
    std::vector<CMIDIEvent> events = MakeEvents(3, 1, 3);
    const std::vector<CMIDIEvent> before = events;
    SortMIDIEvents(events.data(), 0);
    SortMIDIEvents(events.data(), -1);
    SortMIDIEvents(events.data(), 1);
    SortMIDIEvents(nullptr, 3);
    ExpectSameOrder(events, before);
}

TEST(MIDIEventsSort, MatchesStdStableSortWithoutAllocating)
{
    // Lengths just below, at and above 8, 64 and 256 expose off-by-one errors where a sort splits
    // its input.
    const int counts[] = {0, 1, 2, 7, 8, 9, 63, 64, 65, 255, 256, 257, 1000, 5000};
    // With a spread of 1 all times are equal and the input must come back unchanged; with 100000
    // few times repeat.
    const int spreads[] = {1, 4, 50, 100000};
    unsigned seed = 1;
    for (int count : counts)
    {
        for (int spread : spreads)
        {
            std::vector<CMIDIEvent> events = MakeEvents(count, seed++, spread);
            std::vector<CMIDIEvent> expected = events;
            std::stable_sort(expected.begin(), expected.end(), MIDIEventTimeLess);

            long allocations = 0;
            {
                // The inner scope limits the counter to the sort, so the vectors copied above and
                // the checks below are not counted.
                Orvel::Tests::CAllocationCounter counter;
                SortMIDIEvents(events.data(), count);
                allocations = counter.GetCount();
            }

            EXPECT_EQ(allocations, 0) << count;
            ExpectSameOrder(events, expected);
            // A failed ASSERT leaves only ExpectSameOrder, not this test, so the loop has to stop
            // itself and name the failing case.
            if (HasFatalFailure())
            {
                ADD_FAILURE() << "count " << count << " spread " << spread;
                return;
            }
        }
    }
}

TEST(MIDIEventsSort, SortedAndReversedInputs)
{
    for (int count : {64, 600, 5000})
    {
        std::vector<CMIDIEvent> events(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            // Integer division gives falling times in runs of three: 64, 64, 64, 63 and so on.
            // Simply reversing the list would turn the order within a run around and fail.
            events[static_cast<std::size_t>(i)].SetTime(count - i / 3);
            events[static_cast<std::size_t>(i)].SetTag(i);
        }
        std::vector<CMIDIEvent> expected = events;
        std::stable_sort(expected.begin(), expected.end(), MIDIEventTimeLess);
        SortMIDIEvents(events.data(), count);
        ExpectSameOrder(events, expected);
        SortMIDIEvents(events.data(), count); // already sorted: unchanged
        ExpectSameOrder(events, expected);
    }
}

} // namespace
