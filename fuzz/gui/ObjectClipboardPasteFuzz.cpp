// Another X client may put anything under a format name that looks like ours:
// pasting, testing and creating from such data must fail cleanly or read
// values, and never read past the block.
#include "core/objects/ObjectsFactory.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "serialization/DataStream.h"
#include "serialization/ObjectClipboard.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace
{

using Orvel::Serialization::IDeSerialize;
using Orvel::Serialization::IReadDataStream;

// Reads the values a pasted object would, descending a few levels.
class CPasteProbe : public IDeSerialize
{
public:
    explicit CPasteProbe(int depth) : m_depth(depth) {}

    bool DeSerialize(const IReadDataStream& in) override
    {
        static const char* const names[] = {"x", "y", "value", "Data", "DataType"};
        for (const char* name : names)
        {
            char* text = nullptr;
            if (in.ReadString(name, text))
                delete[] text;
            int number = 0;
            in.ReadInt(name, number);
            if (m_depth > 0)
            {
                CPasteProbe child(m_depth - 1);
                in.ReadObject(name, child);
            }
        }
        return true;
    }

private:
    int m_depth;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        Orvel::WinUi::Testing::UseMemoryBackend();
        return true;
    }();
    (void)ready;
    if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return 0;
    Orvel::GUI::CClipboard clipboard;
    clipboard.Clear();
    // The first byte picks the format name's suffix: a category, a class or none.
    static const char* const suffixes[] = {"", "{F0A5B9C2-7D31-4E88-9B64-2C1D0E7F3A95}", "Other"};
    std::string format;
    Orvel::Serialization::BuildClipboardFormatName(suffixes[data[0] % 3], data[0] & 4 ? "Type" : nullptr, format);
    clipboard.SetData(data + 1, static_cast<int>(size - 1), format.c_str());
    Orvel::Serialization::CObjectClipboard objects(&clipboard);
    CPasteProbe probe(3);
    objects.CanPaste(nullptr, nullptr);
    objects.PasteObject(probe, nullptr, nullptr);
    objects.CanCreatePastedObject(suffixes[1], nullptr);
    // No class is registered under the category, so nothing may be created.
    if (objects.CreatePastedObject(suffixes[1], nullptr) != nullptr)
        __builtin_trap();
    return 0;
}
