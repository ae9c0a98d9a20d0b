// The send filter's task: follows the filter's inputs, keeps one connection
// to the receiver (or one in-process channel), performs the Connect exchange
// (and a Ping for servers of version 2 and above), sends a Flush after a
// reset and every queued packet as a Stream message, and publishes a status
// text. Runs on the filter's pool thread, one run at a time.

#include "audioio/network/AppChannelRegistry.h"
#include "audioio/network/LightTCPClient.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkClientFilter.h"
#include "audioio/network/NetworkLimits.h"
#include "audioio/network/NetworkRecords.h"
#include "audioio/network/WavpackCoding.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioStreams.h"
#include "core/base/NumericCast.h"
#include "core/timers/PreciseCPUWatch.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "serialization/MemDataObject.h"

#include <cmath>
#include <cstdio>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using Network::ReadTextValue;
using Serialization::CMemDataObject;

constexpr const char* kConnectingStatus = "[CONNECTING...]";
constexpr float kSilenceThreshold = 1e-10f;

int RoundToInt(double value)
{
    return Core::SaturatingCast<int>(std::round(value));
}

const char* StringInput(const IConstFilterProperties& inputs, int index)
{
    const char* text = inputs.GetStringsValues().GetAt(index).GetItem();
    return text != nullptr ? text : "";
}

bool StringChanged(const IConstFilterProperties& inputs, int index)
{
    const auto& changed = inputs.GetChanged(kInputStrings);
    return index < changed.GetCount() && changed.GetAt(index).IsDirty();
}

bool ParseMessage(const Network::CMessageBuffer& buffer, CMemDataObject& message)
{
    std::size_t size = buffer.size();
    return !buffer.empty() && message.ReadFlat(buffer.data(), size);
}

} // namespace

// Leaves the message in m_message, cut to the bytes written, ready for Send. Receive fills the
// same buffer, so what was flattened must be sent before the next Receive. False when writing
// fails or yields no bytes.
bool CNetworkClientFilter::Flatten(const CMemDataObject& message)
{
    m_message.resize(message.GetFlatSize());
    std::size_t written = 0;
    if (!message.WriteFlat(m_message.data(), written))
        return false;
    m_message.resize(written);
    return written > 0;
}

void CNetworkClientFilter::PublishStatus()
{
    Core::CLockGuard guard(m_queue.GetStatusLock());
    if (m_publishedStatus != m_status)
        m_publishedStatus = m_status;
}

void CNetworkClientFilter::NoteDroppedSamples()
{
    const std::int64_t dropped = m_queue.GetDroppedSamples();
    if (dropped == m_notedDropped)
        return;
    // The pace is asked only once there is something to tell. While it says no, m_notedDropped
    // stays put, so the next line covers what came since the last one: 100 dropped samples and
    // then 50 more are reported as 150.
    if (!m_dropNotePace.Due())
        return;
    std::fprintf(stderr, "network: the send queue dropped %lld samples (the sending thread fell behind)\n",
                 static_cast<long long>(dropped - m_notedDropped));
    m_notedDropped = dropped;
}

void CNetworkClientFilter::RunSendTask()
{
    // Each pass serves the packet taken at the end of the pass before. The run ends when a take
    // brings no samples and no input changes, or on a stop. A pass with an empty packet still
    // handles changed inputs, a reconnect or a flush.
    m_queue.Take(m_packetLength.load(), m_packet);
    {
        Core::CLockGuard guard(m_queue.GetStatusLock());
        // Starts from the published text, so a status written there between runs is not
        // overwritten with an older one by the next PublishStatus.
        m_status = m_publishedStatus;
    }
    for (;;)
    {
        if (m_reconnectRequest.exchange(false))
            m_connected.store(false); // the handshake is repeated on the open socket
        // In application scope without a channel the inputs are read again on every pass, changed
        // or not, because ReadTaskInputs is where the channel is acquired: a port that could not
        // be had is tried again this way.
        bool needsChannel = false;
        if (m_appScope.load())
        {
            Core::CLockGuard guard(m_channelLock);
            needsChannel = m_channel == nullptr;
        }
        if (FilterInputsHaveChanges(m_queue.GetTaskInputs()) || needsChannel)
            ReadTaskInputs();

        // In application scope there is no client and this block is skipped. Connect, Flush and
        // Stream go in this order, and each step looks at m_connected again because the one before
        // may have changed it.
        if (m_client != nullptr && !m_stop.load())
        {
            if (!m_connected.load())
                DoConnect();
            // The request is taken only while connected: the && leaves it standing otherwise, so a
            // reset made while the receiver is away is still announced after the handshake.
            if (m_connected.load() && m_flushRequest.exchange(false))
                DoFlush();
            if (m_connected.load() && m_packet.samples > 0)
                DoStream();
        }

        m_queue.EndIteration();
        PublishStatus();
        NoteDroppedSamples();

        m_queue.Take(m_packetLength.load(), m_packet);
        if (m_packet.samples == 0 && !FilterInputsHaveChanges(m_queue.GetTaskInputs()))
            break;
        if (m_stop.load())
            break;
    }
    // Updates are picked up once the queue is drained, one message a run and only when data
    // already waits, so they do not hold up sending.
    if (m_connected.load() && m_client != nullptr && !m_stop.load() && m_client->HasIncomingData())
        ReadServerUpdate();
}

