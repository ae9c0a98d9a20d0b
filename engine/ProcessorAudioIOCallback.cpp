/*
 * Carries one audio block from the device buffers through the processor and back, with MIDI
 * alongside. ConfigureForSession sizes the streams, routing tables and queues first; Process then
 * builds the routing, gathers MIDI, runs the processor and sends its results on, in that order.
 * MIDI times are seconds at the ports and sample offsets inside the block, so CollectMIDIInput and
 * SendMIDIOutput convert in opposite directions. Events for ports that are not network outputs
 * pass through a queue to a worker thread, which drains it in SendQueuedMIDIOutput.
 */
#include "engine/ProcessorAudioIOCallback.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessInfo.h"
#include "engine/MIDICallback.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <algorithm>
#include <cmath>

namespace Orvel::Audio::Engine
{

namespace
{

// Growth is enabled just for the reservation. With it off again, adding an event during a block
// cannot allocate on the audio thread.
void ReserveFixed(MIDI::CBufferMIDITarget& buffer, int capacity)
{
    buffer.SetGrowable(true);
    buffer.Reserve(capacity);
    buffer.SetGrowable(false);
}

// One block's routing entry.
template <class Mapper>
void SetItem(Mapper& mapper, int index, Core::IVector<DSP::IAudioStream>& source, int channel)
{
    // The entry keeps a pointer to the source, not a copy, so the source must outlive every use of
    // the mapper.
    auto& item = mapper.GetItems()[index];
    item.source = &source;
    item.index = channel;
}

} // namespace

CProcessorAudioIOCallback::CProcessorAudioIOCallback()
{
    m_midiOutputThread.SetCommand(&m_sendCommand, false);
    // The elements must exist up front: CollectMIDIInput lets sessions write into them through
    // m_deviceReadView and uses this count as its upper bound.
    m_deviceRead.SetCount(kDeviceReadEvents, false);
    ReserveFixed(m_midiInput, kBlockEvents);
    ReserveFixed(m_midiOutput, kBlockEvents);
    ReserveFixed(m_midiReturn, kBlockEvents);
    ReserveFixed(m_directSend, kBlockEvents);
    ReserveFixed(m_threadQueue, kThreadQueueEvents);
    ReserveFixed(m_threadBuffer, kThreadQueueEvents);
}

CProcessorAudioIOCallback::~CProcessorAudioIOCallback()
{
    // The worker's command calls back into this object, so the thread has to end before the
    // members are destroyed.
    StopMIDIOutput();
}

int CProcessorAudioIOCallback::GetLatency()
{
    Plugin::IAudioProcessor* processor = GetProcessor();
    return processor != nullptr ? processor->GetLatency() : 0;
}

bool CProcessorAudioIOCallback::RanBlockWithin(std::chrono::steady_clock::duration within) const
{
    const std::chrono::steady_clock::rep start = m_lastBlockStart.load(std::memory_order_relaxed);
    // kNoBlock is the smallest value of its type, so it is tested before the subtraction below,
    // which would overflow on it.
    if (start == kNoBlock)
        return false;
    const std::chrono::steady_clock::time_point ran{std::chrono::steady_clock::duration(start)};
    return std::chrono::steady_clock::now() - ran <= within;
}

void CProcessorAudioIOCallback::SetProcessor(Plugin::IAudioProcessor* processor)
{
    // Process loads the pointer under the same lock as it builds the routing, but runs the
    // processor after releasing it. The lock alone therefore does not keep a detached processor
    // from still being in use.
    Core::CLockGuard guard(m_lock);
    m_processor.store(processor, std::memory_order_release);
}

void CProcessorAudioIOCallback::ConfigureForSession(IO::IAudioSession* session)
{
    // Asked before the lock that blocks hold: a JACK session asks the server, under the
    // process's libjack lock, which must never be waited for with this one held.
    const double inputLatency = session != nullptr ? session->GetInputLatency() : 0.0;
    const double outputLatency = session != nullptr ? session->GetOutputLatency() : 0.0;
    Core::CLockGuard guard(m_lock);
    const double rate = session != nullptr ? session->GetSampleRate() : 0.0;
    m_sampleRate.store(rate, std::memory_order_relaxed);
    m_inputLatency = inputLatency;
    m_outputLatency = outputLatency;
    m_bufferSize = session != nullptr ? std::max(session->GetBufferSize(), 0) : 0;
    m_deviceOutputs = session != nullptr ? std::max(session->GetOutputChannelsCount(), 0) : 0;
    // Forgets the blocks of the previous session, so RanBlockWithin answers false until the new
    // one delivers its first.
    m_lastBlockStart.store(kNoBlock, std::memory_order_relaxed);

    int processorInputs = 0;
    int processorOutputs = 0;
    if (Plugin::IAudioProcessor* processor = GetProcessor())
    {
        const DSP::IIOConfiguration& configuration = processor->GetCurrentIOConfiguration();
        processorInputs = configuration.GetInputs().GetCount();
        processorOutputs = configuration.GetOutputs().GetCount();
    }
    // Until BuildRouting runs, inputs read silence and each output writes to its own scratch
    // stream, so no entry is left without a source.
    m_processorInputs.GetItems().SetCount(processorInputs, false);
    for (int k = 0; k < processorInputs; ++k)
        SetItem(m_processorInputs, k, m_silentInputs, 0);
    m_processorOutputs.GetItems().SetCount(processorOutputs, false);
    m_scratchOutputs.GetVector().SetCount(processorOutputs, false);
    for (int k = 0; k < processorOutputs; ++k)
    {
        m_scratchOutputs.GetVector()[k].SetSamplesCount(m_bufferSize, false);
        SetItem(m_processorOutputs, k, m_scratchOutputs, k);
    }
    m_sumTarget.SetCount(processorOutputs, false);
    m_usage.SetCount(m_deviceOutputs, false);
    for (int c = 0; c < m_deviceOutputs; ++c)
        m_usage[c] = 0;
    m_silentInputs.SetSamplesCount(m_bufferSize);

    m_midiInput.Reserve(kBlockEvents);
    m_midiOutput.Reserve(kBlockEvents);
    m_midiReturn.Reserve(kBlockEvents);
    m_directSend.Reserve(kBlockEvents);
    m_directSend.Clear();
    {
        // Taken inside m_lock, the one order allowed for these two locks; the reverse order
        // elsewhere could deadlock.
        Core::CLockGuard queueGuard(m_midiOutputLock);
        m_threadQueue.Reserve(kThreadQueueEvents);
        m_threadQueue.Clear();
    }
    // Without a session the rate is 0, which the transport ignores. It keeps its old rate and can
    // still rescale its position when the next session opens, while m_sampleRate does drop to 0.
    m_transport.ChangeSampleRate(rate);
}

void CProcessorAudioIOCallback::ExchangeMIDISessions(CMIDIInputSessions& inputs, CMIDIOutputSessions& outputs)
{
    // Swapping vectors only exchanges their buffers, so the audio thread waits briefly at most. On
    // return the caller holds the previous arrays and the audio thread no longer reads them. The
    // MIDI output thread reads m_midiOutputs without this lock and must be stopped beforehand.
    Core::CLockGuard guard(m_midiSessionsLock);
    m_midiInputs.swap(inputs);
    m_midiOutputs.swap(outputs);
}

void CProcessorAudioIOCallback::ReserveMIDISessions(int inputs, int outputs)
{
    Core::CLockGuard guard(m_midiSessionsLock);
    // A negative count is raised to 0 first, since converted to size_t it would become an enormous
    // request.
    m_midiInputs.reserve(static_cast<std::size_t>(std::max(inputs, 0)));
    m_midiOutputs.reserve(static_cast<std::size_t>(std::max(outputs, 0)));
}

void CProcessorAudioIOCallback::ClearMIDIOutputQueue()
{
    Core::CLockGuard guard(m_midiOutputLock);
    m_threadQueue.Clear();
}

void CProcessorAudioIOCallback::StartMIDIOutput()
{
    m_midiOutputThread.Start();
    m_midiOutputAllowed.store(true, std::memory_order_release);
}

void CProcessorAudioIOCallback::StopMIDIOutput()
{
    // The flag falls before the join, so a send in progress gives up at its next session and Stop
    // waits for one AddEvents call at most.
    m_midiOutputAllowed.store(false, std::memory_order_release);
    m_midiOutputThread.Stop();
}

// Counts how many outputs share each device channel, then picks a destination for each output.
// With two device channels and the output map 0, 0, 1 the counts are 2 and 1: outputs 0 and 1 go
// to scratch streams to be summed into channel 0, while output 2 writes straight into channel 1.
void CProcessorAudioIOCallback::BuildRouting(Core::IVector<DSP::IAudioStream>& inputs,
                                             Core::IVector<DSP::IAudioStream>& outputs)
{
    const int deviceInputs = inputs.GetCount();
    // A channel indexes both the device streams and m_usage, so the smaller count is the limit.
    const int deviceOutputs = std::min(outputs.GetCount(), m_usage.GetCount());
    const int processorOutputs = m_processorOutputs.GetCount();
    m_routedOutputs = std::min(m_outputMap.GetCount(), processorOutputs);

    for (int c = 0; c < m_usage.GetCount(); ++c)
        m_usage[c] = 0;
    // Only outputs that the processor really has count: a longer map must not
    // leave a channel marked as written in place that nobody writes.
    for (int k = 0; k < m_routedOutputs; ++k)
    {
        const int channel = m_outputMap[k];
        if (channel >= 0 && channel < m_usage.GetCount())
            ++m_usage[channel];
    }

    const int processorInputs = m_processorInputs.GetCount();
    const int mappedInputs = std::min(m_inputMap.GetCount(), processorInputs);
    for (int k = 0; k < processorInputs; ++k)
    {
        // Several inputs may name the same device channel; they only read it, so no usage count is
        // needed here.
        const int channel = k < mappedInputs ? m_inputMap[k] : -1;
        if (channel >= 0 && channel < deviceInputs)
            SetItem(m_processorInputs, k, inputs, channel);
        else
            SetItem(m_processorInputs, k, m_silentInputs, 0);
    }

    for (int k = 0; k < processorOutputs; ++k)
    {
        const int channel = k < m_routedOutputs ? m_outputMap[k] : -1;
        const bool valid = channel >= 0 && channel < deviceOutputs;
        // A count of 1 means no other output writes this channel, so the processor can fill the
        // device stream directly. The -1 below then keeps RouteOutputs from adding anything to it.
        if (valid && m_usage[channel] == 1)
        {
            SetItem(m_processorOutputs, k, outputs, channel);
            m_sumTarget[k] = -1;
        }
        else
        {
            SetItem(m_processorOutputs, k, m_scratchOutputs, k);
            m_sumTarget[k] = valid ? channel : -1;
        }
    }
}

void CProcessorAudioIOCallback::RouteOutputs(Core::IVector<DSP::IAudioStream>& outputs, int frames)
{
    const int deviceOutputs = outputs.GetCount();
    // Clearing comes before the adding loop, because summing needs a zeroed channel. Channels with
    // a count of 1 are skipped, as they already hold the processor's output.
    for (int c = 0; c < deviceOutputs; ++c)
        if (c >= m_usage.GetCount() || m_usage[c] != 1)
            DSP::ClearAudioStream(outputs.GetAt(c), frames);
    for (int k = 0; k < m_processorOutputs.GetCount(); ++k)
    {
        const int channel = m_sumTarget[k];
        if (channel >= 0 && channel < deviceOutputs)
            DSP::AddAudioStream(m_scratchOutputs.GetAt(k), outputs.GetAt(channel), frames);
    }
}

bool CProcessorAudioIOCallback::Process(Core::IVector<DSP::IAudioStream>& inputs,
                                        Core::IVector<DSP::IAudioStream>& outputs, int frames,
                                        const IO::CAudioIOTimeInfo* times)
{
    // An empty block leaves no trace: the block time, the MIDI buffers and the transport all stay
    // as they were.
    if (frames <= 0)
        return true;
    m_lastBlockStart.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                           std::memory_order_relaxed);
    const IO::CAudioIOTimeInfo noTimes;
    if (times == nullptr)
        times = &noTimes;

