#pragma once

// The states of this machine's TCP sockets, read from the kernel's tables, for tests
// that check how a connection ended: who closed first, and whether a socket was left
// waiting in CLOSE-WAIT for its owner to notice that the other end had gone.

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace Orvel::Tests
{

// The kernel's codes for the states the tests look for.
inline constexpr const char* kTcpFinWait2 = "05";
inline constexpr const char* kTcpTimeWait = "06";
inline constexpr const char* kTcpCloseWait = "08";
inline constexpr const char* kTcpListen = "0A";

// The states of the sockets whose own end (`ownEnd`) or far end is the TCP port
// (IPv4 and IPv6).
inline std::multiset<std::string> SocketStatesAt(int port, bool ownEnd)
{
    std::multiset<std::string> states;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
    {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line); // the column names
        while (std::getline(lines, line))
        {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const std::string& end = ownEnd ? local : remote;
            const std::size_t colon = end.rfind(':');
            if (colon != std::string::npos && std::stoi(end.substr(colon + 1), nullptr, 16) == port)
                states.insert(state);
        }
    }
    return states;
}

// The states of the sockets whose far end is the TCP port.
inline std::multiset<std::string> SocketStatesTowards(int port)
{
    return SocketStatesAt(port, false);
}

// Whether a socket of this machine listens on the TCP port.
inline bool ListensOn(int port)
{
    return SocketStatesAt(port, true).count(kTcpListen) > 0;
}

// Whether this side closed its connection to the port first: its socket waits in
// FIN-WAIT-2 or TIME-WAIT.
inline bool ClosedFromThisSide(int port)
{
    const auto states = SocketStatesTowards(port);
    return states.count(kTcpFinWait2) + states.count(kTcpTimeWait) > 0;
}

} // namespace Orvel::Tests