// Drops the client, the channel and what was learned of the receiver's delays and channel count,
// so that none of it is applied to the next target. A count of -1 means not told yet. Swapping
// with an empty buffer gives the memory back, which clear() would not.
void CNetworkClientFilter::ResetTarget()
{
    m_client.reset();
    ReleaseChannel();
    m_connected.store(false);
    m_reconnectRequest.store(false);
    m_roundTripMs = 0.0;
    m_serverLatency.store(0.0);
    m_serverChannelCount.store(-1);
    m_status = Network::kNotConnectedName;
    Network::CMessageBuffer().swap(m_message);
}

void CNetworkClientFilter::ReadTaskInputs()
{
    const CFilterProperties& inputs = m_queue.GetTaskInputs();
    const auto& values = inputs.GetParamsValues();
    m_compression = std::clamp(RoundToInt(GetValueOrZero(values, kCompression)), 0, 5);
    const bool send = GetValueOrZero(values, kSend) > 0.5;
    const int scope = std::clamp(RoundToInt(GetValueOrZero(values, kSendScope)), 0, 2);
    const int port = RoundToInt(GetValueOrZero(values, kSendPort));
    // The host text is kept across calls, since it is read only when marked changed. The other
    // scopes use "localhost" whatever it says, and returning to network scope brings the entered
    // name back.
    if (StringChanged(inputs, kHostname))
        m_hostInput = StringInput(inputs, kHostname);
    const std::string host = scope == kScopeNetwork ? m_hostInput : std::string("localhost");

    // With sending off the target is reset on every call, so that switching it on starts with a
    // fresh client or channel. A new host, port or scope does the same, while a change of
    // compression or of a name leaves the connection open.
    if (port != m_port || host != m_hostName || scope != m_scope || !send)
    {
        m_port = port;
        m_hostName = host;
        m_scope = scope;
        ResetTarget();
    }
    m_taskSend = send;

    if (StringChanged(inputs, kNickname))
    {
        m_nickname = StringInput(inputs, kNickname);
        Core::CLockGuard guard(m_channelLock);
        if (m_channel != nullptr)
            m_channel->SetClientName(m_nickname);
    }
    for (std::size_t i = 0; i < m_channelNames.size(); ++i)
    {
        const int index = kFirstChannelName + static_cast<int>(i);
        if (!StringChanged(inputs, index))
            continue;
        const char* text = StringInput(inputs, index);
        if (m_channelNames[i].text != text)
        {
            m_channelNames[i].text = text;
            m_channelNames[i].changed = true;
        }
    }

    if (!send)
        return;
    if (scope == kScopeApplication)
    {
        bool held = false;
        {
            Core::CLockGuard guard(m_channelLock);
            held = m_channel != nullptr;
        }
        if (held)
            return;
        // The registry is called without m_channelLock held, and the channel is reset and named
        // before it is stored under the lock: whoever reads m_channel under the lock finds a
        // prepared channel or null.
        Network::CNetworkAudioChannel* channel = Network::GetAppChannelRegistry().AcquireAsSender(port);
        if (channel != nullptr)
        {
            channel->Reset(GetSampleRate());
            channel->SetClientName(m_nickname);
        }
        Core::CLockGuard guard(m_channelLock);
        m_channel = channel;
        if (channel != nullptr)
            m_sampleRatePending = true;
        return;
    }
    if (m_client == nullptr && !m_hostName.empty())
    {
        m_client = std::make_unique<Network::CLightTCPClient>(m_hostName, m_port);
        const Net::STimeout connect = scope == kScopeLocalMachine ? Net::STimeout{1, 0} : Net::STimeout{5, 0};
        const Net::STimeout transfer =
            scope == kScopeLocalMachine ? Net::STimeout{1, 0} : Net::STimeout{2, 0};
        m_client->SetConnectTimeout(connect);
        m_client->SetReadTimeout(transfer);
        m_client->SetWriteTimeout(transfer);
        m_connected.store(false);
    }
}

