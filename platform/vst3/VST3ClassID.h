#pragma once

// A VST 3 class identifier held by value, with its text form of 32 hex digits
// (the four 32-bit words of the identifier, most significant digit first, as
// plug-ins and preset files write it).

#include "platform/vst3/VST3Base.h"

namespace Orvel::Platform::VST3
{

class CVST3ClassID
{
public:
    CVST3ClassID() = default;
    explicit CVST3ClassID(const TUID bytes) { std::memcpy(m_bytes, bytes, 16); }
    static CVST3ClassID FromWords(uint32 l1, uint32 l2, uint32 l3, uint32 l4);
    // Reads exactly 32 hex digits (either case; nothing before or after them).
    // False, leaving `id` unchanged, for any other text.
    static bool FromString(const char* text, CVST3ClassID& id);

    // Writes the 32 upper-case hex digits and a terminator.
    void ToString(char text[33]) const;
    const char* Bytes() const { return m_bytes; }
    // False for the all-zero identifier (no class).
    bool IsValid() const;
    bool operator==(const CVST3ClassID& other) const { return std::memcmp(m_bytes, other.m_bytes, 16) == 0; }
    bool operator!=(const CVST3ClassID& other) const { return !(*this == other); }
    bool operator<(const CVST3ClassID& other) const { return std::memcmp(m_bytes, other.m_bytes, 16) < 0; }

private:
    TUID m_bytes = {};
};

} // namespace Orvel::Platform::VST3
