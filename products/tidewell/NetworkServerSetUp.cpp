// How inputs reach the receive filter, the set-up task that builds, starts,
// replaces and deletes its server and port mapping, and the filter's life
// cycle (initialisation, reset, stop).

#include "products/tidewell/NetworkServerFilter.h"

#include "audioio/network/AudioServerInterface.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "audioio/network/UPnPPortMapping.h"
#include "core/base/Command.h"
#include "core/base/NumericCast.h"
#include "dsp/runtime/WorkerThreadsPool.h"
#include "products/tidewell/LocalAppServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

// Ring capacity of the channel in samples per channel, at least.
constexpr int kMinimumRingFrames = 40960;
// MIDI room of the thru buffer, at least.
constexpr int kMinimumMIDIEvents = 4096;
// Seconds over which the MIDI activity falls from 1 to 0.
constexpr double kMIDIActivityDecaySeconds = 0.1;

// std::round sends halves away from zero, so 0.5 becomes 1 and -0.5 becomes -1.
int RoundToInt(double value)
{
    return Core::SaturatingCast<int>(std::round(value));
}

// An index past the end of the change flags counts as unchanged, so a flag list shorter than the
// parameter list is no error here.
bool IsChanged(const IConstFilterProperties& inputs, int group, int index)
{
    const auto& flags = inputs.GetChanged(group);
    return index < flags.GetCount() && flags.GetAt(index).IsDirty();
}

// A scope rounded and limited to at most Network; no lower limit (a negative
// scope creates no server).
int ScopeOf(double value)
{
    return std::min(RoundToInt(value), static_cast<int>(CNetworkServerFilter::kScopeNetwork));
}

} // namespace

// Inputs ----------------------------------------------------------------------------

void CNetworkServerFilter::ApplyInputs(const IConstFilterProperties& inputs)
{
    // The values go into atomics one at a time, not as one snapshot; the set-up task works from
    // its own copy of the inputs in the queue instead of these members.
    const auto& values = inputs.GetParamsValues();
    if (IsChanged(inputs, kInputParams, kBuffer))
    {
        // exchange returns the previous size, so a resync is requested only when the rounded value
        // differs: 512.3 after 512 requests nothing.
        const int size = RoundToInt(GetValueOrZero(values, kBuffer));
        if (m_bufferSize.exchange(size) != size)
            m_resyncRequest.store(true);
    }
    if (IsChanged(inputs, kInputParams, kDriftComp))
    {
        // A real toggle restarts the measurement time at 0; the same setting sent again leaves it
        // running.
        const bool on = GetValueOrZero(values, kDriftComp) > 0.5;
        if (m_driftComp.exchange(on) != on)
            m_measureTime.store(0.0);
    }
    if (IsChanged(inputs, kInputParams, kDropoutsReset))
    {
        // Any change of this parameter clears the count, whichever value it changes to.
        m_dropouts.store(0);
        m_dropoutResetRequest.store(true);
    }
    // From here on the change flags are not consulted: these settings are stored at each call, and
    // a switch counts as on above 0.5.
    m_latencyComp.store(GetValueOrZero(values, kLatencyComp) > 0.5);
    m_midiThru.store(GetValueOrZero(values, kMIDIThru) > 0.5);
    m_receive.store(GetValueOrZero(values, kReceive) > 0.5);
    m_scope.store(ScopeOf(GetValueOrZero(values, kScope)));
    m_offlineSupport.store(GetValueOrZero(inputs.GetPrivateParamsValues(), kOfflineSupport) > 0.5);
}

// Reads the scope and the offline support that ApplyInputs stores, so UpdateInputs has to call
// ApplyInputs before asking this.
bool CNetworkServerFilter::MustWaitForTask() const
{
    return m_offline.load() && (m_offlineSupport.load() || m_scope.load() == kScopeApplication);
}

void CNetworkServerFilter::UpdateInputs(const IConstFilterProperties& inputs)
{
    // With a sample rate of 0, or without a change, the call ends before any member is stored or
    // the queue is touched.
    if (GetSampleRate() == 0.0 || !FilterInputsHaveChanges(inputs))
        return;
    ApplyInputs(inputs);
    EndRest();
    if (!m_queue.MergeInputs(inputs) || !m_queue.HasTask())
        return;
    // Offline, the caller may have to wait until the server is set up; otherwise it only triggers
    // the task and is not held up by port mapping or a server start.
    if (MustWaitForTask())
        m_queue.TriggerAndWait();
    else
        m_queue.TriggerTask();
}

