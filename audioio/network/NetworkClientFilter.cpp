/*
 * Takes audio and MIDI blocks from the host and gets them to one receiver, either by writing them
 * straight into an in-process channel or by queueing them for a sender task that runs RunSendTask
 * on the filter's own pool. OnInit sizes the queue and creates the task; until then there is
 * nothing to wake. Input values arrive through UpdateInputs or a block's variations: ApplyInputs
 * stores what the audio path needs in atomics, and the queue's MergeInputs carries the record to
 * the task. Wherever the task is torn down for good, the stop flag goes up first, and the client
 * and channel are let go only once the task is deleted.
 */
#include "audioio/network/NetworkClientFilter.h"

#include "audioio/network/AppChannelRegistry.h"
#include "audioio/network/LightTCPClient.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/WavpackCoding.h"
#include "core/base/Command.h"
#include "core/base/NumericCast.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/runtime/WorkerThreadsPool.h"
#include "serialization/MemDataObject.h"

#include <cmath>
#include <string>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CParamValueToTextWithOffThreshold;
using DataModel::Objects::CStringInfo;

constexpr int kCategoryNetwork = 12;

// The value is an index into the semicolon-separated names, so max must be the number of names
// minus one: Compression has six names and a max of 5. Adding a name means raising max with it.
CParamInfo ListParam(int type, double max, double defaultValue, const char* name, const char* items)
{
    return CParamInfo(type, 0.0, max, defaultValue, name, "", nullptr, new CEnumToText(items, 0, false));
}

CParamInfo NumberParam(int type, double max, double defaultValue, const char* name)
{
    return CParamInfo(type, 0.0, max, defaultValue, name, "", nullptr,
                      new CParamValueToText("%.0f", false, "{value}"));
}

} // namespace

CNetworkClientFilter::CNetworkClientFilter(int channelCount)
    : m_processInfo(MakeInputOnlyProcessInfo(channelCount))
{
    BuildDescriptions(channelCount);
    InitSenderState();
}

CNetworkClientFilter::CNetworkClientFilter(const CNetworkClientFilter& other)
    : CBaseCoreDSPFilter(other), m_processInfo(other.m_processInfo)
{
    // BuildDescriptions does not run for a copy, so the changed flags are sized here;
    // UpdateOutputObjects indexes element 0 without a check.
    m_outputStringsChanged.GetVector().SetCount(1, true);
    m_offline.store(other.m_offline.load());
    m_offlineSupport.store(other.m_offlineSupport.load());
    InitSenderState();
}

void CNetworkClientFilter::InitSenderState()
{
    // One sending thread and one on standby: a block waits in the queue while the
    // thread woken for it has no processor, and a second thread woken beside it
    // sends it instead.
    m_pool = std::make_unique<System::CWorkerThreadsPool>(1, 1.0f, 1);
    // The command is bound to this object, so a copy needs one of its own; a shared one would run
    // the original's RunSendTask.
    m_taskCommand =
        std::make_unique<Core::TCommand<CNetworkClientFilter>>(this, &CNetworkClientFilter::RunSendTask);
    // The buffer keeps the room that OnInit reserves, as ProcessBlock fills it on the audio
    // thread.
    m_clockMIDI.SetGrowable(false);
    MIDI::InitMIDIClockSender(m_clockState);
    MIDI::InitMTCSender(m_mtcState, true);
}

CNetworkClientFilter::~CNetworkClientFilter()
{
    // The task works with the client and the channel, so both must outlive it: raise the flag,
    // delete the task, then close the connection and release the channel.
    m_stop.store(true);
    StopSendTask();
    m_client.reset();
    ReleaseChannel();
}

