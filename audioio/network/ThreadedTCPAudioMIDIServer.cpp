/*
 * Receives audio and MIDI from one sender at a time and hands them to a channel. Run listens on a
 * thread of its own and gives a connection to HandleConnection, which waits for data and has
 * ServeMessage read, check and dispatch one framed message. A Connect sets up the conversation; a
 * Stream is decoded, bounded and, where needed, resampled into the channel. A standby thread may
 * serve messages from the same socket, so both readers take m_conversationLock around a message.
 * m_conversationEnd carries the reason for an end from either thread to HandleConnection, which
 * decides whether the connection is kept.
 */
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioStreams.h"
#include "audiodata/MultiChannelResampler.h"
#include "audioio/network/NetworkLimits.h"
#include "audioio/network/NetworkRecords.h"
#include "audioio/network/WavpackCoding.h"
#include "core/base/NumericCast.h"
#include "core/timers/PreciseCPUWatch.h"
#include "serialization/MemDataObject.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <new>
#include <thread>

namespace Orvel::Audio::Network
{

namespace
{

using Serialization::CMemDataObject;

// Neither zero nor normal: NaN, an infinity or a subnormal (read from the bits,
// so that a group of samples is tested without a branch per sample).
bool IsNonNormalSample(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t exponent = bits & 0x7F800000u;
    // The masks leave out the sign, so -0.0 (0x80000000) passes as zero. 1.0 (0x3F800000) has an
    // exponent between the two extremes and passes too; 1e-40 has exponent 0 with mantissa bits
    // set and is caught.
    return exponent == 0x7F800000u || (exponent == 0 && (bits & 0x007FFFFFu) != 0);
}

// NaN, infinities and subnormals from the peer become 0 before they reach
// filters, where they would stick or cost a fortune.
void ZeroNonNormals(DSP::IAudioStream& stream)
{
    if (stream.IsSilent())
        return;
    float* samples = stream.GetBuffer();
    if (samples == nullptr)
        return;
    const int stride = stream.GetStride();
    const int count = stream.GetSamplesCount();
    constexpr int kGroup = 16;
    int k = 0;
    // Contiguous samples are first only tested, 16 at a time, and a group is rewritten only if the
    // test found something, so ordinary audio is not written to. Of 100 samples, 96 go through the
    // groups and the last 4 through the loop below, which also takes strided streams whole.
    if (stride == 1)
    {
        for (; k + kGroup <= count; k += kGroup)
        {
            bool found = false;
            for (int j = 0; j < kGroup; ++j)
                found |= IsNonNormalSample(samples[k + j]);
            if (!found)
                continue;
            for (int j = 0; j < kGroup; ++j)
                if (IsNonNormalSample(samples[k + j]))
                    samples[k + j] = 0.0f;
        }
    }
    for (; k < count; ++k)
    {
        float& value = samples[static_cast<std::ptrdiff_t>(k) * stride];
        if (IsNonNormalSample(value))
            value = 0.0f;
    }
}

} // namespace

ThreadedTCPAudioMIDIServer::ThreadedTCPAudioMIDIServer(std::string host, int port, double sampleRate)
    : m_thread(&ThreadedTCPAudioMIDIServer::Run, this, false), m_channel(port), m_sampleRate(sampleRate),
      m_port(port), m_host(std::move(host)),
      m_standby(m_conversationLock,
                [this](Net::ISocketStream& stream)
                {
                    // Once the connection's own reader has ended the conversation (a
                    // broken frame), what follows on the socket is no message: reading
                    // on would take a broken frame's payload for the next header.
                    return m_conversationEnd == EServed::Continue && ServeMessage(stream) == EServed::Continue;
                })
{
    m_channel.SetMIDIActivityDecay(0.1 * sampleRate);
    m_held.Message().SetFlatBounds(NetworkMessageFlatBounds());
    // A frame's head is read into an object of its own, apart from the message that is parsed once
    // the frame is whole. It keeps its storage from one frame to the next.
    m_kindPeek = std::make_unique<CMemDataObject>();
    m_kindPeek->SetKeepStorage(true);
    // A frame longer than a Connect, a Ping or a Flush may hold is taken only as
    // a Stream: its kind is read from its first values (senders write it first)
    // before the rest is read.
    m_headCheck = [this](const CMessageBuffer& head, std::int64_t length)
    {
        if (length <= kMaxControlFramePayload)
            return true;
        // A kind not among the first values is judged once the frame is parsed.
        const std::string kind = PeekMessageType(head);
        if (kind.empty() || length <= MaxFramePayloadOf(kind))
            return true;
        m_headRefusal = kind;
        return false;
    };
}

ThreadedTCPAudioMIDIServer::~ThreadedTCPAudioMIDIServer()
{
    // The stop flag is set first, so that the server thread finds it when it is woken. Waiting for
    // the thread then keeps the members it uses alive until it is done.
    m_stopRequested.store(true);
    m_enableChanged.notify_all();
    m_server.Stop();
    m_thread.Wait();
    // The standby is detached by now; its destructor ends its thread.
}

bool ThreadedTCPAudioMIDIServer::Start()
{
    if (m_started.load())
        return true;
    // Set before the thread starts: Run clears it when Listen returns, and setting it afterwards
    // could overwrite that and leave the loop below waiting for a server that has already failed.
    m_started.store(true);
    m_stopRequested.store(false);
    m_server.ExchangeKeepRunning(true);
    // The standby runs at the server thread's priority: it stands in for it.
    if (m_standbyWanted)
        m_standby.Start(1.0f);
    if (!m_thread.Start(1.0f))
    {
        m_started.store(false);
        return false;
    }
    // Ends when the server listens, or when Listen has returned and Run has cleared m_started; the
    // result tells the two apart.
    while (!m_server.IsRunning() && m_started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_started.load();
}

void ThreadedTCPAudioMIDIServer::Enable()
{
    {
        // Changed under the lock, so that WaitForEnable cannot test the flag, miss the
        // notification and then fall asleep with the server already enabled.
        std::lock_guard guard(m_enableLock);
        m_enabled.store(true);
    }
    m_enableChanged.notify_all();
}

// Null before the server is both enabled and started, and again once Run has returned. The channel
// stays a member of this object, so the pointer must not outlive it.
CNetworkAudioChannel* ThreadedTCPAudioMIDIServer::GetActiveChannel()
{
    return m_enabled.load() && m_started.load() ? &m_channel : nullptr;
}

double ThreadedTCPAudioMIDIServer::GetDriftRatio()
{
    return m_driftCompensation.load() ? m_driftRatio.load() : 1.0;
}

void ThreadedTCPAudioMIDIServer::SetResamplingQuality(int quality)
{
    // A resampler in use is not touched here; WriteAudio notices the new quality at the next block
    // it resamples and builds another.
    m_quality.store(std::clamp(quality, 0, 2));
}

// Asks for the end without waiting for it: the server thread may still be serving a message on
// return, and the destructor is what waits. The result is whether the server had been set to keep
// running before the call.
bool ThreadedTCPAudioMIDIServer::Stop()
{
    {
        std::lock_guard guard(m_enableLock);
        m_stopRequested.store(true);
    }
    m_enableChanged.notify_all();
    const bool wasRunning = m_server.ExchangeKeepRunning(false);
    // Wake the accept loop now rather than at its next poll time-out.
    m_server.Stop();
    return wasRunning;
}

bool ThreadedTCPAudioMIDIServer::Run(void* self)
{
    auto* server = static_cast<ThreadedTCPAudioMIDIServer*>(self);
    server->m_server.SetReadTimeout({1, 0});
    server->m_server.SetWriteTimeout({1, 0});
    server->m_server.SetStreamHandler([server](Net::ISocketStream& stream)
                                      { return server->HandleConnection(stream); });
    const bool result = server->m_server.Listen(server->m_host, server->m_port, 0);
    server->m_started.store(false);
    return result;
}

void ThreadedTCPAudioMIDIServer::WaitForEnable()
{
    // The wait is limited to the read time-out, so the accept loop gets control back regularly
    // even when nobody enables the server.
    std::unique_lock lock(m_enableLock);
    m_enableChanged.wait_for(lock, std::chrono::milliseconds(m_server.GetReadTimeout().ToMilliseconds()),
                             [this] { return m_enabled.load() || m_stopRequested.load(); });
}

// A steady clock is used, so setting the system time neither shortens nor extends a holder's
// deadline.
std::int64_t ThreadedTCPAudioMIDIServer::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A lastAudioMs below 0 means that no audio has come yet, and the deadline runs from sinceMs;
// otherwise it runs from the last block that had samples. Takes the conversation lock, a plain
// mutex, so the caller must not hold it.
std::int64_t ThreadedTCPAudioMIDIServer::HolderDeadlineMs()
{
    std::lock_guard conversation(m_conversationLock);
    return m_holder.lastAudioMs < 0 ? m_holder.sinceMs + kFirstAudioDeadlineMs
                                    : m_holder.lastAudioMs + kAudioGapDeadlineMs;
}

// While nobody else waits, the holder has no deadline and the whole read time-out applies.
// Otherwise the poll ends at the deadline: with 300 ms left of a time-out of 1000 it waits 300,
// and past the deadline it waits 0.
int ThreadedTCPAudioMIDIServer::HolderWaitMs(int readTimeoutMs)
{
    if (!m_server.HasWaitingConnection())
        return readTimeoutMs;
    const std::int64_t left = HolderDeadlineMs() - NowMs();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, readTimeoutMs));
}

