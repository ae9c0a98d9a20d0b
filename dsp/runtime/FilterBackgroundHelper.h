#pragma once

// Moves a leaf processor's expensive work off the audio thread. The processor
// embeds one helper. On the audio thread it only hands over what its
// background job needs (changed inputs, a reset request, the block's input
// samples and MIDI events, counted silence) and triggers the worker task; the
// job command, run by that task on a worker pool, takes everything in one step
// (TakeInputs) and then works on its own copy without locking. Objects that
// the audio thread must drop go onto the deferred-release list, which the job
// empties.
//
// Set-up (Configure, BindFilter, Reserve..., Start/StopWorker) runs with no
// job running. After set-up the audio-thread operations allocate nothing:
// streams are pre-sized, MIDI events go only into room reserved beforehand
// (events beyond it are refused), and deferred releases fit the reserved list.
//
// Locks: the snapshot lock guards everything pending and is held only while
// copying; the results lock guards the deferred-release list (owners also
// guard the results their job publishes with it). Release functions run
// outside both.

#include "core/threads/CriticalSection.h"
#include "core/base/DynamicVector.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/midi/BufferMIDITarget.h"

namespace Orvel::System
{
class CWorkerThreadsPool;
class IWaitablePoolWorkerTask;
} // namespace Orvel::System

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::Audio::DSP
{

class IFilter;
struct CAudioBlock;

// Audio handed from the audio thread to a background job.
struct CBackgroundAudioBlock
{
    CBackgroundAudioBlock() = default;
    CBackgroundAudioBlock(const CBackgroundAudioBlock& other) { *this = other; }
    // As many streams as the source, each of the source's sample count; stream
    // samples that the source does not hold (counted silence) are zeros. Then
    // the offline flag and the MIDI events.
    CBackgroundAudioBlock& operator=(const CBackgroundAudioBlock& other);

    // The block's length in samples; may exceed the samples that the streams
    // hold while it counts silence.
    std::int32_t sampleCount = 0;
    CDynamicAudioStreams streams;
    // The pending samples are counted silence and go with the next pushed block.
    bool discard = false;
    bool offline = false;
    // Times in samples from the block's start.
    MIDI::CBufferMIDITarget midiEvents;
};

// An object waiting to be released; `release` is called with `object`.
struct CDeferredRelease
{
    void* object = nullptr;
    void (*release)(void* object) = nullptr;
};

class CFilterBackgroundHelper
{
public:
    CFilterBackgroundHelper();
    // Deletes the worker task (waiting for a run), clears the snapshots'
    // changed flags and runs the deferred releases.
    ~CFilterBackgroundHelper();
    // A cloned processor starts with a fresh helper.
    CFilterBackgroundHelper(const CFilterBackgroundHelper&) = delete;
    CFilterBackgroundHelper& operator=(const CFilterBackgroundHelper&) = delete;

    // Release functions for DeferRelease: delete through the given type, nothing for null.
    template <class T>
    static void DeleteObject(void* object)
    {
        delete static_cast<T*>(object);
    }

    // Set-up -------------------------------------------------------------------

    // Sizes both blocks to `channels` streams of multiplier x maxBlockSize
    // samples (256 when that is below 1) and empties them. A pushed block
    // keeps at most multiplier blocks of its size pending.
    void Configure(int channels, int maxBlockSize, int multiplier);
    // Sizes both snapshots to the processor's input descriptions.
    void BindFilter(const IFilter& filter);
    // Room for n pending MIDI events (never shrinks); no events are kept
    // until some room is reserved.
    void ReserveMIDIEvents(int n);
    // Room for n deferred releases without allocating.
    void ReserveDeferredReleases(int n);
    // Creates the worker task running `job` (not owned) on `pool` (null: the
    // background pool); nothing when a task exists.
    void StartWorker(Core::ICommand* job, System::CWorkerThreadsPool* pool);
    // Deletes the worker task, waiting for a run in progress.
    void StopWorker();
    bool HasWorker() const { return m_worker != nullptr; }
    // The owner triggers it after handing something over and, offline, waits for it.
    System::IWaitablePoolWorkerTask* GetWorker() const { return m_worker; }

    // Audio thread -------------------------------------------------------------

    // Merges the changed input values into the pending snapshot; true when anything changed.
    bool PostInputs(const IConstFilterProperties& changes);
    // Appends the block's input samples (and, with room reserved, its MIDI
    // events shifted by the pending count). False without input streams or samples.
    bool PushBlock(const CAudioBlock& block);
    // Counts n samples of silence (not stored); they discard what is pending
    // when the next block is pushed. False for n < 1.
    bool AddSilence(int n);
    // True when no reset was pending yet.
    bool RequestReset();
    // True when the value changed.
    bool SetOfflineFlag(bool offline);
    void ClearPendingAudio();
    bool HasPendingChanges();
    // Stream count of the next pushed blocks; -1: the configured count. Audio thread only.
    void SetChannelCountOverride(int channels) { m_channelOverride = channels; }

    // Job side -----------------------------------------------------------------

    // Takes the pending inputs and reset request, and audio: everything with
    // n = 0, else exactly n samples when at least n are pending (the rest
    // stays, MIDI times rebased), nothing when fewer are pending.
    void TakeInputs(int n);
    CBackgroundAudioBlock& GetWorkBlock() { return m_workBlock; }
    CFilterProperties& GetWorkSnapshot() { return m_workSnapshot; }
    // The reset request taken by the last TakeInputs.
    bool TakenResetRequest() const { return m_takenResetRequest; }
    void ClearTakenChanges();
    // Calls the release functions of the deferred objects, in order, outside the locks.
    void RunDeferredReleases();

    // Either side, with the results lock held by the caller ----------------------

    // Appends one entry; grows by one entry only when the reserved room is full.
    void DeferRelease(void* object, void (*release)(void*));
    template <class T>
    void DeferRelease(T* object)
    {
        DeferRelease(object, &DeleteObject<T>);
    }
    System::CCriticalSection& GetResultsLock() { return m_resultsLock; }

    // Read under the snapshot lock, for tests and owners' diagnostics.
    int GetPendingSampleCount();

private:
    // A window of one pending stream that a block's samples are copied into.
    class CStreamView : public virtual IAudioStream
    {
    public:
        void Bind(float* buffer, int count)
        {
            m_buffer = buffer;
            m_count = count;
        }
        float* GetBuffer() override { return m_buffer; }
        const float* GetConstBuffer() const override { return m_buffer; }
        int GetSamplesCount() const override { return m_count; }
        int GetStride() const override { return 1; }
        bool IsSilent() const override { return false; }
        void SetSilent(bool silent) override;

    private:
        float* m_buffer = nullptr;
        int m_count = 0;
    };
    using CStreamViews = Core::TDynamicCollection<CStreamView, IAudioStream, Core::IVector<IAudioStream>,
                                                  Core::TDynamicVector<CStreamView>>;

    CBackgroundAudioBlock m_workBlock;
    CFilterProperties m_workSnapshot;
    bool m_takenResetRequest = false;
    System::CCriticalSection m_snapshotLock;
    System::CCriticalSection m_resultsLock;
    System::IWaitablePoolWorkerTask* m_worker = nullptr;
    CBackgroundAudioBlock m_pendingBlock;
    CFilterProperties m_pendingSnapshot;
    bool m_pendingResetRequest = false;
    Core::TDynamicVector<CDeferredRelease> m_releases;
    CStreamViews m_views;
    std::int32_t m_multiplier = 0;
    std::int32_t m_channelOverride = -1;
};

} // namespace Orvel::Audio::DSP