void CNetworkClientFilter::BuildDescriptions(int channelCount)
{
    auto& params = InputParams().GetVector();
    params.SetCount(kParamCount, true);
    params[kSend].CopyFrom(ListParam(0, 1.0, 0.0, "Send", "Off;On"));
    params[kSendScope].CopyFrom(ListParam(1, 2.0, 0.0, "Send Scope", "Application;Local Machine;Network"));
    params[kSendPort].CopyFrom(NumberParam(1, 65535.0, 8080.0, "Send Port"));
    params[kSendPacket].CopyFrom(
        CParamInfo(2, 0.0, 4096.0, 0.0, "Send Packet", "", nullptr,
                   new CParamValueToTextWithOffThreshold(0.0, "%.0f", "auto", false, "{value}")));
    params[kSendAudio].CopyFrom(ListParam(0, 1.0, 1.0, "Send Audio", "Off;On"));
    params[kSendMIDI].CopyFrom(ListParam(0, 1.0, 1.0, "Send MIDI", "Off;On"));
    params[kCompression].CopyFrom(
        ListParam(1, 5.0, 1.0, "Compression", "None;Lossless;Lossy UHD;Lossy HD;Lossy;Lossiest"));
    params[kSendClock].CopyFrom(ListParam(1, 3.0, 0.0, "Send Clock", "Off;Unaltered;Ahead;Roundtrip"));
    params[kLatencyComp].CopyFrom(ListParam(0, 1.0, 0.0, "Latency Comp", "Off;On"));

    auto& privateParams = PrivateInputParams().GetVector();
    privateParams.SetCount(1, true);
    privateParams[kOfflineSupport].CopyFrom(ListParam(0, 1.0, 0.0, "Offline Support", "Off;On"));

    auto& strings = InputStrings().GetVector();
    // Two fixed strings come first, then one per channel. With 2 channels there are 4 strings:
    // "Ch1 Name" at index 2 and "Ch2 Name" at index 3.
    strings.SetCount(kFirstChannelName + channelCount, true);
    strings[kNickname].CopyFrom(CStringInfo("Nickname", nullptr, "Anonymous"));
    strings[kHostname].CopyFrom(CStringInfo("Hostname", nullptr, "localhost"));
    for (int i = 0; i < channelCount; ++i)
    {
        const std::string name = "Ch" + std::to_string(i + 1) + " Name";
        strings[kFirstChannelName + i].CopyFrom(CStringInfo(name.c_str(), nullptr, ""));
    }

    auto& outputs = OutputStrings().GetVector();
    outputs.SetCount(1, true);
    outputs[0].CopyFrom(CStringInfo("Sending To", nullptr, ""));
    m_outputStringsChanged.GetVector().SetCount(1, true);
}

// The clone has its own pool and an empty queue, but no task until its own OnInit has run with
// changed set.
IFilter* CNetworkClientFilter::Clone() const
{
    return new CNetworkClientFilter(*this);
}

const IConstFilterProductInfo& CNetworkClientFilter::GetProductInfo() const
{
    // Built once, on the first call, and shared by all instances, so the returned reference does
    // not depend on the life of one filter.
    static const CFilterProductInfo info(kBuiltInFilterVendor, "DavIraz Adivez", "0.2",
                                         kBuiltInFilterCopyright, "Network Send", kCategoryNetwork);
    return info;
}

// Inputs ----------------------------------------------------------------------

void CNetworkClientFilter::ApplyInputs(const IConstFilterProperties& inputs)
{
    // Port, host name, compression and the other strings are not read here; they reach the task
    // through MergeInputs, which both callers invoke as well.
    const auto& values = inputs.GetParamsValues();
    const auto& changed = inputs.GetChanged(kInputParams);
    if (kSendPacket < changed.GetCount() && changed.GetAt(kSendPacket).IsDirty())
    {
        // Comparing the rounded lengths avoids a needless reconnect: with 512 stored, a new value
        // of 511.6 rounds to 512 and the connection stays.
        const int length = Core::SaturatingCast<int>(std::round(GetValueOrZero(values, kSendPacket)));
        if (m_packetLength.exchange(length) != length)
            m_reconnectRequest.store(true);
    }
    m_sendMIDI.store(GetValueOrZero(values, kSendMIDI) > 0.5);
    m_sendAudio.store(GetValueOrZero(values, kSendAudio) > 0.5);
    const bool send = GetValueOrZero(values, kSend) > 0.5;
    // Only the step from off to on empties the queue. While Send stays on, exchange returns true
    // and queued audio survives other input changes.
    if (!m_send.exchange(send) && send)
        m_queue.Reset(); // audio from before the switch is never sent
    const int clockMode = Core::SaturatingCast<int>(std::round(GetValueOrZero(values, kSendClock)));
    if (m_clockMode.exchange(clockMode) != clockMode && clockMode == 0)
    {
        MIDI::ResetMIDIClockSender(m_clockState);
        MIDI::ResetMTCSender(m_mtcState);
    }
    // The audio path only tells Application from the rest; Local Machine and Network both go
    // through the queue.
    m_appScope.store(Core::SaturatingCast<int>(std::round(GetValueOrZero(values, kSendScope))) ==
                     kScopeApplication);
    m_latencyComp.store(GetValueOrZero(values, kLatencyComp) > 0.5);
    m_offlineSupport.store(GetValueOrZero(inputs.GetPrivateParamsValues(), kOfflineSupport) > 0.5);
    m_inputsApplied.store(true);
}