// Decides whether the present sender gives way to a waiting one: true when it sent no audio within
// the first deadline, or paused for as long as the gap deadline. A sender that streams is kept,
// and the wait is mentioned once. Call without the conversation lock held.
bool ThreadedTCPAudioMIDIServer::LetHolderGo()
{
    if (!m_server.HasWaitingConnection())
        return false;
    const std::int64_t now = NowMs();
    std::int64_t lastAudioMs = -1;
    std::int64_t sinceMs = 0;
    bool said = false;
    {
        // Copied under the lock, since the standby may be serving a message that changes these
        // values. The look-ups and lines below then run without it and do not hold up the audio.
        std::lock_guard conversation(m_conversationLock);
        lastAudioMs = m_holder.lastAudioMs;
        sinceMs = m_holder.sinceMs;
        said = m_holder.saidWaiting;
        // Said of a holder that streams: one that does not is let go soon enough.
        m_holder.saidWaiting = said || lastAudioMs >= 0;
    }
    const bool silent = lastAudioMs < 0 && now - sinceMs >= kFirstAudioDeadlineMs;
    const bool stopped = lastAudioMs >= 0 && now - lastAudioMs >= kAudioGapDeadlineMs;
    if (!silent && !stopped && (said || lastAudioMs < 0))
        return false;
    // The names only for a line: a sender that streams is not slowed by their look-ups.
    const std::string waiting = m_server.GetNextWaitingPeer();
    const std::string holder = Net::GetPeerText(m_server.GetConnectionHandle());
    const std::string port = std::to_string(m_server.GetBoundPort());
    if (silent || stopped)
    {
        const std::string what = silent ? "within " + std::to_string(kFirstAudioDeadlineMs) + " ms"
                                        : "for " + std::to_string(kAudioGapDeadlineMs) + " ms";
        m_server.GetConnectionLines().Say(holder + " on port " + port + " sent no audio " + what + " while " +
                                          waiting + " waited; the connection was closed");
        return true;
    }
    if (!waiting.empty())
        m_server.GetConnectionLines().Say(waiting + " waits on port " + port + " while " + holder +
                                          " is received (one sender at a time)");
    return false;
}

