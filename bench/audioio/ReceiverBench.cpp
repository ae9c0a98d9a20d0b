// The network receiver's block path: one block of 32 channels x 256 frames
// through the receive filter (channel read, fill and drift measurement,
// statistics), timed around the filter's Process alone while a producer fills
// the channel between blocks, beside the same frames copied with memcpy; and
// the time the drift compensation needs to settle on a sender whose clock
// runs fast or slow, counted in simulated seconds of audio (a simulated clock
// drives the sender, so the run takes no real minutes).
//
// zita-n2j beside it: zita-j2n on a JACK dummy server whose clock runs 100 ppm
// fast (both under faketime's speed factor, since two dummy servers are
// otherwise paced by the same system clock and the dummy driver's wait option
// does not change its rate) streams to zita-n2j on a second dummy server for
// 120 s of real time; zita-n2j prints its resampling ratio four times a second.

#include "tests/common/PrivateJackServer.h"
#include "tests/products/tidewell/SimulatedClockServer.h"
#include "tests/products/tidewell/TidewellTestSupport.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace Orvel::Tidewell::Testing;
using F = Orvel::Audio::DSP::Filters::CNetworkServerFilter;

constexpr int kChannels = 32;
constexpr int kFrames = 256;

void ReceiveBlock(benchmark::State& state)
{
    TReceiver<CSimulatedClockReceiver> rx(kChannels, kFrames);
    rx.Param(F::kBuffer, 1024.0).Param(F::kDriftComp, 1.0);
    rx.Listen(F::kScopeLocalMachine, 39399);
    if (!rx.WaitActive() || rx.filter->GetSimulatedServer() == nullptr)
    {
        state.SkipWithError("the receiver did not start");
        return;
    }
    CSimulatedClockServer& server = *rx.filter->GetSimulatedServer();
    for (int b = 0; b < 16; ++b)
    {
        server.Produce(kFrames, 0.0);
        rx.Process();
    }
    for (auto _ : state)
    {
        server.Produce(kFrames, 0.0);
        const auto start = std::chrono::steady_clock::now();
        rx.Process();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["dropouts"] = rx.Output(F::kDropOuts);
}
BENCHMARK(ReceiveBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same samples copied in and out with memcpy, for scale.
void CopyBlock(benchmark::State& state)
{
    std::vector<std::vector<float>> in(kChannels, std::vector<float>(kFrames, 0.25f));
    std::vector<std::vector<float>> ring(kChannels, std::vector<float>(kFrames));
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(kFrames));
    for (auto _ : state)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            std::memcpy(ring[c].data(), in[c].data(), kFrames * sizeof(float));
            std::memcpy(out[c].data(), ring[c].data(), kFrames * sizeof(float));
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyBlock)->Unit(benchmark::kMicrosecond);

// Seconds (of the ratio's once-a-second samples) until every later sample
// stays within `window` of `final`; -1 when it never does.
double SettleSeconds(const std::vector<double>& ratios, double final, double window)
{
    for (std::size_t i = 0; i < ratios.size(); ++i)
    {
        bool inside = true;
        for (std::size_t j = i; j < ratios.size() && inside; ++j)
            inside = std::abs(ratios[j] - final) < window;
        if (inside)
            return static_cast<double>(i);
    }
    return -1.0;
}

// The receiver's compensating ratio once per simulated second over `seconds`,
// the sender running `ppm` fast.
std::vector<double> ReceiverRatios(double ppm, double seconds)
{
    TReceiver<CSimulatedClockReceiver> rx(2, kFrames);
    rx.Param(F::kBuffer, 2048.0).Param(F::kDriftComp, 1.0);
    rx.Listen(F::kScopeLocalMachine, 39398);
    std::vector<double> ratios;
    if (!rx.WaitActive() || rx.filter->GetSimulatedServer() == nullptr)
        return ratios;
    CSimulatedClockServer& server = *rx.filter->GetSimulatedServer();
    const int perSecond = 48000 / kFrames;
    for (int b = 0; b < static_cast<int>(seconds) * perSecond; ++b)
    {
        server.Produce(kFrames, ppm);
        rx.Process();
        if ((b + 1) % perSecond == 0)
            ratios.push_back(server.GetDriftRatio());
    }
    return ratios;
}

// Simulated seconds until the compensating ratio stays within 5 ppm of the
// sender's offset (1 / (1 + ppm)).
void DriftSettleTime(benchmark::State& state)
{
    const double ppm = static_cast<double>(state.range(0));
    double settled = -1.0;
    for (auto _ : state)
        settled = SettleSeconds(ReceiverRatios(ppm, 300.0), 1.0 / (1.0 + ppm * 1e-6), 5e-6);
    state.counters["settle_s"] = settled;
}
BENCHMARK(DriftSettleTime)->Arg(100)->Arg(-100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

// A UDP port that nothing holds now (the system's pick for port 0).
int FreeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 39557;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// zita-n2j's ratio (output over input rate, as the receiver's) against the
// seconds since it started receiving, as it prints them with --info.
std::vector<std::pair<double, double>> ZitaRatios(double ppm, int seconds)
{
    std::vector<std::pair<double, double>> ratios;
    // libfaketime preloaded into the processes themselves (not through the
    // faketime wrapper, which would leave them behind when timeout ends it).
    const std::string speed =
        "LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME=\"+0 x" +
        std::to_string(1.0 + ppm * 1e-6) + "\" ";
    // Names and a port of this run's own, so that another bench never meets them.
    const std::string tag = std::to_string(getpid());
    const std::string sender = "orvelzitaA" + tag, receiver = "orvelzitaB" + tag;
    const std::string port = std::to_string(FreeUdpPort());
    Orvel::Tests::SJackServerSettings fast;
    fast.realtime = true;
    fast.environment = {"LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                        "FAKETIME=+0 x" + std::to_string(1.0 + ppm * 1e-6)};
    Orvel::Tests::SJackServerSettings plain;
    plain.realtime = true;
    Orvel::Tests::CPrivateJackServer senderServer(sender, fast);
    Orvel::Tests::CPrivateJackServer receiverServer(receiver, plain);
    if (!senderServer.Start(std::chrono::seconds(15)) || !receiverServer.Start(std::chrono::seconds(15)))
        return ratios;
    [[maybe_unused]] int rc = 0;
    rc = std::system(("timeout -k 2 " + std::to_string(seconds + 5) + " env " + speed + "zita-j2n --jserv " +
                      sender + " 127.0.0.1 " + port + " >/dev/null 2>&1 &")
                         .c_str());
    FILE* n2j = popen(("timeout -k 2 " + std::to_string(seconds) + " stdbuf -oL zita-n2j --jserv " + receiver +
                       " --info 127.0.0.1 " + port + " 2>&1")
                          .c_str(),
                      "r");
    if (n2j == nullptr)
        return ratios;
    char line[256];
    std::chrono::steady_clock::time_point start;
    bool receiving = false;
    while (std::fgets(line, sizeof line, n2j) != nullptr)
    {
        if (std::strstr(line, "Receiving") != nullptr)
        {
            receiving = true;
            start = std::chrono::steady_clock::now();
            ratios.clear(); // a restart begins the measurement anew
            continue;
        }
        int count = 0;
        double delay = 0.0, ratio = 0.0;
        if (receiving && std::sscanf(line, "%d %lf %lf", &count, &delay, &ratio) == 3)
            ratios.emplace_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ratio);
    }
    pclose(n2j);
    // zita-j2n ends with its time-out; the servers with their objects.
    std::this_thread::sleep_for(std::chrono::seconds(9));
    return ratios;
}

// zita-n2j's settle time on a sender 100 ppm fast (seconds after it started
// receiving until every later ratio stays within 5 or 10 ppm of 1 / (1 + 100
// ppm)), beside the receiver's on the same offset of its simulated clock.
void ZitaN2jBeside(benchmark::State& state)
{
    if (std::system("{ command -v zita-n2j && command -v zita-j2n && command -v jackd && test -e "
                    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1; } "
                    ">/dev/null 2>&1") != 0)
    {
        state.SkipWithError("zita-njbridge, jackd or faketime is not installed");
        return;
    }
    const double ppm = 100.0;
    const double wanted = 1.0 / (1.0 + ppm * 1e-6);
    std::vector<std::pair<double, double>> zita;
    for (auto _ : state)
        zita = ZitaRatios(ppm, 120);
    if (zita.size() < 20)
    {
        state.SkipWithError("zita-n2j reported too few ratios");
        return;
    }
    // Seconds after which every later ratio stays within the window of the wanted one.
    const auto zitaSettle = [&](double window)
    {
        for (std::size_t i = 0; i < zita.size(); ++i)
        {
            bool inside = true;
            for (std::size_t j = i; j < zita.size() && inside; ++j)
                inside = std::abs(zita[j].second - wanted) < window;
            if (inside)
                return zita[i].first;
        }
        return -1.0;
    };
    double final = 0.0;
    for (std::size_t i = zita.size() - 20; i < zita.size(); ++i)
        final += zita[i].second / 20.0;
    const std::vector<double> ours = ReceiverRatios(ppm, 300.0);
    state.counters["zita_final_ppm"] = (1.0 / final - 1.0) * 1e6;
    state.counters["zita_settle_5ppm_s"] = zitaSettle(5e-6);
    state.counters["zita_settle_10ppm_s"] = zitaSettle(10e-6);
    state.counters["receiver_settle_5ppm_s"] = SettleSeconds(ours, wanted, 5e-6);
    state.counters["receiver_settle_10ppm_s"] = SettleSeconds(ours, wanted, 10e-6);
}
BENCHMARK(ZitaN2jBeside)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
