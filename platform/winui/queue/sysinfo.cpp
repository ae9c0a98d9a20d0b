// System metrics and colours of the layer: 96 DPI, the screen of the backend.

#include "platform/winui/queue/backend.h"
#include "platform/winui/windows/internal.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <charconv>
#include <string_view>
#include <vector>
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

long OverlapArea(const RECT& a, const RECT& b)
{
    const long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// How far the rectangle's centre lies outside the monitor (0 inside), squared.
long long DistanceToMonitor(const RECT& monitor, const RECT& r)
{
    const long x = (r.left + r.right) / 2;
    const long y = (r.top + r.bottom) / 2;
    const long long dx = x < monitor.left ? monitor.left - x : (x >= monitor.right ? x - monitor.right + 1 : 0);
    const long long dy = y < monitor.top ? monitor.top - y : (y >= monitor.bottom ? y - monitor.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

} // namespace

// A monitor's handle is its place in the backend's list plus one, so that it is never
// null; the list is asked again on each use (monitors come and go).
HMONITOR MonitorFromRect(const RECT* rectangle, DWORD /*flags*/)
{
    const std::vector<RECT> monitors = GetDisplayBackend().GetMonitors();
    if (rectangle == nullptr || monitors.empty())
        return reinterpret_cast<HMONITOR>(std::intptr_t{1});
    std::size_t best = 0;
    long bestOverlap = -1;
    long long bestDistance = -1;
    for (std::size_t i = 0; i < monitors.size(); ++i)
    {
        const long overlap = OverlapArea(monitors[i], *rectangle);
        const long long distance = DistanceToMonitor(monitors[i], *rectangle);
        if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && distance < bestDistance))
        {
            best = i;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(best + 1));
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    if (info == nullptr)
        return FALSE;
    IDisplayBackend& backend = GetDisplayBackend();
    const std::vector<RECT> monitors = backend.GetMonitors();
    const auto index = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(monitor) - 1);
    const RECT area = index < monitors.size() ? monitors[index] : backend.GetVirtualScreen();
    const RECT desktop = backend.GetWorkArea();
    RECT work{std::max(area.left, desktop.left), std::max(area.top, desktop.top),
              std::min(area.right, desktop.right), std::min(area.bottom, desktop.bottom)};
    // A work area that leaves this monitor out (a stale or odd hint) leaves it whole.
    if (work.right <= work.left || work.bottom <= work.top)
        work = area;
    info->rcMonitor = area;
    info->rcWork = work;
    info->dwFlags = index == 0 ? 1 : 0; // the first is the primary one
    return TRUE;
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
