// Paces the lines that say on standard error that audio was lost: at most one a
// second, so that a stream in trouble does not flood the log.

#pragma once

#include <chrono>
#include <climits>
#include <cstdint>

namespace Orvel::Audio::Network
{

class CLossNotePace
{
public:
    // True when a line may be written now; it then counts as written.
    bool Due()
    {
        const std::int64_t nowMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        if (m_lastMs != INT64_MIN && nowMs - m_lastMs < 1000)
            return false;
        m_lastMs = nowMs;
        return true;
    }

private:
    std::int64_t m_lastMs = INT64_MIN;
};

} // namespace Orvel::Audio::Network
