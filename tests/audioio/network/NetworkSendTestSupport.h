#pragma once

// Helpers for the send filter tests: a filter with its input record and
// block streams, a scripted protocol server that records what a sender
// writes and answers like a server of a chosen version, and a reader that
// drains a receive channel.

#include "audioio/network/FramedMessage.h"
#include "audioio/network/LightTCPServer.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkClientFilter.h"

#include "audiodata/AudioStreams.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/processing/MIDIEvent.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "serialization/MemDataObject.h"
#include "tests/common/WaitFor.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Audio::Network::Test
{

using DSP::Filters::CNetworkClientFilter;
using namespace std::chrono_literals;

using Orvel::Tests::WaitFor;

// Owned sample buffers of `channels` x `frames` with a stream list over them.
struct SStreams
{
    std::vector<std::vector<float>> samples;
    std::vector<DSP::CAudioStream> streams;
    std::unique_ptr<DSP::CAudioStreams> view;

    SStreams(int channels, int frames)
        : samples(channels, std::vector<float>(frames, 0.0f)), streams(channels)
    {
        for (int c = 0; c < channels; ++c)
            streams[c].Set(samples[c].data(), 0, frames, 1, false);
        view = std::make_unique<DSP::CAudioStreams>(channels, streams.data(), false);
    }
};

// A send filter initialised at 48 kHz, its input record and one block of streams.
struct SSender
{
    CNetworkClientFilter filter;
    DSP::CFilterProperties inputs;
    SStreams block;
    int frames;
    MIDI::CBufferMIDITarget midi;

    SSender(int channels, int blockFrames, bool offline, int maxBlock = 0)
        : filter(channels), block(channels, blockFrames), frames(blockFrames)
    {
        DSP::CFilterInitConfig config;
        config.maxBlockSize = maxBlock > 0 ? maxBlock : blockFrames;
        config.offline = offline;
        filter.Init(48000.0, config);
        inputs.InitFromFilter(filter);
        inputs.ClearChangedFlags();
    }
    SSender& Param(int index, double value)
    {
        inputs.GetParamsValues().SetAt(index, value);
        inputs.GetChanged(DSP::kInputParams).GetAt(index).SetDirty();
        return *this;
    }
    SSender& Private(int index, double value)
    {
        inputs.GetPrivateParamsValues().SetAt(index, value);
        inputs.GetChanged(DSP::kPrivateInputParams).GetAt(index).SetDirty();
        return *this;
    }
    SSender& String(int index, const char* text)
    {
        DSP::CStringItem* item = DSP::CreateStringItem(text);
        inputs.GetStringsValues().SetAt(index, *item);
        item->Release();
        inputs.GetChanged(DSP::kInputStrings).GetAt(index).SetDirty();
        return *this;
    }
    void Apply()
    {
        filter.UpdateInputs(inputs);
        inputs.ClearChangedFlags();
    }
    // Sends to a TCP receiver on this machine.
    void Target(int port, int compression, double packet = 0.0)
    {
        Param(CNetworkClientFilter::kSendScope, CNetworkClientFilter::kScopeLocalMachine)
            .Param(CNetworkClientFilter::kSendPort, port)
            .Param(CNetworkClientFilter::kCompression, compression)
            .Param(CNetworkClientFilter::kSendPacket, packet)
            .Param(CNetworkClientFilter::kSend, 1.0)
            .Apply();
    }
    void Process(bool offline)
    {
        DSP::CAudioBlock audio;
        audio.inputs = block.view.get();
        audio.sampleCount = frames;
        audio.offline = offline;
        midi.SeekTime(-1.0);
        audio.midiInput = midi.GetCount() > 0 ? &midi.GetEvents() : nullptr;
        filter.Process(audio);
    }
    std::string SendingTo()
    {
        filter.UpdateOutputObjects();
        return filter.GetOutputStringsValues().GetAt(0);
    }
};

// One recorded message: its type and its whole value set.
struct SRecorded
{
    std::string type;
    std::shared_ptr<Serialization::CMemDataObject> values;
    bool Has(const char* key) const;
    std::string Text(const char* key) const;
    // Samples and channels of the "audio" record; {-1, -1} without one.
    std::pair<int, int> AudioShape() const;
};

// A protocol server of a chosen version on loopback: answers Connect with
// "server" (and "v" when version >= 0, "chCount" when given), Ping with "Ok",
// and records every message.
class CScriptedServer
{
public:
    CScriptedServer(int version, int channelCount);
    ~CScriptedServer();
    int GetPort() const { return m_server.GetBoundPort(); }
    std::vector<SRecorded> Messages();
    std::vector<SRecorded> MessagesOf(const char* type);
    // Connections accepted so far.
    int Connections();
    // While held, a Connect is recorded but its reply waits (a server busy with
    // other senders); letting go sends the replies held.
    void HoldConnectReplies(bool hold);

private:
    bool Serve(Net::ISocketStream& stream);

    int m_version;
    int m_channelCount;
    CLightTCPServer m_server;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<SRecorded> m_messages;
    int m_connections = 0;
    bool m_inConnection = false;
    bool m_holdReplies = false;
    std::condition_variable m_replyLetGo;
};

// Every frame a channel will give, read offline in blocks of 64 frames.
struct SChannelReader
{
    std::vector<std::vector<float>> received;
    MIDI::CBufferMIDITarget midi;
    int Drain(CNetworkAudioChannel& channel);
};

// A free loopback port with nothing listening on it.
int UnusedPort();

} // namespace Orvel::Audio::Network::Test
