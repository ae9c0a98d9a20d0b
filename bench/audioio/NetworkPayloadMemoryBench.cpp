// What a sender's messages, each within the frame bound, cost the network
// audio receiver's memory, case by case against a real server on loopback:
// the resident size before the case, its peak while the case is served
// (the kernel's high-water mark, reset before it), the resident size after
// the sender has left, and whatever line the server printed (on standard
// error, after the case's own line there). The MIDI case also gives the
// slowest consumer read of a 256-frame block.
//
//   build/bench/bench/NetworkPayloadMemoryBench [case]
//
// Cases: "midi" (40 Streams, each with 131072 events dated 2^31 frames
// ahead and read block by block), "values" (1.49 M empty values),
// "objects" (1.14 M empty nested objects), "connect" (a Connect of 2003
// values), "names" (ten Streams with a 10 MB client name), "giveback" (the
// largest block at 32 channels, resampled, then the sender leaves); all of
// them in turn without an argument. Every case runs on its own server.

#include "audiodata/AudioData.h"
#include "audioio/network/FramedMessage.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkLimits.h"
#include "audioio/network/NetworkRecords.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "platform/net/Socket.h"
#include "serialization/MemDataObject.h"

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using namespace Orvel::Audio::Network;
using Orvel::Serialization::CMemDataObject;

long long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field)));
    return -1;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

CMessageBuffer Flatten(const CMemDataObject& message)
{
    CMessageBuffer buffer(message.GetFlatSize());
    std::size_t written = 0;
    message.WriteFlat(buffer.data(), written);
    buffer.resize(written);
    return buffer;
}

