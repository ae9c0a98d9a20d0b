// Stereo convolution with responses of 0.5 s, 2 s and 10 s at blocks of 64,
// 256 and 1024 samples (48 kHz): CPU time per second of audio (all threads of
// the process, so the tail stages on the DSP pool count) and the worst block
// against its deadline, beside zita-convolver (its Convproc, in the same
// process, same input) and brutefir (run as a process on a raw file; its
// wall time per second is the difference between a long and a short run, so
// start-up and planning do not count). The worst block is given as wall time
// (preemption by other processes included) and as the calling thread's CPU
// time (excluded); the caller runs SCHED_FIFO where granted, as a host's
// audio thread would. Both peers are asked to wait for their late
// partitions, as the tail stage here is, since the run is faster than real
// time. Also the preparation of a 10 s stereo response beside zita's.
// With ORVEL_BENCH_BLOCKS set in the environment, each side's worst blocks go
// to stderr with their index, CPU time and, for Orvel, the time spent handing
// the tail over to the pool and whether they were tail boundaries, so that a peak
// can be traced to its cause (first blocks, a stage, the hand-off, pieces of
// the tail work the calling thread ran itself).
//
// Beside those, for Orvel: the longest hand-off call (the trigger of the pool
// task, in percent of the deadline), the share of hand-offs that had to wake
// a pool thread with a semaphore post (the others found one watching), and,
// paced, the process's CPU time in the second after the run while the
// convolvers stay registered (the idle pool; percent of one core).
//
// BM_StereoConvolutionPaced runs the same cells as a host does: each block
// starts at its real-time deadline (the calling thread sleeps until then,
// clock_nanosleep on an absolute time), so the helper threads get the time a
// host leaves them; the worst block is again in percent of the deadline, CPU
// time per second of audio as before. The free-running run stays beside it:
// it drives both convolvers faster than real time, so a tail block lasts a
// millisecond or less of wall time there, about a helper thread's wake-up on
// a busy machine.
//
// On a virtual machine each side's run also reports the processor time the
// hypervisor took (steal%, steal_max_ms; zita_ for zita-convolver's run): a
// worst block far above the worst block's CPU time in a run with steal is a
// block whose thread was not running.

#include "audiodata/AudioData.h"
#include "dsp/convolution/BgFFTConvolver.h"
#include "dsp/convolution/ImpulseResponse.h"
#include "dsp/runtime/WorkerThreadsPool.h"

#include "bench/common/BenchSteal.h"
#include "bench/common/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Orvel::Bench::Noise;
using Orvel::Bench::Now;
using Orvel::Bench::ProcessCpuSeconds;
using Orvel::Bench::ThreadCpuSeconds;
using namespace Orvel::Audio;
using namespace Orvel::Audio::DSP::Filters;

constexpr double kRate = 48000.0;
constexpr int kAudioSeconds = 6;

// A decaying stereo response of `seconds`.
std::vector<std::vector<float>> Response(double seconds)
{
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::vector<float>> ir;
    for (unsigned c = 0; c < 2; ++c)
    {
        std::vector<float> x = Noise(n, 17u + c, 0.05f);
        for (std::size_t i = 0; i < n; ++i)
            x[i] *= std::exp(-4.0f * static_cast<float>(i) / static_cast<float>(n));
        ir.push_back(std::move(x));
    }
    return ir;
}

struct CFigures
{
    // Percent of one core per second of stereo audio; worst block in percent of its deadline.
    double cpu = 0.0;
    double worst = 0.0;
    double worstThread = 0.0;
    // Whether the calling thread ran SCHED_FIFO, and how many other threads
    // of the process did at the end (the pool's or the peer's helpers).
    bool realTimeCaller = false;
    int realTimeHelpers = 0;
    // The index of the worst block (wall time).
    int worstBlock = -1;
    // The 99th percentile of the blocks' wall time in percent of the deadline:
    // what a block costs beside the lone stalls of a shared machine, which
    // decide the worst block of either side wherever they fall.
    double p99 = 0.0;
    // Orvel only: the longest hand-off call in percent of the deadline, the
    // hand-offs that posted to wake a pool thread (share), the idle process
    // CPU in percent of one core (paced runs).
    double longestHandOff = 0.0;
    double postsPerHandOff = 0.0;
    double idleCpu = 0.0;
};

