#pragma once

// The hand-over between an audio thread and a worker task: a FIFO of audio
// (every channel) and MIDI that the audio thread pushes block by block and the
// task takes in packets, the filter inputs waiting for the task, the offline
// flag of the queued audio, and the task itself on a worker pool.
//
// Overflow: a push that would make the queue hold more than four times the
// pushed block's length (or more than the storage) drops everything queued
// first, so a stalled task never delays the audio by more than a few blocks.
//
// Threads: Push, MergeInputs, SetOffline and TriggerTask on the audio (or
// host) thread; Take and EndIteration on the task thread. The queue lock is
// held only inside these calls; nothing on the push path allocates once Init
// has run. The status lock is a separate lock for the text the task publishes.

#include "core/threads/CriticalSection.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/midi/BufferMIDITarget.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::System
{
class CWorkerThreadsPool;
class IPoolWorkerTask;
} // namespace Orvel::System

namespace Orvel::Audio::DSP
{
class IAudioStream;
}

namespace Orvel::Audio::Network
{

// A packet taken from the queue: `samples` frames of every channel and the
// MIDI events timed within them. Owned by the task side.
struct SQueuedPacket
{
    int samples = 0;
    bool offline = false;
    std::vector<std::vector<float>> audio;
    MIDI::CBufferMIDITarget midi;
};

class CAsyncBlockQueue
{
public:
    CAsyncBlockQueue();
    CAsyncBlockQueue(const CAsyncBlockQueue&) = delete;
    CAsyncBlockQueue& operator=(const CAsyncBlockQueue&) = delete;
    // Deletes the task (waiting for a run in progress).
    ~CAsyncBlockQueue();

    // Storage of factor x blockLength samples per channel (256 when that is
    // below 1) and as many MIDI events, emptied. Allocates.
    void Init(int channels, int blockLength, int factor);
    // Sizes the pending and the task's inputs records after the descriptions,
    // holding the defaults, no flag set.
    void BindInputs(const DSP::CFilterInputDescriptions& inputs);

    // Appends a block (`inputs` may be null or hold fewer channels: silence).
    // False for a block without samples.
    bool Push(const Core::IConstVector<DSP::IAudioStream>* inputs, int samples,
              const Core::IConstVector<MIDI::IConstMIDIEvent>* midi, bool offline);
    // Copies the pending inputs into `taskInputs` (clearing the pending flags)
    // and takes the next packet: everything queued for a length of 0 or less,
    // else exactly `packetLength` samples when that many are queued (none otherwise).
    void Take(int packetLength, SQueuedPacket& packet);
    // The inputs the task took with its last Take.
    DSP::CFilterProperties& GetTaskInputs() { return m_taskInputs; }
    // Ends a task iteration: the taken inputs count as read.
    void EndIteration();
    // Empties the audio and MIDI.
    void Reset();
    // Copies the changed values into the pending inputs; true when any changed.
    bool MergeInputs(const DSP::IConstFilterProperties& inputs);
    // True when the flag changed.
    bool SetOffline(bool offline);
    bool IsOffline() const { return m_offline.load(); }
    int GetQueuedSamples() const;
    // Samples the overflow rule has dropped since construction (any thread).
    std::int64_t GetDroppedSamples() const { return m_droppedSamples.load(std::memory_order_relaxed); }
    int GetStorageSamples() const { return m_storage; }

    // The task: `command` (not owned) runs on the pool each time it is triggered.
    void CreateTask(Core::ICommand* command, System::CWorkerThreadsPool& pool);
    void DeleteTask();
    bool HasTask() const { return m_task != nullptr; }
    void TriggerTask();
    // Triggers and returns once a run that started after the trigger has ended.
    void TriggerAndWait();

    System::CCriticalSection& GetStatusLock() { return m_statusLock; }

private:
    class CRunner;
    void OnRunStart(std::uint64_t& generation);
    void OnRunEnd(std::uint64_t generation);

    mutable System::CCriticalSection m_lock;
    std::vector<std::vector<float>> m_fifo;
    int m_storage = 0;
    int m_queued = 0;
    std::atomic<std::int64_t> m_droppedSamples = 0;
    MIDI::CBufferMIDITarget m_midi;
    DSP::CFilterProperties m_pendingInputs;
    // Whether a merge set pending flags since the last Take (under the lock).
    bool m_pendingChanged = false;
    DSP::CFilterProperties m_taskInputs;
    std::atomic<bool> m_offline = false;

    std::unique_ptr<CRunner> m_runner;
    System::IPoolWorkerTask* m_task = nullptr;
    std::mutex m_runMutex;
    std::condition_variable m_runEnded;
    std::atomic<std::uint64_t> m_requested = 0;
    std::uint64_t m_completed = 0;

    System::CCriticalSection m_statusLock;
};

} // namespace Orvel::Audio::Network