void PutU64(CMessageBuffer& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A flat form of `extra` empty values (code 7) or empty nested objects after a
// text "msgType", each under a three-byte name of its own.
CMessageBuffer TinyEntries(const char* type, std::uint64_t extra, bool objects)
{
    CMessageBuffer form{'O', 'v', 'M', 'm'};
    PutU64(form, extra + 1);
    const std::string key = "msgType";
    form.insert(form.end(), key.c_str(), key.c_str() + key.size() + 1);
    form.push_back(6);
    PutU64(form, std::strlen(type) + 1);
    form.insert(form.end(), type, type + std::strlen(type) + 1);
    for (std::uint64_t i = 0; i < extra; ++i)
    {
        form.insert(form.end(),
                    {static_cast<unsigned char>(1 + i % 255), static_cast<unsigned char>(1 + i / 255 % 255),
                     static_cast<unsigned char>(1 + i / 65025), 0});
        if (objects)
        {
            form.insert(form.end(), {1, 'O', 'v', 'M', 'm'});
            PutU64(form, 0);
        }
        else
        {
            form.push_back(7);
            PutU64(form, 0);
        }
    }
    return form;
}

CMemDataObject StreamMessage(int channels, int frames, double rate, const std::vector<double>& times)
{
    CAudioData block(channels, rate, static_cast<std::uint64_t>(frames));
    for (int c = 0; c < channels; ++c)
    {
        float* samples = new float[static_cast<std::size_t>(frames)]();
        block.GetStream(c).Set(samples, 0, frames, 1, true, static_cast<std::size_t>(frames));
    }
    CMemDataObject message;
    message.WriteString("msgType", "Stream");
    CAudioDataSerializer audio(&block);
    message.WriteObject("audio", audio);
    MIDI::CBufferMIDITarget events;
    events.Reserve(static_cast<int>(times.size()));
    for (double t : times)
    {
        MIDI::CMIDIEvent event;
        event.GetData()[0] = 0x90;
        event.SetTime(t);
        events.AddEvent(event);
    }
    CMIDIDataSerializer midi(events);
    message.WriteObject("midi", midi);
    return message;
}

// One connection that writes and reads whole frames, after an answered Connect.
struct SSender
{
    Orvel::Net::SocketHandle socket = Orvel::Net::kInvalidSocket;
    std::unique_ptr<Orvel::Net::CSocketStream> stream;
    explicit SSender(int port) : socket(Orvel::Net::ConnectTcp("localhost", port, {2, 0}, true, {}))
    {
        stream = std::make_unique<Orvel::Net::CSocketStream>(socket, Orvel::Net::STimeout{30, 0},
                                                             Orvel::Net::STimeout{30, 0});
        CMemDataObject connect;
        connect.WriteString("msgType", "Connect");
        connect.WriteString("client", "Bench");
        connect.WriteInt("v", kProtocolVersion);
        CMessageBuffer reply;
        if (!Send(Flatten(connect)) || ReadFramedMessage(*stream, reply, 0) <= 0)
            std::fprintf(stderr, "the Connect was not answered\n");
    }
    ~SSender() { Orvel::Net::CloseSocket(socket); }
    bool Send(const CMessageBuffer& payload) { return WriteFramedMessage(*stream, payload) > 0; }
    // Whether an answer came (or the connection was closed: false).
    bool Answered()
    {
        CMessageBuffer reply;
        return ReadFramedMessage(*stream, reply, 0) > 0;
    }
};

bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 30000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

struct SServer
{
    ThreadedTCPAudioMIDIServer server{"localhost", 0, 48000.0};
    explicit SServer(int channels)
    {
        server.GetChannel()->Configure(channels, 8192);
        server.GetChannel()->SetServerName("Bench");
        server.Start();
        server.Enable();
    }
    ~SServer() { server.Stop(); }
    CNetworkAudioChannel& Channel() { return *server.GetChannel(); }
};

// Sends each frame and waits for its block (or, for a frame that is not a
// Stream, for an answer or the close), the consumer reading 256 frames after
// each Stream; answers the slowest read in microseconds.
double Serve(SServer& s, const std::vector<CMessageBuffer>& frames, bool streams)
{
    double slowestUs = 0.0;
    SSender sender(s.server.GetBoundPort());
    for (const CMessageBuffer& frame : frames)
    {
        const std::int64_t written = s.Channel().GetWrittenFrames();
        if (!sender.Send(frame))
            break;
        if (!streams)
        {
            sender.Answered();
            continue;
        }
        WaitFor([&] { return s.Channel().GetWrittenFrames() > written; });
        MIDI::CBufferMIDITarget played;
        SNetworkIOBlock read;
        read.frames = 256;
        read.midiOutput = &played;
        const auto start = std::chrono::steady_clock::now();
        s.Channel().Read(read, false);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        slowestUs = std::max(slowestUs, us);
    }
    return slowestUs;
}

void RunCase(const std::string& name, int channels, const std::function<std::vector<CMessageBuffer>()>& make,
             bool streams)
{
    std::vector<CMessageBuffer> frames = make();
    std::size_t bytes = 0;
    for (const auto& frame : frames)
        bytes += frame.size();
    SServer s(channels);
    malloc_trim(0);
    const long long before = StatusKiB("VmRSS:");
    std::fprintf(stderr, "case %s (%zu frames, %zu bytes):\n", name.c_str(), frames.size(), bytes);
    ResetPeak();
    const double slowestUs = Serve(s, frames, streams);
    const long long peak = StatusKiB("VmHWM:");
    // The sender has left: its connection's end is served, and what it left is given back.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long long after = StatusKiB("VmRSS:");
    std::printf("%-8s RSS before %7.1f MB, peak %7.1f MB, after the sender left %7.1f MB (%+.1f MB)",
                name.c_str(), before / 1024.0, peak / 1024.0, after / 1024.0, (after - before) / 1024.0);
    if (streams)
        std::printf(", slowest read %.0f us", slowestUs);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    if (wanted("midi"))
        RunCase(
            "midi", 2,
            []
            {
                const std::vector<double> times(kMaxNetworkMIDIEvents, 2147483648.0);
                const CMessageBuffer frame = Flatten(StreamMessage(2, 256, 48000.0, times));
                return std::vector<CMessageBuffer>(40, frame);
            },
            true);
    if (wanted("values"))
        RunCase(
            "values", 2, [] { return std::vector<CMessageBuffer>{TinyEntries("Ping", 1490000, false)}; },
            false);
    if (wanted("objects"))
        RunCase(
            "objects", 2, [] { return std::vector<CMessageBuffer>{TinyEntries("Ping", 1140000, true)}; },
            false);
    if (wanted("connect"))
        RunCase(
            "connect", 2, [] { return std::vector<CMessageBuffer>{TinyEntries("Connect", 2003, false)}; },
            false);
    if (wanted("names"))
        RunCase(
            "names", 2,
            []
            {
                CMemDataObject message = StreamMessage(2, 256, 48000.0, {});
                message.WriteString("client", std::string(10 << 20, 'n').c_str());
                return std::vector<CMessageBuffer>(10, Flatten(message));
            },
            true);
    if (wanted("giveback"))
        RunCase(
            "giveback", 32,
            [] {
                return std::vector<CMessageBuffer>{
                    Flatten(StreamMessage(32, kMaxNetworkBlockFrames, 24000.0, {}))};
            },
            true);
    return 0;
}
