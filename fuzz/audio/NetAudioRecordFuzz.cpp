// Reads the input as the flat form of a Stream message, as the network
// server does: its audio record and MIDI record are read, and the audio and
// MIDI are written into a small receive channel and read back out of it, so
// that whatever layout the record announces is walked sample by sample.

#include "audiodata/AudioData.h"
#include "audiodata/AudioStreams.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkRecords.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "fuzz/common/ReadChannelOut.h"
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

    // Records that announce hundreds of megabytes are sound (the reader bounds
    // them) but slow to build; the audio-data record's own target covers them.
    Orvel::Serialization::CMemDataObject audioValues;
    if (!message.ReadObject("audio", audioValues))
        return 0;
    std::int64_t announced = 0;
    int channels = 0;
    if ((audioValues.ReadInt64("samplesCount", announced) && announced > (1 << 16)) ||
        (audioValues.ReadInt64("interleavedDataLength", announced) && announced > (1 << 20)) ||
        (audioValues.ReadInt("channelsCount", channels) && channels > 64))
        return 0;
    Network::CAudioDataSerializer record;
    if (!record.DeSerialize(audioValues))
        return 0;
    std::unique_ptr<DSP::IAudioData> audio(record.Release());
    if (audio == nullptr)
        std::abort(); // a record that reads must be handed over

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

    Orvel::Fuzz::ReadStereoBlockOut(channel);
    channel.Flush();
    return 0;
}
