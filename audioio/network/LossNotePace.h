// Paces lines on standard error: at most one a second, so that a stream in
// trouble, or a peer that connects again and again, does not flood the log.

#pragma once

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace Orvel::Audio::Network
{

class CLossNotePace
{
public:
    // The shortest time between two lines; 0 lets every line through.
    explicit CLossNotePace(int intervalMs = 1000) : m_intervalMs(intervalMs) {}
    void SetInterval(int intervalMs) { m_intervalMs = intervalMs; }

    // True when a line may be written now; it then counts as written.
    bool Due()
    {
        const std::int64_t nowMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        if (m_lastMs != INT64_MIN && nowMs - m_lastMs < m_intervalMs)
            return false;
        m_lastMs = nowMs;
        return true;
    }

private:
    int m_intervalMs;
    std::int64_t m_lastMs = INT64_MIN;
};

// Lines about connections (refused, closed, let go) from any thread, paced as
// the loss notes are: a line that is not due is held back and counted, and the
// count is said with the next line written, or by Flush once one is due.
class CPacedLines
{
public:
    void SetInterval(int intervalMs)
    {
        std::lock_guard guard(m_lock);
        m_pace.SetInterval(intervalMs);
    }
    // Writes "network: <text>" when due, else holds it back.
    void Say(const std::string& text)
    {
        std::lock_guard guard(m_lock);
        if (!m_pace.Due())
        {
            ++m_held;
            return;
        }
        if (m_held > 0)
            std::fprintf(stderr, "network: %s (%lld more lines held back since the last)\n", text.c_str(),
                         static_cast<long long>(m_held));
        else
            std::fprintf(stderr, "network: %s\n", text.c_str());
        m_held = 0;
    }
    // Says how many lines were held back since the last one, once a line is due.
    void Flush()
    {
        std::lock_guard guard(m_lock);
        if (m_held == 0 || !m_pace.Due())
            return;
        std::fprintf(stderr, "network: %lld more lines about connections were held back\n",
                     static_cast<long long>(m_held));
        m_held = 0;
    }
    bool HasHeld()
    {
        std::lock_guard guard(m_lock);
        return m_held > 0;
    }

private:
    std::mutex m_lock;
    CLossNotePace m_pace;
    std::int64_t m_held = 0;
};

} // namespace Orvel::Audio::Network
