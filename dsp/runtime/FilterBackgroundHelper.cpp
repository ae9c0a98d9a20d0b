/*
 * Implements the hand-over between an audio thread and a background job with two sets of data: a
 * pending set filled under the snapshot lock, and a work set that the job reads without it.
 * TakeInputs moves inputs, reset request and audio across under one lock, so they belong to the
 * same moment. Pending audio has two lengths: what its streams store, and sampleCount, which is
 * larger while silence is counted; the difference reads as zeros. Objects to release travel
 * separately, on a list under the results lock.
 */
#include "dsp/runtime/FilterBackgroundHelper.h"

#include "core/base/Command.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/Filter.h"
#include "dsp/runtime/WorkerThreadsPool.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Orvel::Audio::DSP
{

namespace
{

// Samples that a pending stream really holds: counted silence is not stored.
int StoredSamples(const CDynamicAudioStream& stream, int count)
{
    // With 200 samples stored and 500 counted this gives 200; the other 300 are silence.
    return std::min(stream.GetSamplesCount(), count);
}

// Gives `target` the source's streams, `count` samples each: what the source
// stores of its first `available` samples, zeros after that.
void CopyStreams(CDynamicAudioStreams& target, const CDynamicAudioStreams& source, int available, int count)
{
    auto& dst = target.GetVector();
    const auto& src = source.GetVector();
    dst.SetCount(src.GetCount(), false);
    for (int c = 0; c < src.GetCount(); ++c)
    {
        dst[c].SetSamplesCount(count, false);
        float* out = dst[c].GetBuffer();
        // Both limits matter: with 200 samples stored, 500 available and 300 wanted, 200 are
        // copied and 100 zeroed.
        const int copied = std::min(StoredSamples(src[c], available), count);
        if (copied > 0)
            std::memcpy(out, src[c].GetConstBuffer(), sizeof(float) * static_cast<std::size_t>(copied));
        if (count > copied)
            std::fill(out + copied, out + count, 0.0f);
    }
}

} // namespace

CBackgroundAudioBlock& CBackgroundAudioBlock::operator=(const CBackgroundAudioBlock& other)
{
    // Copying onto itself would resize each stream before its stored length is read, so counted
    // silence would pass for stored samples and not be zeroed.
    if (&other == this)
        return *this;
    sampleCount = other.sampleCount;
    CopyStreams(streams, other.streams, other.sampleCount, other.sampleCount);
    offline = other.offline;
    midiEvents = other.midiEvents;
    return *this;
}

void CFilterBackgroundHelper::CStreamView::SetSilent(bool silent)
{
    // Only true writes anything; false needs no action, since this view keeps no silence flag.
    if (silent && m_buffer != nullptr && m_count > 0)
        std::fill(m_buffer, m_buffer + m_count, 0.0f);
}

CFilterBackgroundHelper::CFilterBackgroundHelper()
{
    // The audio thread never grows the pending event buffer.
    m_pendingBlock.midiEvents.SetGrowable(false);
}

CFilterBackgroundHelper::~CFilterBackgroundHelper()
{
    // The worker goes first, so that no job is using the snapshots or the release list during the
    // steps below.
    StopWorker();
    m_pendingSnapshot.ClearChangedFlags();
    m_workSnapshot.ClearChangedFlags();
    RunDeferredReleases();
}

void CFilterBackgroundHelper::Configure(int channels, int maxBlockSize, int multiplier)
{
    channels = std::max(channels, 0);
    m_multiplier = multiplier;
    // Multiplied in 64 bits so that large settings cannot overflow: 4 x 512 gives 2048 samples, 0
    // x 512 falls back to 256, and anything above 2^30 is cut to 2^30.
    const long long product = static_cast<long long>(multiplier) * maxBlockSize;
    const int capacity = product < 1 ? 256 : static_cast<int>(std::min<long long>(product, 1 << 30));

    m_pendingBlock.streams.GetVector().SetCount(channels, true);
    m_workBlock.streams.GetVector().SetCount(channels, true);
    m_views.GetVector().SetCount(channels, true);
    for (int c = 0; c < channels; ++c)
    {
        m_pendingBlock.streams.GetVector()[c].SetSamplesCount(capacity, false);
        m_workBlock.streams.GetVector()[c].SetSamplesCount(capacity, false);
    }
    m_workBlock.sampleCount = 0;
    m_pendingBlock.sampleCount = 0;
}

void CFilterBackgroundHelper::BindFilter(const IFilter& filter)
{
    ResizeFilterInputs(m_pendingSnapshot, filter);
    ResizeFilterInputs(m_workSnapshot, filter);
}

void CFilterBackgroundHelper::ReserveMIDIEvents(int n)
{
    Core::CLockGuard guard(m_snapshotLock);
    m_pendingBlock.midiEvents.Reserve(n);
}

void CFilterBackgroundHelper::ReserveDeferredReleases(int n)
{
    Core::CLockGuard guard(m_resultsLock);
    const int count = m_releases.GetCount();
    const int target = std::max(n, count);
    if (target > m_releases.GetCapacity())
    {
        // Growing the count and then restoring it leaves the entries in place and the room behind
        // them, which DeferRelease later fills. Starting from max(n, count) keeps a small n from
        // dropping waiting entries.
        m_releases.SetCount(target, false);
        m_releases.SetCount(count, false);
    }
}

void CFilterBackgroundHelper::StartWorker(Core::ICommand* job, System::CWorkerThreadsPool* pool)
{
    // An existing task keeps its job and pool; to change either, call StopWorker first.
    if (m_worker != nullptr)
        return;
    System::CWorkerThreadsPool& target = pool != nullptr ? *pool : System::GetBackgroundWorkerThreadsPool();
    m_worker = target.CreateWaitableTask(job, false);
}

void CFilterBackgroundHelper::StopWorker()
{
    delete m_worker;
    // Null lets StartWorker create a new task and makes a second StopWorker harmless.
    m_worker = nullptr;
}

bool CFilterBackgroundHelper::PostInputs(const IConstFilterProperties& changes)
{
    Core::CLockGuard guard(m_snapshotLock);
    // Changes from several calls add up here until TakeInputs copies them and clears their flags.
    return m_pendingSnapshot.CopyChanged(changes);
}

bool CFilterBackgroundHelper::PushBlock(const CAudioBlock& block)
{
    const int n = block.sampleCount;
    if (block.inputs == nullptr || n < 1)
        return false;

    auto& streams = m_pendingBlock.streams.GetVector();
    // The limit follows the size of this block, not the configured maximum: with multiplier 4, a
    // block of 128 samples allows 512 pending, even if the streams have room for 2048.
    long long limit = static_cast<long long>(m_multiplier) * n;
    if (streams.GetCount() > 0)
        limit = std::min<long long>(limit, streams[0].m_samples.GetCapacity());

    Core::CLockGuard guard(m_snapshotLock);
    CBackgroundAudioBlock& pending = m_pendingBlock;
    if (pending.discard)
    {
        // Counted silence stands between the stored samples and this block.
        pending.sampleCount = 0;
        pending.midiEvents.Clear();
        pending.discard = false;
    }
    int count = pending.sampleCount;
    long long total = static_cast<long long>(count) + n;
    // The whole backlog goes, not just its oldest part. With multiplier 2 and blocks of 100 the
    // limit is 200; a third block would make 300, so count becomes 0 and only the new 100 samples
    // stay.
    if (total > limit)
    {
        // The job fell behind: the older samples are lost.
        count = 0;
        pending.midiEvents.Clear();
        total = std::min<long long>(n, limit);
    }

    const int oldChannels = streams.GetCount();
    const int channels = m_channelOverride >= 0 ? m_channelOverride : streams.GetCapacity();
    streams.SetCount(channels, false);
    m_views.GetVector().SetCount(channels, false);
    // Channels that join while samples are pending get zeros for that time, so that the new block
    // starts at the same offset in every stream.
    for (int c = oldChannels; c < channels && count > 0; ++c)
    {
        streams[c].SetSamplesCount(count, false);
        streams[c].ZeroSamples();
    }

    const int stored = static_cast<int>(total);
    const int copied = stored - count;
    for (int c = 0; c < channels; ++c)
    {
        // Resized before binding, because the view points into the stream's buffer just behind the
        // `count` older samples.
        streams[c].SetSamplesCount(stored, false);
        m_views.GetVector()[c].Bind(streams[c].GetBuffer() + count, copied);
    }
    CopyAudioStreamsTo(*block.inputs, m_views, copied);

    if (block.midiInput != nullptr && pending.midiEvents.GetCapacity() > 0)
    {
        for (int i = 0; i < block.midiInput->GetCount(); ++i)
        {
            MIDI::CMIDIEvent event(block.midiInput->GetAt(i));
            // Event times count from the start of the pending block, so an event at 10 with 512
            // samples already pending moves to 522.
            event.SetTime(event.GetTime() + count);
            pending.midiEvents.AddEvent(event);
        }
    }
    pending.sampleCount = stored;
    return true;
}

bool CFilterBackgroundHelper::AddSilence(int n)
{
    if (n < 1)
        return false;
    Core::CLockGuard guard(m_snapshotLock);
    const long long count = static_cast<long long>(m_pendingBlock.sampleCount) + n;
    // Added in 64 bits and held at INT32_MAX, so that long silence cannot wrap the count to a
    // negative value.
    m_pendingBlock.sampleCount = static_cast<std::int32_t>(std::min<long long>(count, INT32_MAX));
    m_pendingBlock.discard = true;
    return true;
}

bool CFilterBackgroundHelper::RequestReset()
{
    Core::CLockGuard guard(m_snapshotLock);
    const bool wasPending = m_pendingResetRequest;
    // Requests made before the job takes one merge into a single reset.
    m_pendingResetRequest = true;
    return !wasPending;
}

bool CFilterBackgroundHelper::SetOfflineFlag(bool offline)
{
    Core::CLockGuard guard(m_snapshotLock);
    const bool changed = m_pendingBlock.offline != offline;
    m_pendingBlock.offline = offline;
    return changed;
}

void CFilterBackgroundHelper::ClearPendingAudio()
{
    // Drops audio and events only; input changes, the reset request and the offline flag stay
    // pending.
    Core::CLockGuard guard(m_snapshotLock);
    m_pendingBlock.sampleCount = 0;
    m_pendingBlock.discard = false;
    auto& streams = m_pendingBlock.streams.GetVector();
    for (int c = 0; c < streams.GetCount(); ++c)
        streams[c].SetSamplesCount(0, false);
    m_pendingBlock.midiEvents.Clear();
}

bool CFilterBackgroundHelper::HasPendingChanges()
{
    Core::CLockGuard guard(m_snapshotLock);
    return FilterInputsHaveChanges(m_pendingSnapshot);
}

int CFilterBackgroundHelper::GetPendingSampleCount()
{
    Core::CLockGuard guard(m_snapshotLock);
    return m_pendingBlock.sampleCount;
}

void CFilterBackgroundHelper::TakeInputs(int n)
{
    n = std::max(n, 0);
    Core::CLockGuard guard(m_snapshotLock);
    CBackgroundAudioBlock& pending = m_pendingBlock;

    // The copy must come before the flags are cleared, or the job would not see which inputs
    // changed. Inputs and reset request are taken even when too few samples are pending for audio.
    m_workSnapshot = m_pendingSnapshot;
    m_takenResetRequest = m_pendingResetRequest;
    ClearFilterInputsChangedFlags(m_pendingSnapshot);
    m_pendingResetRequest = false;

    // Emptied before the early return below, so that the job finds no audio left from its last
    // run.
    m_workBlock.sampleCount = 0;
    m_workBlock.offline = pending.offline;
    m_workBlock.midiEvents.Clear();

    const int count = pending.sampleCount;
    if (count < n)
        return;

    auto& streams = pending.streams.GetVector();
    // Counted silence is delivered as zeros, never more than a configured capacity of it.
    const int capacity = streams.GetCount() > 0 ? streams[0].m_samples.GetCapacity() : 0;
    // With n = 0 and room for 2048, a count of 10000 delivers 2048 samples and the rest is
    // dropped; without streams the result is 0. For other n the count was checked above.
    const int delivered = n == 0 ? std::min(count, capacity) : n;
    CopyStreams(m_workBlock.streams, pending.streams, count, delivered);
    m_workBlock.sampleCount = delivered;
    // Copied before the pending list is cleared or cut below, or the events of the taken samples
    // would be lost.
    m_workBlock.midiEvents = pending.midiEvents;

    if (n == 0)
    {
        pending.midiEvents.Clear();
        for (int c = 0; c < streams.GetCount(); ++c)
            streams[c].SetSamplesCount(0, false);
        pending.sampleCount = 0;
        pending.discard = false;
        return;
    }

    m_workBlock.midiEvents.SeekTime(n);
    pending.midiEvents.RemoveEventsBefore(n);
    for (int c = 0; c < streams.GetCount(); ++c)
    {
        // Stored samples and counted silence shrink separately. With 1000 counted, 800 stored and
        // n = 300, 500 samples move to the front and 700 stay counted, the last 200 of them
        // silence. With only 200 stored, the stream empties and the remaining 700 are all silence.
        const int stored = StoredSamples(streams[c], count);
        if (stored > n)
        {
            float* samples = streams[c].GetBuffer();
            // Source and target overlap when more than n samples remain, hence memmove.
            std::memmove(samples, samples + n, sizeof(float) * static_cast<std::size_t>(stored - n));
            streams[c].SetSamplesCount(stored - n, false);
        }
        else
            streams[c].SetSamplesCount(0, false);
    }
    pending.sampleCount = count - n;
    // While counted samples remain, the flag stays set, so the next pushed block still discards
    // them.
    if (pending.sampleCount == 0)
        pending.discard = false;
}

void CFilterBackgroundHelper::ClearTakenChanges()
{
    // Needs no lock, as the work snapshot belongs to the job between calls of TakeInputs.
    m_workSnapshot.ClearChangedFlags();
}

void CFilterBackgroundHelper::DeferRelease(void* object, void (*release)(void*))
{
    const int count = m_releases.GetCount();
    // The entry holds a bare pointer, so the object must stay alive until RunDeferredReleases
    // calls its function.
    m_releases.SetCount(count + 1, false);
    m_releases[count] = CDeferredRelease{object, release};
}

void CFilterBackgroundHelper::RunDeferredReleases()
{
    // Reads the capacity under the lock, allocates without it, then locks again to move the
    // entries out, so that a thread adding an entry does not wait for an allocation.
    for (;;)
    {
        int capacity = 0;
        {
            Core::CLockGuard guard(m_resultsLock);
            if (m_releases.GetCount() == 0)
                return;
            capacity = m_releases.GetCapacity();
        }
        // Sized by capacity, not count, to leave room for entries added between the two locks:
        // with 3 entries in room for 16, another 13 fit before a second pass is needed.
        std::vector<CDeferredRelease> taken(static_cast<std::size_t>(capacity));
        int count = 0;
        {
            Core::CLockGuard guard(m_resultsLock);
            count = m_releases.GetCount();
            if (count > capacity)
                continue; // grew meanwhile: allocate again outside the lock
            std::copy(m_releases.GetArray(), m_releases.GetArray() + count, taken.begin());
            m_releases.SetCount(0, false);
        }
        // Works on the local copy with the lock released, so slow release functions hold nobody
        // up. Entries added from here on wait for the next call.
        for (int i = 0; i < count; ++i)
            if (taken[i].release != nullptr)
                taken[i].release(taken[i].object);
        return;
    }
}

} // namespace Orvel::Audio::DSP
