/*
 * Runs audio between the network and the engine's callback. Start opens the server and, if the
 * client is on, prepares the send filter; the processing worker then runs ProcessReceived, which
 * takes blocks from the server's channel, passes them through the callback and gives the output to
 * the filter. Received data sets the pace: a pass ends when the channel has no more to read, and
 * m_streamTime advances by the frames handled. When the sender leaves, the engine gets a stretch
 * of silence before sending is turned off. m_callbackLock guards the callback and m_clockLock the
 * clock; GetTime takes the second while the worker holds the first, so they must not be nested the
 * other way round.
 */
#include "audioio/network/NetworkAudioSession.h"

#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkAudioDevice.h"
#include "audioio/network/NetworkClientFilter.h"
#include "audioio/network/NetworkMIDIDevice.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "audioio/network/UPnPPortMapping.h"
#include "datamodel/processing/FilterProperties.h"
#include "platform/net/Socket.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Orvel::Audio::IO
{

namespace
{

using DSP::Filters::CNetworkClientFilter;

constexpr int kMaxChannels = 32;
// Lower bound for the capacity given to the channel in Start: a buffer of 512 frames still asks
// for 40960, one of 65536 asks for 65536.
constexpr int kMinimumCapacity = 40960;
constexpr double kOverflowFactor = 8.0;

// Tidewell's receive port by default: the port this device's server wants by default too.
constexpr int kReceiverDefaultPort = 8080;

std::string PortFailureText(int serverPort, int clientPort)
{
    // The extra hint about the other program's default is added only when the port in conflict is
    // that default.
    const std::string port = std::to_string(serverPort);
    return "The \"Network Audio\" device cannot receive on port " + port + ": another program listens there" +
           (serverPort == kReceiverDefaultPort ? " (Tidewell does unless its Rcv Port is changed)" : "") +
           ". Set Tidewell's Rcv Port to this device's \"Send to\" port (" + std::to_string(clientPort) +
           "), or this device's \"Receive from\" port to a free one (\"...\" beside the device). Until then the "
           "engine runs without the device; the settings are kept.";
}

std::string HostFailureText(const std::string& host)
{
    return "The \"Network Audio\" device cannot send: the host \"" + host +
           "\" in its \"Send to\" settings cannot be found. Correct it with \"...\" beside the device, or send "
           "to \"Local Host\". Until then the engine runs without the device; the settings are kept.";
}

int ChannelCount(int requested, int available)
{
    // A negative request means all available channels. With 32 available, -1 gives 32, 2 gives 2
    // and 64 gives 32; with none available, as for outputs while the client is off, every request
    // gives 0.
    return std::clamp(requested < 0 ? available : requested, 0, std::min(available, kMaxChannels));
}

} // namespace

CNetworkAudioSession::CNetworkAudioSession(CNetworkAudioDevice* inputDevice,
                                           CNetworkAudioDevice* outputDevice, int inputChannels,
                                           int outputChannels, double sampleRate, int bufferSize)
    : m_bufferSize(std::max(bufferSize, 0)), m_sampleRate(sampleRate), m_device(inputDevice)
{
    const int inputs =
        inputDevice != nullptr ? ChannelCount(inputChannels, inputDevice->GetInputChannelsCount()) : 0;
    const int outputs =
        outputDevice != nullptr ? ChannelCount(outputChannels, outputDevice->GetOutputChannelsCount()) : 0;
    // Sample storage is allocated once at the full buffer size. The streams point into it, so
    // these vectors must not be resized while the session lives; shorter blocks only change the
    // stream length.
    m_inputSamples.assign(inputs, std::vector<float>(m_bufferSize, 0.0f));
    m_outputSamples.assign(outputs, std::vector<float>(m_bufferSize, 0.0f));
    m_inputStreams.resize(inputs);
    m_outputStreams.resize(outputs);
    // The wrappers are given the address of the stream arrays, so the arrays must have their final
    // size before this point.
    m_inputs = std::make_unique<DSP::CAudioStreams>(inputs, m_inputStreams.data(), false);
    m_outputs = std::make_unique<DSP::CAudioStreams>(outputs, m_outputStreams.data(), false);
    SizeStreams(m_bufferSize);
    // Room for 16 entries per frame, 8192 for a buffer of 512, set aside here because the list is
    // then fixed and may not grow during processing.
    m_midi.Reserve(m_bufferSize * 16);
    m_midi.SetGrowable(false);
    m_midiScratch.resize(static_cast<std::size_t>(m_bufferSize) * 16);

    m_processingWorker.SetCommand(
        new Core::TCommand<CNetworkAudioSession>(this, &CNetworkAudioSession::ProcessReceived));
    m_upnpWorker.SetCommand(new Core::TCommand<CNetworkAudioSession>(this, &CNetworkAudioSession::MapPort));
}

CNetworkAudioSession::~CNetworkAudioSession()
{
    // The order matters: processing ends first, then the worker that runs MapPort, and only then
    // is the mapping it may have created released. The published pointer is cleared before its
    // object goes.
    Stop();
    m_upnpWorker.Stop();
    m_upnpMapping.store(nullptr);
    m_upnp.reset(); // removes the mapping from the router
}

// Points every stream at the start of its channel's samples with the given length. frames must not
// exceed m_bufferSize, the size of the storage behind it.
void CNetworkAudioSession::SizeStreams(int frames)
{
    for (std::size_t c = 0; c < m_inputStreams.size(); ++c)
        m_inputStreams[c].Set(m_inputSamples[c].data(), 0, frames, 1, false);
    for (std::size_t c = 0; c < m_outputStreams.size(); ++c)
        m_outputStreams[c].Set(m_outputSamples[c].data(), 0, frames, 1, false);
}

void CNetworkAudioSession::SetIOCallback(IAudioIOCallback* callback)
{
    // The worker holds this lock while it is inside the callback, so the call waits for a block in
    // progress. Once it returns, the previous callback is not called again.
    Core::CLockGuard guard(m_callbackLock);
    m_callback = callback;
}

double CNetworkAudioSession::GetOutputLatency()
{
    // One buffer in seconds: 480 frames at 48000 give 0.01. A zero rate answers 0 instead of
    // dividing by it.
    return m_sampleRate != 0.0 ? m_bufferSize / m_sampleRate : 0.0;
}

double CNetworkAudioSession::GetTime()
{
    // The lock keeps the pass's start time and the restart of the clock together; otherwise a
    // reader could add the old elapsed time to the new start.
    Core::CLockGuard guard(m_clockLock);
    return m_passStartTime.load() + m_clock.GetElapsedMs() * 0.001;
}

int CNetworkAudioSession::GetServerPort() const
{
    return m_server != nullptr ? m_server->GetBoundPort() : -1;
}

void CNetworkAudioSession::MapPort()
{
    // Runs on the UPnP worker. An existing mapping is kept: Stop leaves it in place, so a
    // restarted session finds it here, and the destructor releases it.
    if (m_upnp != nullptr)
        return;
    m_upnp = std::make_unique<Network::CUPnPPortMapping>(m_device->GetServerPort(),
                                                         m_device->GetDisplayName().c_str());
    m_upnpMapping.store(m_upnp.get());
}

void CNetworkAudioSession::CreateSendFilter()
{
    const int outputs = GetOutputChannelsCount();
    m_filter = std::make_unique<CNetworkClientFilter>(kMaxChannels);
    DSP::CFilterInitConfig config;
    config.maxBlockSize = m_bufferSize;
    config.inputChannels = outputs;
    config.outputChannels = 0;
    // A zero-based choice by channel count: 2 outputs select index 1 and 32 select 31, while -1
    // stands for no outputs.
    config.ioConfigurationIndex = outputs > 0 ? outputs - 1 : -1;
    m_filter->Init(m_sampleRate, config);
    // SetSending returns early when the state is unchanged, so the opposite state is pretended
    // first; the call below then fills in all values with sending off.
    m_sending = true; // so that the first SetSending applies every value
    SetSending(false);
}

// Every input of the send filter, "Send" as given: turning it on connects,
// turning it off drops the connection; the other values do not change.
void CNetworkAudioSession::SetSending(bool send)
{
    if (m_filter == nullptr || send == m_sending)
        return;
    m_sending = send;
    DSP::CFilterProperties inputs;
    inputs.InitFromFilter(*m_filter);
    auto& values = inputs.GetParamsValues();
    values.SetAt(CNetworkClientFilter::kSend, send ? 1.0 : 0.0);
    values.SetAt(CNetworkClientFilter::kSendScope, m_device->IsClientLocal()
                                                       ? CNetworkClientFilter::kScopeLocalMachine
                                                       : CNetworkClientFilter::kScopeNetwork);
    values.SetAt(CNetworkClientFilter::kSendPort, m_device->GetClientPort());
    // Kept within 0 to 5 because the setting is stored unchecked; a saved 9 is sent as 5. Like the
    // other device settings here, it is read again at each change of the sending state.
    values.SetAt(CNetworkClientFilter::kCompression, std::clamp(m_device->GetClientAudioCompression(), 0, 5));
    DSP::CStringItem* nickname = DSP::CreateStringItem(m_device->GetDisplayName().c_str());
    inputs.GetStringsValues().SetAt(CNetworkClientFilter::kNickname, *nickname);
    nickname->Release();
    DSP::CStringItem* host = DSP::CreateStringItem(m_device->GetClientHostName().c_str());
    inputs.GetStringsValues().SetAt(CNetworkClientFilter::kHostname, *host);
    host->Release();
    m_filter->UpdateInputs(inputs); // every flag is set: all values count
}

bool CNetworkAudioSession::Start()
{
    // A second Start must not pull the server and the filter from under a
    // worker that is still processing their blocks.
    Stop();
    m_startFailure.clear();
    // A host that cannot be found would leave the session sending nowhere: it does not start.
    if (GetOutputChannelsCount() > 0 && m_device->IsClientEnabled() && !m_device->IsClientLocal() &&
        !Net::ResolvesTcpHost(m_device->GetClientHostName(), m_device->GetClientPort()))
    {
        m_startFailure = HostFailureText(m_device->GetClientHostName());
        std::fprintf(stderr, "network: the host \"%s\" to send to cannot be found\n",
                     m_device->GetClientHostName().c_str());
        return false;
    }
    {
        Core::CLockGuard guard(m_clockLock);
        m_streamTime = 0.0;
        m_passStartTime.store(0.0);
    }

    // A local server listens on the loopback address, which a router cannot reach, so a mapping is
    // requested only for a server open to the network. It runs on its own worker, and Start does
    // not wait for its result.
    if (m_device->IsServerUPnPEnabled() && !m_device->IsServerLocal())
    {
        m_upnpWorker.Start();
        m_upnpWorker.Trigger();
    }

    m_server = std::make_unique<Network::ThreadedTCPAudioMIDIServer>(
        m_device->IsServerLocal() ? "localhost" : "0.0.0.0", m_device->GetServerPort(), m_sampleRate);
    m_server->SetDriftCompensation(false);
    m_server->SetResamplingQuality(m_device->GetServerResamplingQuality());
    Network::CNetworkAudioChannel* channel = m_server->GetChannel();
    // The callbacks are installed before the server starts, so the first data or disconnect
    // already finds them.
    channel->SetDataCallback(&m_dataCommand);
    channel->SetResetCallback(&m_resetCommand);
    channel->SetFlushCallback(&m_flushCommand);
    channel->SetDisconnectCallback(&m_disconnectCommand);
    // Clears what an earlier run may have left, so a new run does not begin with a silent tail for
    // a sender of the last one.
    m_senderLeft.store(false);
    m_fed = false;

    if (GetOutputChannelsCount() > 0 && m_device->IsClientEnabled())
        CreateSendFilter();

    bool running = false;
    if (m_server->GetActiveChannel() == nullptr && m_server->Start() && channel != nullptr)
    {
        // The channel is sized and reset to the session's rate before Enable, and requests raised
        // up to then are dropped because no block has been processed yet.
        channel->Configure(GetInputChannelsCount(), std::max(m_bufferSize, kMinimumCapacity));
        channel->SetServerName(m_device->GetDisplayName());
        channel->SetOverflowFactor(kOverflowFactor);
        channel->Reset(m_sampleRate);
        m_resetRequested.store(false);
        m_flushRequested.store(false);
        m_server->Enable();
        running = true;
    }
    if (!running)
    {
        m_startFailure = PortFailureText(m_device->GetServerPort(), m_device->GetClientPort());
        std::fprintf(stderr, "network: cannot listen on port %d (another receiver may be using it)\n",
                     m_device->GetServerPort());
    }
    // Set before the worker starts, because ProcessReceived returns at once while it is false.
    // After a failure the worker is not started and the device is marked closed.
    m_running.store(running);
    m_device->SetOpen(running);
    if (running)
        m_processingWorker.Start();
    return running;
}

bool CNetworkAudioSession::Stop()
{
    // Cleared first, so a pass in progress ends at its next block.
    m_running.store(false);
    // The worker has to stop before the server and the filter are destroyed, since its pass uses
    // both. Start and the destructor also call this method, so it must cope with nothing running.
    m_processingWorker.Stop();
    m_device->SetOpen(false);
    m_server.reset();
    m_filter.reset();
    m_resetRequested.store(false);
    m_flushRequested.store(false);
    return true;
}

void CNetworkAudioSession::ProcessReceived()
{
    // The checks on rate and buffer size protect the divisions below and the tail loop, which
    // advances by m_bufferSize and would not end with zero.
    if (!m_running.load() || m_sampleRate == 0.0 || m_bufferSize <= 0 || m_server == nullptr)
        return;
    {
        Core::CLockGuard guard(m_callbackLock);
        if (m_callback == nullptr)
            return;
    }
    {
        // Ties the stream position to the real clock at the start of the pass; GetTime counts on
        // from there.
        Core::CLockGuard guard(m_clockLock);
        m_passStartTime.store(m_streamTime);
        m_clock.Start();
    }
    Network::CNetworkAudioChannel& channel = *m_server->GetChannel();
    CNetworkMIDISession* midiInput = m_device->GetMIDIInputTarget();
    System::CPreciseCPUWatch handOver;
    handOver.Start();
    bool firstBlock = true;
    while (m_running.load())
    {
        m_midi.Clear();
        Network::SNetworkIOBlock read;
        read.outputs = m_inputs.get();
        read.frames = m_bufferSize;
        read.midiOutput = midiInput != nullptr ? &m_midi : nullptr;
        int frames = 0;
        if (!channel.Read(read, true, &frames) || frames <= 0)
            break;
        // A read may return fewer frames than the buffer holds, so the streams are cut to that
        // length for the callback and the filter. They are set back to full size at the end of the
        // loop, ready for the next read.
        SizeStreams(frames);

        // The channel's latency is in samples and moves the input back in time: 960 at 48000 puts
        // the block 0.02 seconds before m_streamTime. The first blocks can therefore have negative
        // times.
        const double inputTime = m_streamTime - channel.GetLatency(0.0, false) / m_sampleRate;
        if (midiInput != nullptr)
        {
            for (int i = 0; i < m_midi.GetAllEvents().GetCount(); ++i)
            {
                MIDI::IMIDIEvent& event = m_midi.GetAllEvents().GetAt(i);
                // Turns a sample offset within the block into stream seconds: offset 240 at 48000
                // becomes inputTime + 0.005.
                event.SetTime(inputTime + event.GetTime() / m_sampleRate);
            }
            m_midi.SeekTime(-1.0);
            midiInput->AddEvents(m_midi.GetEvents());
            m_midi.Clear();
        }
        const double outputTime = inputTime + frames / m_sampleRate;

        bool processed = false;
        {
            // The callback is looked up again under the lock for every block, as it may be changed
            // or removed during a pass. It stays locked until its latency has been read.
            Core::CLockGuard guard(m_callbackLock);
            if (m_callback != nullptr)
            {
                CAudioIOTimeInfo times;
                times.inputTime = inputTime;
                times.currentTime = GetTime();
                times.outputTime = outputTime;
                processed = m_callback->Process(*m_inputs, *m_outputs, frames, &times);
                channel.SetExtraLatency(m_callback->GetLatency());
            }
        }

        // Output is sent only if the callback reported success; for other blocks nothing goes to
        // the filter, and pending reset or flush requests wait.
        if (processed && m_filter != nullptr)
        {
            // exchange reads and clears the flag in one step, so a request is served once and one
            // raised just afterwards is kept for the next block.
            if (m_resetRequested.exchange(false))
                m_filter->Restart(0);
            if (m_flushRequested.exchange(false))
                m_filter->Reset();
            DSP::CAudioBlock block;
            block.inputs = m_outputs.get();
            block.sampleCount = frames;
            if (CNetworkMIDISession* midiOutput = m_device->GetMIDIOutputSource())
            {
                m_midi.Clear();
                // Limited to the capacity already held, so the resize does not allocate, and to
                // what m_midi can take, so the events read will fit.
                m_midiScratch.resize(std::min<std::size_t>(m_midiScratch.capacity(),
                                                           static_cast<std::size_t>(m_midi.GetCapacity())));
                const int count = midiOutput->ReadEvents(m_midiScratchView);
                for (int i = 0; i < count; ++i)
                {
                    MIDI::CMIDIEvent& event = m_midiScratch[i];
                    // The reverse of the input conversion: stream seconds become a sample offset
                    // from outputTime. An event 0.005 seconds after it lands at 240 for a rate of
                    // 48000; one already past is moved to 0.
                    event.SetTime(std::max(event.GetTime() - outputTime, 0.0) * m_sampleRate);
                    m_midi.AddEvent(event);
                }
                m_midi.SeekTime(-1.0);
                block.midiInput = &m_midi.GetEvents();
            }
            // Connects with the first processed block; on later blocks the state is unchanged and
            // the call returns at once.
            SetSending(true);
            // Only the first block of a pass sets the offset: the channel's wait time plus the
            // milliseconds spent here since the pass began.
            if (firstBlock)
                m_filter->SetClientDelayOffset(channel.GetWaitTime() + handOver.GetElapsedMs());
            m_filter->Process(block);
            m_midi.Clear();
        }
        firstBlock = false;
        m_fed = true;

        SizeStreams(m_bufferSize);
        m_streamTime += frames / m_sampleRate;
        handOver.Start();
    }
    // Handled after the loop, so blocks still queued when the sender left are played first. The
    // tail is skipped if no block was read since the last one, and the connection is dropped only
    // after it.
    if (m_running.load() && m_senderLeft.exchange(false))
    {
        if (m_fed)
            RunSilentTail();
        m_fed = false;
        SetSending(false);
    }
}

void CNetworkAudioSession::OnSenderLeft()
{
    // The flag is set before the trigger, so the pass it wakes is sure to see it.
    m_senderLeft.store(true);
    m_processingWorker.Trigger();
}

// Silence through the engine, block by block, for kSilentTailSeconds; nothing
// is sent. Ends early when the session stops or a new stream has arrived.
void CNetworkAudioSession::RunSilentTail()
{
    // Counted in frames but run in whole blocks, so the last one may overshoot: a tail of 48000
    // frames in blocks of 512 takes 94 blocks, 48128 frames.
    const double total = kSilentTailSeconds * m_sampleRate;
    Network::CNetworkAudioChannel& channel = *m_server->GetChannel();
    for (double done = 0.0; done < total && m_running.load() && !channel.IsConnected(); done += m_bufferSize)
    {
        // The buffers still hold the last received samples, which would otherwise be repeated.
        for (auto& samples : m_inputSamples)
            std::fill(samples.begin(), samples.end(), 0.0f);
        SizeStreams(m_bufferSize);
        // No channel latency is subtracted, since nothing was received. m_streamTime simply runs
        // on, so the engine sees no jump back when the next stream begins.
        const double inputTime = m_streamTime;
        {
            Core::CLockGuard guard(m_callbackLock);
            if (m_callback == nullptr)
                return;
            CAudioIOTimeInfo times;
            times.inputTime = inputTime;
            times.currentTime = GetTime();
            times.outputTime = inputTime + m_bufferSize / m_sampleRate;
            m_callback->Process(*m_inputs, *m_outputs, m_bufferSize, &times);
        }
        m_streamTime += m_bufferSize / m_sampleRate;
    }
}

} // namespace Orvel::Audio::IO
