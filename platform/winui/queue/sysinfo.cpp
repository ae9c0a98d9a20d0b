// System metrics and colours of the layer: 96 DPI, the screen of the backend.

#include "platform/winui/queue/backend.h"
#include "platform/winui/windows/internal.h"

#include <atomic>
#include <charconv>
#include <string_view>
#include <cmath>

namespace Orvel::WinUi
{

COLORREF GetSysColor(int index)
{
    switch (index)
    {
    case COLOR_WINDOW:
        return WinGdi::RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
        return WinGdi::RGB(0, 0, 0);
    case COLOR_BTNFACE:
        return WinGdi::RGB(240, 240, 240);
    case COLOR_HIGHLIGHT:
        return WinGdi::RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
        return WinGdi::RGB(255, 255, 255);
    case COLOR_GRAYTEXT:
        return WinGdi::RGB(109, 109, 109);
    default:
        return WinGdi::RGB(240, 240, 240);
    }
}

int GetSystemMetrics(int index)
{
    IDisplayBackend& backend = GetDisplayBackend();
    switch (index)
    {
    case SM_CXSCREEN:
        return backend.GetScreenWidth();
    case SM_CYSCREEN:
        return backend.GetScreenHeight();
    case SM_XVIRTUALSCREEN:
        return backend.GetVirtualScreen().left;
    case SM_YVIRTUALSCREEN:
        return backend.GetVirtualScreen().top;
    case SM_CXVIRTUALSCREEN:
    {
        const RECT area = backend.GetVirtualScreen();
        return area.right - area.left;
    }
    case SM_CYVIRTUALSCREEN:
    {
        const RECT area = backend.GetVirtualScreen();
        return area.bottom - area.top;
    }
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYMENU:
        return 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    default:
        return 0;
    }
}

UINT GetDoubleClickTime()
{
    return 500;
}

namespace
{
std::atomic<double> g_textScale{1.0};
}

double GetTextScaleFactor()
{
    return g_textScale.load();
}

double TextScaleOfXftDpi(const char* value)
{
    if (value == nullptr)
        return 1.0;
    // The resource is text in the "C" form whatever the locale; blanks around it are
    // the resource file's.
    std::string_view text(value);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    double dpi = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dpi);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(dpi) || dpi <= 0.0)
        return 1.0;
    return dpi / 96.0;
}

bool SetTextScaleFactor(double factor)
{
    if (!std::isfinite(factor) || factor <= 0.0)
        return false;
    g_textScale.store(factor);
    return true;
}

} // namespace Orvel::WinUi