    // 1. Streams long enough for the block (a longer block than configured grows them once).
    m_silentInputs.SetSamplesCount(frames);
    // Streams grow but never shrink here, so a run of shorter blocks does not resize them.
    for (int k = 0; k < m_scratchOutputs.GetCount(); ++k)
    {
        DSP::CDynamicAudioStream& scratch = m_scratchOutputs.GetVector()[k];
        if (scratch.GetSamplesCount() < frames)
            scratch.SetSamplesCount(frames, false);
    }

    // 2. The routing.
    Plugin::IAudioProcessor* processor = nullptr;
    {
        Core::CLockGuard guard(m_lock);
        processor = GetProcessor();
        BuildRouting(inputs, outputs);
    }

    // 3-5. MIDI input and the engine's input hook.
    const double rate = m_sampleRate.load(std::memory_order_relaxed);
    const double blockDuration = rate != 0.0 ? frames / rate : 0.0;
    CollectMIDIInput(times->inputTime, blockDuration);
    // Loaded once, so both hooks of a block reach the same callback even if SetMIDICallback runs
    // in between.
    IMIDICallback* midiCallback = m_midiCallback.load(std::memory_order_acquire);
    if (midiCallback != nullptr)
        midiCallback->OnMIDIInput(times->inputTime, m_midiInput.GetEvents(), frames);

