#pragma once

// Reading the network server's paced lines about connections from a log: a line
// that is not due is held back, and its count is said with a later line
// ("(N more lines held back since the last)") or on its own ("N more lines about
// connections were held back").

#include <cstddef>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

namespace Orvel::Audio::Network::Testing
{

// The lines written that hold `part`, plus every line a count says was held
// back (of any kind: for a log whose lines about connections are all of one kind).
inline std::size_t CountPacedLines(const std::string& log, const std::string& part)
{
    static const std::regex held(R"(\((\d+) more lines held back since the last\)|(\d+) more lines about connections)");
    std::size_t count = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
    {
        if (line.find(part) != std::string::npos)
            ++count;
        std::smatch match;
        if (std::regex_search(line, match, held))
            count += static_cast<std::size_t>(std::atoll(match[match[1].matched ? 1 : 2].str().c_str()));
    }
    return count;
}

// The lines of `log` but those saying who waits while another sender is served:
// the valid sender a test ends a case with may still be served (its close reaches
// the server a moment later) when the next case connects, which a busy machine
// makes likely; that line is no refusal.
inline std::size_t CountLinesButTheWaiting(const std::string& log)
{
    std::size_t count = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(" waits on port ") == std::string::npos)
            ++count;
    return count;
}

} // namespace Orvel::Audio::Network::Testing
