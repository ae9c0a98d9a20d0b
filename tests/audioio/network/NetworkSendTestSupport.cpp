/*
 * Plays the receiving end for tests of a network sender. The scripted server's constructor starts
 * a thread that listens on loopback, and Serve reads framed messages there, records them and
 * answers some of them. Tests read the records from their own thread, so the message list, the
 * connection count and the hold flag are shared under m_lock. SRecorded looks into a recorded
 * message, while SChannelReader empties a receive channel and UnusedPort finds a port that nobody
 * answers on.
 */
#include "NetworkSendTestSupport.h"

#include "audiodata/AudioData.h"
#include "audioio/network/NetworkRecords.h"
#include "audioio/network/WavpackCoding.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Orvel::Audio::Network::Test
{

using Serialization::CMemDataObject;

namespace
{

// Accepts any nested object: tells only that one is there.
struct SAnyObject : Serialization::IDeSerialize
{
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
};

} // namespace

// The type stored under a key isn't known here, so each reader is tried in turn until one
// succeeds. Strings and data blocks arrive as arrays the caller must free.
bool SRecorded::Has(const char* key) const
{
    bool flag = false;
    double number = 0.0;
    int integer = 0;
    char* text = nullptr;
    void* data = nullptr;
    std::size_t size = 0;
    SAnyObject object;
    const bool found = values->ReadBool(key, flag) || values->ReadDouble(key, number) ||
                       values->ReadInt(key, integer) || values->ReadString(key, text) ||
                       values->ReadData(key, data, size) || values->ReadObject(key, object);
    delete[] text;
    delete[] static_cast<char*>(data);
    return found;
}

// A missing key and a null string both give an empty string, so a message without "msgType" is
// recorded with an empty type.
std::string SRecorded::Text(const char* key) const
{
    char* text = nullptr;
    if (!values->ReadString(key, text))
        return {};
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

std::pair<int, int> SRecorded::AudioShape() const
{
    void* packed = nullptr;
    std::size_t size = 0;
    // A WavPack block is tried first, then the plain "audio" record. A block of 256 stereo frames
    // gives {256, 2}; audio that can't be decoded gives {-1, -1}, just as absent audio does.
    if (values->ReadData("wpsAudio", packed, size))
    {
        std::vector<std::int32_t> scratch;
        std::unique_ptr<DSP::IAudioData> audio(DecodeWavpackBlock(scratch, packed, size));
        delete[] static_cast<char*>(packed);
        if (audio == nullptr)
            return {-1, -1};
        return {static_cast<int>(audio->GetSamplesCount()), audio->GetConstStreams().GetCount()};
    }
    CAudioDataSerializer record;
    if (!values->ReadObject("audio", record))
        return {-1, -1};
    std::unique_ptr<DSP::IAudioData> audio(record.Release());
    if (audio == nullptr)
        return {-1, -1};
    return {static_cast<int>(audio->GetSamplesCount()), audio->GetConstStreams().GetCount()};
}

CScriptedServer::CScriptedServer(int version, int channelCount)
    : m_version(version), m_channelCount(channelCount)
{
    m_server.SetReadTimeout({30, 0});
    m_server.SetAcceptPollInterval({0, 50000});
    m_server.SetStreamHandler([this](Net::ISocketStream& stream) { return Serve(stream); });
    m_server.ExchangeKeepRunning(true);
    // Port 0 lets the system choose a free port. The constructor then waits for the bound port, so
    // that GetPort can be used straight away.
    m_thread = std::thread([this] { m_server.Listen("localhost", 0, 0); });
    WaitFor([this] { return m_server.GetBoundPort() > 0; });
}

CScriptedServer::~CScriptedServer()
{
    // Must come before the join: the server thread may be waiting in Serve for held replies, and
    // would then never finish.
    HoldConnectReplies(false);
    m_server.Stop();
    m_thread.join();
}

bool CScriptedServer::Serve(Net::ISocketStream& stream)
{
    {
        std::lock_guard guard(m_lock);
        // Serve handles one message per call, so this flag keeps later messages on the same
        // connection from being counted again. A read that yields nothing clears it.
        if (!m_inConnection)
            ++m_connections;
        m_inConnection = true;
    }
    CMessageBuffer buffer;
    if (ReadFramedMessage(stream, buffer, 1) <= 0)
    {
        std::lock_guard guard(m_lock);
        m_inConnection = false;
        return false;
    }
    auto message = std::make_shared<CMemDataObject>();
    std::size_t size = buffer.size();
    if (!message->ReadFlat(buffer.data(), size))
        return false;
    SRecorded recorded{"", message};
    recorded.type = recorded.Text("msgType");
    {
        std::lock_guard guard(m_lock);
        // Recorded before any reply is written or held, so a test can see a Connect whose answer
        // is still pending.
        m_messages.push_back(recorded);
    }
    if (recorded.type == "Ping")
    {
        CMessageBuffer ok{'O', 'k'};
        return WriteFramedMessage(stream, ok) > 0;
    }
    // Other types are recorded without an answer, and the connection stays open.
    if (recorded.type != "Connect")
        return true;
    {
        std::unique_lock guard(m_lock);
        // The wait releases m_lock while it blocks, so Messages and HoldConnectReplies still work
        // during a hold.
        m_replyLetGo.wait(guard, [this] { return !m_holdReplies; });
    }
    CMemDataObject reply;
    reply.WriteString("server", "Scripted");
    // A negative version or channel count leaves its key out of the reply altogether, rather than
    // sending the negative number.
    if (m_version >= 0)
        reply.WriteInt("v", m_version);
    if (m_channelCount >= 0)
        reply.WriteInt("chCount", m_channelCount);
    CMessageBuffer out(reply.GetFlatSize());
    std::size_t written = 0;
    reply.WriteFlat(out.data(), written);
    out.resize(written);
    return WriteFramedMessage(stream, out) > 0;
}

std::vector<SRecorded> CScriptedServer::Messages()
{
    std::lock_guard guard(m_lock);
    return m_messages;
}

void CScriptedServer::HoldConnectReplies(bool hold)
{
    {
        std::lock_guard guard(m_lock);
        m_holdReplies = hold;
    }
    m_replyLetGo.notify_all();
}

int CScriptedServer::Connections()
{
    std::lock_guard guard(m_lock);
    return m_connections;
}

std::vector<SRecorded> CScriptedServer::MessagesOf(const char* type)
{
    std::vector<SRecorded> found;
    // Messages returns a copy, so the filtering runs without the lock. The copied records still
    // share their value sets with the originals.
    for (const SRecorded& message : Messages())
        if (message.type == type)
            found.push_back(message);
    return found;
}

int SChannelReader::Drain(CNetworkAudioChannel& channel)
{
    constexpr int kChunk = 64; // the sender's block: reading more would re-prime on newer frames
    const int channels = channel.GetChannelsCount();
    SStreams out(channels, kChunk);
    // Samples pile up over successive calls; only a changed channel count resizes the list.
    if (received.size() != static_cast<std::size_t>(channels))
        received.resize(channels);
    int total = 0;
    for (;;)
    {
        SNetworkIOBlock io;
        io.outputs = out.view.get();
        io.frames = kChunk;
        io.midiOutput = &midi;
        int available = 0;
        if (!channel.Read(io, true, &available) || available <= 0)
            break;
        for (int c = 0; c < channels; ++c)
        {
            const float* samples = out.streams[c].GetConstBuffer();
            // A read may fill only part of the block, so just the frames reported are kept: reads
            // of 64, 64 and 22 frames append 150 per channel.
            received[c].insert(received[c].end(), samples, samples + available);
        }
        total += available;
    }
    return total;
}

int UnusedPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    // Binding to port 0 makes the system pick a port, which getsockname then reports. The socket
    // never listens and is closed before returning; a failure gives -1.
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

} // namespace Orvel::Audio::Network::Test