    // 6-7. The processor, on a transport that stays still while it runs.
    if (processor != nullptr)
    {
        CTransportInfo snapshot;
        {
            Core::CLockGuard guard(m_lock);
            // Copied after the input hook, so a change the hook makes to the transport already
            // counts for this block.
            snapshot = m_transport;
        }
        Plugin::CAudioProcessData block;
        block.inputs = &m_processorInputs;
        block.outputs = &m_processorOutputs;
        block.sampleCount = frames;
        block.inputChanges = nullptr;
        block.midiInput = &m_midiInput.GetEvents();
        block.midiOutput = &m_midiOutput;
        // Events the processor puts here are merged into its own input by CollectMIDIInput in the
        // next block.
        block.delayedMidiInput = &m_midiReturn;
        block.transport = &snapshot;
        block.displayFlag = -1;
        block.reserved = 0;
        processor->Process(block);
    }

    // 8-10. MIDI output.
    if (midiCallback != nullptr)
        midiCallback->OnMIDIOutput(m_midiOutput, frames);
    SendMIDIOutput(times->currentTime, blockDuration);
    m_midiInput.RemoveEventsBefore(frames);

    // 11-12. Device outputs.
    RouteOutputs(outputs, frames);

    // 13. The transport.
    {
        Core::CLockGuard guard(m_lock);
        // Moving the transport last means the processor saw the position of the block's first
        // sample.
        m_transport.Advance(frames);
    }
    return true;
}

