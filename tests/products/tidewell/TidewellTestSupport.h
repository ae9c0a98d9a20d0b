/*
 * Runs a network receive filter in the test's own process, with no host around it. Tests write
 * settings into an input record, where each setter also marks its entry as changed, and Apply
 * hands the record to the filter. Process then runs one block into the output streams and the MIDI
 * buffer, and the readers ask the filter to refresh its outputs before they take a value.
 * UnusedPort supplies a port for Listen, and ParamText turns a value into its displayed text.
 */
#pragma once

// Small helpers shared by the receiver's tests.

#include "datamodel/description/ParamInfo.h"

#include <string>

namespace Orvel::Tidewell::Testing
{

// The text a parameter description gives for a value.
inline std::string ParamText(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    // The text comes back as a new[] array that the caller owns, so it is copied before the
    // delete[]; a null result gives an empty string.
    info.GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

} // namespace Orvel::Tidewell::Testing

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "products/tidewell/NetworkServerFilter.h"
#include "tests/common/WaitFor.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Orvel::Tidewell::Testing
{

using namespace std::chrono_literals;
using Audio::DSP::Filters::CNetworkServerFilter;

using Orvel::Tests::WaitFor;

// A loopback port that nothing listened on a moment ago.
inline int UnusedPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which makes bind pick a free one; getsockname then writes the chosen port
    // over this address. If either call fails, the result is -1.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

// A receive filter (or a filter derived from it) initialised at 48 kHz for
// blocks of `frames`, with its input record, output streams and MIDI output.
template <class Filter = CNetworkServerFilter>
struct TReceiver
{
    std::unique_ptr<Filter> filter;
    Audio::DSP::CFilterProperties inputs;
    Audio::DSP::CDynamicAudioStreams out;
    Audio::MIDI::CBufferMIDITarget midiIn{64};
    Audio::MIDI::CBufferMIDITarget midiOut{4096};
    int frames;

    // Arguments after the block size go to the filter's constructor, behind the channel count, so
    // a derived filter can take more.
    template <class... Args>
    explicit TReceiver(int channels, int blockFrames, Args&&... args)
        : filter(std::make_unique<Filter>(channels, std::forward<Args>(args)...)), frames(blockFrames)
    {
        Audio::DSP::CFilterInitConfig config;
        config.maxBlockSize = blockFrames;
        filter->Init(48000.0, config);
        inputs.InitFromFilter(*filter);
        // Starts with no entry marked, so the first Apply marks only what the test has set.
        inputs.ClearChangedFlags();
        out.GetVector().SetCount(channels, true);
        for (int c = 0; c < channels; ++c)
            out.GetVector()[c].SetSamplesCount(blockFrames, true);
    }
    TReceiver& Param(int index, double value)
    {
        inputs.GetParamsValues().SetAt(index, value);
        inputs.GetChanged(Audio::DSP::kInputParams).GetAt(index).SetDirty();
        return *this;
    }
    // Private inputs have their own values and flags, so an index for Param names a different
    // entry here.
    TReceiver& Private(int index, double value)
    {
        inputs.GetPrivateParamsValues().SetAt(index, value);
        inputs.GetChanged(Audio::DSP::kPrivateInputParams).GetAt(index).SetDirty();
        return *this;
    }
    TReceiver& String(int index, const char* text)
    {
        Audio::DSP::CStringItem* item = Audio::DSP::CreateStringItem(text);
        inputs.GetStringsValues().SetAt(index, *item);
        // Released only after SetAt, which needs the item alive.
        item->Release();
        inputs.GetChanged(Audio::DSP::kInputStrings).GetAt(index).SetDirty();
        return *this;
    }
    void Apply()
    {
        filter->UpdateInputs(inputs);
        // Cleared after the update, so the next Apply marks only later changes.
        inputs.ClearChangedFlags();
    }
    // Receive on in a scope and on a port.
    void Listen(int scope, int port)
    {
        // Scope, port and receive reach the filter in a single update.
        Param(CNetworkServerFilter::kScope, scope).Param(CNetworkServerFilter::kPort, port);
        Param(CNetworkServerFilter::kReceive, 1.0).Apply();
    }
    void Process(bool offline = false)
    {
        Audio::DSP::CAudioBlock block;
        block.outputs = &out;
        block.sampleCount = frames;
        block.offline = offline;
        block.midiOutput = &midiOut;
        // Rewound for each block; nothing here empties midiIn, so its events are offered again on
        // the next call.
        midiIn.SeekTime(-1.0);
        block.midiInput = midiIn.GetCount() > 0 ? &midiIn.GetEvents() : nullptr;
        filter->Process(block);
    }
    float Sample(int channel, int k) const { return out.GetAt(channel).GetConstBuffer()[k]; }
    double Output(int index)
    {
        filter->UpdateOutputParams();
        return filter->GetPrivateOutputParamsValues().GetAt(index);
    }
    std::string Text(int index)
    {
        filter->UpdateOutputObjects();
        return filter->GetOutputStringsValues().GetAt(index);
    }
    // Processes blocks until the server has an active channel.
    bool WaitActive()
    {
        return WaitFor(
            [&]
            {
                // Each poll overwrites the output, so afterwards only the last block can be read.
                Process();
                return filter->IsServerActive();
            });
    }
};

using SReceiver = TReceiver<>;

} // namespace Orvel::Tidewell::Testing
