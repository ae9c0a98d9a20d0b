#pragma once

// A fuzz input as the bytes arriving on a connection: reads hand out what is
// left, then report the peer gone; writes go nowhere.

#include "platform/net/Socket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Orvel::Fuzz
{

class CInputSocketStream : public Net::ISocketStream
{
public:
    CInputSocketStream(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    long Read(void* bytes, std::size_t max) override
    {
        const std::size_t count = std::min(max, m_size - m_position);
        if (count > 0)
            std::memcpy(bytes, m_data + m_position, count);
        m_position += count;
        return static_cast<long>(count);
    }
    long Write(const void*, std::size_t count) override { return static_cast<long>(count); }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace Orvel::Fuzz
