// PortAudioThru: the least a PortAudio client on JACK does, the floor under the
// programs' own audio path. It opens one full-duplex stream as the programs' audio
// session does (2 in, 2 out, 32-bit float, one buffer a channel, JACK's period as the
// block, no flags), copies its input to its output in the callback, and waits for
// SIGTERM or SIGINT. ProgramRunBench's AtRest/5 runs it beside jack_thru.
//
//   PortAudioThru [client-name [frames]]      (defaults "portaudio_thru", 256: JACK's period)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pa_jack.h>
#include <portaudio.h>

namespace
{

constexpr int kChannels = 2;

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

int CopyBlock(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
              PaStreamCallbackFlags, void*)
{
    const auto* in = static_cast<const float* const*>(input);
    auto* out = static_cast<float**>(output);
    for (int channel = 0; channel < kChannels; ++channel)
        std::memcpy(out[channel], in[channel], frames * sizeof(float));
    return paContinue;
}

PaDeviceIndex JackDevice()
{
    const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(paJACK);
    if (api < 0)
        return paNoDevice;
    return Pa_GetHostApiInfo(api)->defaultOutputDevice;
}

int Fail(const char* what, PaError error)
{
    std::fprintf(stderr, "PortAudioThru: %s: %s\n", what, Pa_GetErrorText(error));
    Pa_Terminate();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    PaJack_SetClientName(argc > 1 ? argv[1] : "portaudio_thru");
    if (const PaError error = Pa_Initialize(); error != paNoError)
        return Fail("PortAudio did not start", error);
    const PaDeviceIndex device = JackDevice();
    if (device == paNoDevice)
        return Fail("no JACK device", paDeviceUnavailable);
    // JACK's period is the block and the suggested latency, as the programs ask for them, so that
    // PortAudio adapts nothing.
    const long period = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 256;
    const double rate = Pa_GetDeviceInfo(device)->defaultSampleRate;
    const double latency = static_cast<double>(period) / rate;
    PaStreamParameters input{device, kChannels, paFloat32 | paNonInterleaved, latency, nullptr};
    PaStreamParameters output{device, kChannels, paFloat32 | paNonInterleaved, latency, nullptr};
    PaStream* stream = nullptr;
    if (const PaError error = Pa_OpenStream(&stream, &input, &output, rate,
                                            static_cast<unsigned long>(period), paNoFlag, CopyBlock, nullptr);
        error != paNoError)
        return Fail("the stream did not open", error);
    if (const PaError error = Pa_StartStream(stream); error != paNoError)
        return Fail("the stream did not start", error);
    while (g_stop == 0)
        Pa_Sleep(200);
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    Pa_Terminate();
    return 0;
}