// The reply to a Connect into the message buffer. Updates the server sent after
// earlier Streams on a socket kept open can still be on their way and come
// first: a server that told its version puts it in every reply to a Connect and
// never in an update, so until a message carries it, what comes is an update.
bool CNetworkClientFilter::ReceiveConnectReply(int previousVersion)
{
    while (AwaitConnectReply() && m_client->Receive(m_message, 1))
    {
        // With previousVersion 0 the socket is new, or the server told no version that could mark
        // its reply, so the first message to come is taken as the reply.
        if (previousVersion < 1)
            return true;
        if (m_message.size() == 2 && m_message[0] == 'O' && m_message[1] == 'k')
            continue; // a late answer to a Ping
        CMemDataObject message;
        int version = 0;
        // A message that cannot be parsed also ends the wait as the reply; DoConnect then finds no
        // fields in it and goes on with version 0.
        if (!ParseMessage(m_message, message) || message.ReadInt("v", version))
            return true;
        ApplyServerUpdate(message);
    }
    return false;
}

// A server busy with other senders answers in turn: the reply may take far
// longer than a read time-out, and giving up would put this sender at the back
// of its queue again. Waits in short steps, so that a stop ends the wait.
bool CNetworkClientFilter::AwaitConnectReply()
{
    constexpr int kStepMs = 100;
    for (int waited = 0; waited < Network::kConnectReplyWaitMs && !m_stop.load(); waited += kStepMs)
    {
        if (m_client->WaitForIncomingData(kStepMs))
            return true;
        if (!m_client->IsOpen())
            return false;
    }
    return false;
}

void CNetworkClientFilter::DoConnect()
{
    // On a socket kept open across a repeated handshake, updates the server
    // sent after earlier Streams may still wait: they are not the reply.
    while (m_client->IsOpen() && m_client->HasIncomingData())
        ReadServerUpdate();
    // Taken before the version is zeroed below, since ReceiveConnectReply needs what this server
    // told last time. On a new socket there is no last time, hence 0.
    const int previousVersion = m_client->IsOpen() ? m_serverVersion.load() : 0;

    m_counterRestartRequest.store(false);
    m_sampleCounter.store(0);
    m_nameRequestCounter = 0;
    m_firstStreamSent = false;
    m_serverVersion.store(0);
    m_serverChannelCount.store(-1);
    m_status = kConnectingStatus;
    for (SChannelName& name : m_channelNames)
        name.changed = true;

    CMemDataObject connect;
    connect.WriteString("msgType", "Connect");
    connect.WriteString("client", m_nickname.c_str());
    connect.WriteInt("v", kClientProtocolVersion);
    connect.WriteBool("offlineMode", m_packet.offline);
    if (!Flatten(connect))
        return;

    if (m_client->EnsureConnected())
    {
        System::CPreciseCPUWatch watch;
        watch.Start();
        if (m_client->Send(m_message))
        {
            m_lastSentNickname = m_nickname;
            if (ReceiveConnectReply(previousVersion))
            {
                // This first measure includes the time the server took to get round to this
                // sender; for version 2 and above the Ping below replaces it with a plain round
                // trip.
                m_roundTripMs = std::max(watch.GetElapsedMs(), 0.0);
                m_status.clear();
                CMemDataObject reply;
                if (ParseMessage(m_message, reply))
                {
                    bool found = false;
                    const std::string server = ReadTextValue(reply, "server", found);
                    if (found)
                        m_status = server;
                    int value = 0;
                    if (reply.ReadInt("v", value))
                        m_serverVersion.store(value);
                    if (reply.ReadInt("chCount", value))
                        m_serverChannelCount.store(value);
                }
                m_connected.store(true);
                if (m_serverVersion.load() < 2)
                    m_serverLatency.store(0.0);
                else
                {
                    // For version 2 and above the handshake is complete only after the "Ok" to the
                    // Ping. Until then m_connected is false, so a Ping that fails leads to the
                    // Close at the end and a new attempt from the start.
                    m_connected.store(false);
                    CMemDataObject ping;
                    ping.WriteString("msgType", "Ping");
                    if (Flatten(ping))
                    {
                        watch.Start();
                        if (m_client->Send(m_message) && m_client->Receive(m_message, 1) &&
                            m_message.size() == 2 && m_message[0] == 'O' && m_message[1] == 'k')
                        {
                            m_roundTripMs = std::max(watch.GetElapsedMs(), 0.0);
                            m_connected.store(true);
                        }
                    }
                }
                // The server now holds the offline mode announced in the Connect,
                // and answers a Flush only when the mode differs from it.
                m_lastFlushOffline = m_packet.offline;
                // What was queued before the handshake is stale.
                m_queue.Reset();
                // With no samples left in the packet, RunSendTask skips DoStream in this pass, and
                // the first Stream carries audio queued after the handshake.
                m_packet.samples = 0;
                m_packet.midi.Clear();
                m_counterRestartRequest.store(true);
            }
        }
    }
    // A failed handshake closes the socket, so a late reply to this attempt cannot be mistaken for
    // the answer to the next.
    if (!m_connected.load())
        m_client->Close();
}

