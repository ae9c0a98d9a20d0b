#pragma once

// What the tests of the TCP audio server share: a server on loopback with its
// channel configured, a sender of the protocol over a real connection, and the
// messages a sender writes.

#include "audioio/network/LightTCPClient.h"
#include "audioio/network/NetworkRecords.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "audioio/network/WavpackCoding.h"

#include "audiodata/AudioData.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "serialization/MemDataObject.h"

#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::Network::Testing
{

using Orvel::Audio::CAudioData;
using Orvel::Audio::MIDI::CBufferMIDITarget;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Serialization::CMemDataObject;

inline CMessageBuffer Flatten(const CMemDataObject& message)
{
    CMessageBuffer buffer(message.GetFlatSize());
    std::size_t written = 0;
    message.WriteFlat(buffer.data(), written);
    buffer.resize(written);
    return buffer;
}

// A sender over a real TCP connection, driven from its own thread or the test's.
struct STestSender
{
    CLightTCPClient client;
    explicit STestSender(int port) : client("localhost", port) { client.SetReadTimeout({1, 0}); }

    bool Send(const CMemDataObject& message) { return client.Send(Flatten(message)); }
    // The next reply as a value set; null when none came within the read time-out.
    std::unique_ptr<CMemDataObject> Receive()
    {
        CMessageBuffer buffer;
        if (!client.Receive(buffer, 0))
            return nullptr;
        auto reply = std::make_unique<CMemDataObject>();
        std::size_t size = buffer.size();
        return reply->ReadFlat(buffer.data(), size) ? std::move(reply) : nullptr;
    }
    bool Connect(const char* name, int version = kProtocolVersion)
    {
        CMemDataObject connect;
        connect.WriteString("msgType", "Connect");
        connect.WriteString("client", name);
        if (version >= 0)
            connect.WriteInt("v", version);
        connect.WriteBool("offlineMode", false);
        return Send(connect);
    }
};

inline std::string Text(const CMemDataObject& message, const char* name)
{
    char* text = nullptr;
    if (!message.ReadString(name, text))
        return "<absent>";
    std::string value(text != nullptr ? text : "");
    delete[] text;
    return value;
}

struct SServer
{
    ThreadedTCPAudioMIDIServer server;
    explicit SServer(double rate, int channels = 2, bool enable = true, bool standby = true)
        : server("localhost", 0, rate)
    {
        server.SetStandbyReader(standby);
        server.GetChannel()->Configure(channels, 8192);
        server.GetChannel()->SetServerName("Rack");
        EXPECT_TRUE(server.Start());
        if (enable)
            server.Enable();
    }
    int Port() const { return server.GetBoundPort(); }
};

// A Stream message holding `frames` frames of separate channels at `rate`
// (channel c, frame k = (first + k + 1) / 4096 + c / 8), and MIDI events at `times`.
inline CMemDataObject StreamMessage(int channels, int frames, double rate, const std::vector<double>& times,
                                    bool wavpack = false, int first = 0)
{
    CAudioData block(channels, rate, static_cast<std::uint64_t>(frames));
    for (int c = 0; c < channels; ++c)
    {
        float* samples = new float[static_cast<std::size_t>(frames)];
        for (int k = 0; k < frames; ++k)
            samples[k] = static_cast<float>((first + k + 1) / 4096.0 + c / 8.0);
        block.GetStream(c).Set(samples, 0, frames, 1, true, static_cast<std::size_t>(frames));
    }
    CMemDataObject message;
    message.WriteString("msgType", "Stream");
    message.WriteDouble("dly", 0.5);
    if (wavpack)
    {
        WavpackStreamSingleFrameEncoder encoder(channels);
        encoder.SetFormat(rate, frames);
        std::vector<unsigned char> packed(static_cast<std::size_t>(encoder.GetMaxOutputSize(frames)));
        const int bytes = encoder.Encode(block.GetConstStreams(), packed.data(), frames);
        EXPECT_GT(bytes, 0);
        message.WriteData("wpsAudio", packed.data(), static_cast<std::size_t>(bytes));
    }
    else
    {
        CAudioDataSerializer audio(&block);
        message.WriteObject("audio", audio);
    }
    CBufferMIDITarget events;
    for (double t : times)
    {
        CMIDIEvent event;
        event.GetData()[0] = 0x90;
        event.SetTime(t);
        events.AddEvent(event);
    }
    CMIDIDataSerializer midi(events);
    message.WriteObject("midi", midi);
    return message;
}

// A sender of the protocol is connected, answered, and its block reaches the
// channel within `wait`: what every refusal must leave possible.
inline void ExpectReceived(SServer& s, const std::string& label, std::chrono::milliseconds wait)
{
    CNetworkAudioChannel& channel = *s.server.GetChannel();
    const std::int64_t before = channel.GetWrittenFrames();
    STestSender sender(s.Port());
    ASSERT_TRUE(sender.Connect("Valid")) << label;
    ASSERT_NE(sender.Receive(), nullptr) << "no Connect reply after " << label;
    ASSERT_TRUE(sender.Send(StreamMessage(2, 256, 48000.0, {}))) << label;
    EXPECT_TRUE(Orvel::Tests::WaitFor([&] { return channel.GetWrittenFrames() >= before + 256; }, wait))
        << "the valid block after " << label << " was not received";
    EXPECT_EQ(channel.GetClientName(), "Valid") << label;
}

} // namespace Orvel::Audio::Network::Testing