// Server ------------------------------------------------------------------------

Network::AudioServerInterface* CNetworkServerFilter::CreateServer(int scope, const std::string& host,
                                                                  int port)
{
    // The caller takes ownership of the returned object. The in-application server needs only the
    // port; the host is used by the TCP server alone.
    if (scope == kScopeApplication)
        return new CLocalAppServer(port);
    if (scope == kScopeLocalMachine || scope == kScopeNetwork)
        return new Network::ThreadedTCPAudioMIDIServer(host, port, m_setUpRate.load());
    // Any other scope, such as -1, ends here, and RunSetUpTask then leaves m_server empty.
    return nullptr;
}

void CNetworkServerFilter::DeleteServer()
{
    // The server is moved out under the lock but destroyed after the lock is released, so threads
    // that want m_serverLock do not wait for its destructor.
    std::unique_ptr<Network::AudioServerInterface> detached;
    {
        Core::CLockGuard guard(m_serverLock);
        detached = std::move(m_server);
    }
    detached.reset();
}

void CNetworkServerFilter::StopServer()
{
    // The lock is held during Stop, so DeleteServer cannot detach and destroy the server in the
    // middle of the call. The stopped server stays in m_server.
    Core::CLockGuard guard(m_serverLock);
    if (m_server != nullptr)
        m_server->Stop();
}

void CNetworkServerFilter::SetExternalAddress(const std::string& text)
{
    // The text has a lock of its own, so reading or writing it does not contend with work done
    // under m_serverLock.
    Core::CLockGuard guard(m_addressLock);
    m_externalAddress = text;
}

// Set-up task -------------------------------------------------------------------

void CNetworkServerFilter::RunSetUpTask()
{
    Network::SQueuedPacket unused;
    m_queue.Take(0, unused);
    const CFilterProperties& inputs = m_queue.GetTaskInputs();
    // Without changed inputs the task goes straight to StartServer, so a further trigger can still
    // start a server that exists but has no active channel.
    if (FilterInputsHaveChanges(inputs))
    {
        const auto& values = inputs.GetParamsValues();
        // Drift compensation is left out of the sameServer test below: StartServer passes it to
        // the existing server, so changing it rebuilds nothing.
        m_setUpDriftComp = GetValueOrZero(values, kDriftComp) > 0.5;
        const int quality = RoundToInt(GetValueOrZero(values, kResampling));
        const bool receive = GetValueOrZero(values, kReceive) > 0.5;
        const int scope = ScopeOf(GetValueOrZero(values, kScope));
        const std::string host = scope == kScopeNetwork ? "0.0.0.0" : "localhost";
        const int port = RoundToInt(GetValueOrZero(values, kPort));
        const bool upnp =
            RoundToInt(GetValueOrZero(values, kUPnPRedirect)) != 0 && receive && scope == kScopeNetwork;
        m_setUpReceive.store(receive);

        // Compared before m_setUpPort is overwritten, because both the port mapping and the server
        // depend on the result.
        const bool portChanged = port != m_setUpPort;
        // A mapping belongs to one port, so a new port drops it even while UPnP stays on. Going
        // from port 8000 to 8001, the old mapping is released here, m_setUpPort becomes 8001
        // below, and the later block makes a mapping for 8001.
        if (upnp != m_setUpUPnP || portChanged)
        {
            m_setUpUPnP = upnp;
            SetExternalAddress("");
            m_upnpStatus.store(upnp ? kUPnPConnecting : kUPnPDisabled);
            m_upnp.reset(); // removes a mapping it made
        }
        // This is false whenever receiving is off, so switching Receive off deletes the server,
        // and the creation step further down then makes no new one.
        const bool sameServer =
            receive && host == m_setUpHost && scope == m_setUpScope && quality == m_setUpQuality;
        if (portChanged || !sameServer)
        {
            m_setUpPort = port;
            m_setUpHost = host;
            m_setUpScope = scope;
            m_setUpQuality = quality;
            m_counter.SetCurrent(0);
            DeleteServer();
        }

        // The name is kept in m_nickname even when there is no server yet; StartServer hands it to
        // the channel later.
        if (IsChanged(inputs, kInputStrings, 0) && inputs.GetStringsValues().GetCount() > 0)
        {
            const char* text = inputs.GetStringsValues().GetAt(0).GetItem();
            m_nickname = text != nullptr ? text : "";
            Core::CLockGuard guard(m_serverLock);
            if (m_server != nullptr && m_server->GetChannel() != nullptr)
                m_server->GetChannel()->SetServerName(m_nickname);
        }

        // A failed mapping keeps its object, so m_upnp is no longer null and the attempt is not
        // repeated at each run. A new attempt needs a changed port, UPnP switched off and on, or a
        // changed initialisation.
        if (m_setUpUPnP && m_upnp == nullptr)
        {
            m_upnpStatus.store(kUPnPConnecting);
            m_upnp = std::make_unique<Network::CUPnPPortMapping>(m_setUpPort, m_serverName.c_str());
            m_upnpStatus.store(m_upnp->IsMapped() ? kUPnPSuccess : kUPnPError);
            SetExternalAddress(m_upnp->GetExternalAddress());
        }

        // True after the deletion above or when no server was ever made. A server with the same
        // port, host, scope and quality is kept.
        if (receive && !HasServer())
        {
            // Built and configured without the lock, then published under it, so other threads
            // never find a half-configured server.
            std::unique_ptr<Network::AudioServerInterface> server(CreateServer(scope, host, port));
            if (server != nullptr)
            {
                if (scope != kScopeApplication)
                {
                    server->SetDriftCompensation(m_setUpDriftComp);
                    server->SetResamplingQuality(quality);
                }
                // The generation rises within the same lock as the pointer, so whoever holds the
                // lock sees a new server together with its new number.
                Core::CLockGuard guard(m_serverLock);
                m_server = std::move(server);
                m_serverGeneration.fetch_add(1);
            }
        }
    }
    // Runs even when the server was kept, which also retries a start that failed earlier.
    StartServer();
    m_queue.EndIteration();
    // The server or its channel may be new: the next block looks at them.
    EndRest();
}

