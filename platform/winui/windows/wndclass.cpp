// Window classes, registered per (name, module).

#include "platform/winui/windows/internal.h"

#include <dlfcn.h>

#include <cstring>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// The first call builds the table thread-safely, but the reference goes out unguarded: the public
// functions here take the layer lock before they read or change it.
std::vector<std::shared_ptr<WindowClass>>& Classes()
{
    static auto* classes = new std::vector<std::shared_ptr<WindowClass>>;
    return *classes;
}

// Class names may be integer atoms; they then name the class registered under that atom.
bool ClassMatches(const WindowClass& cls, const char* name)
{
    // This test must come first, because an integer atom is not a readable address.
    // MAKEINTATOM(0xC001) has nothing above bit 15, so it is compared with cls.atom and never
    // reaches SameName.
    if (IS_INTRESOURCE(name))
        return cls.atom == ATOM(std::uintptr_t(name));
    return SameName(cls.name, name);
}

std::shared_ptr<WindowClass> FindExact(const char* name, HINSTANCE instance)
{
    for (const auto& cls : Classes())
        if (cls->instance == instance && ClassMatches(*cls, name))
            return cls;
    return nullptr;
}

// Null covers both an unknown handle and a window without a class. The result is a borrowed
// pointer, so callers use it while still holding the layer lock.
WindowClass* ClassOfWindow(HWND window)
{
    Window* w = FindWindow(window);
    return w != nullptr ? w->cls.get() : nullptr;
}

} // namespace

// The search runs from the most specific class to the least: the module's own class, then a
// CS_GLOBALCLASS one from any module in registration order, then one registered with a null
// module. A module can thus shadow a global class by registering the same name. It takes no lock
// itself; GetClassInfoExA calls it with the lock held.
std::shared_ptr<WindowClass> Detail::FindClassForCreation(const char* name, HINSTANCE instance)
{
    if (name == nullptr)
        return nullptr;
    if (auto cls = FindExact(name, instance))
        return cls;
    for (const auto& cls : Classes())
        if ((cls->style & CS_GLOBALCLASS) != 0 && ClassMatches(*cls, name))
            return cls;
    return FindExact(name, nullptr);
}

HINSTANCE GetModuleHandleForAddress(const void* address)
{
    Dl_info info{};
    if (address == nullptr)
        address = reinterpret_cast<const void*>(&GetModuleHandleForAddress);
    // dladdr answers 0 on failure, not on success.
    if (dladdr(address, &info) == 0)
        return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

ATOM RegisterClassExA(const WNDCLASSEXA* description)
{
    // The order matters: the name is read at [0] only after null and integer atoms are ruled out.
    if (description == nullptr || description->lpfnWndProc == nullptr || description->lpszClassName == nullptr ||
        IS_INTRESOURCE(description->lpszClassName) || description->lpszClassName[0] == '\0' ||
        description->cbWndExtra < 0 || description->cbClsExtra < 0)
        return 0;
    LayerGuard guard(LayerLock());
    if (FindExact(description->lpszClassName, description->hInstance) != nullptr)
        return 0;
    auto cls = std::make_shared<WindowClass>();
    cls->name = description->lpszClassName;
    cls->instance = description->hInstance;
    cls->style = description->style;
    cls->proc = description->lpfnWndProc;
    cls->classExtra = description->cbClsExtra;
    cls->windowExtra = description->cbWndExtra;
    cls->icon = description->hIcon;
    cls->cursor = description->hCursor;
    cls->background = description->hbrBackground;
    // Each registration has an atom of its own, named "module:name" so that two
    // modules' classes of one name stay apart.
    char prefix[32];
    // A 64-bit pointer prints as at most 18 characters, so with the colon and NUL it fits in 32
    // bytes.
    std::snprintf(prefix, sizeof prefix, "%p:", static_cast<void*>(description->hInstance));
    cls->atom = GlobalAddAtomA((std::string(prefix) + cls->name).substr(0, 255).c_str());
    // The class joins the table only once it has an atom, so no entry carries atom 0 and a failure
    // here leaves the table unchanged.
    if (cls->atom == 0)
        return 0;
    Classes().push_back(cls);
    return cls->atom;
}

BOOL UnregisterClassA(const char* name, HINSTANCE instance)
{
    if (name == nullptr)
        return FALSE;
    LayerGuard guard(LayerLock());
    auto& classes = Classes();
    for (auto it = classes.begin(); it != classes.end(); ++it)
    {
        if ((*it)->instance != instance || !ClassMatches(**it, name))
            continue;
        // Live windows block removal, and the class keeps both its atom and its table entry.
        if ((*it)->windowCount > 0)
            return FALSE;
        // The atom is released before erase, which invalidates the iterator it is read through.
        GlobalDeleteAtom((*it)->atom);
        classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfoExA(HINSTANCE instance, const char* name, WNDCLASSEXA* out)
{
    if (name == nullptr || out == nullptr)
        return FALSE;
    LayerGuard guard(LayerLock());
    auto cls = FindClassForCreation(name, instance);
    if (cls == nullptr)
        return FALSE;
    out->style = cls->style;
    out->lpfnWndProc = cls->proc;
    out->cbClsExtra = cls->classExtra;
    out->cbWndExtra = cls->windowExtra;
    out->hInstance = cls->instance;
    out->hIcon = cls->icon;
    out->hCursor = cls->cursor;
    out->hbrBackground = cls->background;
    // The caller's own pointer is handed back, so it may be an integer atom and lives only as long
    // as the caller keeps it.
    out->lpszClassName = name;
    return TRUE;
}

int GetClassNameA(HWND window, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    LayerGuard guard(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return 0;
    // A message-only window without a class reports a fixed name. The conditional yields a
    // temporary string, which the reference keeps alive to the end of the function.
    const std::string& name = w->messageOnly && w->cls == nullptr ? std::string("Message") : w->cls->name;
    // With size 5, "Button" gives min(6, 4) = 4: "Butt" plus the NUL, and 4 is returned. The
    // earlier size check keeps size - 1 from going negative.
    std::size_t count = std::min(name.size(), std::size_t(size - 1));
    std::memcpy(out, name.data(), count);
    out[count] = '\0';
    return int(count);
}

std::uintptr_t GetClassLongPtrA(HWND window, int index)
{
    LayerGuard guard(LayerLock());
    WindowClass* cls = ClassOfWindow(window);
    if (cls == nullptr)
        return 0;
    switch (index)
    {
    case GCLP_HCURSOR:
        return reinterpret_cast<std::uintptr_t>(cls->cursor);
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<std::uintptr_t>(cls->background);
    default:
        return 0;
    }
}

// The value is written to the shared class object, so it affects every window of that class. A
// result of 0 may mean a null previous value, an unhandled index or no class.
std::uintptr_t SetClassLongPtrA(HWND window, int index, LONG_PTR value)
{
    LayerGuard guard(LayerLock());
    WindowClass* cls = ClassOfWindow(window);
    if (cls == nullptr)
        return 0;
    std::uintptr_t previous = 0;
    switch (index)
    {
    case GCLP_HCURSOR:
        previous = reinterpret_cast<std::uintptr_t>(cls->cursor);
        cls->cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HBRBACKGROUND:
        previous = reinterpret_cast<std::uintptr_t>(cls->background);
        cls->background = reinterpret_cast<HBRUSH>(value);
        break;
    default:
        break;
    }
    return previous;
}

} // namespace Orvel::WinUi