// Per block: wall time, the calling thread's CPU time and the wall time spent
// handing the tail over to the pool (seconds), for the diagnosis printed when
// ORVEL_BENCH_BLOCKS is set.
struct CBlockTimes
{
    std::vector<double> wall;
    std::vector<double> thread;
    std::vector<double> handOff;
    // Pieces of the tail work the calling thread ran in the block.
    std::vector<int> piecesHere;
};

enum class EPacing
{
    kFreeRunning,
    kRealTime
};

// Sleeps until `seconds` on the monotonic clock (absolute), as a host's
// audio thread waits for its next period.
void SleepUntil(double seconds)
{
    timespec until{};
    until.tv_sec = static_cast<time_t>(seconds);
    until.tv_nsec = static_cast<long>((seconds - static_cast<double>(until.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
}

double MonotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The convolver with its hand-off to the pool timed: the wall time the
// calling thread spends at a tail boundary triggering the tail run, and
// taking it over or waiting for it, added to *handOff; the hand-off calls
// counted and the longest kept.
class CTimedBgFFTConvolver : public CBgFFTConvolver
{
public:
    CTimedBgFFTConvolver(Orvel::System::CWorkerThreadsPool* pool, double* handOff)
        : CBgFFTConvolver(pool), m_handOff(handOff)
    {
    }

    int GetHandOffCount() const { return m_handOffs; }
    double GetLongestHandOff() const { return m_longestHandOff; }

protected:
    void StartBackgroundProcessing() override
    {
        const double start = Now();
        CBgFFTConvolver::StartBackgroundProcessing();
        const double took = Now() - start;
        *m_handOff += took;
        ++m_handOffs;
        m_longestHandOff = std::max(m_longestHandOff, took);
    }
    void WaitForBackgroundProcessing() override
    {
        const double start = Now();
        CBgFFTConvolver::WaitForBackgroundProcessing();
        *m_handOff += Now() - start;
    }

private:
    double* m_handOff;
    int m_handOffs = 0;
    double m_longestHandOff = 0.0;
};

// The calling thread plays the audio thread of a host, which runs at a
// real-time priority where the system grants it (as JACK's process thread
// does): SCHED_FIFO above the peers' helper threads, for both convolvers.
// Without it the worst block of either one mostly measures when the ordinary
// scheduler happened to preempt the caller on a busy machine.
class CRealTimeCaller
{
public:
    CRealTimeCaller()
    {
        sched_param param{};
        param.sched_priority = 20;
        m_granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    }
    ~CRealTimeCaller()
    {
        const sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    }
    CRealTimeCaller(const CRealTimeCaller&) = delete;
    CRealTimeCaller& operator=(const CRealTimeCaller&) = delete;
    bool Granted() const { return m_granted; }

private:
    bool m_granted = false;
};

// Threads of this process that run SCHED_FIFO now, the calling thread included.
int RealTimeThreads()
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        // The policy is field 41 of the file, the 39th after the name.
        for (int i = 0; i < 39 && fields >> field; ++i)
        {
        }
        count += field == std::to_string(SCHED_FIFO) ? 1 : 0;
    }
    return count;
}

// Runs `process(in, out, block)` over kAudioSeconds of stereo audio block by
// block, back to back or each at its real-time deadline; *handOff (when
// given) is zeroed before each block and read after it, piecesHere() (when
// given) read before and after.
template <class Process>
CFigures Measure(int block, EPacing pacing, Process process, CBlockTimes& times, double* handOff = nullptr,
                 const std::function<int()>& piecesHere = nullptr)
{
    const std::size_t total = static_cast<std::size_t>(kAudioSeconds * kRate);
    const std::vector<float> left = Noise(total, 1u, 0.5f);
    const std::vector<float> right = Noise(total, 2u, 0.5f);
    std::vector<float> outLeft(static_cast<std::size_t>(block));
    std::vector<float> outRight(static_cast<std::size_t>(block));
    const std::size_t blocks = total / static_cast<std::size_t>(block);
    times.wall.assign(blocks, 0.0);
    times.thread.assign(blocks, 0.0);
    times.handOff.assign(blocks, 0.0);
    times.piecesHere.assign(blocks, 0);
    double unused = 0.0;
    double& handOffTime = handOff != nullptr ? *handOff : unused;
    const CRealTimeCaller realTime;
    const double cpuStart = ProcessCpuSeconds();
    const double period = block / kRate;
    // The first deadline a period away, so that the helper threads started
    // at set-up have settled as they would in a host.
    const double firstDeadline = MonotonicSeconds() + period;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        const std::size_t at = b * static_cast<std::size_t>(block);
        handOffTime = 0.0;
        if (pacing == EPacing::kRealTime)
            SleepUntil(firstDeadline + static_cast<double>(b) * period);
        const int piecesBefore = piecesHere ? piecesHere() : 0;
        const double start = Now();
        const double threadStart = ThreadCpuSeconds();
        process(left.data() + at, right.data() + at, outLeft.data(), outRight.data(), block);
        times.wall[b] = Now() - start;
        times.thread[b] = ThreadCpuSeconds() - threadStart;
        times.handOff[b] = handOffTime;
        times.piecesHere[b] = piecesHere ? piecesHere() - piecesBefore : 0;
        benchmark::DoNotOptimize(outLeft.data());
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const int realTimeHelpers = RealTimeThreads() - (realTime.Granted() ? 1 : 0);
    const double deadline = block / kRate;
    const auto worst = std::max_element(times.wall.begin(), times.wall.end());
    const double worstThread = *std::max_element(times.thread.begin(), times.thread.end());
    CFigures figures{
        100.0 * cpu / kAudioSeconds, 100.0 * *worst / deadline, 100.0 * worstThread / deadline,
        realTime.Granted(),          realTimeHelpers,           static_cast<int>(worst - times.wall.begin())};
    std::vector<double> sorted = times.wall;
    const auto rank = static_cast<std::ptrdiff_t>(0.99 * static_cast<double>(sorted.size() - 1));
    std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.end());
    figures.p99 = 100.0 * sorted[static_cast<std::size_t>(rank)] / deadline;
    return figures;
}