void CNetworkServerFilter::StartServer()
{
    Network::AudioServerInterface* server = nullptr;
    {
        // Only the pointer is copied under the lock; holding it through Start would block the
        // other users of the server for as long as the start takes.
        Core::CLockGuard guard(m_serverLock);
        server = m_server.get();
    }
    // The task is the only one that replaces the server, so it stays valid here.
    if (server == nullptr)
        return;
    server->SetDriftCompensation(m_setUpDriftComp);
    // An active channel means the server already runs, so it is neither started nor configured a
    // second time.
    if (server->GetActiveChannel() != nullptr)
        return;
    // Counts attempts, including those that fail.
    m_serverStarts.fetch_add(1);
    if (!server->Start())
    {
        // Said once per failed port: the window shows it where the sender's name goes.
        if (m_unboundPort.exchange(m_setUpPort) != m_setUpPort)
            std::fprintf(stderr,
                         "network: [PORT %d IN USE]: cannot listen on port %d (another receiver may be using it); "
                         "choose another Rcv Port\n",
                         m_setUpPort, m_setUpPort);
        // The server object stays in m_server, so the next run of the task tries the same port
        // again.
        return;
    }
    // Forgetting the failed port lets a later failure on that same port be reported again.
    m_unboundPort.store(-1);
    Network::CNetworkAudioChannel* channel = server->GetChannel();
    if (channel == nullptr)
        return;
    const double sampleRate = m_setUpRate.load();
    // The larger value wins: blocks of 512 still get a ring of 40960 frames.
    channel->Configure(m_channelCount, std::max(m_maxBlockSize.load(), kMinimumRingFrames));
    channel->SetServerName(m_nickname);
    // The decay is handed over in samples: 0.1 s at 48000 Hz is 4800.
    channel->SetMIDIActivityDecay(kMIDIActivityDecaySeconds * sampleRate);
    channel->Reset(sampleRate);
    if (m_setUpScope != kScopeApplication)
    {
        // One command serves all three events, so OnChannelData runs for data, reset and flush
        // alike. The channel gets a raw pointer, so the command has to outlive it.
        channel->SetDataCallback(m_channelDataCommand.get());
        channel->SetResetCallback(m_channelDataCommand.get());
        channel->SetFlushCallback(m_channelDataCommand.get());
    }
    // Enable comes last, once the channel has its ring, rate and callbacks. The resync request is
    // stored first, so it is already pending when the server is enabled.
    Core::CLockGuard guard(m_serverLock);
    m_resyncRequest.store(true);
    server->Enable();
}

