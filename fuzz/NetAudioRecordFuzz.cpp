// Reads the input as the flat form of a Stream message, as the network
// server does: its audio record and MIDI record are read, and the audio and
// MIDI are written into a small receive channel and read back out of it, so
// that whatever layout the record announces is walked sample by sample.

#include "audiodata/AudioData.h"
#include "audiodata/AudioStreams.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkRecords.h"
#include "dsp/BufferMIDITarget.h"
#include "serialization/MemDataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Audio;
    Orvel::Serialization::CMemDataObject message;
    std::size_t consumed = size;
    if (!message.ReadFlat(data, consumed))
        return 0;

    MIDI::CBufferMIDITarget events;
    Network::CMIDIDataSerializer midi(events);
    if (!message.ReadObject("midi", midi))
        events.Clear();
    events.SeekTime(-1.0);

    Network::CAudioDataSerializer record;
    if (!message.ReadObject("audio", record))
        return 0;
    std::unique_ptr<DSP::IAudioData> audio(record.Release());
    if (audio == nullptr)
        std::abort(); // a record that reads must be handed over
    if (audio->GetSamplesCount() > 1u << 16)
        return 0; // longer blocks are sound but slow to walk; the reader bounded them already

    static Network::CNetworkAudioChannel channel(1);
    static bool configured = false;
    if (!configured)
    {
        channel.Configure(2, 1024);
        configured = true;
    }
    Network::SNetworkIOBlock in;
    in.inputs = &audio->GetConstStreams();
    in.frames = static_cast<int>(audio->GetSamplesCount());
    in.midiInputs = &events.GetEvents();
    channel.Write(in, 0.0);

    std::vector<float> left(256), right(256);
    DSP::CAudioStream outputs[2];
    outputs[0].Set(left.data(), 0, 256, 1, false);
    outputs[1].Set(right.data(), 0, 256, 1, false);
    DSP::CAudioStreams view(2, outputs, false);
    MIDI::CBufferMIDITarget received;
    Network::SNetworkIOBlock out;
    out.outputs = &view;
    out.frames = 256;
    out.midiOutput = &received;
    channel.Read(out, false);
    channel.Flush();
    return 0;
}
