// Reads the input as what a sender sends to the network audio server: after a
// first byte that picks the server's rate, drift compensation and resampling
// quality, the bytes are served as one connection's conversation (Connect,
// Ping, Flush and Stream messages in any order, with whatever records, counts
// and names), which decodes, resamples and writes into the receive channel;
// a consumer then reads the channel out. Whatever the sizes stated, the
// server holds no more than its bounds allow.

#include "audioio/network/NetworkLimits.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "fuzz/common/ReadChannelOut.h"
#include "fuzz/common/InputSocketStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Audio;
    if (size == 0)
        return 0;
    constexpr double kRates[] = {48000.0, 44100.0, 96000.0, 22050.0};
    const std::uint8_t choice = data[0];
    Network::ThreadedTCPAudioMIDIServer server("localhost", 0, kRates[choice & 3]);
    server.SetStandbyReader(false);
    server.SetDriftCompensation((choice & 4) != 0);
    server.SetDriftRatio(1.0 + ((choice >> 3) & 3) * 0.001);
    server.SetResamplingQuality(0);
    Network::CNetworkAudioChannel& channel = *server.GetChannel();
    channel.Configure(2, 1024);
    server.Enable();

    Orvel::Fuzz::CInputSocketStream stream(data + 1, size - 1);
    server.ServeStream(stream);
    // What the server keeps after the conversation stays within its bounds: a
    // frame of the largest size and the parsed message's storage (about one more),
    // a resampler of 32 channels at the largest block, decoding scratch and MIDI
    // room come to about 110 MiB; beside them, the channel's room for the MIDI
    // events it holds.
    constexpr std::size_t kMostHeld = std::size_t{128} << 20;
    if (server.GetHeldBlockBytes() + channel.GetHeldMIDIBytes() > kMostHeld)
        std::abort();

    Orvel::Fuzz::ReadStereoBlockOut(channel);
    return 0;
}
