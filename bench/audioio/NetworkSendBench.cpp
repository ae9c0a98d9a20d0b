// The network send road end to end, beside zita-njbridge and jacktrip on the
// same JACK dummy server (48 kHz, 128-frame periods, no real-time scheduling):
// one JACK client of this program sends an impulse every 0.1 s into three
// paths at once and times its return:
//   - ours: the send filter in the JACK callback (Local Machine, "auto"
//     packets, raw floats) to a TCP server on loopback, whose channel the same
//     callback reads 128 frames at a time;
//   - zita-j2n -> zita-n2j over UDP on loopback (--float, default --buff 10);
//   - jacktrip client -> jacktrip server in P2P mode on loopback (-q 4, its
//     default 16-bit samples and jitter buffer: jacktrip 1.7 with 32-bit
//     samples and that buffer delivers only silence).
// Reported per path: the mean impulse latency in ms, from the block in which
// a device would capture the impulse to the sample where its peak is heard;
// for ours also the expected (fill target + block) / fs and the difference,
// and the dropouts since start and within the timed 10 s;
// the number of impulses timed; and CPU per channel
// (percent of one core per channel: this process for ours, the peers' own
// processes for theirs). jacktrip's second channel is also timed by JACK's
// jack_iodelay, as a second opinion on its figure. The peers are started here
// as processes and stopped by their process ids at the end.

#include "audiodata/AudioStreams.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkClientFilter.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "bench/audioio/NetworkBenchPeers.h"
#include "bench/audioio/NetworkLoadPaths.h"
#include "bench/audioio/NetworkUnderrunLog.h"
#include "bench/common/BenchSteal.h"
#include "datamodel/processing/FilterProperties.h"
#include "tests/common/PrivateJackServer.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using namespace Orvel::Audio::Network;
using DSP::Filters::CNetworkClientFilter;
using namespace NetworkBenchPeers;
using namespace NetworkLoadPaths;

constexpr int kPeriod = 128;
constexpr int kChannels = 2;
constexpr std::uint64_t kImpulseEvery = 4800;


struct SBench
{
    jack_client_t* client = nullptr;
    jack_port_t* output = nullptr;
    SPath zita;
    SPath jacktrip;
    SPath ours;
    std::uint64_t frame = 0;
    std::uint64_t lastImpulse = 0;
    std::atomic<bool> measuring = false;
    double fillTargetSum = 0.0;
    int fillTargetCount = 0;

    CNetworkClientFilter* filter = nullptr;
    CNetworkAudioChannel* channel = nullptr;
    std::vector<std::vector<float>> sendSamples =
        std::vector<std::vector<float>>(kChannels, std::vector<float>(kPeriod, 0.0f));
    std::vector<std::vector<float>> readSamples =
        std::vector<std::vector<float>>(kChannels, std::vector<float>(kPeriod, 0.0f));
    std::vector<DSP::CAudioStream> sendStreams = std::vector<DSP::CAudioStream>(kChannels);
    std::vector<DSP::CAudioStream> readStreams = std::vector<DSP::CAudioStream>(kChannels);
    std::unique_ptr<DSP::CAudioStreams> sendView;
    std::unique_ptr<DSP::CAudioStreams> readView;

    void Detect(SPath& path, const float* samples, jack_nframes_t frames)
    {
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const float magnitude = samples[i] < 0.0f ? -samples[i] : samples[i];
            if (magnitude > path.loudest)
                path.loudest = magnitude;
            if (magnitude > path.peak)
            {
                path.peak = magnitude;
                path.peakFrame = frame + i;
            }
        }
    }

    int Process(jack_nframes_t frames)
    {
        auto* out = static_cast<float*>(jack_port_get_buffer(output, frames));
        std::memset(out, 0, frames * sizeof(float));
        const bool impulse = frame % kImpulseEvery < frames;
        if (impulse)
        {
            const bool counted = measuring.load() && frame > 0;
            for (SPath* path : {&ours, &zita, &jacktrip})
                path->EndPeriod(lastImpulse, counted);
            out[0] = 1.0f;
            lastImpulse = frame;
        }

        // Ours: send the same block, then play what the receiver buffered.
        for (int c = 0; c < kChannels; ++c)
        {
            std::memcpy(sendSamples[c].data(), out, frames * sizeof(float));
            sendStreams[c].Set(sendSamples[c].data(), 0, static_cast<int>(frames), 1, false);
        }
        DSP::CAudioBlock block;
        block.inputs = sendView.get();
        block.sampleCount = static_cast<int>(frames);
        filter->Process(block);
        for (int c = 0; c < kChannels; ++c)
            readStreams[c].Set(readSamples[c].data(), 0, static_cast<int>(frames), 1, false);
        SNetworkIOBlock read;
        read.outputs = readView.get();
        read.frames = static_cast<int>(frames);
        if (measuring.load())
        {
            fillTargetSum += channel->GetFillTarget();
            ++fillTargetCount;
        }
        if (channel->Read(read, false))
            Detect(ours, readSamples[0].data(), frames);
        else
            for (int c = 0; c < kChannels; ++c)
                std::memset(readSamples[c].data(), 0, frames * sizeof(float));

        Detect(zita, static_cast<float*>(jack_port_get_buffer(zita.input, frames)), frames);
        Detect(jacktrip, static_cast<float*>(jack_port_get_buffer(jacktrip.input, frames)), frames);
        frame += frames;
        return 0;
    }
};

