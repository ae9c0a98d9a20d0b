// Presets, settings and clipboard texts are XML documents that users exchange:
// loading any text must fail cleanly or give a document whose values read
// without faults, and a loaded document must print to a text that loads to the
// same document.
#include "serialization/XmlDataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

using Orvel::Serialization::IDeSerialize;
using Orvel::Serialization::IReadDataStream;

// Reads the values that stored objects use, and descends into the children
// that typed records and metadata use, a bounded number of levels.
class CProbe : public IDeSerialize
{
public:
    explicit CProbe(int depth) : m_depth(depth) {}

    bool DeSerialize(const IReadDataStream& in) override
    {
        static const char* const names[] = {"type", "isNull", "value", "content", "Data", "DataType", "x"};
        for (const char* name : names)
        {
            char* text = nullptr;
            if (in.ReadString(name, text))
                delete[] text;
            void* block = nullptr;
            std::size_t size = 0;
            if (in.ReadData(name, block, size))
                delete[] static_cast<char*>(block);
            double number = 0.0;
            in.ReadDouble(name, number);
            std::int64_t wide = 0;
            in.ReadInt64(name, wide);
            bool flag = false;
            in.ReadBool(name, flag);
            char buffer[16];
            std::size_t bufferSize = sizeof(buffer);
            in.ReadStringToBuffer(name, buffer, bufferSize);
            if (m_depth > 0)
            {
                CProbe child(m_depth - 1);
                in.ReadObject(name, child);
            }
        }
        return true;
    }

private:
    const int m_depth;
};

std::string Print(const Orvel::Serialization::CXmlDataObject& document)
{
    char* text = nullptr;
    if (!document.SaveToText(text) || text == nullptr)
        std::abort();
    std::string printed(text);
    delete[] text;
    return printed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly `size` bytes, without terminator, so that reads past them are seen.
    std::unique_ptr<char[]> input(new char[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(input.get(), data, size);
    Orvel::Serialization::CXmlDataObject document("Root");
    if (!document.LoadFromText(input.get(), static_cast<std::ptrdiff_t>(size)))
        return 0;
    CProbe(3).DeSerialize(document);

    // Parsing has already read the input's line ends as line feeds; what is
    // left to change on a reload (a carriage return or, in an attribute, a
    // line feed or tab that a reference put there) prints as a reference, so
    // the printed text loads and prints to itself.
    const std::string printed = Print(document);
    Orvel::Serialization::CXmlDataObject reloaded("Root");
    if (!reloaded.LoadFromText(printed.c_str()) || Print(reloaded) != printed)
        std::abort();
    return 0;
}
