#pragma once

// Where each underrun of a network receive channel came from, for
// NetworkSendBench's steadiness run. The JACK callback records one entry per
// underrun (no system call, no allocation); a monitor thread adds what the
// send pool's and the server's threads were doing at that moment and how much
// processor time the hypervisor took in the 200 ms before (on the processors
// of the road's threads, and on any); the summary classifies every entry after
// the run and puts the same steal figure of windows taken once a second beside
// it (medians), so a link between steal and underruns shows against the run's
// own level.
//
// The block a read needed is found by counting frames along the road: the
// callback pushed P frames into the send filter, Q still wait in the filter's
// queue, D were dropped by the queue's overflow rule, W reached the channel;
// what is left (P - Q - D - W) less the frames lost before the connection was
// made (the least of that difference over the run) is in transit (taken by the
// send pool thread, in TCP or in the server thread).

#include "bench/common/BenchSteal.h"
#include "bench/common/BenchTiming.h"
#include "core/base/Command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sched.h>
#include <sys/resource.h>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace NetworkUnderrunLog
{

inline long long NowNs()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// A pause of the receiver between two blocks written; the thread figures are
// those of the reader that wrote the block ending it, since its own last write.
struct SServerGap
{
    long long endNs = 0;
    double gapMs = 0.0;
    int reader = 0;              // 0: the first reader thread seen writing, 1: the other
    double cpuMs = 0.0;          // the thread's CPU time within the pause
    long voluntarySwitches = 0;  // waits (socket, lock) within it
    long involuntarySwitches = 0; // preemptions within it
    double runnableMs = 0.0;      // runnable but not running within it
};

// Runs on the receiver's reader threads (the server thread, the standby)
// after each block one of them writes; logs pauses longer than `longGapMs`.
// Writes never overlap (the readers take turns under a lock).
struct SServerWrites : Orvel::Core::ICommand
{
    static constexpr int kGaps = 4096;
    std::atomic<long long> lastNs = 0;
    std::atomic<int> tid = 0;      // the first reader thread seen writing (reader 0)
    std::atomic<int> otherTid = 0; // the other (reader 1), when the standby reader writes too
    std::atomic<long long> writesBy[2] = {0, 0};
    double longGapMs = 5.0;
    std::vector<SServerGap> gaps = std::vector<SServerGap>(kGaps);
    std::atomic<int> gapCount = 0;
    // Per reader: its own figures at its last write.
    double lastCpuMs[2] = {0.0, 0.0};
    long lastVoluntary[2] = {0, 0};
    long lastInvoluntary[2] = {0, 0};
    double lastRunnableMs[2] = {0.0, 0.0};

    static double OwnRunnableMs()
    {
        std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
        if (file == nullptr)
            return 0.0;
        long long run = 0;
        long long wait = 0;
        const int read = std::fscanf(file, "%lld %lld", &run, &wait);
        std::fclose(file);
        return read == 2 ? wait / 1e6 : 0.0;
    }

    // The readers' CPU time spent in this logging, for the benches to leave out
    // of the road's own.
    std::atomic<long long> loggingNs = 0;

    static long long ThreadCpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }

    void Execute() override
    {
        const long long entered = ThreadCpuNow();
        Log();
        loggingNs.fetch_add(ThreadCpuNow() - entered, std::memory_order_relaxed);
    }

    void Log()
    {
        const int self = static_cast<int>(gettid());
        if (tid.load(std::memory_order_relaxed) == 0)
            tid.store(self);
        else if (tid.load(std::memory_order_relaxed) != self && otherTid.load(std::memory_order_relaxed) == 0)
            otherTid.store(self);
        const int reader = self == tid.load(std::memory_order_relaxed) ? 0 : 1;
        writesBy[reader].fetch_add(1, std::memory_order_relaxed);
        const double runnableMs = OwnRunnableMs();
        const long long now = NowNs();
        const long long previous = lastNs.load(std::memory_order_relaxed);
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        const double cpuMs = cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
        const double gapMs = (now - previous) / 1e6;
        const int index = gapCount.load(std::memory_order_relaxed);
        if (previous != 0 && gapMs > longGapMs && index < kGaps)
        {
            gaps[index] = {now,
                           gapMs,
                           reader,
                           cpuMs - lastCpuMs[reader],
                           usage.ru_nvcsw - lastVoluntary[reader],
                           usage.ru_nivcsw - lastInvoluntary[reader],
                           runnableMs - lastRunnableMs[reader]};
            gapCount.store(index + 1, std::memory_order_release);
        }
        lastCpuMs[reader] = cpuMs;
        lastRunnableMs[reader] = runnableMs;
        lastVoluntary[reader] = usage.ru_nvcsw;
        lastInvoluntary[reader] = usage.ru_nivcsw;
        lastNs.store(now, std::memory_order_relaxed);
    }
};