bool ThreadedTCPAudioMIDIServer::ServeStream(Net::ISocketStream& stream)
{
    {
        // A conversation of its own, whatever the listening side served before.
        std::lock_guard conversation(m_conversationLock);
        m_holder = SHolder{m_holder.serial, NowMs()};
    }
    return HandleConnection(stream);
}

// True keeps the connection, false gives it up. One connection may enter here several times, so
// what has to last over it (the message count, the time of the last audio, the line already said)
// sits in m_holder, which is renewed only when the connection serial changes.
bool ThreadedTCPAudioMIDIServer::HandleConnection(Net::ISocketStream& stream)
{
    if (m_stopRequested.load())
    {
        m_channel.SetConnected(false);
        return false;
    }
    if (!m_enabled.load())
    {
        // The sender stays connected but unanswered. Without this wait the
        // accept loop, whose poll sees the pending data at once, would call
        // straight back and spin a core.
        WaitForEnable();
        if (!m_enabled.load() || m_stopRequested.load())
        {
            const bool keep = !m_stopRequested.load();
            m_channel.SetConnected(keep);
            return keep;
        }
    }

    // Each message goes to whichever reader runs first once it arrives: this
    // thread waits for data without the conversation lock, then serves only
    // when the data still waits (the standby may have taken it meanwhile).
    const Net::SocketHandle socket = m_server.GetConnectionHandle();
    // If the standby could not be started, or the stream does not come from the listening server,
    // this thread reads alone: it then skips the poll and lets the read in ServeMessage wait for
    // data.
    const bool standby = m_standby.IsStarted() && socket != Net::kInvalidSocket;
    const int readTimeoutMs = m_server.GetReadTimeout().ToMilliseconds();
    std::int64_t servedBefore = 0;
    {
        std::lock_guard conversation(m_conversationLock);
        m_conversationEnd = EServed::Continue;
        servedBefore = m_servedMessages;
        // A new sender does not inherit the storage the last one's messages left.
        m_held.ClearMessageStorage();
        const std::uint64_t serial = m_server.GetConnectionSerial();
        if (serial != m_holder.serial)
            m_holder = SHolder{serial, NowMs()};
    }
    if (LetHolderGo())
    {
        m_channel.SetConnected(false);
        ReleaseHeldBuffers();
        return false;
    }
    // Attached only after the state above is set: the standby may serve a message at once, before
    // this thread reaches its loop.
    if (standby)
        m_standby.Attach(socket, m_server.GetReadTimeout(), m_server.GetWriteTimeout());
    EServed end = EServed::Continue;
    while (m_enabled.load())
    {
        const Net::EPollResult polled =
            standby ? Net::PollSocket(socket, false, HolderWaitMs(readTimeoutMs)) : Net::EPollResult::Ready;
        if (LetHolderGo())
        {
            end = EServed::Refused;
            break;
        }
        // While another waits, the wait ended at the holder's deadline, not the read's.
        if (polled == Net::EPollResult::TimedOut && m_server.HasWaitingConnection())
            continue;
        // From here to the end of the pass the standby is kept out. The end is looked at first,
        // because the standby may have met it while this thread polled, and what then lies on the
        // socket must not be read as a message.
        std::lock_guard conversation(m_conversationLock);
        end = m_conversationEnd;
        if (end != EServed::Continue)
            break;
        if (polled == Net::EPollResult::TimedOut)
        {
            end = EServed::ReadFailed;
            break;
        }
        if (standby && polled == Net::EPollResult::Ready &&
            Net::PollSocket(socket, false, 0) != Net::EPollResult::Ready)
            continue;
        end = ServeMessage(stream);
        if (end != EServed::Continue)
            break;
    }
    // Detach waits until the standby has left the socket, and the standby may itself be waiting
    // for the conversation lock. The loop's lock is released by now; held here, the two would wait
    // for each other.
    if (standby)
        m_standby.Detach();
    bool first = true;
    {
        // A message that failed to read is not counted as served.
        std::lock_guard conversation(m_conversationLock);
        first = m_servedMessages == servedBefore;
    }
    // A read that fails before any message was served in this entry ends the connection. After at
    // least one message, the standby's included, it is kept, so a sender that merely pauses is not
    // cut off at the first time-out.
    const bool failedFirstRead = end == EServed::ReadFailed && first;
    const bool result =
        end != EServed::Stopped && end != EServed::WriteFailed && end != EServed::Refused && !failedFirstRead;
    if (!result)
    {
        // The connection ends: what its blocks needed is not kept for the next sender.
        std::lock_guard conversation(m_conversationLock);
        ReleaseHeldBuffers();
    }
    m_channel.SetConnected(result);
    return result;
}

