// The flat form of the in-memory data object is the payload of every network
// audio message, so it arrives from peers: reading it must never go past the
// bytes given, and whatever it accepts must write back to a form that reads to
// the same store.
#include "serialization/MemDataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

std::vector<unsigned char> FlatOf(const Orvel::Serialization::CMemDataObject& object)
{
    std::vector<unsigned char> flat(object.GetFlatSize());
    std::size_t written = 0;
    if (!object.WriteFlat(flat.data(), written) || written != flat.size())
        std::abort();
    return flat;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that the sanitiser sees any read past them.
    std::vector<unsigned char> input(data, data + size);
    Orvel::Serialization::CMemDataObject object;
    std::size_t consumed = input.size();
    const bool read = object.ReadFlat(input.empty() ? nullptr : input.data(), consumed);
    if (!read)
    {
        if (consumed != 0)
            std::abort();
        // What was read before the fault must still be a consistent store.
        FlatOf(object);
        return 0;
    }
    if (consumed > input.size())
        std::abort();

    // Typed reads of names a message carries never fail loudly.
    char* text = nullptr;
    if (object.ReadString("name", text))
        delete[] text;
    void* block = nullptr;
    std::size_t blockSize = 0;
    if (object.ReadData("data", block, blockSize))
        delete[] static_cast<char*>(block);
    double number = 0.0;
    object.ReadDouble("value", number);

    const std::vector<unsigned char> flat = FlatOf(object);
    Orvel::Serialization::CMemDataObject again;
    std::size_t againConsumed = flat.size();
    if (!again.ReadFlat(flat.data(), againConsumed) || againConsumed != flat.size())
        std::abort();
    if (FlatOf(again) != flat)
        std::abort();
    return 0;
}