// Prints the worst blocks of one side (percent of the deadline) with what the
// block did: for Orvel whether it was a tail boundary (`tail` in samples; 0: no
// tail stage), and the worst block after the first tenth of a second.
void PrintWorstBlocks(const char* side, const CBlockTimes& times, int block, int tail)
{
    std::vector<std::size_t> order(times.wall.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::size_t shown = std::min<std::size_t>(6, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [&](std::size_t a, std::size_t b) { return times.wall[a] > times.wall[b]; });
    const double percent = 100.0 / (block / kRate);
    const auto warm = static_cast<std::ptrdiff_t>(
        std::min(times.wall.size(), static_cast<std::size_t>(kRate / 10 / block)));
    const double steady = warm < static_cast<std::ptrdiff_t>(times.wall.size())
                              ? *std::max_element(times.wall.begin() + warm, times.wall.end())
                              : 0.0;
    std::fprintf(stderr,
                 "  %-5s worst after 0.1 s %.1f%%; worst blocks (index wall%% cpu%% handoff%% tail-boundary "
                 "pieces-here):",
                 side,
                 steady * percent);
    for (std::size_t k = 0; k < shown; ++k)
    {
        const std::size_t i = order[k];
        const long long end = static_cast<long long>(i + 1) * block;
        std::fprintf(stderr, " [%zu %.1f %.1f %.1f %s %d]", i, times.wall[i] * percent,
                     times.thread[i] * percent, times.handOff[i] * percent,
                     tail > 0 && end % tail == 0 ? "T" : "-", times.piecesHere[i]);
    }
    int pieces = 0;
    for (int n : times.piecesHere)
        pieces += n;
    std::fprintf(stderr, "; tail pieces run by the caller: %d\n", pieces);
}

bool PrintBlocks()
{
    return std::getenv("ORVEL_BENCH_BLOCKS") != nullptr;
}

CFigures MeasureOrvel(const std::vector<std::vector<float>>& ir, int block, EPacing pacing)
{
    double handOff = 0.0;
    std::vector<std::unique_ptr<CTimedBgFFTConvolver>> convolvers;
    for (const std::vector<float>& channel : ir)
    {
        const CPartitionPlan plan = PlanPartitions(block, static_cast<int>(channel.size()));
        auto convolver = std::make_unique<CTimedBgFFTConvolver>(
            plan.background ? &Orvel::System::GetDSPWorkerThreadsPool() : nullptr, &handOff);
        convolver->Init(plan.headBlock, plan.tailBlock, channel.data(), static_cast<int>(channel.size()), 1);
        convolvers.push_back(std::move(convolver));
    }
    Orvel::System::CWorkerThreadsPool& pool = Orvel::System::GetDSPWorkerThreadsPool();
    const std::uint64_t postsBefore = pool.GetTriggerPostCount();
    CBlockTimes times;
    CFigures figures = Measure(
        block, pacing,
        [&](const float* l, const float* r, float* ol, float* orr, int n)
        {
            convolvers[0]->Process(l, ol, n);
            convolvers[1]->Process(r, orr, n);
        },
        times, &handOff,
        [&] { return convolvers[0]->GetTailPiecesRunHere() + convolvers[1]->GetTailPiecesRunHere(); });
    if (PrintBlocks())
        PrintWorstBlocks("orvel", times, block, convolvers[0]->GetTailBlockSize());
    int handOffs = 0;
    for (const auto& convolver : convolvers)
    {
        handOffs += convolver->GetHandOffCount();
        figures.longestHandOff =
            std::max(figures.longestHandOff, 100.0 * convolver->GetLongestHandOff() / (block / kRate));
    }
    figures.postsPerHandOff =
        handOffs > 0 ? static_cast<double>(pool.GetTriggerPostCount() - postsBefore) / handOffs : 0.0;
    if (pacing == EPacing::kRealTime)
    {
        const double cpuStart = ProcessCpuSeconds();
        const double wallStart = Now();
        usleep(1000000);
        figures.idleCpu = 100.0 * (ProcessCpuSeconds() - cpuStart) / (Now() - wallStart);
    }
    return figures;
}

CFigures MeasureZita(const std::vector<std::vector<float>>& ir, int block, EPacing pacing)
{
    Convproc zita;
    const auto length = static_cast<uint32_t>(ir[0].size());
    if (zita.configure(2, 2, length, block, block, Convproc::MAXPART, 0.0f) != 0)
        return {-1.0, -1.0, -1.0, false, 0, -1};
    for (uint32_t c = 0; c < 2; ++c)
        zita.impdata_create(c, c, 1, const_cast<float*>(ir[c].data()), 0, static_cast<int32_t>(length));
    // Real-time threads when allowed, as in a host; otherwise ordinary ones.
    if (zita.start_process(10, SCHED_FIFO) != 0 && zita.start_process(0, SCHED_OTHER) != 0)
        return {-1.0, -1.0, -1.0, false, 0, -1};
    CBlockTimes times;
    const CFigures figures = Measure(
        block, pacing,
        [&](const float* l, const float* r, float* ol, float* orr, int n)
        {
            std::copy(l, l + n, zita.inpdata(0));
            std::copy(r, r + n, zita.inpdata(1));
            zita.process(true);
            std::copy(zita.outdata(0), zita.outdata(0) + n, ol);
            std::copy(zita.outdata(1), zita.outdata(1) + n, orr);
        },
        times);
    if (PrintBlocks())
        PrintWorstBlocks("zita", times, block, 0);
    zita.stop_process();
    while (!zita.check_stop())
        usleep(1000);
    zita.cleanup();
    return figures;
}

// Wall seconds of one brutefir run over `seconds` of stereo audio; < 0 on
// failure. Wall time, since brutefir filters in forked processes whose CPU
// time its own usage does not include.
double RunBrutefir(const std::string& folder, int block, int partitions, int seconds)
{
    const std::string config = folder + "/bf" + std::to_string(seconds) + ".conf";
    {
        std::ofstream out(config);
        out << "sampling_rate: 48000;\nfilter_length: " << block << "," << partitions << ";\n"
            << "lock_memory: false;\nshow_progress: false;\n"
            << "convolver_config: \"" << folder << "/wisdom\";\n"
            << "coeff 0 { filename: \"" << folder << "/left.raw\"; format: \"FLOAT_LE\"; };\n"
            << "coeff 1 { filename: \"" << folder << "/right.raw\"; format: \"FLOAT_LE\"; };\n"
            << "input 0, 1 { device: \"file\" { path: \"" << folder << "/in" << seconds
            << ".raw\"; }; sample: \"FLOAT_LE\"; channels: 2; };\n"
            << "output 0, 1 { device: \"file\" { path: \"/dev/null\"; }; sample: \"FLOAT_LE\"; channels: 2; "
               "};\n"
            << "filter 0 { from_inputs: 0; to_outputs: 0; coeff: 0; };\n"
            << "filter 1 { from_inputs: 1; to_outputs: 1; coeff: 1; };\n";
    }
    const double start = Now();
    const pid_t child = fork();
    if (child == 0)
    {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execlp("brutefir", "brutefir", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return Now() - start;
}

void WriteRaw(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

// Percent of a second (wall) per second of stereo audio, or -1 when brutefir does not run.
double MeasureBrutefir(const std::vector<std::vector<float>>& ir, int block)
{
    char folderTemplate[] = "/tmp/orvel-convolver-bench-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr)
        return -1.0;
    const std::string folder = folderTemplate;
    WriteRaw(folder + "/left.raw", ir[0]);
    WriteRaw(folder + "/right.raw", ir[1]);
    const int longSeconds = kAudioSeconds + 1;
    for (int seconds : {1, longSeconds})
        WriteRaw(folder + "/in" + std::to_string(seconds) + ".raw",
                 Noise(static_cast<std::size_t>(2 * seconds * kRate), 3u, 0.5f));
    const int partitions = static_cast<int>((ir[0].size() + static_cast<std::size_t>(block) - 1) / block);
    // A first run plans (and stores its FFTW wisdom); only the later ones count.
    RunBrutefir(folder, block, partitions, 1);
    const double shortRun = RunBrutefir(folder, block, partitions, 1);
    const double longRun = RunBrutefir(folder, block, partitions, longSeconds);
    std::system(("rm -rf '" + folder + "'").c_str());
    if (shortRun < 0.0 || longRun < 0.0)
        return -1.0;
    return 100.0 * (longRun - shortRun) / (longSeconds - 1);
}

void BM_StereoConvolution(benchmark::State& state)
{
    const double irSeconds = static_cast<double>(state.range(0)) / 10.0;
    const int block = static_cast<int>(state.range(1));
    if (PrintBlocks())
        std::fprintf(stderr, "%.1f s response, %d frames:\n", irSeconds, block);
    const std::vector<std::vector<float>> ir = Response(irSeconds);
    CFigures orvel;
    CFigures zita;
    Orvel::Bench::CStealWatch orvelSteal;
    Orvel::Bench::CStealWatch zitaSteal;
    double brutefir = -1.0;
    for (auto _ : state)
    {
        orvelSteal.Start();
        orvel = MeasureOrvel(ir, block, EPacing::kFreeRunning);
        orvelSteal.Stop();
        zitaSteal.Start();
        zita = MeasureZita(ir, block, EPacing::kFreeRunning);
        zitaSteal.Stop();
        brutefir = MeasureBrutefir(ir, block);
    }
    state.counters["cpu%"] = orvel.cpu;
    state.counters["zita_cpu%"] = zita.cpu;
    state.counters["brutefir_wall%"] = brutefir;
    state.counters["cpu_vs_zita"] = zita.cpu > 0.0 ? orvel.cpu / zita.cpu : -1.0;
    state.counters["worst%"] = orvel.worst;
    state.counters["zita_worst%"] = zita.worst;
    state.counters["p99%"] = orvel.p99;
    state.counters["zita_p99%"] = zita.p99;
    state.counters["worst_cpu%"] = orvel.worstThread;
    state.counters["zita_worst_cpu%"] = zita.worstThread;
    state.counters["worst_block"] = orvel.worstBlock;
    state.counters["zita_worst_block"] = zita.worstBlock;
    state.counters["rt_caller"] = orvel.realTimeCaller && zita.realTimeCaller ? 1 : 0;
    state.counters["rt_pool_threads"] = orvel.realTimeHelpers;
    state.counters["zita_rt_threads"] = zita.realTimeHelpers;
    state.counters["handoff_max%"] = orvel.longestHandOff;
    state.counters["posts_per_handoff"] = orvel.postsPerHandOff;
    orvelSteal.Report(state);
    zitaSteal.Report(state, "zita_");
}
BENCHMARK(BM_StereoConvolution)
    ->ArgsProduct({{5, 20, 100}, {64, 256, 1024}})
    ->ArgNames({"ir_ds", "block"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The same cells, each block at its real-time deadline (6 s of audio per side
// and cell and a second of the idle pool: about two minutes for the nine cells).
void BM_StereoConvolutionPaced(benchmark::State& state)
{
    const double irSeconds = static_cast<double>(state.range(0)) / 10.0;
    const int block = static_cast<int>(state.range(1));
    if (PrintBlocks())
        std::fprintf(stderr, "paced: %.1f s response, %d frames:\n", irSeconds, block);
    const std::vector<std::vector<float>> ir = Response(irSeconds);
    CFigures orvel;
    CFigures zita;
    Orvel::Bench::CStealWatch orvelSteal;
    Orvel::Bench::CStealWatch zitaSteal;
    for (auto _ : state)
    {
        orvelSteal.Start();
        orvel = MeasureOrvel(ir, block, EPacing::kRealTime);
        orvelSteal.Stop();
        zitaSteal.Start();
        zita = MeasureZita(ir, block, EPacing::kRealTime);
        zitaSteal.Stop();
    }
    state.counters["cpu%"] = orvel.cpu;
    state.counters["zita_cpu%"] = zita.cpu;
    state.counters["worst%"] = orvel.worst;
    state.counters["zita_worst%"] = zita.worst;
    state.counters["p99%"] = orvel.p99;
    state.counters["zita_p99%"] = zita.p99;
    state.counters["worst_cpu%"] = orvel.worstThread;
    state.counters["zita_worst_cpu%"] = zita.worstThread;
    state.counters["worst_block"] = orvel.worstBlock;
    state.counters["zita_worst_block"] = zita.worstBlock;
    state.counters["rt_caller"] = orvel.realTimeCaller && zita.realTimeCaller ? 1 : 0;
    state.counters["rt_pool_threads"] = orvel.realTimeHelpers;
    state.counters["zita_rt_threads"] = zita.realTimeHelpers;
    state.counters["handoff_max%"] = orvel.longestHandOff;
    state.counters["posts_per_handoff"] = orvel.postsPerHandOff;
    orvelSteal.Report(state);
    zitaSteal.Report(state, "zita_");
    state.counters["idle_cpu%"] = orvel.idleCpu;
}
BENCHMARK(BM_StereoConvolutionPaced)
    ->ArgsProduct({{5, 20, 100}, {64, 256, 1024}})
    ->ArgNames({"ir_ds", "block"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Preparing a 10 s stereo response (energy normalisation and gain, so a copy
// is edited) and partitioning it for 256-sample blocks; zita's loading of the
// same response beside it.
void BM_PrepareTenSeconds(benchmark::State& state)
{
    const std::vector<std::vector<float>> ir = Response(10.0);
    const int n = static_cast<int>(ir[0].size());
    CAudioData data(2, kRate, static_cast<std::uint64_t>(n));
    for (int c = 0; c < 2; ++c)
    {
        data.GetStream(c).Allocate(static_cast<std::size_t>(n), 0, n, 1);
        std::copy(ir[static_cast<std::size_t>(c)].begin(), ir[static_cast<std::size_t>(c)].end(),
                  data.GetStream(c).GetBuffer());
    }
    CIRSettings settings;
    settings.normalization = EIRNormalization::Energy;
    settings.gain = 0.5f;
    settings.fadeOut = 0.1;
    double orvelSeconds = 0.0;
    double zitaSeconds = 0.0;
    for (auto _ : state)
    {
        double start = Now();
        CPreparedIR prepared;
        PrepareImpulseResponse(data, settings, kRate, prepared);
        std::vector<std::unique_ptr<CBgFFTConvolver>> convolvers;
        for (int c = 0; c < 2; ++c)
        {
            const DSP::IAudioStream& stream = prepared.data->GetConstStreams().GetAt(c);
            const CPartitionPlan plan = PlanPartitions(256, prepared.sampleCount);
            auto convolver = std::make_unique<CBgFFTConvolver>(&Orvel::System::GetDSPWorkerThreadsPool());
            convolver->Init(plan.headBlock, plan.tailBlock, stream.GetConstBuffer(), prepared.sampleCount,
                            stream.GetStride());
            convolvers.push_back(std::move(convolver));
        }
        orvelSeconds = Now() - start;

        start = Now();
        Convproc zita;
        zita.configure(2, 2, static_cast<uint32_t>(n), 256, 256, Convproc::MAXPART, 0.0f);
        for (uint32_t c = 0; c < 2; ++c)
            zita.impdata_create(c, c, 1, const_cast<float*>(ir[c].data()), 0, n);
        zitaSeconds = Now() - start;
        zita.cleanup();
    }
    state.counters["prepare_s"] = orvelSeconds;
    state.counters["zita_load_s"] = zitaSeconds;
}
BENCHMARK(BM_PrepareTenSeconds)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