ThreadedTCPAudioMIDIServer::EServed ThreadedTCPAudioMIDIServer::ServeMessage(Net::ISocketStream& stream)
{
    // Nothing a sender sends may end the program: whatever is thrown while its
    // message is served (memory that could not be had included) ends its connection.
    try
    {
        return ReadAndServe(stream);
    }
    catch (const std::bad_alloc&)
    {
        SayClosed("a message that needed more memory than there is");
    }
    catch (const std::exception& error)
    {
        SayClosed(std::string("a message that could not be served (") + error.what() + ")");
    }
    catch (...)
    {
        SayClosed("a message that could not be served");
    }
    ReleaseHeldBuffers();
    m_conversationEnd = EServed::Refused;
    return m_conversationEnd;
}

// Reads one frame and either refuses it or passes it to the handler of its kind. Runs with the
// conversation lock held. An end is stored in m_conversationEnd as well as returned, so that the
// other reader sees it before it reads on.
ThreadedTCPAudioMIDIServer::EServed ThreadedTCPAudioMIDIServer::ReadAndServe(Net::ISocketStream& stream)
{
    std::int64_t announced = -1;
    // A connection begins with a Connect (or a Ping): its first frame is held to their bound.
    const bool first = m_holder.messages == 0;
    const std::int64_t bound = first ? kMaxControlFramePayload : kMaxFramedPayload;
    m_headRefusal.clear();
    const int length = ReadFramedMessage(stream, m_held.Frame(), 1, &announced, bound, &m_headCheck);
    // The order of these tests gives the sender's fault its proper line: first a kind too long for
    // its own bound, then a length over the general bound. A refusal with neither is a frame that
    // is not in this protocol's form.
    if (length == kFrameRefused && !m_headRefusal.empty())
        return RefuseOversized(m_headRefusal, announced);
    if (length == kFrameRefused && announced > bound)
    {
        RefuseOutOfBounds("a frame of " + std::to_string(announced) + " bytes (at most " + std::to_string(bound) +
                          " are taken" + (first ? " as a connection's first message)" : ")"));
        return m_conversationEnd;
    }
    if (length == kFrameRefused)
    {
        SayRefused();
        m_conversationEnd = EServed::Refused;
        return m_conversationEnd;
    }
    if (length == kFrameLate)
    {
        SayClosed("a frame too slowly (not whole within its deadline: " + std::to_string(m_held.Frame().size()) +
                  " bytes had come)");
        m_conversationEnd = EServed::Refused;
        return m_conversationEnd;
    }
    // The other negative lengths are failed reads. They return before the counters below, which is
    // how HandleConnection can tell an entry that served nothing.
    if (length < 0)
    {
        m_conversationEnd = EServed::ReadFailed;
        return m_conversationEnd;
    }
    ++m_servedMessages;
    ++m_holder.messages;
    System::CPreciseCPUWatch watch;
    watch.Start();
    // Noted before serving, so that a stop asked for before or during the message ends the
    // conversation, while the message itself is still handled.
    const bool stopBefore = m_stopRequested.load();

    CMemDataObject& message = m_held.Message();
    const CMessageBuffer& frame = m_held.Frame();
    std::size_t size = frame.size();
    bool typed = false;
    std::string type;
    // A message that is empty, malformed, without a kind or of an unknown kind is passed over and
    // the conversation goes on. One that breaks the parser's bounds ends it.
    if (length > 0 && message.ReadFlat(frame.data(), size))
        type = ReadTextValue(message, "msgType", typed);
    else if (length > 0 && message.GetFlatFault() != CMemDataObject::EFlatFault::Malformed)
    {
        RefuseOutOfBounds(DescribeFlatFault(message.GetFlatFault()));
        return m_conversationEnd;
    }
    bool written = true;
    // The bound is tested again on the parsed kind, which covers frames whose kind the head check
    // could not read.
    if (typed && static_cast<std::int64_t>(length) > MaxFramePayloadOf(type))
        return RefuseOversized(type, length);
    if (typed)
    {
        if (type == "Connect")
            written = OnConnect(stream, message);
        else if (type == "Ping")
            written = OnPing(stream);
        else if (type == "Flush")
            written = OnFlush(stream, message);
        else if (type == "Stream")
            written = OnStream(stream, message, watch.GetElapsedMs());
    }
    TrimHeldBuffers(static_cast<std::size_t>(length));
    // A handler that refused the message has set the end already, and that reason goes before a
    // stop or a failed write.
    if (m_conversationEnd != EServed::Continue)
        return m_conversationEnd;
    if (stopBefore || m_stopRequested.load())
        m_conversationEnd = EServed::Stopped;
    else if (!written)
        m_conversationEnd = EServed::WriteFailed;
    return m_conversationEnd;
}

