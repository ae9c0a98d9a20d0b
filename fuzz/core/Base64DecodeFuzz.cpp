// Base64 text arrives in presets, data objects and script dictionaries: the
// decoders must never read or write out of bounds, must refuse any text with a
// character outside the alphabet, and what they accept must round-trip through
// the encoder.
#include "core/strings/Base64Decode.h"
#include "core/strings/TextEncoding.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        // Unchecked path: whatever decodes holds only alphabet characters and '='.
        size_t anySize = 0;
        std::unique_ptr<unsigned char[]> any(Orvel::Core::Base64DecodeAlloc(text.c_str(), anySize));
        if (any)
        {
            const size_t length = std::strlen(text.c_str());
            for (size_t i = 0; i < length; ++i)
            {
                const char c = text[i];
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
                    std::abort();
            }
            if (anySize != Orvel::Core::Base64DecodedSize(text.c_str(), length))
                std::abort();
        }
    }
    if (!Orvel::Core::Base64IsValid(text.c_str(), text.size()) || text.find('\0') != std::string::npos)
        return 0;
    size_t decodedSize = 0;
    std::unique_ptr<unsigned char[]> decoded(Orvel::Core::Base64DecodeAlloc(text.c_str(), decodedSize));
    if (!decoded || decodedSize != Orvel::Core::Base64DecodedSize(text.c_str(), text.size()))
        std::abort();
    // Bits left unused by the padding are not checked, so compare after one
    // more round: the encoding of the decoded bytes decodes to the same bytes.
    std::unique_ptr<char[]> encoded(Orvel::Core::Base64EncodeStandard(decoded.get(), decodedSize));
    size_t againSize = 0;
    std::unique_ptr<unsigned char[]> again(Orvel::Core::Base64DecodeAlloc(encoded.get(), againSize));
    if (!again || againSize != decodedSize || std::memcmp(again.get(), decoded.get(), decodedSize) != 0)
        std::abort();
    return 0;
}
