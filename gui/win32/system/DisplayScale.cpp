#include "gui/win32/system/DisplayScale.h"

#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/Font.h"

#include <cmath>
#include <limits>

namespace Orvel::GUI
{

namespace
{

bool Applies(double factor)
{
    return factor > 0.0 && factor != 1.0;
}

// floor/ceil results are integral already; only the range needs care.
int ToIntOrMin(double value)
{
    if (!(value >= double(std::numeric_limits<int>::min()) && value <= double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::min();
    return Graphics::RoundHalfAway(value);
}

int SaturatingDifference(int a, int b)
{
    const long long difference = static_cast<long long>(a) - b;
    if (difference > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (difference < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(difference);
}

// The window's actual length against the logical one scaled.
double AxisFactor(WinUi::HWND window, int logical, bool horizontal)
{
    const double factor = GetWindowDpiScale(window);
    if (logical <= 0 || window == nullptr)
        return factor;
    WinUi::RECT rect{};
    const bool child = (WinUi::GetWindowLongPtrA(window, WinUi::GWL_STYLE) & WinUi::WS_CHILD) != 0;
    if (!(child ? WinUi::GetWindowRect(window, &rect) : WinUi::GetClientRect(window, &rect)))
        return factor;
    const int actual = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    if (std::fabs(actual - logical * factor) >= 0.25)
        return double(actual) / logical;
    return factor;
}

} // namespace

int ScaleLengthByFactor(int length, double factor)
{
    return Applies(factor) ? Graphics::RoundHalfAway(length * factor) : length;
}

int UnscaleLengthByFactor(int length, double factor)
{
    return Applies(factor) ? Graphics::RoundHalfAway(length / factor) : length;
}

Core::C2DPoint ScalePointByFactor(const Core::C2DPoint& point, double factor)
{
    return {ScaleLengthByFactor(point.x, factor), ScaleLengthByFactor(point.y, factor)};
}

Core::C2DPoint UnscalePointByFactor(const Core::C2DPoint& point, double factor)
{
    return {UnscaleLengthByFactor(point.x, factor), UnscaleLengthByFactor(point.y, factor)};
}

Core::C2DSize ScaleSizeByFactor(const Core::C2DSize& size, double factor)
{
    return {ScaleLengthByFactor(size.width, factor), ScaleLengthByFactor(size.height, factor)};
}

int ScaleFontSizeByFactor(int size, double factor)
{
    return ScaleLengthByFactor(size, factor);
}

int UnscaleFontSizeByFactor(int size, double factor)
{
    return UnscaleLengthByFactor(size, factor);
}

Graphics::IFont* ScaleFontByFactor(Graphics::IFont* font, double factor)
{
    if (font == nullptr || !Applies(factor))
        return nullptr;
    Graphics::IFontDescription& description = font->GetDescription();
    description.SetHeight(ScaleFontSizeByFactor(description.GetHeight(), factor), description.GetHeightUnit());
    return font;
}

Graphics::IFont* UnscaleFontByFactor(Graphics::IFont* font, double factor)
{
    if (font == nullptr || !Applies(factor))
        return nullptr;
    Graphics::IFontDescription& description = font->GetDescription();
    description.SetHeight(UnscaleFontSizeByFactor(description.GetHeight(), factor), description.GetHeightUnit());
    return font;
}

Core::C2DRectangle ScaleRectOutward(const Core::C2DRectangle& rect, double sx, double sy)
{
    if ((sx == 1.0 && sy == 1.0) || !(sx > 0.0) || !(sy > 0.0))
        return rect;
    const double right = (static_cast<double>(rect.x) + rect.width) * sx;
    const double bottom = (static_cast<double>(rect.y) + rect.height) * sy;
    const int left = ToIntOrMin(std::floor(rect.x * sx));
    const int top = ToIntOrMin(std::floor(rect.y * sy));
    const int r = ToIntOrMin(std::ceil(right));
    const int b = ToIntOrMin(std::ceil(bottom));
    return {left, top, SaturatingDifference(r, left), SaturatingDifference(b, top)};
}

bool IsThreadDpiAware()
{
    return false;
}

unsigned GetWindowDpi(WinUi::HWND)
{
    return kLogicalDpi;
}

double GetWindowDpiScale(WinUi::HWND window)
{
    return IsThreadDpiAware() ? GetWindowDpi(window) / double(kLogicalDpi) : 1.0;
}

int ScaleLengthForWindowDpi(WinUi::HWND window, int length)
{
    return ScaleLengthByFactor(length, GetWindowDpiScale(window));
}

Core::C2DPoint ScalePointForWindowDpi(WinUi::HWND window, const Core::C2DPoint& point)
{
    return ScalePointByFactor(point, GetWindowDpiScale(window));
}

Core::C2DSize ScaleSizeForWindowDpi(WinUi::HWND window, const Core::C2DSize& size)
{
    return ScaleSizeByFactor(size, GetWindowDpiScale(window));
}

Core::C2DPoint PhysicalToLogicalPoint(WinUi::HWND window, const Core::C2DPoint& point)
{
    return UnscalePointByFactor(point, GetWindowDpiScale(window));
}

Graphics::IFont* ScaleFontForWindowDpi(WinUi::HWND window, Graphics::IFont* font)
{
    return ScaleFontByFactor(font, GetWindowDpiScale(window));
}

Graphics::IFont* UnscaleFontForWindowDpi(WinUi::HWND window, Graphics::IFont* font)
{
    return UnscaleFontByFactor(font, GetWindowDpiScale(window));
}

Core::C2DPoint& PhysicalToLogicalScreenPoint(Core::C2DPoint& out, const Core::C2DPoint& point)
{
    out = point;
    return out;
}

Core::C2DPoint& LogicalToPhysicalScreenPoint(Core::C2DPoint& out, const Core::C2DPoint& point)
{
    out = point;
    return out;
}

double GetHorizontalScaleFactor(WinUi::HWND window, const Core::C2DSize& logical)
{
    return AxisFactor(window, logical.width, true);
}

double GetVerticalScaleFactor(WinUi::HWND window, const Core::C2DSize& logical)
{
    return AxisFactor(window, logical.height, false);
}

} // namespace Orvel::GUI
