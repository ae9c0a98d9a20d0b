// The receive filter's block path: reading the channel, measuring fill and
// clock drift and steering the server's resampler, latency and channel names,
// and the offline wait for the sender's samples.

#include "products/tidewell/NetworkServerFilter.h"

#include "audioio/network/AudioServerInterface.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessingWake.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

// A buffer level below this, with nobody there, reads as none: a receiver
// rests only once its shown level has fallen to nothing.
constexpr double kRestLevel = 1e-6;
// Drift is measured once this many seconds of delivered blocks have passed.
constexpr double kDriftStartSeconds = 10.0;
// The measurement time (and with it the drift smoothing) stops growing here.
constexpr double kMeasureCapSeconds = 40.0;
// A per-block estimate beyond this (a jump of the fill) is ignored.
constexpr double kDriftLimit = 0.001;
// Offline: the shortest wait per block, and the total of timed-out waits
// after which the filter renders without waiting.
constexpr int kOfflineWaitFloorMs = 1000;
constexpr int kOfflineWaitBudgetMs = 5000;
// Without a sample rate, a second of audio counts as this many samples.
constexpr double kStartRetryFallbackSamples = 48000.0;

} // namespace

// Offline counter ------------------------------------------------------------------

void CNetworkServerFilter::COfflineCounter::SetCurrent(int value)
{
    {
        std::lock_guard guard(m_mutex);
        m_current = value;
    }
    m_changed.notify_all();
}

bool CNetworkServerFilter::COfflineCounter::Wait(int target, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_current >= target; });
}

void CNetworkServerFilter::OnChannelData()
{
    int fill = 0;
    {
        Core::CLockGuard guard(m_serverLock);
        Network::CNetworkAudioChannel* channel = m_server != nullptr ? m_server->GetActiveChannel() : nullptr;
        if (channel != nullptr)
            fill = channel->GetFill();
    }
    m_counter.SetCurrent(fill);
    EndRest();
}

void CNetworkServerFilter::EndRest()
{
    m_restEnds.fetch_add(1);
    // The host may rest over the whole plug-in too: its next block walks in again.
    NoteProcessingWake();
}

bool CNetworkServerFilter::IsProcessingRequired(const CAudioBlock& block) const
{
    if (block.offline || !IsResting())
        return true;
    return m_midiThru.load() && block.midiInput != nullptr && block.midiInput->GetCount() > 0;
}

void CNetworkServerFilter::NoteRest(const CAudioBlock& block, std::uint64_t restEnds, bool alone, bool busy)
{
    bool rest =
        alone && !busy && !block.offline && m_scope.load() != kScopeApplication && !m_resyncRequest.load();
    const double level = m_level.load();
    if (rest && level != 0.0)
    {
        if (level < kRestLevel)
            m_level.store(0.0);
        else
            rest = false;
    }
    m_restKey.store(restEnds);
    m_resting.store(rest);
}

void CNetworkServerFilter::WaitOffline(int samples)
{
    if (!m_receive.load() || !m_offlineSupport.load() || m_scope.load() == kScopeApplication ||
        !m_offline.load() || m_offlineWaited.load() >= kOfflineWaitBudgetMs)
        return;
    m_waitTarget += samples;
    m_waitAccumulated += samples;
    const int chunk = m_offlineChunk.load();
    if (m_waitAccumulated < chunk)
        return;
    m_waitAccumulated = chunk > 0 ? m_waitAccumulated - chunk : 0;
    m_waitTarget = std::min(m_waitTarget, std::max(samples, m_bufferSize.load()));
    const double fs = GetSampleRate();
    const int span = fs > 0.0 ? static_cast<int>(std::floor(m_waitTarget * 2000.0 / fs + 0.5)) : 0;
    const int timeout = std::max(kOfflineWaitFloorMs, span);
    if (!m_counter.Wait(m_waitTarget, timeout))
    {
        m_offlineWaited.fetch_add(timeout);
        m_waitTarget = 0;
    }
}

// Block ------------------------------------------------------------------------------