int ProcessCallback(jack_nframes_t frames, void* argument)
{
    return static_cast<SBench*>(argument)->Process(frames);
}

void LoopbackLatencyBesidePeers(benchmark::State& state)
{
    const std::string server = "orvel-netsend-bench-" + std::to_string(getpid());
    // The dummy driver waits a fixed time between cycles: one period's worth keeps it on real time.
    Orvel::Tests::SJackServerSettings settings;
    settings.frames = kPeriod;
    settings.cycleMicroseconds = kPeriod * 1000000 / 48000;
    Orvel::Tests::CPrivateJackServer jackd(server, settings);
    jackd.Start(std::chrono::seconds(15));
    SBench bench;
    jack_status_t status{};
    for (int i = 0; i < 250 && bench.client == nullptr; ++i)
    {
        bench.client =
            jack_client_open("orvel-netsend", static_cast<jack_options_t>(JackServerName | JackNoStartServer),
                             &status, server.c_str());
        if (bench.client == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (bench.client == nullptr)
    {
        jackd.Kill(SIGTERM);
        state.SkipWithError("the JACK dummy server did not start");
        return;
    }

    const int udpPort = 40000 + getpid() % 10000;
    const std::string zitaPort = std::to_string(udpPort);
    const pid_t zitaOut = Spawn({"zita-n2j", "--jserv", server, "--jname", "zn2j", "--chan", "1,2", "--buff",
                                 "10", "127.0.0.1", zitaPort});
    const pid_t zitaIn = Spawn(
        {"zita-j2n", "--jserv", server, "--jname", "zj2n", "--chan", "2", "--float", "127.0.0.1", zitaPort});
    const std::string tripServerPort = std::to_string(udpPort + 100);
    const std::string tripClientPort = std::to_string(udpPort + 200);
    const pid_t tripServer =
        Spawn({"jacktrip", "-s", "-n", "2", "-q", "4", "-b", "16", "-D", "-J", "jts", "-B", tripServerPort,
               "-P", tripClientPort, "-U", std::to_string(udpPort + 300)});
    const pid_t tripClient = Spawn({"jacktrip", "-c", "127.0.0.1", "-n", "2", "-q", "4", "-b", "16", "-D",
                                    "-J", "jtc", "-B", tripClientPort, "-P", tripServerPort});

    // Ours: a receiver on loopback and a send filter driven by the JACK callback.
    ThreadedTCPAudioMIDIServer receiver("localhost", 0, kRate);
    receiver.GetChannel()->Configure(kChannels, 8192);
    receiver.GetChannel()->SetServerName("bench");
    receiver.Start();
    receiver.Enable();
    CNetworkClientFilter filter(kChannels);
    DSP::CFilterInitConfig config;
    config.maxBlockSize = kPeriod;
    filter.Init(kRate, config);
    DSP::CFilterProperties inputs;
    inputs.InitFromFilter(filter);
    inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSend, 1.0);
    inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSendScope,
                                   CNetworkClientFilter::kScopeLocalMachine);
    inputs.GetParamsValues().SetAt(CNetworkClientFilter::kSendPort, receiver.GetBoundPort());
    inputs.GetParamsValues().SetAt(CNetworkClientFilter::kCompression, 0.0);
    filter.UpdateInputs(inputs);
    bench.filter = &filter;
    bench.channel = receiver.GetChannel();
    bench.sendView = std::make_unique<DSP::CAudioStreams>(kChannels, bench.sendStreams.data(), false);
    bench.readView = std::make_unique<DSP::CAudioStreams>(kChannels, bench.readStreams.data(), false);

    bench.output = jack_port_register(bench.client, "impulse", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    bench.zita.input =
        jack_port_register(bench.client, "from_zita", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    bench.jacktrip.input =
        jack_port_register(bench.client, "from_jacktrip", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(bench.client, ProcessCallback, &bench);
    jack_activate(bench.client);

    const bool zitaReady = WaitForPort(bench.client, "zj2n:", JackPortIsInput) &&
                           WaitForPort(bench.client, "zn2j:", JackPortIsOutput);
    // jacktrip makes its JACK ports anew once its peer answers: connect after that.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const bool tripReady = WaitForPort(bench.client, "jtc:send", JackPortIsInput) &&
                           WaitForPort(bench.client, "jts:receive", JackPortIsOutput);
    const std::string self = std::string(jack_get_client_name(bench.client));
    auto connect = [&](const std::string& from, const std::string& to)
    {
        // A peer registers its ports before it activates; until then a connection is refused.
        int result = -1;
        for (int i = 0; i < 250 && result != 0; ++i)
        {
            result = jack_connect(bench.client, from.c_str(), to.c_str());
            if (result != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::fprintf(stderr, "connect %s -> %s: %s\n", from.c_str(), to.c_str(),
                     result == 0 ? "ok" : "failed");
        return result == 0;
    };
    bool zitaConnected = false;
    bool tripConnected = false;
    if (zitaReady)
        zitaConnected = connect(self + ":impulse", FindPort(bench.client, "zj2n:", JackPortIsInput)) &&
                        connect(FindPort(bench.client, "zn2j:", JackPortIsOutput), self + ":from_zita");
    if (tripReady)
        tripConnected =
            connect(self + ":impulse", FindPort(bench.client, "jtc:send", JackPortIsInput)) &&
            connect(FindPort(bench.client, "jts:receive", JackPortIsOutput), self + ":from_jacktrip");
    // A second opinion on jacktrip's second channel: JACK's own round-trip meter.
    const std::string iodelayLog = "/tmp/orvel-netsend-iodelay-" + std::to_string(getpid()) + ".txt";
    const pid_t iodelay = tripReady ? Spawn({"jack_iodelay"}, iodelayLog.c_str()) : -1;
    if (iodelay > 0 && WaitForPort(bench.client, "jack_delay:", JackPortIsInput))
    {
        connect("jack_delay:out", "jtc:send_2");
        connect("jts:receive_2", "jack_delay:in");
    }

    for (auto _ : state)
    {
        std::this_thread::sleep_for(std::chrono::seconds(5)); // connections settle, buffers prime
        std::fprintf(stderr, "still connected: zita %d, jacktrip %d\n", jack_port_connected(bench.zita.input),
                     jack_port_connected(bench.jacktrip.input));
        const double ownStart = SelfCpu();
        const double zitaStart = ProcessCpu(zitaIn) + ProcessCpu(zitaOut);
        const double tripStart = ProcessCpu(tripServer) + ProcessCpu(tripClient);
        const int dropoutsBefore = receiver.GetChannel()->GetDropoutCount();
        const auto start = std::chrono::steady_clock::now();
        bench.measuring.store(true);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        bench.measuring.store(false);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double perChannel = 100.0 / (seconds * kChannels);

        // Every path is timed from the cycle that writes the impulse, so the
        // block in which a device would have captured it is added to each.
        const double block = kPeriod / kRate * 1000.0;
        const double fillTarget =
            bench.fillTargetCount > 0 ? bench.fillTargetSum / bench.fillTargetCount : 0.0;
        const double expected = (fillTarget + kPeriod) / kRate * 1000.0;
        const double ours = bench.ours.MeanMs() + block;
        state.SetIterationTime(ours / 1000.0);
        state.counters["ours_ms"] = ours;
        state.counters["ours_expected_ms"] = expected;
        state.counters["ours_minus_expected_ms"] = ours - expected;
        state.counters["ours_detections"] = bench.ours.detections;
        state.counters["ours_dropouts"] = receiver.GetChannel()->GetDropoutCount();
        state.counters["ours_dropouts_timed"] = receiver.GetChannel()->GetDropoutCount() - dropoutsBefore;
        state.counters["zita_ms"] =
            zitaConnected && bench.zita.detections > 0 ? bench.zita.MeanMs() + block : -1.0;
        state.counters["zita_detections"] = bench.zita.detections;
        state.counters["zita_loudest"] = bench.zita.loudest;
        state.counters["jacktrip_loudest"] = bench.jacktrip.loudest;
        state.counters["jacktrip_ms"] =
            tripConnected && bench.jacktrip.detections > 0 ? bench.jacktrip.MeanMs() + block : -1.0;
        state.counters["jacktrip_detections"] = bench.jacktrip.detections;
        const double iodelayFrames = LastIODelayFrames(iodelayLog);
        state.counters["jacktrip_iodelay_ms"] =
            iodelayFrames >= 0.0 ? iodelayFrames / kRate * 1000.0 + block : -1.0;
        state.counters["ours_cpu_pct_per_ch"] = (SelfCpu() - ownStart) * perChannel;
        state.counters["zita_cpu_pct_per_ch"] =
            (ProcessCpu(zitaIn) + ProcessCpu(zitaOut) - zitaStart) * perChannel;
        state.counters["jacktrip_cpu_pct_per_ch"] =
            (ProcessCpu(tripServer) + ProcessCpu(tripClient) - tripStart) * perChannel;
    }

    jack_deactivate(bench.client);
    jack_client_close(bench.client);
    for (pid_t pid : {iodelay, tripClient, tripServer, zitaIn, zitaOut})
        StopProcess(pid);
    std::remove(iodelayLog.c_str());
    jackd.Kill(SIGTERM);
}

BENCHMARK(LoopbackLatencyBesidePeers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Steadiness on a busy machine: a 60 s stream while stress-ng keeps 3/4 of the
// cores busy (6 of 8), at 2 and 32 channels and 128 and 256 frames, on a JACK dummy
// server with real-time scheduling where the system grants it (the peers then
// get it too). Channel 1 carries an impulse every 0.1 s (latency), channel 2 a
// steady 750 Hz sine (dropouts), the rest silence. Two of our paths run side
// by side: one at the default fill target (minimum fill 0) and one whose
// minimum fill equals jacktrip's queue (-q 4 packets of one period); a third,
// "alone", is the first with the receiver's standby reader off (the server
// thread reads alone), so the two ways of receiving meet the same load in the
// same run. A dropout
// of any path is a run of blocks in which the sine breaks (a sample that does
// not continue the two before it, or a silent block once the sine has been
// heard); ours also counts its channel's own dropouts, split into underruns
// (a read finds fewer frames than it needs) and overflows (fill above twice
// the fill target). CPU per channel: this process over our three paths
// (ours_cpu_pct_per_ch, the process's bench work included), and, like for
// like with the peers' figures, which count their sending and their receiving
// processes, each path's own share (ours_path_cpu_pct_per_ch,
// ours_alone_path_cpu_pct_per_ch): its send filter's and channel read's time
// in the JACK callback, its send pool's threads, the server's listener and the
// connection's readers (a standby reader once it has written a block), less
// the readers' time in this bench's per-block logging. The
// peers' processes also carry a JACK client each, woken every period; ours
// rides on this program's callback. Late cycles count JACK periods that began
// more than two periods after the one before, with the longest gap and the
// longest run of this client's own callback, and the underruns of ours that
// came within 50 periods after a late cycle.
// The machine's own floor is measured beside the streams: cyclictest (from
// rt-tests, without its system tuning) wakes one SCHED_FIFO thread at the
// receiver's priority once per period for the 60 s and reports how late each
// wake-up came (maximum, 99.9th percentile, and how many came later than the
// slack of our default fill target: fill target minus one period).
// On a virtual machine the run also reports the processor time the hypervisor
// took within the 60 s (steal%, and steal_max_ms, the most one processor lost
// within 100 ms): every thread on the road, real-time or not, waits then.

struct SLoadBench
{
    int channels = 2;
    int period = 128;
    jack_client_t* client = nullptr;
    jack_port_t* impulseOut = nullptr;
    jack_port_t* sineOut = nullptr;
    jack_port_t* zitaIn[2] = {nullptr, nullptr};
    jack_port_t* tripIn[2] = {nullptr, nullptr};
    SPath zitaImpulse;
    SPath tripImpulse;
    SBreakCounter zitaSine;
    SBreakCounter tripSine;
    SOurPath ours;      // default fill target
    SOurPath oursEqual; // minimum fill = jacktrip's queue
    SOurPath oursAlone; // default fill target, the server thread reading alone
    std::uint64_t frame = 0;
    std::uint64_t lastImpulse = 0;
    double sinePhase = 0.0;
    std::atomic<bool> measuring = false;
    double lastCycle = 0.0;
    int lateCycles = 0;
    double longestGapMs = 0.0;
    double longestCallbackMs = 0.0;
    // Periods since the last late one, and our underruns within 50 periods after one.
    int sinceLate = 1 << 20;
    int underrunsAfterLate = 0;
    NetworkUnderrunLog::SCycle cycle;
    NetworkUnderrunLog::CLog log;
    std::atomic<int> callbackTid = 0;

    std::vector<std::vector<float>> sendSamples;
    std::vector<DSP::CAudioStream> sendStreams;
    std::unique_ptr<DSP::CAudioStreams> sendView;

    void Detect(SPath& path, const float* samples, jack_nframes_t frames)
    {
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const float magnitude = std::fabs(samples[i]);
            path.loudest = std::max(path.loudest, magnitude);
            if (magnitude > path.peak)
            {
                path.peak = magnitude;
                path.peakFrame = frame + i;
            }
        }
    }

    int Process(jack_nframes_t frames)
    {
        const bool counting = measuring.load();
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        const double gapMs = (now - lastCycle) * 1000.0;
        const bool late = lastCycle > 0.0 && gapMs > 2.0 * frames / kRate * 1000.0;
        sinceLate = late ? 0 : std::min(sinceLate + 1, 1 << 20);
        if (callbackTid.load(std::memory_order_relaxed) == 0)
            callbackTid.store(static_cast<int>(gettid()));
        {
            jack_nframes_t cycleFrames = 0;
            jack_time_t cycleStart = 0;
            jack_time_t nextStart = 0;
            float periodUs = 0.0f;
            const bool timed = jack_get_cycle_times(client, &cycleFrames, &cycleStart, &nextStart, &periodUs) == 0;
            // jack_time_t is unsigned: a cycle start a little after the clock reads
            // now must give a small negative delay, not 2^64.
            cycle.entryDelayUs =
                timed ? static_cast<double>(static_cast<std::int64_t>(jack_get_time() - cycleStart)) : -1.0;
            cycle.gapMs = lastCycle > 0.0 ? gapMs : 0.0;
            cycle.burstPosition = lastCycle > 0.0 && gapMs < 0.5 * frames / kRate * 1000.0
                                      ? cycle.burstPosition + 1
                                      : 0;
            if (late)
                cycle.lateGapMs = gapMs;
            cycle.sinceLate = sinceLate;
        }
        if (counting && lastCycle > 0.0)
        {
            lateCycles += late ? 1 : 0;
            longestGapMs = std::max(longestGapMs, gapMs);
        }
        lastCycle = now;
        const int underrunsBefore = ours.underruns;

        auto* impulse = static_cast<float*>(jack_port_get_buffer(impulseOut, frames));
        auto* sine = static_cast<float*>(jack_port_get_buffer(sineOut, frames));
        std::memset(impulse, 0, frames * sizeof(float));
        if (frame % kImpulseEvery < frames)
        {
            for (SPath* path : {&ours.impulse, &oursEqual.impulse, &oursAlone.impulse, &zitaImpulse, &tripImpulse})
                path->EndPeriod(lastImpulse, counting && frame > 0);
            impulse[0] = 1.0f;
            lastImpulse = frame;
        }
        const double step = 2.0 * M_PI * kSineHz / kRate;
        for (jack_nframes_t i = 0; i < frames; ++i)
            sine[i] = 0.5f * static_cast<float>(std::sin(sinePhase + step * i));
        sinePhase = std::fmod(sinePhase + step * frames, 2.0 * M_PI);

        std::memcpy(sendSamples[0].data(), impulse, frames * sizeof(float));
        std::memcpy(sendSamples[1].data(), sine, frames * sizeof(float));
        for (std::size_t c = 0; c < sendStreams.size(); ++c)
            sendStreams[c].Set(sendSamples[c].data(), 0, static_cast<int>(frames), 1, false);
        // Our paths take turns at going first, so none is favoured by waking its
        // send thread earlier in the cycle.
        SOurPath* const paths[3] = {&ours, &oursEqual, &oursAlone};
        const std::size_t turn = static_cast<std::size_t>(frame / frames % 3);
        for (std::size_t i = 0; i < 3; ++i)
        {
            SOurPath* path = paths[(turn + i) % 3];
            const long long cpuBefore = ThreadCpuNs();
            path->Process(*sendView, static_cast<int>(frames), counting, cycle, log);
            path->callbackCpuNs.fetch_add(ThreadCpuNs() - cpuBefore, std::memory_order_relaxed);
            Detect(path->impulse, path->readSamples[0].data(), frames);
            path->sine.Block(path->readSamples[1].data(), static_cast<int>(frames), counting);
        }
        Detect(zitaImpulse, static_cast<float*>(jack_port_get_buffer(zitaIn[0], frames)), frames);
        zitaSine.Block(static_cast<float*>(jack_port_get_buffer(zitaIn[1], frames)), static_cast<int>(frames),
                       counting);
        Detect(tripImpulse, static_cast<float*>(jack_port_get_buffer(tripIn[0], frames)), frames);
        tripSine.Block(static_cast<float*>(jack_port_get_buffer(tripIn[1], frames)), static_cast<int>(frames),
                       counting);
        if (ours.underruns != underrunsBefore && sinceLate < 50)
            ++underrunsAfterLate;
        if (counting)
        {
            const double end =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            longestCallbackMs = std::max(longestCallbackMs, (end - now) * 1000.0);
        }
        frame += frames;
        return 0;
    }
};

int LoadProcessCallback(jack_nframes_t frames, void* argument)
{
    return static_cast<SLoadBench*>(argument)->Process(frames);
}

std::vector<std::string> FindPorts(jack_client_t* client, const char* prefix, unsigned long flags)
{
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, prefix, nullptr, flags);
    for (int i = 0; ports != nullptr && ports[i] != nullptr; ++i)
        names.emplace_back(ports[i]);
    jack_free(ports);
    return names;
}

bool Connect(jack_client_t* client, const std::string& from, const std::string& to)
{
    // A peer registers its ports before it activates; until then a connection is refused.
    for (int i = 0; i < 250; ++i)
    {
        if (jack_connect(client, from.c_str(), to.c_str()) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "connect %s -> %s failed\n", from.c_str(), to.c_str());
    return false;
}

void SteadinessUnderLoad(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const int period = static_cast<int>(state.range(1));
    const std::string server = "orvel-netload-bench-" + std::to_string(getpid());
    Orvel::Tests::SJackServerSettings settings;
    settings.frames = period;
    settings.realtime = true;
    settings.cycleMicroseconds = period * 1000000 / 48000;
    Orvel::Tests::CPrivateJackServer jackd(server, settings);
    jackd.Start(std::chrono::seconds(15));
    SLoadBench bench;
    bench.channels = channels;
    bench.period = period;
    jack_status_t status{};
    for (int i = 0; i < 250 && bench.client == nullptr; ++i)
    {
        bench.client =
            jack_client_open("orvel-netload", static_cast<jack_options_t>(JackServerName | JackNoStartServer),
                             &status, server.c_str());
        if (bench.client == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (bench.client == nullptr)
    {
        jackd.Kill(SIGTERM);
        state.SkipWithError("the JACK dummy server did not start");
        return;
    }

    const std::string count = std::to_string(channels);
    const int udpPort = 40000 + (getpid() + 17 * channels + period) % 10000;
    const std::string zitaPort = std::to_string(udpPort);
    const pid_t zitaOut = Spawn({"zita-n2j", "--jserv", server, "--jname", "zn2j", "--chan", "1-" + count,
                                 "--buff", std::to_string(kZitaBufferMs), "127.0.0.1", zitaPort});
    const pid_t zitaIn = Spawn({"zita-j2n", "--jserv", server, "--jname", "zj2n", "--chan", count, "--float",
                                "127.0.0.1", zitaPort});
    const std::string tripServerPort = std::to_string(udpPort + 100);
    const std::string tripClientPort = std::to_string(udpPort + 200);
    const std::string queue = std::to_string(kTripQueue);
    const pid_t tripServer =
        Spawn({"jacktrip", "-s", "-n", count, "-q", queue, "-b", "16", "-D", "-J", "jts", "-B", tripServerPort,
               "-P", tripClientPort, "-U", std::to_string(udpPort + 300)});
    const pid_t tripClient = Spawn({"jacktrip", "-c", "127.0.0.1", "-n", count, "-q", queue, "-b", "16", "-D",
                                    "-J", "jtc", "-B", tripClientPort, "-P", tripServerPort});

    bench.ours.road.writes.longGapMs = 2.0 * period / kRate * 1000.0;
    bench.oursEqual.road.writes.longGapMs = 2.0 * period / kRate * 1000.0;
    bench.oursAlone.road.writes.longGapMs = 2.0 * period / kRate * 1000.0;
    bench.ours.Open(channels, period, 0);
    bench.oursEqual.index = 1;
    bench.oursEqual.Open(channels, period, kTripQueue * period);
    bench.oursAlone.index = 2;
    bench.oursAlone.Open(channels, period, 0, false);
    bench.sendSamples.assign(static_cast<std::size_t>(channels), std::vector<float>(period, 0.0f));
    bench.sendStreams = std::vector<DSP::CAudioStream>(static_cast<std::size_t>(channels));
    bench.sendView = std::make_unique<DSP::CAudioStreams>(channels, bench.sendStreams.data(), false);

    bench.impulseOut = jack_port_register(bench.client, "impulse", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    bench.sineOut = jack_port_register(bench.client, "sine", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    for (int c = 0; c < 2; ++c)
    {
        const std::string suffix = std::to_string(c + 1);
        bench.zitaIn[c] = jack_port_register(bench.client, ("from_zita_" + suffix).c_str(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        bench.tripIn[c] = jack_port_register(bench.client, ("from_jacktrip_" + suffix).c_str(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback(bench.client, LoadProcessCallback, &bench);
    jack_activate(bench.client);

    const std::string self = jack_get_client_name(bench.client);
    bool zitaConnected = WaitForPort(bench.client, "zj2n:", JackPortIsInput) &&
                         WaitForPort(bench.client, "zn2j:", JackPortIsOutput);
    // jacktrip makes its JACK ports anew once its peer answers: connect after that.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    bool tripConnected = WaitForPort(bench.client, "jtc:send", JackPortIsInput) &&
                         WaitForPort(bench.client, "jts:receive", JackPortIsOutput);
    const std::string sources[2] = {self + ":impulse", self + ":sine"};
    if (zitaConnected)
    {
        const std::vector<std::string> in = FindPorts(bench.client, "zj2n:", JackPortIsInput);
        const std::vector<std::string> out = FindPorts(bench.client, "zn2j:", JackPortIsOutput);
        for (int c = 0; c < 2 && zitaConnected; ++c)
            zitaConnected = c < static_cast<int>(in.size()) && c < static_cast<int>(out.size()) &&
                            Connect(bench.client, sources[c], in[c]) &&
                            Connect(bench.client, out[c], self + ":from_zita_" + std::to_string(c + 1));
    }
    if (tripConnected)
    {
        const std::vector<std::string> in = FindPorts(bench.client, "jtc:send", JackPortIsInput);
        const std::vector<std::string> out = FindPorts(bench.client, "jts:receive", JackPortIsOutput);
        for (int c = 0; c < 2 && tripConnected; ++c)
            tripConnected = c < static_cast<int>(in.size()) && c < static_cast<int>(out.size()) &&
                            Connect(bench.client, sources[c], in[c]) &&
                            Connect(bench.client, out[c], self + ":from_jacktrip_" + std::to_string(c + 1));
    }

    for (auto _ : state)
    {
        // Three quarters of the cores busy (six of eight) from before the buffers prime until the end.
        const pid_t stress = Spawn({"stress-ng", "--cpu", std::to_string(StressWorkers()), "--timeout", "90s"});
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double ownStart = SelfCpu();
        const double zitaStart = ProcessCpu(zitaIn) + ProcessCpu(zitaOut);
        const double tripStart = ProcessCpu(tripServer) + ProcessCpu(tripClient);
        auto readersCpu = [](const SOurPath& path)
        {
            double cpu = 0.0;
            for (int tid : {path.road.writes.tid.load(), path.road.writes.otherTid.load()})
                cpu += tid != 0 ? NetworkUnderrunLog::ReadThread(tid).cpuSeconds : 0.0;
            return cpu;
        };
        const double oursOwnStart = bench.ours.OwnCpu();
        const double aloneOwnStart = bench.oursAlone.OwnCpu();
        const double readersStart = readersCpu(bench.ours);
        const double aloneReaderStart = readersCpu(bench.oursAlone);
        // The machine's wake-up latency at the receiver's priority, one wake-up per period.
        const int priority =
            NetworkUnderrunLog::ReadThread(bench.ours.road.writes.tid.load()).priority;
        const std::string histogram = "/tmp/orvel-netload-wakeups-" + std::to_string(getpid()) + ".txt";
        const pid_t cyclictest =
            Spawn({"cyclictest", "--default-system", "-q", "-m", "-t", "1", "-p", std::to_string(priority), "-i",
                   std::to_string(period * 1000000 / 48000), "-D", "60", "-h", "200000",
                   "--histfile=" + histogram});
        const auto start = std::chrono::steady_clock::now();
        for (SOurPath* path : {&bench.ours, &bench.oursEqual, &bench.oursAlone})
        {
            path->receiver->GetChannel()->ResetDropoutCount();
            path->road.writes.gapCount.store(0);
        }
        std::vector<int> standbyTids;
        for (SOurPath* path : {&bench.ours, &bench.oursEqual, &bench.oursAlone})
            standbyTids.push_back(path->road.writes.otherTid.load());
        bench.log.SetThreads(bench.callbackTid.load(),
                             {bench.ours.road.writes.tid.load(), bench.oursEqual.road.writes.tid.load(),
                              bench.oursAlone.road.writes.tid.load()},
                             {bench.ours.receiver->GetBoundPort(), bench.oursEqual.receiver->GetBoundPort(),
                              bench.oursAlone.receiver->GetBoundPort()},
                             standbyTids);
        bench.log.StartMonitor();
        Orvel::Bench::CStealWatch steal;
        steal.Start();
        bench.measuring.store(true);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        bench.measuring.store(false);
        steal.Stop();
        const double oursOwnCpu = bench.ours.OwnCpu() - oursOwnStart;
        const double aloneOwnCpu = bench.oursAlone.OwnCpu() - aloneOwnStart;
        const double readersCpuUsed = readersCpu(bench.ours) - readersStart;
        const double aloneReaderCpuUsed = readersCpu(bench.oursAlone) - aloneReaderStart;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double ownCpu = SelfCpu() - ownStart;
        const double zitaCpu = ProcessCpu(zitaIn) + ProcessCpu(zitaOut) - zitaStart;
        const double tripCpu = ProcessCpu(tripServer) + ProcessCpu(tripClient) - tripStart;
        StopProcess(stress);
        bench.log.StopMonitor();
        WaitForExit(cyclictest, std::chrono::seconds(5));
        const SWakeupLatency wakeups = ReadWakeupHistogram(histogram);
        std::remove(histogram.c_str());
        std::fprintf(stderr,
                     "== %d channels, %d frames: underruns (path 0 default fill target, 1 q4, 2 default fill"
                     " target with the server thread alone)\n",
                     channels, period);
        const auto classes = bench.log.Summarise(0, bench.ours.road, period / kRate * 1000.0, stderr);
        bench.log.Summarise(1, bench.oursEqual.road, period / kRate * 1000.0, stderr);
        bench.log.Summarise(2, bench.oursAlone.road, period / kRate * 1000.0, stderr);
        bench.log.PrintThreads(stderr);
        int inBurst = 0;
        for (const auto& [kind, n] : classes)
            inBurst += kind.rfind("catch-up burst", 0) == 0 ? n : 0;

        const double block = period / kRate * 1000.0;
        const double perChannel = 100.0 / (seconds * channels);
        auto ms = [&](const SPath& path, bool connected)
        { return connected && path.detections > 0 ? path.MeanMs() + block : -1.0; };
        state.SetIterationTime(seconds);
        state.counters["ours_dropouts"] = bench.ours.receiver->GetChannel()->GetDropoutCount();
        state.counters["ours_breaks"] = bench.ours.sine.breaks;
        state.counters["ours_underruns"] = bench.ours.underruns;
        state.counters["ours_overflows"] = bench.ours.overflows;
        state.counters["ours_fill_target"] = bench.ours.MeanFillTarget();
        state.counters["ours_ms"] = ms(bench.ours.impulse, true);
        state.counters["ours_q4_dropouts"] = bench.oursEqual.receiver->GetChannel()->GetDropoutCount();
        state.counters["ours_q4_breaks"] = bench.oursEqual.sine.breaks;
        state.counters["ours_q4_ms"] = ms(bench.oursEqual.impulse, true);
        state.counters["ours_alone_dropouts"] = bench.oursAlone.receiver->GetChannel()->GetDropoutCount();
        state.counters["ours_alone_breaks"] = bench.oursAlone.sine.breaks;
        state.counters["ours_alone_fill_target"] = bench.oursAlone.MeanFillTarget();
        state.counters["ours_alone_ms"] = ms(bench.oursAlone.impulse, true);
        state.counters["ours_standby_served"] =
            static_cast<double>(bench.ours.receiver->GetStandbyServedCount());
        // This process over our three paths; and the receive threads alone of the
        // default path (both readers) and of the path whose server thread reads alone.
        state.counters["ours_cpu_pct_per_ch"] = ownCpu * perChannel / 3.0;
        // Like the peers' figures, both ends of one path: its send work in the JACK
        // callback, its send pool's threads, the server's listener and readers.
        state.counters["ours_path_cpu_pct_per_ch"] = oursOwnCpu * perChannel;
        state.counters["ours_alone_path_cpu_pct_per_ch"] = aloneOwnCpu * perChannel;
        state.counters["ours_readers_cpu_pct_per_ch"] = readersCpuUsed * perChannel;
        state.counters["ours_alone_reader_cpu_pct_per_ch"] = aloneReaderCpuUsed * perChannel;
        const double slackUs = (bench.ours.MeanFillTarget() - period) / kRate * 1e6;
        state.counters["wakeup_priority"] = priority;
        state.counters["wakeups"] = static_cast<double>(wakeups.total);
        state.counters["wakeup_max_ms"] = wakeups.maxUs / 1000.0;
        state.counters["wakeup_p999_ms"] = wakeups.PercentileUs(0.999) / 1000.0;
        state.counters["wakeups_later_than_slack"] = static_cast<double>(wakeups.CountLaterThan(slackUs));
        state.counters["wakeups_later_than_q4_slack"] =
            static_cast<double>(wakeups.CountLaterThan((kTripQueue - 1) * period / kRate * 1e6));
        state.counters["jacktrip_breaks"] = tripConnected ? bench.tripSine.breaks : -1;
        state.counters["jacktrip_ms"] = ms(bench.tripImpulse, tripConnected);
        state.counters["jacktrip_cpu_pct_per_ch"] = tripCpu * perChannel;
        state.counters["zita_breaks"] = zitaConnected ? bench.zitaSine.breaks : -1;
        state.counters["zita_ms"] = ms(bench.zitaImpulse, zitaConnected);
        state.counters["zita_cpu_pct_per_ch"] = zitaCpu * perChannel;
        steal.Report(state);
        // The median steal on a processor of the road's threads in the 200 ms before
        // an underrun of the default path, and in windows taken once a second.
        state.counters["underrun_road_steal_ms"] = bench.log.MedianUnderrunRoadStealMs(0);
        state.counters["window_road_steal_ms"] = bench.log.MedianWindowRoadStealMs();
        state.counters["late_cycles"] = bench.lateCycles;
        state.counters["longest_cycle_gap_ms"] = bench.longestGapMs;
        state.counters["longest_callback_ms"] = bench.longestCallbackMs;
        state.counters["ours_underruns_after_late"] = bench.underrunsAfterLate;
        state.counters["ours_underruns_in_burst"] = inBurst;
        state.counters["ours_send_dropped"] = static_cast<double>(bench.ours.filter->GetDroppedSamples());
    }

    jack_deactivate(bench.client);
    jack_client_close(bench.client);
    for (pid_t pid : {tripClient, tripServer, zitaIn, zitaOut})
        StopProcess(pid);
    for (SOurPath* path : {&bench.ours, &bench.oursEqual, &bench.oursAlone})
        path->receiver->Stop();
    jackd.Kill(SIGTERM);
}

BENCHMARK(SteadinessUnderLoad)
    ->ArgsProduct({{2, 32}, {128, 256}})
    ->ArgNames({"channels", "frames"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