// Life cycle ---------------------------------------------------------------------

void CNetworkServerFilter::CreateSetUpTask()
{
    // The commands are made once and reused when the task is created again, so pointers handed out
    // earlier stay valid.
    if (m_setUpCommand == nullptr)
        m_setUpCommand =
            std::make_unique<Core::TCommand<CNetworkServerFilter>>(this, &CNetworkServerFilter::RunSetUpTask);
    if (m_channelDataCommand == nullptr)
        m_channelDataCommand = std::make_unique<Core::TCommand<CNetworkServerFilter>>(
            this, &CNetworkServerFilter::OnChannelData);
    m_queue.CreateTask(m_setUpCommand.get(), System::GetBackgroundWorkerThreadsPool());
}

void CNetworkServerFilter::OnInit(const CFilterInitConfig& config, bool changed)
{
    m_maxBlockSize.store(config.maxBlockSize);
    EndRest();
    if (changed)
    {
        // The task goes first, because it uses m_upnp and the m_setUp members without a lock.
        m_queue.DeleteTask();
        m_upnp.reset();
        DeleteServer();
        m_setUpRate.store(GetSampleRate());
        // The task sees every setting anew.
        m_setUpScope = -1;
        // Together with the cleared host, -1 makes the comparisons in RunSetUpTask find a
        // difference for any ordinary port.
        m_setUpPort = -1;
        m_setUpQuality = -1;
        m_setUpUPnP = false;
        m_setUpHost.clear();
        m_upnpStatus.store(kUPnPDisabled);
        SetExternalAddress("");

        m_ratio.store(1.0);
        m_drift.store(0.0);
        m_correction.store(0.0);
        m_slowLevel.store(0.0);
        m_measureTime.store(0.0);
        m_networkLatency.store(0.0);
        m_latencySamples.store(0.0);
        m_extraDelay.store(0.0);
        m_synced.store(false);
        m_clockOffset.store(0.0);

        m_midi.Clear();
        // The room is reserved before growth is switched off, so the buffer keeps this capacity:
        // 4096 events for blocks of 512, 8192 for blocks of 8192.
        m_midi.Reserve(std::max(config.maxBlockSize, kMinimumMIDIEvents));
        m_midi.SetGrowable(false);
        m_queue.BindInputs(CFilterInputDescriptions::Of(*this));
    }
    else
    {
        // Only the step from online to offline goes on to renew the task. Staying in a mode or
        // returning to online just stores the flag.
        if (m_offline.load() || !config.offline)
        {
            m_offline.store(config.offline);
            return;
        }
        // The server and the port mapping are kept here; only the task is replaced.
        m_queue.DeleteTask();
    }
    CreateSetUpTask();
    m_offline.store(config.offline);
}

void CNetworkServerFilter::OnResetState()
{
    {
        // This scope ends before ResetOfflineWait is called, because that method takes
        // m_serverLock itself.
        Core::CLockGuard guard(m_serverLock);
        Network::CNetworkAudioChannel* channel = m_server != nullptr ? m_server->GetActiveChannel() : nullptr;
        if (channel != nullptr)
            channel->Flush();
    }
    // False, since the channel has just been flushed above.
    if (m_offline.load())
        ResetOfflineWait(false);
}

void CNetworkServerFilter::ResetOfflineWait(bool flush)
{
    m_waitTarget = 0;
    m_waitAccumulated = 0;
    m_counter.SetCurrent(0);
    m_offlineWaited.store(0);
    Core::CLockGuard guard(m_serverLock);
    Network::CNetworkAudioChannel* channel = m_server != nullptr ? m_server->GetActiveChannel() : nullptr;
    if (channel == nullptr)
        return;
    if (flush)
        channel->Flush();
    // Without an active channel the method has already returned, and the previous latency value
    // stays in place.
    m_latencySamples.store(channel->GetLatency(m_server->GetSenderLatency(), true));
}

} // namespace Orvel::Audio::DSP::Filters