std::string ThreadedTCPAudioMIDIServer::PeekMessageType(const CMessageBuffer& frame)
{
    // Senders write the kind first; its value ends within the first few dozen bytes.
    constexpr std::size_t kKindPrefix = 64;
    std::size_t size = std::min(frame.size(), kKindPrefix);
    // A prefix ends inside a value: the read fails there, the values before it stay.
    m_kindPeek->ReadFlat(frame.data(), size);
    bool found = false;
    return ReadTextValue(*m_kindPeek, "msgType", found);
}

ThreadedTCPAudioMIDIServer::EServed ThreadedTCPAudioMIDIServer::RefuseOversized(const std::string& kind,
                                                                                std::int64_t length)
{
    RefuseOutOfBounds("a " + (kind.empty() ? std::string("message of no kind") : kind) + " of " +
                      std::to_string(length) + " bytes (at most " + std::to_string(MaxFramePayloadOf(kind)) +
                      " are taken)");
    return m_conversationEnd;
}

void ThreadedTCPAudioMIDIServer::SayClosed(const std::string& what)
{
    m_server.GetConnectionLines().Say(Net::GetPeerText(m_server.GetConnectionHandle()) + " sent port " +
                                      std::to_string(m_server.GetBoundPort()) + " " + what +
                                      "; the connection was closed");
}

// Returns true so that OnStream can pass it on directly: false there would mean a failed write,
// whereas the reason for this end is already in m_conversationEnd.
bool ThreadedTCPAudioMIDIServer::RefuseOutOfBounds(const std::string& what)
{
    SayClosed("something that is not a network audio stream this receiver takes (" + what + ")");
    m_conversationEnd = EServed::Refused;
    return true;
}

void ThreadedTCPAudioMIDIServer::GiveBackFreedMemory()
{
    // The allocator keeps what large messages freed (its mapping threshold
    // rises with every large block freed); handed back, the process comes down
    // to what it held before the sender came. malloc_trim(0) walks and trims
    // every arena of the process, not only this thread's, under each arena's
    // lock: a cost of the order of the heap's size, paid only after a large
    // block and at a connection's end, never on the audio thread.
    malloc_trim(0);
}

void ThreadedTCPAudioMIDIServer::TrimHeldBuffers(std::size_t frameBytes)
{
    if (m_held.Trim(frameBytes))
        GiveBackFreedMemory();
}

void ThreadedTCPAudioMIDIServer::ReleaseHeldBuffers()
{
    m_held.Release();
    if (m_resampler != nullptr)
        m_resampler->TrimScratch(0, 1.0);
    GiveBackFreedMemory();
}

std::size_t ThreadedTCPAudioMIDIServer::GetHeldBlockBytes()
{
    std::lock_guard conversation(m_conversationLock);
    std::size_t bytes = m_held.GetHeldBytes();
    if (m_resampler != nullptr)
        bytes += m_resampler->GetScratchBytes();
    return bytes;
}

