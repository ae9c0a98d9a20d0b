#pragma once

// A connected socket pair with a stream on each end, for the framing and
// record tests.

#include "platform/net/Socket.h"

#include <sys/socket.h>
#include <unistd.h>

namespace Orvel::Audio::Network::Testing
{

struct SSocketPair
{
    int ends[2] = {-1, -1};
    SSocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends); }
    ~SSocketPair()
    {
        for (int end : ends)
            if (end >= 0)
                close(end);
    }
    Net::CSocketStream Stream(int side) const
    {
        return Net::CSocketStream(ends[side], {0, 200000}, {0, 200000});
    }
    void SendRaw(const void* bytes, std::size_t count) const
    {
        [[maybe_unused]] const ssize_t sent = send(ends[0], bytes, count, MSG_NOSIGNAL);
    }
    // Bytes waiting on side 1 without reading them.
    long Pending() const
    {
        char probe[64];
        const ssize_t got = recv(ends[1], probe, sizeof probe, MSG_PEEK | MSG_DONTWAIT);
        return got < 0 ? 0 : static_cast<long>(got);
    }
};

} // namespace Orvel::Audio::Network::Testing