void CNetworkServerFilter::ProcessBlock(CAudioBlock& block)
{
    // Read first: whatever ends a rest from here on keeps the next block coming.
    const std::uint64_t restEnds = m_restEnds.load();
    const int samples = block.sampleCount;
    bool setUpNeeded = false;
    if (block.variations != nullptr)
    {
        for (const IConstFilterProperties* record :
             {block.variations->GetStartValues(), block.variations->GetEndValues()})
        {
            if (record == nullptr)
                continue;
            setUpNeeded |= m_queue.MergeInputs(*record);
            ApplyInputs(*record);
        }
    }

    bool thru = false;
    if (m_midiThru.load() && block.midiOutput != nullptr && block.midiInput != nullptr &&
        block.midiInput->GetCount() > 0)
    {
        m_midi.AddEvents(*block.midiInput);
        thru = true;
    }

    if (block.offline != m_offline.load())
    {
        m_offline.store(block.offline);
        if (block.offline && (m_offlineSupport.load() || m_scope.load() == kScopeApplication))
        {
            m_queue.DeleteTask();
            CreateSetUpTask();
            m_queue.TriggerAndWait();
            ResetOfflineWait(true);
        }
    }

    WaitOffline(samples);

    bool delivered = false;
    // The channel fills every output of a read: on an underrun the frames that came,
    // then silence, which must reach the outputs as they are.
    bool filled = false;
    bool alone = false;
    {
        Core::CLockGuard guard(m_serverLock);
        Network::CNetworkAudioChannel* channel = m_server != nullptr ? m_server->GetActiveChannel() : nullptr;
        if (channel != nullptr)
        {
            ReadChannel(*m_server, *channel, block, thru, delivered);
            m_startRetrySamples = 0;
            filled = samples > 0;
            alone = !delivered && !channel->IsConnected() && !channel->IsPlaying() && channel->GetFill() == 0;
        }
        else
        {
            // Each value is stored once per block, so that readers on other
            // threads never see a passing reset.
            m_dropouts.store(0);
            m_midiActivity.store(0.0);
            m_networkLatency.store(-1.0);
            m_latencySamples.store(0.0);
            m_level.store(0.0);
            // A server that could not start (its port taken) is tried again once
            // a second of audio, not on every block: each try wakes the set-up
            // task and starts a thread. A change of the port asks for it at once.
            if (m_server != nullptr)
            {
                m_startRetrySamples += samples;
                const double fs = GetSampleRate();
                if (m_startRetrySamples >= (fs > 0.0 ? fs : kStartRetryFallbackSamples))
                {
                    m_startRetrySamples = 0;
                    setUpNeeded = true;
                }
            }
            alone = m_server == nullptr && !m_receive.load();
        }
        m_resyncRequest.store(false);
    }
    m_delivered.store(delivered);

    if (setUpNeeded && m_queue.HasTask())
    {
        if (MustWaitForTask())
            m_queue.TriggerAndWait();
        else
            m_queue.TriggerTask();
    }

    if (thru)
    {
        if (delivered)
            m_midi.SortEvents();
        m_midi.SeekTime(-1.0);
        block.midiOutput->AddEvents(m_midi.GetEvents());
        m_midi.Clear();
    }
    if (!delivered && !filled && block.outputs != nullptr)
        ClearAudioStreams(*block.outputs, samples);
    NoteRest(block, restEnds, alone, setUpNeeded || thru);
}

