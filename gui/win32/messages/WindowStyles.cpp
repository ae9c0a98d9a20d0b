#include "gui/win32/messages/WindowStyles.h"

#include "gui/win32/system/DisplayScale.h"

#include <cstdio>
#include <cstring>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

struct SCursorOverride
{
    Core::C2DPoint point;
    bool recorded = false;
    bool physical = false;
};

thread_local SCursorOverride t_cursorOverride;

void SetBits(HWND window, int index, DWORD bits, bool set)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(window, index));
    const DWORD changed = set ? (style | bits) : (style & ~bits);
    if (changed != style)
        SetWindowLongPtrA(window, index, static_cast<LONG_PTR>(changed));
}

} // namespace

Core::C2DPoint& GetWindowOffsetInParent(Core::C2DPoint& out, HWND window)
{
    out = {0, 0};
    HWND parent = IsChildWindow(window) ? GetParent(window) : nullptr;
    RECT own{}, outer{};
    if (parent != nullptr && GetWindowRect(window, &own) && GetWindowRect(parent, &outer))
        out = {own.left - outer.left, own.top - outer.top};
    return out;
}

Core::C2DPoint& GetWindowScreenOrigin(Core::C2DPoint& out, HWND window)
{
    RECT rect{};
    out = GetWindowRect(window, &rect) ? Core::C2DPoint(rect.left, rect.top) : Core::C2DPoint();
    return out;
}

bool IsChildWindow(HWND window)
{
    return HasWindowStyle(window, WS_CHILD);
}

bool HasTabStop(HWND window)
{
    return HasWindowStyle(window, WS_TABSTOP);
}

bool HasWindowStyle(HWND window, DWORD bits)
{
    return (static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)) & bits) != 0;
}

bool HasWindowExStyle(HWND window, DWORD bits)
{
    return (static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)) & bits) != 0;
}

void Win32SetWindowStyle(HWND window, DWORD bits, bool set)
{
    SetBits(window, GWL_STYLE, bits, set);
}

void SetWindowExStyleBits(HWND window, DWORD bits, bool set)
{
    SetBits(window, GWL_EXSTYLE, bits, set);
}

bool SetWindowPropPointer(HWND window, ATOM atom, void* pointer)
{
    if (!IsWindow(window))
        return false;
    if (pointer == nullptr)
    {
        if (HANDLE old = RemovePropA(window, MAKEINTATOM(atom)))
            GlobalFree(static_cast<HGLOBAL>(old));
        return true;
    }
    HGLOBAL block = static_cast<HGLOBAL>(GetPropA(window, MAKEINTATOM(atom)));
    const bool fresh = block == nullptr;
    if (fresh && (block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(void*))) == nullptr)
        return false;
    void* bytes = GlobalLock(block);
    if (bytes == nullptr)
        return false;
    std::memcpy(bytes, &pointer, sizeof(pointer));
    GlobalUnlock(block);
    if (fresh && !SetPropA(window, MAKEINTATOM(atom), block))
    {
        GlobalFree(block);
        return false;
    }
    return true;
}

void* GetWindowPropPointer(HWND window, ATOM atom)
{
    if (!IsWindow(window))
        return nullptr;
    HGLOBAL block = static_cast<HGLOBAL>(GetPropA(window, MAKEINTATOM(atom)));
    if (block == nullptr)
        return nullptr;
    void* pointer = nullptr;
    if (const void* bytes = GlobalLock(block))
    {
        std::memcpy(&pointer, bytes, sizeof(pointer));
        GlobalUnlock(block);
    }
    return pointer;
}

HWND GetCaptureWindow()
{
    return GetCapture();
}

unsigned GetDoubleClickTimeMs()
{
    return GetDoubleClickTime();
}

std::string& MakeModuleScopedClassName(std::string& out, const char* name)
{
    static const int anchor = 0;
    char module[32];
    std::snprintf(module, sizeof(module), "%p", static_cast<void*>(GetModuleHandleForAddress(&anchor)));
    out = module;
    out += "::";
    out += name != nullptr ? name : "";
    return out;
}

bool GetThreadCursorPositionOverride(Core::C2DPoint& out)
{
    if (!t_cursorOverride.recorded)
        return false;
    if (t_cursorOverride.physical)
        PhysicalToLogicalScreenPoint(out, t_cursorOverride.point);
    else
        out = t_cursorOverride.point;
    return true;
}

void SetThreadCursorPositionOverride(const Core::C2DPoint& point, bool physical)
{
    t_cursorOverride = {point, true, physical};
}

void ClearThreadCursorPositionOverride()
{
    t_cursorOverride = {};
}

} // namespace Orvel::GUI