void CProcessorAudioIOCallback::CollectMIDIInput(double blockTime, double blockDuration)
{
    const double rate = m_sampleRate.load(std::memory_order_relaxed);
    const double blockEnd = blockDuration * rate;

    // What the processor sent back to itself last block arrives first, tagged.
    if (m_midiReturn.GetCount() > 0)
    {
        // Dividing frames by the rate and multiplying back can miss the whole number by a tiny
        // fraction; rounding restores the frame count.
        const double n = std::round(blockEnd);
        m_midiReturn.SeekTime(n);
        const auto& returned = m_midiReturn.GetEvents();
        for (int i = 0; i < returned.GetCount(); ++i)
        {
            MIDI::CMIDIEvent event(returned.GetAt(i));
            event.SetTag(-2);
            m_midiInput.AddEvent(event);
        }
        m_midiReturn.SeekTime(-1.0);
        m_midiReturn.RemoveEventsBefore(n);
    }

    {
        Core::CLockGuard guard(m_midiSessionsLock);
        for (MIDIIO::IMIDIInputSession* session : m_midiInputs)
        {
            if (session == nullptr)
                continue;
            // Capped so that the loop stays inside m_deviceRead whatever number the session
            // reports.
            const int count = std::min(session->ReadEvents(m_deviceReadView), m_deviceRead.GetCount());
            for (int i = 0; i < count; ++i)
            {
                MIDI::CMIDIEvent event(m_deviceRead[i]);
                // Seconds become an offset in samples: an event at 10.005 s in a block starting at
                // 10.000 s lands on 240 at 48000 Hz. One from before the block gets a negative
                // offset, raised to 0 below.
                event.SetTime((m_deviceRead[i].GetTime() - blockTime) * rate);
                m_midiInput.AddEvent(event);
            }
        }
    }

    // Each source was appended after the last, so the merged list needs ordering. Sorting precedes
    // the clamp so that late events keep their sequence: offsets -30, -10 and 5 become 0, 0 and 5.
    m_midiInput.SortEvents();
    auto& all = m_midiInput.GetAllEvents();
    for (int i = 0; i < all.GetCount(); ++i)
        if (all.GetAt(i).GetTime() < 0.0)
            all.GetAt(i).SetTime(0.0);
    m_midiInput.SeekTime(blockEnd);
}