void CNetworkServerFilter::ReadChannel(Network::AudioServerInterface& server,
                                       Network::CNetworkAudioChannel& channel, CAudioBlock& block, bool thru,
                                       bool& delivered)
{
    const int samples = block.sampleCount;
    const double fs = GetSampleRate();
    if (m_resyncRequest.load())
    {
        channel.SetMinimumFill(m_bufferSize.load());
        m_slowLevel.store(0.0);
        m_drift.store(0.0);
        m_correction.store(0.0);
        m_measureTime.store(0.0);
        m_ratio.store(1.0);
        server.SetDriftRatio(1.0);
        channel.Reset(fs);
    }

    Network::SNetworkIOBlock io;
    io.outputs = block.outputs;
    io.frames = samples;
    io.midiOutput = thru ? &m_midi : block.midiOutput;
    delivered = channel.Read(io, false);

    if (m_offline.load() && m_offlineSupport.load())
        m_counter.SetCurrent(channel.GetFill());
    m_midiActivity.store(channel.GetMIDIActivity());

    if (fs != 0.0 && samples > 0)
    {
        const double level = channel.GetBufferLevel();
        const double smoothing = m_levelSmoothing.Get(-2.0 * samples / fs);
        m_level.store((m_level.load() - level) * smoothing + level);
        MeasureDrift(server, samples, level, delivered, static_cast<double>(channel.GetFillTarget()));
    }
    else if (fs == 0.0)
        m_level.store(0.0);

    if (m_dropoutResetRequest.exchange(false))
        channel.ResetDropoutCount();
    m_dropouts.store(channel.GetDropoutCount());

    const double network = server.GetNetworkDelay();
    m_networkLatency.store(network);
    m_latencySamples.store(
        channel.GetLatency(server.GetSenderLatency() + std::max(network, 0.0), block.offline));
    m_extraDelay.store(server.GetExtraDelay());
    m_clockOffset.store(server.GetClockOffset());
    m_synced.store(server.IsSenderSynced());

    if (m_receive.load() && channel.IsPlaying())
    {
        m_receivedChannels.store(channel.GetReceivedChannelsCount());
        TakeChannelNames(channel);
    }
}

void CNetworkServerFilter::MeasureDrift(Network::AudioServerInterface& server, int samples, double level,
                                        bool delivered, double target)
{
    const double fs = GetSampleRate();
    if (!delivered)
    {
        m_slowLevel.store(0.0);
        m_ratio.store(1.0);
        server.SetDriftRatio(1.0);
        m_drift.store(0.0);
        m_correction.store(0.0);
        m_measureTime.store(0.0);
        return;
    }
    const double time = m_measureTime.load();
    const double k = time > 0.0 ? m_driftSmoothing.Get(-samples / (time * fs)) : 0.0;
    const double previous = m_slowLevel.load();
    const double slow = (previous - level) * k + level;
    m_slowLevel.store(slow);
    if (time >= kDriftStartSeconds)
    {
        // The fill gained per sample: the relative clock difference,
        // positive when the sender's clock runs fast.
        const double d = (slow - previous) * target / samples;
        if (std::abs(d) <= kDriftLimit)
        {
            m_drift.store((m_drift.load() - d) * k + d);
            const double e = d + (1.0 - server.GetDriftRatio());
            const double correction = (m_correction.load() - e) * k + e;
            m_correction.store(correction);
            m_ratio.store(1.0 - correction);
            server.SetDriftRatio(1.0 - correction);
        }
    }
    m_measureTime.store(std::min(time + samples / fs, kMeasureCapSeconds));
}

void CNetworkServerFilter::TakeChannelNames(Network::CNetworkAudioChannel& channel)
{
    if (!m_namesPending.load() && !channel.TakeNamesChanged())
        return;
    // The receiver's copy is only tried: a refresh of the outputs in progress
    // leaves the names for a later block.
    if (!m_namesLock.TryLock())
    {
        m_namesPending.store(true);
        return;
    }
    const int count = std::min(channel.GetChannelNamesCount(), m_channelCount);
    bool changed = static_cast<int>(m_receivedNames.size()) != count;
    m_receivedNames.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        std::string name = channel.GetChannelName(i);
        if (m_receivedNames[static_cast<std::size_t>(i)] != name)
        {
            m_receivedNames[static_cast<std::size_t>(i)] = std::move(name);
            changed = true;
        }
    }
    if (changed)
        ++m_namesVersion;
    m_namesLock.Unlock();
    m_namesPending.store(false);
}

} // namespace Orvel::Audio::DSP::Filters