void CNetworkClientFilter::UpdateInputs(const IConstFilterProperties& inputs)
{
    if (GetSampleRate() == 0.0 || !FilterInputsHaveChanges(inputs))
        return;
    // Apply before waking: WakeTask decides whether to wait from the offline support and scope
    // flags stored here, so a change to either already counts for this wake.
    ApplyInputs(inputs);
    if (m_queue.MergeInputs(inputs))
        WakeTask();
}

// Task management ---------------------------------------------------------------

bool CNetworkClientFilter::MustWaitForTask() const
{
    return m_offline.load() && (m_offlineSupport.load() || m_appScope.load());
}

void CNetworkClientFilter::WakeTask()
{
    if (MustWaitForTask())
        m_queue.TriggerAndWait();
    else
        m_queue.TriggerTask();
}

void CNetworkClientFilter::CreateSendTask()
{
    m_queue.CreateTask(m_taskCommand.get(), *m_pool);
}

void CNetworkClientFilter::StopSendTask()
{
    m_queue.DeleteTask();
}

void CNetworkClientFilter::ReleaseChannel()
{
    Network::CNetworkAudioChannel* channel = nullptr;
    {
        // The pointer is taken and cleared under the lock, so ProcessBlock and UpdateOutputObjects
        // can no longer be using the channel when the registry gets it back. The registry is
        // called after the lock is dropped.
        Core::CLockGuard guard(m_channelLock);
        channel = m_channel;
        m_channel = nullptr;
        m_sampleRatePending = false;
    }
    Network::GetAppChannelRegistry().ReleaseAsSender(channel);
}

double CNetworkClientFilter::ServerLatencySamples() const
{
    // Milliseconds to samples: 20 ms at 48000 Hz gives 20 * 0.001 * 48000 = 960.
    return m_serverLatency.load() * 0.001 * GetSampleRate();
}

// Host hooks --------------------------------------------------------------------

void CNetworkClientFilter::OnInit(const CFilterInitConfig& config, bool changed)
{
    if (changed)
    {
        // A changed configuration starts from nothing. Deleting the task first is what allows the
        // task's own members, such as the scope, port and host name, to be rewritten below without
        // a lock.
        m_stop.store(true);
        StopSendTask();
        m_client.reset();
        m_connected.store(false);
        m_reconnectRequest.store(false);
        m_serverLatency.store(0.0);
        m_roundTripMs = 0.0;
        m_serverChannelCount.store(-1);
        ReleaseChannel();
        // The task sees its target anew.
        m_scope = -1;
        m_port = -1;
        m_hostName.clear();
        m_taskSend = false;
        m_reportedLatency.store(0.0);
        m_clockOffset.store(0.0);
        m_clientDelayOffset.store(0.0);
        m_sampleCounter.store(0);

        const int channels = GetInputChannelCount();
        m_channelNames.assign(channels, SChannelName{});
        for (SChannelName& name : m_channelNames)
            name.text.reserve(256);
        // One figure sizes both the queue's blocks and the clock MIDI buffer: a host maximum of
        // 512 still gives 4096, one of 8192 gives 8192.
        const int blockLength = std::max(4096, config.maxBlockSize);
        m_queue.Init(channels, blockLength, 4);
        m_queue.BindInputs(CFilterInputDescriptions::Of(*this));
        m_clockMIDI.Clear();
        m_clockMIDI.Reserve(blockLength);
        // Lowered between the old task's end and the new one's creation, so that neither sees the
        // wrong value.
        m_stop.store(false);
        CreateSendTask();
    }
    else if (config.offline && !m_offline.load())
    {
        // Going offline with an unchanged configuration replaces just the task; connection and
        // channel stay. The new offline flag is stored after this branch, because the test above
        // needs the old one to see the switch.
        StopSendTask();
        CreateSendTask();
    }
    m_offline.store(config.offline);
    m_queue.SetOffline(config.offline);
}

