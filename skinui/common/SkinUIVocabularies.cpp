/*
 * Turns attribute texts and key events into the numbers, flag sets and names used by the skin
 * code. Single-word attributes share one linear search over a constant table, and each caller
 * supplies its own fallback for null or unknown text. Flag sets are built up bit by bit instead.
 * Nothing is kept between calls, so they may come in any order.
 */
#include "skinui/common/SkinUIVocabularies.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

#include "gui/win32/messages/NativeEvents.h"
#include "skin/SkinAttributes.h"

namespace Orvel::AppEngine
{

namespace
{

struct SWord
{
    const char* word;
    int value;
};

// The value of the first word equal to the attribute's value, else the fallback.
template <size_t N>
int FindWord(const char* text, const std::array<SWord, N>& words, int fallback)
{
    if (text == nullptr)
        return fallback;
    for (const SWord& entry : words)
    {
        if (std::strcmp(text, entry.word) == 0)
            return entry.value;
    }
    return fallback;
}

// The value is not the position in the table: 13 has no word, so "multiply" at index 13 maps to
// 14.
constexpr std::array<SWord, 28> kBlendModes{
    {{"clear", 0},       {"src", 1},         {"src_over", 2},    {"src_in", 3},       {"src_out", 4},
     {"src_atop", 5},    {"dst", 6},         {"dst_over", 7},    {"dst_in", 8},       {"dst_out", 9},
     {"dst_atop", 10},   {"xor", 11},        {"plus", 12},       {"multiply", 14},    {"screen", 15},
     {"overlay", 16},    {"darken", 17},     {"lighten", 18},    {"color_dodge", 19}, {"color_burn", 20},
     {"hard_light", 21}, {"soft_light", 22}, {"difference", 23}, {"exclusion", 24},   {"hue", 25},
     {"saturation", 26}, {"color", 27},      {"value", 28}}};

// Indexed directly by key code, so the order matters: 1 gives "Enter", 18 gives "F1" and 37 gives
// "F20".
constexpr std::array<const char*, 38> kKeyNames{
    "",       "Enter",     "Space",     "Tab",       "Esc",        "Shift", "Alt",  "Cmd",
    "Ctrl",   "ArrowUp",   "ArrowDown", "ArrowLeft", "ArrowRight", "PgUp",  "PgDn", "Insert",
    "Delete", "Backspace", "F1",        "F2",        "F3",         "F4",    "F5",   "F6",
    "F7",     "F8",        "F9",        "F10",       "F11",        "F12",   "F13",  "F14",
    "F15",    "F16",       "F17",       "F18",       "F19",        "F20"};

} // namespace

int GetBlendMode(const char* text)
{
    return FindWord(text, kBlendModes, 2);
}

int GetPenStyle(const Core::IConstNamedAttributes& attributes, const char* name)
{
    static constexpr std::array<SWord, 4> kWords{
        {{"dash", 1}, {"dot", 2}, {"dash_dot", 3}, {"dash_dot_dot", 4}}};
    return FindWord(attributes.GetValue(name), kWords, 0);
}

int GetGraphStyle(const Core::IConstNamedAttributes& attributes, const char* name)
{
    static constexpr std::array<SWord, 2> kWords{{{"bargraph", 1}, {"filled", 2}}};
    return FindWord(attributes.GetValue(name), kWords, 0);
}

int GetDrawStyle(const Core::IConstNamedAttributes& attributes, const char* prefix)
{
    static constexpr std::array<SWord, 2> kWords{{{"points", 0}, {"wireframe", 1}}};
    // With the prefix "bar_" the attribute read is "bar_draw_style"; a null prefix reads plain
    // "draw_style".
    const std::string name = std::string(prefix != nullptr ? prefix : "") + "draw_style";
    return FindWord(attributes.GetValue(name.c_str()), kWords, 2);
}

std::string GetKeyName(GUI::IKeyEvent& event)
{
    const int code = event.GetKey();
    if (code == GUI::kKeyCharacter)
    {
        const char* character = event.GetUtf8Character();
        return character != nullptr ? character : "";
    }
    // The table ends at 37, so this check keeps negative codes and 38 upwards from indexing
    // outside it.
    if (code < 0 || code >= static_cast<int>(kKeyNames.size()))
        return {};
    return kKeyNames[static_cast<size_t>(code)];
}

int GetImportFlags(const Core::IConstNamedAttributes& attributes)
{
    // Bit 1 is set whatever the attributes say. With only import_templates false the result is 1 +
    // 2 + 8 = 11.
    int flags = 1;
    if (!Skin::IsValueFalse(attributes, "import_variables"))
        flags |= 2;
    if (!Skin::IsValueFalse(attributes, "import_templates"))
        flags |= 4;
    if (!Skin::IsValueFalse(attributes, "import_defines"))
        flags |= 8;
    return flags;
}

int GetDragOperations(const Core::IConstNamedAttributes& attributes)
{
    const char* text = attributes.GetValue("drag_operations");
    // Absent and empty differ: no attribute allows copy and move, while an empty text matches no
    // word and gives 0.
    if (text == nullptr)
        return kDragCopy | kDragMove;
    int operations = 0;
    std::string_view rest(text);
    while (true)
    {
        const size_t end = rest.find(';');
        std::string item(rest.substr(0, end));
        // The cast to unsigned char is needed because std::tower is undefined for negative char
        // values other than EOF, which non-ASCII bytes can be.
        for (char& c : item)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Items are compared whole, spaces included, and unknown ones add nothing. "Copy;LINK"
        // gives 1 | 4 = 5.
        if (item == "copy")
            operations |= kDragCopy;
        else if (item == "move")
            operations |= kDragMove;
        else if (item == "link")
            operations |= kDragLink;
        // The last item has no separator. Leaving here matters because npos + 1 wraps to 0, which
        // would remove nothing and loop forever.
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return operations;
}

} // namespace Orvel::AppEngine
