#include "datamodel/processing/MIDIEventsSort.h"

#include "datamodel/processing/MIDIEvent.h"

#include <algorithm>
#include <utility>

namespace Orvel::Audio::MIDI
{

bool MIDIEventTimeLess(const CMIDIEvent& a, const CMIDIEvent& b)
{
    return static_cast<const IConstMIDIEvent&>(a).GetTime() < static_cast<const IConstMIDIEvent&>(b).GetTime();
}

namespace
{
// Runs sorted by insertion before the merge levels start.
constexpr int kRunLength = 8;

// Bottom-up merge sort over a fixed cache: a merge whose shorter half fits the
// cache goes through it; a longer one is split by the symmetric rotation merge
// until its parts fit.
template <int CacheSize>
class CBlockMergeSorter
{
public:
    void Sort(CMIDIEvent* events, int count)
    {
        for (int start = 0; start < count; start += kRunLength)
            InsertionSort(events + start, events + std::min(start + kRunLength, count));
        for (int width = kRunLength; width < count; width *= 2)
            for (int start = 0; start + width < count; start += 2 * width)
                Merge(events + start, events + start + width, events + std::min(start + 2 * width, count));
    }

private:
    static void InsertionSort(CMIDIEvent* first, CMIDIEvent* last)
    {
        for (CMIDIEvent* i = first + 1; i < last; ++i)
        {
            if (!MIDIEventTimeLess(*i, *(i - 1)))
                continue;
            CMIDIEvent moving = *i;
            CMIDIEvent* j = i;
            do
            {
                *j = *(j - 1);
                --j;
            } while (j > first && MIDIEventTimeLess(moving, *(j - 1)));
            *j = moving;
        }
    }

    // Merges the sorted ranges [first, mid) and [mid, last).
    void Merge(CMIDIEvent* first, CMIDIEvent* mid, CMIDIEvent* last)
    {
        if (first == mid || mid == last || !MIDIEventTimeLess(*mid, *(mid - 1)))
            return; // already in order
        if (MIDIEventTimeLess(*(last - 1), *first))
        {
            std::rotate(first, mid, last); // every event of the second half comes first
            return;
        }
        const long lengthA = mid - first;
        const long lengthB = last - mid;
        if (lengthA <= CacheSize && lengthA <= lengthB)
            MergeForwardThroughCache(first, mid, last);
        else if (lengthB <= CacheSize)
            MergeBackwardThroughCache(first, mid, last);
        else if (lengthA <= CacheSize)
            MergeForwardThroughCache(first, mid, last);
        else
            SymMerge(first, mid, last);
    }

    // The first half goes to the cache; the output is written from the front.
    void MergeForwardThroughCache(CMIDIEvent* first, CMIDIEvent* mid, CMIDIEvent* last)
    {
        CMIDIEvent* const cacheEnd = CopyMIDIEventRange(first, mid, m_cache);
        CMIDIEvent* a = m_cache;
        CMIDIEvent* b = mid;
        CMIDIEvent* out = first;
        while (a < cacheEnd && b < last)
            *out++ = MIDIEventTimeLess(*b, *a) ? *b++ : *a++;
        CopyMIDIEventRange(a, cacheEnd, out);
    }

    // The second half goes to the cache; the output is written from the back.
    void MergeBackwardThroughCache(CMIDIEvent* first, CMIDIEvent* mid, CMIDIEvent* last)
    {
        CMIDIEvent* const cacheEnd = CopyMIDIEventRange(mid, last, m_cache);
        CMIDIEvent* a = mid;
        CMIDIEvent* b = cacheEnd;
        CMIDIEvent* out = last;
        while (a > first && b > m_cache)
            *--out = MIDIEventTimeLess(*(b - 1), *(a - 1)) ? *--a : *--b;
        while (b > m_cache)
            *--out = *--b;
    }

    // Symmetric merge by rotations (stable, no buffer): finds the split that
    // lets one rotation put both halves' parts in place, then merges the two
    // sides, each through the cache once it fits.
    void SymMerge(CMIDIEvent* first, CMIDIEvent* mid, CMIDIEvent* last)
    {
        const long a = 0;
        const long m = mid - first;
        const long c = last - first;
        const long half = (a + c) / 2;
        const long n = half + m;
        long start;
        long r;
        if (m > half)
        {
            start = n - c;
            r = half;
        }
        else
        {
            start = a;
            r = m;
        }
        const long p = n - 1;
        while (start < r)
        {
            const long probe = (start + r) / 2;
            if (!MIDIEventTimeLess(first[p - probe], first[probe]))
                start = probe + 1;
            else
                r = probe;
        }
        const long end = n - start;
        if (start < m && m < end)
            std::rotate(first + start, first + m, first + end);
        if (a < start && start < half)
            Merge(first, first + start, first + half);
        if (half < end && end < c)
            Merge(first + half, first + end, last);
    }

    CMIDIEvent m_cache[CacheSize];
};

template <int CacheSize>
void SortWithCache(CMIDIEvent* events, int count)
{
    CBlockMergeSorter<CacheSize> sorter; // the cache lives in this frame
    sorter.Sort(events, count);
}
} // namespace

void SortMIDIEvents(CMIDIEvent* events, int count)
{
    if (events == nullptr || count <= 1)
        return;
    if (count < 64)
        SortWithCache<64>(events, count);
    else if (count < 256)
        SortWithCache<256>(events, count);
    else
        SortWithCache<512>(events, count);
}

} // namespace Orvel::Audio::MIDI