// A thread of this process as /proc shows it.
struct SThreadState
{
    char state = '?';
    int processor = -1;
    int policy = -1;
    int priority = 0;
    double cpuSeconds = 0.0;
    double runQueueWaitMs = 0.0; // time spent runnable but not running
    long long involuntarySwitches = 0;
};

inline SThreadState ReadThread(int tid)
{
    SThreadState result;
    const std::string base = "/proc/self/task/" + std::to_string(tid);
    const std::vector<std::string> fields = Orvel::Bench::ReadProcStatFields(base + "/stat");
    // Fields from "state" (3rd): utime 14, stime 15, processor 39, rt_priority 40, policy 41.
    if (fields.size() > 38)
    {
        result.state = fields[0].empty() ? '?' : fields[0][0];
        result.cpuSeconds = Orvel::Bench::StatCpuSeconds(fields);
        result.processor = std::stoi(fields[36]);
        result.priority = std::stoi(fields[37]);
        result.policy = std::stoi(fields[38]);
    }
    std::ifstream schedstat(base + "/schedstat");
    long long run = 0;
    long long wait = 0;
    if (schedstat >> run >> wait)
        result.runQueueWaitMs = wait / 1e6;
    std::ifstream status(base + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            result.involuntarySwitches = std::atoll(line.c_str() + 27);
    return result;
}

// Bytes queued on the two ends of the loopback connection to `port`, from
// /proc/net/tcp and tcp6: the sender's unacknowledged bytes and the server's
// unread bytes (-1 when not found).
struct STcpQueues
{
    long senderUnacked = -1;
    long serverUnread = -1;
};

inline STcpQueues ReadTcpQueues(int port)
{
    STcpQueues result;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"})
    {
        std::ifstream file(path);
        std::string line;
        std::getline(file, line);
        while (std::getline(file, line))
        {
            char local[64] = {};
            char remote[64] = {};
            unsigned state = 0;
            unsigned long tx = 0;
            unsigned long rx = 0;
            if (std::sscanf(line.c_str(), " %*d: %63s %63s %x %lx:%lx", local, remote, &state, &tx, &rx) != 5 ||
                state != 1)
                continue;
            auto portOf = [](const char* address)
            {
                const char* colon = std::strrchr(address, ':');
                return colon != nullptr ? static_cast<int>(std::strtol(colon + 1, nullptr, 16)) : -1;
            };
            if (portOf(local) == port)
                result.serverUnread = static_cast<long>(rx);
            if (portOf(remote) == port)
                result.senderUnacked = static_cast<long>(tx);
        }
    }
    return result;
}

inline std::string ReadWaitChannel(int tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/wchan");
    std::string text;
    std::getline(file, text);
    return text;
}

inline std::vector<int> ThreadIds()
{
    std::vector<int> ids;
    if (DIR* dir = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ids.push_back(std::atoi(entry->d_name));
        closedir(dir);
    }
    return ids;
}

// The callback's view of its own cycle.
struct SCycle
{
    double gapMs = 0.0;       // since the previous callback began
    int burstPosition = 0;    // callbacks in a row that began less than half a period after the one before
    int sinceLate = 1 << 20;  // periods since a callback began more than two periods after the one before
    double lateGapMs = 0.0;   // that late gap
    double entryDelayUs = 0.0; // from the cycle's start (JACK's clock) to this callback
};

struct SUnderrun
{
    long long ns = 0;
    int path = 0;
    int fill = 0;
    int frames = 0;
    int target = 0;
    long long pushed = 0;
    long long queued = 0;
    long long dropped = 0;
    long long written = 0;
    double neededPushedNsAgo = -1.0; // filled from the push times after the run
    long long neededBlock = -1;
    double serverIdleMs = 0.0;
    SCycle cycle;
    // From the monitor thread, as soon after the underrun as it ran.
    double monitorDelayMs = -1.0;
    char poolState[2] = {'?', '?'};
    int poolProcessor[2] = {-1, -1};
    char serverState = '?';
    int serverProcessor = -1;
    int callbackProcessor = -1;
    STcpQueues tcp;
    char poolWait[2][32] = {};
    char serverWait[32] = {};
    // Steal in the 200 ms before the monitor saw the entry, in ms: the most on one
    // of the processors of the road's threads (callback, pool, server), and on any.
    double stealRoadMs = -1.0;
    double stealAnyMs = -1.0;
};

// Samples of every processor's steal time (/proc/stat, clock ticks), taken by the
// monitor thread every 20 ms and kept for 400 ms.
class CStealHistory
{
public:
    static constexpr long long kWindowNs = 200'000'000;

    void Sample(long long now, bool force = false)
    {
        if (!force && !m_samples.empty() && now - m_samples.back().first < 20'000'000)
            return;
        m_samples.emplace_back(now, Orvel::Bench::ReadStealTicks());
        while (m_samples.size() > 2 && now - m_samples[1].first >= 2 * kWindowNs)
            m_samples.pop_front();
    }

    // Each processor's steal in ms from the last sample at least a window old (or
    // the oldest kept) to the newest; empty without two samples.
    std::vector<double> WindowMs() const
    {
        std::vector<double> ms;
        if (m_samples.size() < 2)
            return ms;
        const auto& newest = m_samples.back();
        const auto* base = &m_samples.front();
        for (const auto& sample : m_samples)
            if (newest.first - sample.first >= kWindowNs)
                base = &sample;
        const double tickMs = 1000.0 * Orvel::Bench::ClockTickSeconds();
        for (std::size_t i = 0; i < newest.second.size() && i < base->second.size(); ++i)
            ms.push_back(static_cast<double>(newest.second[i] - base->second[i]) * tickMs);
        return ms;
    }

private:
    std::deque<std::pair<long long, std::vector<unsigned long long>>> m_samples;
};

// The most steal on the given processors (unknown ones skipped) and on any.
inline void StealOn(const std::vector<double>& perCpu, const std::vector<int>& processors, double* road,
                    double* any)
{
    *road = 0.0;
    *any = 0.0;
    for (double ms : perCpu)
        *any = std::max(*any, ms);
    for (int processor : processors)
        if (processor >= 0 && processor < static_cast<int>(perCpu.size()))
            *road = std::max(*road, perCpu[static_cast<std::size_t>(processor)]);
}

// One path's road counters, kept by the callback.
struct SRoad
{
    static constexpr int kPushTimes = 1 << 16;
    std::vector<long long> pushNs = std::vector<long long>(kPushTimes, 0);
    long long pushedFrames = 0;
    long long pushedBlocks = 0;
    long long leastUnaccounted = LLONG_MAX; // over the measured callbacks
    SServerWrites writes;

    void NotePush(int frames)
    {
        pushNs[pushedBlocks & (kPushTimes - 1)] = NowNs();
        ++pushedBlocks;
        pushedFrames += frames;
    }
};

class CLog
{
public:
    static constexpr int kCapacity = 8192;

    // Callback side: no allocation, no system call.
    void Add(const SUnderrun& entry)
    {
        const int index = m_count.load(std::memory_order_relaxed);
        if (index >= kCapacity)
            return;
        m_entries[index] = entry;
        m_entries[index].callbackProcessor = sched_getcpu();
        m_count.store(index + 1, std::memory_order_release);
    }

    // `serverTids` by path; `standbyTids`: the receivers' other reader threads,
    // which are not send pool threads.
    void SetThreads(int callbackTid, std::vector<int> serverTids, std::vector<int> ports,
                    const std::vector<int>& standbyTids = {})
    {
        m_ports = std::move(ports);
        m_callbackTid = callbackTid;
        m_serverTids = std::move(serverTids);
        // The send pools' threads are the other real-time threads of this process.
        m_poolTids.clear();
        for (int tid : ThreadIds())
        {
            if (tid == callbackTid || std::find(m_serverTids.begin(), m_serverTids.end(), tid) != m_serverTids.end() ||
                std::find(standbyTids.begin(), standbyTids.end(), tid) != standbyTids.end())
                continue;
            const SThreadState state = ReadThread(tid);
            if (state.policy == SCHED_FIFO || state.policy == SCHED_RR)
                m_poolTids.push_back(tid);
        }
    }

    void StartMonitor()
    {
        m_stop.store(false);
        m_monitor = std::thread(
            [this]
            {
                int seen = 0;
                CStealHistory steal;
                long long nextWindow = NowNs() + 1'000'000'000;
                while (!m_stop.load())
                {
                    steal.Sample(NowNs());
                    const int count = m_count.load(std::memory_order_acquire);
                    if (seen < count)
                        steal.Sample(NowNs(), true);
                    for (; seen < count; ++seen)
                    {
                        SUnderrun& entry = m_entries[seen];
                        entry.monitorDelayMs = (NowNs() - entry.ns) / 1e6;
                        if (entry.path < static_cast<int>(m_ports.size()))
                            entry.tcp = ReadTcpQueues(m_ports[entry.path]);
                        for (std::size_t i = 0; i < m_poolTids.size() && i < 2; ++i)
                        {
                            const SThreadState state = ReadThread(m_poolTids[i]);
                            entry.poolState[i] = state.state;
                            entry.poolProcessor[i] = state.processor;
                            std::snprintf(entry.poolWait[i], sizeof entry.poolWait[i], "%s",
                                          ReadWaitChannel(m_poolTids[i]).c_str());
                        }
                        if (entry.path < static_cast<int>(m_serverTids.size()))
                        {
                            const SThreadState state = ReadThread(m_serverTids[entry.path]);
                            entry.serverState = state.state;
                            entry.serverProcessor = state.processor;
                            std::snprintf(entry.serverWait, sizeof entry.serverWait, "%s",
                                          ReadWaitChannel(m_serverTids[entry.path]).c_str());
                        }
                        StealOn(steal.WindowMs(),
                                {entry.poolProcessor[0], entry.poolProcessor[1], entry.serverProcessor,
                                 entry.callbackProcessor},
                                &entry.stealRoadMs, &entry.stealAnyMs);
                    }
                    if (const long long now = NowNs(); now >= nextWindow && !m_serverTids.empty())
                    {
                        // A window at no particular moment, read as an underrun of the
                        // default path would be.
                        nextWindow = now + 1'000'000'000;
                        steal.Sample(now, true);
                        std::vector<int> processors = {ReadThread(m_callbackTid).processor,
                                                       ReadThread(m_serverTids[0]).processor};
                        for (std::size_t i = 0; i < m_poolTids.size() && i < 2; ++i)
                            processors.push_back(ReadThread(m_poolTids[i]).processor);
                        double road = 0.0;
                        double any = 0.0;
                        StealOn(steal.WindowMs(), processors, &road, &any);
                        m_windowRoadSteal.push_back(road);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            });
    }

    void StopMonitor()
    {
        m_stop.store(true);
        if (m_monitor.joinable())
            m_monitor.join();
    }

    void Clear() { m_count.store(0); }

    // The median steal on a road processor in the 200 ms before `path`'s
    // underruns, and in the windows taken once a second (read after StopMonitor);
    // -1 without any. The steal is counted in clock ticks of 10 ms.
    double MedianUnderrunRoadStealMs(int path) const
    {
        std::vector<double> values;
        for (int i = 0; i < m_count.load(); ++i)
            if (m_entries[i].path == path && m_entries[i].stealRoadMs >= 0.0)
                values.push_back(m_entries[i].stealRoadMs);
        return Median(values);
    }
    double MedianWindowRoadStealMs() const { return Median(m_windowRoadSteal); }
    int Windows() const { return static_cast<int>(m_windowRoadSteal.size()); }

    // Every entry of `path` with the road figures worked out, one line each,
    // then the classes; returns the counts per class.
    std::map<std::string, int> Summarise(int path, const SRoad& road, double periodMs, FILE* out)
    {
        std::map<std::string, int> classes;
        const int count = m_count.load();
        const long long loss = road.leastUnaccounted == LLONG_MAX ? 0 : road.leastUnaccounted;
        for (int i = 0; i < count; ++i)
        {
            SUnderrun& entry = m_entries[i];
            if (entry.path != path)
                continue;
            const long long transit = entry.pushed - entry.queued - entry.dropped - entry.written - loss;
            const long long neededFrame = entry.written + entry.dropped + loss;
            const long long block = entry.frames > 0 ? neededFrame / entry.frames : -1;
            double neededAgoMs = -1.0;
            if (block >= 0 && block < road.pushedBlocks && road.pushedBlocks - block < SRoad::kPushTimes)
                neededAgoMs = (entry.ns - road.pushNs[block & (SRoad::kPushTimes - 1)]) / 1e6;
            const char* where = entry.queued > 0 && transit <= 0 ? "send-queue"
                                : transit > 0                    ? "in-transit"
                                                                 : "not-sent";
            std::string kind;
            if (entry.cycle.burstPosition > 0)
                kind = "catch-up burst";
            else if (entry.cycle.sinceLate == 0)
                kind = "late cycle";
            else if (entry.cycle.sinceLate < 50)
                kind = "after late cycle";
            else
                kind = "steady cycle";
            kind += std::string(", block ") + where;
            if (neededAgoMs >= 0.0 && neededAgoMs < 0.5 * periodMs)
                kind += " (sent < half a period before)";
            ++classes[kind];
            // The server's pause that spans this underrun, if it has ended.
            const SServerWrites& writes = road.writes;
            const SServerGap* gap = nullptr;
            for (int g = 0; g < writes.gapCount.load(); ++g)
            {
                const SServerGap& candidate = writes.gaps[g];
                if (candidate.endNs >= entry.ns && candidate.endNs - candidate.gapMs * 1e6 <= entry.ns)
                    gap = &candidate;
            }
            std::fprintf(out, "  tcp: sender unacked %ld, server unread %ld; pool waits in %s / %s, server in %s\n",
                         entry.tcp.senderUnacked, entry.tcp.serverUnread, entry.poolWait[0], entry.poolWait[1],
                         entry.serverWait);
            std::fprintf(out, "  steal in the 200 ms before: %.0f ms on a road processor, %.0f ms on any\n",
                         entry.stealRoadMs, entry.stealAnyMs);
            if (gap != nullptr)
                std::fprintf(out,
                             "  server pause %.2f ms ended by reader %d: cpu %.3f ms, runnable %.2f ms, waits %ld, preemptions %ld\n",
                             gap->gapMs, gap->reader, gap->cpuMs, gap->runnableMs,
                             gap->voluntarySwitches, gap->involuntarySwitches);
            std::fprintf(out,
                         "underrun path %d: fill %d/%d target %d; gap %.2f ms burst #%d since-late %d (late gap %.1f ms)"
                         " entry %.0f us; needed block sent %.2f ms before, queued %lld transit %lld dropped %lld;"
                         " server idle %.2f ms; pool %c/%c cpu %d/%d server %c cpu %d callback cpu %d (monitor +%.1f ms)\n",
                         path, entry.fill, entry.frames, entry.target, entry.cycle.gapMs, entry.cycle.burstPosition,
                         entry.cycle.sinceLate, entry.cycle.lateGapMs, entry.cycle.entryDelayUs, neededAgoMs,
                         entry.queued, transit, entry.dropped, entry.serverIdleMs, entry.poolState[0],
                         entry.poolState[1], entry.poolProcessor[0], entry.poolProcessor[1], entry.serverState,
                         entry.serverProcessor, entry.callbackProcessor, entry.monitorDelayMs);
        }
        for (const auto& [kind, n] : classes)
            std::fprintf(out, "class path %d: %3d  %s\n", path, n, kind.c_str());
        std::fprintf(out,
                     "steal path %d: median on a road processor in the 200 ms before an underrun %.0f ms;"
                     " in %d windows taken once a second %.0f ms\n",
                     path, MedianUnderrunRoadStealMs(path), Windows(), MedianWindowRoadStealMs());
        // All long pauses of the server thread, by what it did within them.
        const SServerWrites& writes = road.writes;
        int busy = 0, waiting = 0, preempted = 0, runnable = 0, byStandby = 0;
        double longest = 0.0;
        for (int g = 0; g < writes.gapCount.load(); ++g)
        {
            const SServerGap& gap = writes.gaps[g];
            longest = std::max(longest, gap.gapMs);
            byStandby += gap.reader;
            if (gap.runnableMs > 0.5 * gap.gapMs)
                ++runnable;
            else if (gap.involuntarySwitches > 0)
                ++preempted;
            else if (gap.cpuMs > 0.5 * gap.gapMs)
                ++busy;
            else
                ++waiting;
        }
        std::fprintf(out,
                     "server pauses path %d over %.1f ms: %d (mostly runnable without a processor %d, waiting %d, busy %d,"
                     " preempted %d; ended by reader 1 %d), longest %.1f ms; blocks written by reader 0 %lld, reader 1 %lld\n",
                     path, writes.longGapMs, writes.gapCount.load(), runnable, waiting, busy, preempted, byStandby,
                     longest, writes.writesBy[0].load(), writes.writesBy[1].load());
        return classes;
    }

    // Scheduling of the audio-side threads over the run.
    void PrintThreads(FILE* out) const
    {
        auto print = [&](const char* role, int tid)
        {
            const SThreadState state = ReadThread(tid);
            std::fprintf(out,
                         "thread %-8s tid %d: policy %d priority %d cpu %.2f s, last on cpu %d, run-queue wait %.1f ms,"
                         " involuntary switches %lld\n",
                         role, tid, state.policy, state.priority, state.cpuSeconds, state.processor,
                         state.runQueueWaitMs, state.involuntarySwitches);
        };
        print("callback", m_callbackTid);
        for (int tid : m_serverTids)
            print("server", tid);
        for (int tid : m_poolTids)
            print("pool", tid);
    }

private:
    std::vector<SUnderrun> m_entries = std::vector<SUnderrun>(kCapacity);
    std::atomic<int> m_count = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_monitor;
    int m_callbackTid = 0;
    std::vector<int> m_serverTids;
    std::vector<int> m_poolTids;
    std::vector<int> m_ports;
    std::vector<double> m_windowRoadSteal; // written by the monitor thread, read after it stopped

    static double Median(std::vector<double> values)
    {
        if (values.empty())
            return -1.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
};

} // namespace NetworkUnderrunLog