void ThreadedTCPAudioMIDIServer::SayRefused()
{
    SayClosed("something that is not a network audio stream");
}

// Flattens into the held reply buffer, whose earlier content is lost. False when either flattening
// or writing to the socket fails; the handlers pass that on and the conversation ends as
// WriteFailed.
bool ThreadedTCPAudioMIDIServer::SendReply(Net::ISocketStream& stream, const CMemDataObject& reply)
{
    CMessageBuffer& buffer = m_held.Reply();
    buffer.resize(reply.GetFlatSize());
    std::size_t written = 0;
    if (!reply.WriteFlat(buffer.data(), written))
        return false;
    buffer.resize(written);
    return WriteFramedMessage(stream, buffer) > 0;
}

// Starts a conversation: the channel is reset and the reply tells its name, the protocol version
// and the channel count. What was told is remembered after a successful send, so that OnStream
// later repeats only what has changed.
bool ThreadedTCPAudioMIDIServer::OnConnect(Net::ISocketStream& stream, const CMemDataObject& message)
{
    bool found = false;
    const std::string client = ReadTextValue(message, "client", found);
    if (found)
        m_channel.SetClientName(client);
    int version = 0;
    m_senderVersion = message.ReadInt("v", version) ? version : 0;
    m_channel.Reset(m_sampleRate);

    const std::string serverName = m_channel.GetServerName();
    const int channels = m_channel.GetChannelsCount();
    CMemDataObject reply;
    reply.WriteString("server", serverName.c_str());
    reply.WriteInt("v", kProtocolVersion);
    reply.WriteInt("chCount", channels);
    const bool ok = SendReply(stream, reply);
    if (ok)
    {
        m_lastServerName = serverName;
        m_lastChannelCount = channels;
        m_channel.SetConnected(true);
        // The sender's audio is awaited from its reply on.
        m_holder.sinceMs = NowMs();
        m_holder.lastAudioMs = -1;
    }

    m_rateRatio = 1.0;
    m_networkDelay.store(-1.0);
    // -1 lies below any latency of 0 or more, so the first one computed for this sender counts as
    // changed and is sent.
    m_lastServerLatency = -1.0;
    m_extraDelay.store(0.0);
    m_senderLatency.store(0.0);
    m_clockOffset.store(0.0);
    m_synced.store(false);
    m_offline = false;
    if (m_senderVersion >= 3)
    {
        bool offline = false;
        if (message.ReadBool("offlineMode", offline))
            m_offline = offline;
    }
    return ok;
}

bool ThreadedTCPAudioMIDIServer::OnPing(Net::ISocketStream& stream)
{
    m_held.Reply().assign({'O', 'k'});
    const bool ok = WriteFramedMessage(stream, m_held.Reply()) > 0;
    if (ok)
        m_channel.SetConnected(true);
    return ok;
}

// The flush itself goes unanswered. A reply is sent only to a sender of version 3 or above, when
// the offline mode changed and the latency changed with it; in the other cases nothing is written
// and the result is still true.
bool ThreadedTCPAudioMIDIServer::OnFlush(Net::ISocketStream& stream, const CMemDataObject& message)
{
    m_channel.Flush();
    if (m_senderVersion < 3)
        return true;
    bool offline = false;
    if (!message.ReadBool("offlineMode", offline) || offline == m_offline)
        return true;
    m_offline = offline;
    const double latency = ComputeServerLatency();
    if (latency == m_lastServerLatency)
        return true;
    CMemDataObject reply;
    reply.WriteDouble("serverLatency", latency);
    if (!SendReply(stream, reply))
        return false;
    m_lastServerLatency = latency;
    return true;
}

double ThreadedTCPAudioMIDIServer::ComputeServerLatency()
{
    // Without a sample rate no time can be computed; the last value told is returned, so callers
    // see no change and send nothing.
    if (m_sampleRate == 0.0)
        return m_lastServerLatency;
    // The network delay is -1 until the sender states one and counts as 0 till then. GetLatency's
    // result is taken as frames and turned into milliseconds: 480 frames at 48000 Hz give 10 ms.
    const double delay = m_senderLatency.load() + std::max(m_networkDelay.load(), 0.0);
    return m_channel.GetLatency(delay, m_offline) * 1000.0 / m_sampleRate;
}