void CNetworkClientFilter::DoFlush()
{
    const int version = m_serverVersion.load();
    CMemDataObject flush;
    flush.WriteString("msgType", "Flush");
    if (version > 2)
        flush.WriteBool("offlineMode", m_packet.offline);
    if (!Flatten(flush))
        return;
    if (!m_client->Send(m_message))
    {
        m_connected.store(false);
        m_client->Close();
        return;
    }
    // The reply is awaited only on a switch to offline. On the switch back, a latency the server
    // sends stays on the socket and is read later as an update, so live sending does not wait for
    // it.
    if (version > 2 && m_packet.offline && m_packet.offline != m_lastFlushOffline &&
        m_client->Receive(m_message, 0))
    {
        CMemDataObject reply;
        double latency = 0.0;
        if (ParseMessage(m_message, reply) && reply.ReadDouble("serverLatency", latency))
            m_serverLatency.store(latency);
    }
    m_lastFlushOffline = m_packet.offline;
}

void CNetworkClientFilter::DoStream()
{
    const int version = m_serverVersion.load();
    const int samples = m_packet.samples;
    const double rate = GetSampleRate();
    if (m_streamMessage == nullptr)
    {
        m_streamMessage = std::make_unique<CMemDataObject>();
        m_streamMessage->SetKeepStorage(true);
    }
    CMemDataObject& stream = *m_streamMessage;
    stream.Clear();
    stream.WriteString("msgType", "Stream");
    if (version < 1)
    {
        m_nameRequestCounter += samples;
        // A server of version 0 is asked for its name after every two seconds of audio: at 48000
        // Hz, once 96000 samples have been counted.
        if (m_nameRequestCounter >= 2.0 * rate)
        {
            stream.WriteBool("sendName", true);
            m_nameRequestCounter = 0;
        }
    }
    if (m_nickname != m_lastSentNickname)
        stream.WriteString("client", m_nickname.c_str());
    if (!m_firstStreamSent)
        stream.WriteDouble("dly", m_roundTripMs);
    // Turns samples into milliseconds: 480 samples at 48000 Hz give 10 ms. The offset is sent when
    // it differs from the last one sent, and again in a connection's first Stream unless it is
    // zero, as the server starts from 0 after a Connect.
    const double clockOffsetMs = rate != 0.0 ? m_clockOffset.load() / rate * 1000.0 : 0.0;
    if ((!m_firstStreamSent && clockOffsetMs != 0.0) || clockOffsetMs != m_lastSentClockOffset)
        stream.WriteDouble("clko", clockOffsetMs);

    int channels = static_cast<int>(m_packet.audio.size());
    const int serverChannels = m_serverChannelCount.load();
    // A count of -1 (not told) sends no names but leaves the number of channels as it is; a told
    // count limits both, so 8 channels here and 2 at the server send 2.
    const int namedChannels = serverChannels < 0 ? 0 : std::min(serverChannels, channels);
    for (int i = 0; i < namedChannels; ++i)
    {
        if (!m_channelNames[i].changed)
            continue;
        char key[32];
        std::snprintf(key, sizeof key, "chName%d", i);
        stream.WriteString(key, m_channelNames[i].text.c_str());
    }
    if (serverChannels >= 0)
        channels = std::min(channels, serverChannels);

    // The packet's samples are viewed, not copied; marking a channel silent zeroes it in place.
    CAudioData audio(channels, rate, static_cast<std::uint64_t>(samples));
    bool allSilent = true;
    for (int c = 0; c < channels; ++c)
    {
        CAudioStream& channel = audio.GetStream(c);
        channel.Set(m_packet.audio[c].data(), 0, samples, 1, false);
        if (!m_sendAudio.load() || IsStreamBelowThreshold(channel, kSilenceThreshold))
            channel.SetSilent(true);
        else
            allSilent = false;
    }

    bool packed = false;
    // A silent block is packed even with compression 0, since silence packs very small. Servers of
    // version 0 and blocks without channels get the plain record, and so does a block whose
    // packing failed.
    if ((allSilent || m_compression >= 1) && version >= 1 && channels > 0)
    {
        if (m_encoder == nullptr || m_encoder->GetSettings().channels != channels)
            m_encoder = std::make_unique<Network::WavpackStreamSingleFrameEncoder>(channels);
        m_encoder->SetFormat(rate, samples);
        // Settings 0 and 1 are lossless; 2 to 5 are spread evenly over 0.0 to 1.0 for the hybrid
        // mode: 2 gives 0, 3 gives 0.333 and 5 gives 1.
        if (m_compression < 2)
            m_encoder->SetLossless(3);
        else
            m_encoder->SetHybrid((m_compression - 2) / 3.0, 3);
        m_encoded.resize(static_cast<std::size_t>(m_encoder->GetMaxOutputSize(samples)));
        const int length = m_encoder->Encode(audio.GetConstStreams(), m_encoded.data(), samples);
        if (length > 0)
            packed = stream.WriteData("wpsAudio", m_encoded.data(), static_cast<std::size_t>(length));
    }
    if (!packed)
    {
        Network::CAudioDataSerializer record(&audio);
        stream.WriteObject("audio", record);
    }

    if ((m_sendMIDI.load() || m_clockMode.load() != 0) && m_packet.midi.GetCount() > 0)
    {
        m_packet.midi.SeekTime(-1.0);
        Network::CMIDIDataSerializer record(m_packet.midi);
        stream.WriteObject("midi", record);
    }
    else if (version < 1)
    {
        // Servers of version 0 expect a "midi" record in every Stream.
        MIDI::CBufferMIDITarget none;
        Network::CMIDIDataSerializer record(none);
        stream.WriteObject("midi", record);
    }
    // Sent once per connection: the samples counted so far as time, plus an offset. 960 samples at
    // 48000 Hz and an offset of 5 give 20 + 5 = 25 ms. A rate of 0 leaves the offset alone.
    if (!m_firstStreamSent)
        stream.WriteDouble("cdly", rate != 0.0
                                       ? m_sampleCounter.load() / rate * 1000.0 + m_clientDelayOffset.load()
                                       : m_clientDelayOffset.load());

    if (!Flatten(stream))
        return;
    // A failed send loses the packet, and the next pass connects anew. Nickname, clock offset and
    // names are recorded as sent below, after success, so that a failure does not count them as
    // delivered.
    if (!m_client->Send(m_message))
    {
        m_connected.store(false);
        m_client->Close();
        return;
    }
    m_lastSentNickname = m_nickname;
    m_firstStreamSent = true;
    m_lastSentClockOffset = clockOffsetMs;
    for (SChannelName& name : m_channelNames)
        name.changed = false;
}

void CNetworkClientFilter::ReadServerUpdate()
{
    if (!m_client->Receive(m_message, 0))
    {
        m_connected.store(false);
        return;
    }
    if (m_message.size() == 2 && m_message[0] == 'O' && m_message[1] == 'k')
        return; // a late answer to a Ping
    CMemDataObject update;
    if (ParseMessage(m_message, update))
        ApplyServerUpdate(update);
}

// The fields are optional: one that is missing leaves its stored value as it is.
void CNetworkClientFilter::ApplyServerUpdate(const CMemDataObject& update)
{
    bool found = false;
    const std::string server = ReadTextValue(update, "server", found);
    if (found && server != m_status)
    {
        m_status = server;
        // Published at once, because the update at the end of a run is read after the loop's last
        // PublishStatus.
        PublishStatus();
    }
    double latency = 0.0;
    if (update.ReadDouble("serverLatency", latency))
        m_serverLatency.store(latency);
    int channels = 0;
    if (update.ReadInt("chCount", channels))
        m_serverChannelCount.store(channels);
}

} // namespace Orvel::Audio::DSP::Filters
