/*
 * Creates the test windows and keeps, per window, the messages their procedures received. The
 * child procedures open a window's entry at WM_NCCREATE and pass every message to Record, which
 * stores it, answers a few and leaves the rest to the default procedure. The entry is dropped at
 * WM_NCDESTROY, so counts must be read while the window lives. The host's messages are not
 * recorded.
 */
#include "WidgetTestWindows.h"

namespace Orvel::Tests::WidgetTests
{

namespace
{

LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Looks the window up without inserting, so messages that come before WM_NCCREATE or after
    // WM_NCDESTROY leave no entry behind.
    auto found = Seen().find(window);
    if (found != Seen().end())
        found->second.push_back({message, wParam, lParam});
    switch (message)
    {
    case WM_NCDESTROY:
        Seen().erase(window);
        break;
    case WM_CTLCOLORSTATIC:
        return kOwnColorAnswer;
    case Orvel::GUI::kReflectedMessageBase + WM_CTLCOLORSTATIC:
        return kReflectedBrush;
    case WM_PRINTCLIENT:
    {
        // The colour was put into the window's user data after its creation; until then it reads
        // as 0, which is black.
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(window, GWLP_USERDATA)));
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT WidgetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        // Opens the entry before Record runs, so that WM_NCCREATE itself is stored.
        Seen()[window];
        auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The creation parameter is the `this` that CTestWidget::Create passes. Attaching here
        // lets the widget see the messages from WM_CREATE on.
        static_cast<CTestWidget*>(create->lpCreateParams)->AttachWindow(window);
    }
    return Record(window, message, wParam, lParam);
}

LRESULT ForeignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        Seen()[window];
    return Record(window, message, wParam, lParam);
}

// Registers on each call; the static variable in each caller is what makes it happen once per
// class.
const char* RegisterOnce(const char* name, WNDPROC procedure)
{
    WNDCLASSEXA description;
    description.lpfnWndProc = procedure;
    description.lpszClassName = name;
    RegisterClassExA(&description);
    return name;
}

LRESULT HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

std::map<HWND, std::vector<SSeen>>& Seen()
{
    // Built on first use and shared by all windows of the process.
    static std::map<HWND, std::vector<SSeen>> seen;
    return seen;
}

int CountSeen(HWND window, UINT message)
{
    int count = 0;
    // A window without an entry counts as 0, and the lookup adds an empty entry for it.
    for (const SSeen& s : Seen()[window])
        count += s.message == message ? 1 : 0;
    return count;
}

HWND CreateHost(int width, int height)
{
    static const char* cls = RegisterOnce("WidgetTestHost", &HostProc);
    return CreateWindowExA(0, cls, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr,
                           nullptr, nullptr, nullptr);
}

HWND CreateForeignChild(HWND parent, int x, int y, int width, int height, COLORREF color)
{
    static const char* cls = RegisterOnce("WidgetTestForeign", &ForeignProc);
    HWND window = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr,
                                  nullptr, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(color));
    return window;
}

bool CTestWidget::Create(HWND parent, int x, int y, int width, int height, COLORREF color)
{
    static const char* cls = RegisterOnce("WidgetTestChild", &WidgetProc);
    HWND window = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr,
                                  nullptr, this);
    if (window != nullptr)
        SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(color));
    return window != nullptr;
}

} // namespace Orvel::Tests::WidgetTests