bool ThreadedTCPAudioMIDIServer::OnStream(Net::ISocketStream& stream, const CMemDataObject& message,
                                          double startMs)
{
    System::CPreciseCPUWatch watch;
    watch.Start();
    m_channel.SetConnected(true);

    bool sendName = false;
    if (message.ReadBool("sendName", sendName) && sendName)
    {
        const std::string name = m_channel.GetServerName();
        CMemDataObject reply;
        reply.WriteString("server", name.c_str());
        if (!SendReply(stream, reply))
            return false;
        m_lastServerName = name;
    }

    bool found = false;
    const std::string client = ReadTextValue(message, "client", found);
    if (found)
        m_channel.SetClientName(client);
    double value = 0.0;
    // The sender states a round trip, and half of it is taken as the way here: 12 ms give 6 ms.
    if (message.ReadDouble("dly", value))
        m_networkDelay.store(BoundStatedDelay(value) * 0.5);
    if (message.ReadDouble("cdly", value))
        m_senderLatency.store(BoundStatedDelay(value));
    bool synced = false;
    if (message.ReadBool("synced", synced))
        m_synced.store(synced);
    if (message.ReadDouble("xdly", value))
        m_extraDelay.store(BoundStatedDelay(value));
    if (message.ReadDouble("clko", value))
        m_clockOffset.store(BoundClockOffset(value));

    const int channels = m_channel.GetChannelsCount();
    while (static_cast<int>(m_channelNameKeys.size()) < channels)
        m_channelNameKeys.push_back("chName" + std::to_string(m_channelNameKeys.size()));
    for (int i = 0; i < channels; ++i)
    {
        const std::string text = ReadTextValue(message, m_channelNameKeys[i].c_str(), found);
        if (found)
            m_channel.SetChannelName(i, text);
    }

    std::unique_ptr<DSP::IAudioData> audio;
    void* packed = nullptr;
    std::size_t packedSize = 0;
    std::string refusal;
    if (message.ReadData("wpsAudio", packed, packedSize) && packed != nullptr && packedSize > 0)
    {
        // The packed bytes arrive in an array this method has to delete, which both branches do
        // once they are finished with it.
        audio.reset(DecodeWavpackBlock(m_held.DecodeScratch(), packed, packedSize, m_sampleRate, &refusal));
        delete[] static_cast<char*>(packed);
    }
    else
    {
        delete[] static_cast<char*>(packed);
        CAudioDataSerializer record;
        record.BoundFor(m_sampleRate);
        if (message.ReadObject("audio", record))
            audio.reset(record.Release());
        refusal = record.GetRefusal();
    }
    if (!refusal.empty())
        return RefuseOutOfBounds(refusal);
    // A Stream without a usable block ends here: its MIDI is not read and no update is sent, but
    // the conversation goes on.
    if (audio == nullptr)
        return true;
    // A silent block counts as audio too; one without samples does not extend the sender's
    // deadline.
    if (audio->GetSamplesCount() > 0)
        m_holder.lastAudioMs = NowMs();

    MIDI::CBufferMIDITarget& events = m_held.MIDI();
    CMIDIDataSerializer midi(events);
    midi.SetMaxEvents(kMaxNetworkMIDIEvents);
    // The event buffer is reused from block to block. Without the Clear, a message with no MIDI
    // record would play the previous block's events again.
    if (!message.ReadObject("midi", midi))
        events.Clear();
    if (midi.IsRefused())
        return RefuseOutOfBounds(std::to_string(midi.GetRefusedCount()) + " MIDI events in one block (at most " +
                                 std::to_string(kMaxNetworkMIDIEvents) + " are taken)");
    events.SeekTime(-1.0);

    // The latency passed on is the time since the frame was whole: 0.2 ms before this handler and
    // 1.3 ms of decoding in it give 1.5 ms.
    WriteAudio(*audio, startMs + watch.GetElapsedMs());
    audio.reset();

    if (m_senderVersion < 1)
        return true;
    // The update holds only what differs from what the sender was last told. Version 1 hears of a
    // new name; version 2 and above also of the channel count and, while the channel plays, the
    // latency.
    CMemDataObject update;
    const std::string serverName = m_channel.GetServerName();
    const int channelCount = m_channel.GetChannelsCount();
    double latency = m_lastServerLatency;
    if (serverName != m_lastServerName)
        update.WriteString("server", serverName.c_str());
    if (m_senderVersion >= 2)
    {
        if (m_channel.IsPlaying())
        {
            latency = ComputeServerLatency();
            if (latency != m_lastServerLatency)
                update.WriteDouble("serverLatency", latency);
        }
        if (channelCount != m_lastChannelCount)
            update.WriteInt("chCount", channelCount);
    }
    // An object with nothing written is no larger than an empty one: there is no news, so no reply
    // is sent.
    if (update.GetFlatSize() <= CMemDataObject().GetFlatSize())
        return true;
    if (!SendReply(stream, update))
        return false;
    m_lastServerName = serverName;
    m_lastServerLatency = latency;
    m_lastChannelCount = channelCount;
    return true;
}

