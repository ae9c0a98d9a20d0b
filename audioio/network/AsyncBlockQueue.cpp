/*
 * Moves audio and MIDI from a pushing thread to a pool task through per-channel buffers whose
 * front is the oldest sample. Push appends at m_queued and Take copies from the front, both under
 * m_lock. Filter inputs travel beside them: MergeInputs gathers changes in m_pendingInputs, Take
 * moves them to m_taskInputs, and EndIteration clears their flags. Run numbers let TriggerAndWait
 * tell its own run from an earlier one. Until Init sizes the storage, Push keeps no audio.
 */
#include "audioio/network/AsyncBlockQueue.h"

#include "core/base/Command.h"
#include "datamodel/processing/AudioStream.h"
#include "dsp/runtime/WorkerThreadsPool.h"

#include <algorithm>
#include <cstring>

namespace Orvel::Audio::Network
{

// Runs the owner's command between the bookkeeping that lets a waiter know
// that a run which started after its trigger has ended.
class CAsyncBlockQueue::CRunner : public Core::ICommand
{
public:
    CRunner(CAsyncBlockQueue& queue, Core::ICommand* command) : m_queue(queue), m_command(command) {}
    void Execute() override
    {
        std::uint64_t generation = 0;
        m_queue.OnRunStart(generation);
        m_command->Execute();
        m_queue.OnRunEnd(generation);
    }

private:
    CAsyncBlockQueue& m_queue;
    Core::ICommand* m_command;
};

CAsyncBlockQueue::CAsyncBlockQueue()
{
    m_midi.SetGrowable(false);
}

CAsyncBlockQueue::~CAsyncBlockQueue()
{
    // A run in progress still uses this object's mutexes and buffers, so the task goes before
    // them.
    DeleteTask();
}

void CAsyncBlockQueue::Init(int channels, int blockLength, int factor)
{
    Core::CLockGuard guard(m_lock);
    m_storage = factor * blockLength;
    if (m_storage < 1)
        m_storage = 256;
    m_fifo.assign(std::max(channels, 0), std::vector<float>(m_storage, 0.0f));
    m_queued = 0;
    m_midi.Clear();
    m_midi.Reserve(m_storage);
}

void CAsyncBlockQueue::BindInputs(const DSP::CFilterInputDescriptions& inputs)
{
    Core::CLockGuard guard(m_lock);
    // Both records start from the defaults, so the task can read any value
    // even before the host changed it.
    m_pendingInputs.InitFromFilter(inputs);
    m_pendingInputs.ClearChangedFlags();
    m_pendingChanged = false;
    m_taskInputs.InitFromFilter(inputs);
    m_taskInputs.ClearChangedFlags();
}

bool CAsyncBlockQueue::Push(const Core::IConstVector<DSP::IAudioStream>* inputs, int samples,
                            const Core::IConstVector<MIDI::IConstMIDIEvent>* midi, bool offline)
{
    if (samples <= 0)
        return false;
    Core::CLockGuard guard(m_lock);
    m_offline.store(offline);
    // With 4096 samples of storage and blocks of 256 the limit is 1024: four blocks fit, and a
    // fifth empties the queue and is then stored alone.
    const int limit = std::min(4 * samples, m_storage);
    if (m_queued + samples > limit)
    {
        m_droppedSamples.fetch_add(m_queued, std::memory_order_relaxed);
        m_queued = 0;
        m_midi.Clear();
    }
    // Below `samples` only when the block exceeds the storage: 600 samples into 256 skip 344 and
    // keep the last 256. The test above has then emptied the queue, so the write stays inside the
    // buffer.
    const int kept = std::min(samples, limit);
    const int skipped = samples - kept;
    for (std::size_t c = 0; c < m_fifo.size(); ++c)
    {
        float* destination = m_fifo[c].data() + m_queued;
        const DSP::IAudioStream* stream = inputs != nullptr && static_cast<int>(c) < inputs->GetCount()
                                              ? &inputs->GetAt(static_cast<int>(c))
                                              : nullptr;
        if (stream == nullptr || stream->IsSilent() || stream->GetConstBuffer() == nullptr)
        {
            std::fill_n(destination, kept, 0.0f);
            continue;
        }
        const float* source = stream->GetConstBuffer();
        const int stride = stream->GetStride();
        const int available = std::max(0, stream->GetSamplesCount() - skipped);
        const int copied = std::min(kept, available);
        if (stride == 1 && copied > 0)
            std::memcpy(destination, source + skipped, static_cast<std::size_t>(copied) * sizeof(float));
        else
            for (int i = 0; i < copied; ++i)
                destination[i] = source[(skipped + i) * stride];
        std::fill(destination + copied, destination + kept, 0.0f);
    }
    if (midi != nullptr)
    {
        for (int i = 0; i < midi->GetCount(); ++i)
        {
            const MIDI::IConstMIDIEvent& event = midi->GetAt(i);
            // Times count samples from the block's start: with 512 queued and nothing skipped, an
            // event at 10 is stored at 522. An event in the skipped part is dropped with its
            // audio.
            const double time = event.GetTime() - skipped;
            if (time < 0.0)
                continue;
            MIDI::CMIDIEvent shifted(event);
            shifted.SetTime(time + m_queued);
            m_midi.AddEvent(shifted);
        }
    }
    m_queued += kept;
    return true;
}

void CAsyncBlockQueue::Take(int packetLength, SQueuedPacket& packet)
{
    Core::CLockGuard guard(m_lock);
    // Walking every input's flag for every packet cost the task a fifth of its
    // work at two channels: only a merge sets pending flags.
    if (m_pendingChanged)
    {
        // Comes before the packet length is looked at, so a Take that yields no samples still
        // delivers changed inputs.
        m_taskInputs.CopyChanged(m_pendingInputs);
        m_pendingInputs.ClearChangedFlags();
        m_pendingChanged = false;
    }
    packet.offline = m_offline.load();
    int taken = 0;
    // With 700 queued, a length of 480 takes 480 and leaves 220; the next such Take gets nothing
    // until more is pushed.
    if (packetLength <= 0)
        taken = m_queued;
    else if (m_queued >= packetLength)
        taken = packetLength;
    packet.samples = taken;
    packet.midi.Clear();
    if (packet.audio.size() != m_fifo.size())
        packet.audio.resize(m_fifo.size());
    // packet.audio may still hold the previous packet's samples here, so the reader must go by
    // packet.samples.
    if (taken == 0)
        return;
    for (std::size_t c = 0; c < m_fifo.size(); ++c)
    {
        std::vector<float>& fifo = m_fifo[c];
        packet.audio[c].assign(fifo.begin(), fifo.begin() + taken);
        std::copy(fifo.begin() + taken, fifo.begin() + m_queued, fifo.begin());
    }
    m_queued -= taken;
    m_midi.SeekTime(taken);
    packet.midi.AddEvents(m_midi.GetEvents());
    m_midi.RemoveEventsBefore(taken);
}

void CAsyncBlockQueue::EndIteration()
{
    Core::CLockGuard guard(m_lock);
    m_taskInputs.ClearChangedFlags();
}

void CAsyncBlockQueue::Reset()
{
    Core::CLockGuard guard(m_lock);
    m_queued = 0;
    m_midi.Clear();
}

bool CAsyncBlockQueue::MergeInputs(const DSP::IConstFilterProperties& inputs)
{
    Core::CLockGuard guard(m_lock);
    const bool copied = m_pendingInputs.CopyChanged(inputs);
    // A later merge that copies nothing must not hide a change that no Take has fetched yet.
    m_pendingChanged = m_pendingChanged || copied;
    return copied;
}

bool CAsyncBlockQueue::SetOffline(bool offline)
{
    return m_offline.exchange(offline) != offline;
}

int CAsyncBlockQueue::GetQueuedSamples() const
{
    Core::CLockGuard guard(m_lock);
    return m_queued;
}

void CAsyncBlockQueue::CreateTask(Core::ICommand* command, System::CWorkerThreadsPool& pool)
{
    if (m_task != nullptr || command == nullptr)
        return;
    m_runner = std::make_unique<CRunner>(*this, command);
    m_task = pool.CreateTask(m_runner.get(), false);
}

void CAsyncBlockQueue::DeleteTask()
{
    // The task is deleted before the runner it calls, which a run in progress still needs.
    delete m_task;
    m_task = nullptr;
    m_runner.reset();
}

void CAsyncBlockQueue::TriggerTask()
{
    if (m_task != nullptr)
        m_task->Trigger();
}

void CAsyncBlockQueue::TriggerAndWait()
{
    if (m_task == nullptr)
        return;
    // Numbered before the trigger. If this is 5, a run already started has read 4 and its end
    // leaves the caller waiting, while the triggered run reads at least 5. Triggering first could
    // let that run read 4, and its end would not release the caller.
    const std::uint64_t generation = ++m_requested;
    m_task->Trigger();
    std::unique_lock lock(m_runMutex);
    m_runEnded.wait(lock, [&] { return m_completed >= generation; });
}

void CAsyncBlockQueue::OnRunStart(std::uint64_t& generation)
{
    generation = m_requested.load();
}

void CAsyncBlockQueue::OnRunEnd(std::uint64_t generation)
{
    {
        std::lock_guard lock(m_runMutex);
        // Changed under the mutex so that it cannot slip between a waiter's test and its sleep,
        // which would lose the notification.
        m_completed = std::max(m_completed, generation);
    }
    m_runEnded.notify_all();
}

} // namespace Orvel::Audio::Network
