// Reads the input as the bytes arriving on a server's connection: framed
// messages one after another until the reader reports the connection broken,
// each payload parsed as a message value set with its kind read, as the
// server's connection handler does.

#include "audioio/network/FramedMessage.h"
#include "fuzz/common/InputSocketStream.h"
#include "platform/net/Socket.h"
#include "serialization/MemDataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Audio::Network;
    Orvel::Fuzz::CInputSocketStream stream(data, size);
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