void ThreadedTCPAudioMIDIServer::WriteAudio(DSP::IAudioData& audio, double latencyMs)
{
    auto& streams = audio.GetStreams();
    for (int c = 0; c < streams.GetCount(); ++c)
        ZeroNonNormals(streams.GetAt(c));

    const double rate = audio.GetSampleRate();
    // Written as a negated test so that NaN, which fails every comparison, is turned away along
    // with zero and negative rates.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    const int frames = Core::SaturatingCast<int>(static_cast<double>(audio.GetSamplesCount()));
    const int received = streams.GetCount();
    m_rateRatio = m_sampleRate / rate;
    const bool drift = m_driftCompensation.load();
    MIDI::CBufferMIDITarget& midi = m_held.MIDI();
    auto& events = midi.GetAllEvents();

    SNetworkIOBlock block;
    block.midiInputs = &midi.GetEvents();
    if (drift || rate != m_sampleRate)
    {
        const int quality = m_quality.load();
        // A change of quality or channel count calls for a new resampler, which starts without the
        // old one's history.
        if (m_resampler != nullptr &&
            (m_resampler->GetQuality() != quality || m_resampler->GetChannelsCount() != received))
            m_resampler.reset();
        // The rate was checked against what the resampler converts; the drift may not take it further.
        const double ratio = ClampResampleRatio(m_rateRatio * (drift ? m_driftRatio.load() : 1.0));
        if (m_resampler == nullptr)
        {
            m_resampler = std::make_unique<CMultiChannelResampler>(received, quality);
            // Taken once, when the resampler is made. While drift moves the ratio, the shift
            // applied to event times stays constant, so events do not jump against each other.
            m_resamplerLatency = m_resampler->GetLatency(ratio);
        }
        const int outputs = std::min(received, m_channel.GetChannelsCount());
        // Room for the converted block, rounded up: 256 frames from 24000 to 48000 Hz have the
        // ratio 2 and need 512. The limit keeps an extreme ratio from asking for an endless
        // buffer.
        const int capacity =
            std::min(Core::SaturatingCast<int>(std::ceil(frames * ratio)), kMaxResampledBlockFrames);
        auto& out = m_held.PrepareOutputs(outputs, capacity);
        const int produced = m_resampler->Process(audio.GetConstStreams(), out, frames, ratio);
        m_resampler->TrimScratch(frames, ratio);
        // Events move with the audio: their times are stretched by the ratio and shifted by the
        // resampler's latency. An event at frame 100 with ratio 2 and a latency of 32 lands at
        // 232.
        for (int i = 0; i < events.GetCount(); ++i)
            events.GetAt(i).SetTime(events.GetAt(i).GetTime() * ratio + m_resamplerLatency);
        m_channel.SetResamplerLatency(m_resamplerLatency);
        block.inputs = &out;
        block.frames = produced;
    }
    else
    {
        m_resamplerLatency = 0.0;
        m_channel.SetResamplerLatency(0.0);
        m_resampler.reset();
        block.inputs = &audio.GetConstStreams();
        block.frames = frames;
    }
    m_hasResampler.store(m_resampler != nullptr);
    m_resamplerLatencyShown.store(m_resamplerLatency);
    // The block only points at the samples and events. OnStream frees the decoded audio once this
    // method returns, and the held buffers are reused by the next message, so the pointers are
    // good for this call alone.
    m_channel.Write(block, latencyMs);
    NoteLosses();
}

void ThreadedTCPAudioMIDIServer::NoteLosses()
{
    const std::int64_t droppedMIDI = m_channel.GetDroppedMIDIEvents();
    // MIDI losses have a pace and a baseline of their own, so a line about them neither delays nor
    // swallows one about audio.
    if (droppedMIDI != m_notedDroppedMIDI && m_midiNotePace.Due())
    {
        std::fprintf(
            stderr,
            "network: port %d: %lld MIDI events dropped (dated past their block and the receive buffer, "
            "or more than the receiver holds)\n",
            m_server.GetBoundPort(), static_cast<long long>(droppedMIDI - m_notedDroppedMIDI));
        m_notedDroppedMIDI = droppedMIDI;
    }
    const int underruns = m_channel.GetUnderrunCount();
    const int overflows = m_channel.GetOverflowCount();
    const std::int64_t skipped = m_channel.GetSkippedFrames();
    if (underruns == m_notedUnderruns && overflows == m_notedOverflows && skipped == m_notedSkipped)
        return;
    // The baselines below move only when a line is printed, so losses met while the pace says no
    // are added to the next one: 2 underruns now and 3 more before it is due appear as 5. The pace
    // is not asked when nothing changed.
    if (!m_lossNotePace.Due())
        return;
    std::fprintf(stderr,
                 "network: port %d: playback lost audio: %d underruns (blocks came late), %d overflows (too much "
                 "buffered), %lld received frames skipped on restarting\n",
                 m_server.GetBoundPort(), underruns - m_notedUnderruns, overflows - m_notedOverflows,
                 static_cast<long long>(skipped - m_notedSkipped));
    m_notedUnderruns = underruns;
    m_notedOverflows = overflows;
    m_notedSkipped = skipped;
}

} // namespace Orvel::Audio::Network
