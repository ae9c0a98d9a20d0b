// Window properties and window text.

#include "platform/winui/windows/internal.h"

#include "core/files/ProgramPaths.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Orvel::WinUi
{

using namespace Detail;

// Stores named values on windows, and reads and writes window text in UTF-8 and UTF-16. Property
// names become atoms, so a string and its atom reach the same entry. Text changes travel as
// WM_SETTEXT and leave the outcome to the window procedure. Text reads all pass through one
// helper, which picks between messages and the stored text; the UTF-16 calls convert around it.
const std::string& Detail::ProgramTitle()
{
    // Fetched on the first call and kept for the rest of the run, so the returned reference stays
    // valid and later title changes go unnoticed.
    static const std::string title = []
    {
        char* text = nullptr;
        System::GetProgramTitle(&text);
        std::string name = text != nullptr ? text : "";
        // The buffer is handed over to this code, which frees it after copying; a null is harmless
        // here.
        delete[] text;
        return name;
    }();
    return title;
}

BOOL SetPropA(HWND window, const char* name, HANDLE value)
{
    if (name == nullptr)
        return FALSE;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return FALSE;
    // The name may be a string or an atom in the low word. A string is only looked up at this
    // point, so replacing a value does not raise the atom's count.
    ATOM atom = IS_INTRESOURCE(name) ? ATOM(std::uintptr_t(name)) : GlobalFindAtomA(name);
    for (Property& property : w->properties)
        if (property.atom == atom && atom != 0)
        {
            property.value = value;
            return TRUE;
        }
    if (!IS_INTRESOURCE(name))
        atom = GlobalAddAtomA(name);
    if (atom == 0)
        return FALSE;
    w->properties.push_back({atom, value});
    return TRUE;
}

HANDLE GetPropA(HWND window, const char* name)
{
    if (name == nullptr)
        return nullptr;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return nullptr;
    ATOM atom = IS_INTRESOURCE(name) ? ATOM(std::uintptr_t(name)) : GlobalFindAtomA(name);
    // A string that no atom stands for cannot name a property. Null also comes back for a property
    // whose stored value is null.
    if (atom == 0)
        return nullptr;
    for (const Property& property : w->properties)
        if (property.atom == atom)
            return property.value;
    return nullptr;
}

HANDLE RemovePropA(HWND window, const char* name)
{
    if (name == nullptr)
        return nullptr;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return nullptr;
    ATOM atom = IS_INTRESOURCE(name) ? ATOM(std::uintptr_t(name)) : GlobalFindAtomA(name);
    for (auto it = w->properties.begin(); it != w->properties.end(); ++it)
        if (it->atom == atom && atom != 0)
        {
            HANDLE value = it->value;
            w->properties.erase(it);
            return value;
        }
    return nullptr;
}

// Text ----------------------------------------------------------------------------------

BOOL SetWindowTextA(HWND window, const char* text)
{
    if (!IsWindow(window))
        return FALSE;
    // A null text is sent as an empty string, so handlers get a valid pointer.
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0
               ? TRUE
               : FALSE;
}

BOOL SetWindowTextW(HWND window, const char16_t* text)
{
    std::string utf8 = Utf16ToUtf8(text);
    return SetWindowTextA(window, utf8.c_str());
}

namespace
{

std::string ReadWindowText(HWND window)
{
    bool own = false;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return {};
        // A window of the calling thread is asked by message, so its procedure can supply the
        // text. For another thread's window the stored text is copied under the lock, without
        // waiting for that thread.
        own = w->threadId == CurrentQueue().threadId;
        if (!own)
            return w->text;
    }
    LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
    // One more byte for the terminator: a length of 5 gives a buffer of 6.
    std::string text(std::size_t(length) + 1, '\0');
    LRESULT copied = SendMessageA(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()));
    // The procedure's answer is not taken on faith: a negative count becomes 0 and a large one
    // stops at the announced length.
    text.resize(std::size_t(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}

} // namespace

int GetWindowTextA(HWND window, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    std::string text = ReadWindowText(window);
    // One place is kept for the terminator. For "a" followed by the bytes C3 A9 and a size of 3,
    // count starts at 2, would split the pair, and drops to 1.
    std::size_t count = std::min(text.size(), std::size_t(size - 1));
    // Never end inside a UTF-8 sequence.
    while (count > 0 && count < text.size() && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
        --count;
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return int(count);
}

int GetWindowTextW(HWND window, char16_t* out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    std::u16string text = Utf8ToUtf16(ReadWindowText(window).c_str());
    // Counted in UTF-16 units: a lone surrogate pair with size 2 starts at 1, falls to 0 and
    // yields an empty string.
    std::size_t count = std::min(text.size(), std::size_t(size - 1));
    // Never end between the halves of a surrogate pair.
    if (count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] < 0xDC00)
        --count;
    std::copy_n(text.data(), count, out);
    out[count] = u'\0';
    return int(count);
}

int GetWindowTextLengthA(HWND window)
{
    // Counts UTF-8 bytes without the terminator, so a buffer needs one more.
    return int(ReadWindowText(window).size());
}

int GetWindowTextLengthW(HWND window)
{
    // Converts first, as the counts differ: a character of two UTF-8 bytes is one unit here.
    return int(Utf8ToUtf16(ReadWindowText(window).c_str()).size());
}

} // namespace Orvel::WinUi
