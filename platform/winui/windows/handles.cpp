// The handle table (slot plus generation) shared by windows, menus, accelerator
// tables and cursors, the atom table, and the layer's small text helpers.

#include "platform/winui/windows/internal.h"

#include "core/strings/Utf8Converter.h"

#include <cctype>
#include <cstring>

namespace Orvel::WinUi::Detail
{

std::recursive_mutex& LayerLock()
{
    // Never destroyed: static teardown may still call into the layer.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

namespace
{

struct Slot
{
    void* object = nullptr;
    std::uint32_t generation = 1;
    EHandleKind kind = EHandleKind::Free;
};

// A handle is (generation << 20) | (index + 16): never 0, never one of the small
// special HWND values, and a freed slot's next handle differs by its generation.
constexpr std::uintptr_t kIndexBits = 20;
constexpr std::uintptr_t kIndexBase = 16;
constexpr std::size_t kMaxSlots = (std::size_t{1} << kIndexBits) - kIndexBase;

struct HandleTable
{
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
};

HandleTable& Table()
{
    static auto* table = new HandleTable;
    return *table;
}

std::uintptr_t MakeHandle(std::size_t index, std::uint32_t generation)
{
    return (std::uintptr_t(generation) << kIndexBits) | (index + kIndexBase);
}

} // namespace

std::uintptr_t AddHandle(EHandleKind kind, void* object)
{
    LayerGuard guard(LayerLock());
    HandleTable& table = Table();
    std::size_t index;
    if (!table.freeSlots.empty())
    {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    }
    else
    {
        if (table.slots.size() >= kMaxSlots)
            return 0;
        index = table.slots.size();
        table.slots.emplace_back();
    }
    Slot& slot = table.slots[index];
    slot.object = object;
    slot.kind = kind;
    return MakeHandle(index, slot.generation);
}

void* LookupHandle(std::uintptr_t handle, EHandleKind kind)
{
    std::uintptr_t low = handle & ((std::uintptr_t{1} << kIndexBits) - 1);
    if (low < kIndexBase)
        return nullptr;
    std::size_t index = low - kIndexBase;
    HandleTable& table = Table();
    if (index >= table.slots.size())
        return nullptr;
    const Slot& slot = table.slots[index];
    if (slot.kind != kind || MakeHandle(index, slot.generation) != handle)
        return nullptr;
    return slot.object;
}

void RemoveHandle(std::uintptr_t handle)
{
    LayerGuard guard(LayerLock());
    std::uintptr_t low = handle & ((std::uintptr_t{1} << kIndexBits) - 1);
    if (low < kIndexBase)
        return;
    std::size_t index = low - kIndexBase;
    HandleTable& table = Table();
    if (index >= table.slots.size() || table.slots[index].kind == EHandleKind::Free ||
        MakeHandle(index, table.slots[index].generation) != handle)
        return;
    Slot& slot = table.slots[index];
    slot.object = nullptr;
    slot.kind = EHandleKind::Free;
    // Generations that would wrap to a value already handed out are retired: the slot
    // is simply never reused, so no old handle can ever name a new object.
    if (++slot.generation < (std::uint32_t{1} << 31))
        table.freeSlots.push_back(std::uint32_t(index));
}

std::vector<void*> ListHandles(EHandleKind kind)
{
    std::vector<void*> objects;
    for (const Slot& slot : Table().slots)
        if (slot.kind == kind)
            objects.push_back(slot.object);
    return objects;
}

bool SameName(const std::string& a, const char* b)
{
    std::size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x < 0x80 && y < 0x80 ? std::tolower(x) != std::tolower(y) : x != y)
            return false;
    }
    return true;
}

std::u16string Utf8ToUtf16(const char* text)
{
    if (text == nullptr)
        return {};
    System::Utf8Converter converter;
    const char16_t* wide = System::Utf8ConverterToWide(&converter, text);
    return wide != nullptr ? std::u16string(wide) : std::u16string();
}

std::string Utf16ToUtf8(const char16_t* text)
{
    if (text == nullptr)
        return {};
    System::Utf8Converter converter;
    const char* narrow = System::Utf8ConverterWideToUtf8(&converter, text);
    return narrow != nullptr ? std::string(narrow) : std::string();
}

void AppendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80)
        text += char(c);
    else if (c < 0x800)
    {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
    else
    {
        text += char(0xF0 | (c >> 18));
        text += char(0x80 | ((c >> 12) & 0x3F));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
}

} // namespace Orvel::WinUi::Detail

// Atoms ------------------------------------------------------------------------------

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

struct AtomEntry
{
    std::string name;
    int references = 0;
};

constexpr ATOM kFirstAtom = 0xC000;

std::vector<AtomEntry>& Atoms()
{
    static auto* atoms = new std::vector<AtomEntry>;
    return *atoms;
}

// "#123" and integer atoms name the integer atom directly.
bool ParseIntegerAtom(const char* name, ATOM* atom)
{
    if (IS_INTRESOURCE(name))
    {
        *atom = ATOM(std::uintptr_t(name));
        return true;
    }
    if (name[0] != '#' || name[1] == '\0')
        return false;
    unsigned value = 0;
    for (const char* p = name + 1; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9' || value > 0xFFFF)
            return false;
        value = value * 10 + unsigned(*p - '0');
    }
    if (value == 0 || value >= kFirstAtom)
        return false;
    *atom = ATOM(value);
    return true;
}

ATOM FindAtomLocked(const char* name)
{
    std::vector<AtomEntry>& atoms = Atoms();
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (atoms[i].references > 0 && SameName(atoms[i].name, name))
            return ATOM(kFirstAtom + i);
    return 0;
}

} // namespace

ATOM GlobalAddAtomA(const char* name)
{
    if (name == nullptr)
        return 0;
    ATOM atom = 0;
    if (ParseIntegerAtom(name, &atom))
        return atom;
    if (name[0] == '\0' || std::strlen(name) > 255)
        return 0;
    LayerGuard guard(LayerLock());
    atom = FindAtomLocked(name);
    std::vector<AtomEntry>& atoms = Atoms();
    if (atom != 0)
    {
        ++atoms[atom - kFirstAtom].references;
        return atom;
    }
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (atoms[i].references == 0)
        {
            atoms[i] = {name, 1};
            return ATOM(kFirstAtom + i);
        }
    if (atoms.size() >= 0x10000 - kFirstAtom)
        return 0;
    atoms.push_back({name, 1});
    return ATOM(kFirstAtom + atoms.size() - 1);
}

ATOM GlobalFindAtomA(const char* name)
{
    if (name == nullptr)
        return 0;
    ATOM atom = 0;
    if (ParseIntegerAtom(name, &atom))
        return atom;
    LayerGuard guard(LayerLock());
    return FindAtomLocked(name);
}

ATOM GlobalDeleteAtom(ATOM atom)
{
    if (atom < kFirstAtom)
        return 0;
    LayerGuard guard(LayerLock());
    std::vector<AtomEntry>& atoms = Atoms();
    std::size_t index = atom - kFirstAtom;
    if (index >= atoms.size() || atoms[index].references == 0)
        return atom;
    --atoms[index].references;
    return 0;
}

UINT GlobalGetAtomNameA(ATOM atom, char* out, int size)
{
    if (out == nullptr || size <= 0 || atom == 0)
        return 0;
    std::string name;
    if (atom < kFirstAtom)
        name = "#" + std::to_string(atom);
    else
    {
        LayerGuard guard(LayerLock());
        std::vector<AtomEntry>& atoms = Atoms();
        std::size_t index = atom - kFirstAtom;
        if (index >= atoms.size() || atoms[index].references == 0)
            return 0;
        name = atoms[index].name;
    }
    std::size_t count = std::min(name.size(), std::size_t(size - 1));
    std::memcpy(out, name.data(), count);
    out[count] = '\0';
    return UINT(count);
}

UINT RegisterClipboardFormatA(const char* name)
{
    return GlobalAddAtomA(name);
}

int GetClipboardFormatNameA(UINT format, char* out, int size)
{
    if (format < kFirstAtom || format > 0xFFFF)
        return 0;
    return int(GlobalGetAtomNameA(ATOM(format), out, size));
}

} // namespace Orvel::WinUi
