// MIDI device names come from drivers in whatever encoding they use: the
// repaired name must always be valid UTF-8, a valid name must pass unchanged,
// and a Latin-1 name must keep one character per byte.
#include "audioio/devices/PortMidiSystem.h"

#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Names are C strings: everything after a zero byte is not part of them.
    std::string name(reinterpret_cast<const char*>(data), size);
    name.resize(std::strlen(name.c_str()));

    Orvel::Core::CCharString repaired;
    Orvel::Audio::MIDIIO::MakeValidUtf8Name(name.c_str(), repaired);
    const std::string out = repaired.GetString();
    if (!utf8::is_valid(out.begin(), out.end()))
        std::abort();
    if (utf8::is_valid(name.begin(), name.end()))
    {
        if (out != name)
            std::abort();
        return 0;
    }
    bool latin1 = true;
    for (unsigned char byte : name)
        latin1 = latin1 && !(byte >= 0x80 && byte < 0xA0);
    if (latin1 && utf8::distance(out.begin(), out.end()) != static_cast<std::ptrdiff_t>(name.size()))
        std::abort();
    return 0;
}