void CNetworkClientFilter::OnResetState()
{
    m_queue.Reset();
    // Set before the task is woken, so that the run triggered below finds the request. Without a
    // task the flag simply stays up.
    m_flushRequest.store(true);
    if (!m_queue.HasTask())
        return;
    // Before the first ApplyInputs the scope flag is still at its default and tells nothing about
    // the real target, so an offline reset waits for the task in that case too.
    if (m_offline.load() && (m_offlineSupport.load() || m_appScope.load() || !m_inputsApplied.load()))
    {
        m_queue.TriggerAndWait();
        // Read after the wait, so the latency reflects what the task has just learnt or acquired.
        // The true passed to GetLatency is the offline flag, known to be set here.
        if (m_appScope.load())
        {
            Core::CLockGuard guard(m_channelLock);
            if (m_channel != nullptr)
                m_reportedLatency.store(m_channel->GetLatency(0.0, true));
        }
        else
            m_reportedLatency.store(ServerLatencySamples());
    }
    else
        m_queue.TriggerTask();
}

// The mode is ignored. In the Application scope only a flag is set, and ProcessBlock resets the
// channel with the current rate before its next write.
void CNetworkClientFilter::Restart(std::int32_t)
{
    if (m_appScope.load())
    {
        Core::CLockGuard guard(m_channelLock);
        m_sampleRatePending = true;
        return;
    }
    m_reconnectRequest.store(true);
    // The Application scope has already returned, so offline support alone decides whether to
    // wait.
    if (m_offline.load() && m_offlineSupport.load())
        m_queue.TriggerAndWait();
    else
        m_queue.TriggerTask();
}

std::int32_t CNetworkClientFilter::GetLatency() const
{
    if (!m_latencyComp.load())
        return 0;
    return Core::SaturatingCast<std::int32_t>(std::round(m_reportedLatency.load()));
}

bool CNetworkClientFilter::UpdateOutputObjects()
{
    std::string text;
    {
        // Lock order: the channel lock first, then the queue's status lock. Code that needs both
        // must keep this order or risk a deadlock.
        Core::CLockGuard guard(m_channelLock);
        if (m_channel != nullptr)
            text = m_channel->GetServerName();
        else
        {
            Core::CLockGuard statusGuard(m_queue.GetStatusLock());
            text = m_publishedStatus;
        }
    }
    // This compares characters, not pointers, so the dirty flag is raised only when the shown text
    // really differs.
    if (text == m_outputStrings.GetAt(0))
        return false;
    m_outputStrings.SetAt(0, text.c_str());
    m_outputStringsChanged.GetVector()[0].SetDirty();
    return true;
}

bool CNetworkClientFilter::ProcessSilentInput(CAudioBlock& block)
{
    Process(block);
    return false;
}