void CProcessorAudioIOCallback::SendMIDIOutput(double blockTime, double blockDuration)
{
    const double rate = m_sampleRate.load(std::memory_order_relaxed);
    const double blockEnd = blockDuration * rate;
    {
        Core::CLockGuard guard(m_midiSessionsLock);
        if (!m_midiOutputs.empty() && m_midiOutput.GetCount() > 0)
        {
            // Only the events of this block go out now; later ones stay for their own block.
            m_midiOutput.SeekTime(blockEnd);
            const bool allowed = m_midiOutputAllowed.load(std::memory_order_acquire);
            const bool useThread = allowed && m_midiOutputThread.IsRunning();
            bool wake = false;
            {
                Core::CLockGuard queueGuard(m_midiOutputLock);
                const auto& events = m_midiOutput.GetEvents();
                for (int i = 0; i < events.GetCount(); ++i)
                {
                    MIDI::CMIDIEvent event(events.GetAt(i));
                    // The inverse of the input conversion: offset 240 at 48000 Hz in a block
                    // starting at 10.000 s becomes 10.005 s. Without a rate every event takes the
                    // block's start time.
                    event.SetTime(rate != 0.0 ? blockTime + event.GetTime() / rate : blockTime);
                    // Queued only while the worker runs, so events do not pile up for a thread
                    // that will not fetch them.
                    if (useThread)
                        m_threadQueue.AddEvent(event);
                    m_directSend.AddEvent(event);
                }
                // Looks at the whole queue, so events left from an earlier block also wake the
                // worker.
                wake = allowed && m_threadQueue.GetCount() > 0;
            }
            if (m_directSend.GetCount() > 0)
                for (MIDIIO::IMIDIOutputSession* session : m_midiOutputs)
                    if (session != nullptr && session->IsNetworkOutput())
                        session->AddEvents(m_directSend.GetEvents());
            m_directSend.Clear();
            // The queue lock is already released here, so the woken worker need not wait for this
            // function to get it.
            if (wake)
                m_midiOutputThread.Trigger();
            m_midiOutput.SeekTime(-1.0);
        }
    }
    // Outside the condition above, so events are also discarded when no output is open and cannot
    // burst out once one is.
    m_midiOutput.RemoveEventsBefore(blockEnd);
}

void CProcessorAudioIOCallback::SendQueuedMIDIOutput()
{
    {
        // Held only while the batch is copied. The sending below runs without it, so a slow port
        // never blocks the audio thread on the queue.
        Core::CLockGuard guard(m_midiOutputLock);
        m_threadBuffer.AddEvents(m_threadQueue.GetEvents());
        m_threadQueue.Clear();
    }
    if (m_threadBuffer.GetCount() == 0)
        return;
    // The engine stops this thread before it changes the session array.
    for (MIDIIO::IMIDIOutputSession* session : m_midiOutputs)
    {
        if (!m_midiOutputAllowed.load(std::memory_order_acquire))
            break;
        if (session != nullptr && !session->IsNetworkOutput())
            session->AddEvents(m_threadBuffer.GetEvents());
    }
    // Also reached after an early break, so a batch interrupted by StopMIDIOutput is dropped
    // instead of going out after a restart.
    m_threadBuffer.Clear();
}

} // namespace Orvel::Audio::Engine
