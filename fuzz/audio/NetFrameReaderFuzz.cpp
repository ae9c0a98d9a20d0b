// Reads the input as the bytes arriving on a server's connection: framed
// messages one after another until the reader reports the connection broken,
// each payload parsed as a message value set with its kind read, as the
// server's connection handler does.

#include "audioio/network/FramedMessage.h"
#include "platform/net/Socket.h"
#include "serialization/MemDataObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// The input as a socket stream: reads hand out what is left, then report the peer gone.
class CInputStream : public Orvel::Net::ISocketStream
{
public:
    CInputStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Audio::Network;
    CInputStream stream(data, size);
    CMessageBuffer buffer;
    for (int messages = 0; messages < 64; ++messages)
    {
        const int length = ReadFramedMessage(stream, buffer, 1);
        if (length < 0)
            break;
        // What the reader answers is exactly what it read.
        if (static_cast<std::size_t>(length) != buffer.size() || length > static_cast<int>(kMaxFramedPayload))
            std::abort();
        Orvel::Serialization::CMemDataObject message;
        std::size_t consumed = buffer.size();
        if (length == 0 || !message.ReadFlat(buffer.data(), consumed))
            continue;
        char* type = nullptr;
        if (message.ReadString("msgType", type))
            delete[] type;
    }
    return 0;
}