// The local wake collects the reasons to run the task: merged inputs, a channel still to be
// acquired, or a Push that asks for it. The task is then woken at most once for these, after the
// block has been handed over.
void CNetworkClientFilter::ProcessBlock(CAudioBlock& block)
{
    const int samples = block.sampleCount;
    bool wake = false;
    if (block.variations != nullptr)
    {
        // The end values are applied last and so govern the whole block: with Send on at the start
        // and off at the end, m_send is false by the time of the Push and the block is not queued.
        for (const IConstFilterProperties* record :
             {block.variations->GetStartValues(), block.variations->GetEndValues()})
        {
            if (record == nullptr)
                continue;
            // The operator |= evaluates its right side even when wake is already true; a
            // short-circuiting || would skip the second record's merge.
            wake |= m_queue.MergeInputs(*record);
            ApplyInputs(*record);
        }
    }

    if (block.offline != m_offline.load())
    {
        // Stored first because OnResetState below reads it to decide whether to wait for the
        // recreated task.
        m_offline.store(block.offline);
        if (block.offline && (m_offlineSupport.load() || m_appScope.load()))
        {
            StopSendTask();
            CreateSendTask();
            m_queue.SetOffline(true);
            OnResetState();
        }
    }

    m_reportedLatency.store(0.0);

    if (m_appScope.load())
    {
        bool held = false;
        {
            // Held through the whole write, so that ReleaseChannel on another thread cannot hand
            // the channel back in the middle of it.
            Core::CLockGuard guard(m_channelLock);
            if (m_channel != nullptr)
            {
                held = true;
                if (m_sampleRatePending)
                {
                    m_sampleRatePending = false;
                    m_channel->Reset(GetSampleRate());
                }
                m_channel->SetAudioEnabled(m_sendAudio.load());
                m_channel->SetMIDIEnabled(m_sendMIDI.load());
                Network::SNetworkIOBlock io;
                io.inputs = block.inputs;
                io.frames = samples;
                io.midiInputs = block.midiInput;
                m_channel->Write(io, 0.0);
                m_reportedLatency.store(m_channel->GetLatency(0.0, m_offline.load()));
                m_clockOffset.store(0.0);
            }
        }
        if (held)
        {
            // The Application scope never generates clock messages.
            if (wake)
                WakeTask();
            return;
        }
        // Until then this block takes the queue path below, like one in the other scopes.
        wake = true; // the task must acquire a channel
    }

    const Core::IConstVector<MIDI::IConstMIDIEvent>* midi = block.midiInput;
    double offsetSeconds = 0.0;
    const int clockMode = m_clockMode.load();
    if (block.transport != nullptr && clockMode != 0)
    {
        // Mode 1 sends the clock unshifted; modes 2 and 3 both shift it by the receiver's latency.
        // 20 ms becomes 0.02 s, stored further down as 960 samples at 48000 Hz.
        offsetSeconds = clockMode == 1 ? 0.0 : m_serverLatency.load() * 0.001;
        MIDI::SendMTC(m_mtcState, m_clockMIDI, block.transport, GetSampleRate(), samples, offsetSeconds);
        MIDI::SendMIDIClock(m_clockState, m_clockMIDI, block.transport, GetSampleRate(), samples,
                            offsetSeconds);
        // The block's own events join the clock messages in one list, which then replaces the
        // block's list for the Push. With Send MIDI off, that list holds clock messages alone.
        if (m_sendMIDI.load() && block.midiInput != nullptr)
            m_clockMIDI.AddEvents(*block.midiInput);
        m_clockMIDI.SeekTime(-1.0); // sorts, shows all
        midi = &m_clockMIDI.GetEvents();
    }

    // Counts each block that gets this far, whether or not Send is on.
    m_sampleCounter.fetch_add(samples);
    m_clockOffset.store(offsetSeconds * GetSampleRate());
    if (m_send.load())
        wake |= m_queue.Push(block.inputs, samples, midi, block.offline);
    // The order of the operands matters: without a wake the request is not consumed and waits for
    // a later block. The restart also drops this block's own samples from the count.
    if (wake && m_counterRestartRequest.exchange(false))
        m_sampleCounter.store(0);
    // Cleared only after the Push, since midi may point into this buffer; left uncleared, these
    // events would go out again with the next block.
    m_clockMIDI.Clear();
    m_reportedLatency.store(ServerLatencySamples());

    if (wake && m_queue.HasTask())
        WakeTask();
}

} // namespace Orvel::Audio::DSP::Filters
