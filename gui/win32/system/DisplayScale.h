#pragma once

// Display scale (DPI) rules of the windowing code: conversions of lengths,
// points, sizes, rectangles and font sizes between logical (96 DPI) and physical
// pixels. The desktop layer runs every window at 96 DPI with no per-monitor
// awareness, so the window forms answer their input unchanged (factor 1) and no
// probe windows exist; the arithmetic is kept as functions of a factor so that
// a scaled desktop needs only a new factor source. Halves round away from zero;
// results outside the int range saturate. Any thread.

#include "core/base/Geometry.h"
#include "platform/winui/api/winui.h"

namespace Orvel::Graphics
{
class IFont;
}

namespace Orvel::GUI
{

constexpr unsigned kLogicalDpi = 96;

// Arithmetic of one factor (physical / logical). A factor that is not above 0,
// or exactly 1, leaves values unchanged.
int ScaleLengthByFactor(int length, double factor);
int UnscaleLengthByFactor(int length, double factor);
Core::C2DPoint ScalePointByFactor(const Core::C2DPoint& point, double factor);
Core::C2DPoint UnscalePointByFactor(const Core::C2DPoint& point, double factor);
Core::C2DSize ScaleSizeByFactor(const Core::C2DSize& size, double factor);
// A font size (points or pixels) multiplied or divided by the factor, rounded.
int ScaleFontSizeByFactor(int size, double factor);
int UnscaleFontSizeByFactor(int size, double factor);
// The font's height multiplied (divided) by the factor, rounded, and set back
// with its unit and every other attribute unchanged. Answers the font, or null
// when nothing was done (no font, or a factor of 1 or not above 0).
Graphics::IFont* ScaleFontByFactor(Graphics::IFont* font, double factor);
Graphics::IFont* UnscaleFontByFactor(Graphics::IFont* font, double factor);
// The smallest integer rectangle covering the scaled one: floor of the scaled
// left/top, ceiling of the scaled right/bottom. Unchanged when both factors are 1
// or either is not above 0.
Core::C2DRectangle ScaleRectOutward(const Core::C2DRectangle& rect, double sx, double sy);

// The calling thread runs DPI-unaware on this desktop: false.
bool IsThreadDpiAware();
// 96 for every window (and for null).
unsigned GetWindowDpi(WinUi::HWND window);
// GetWindowDpi / 96 when the thread is DPI aware; 1.0 otherwise.
double GetWindowDpiScale(WinUi::HWND window);
int ScaleLengthForWindowDpi(WinUi::HWND window, int length);
Core::C2DPoint ScalePointForWindowDpi(WinUi::HWND window, const Core::C2DPoint& point);
Core::C2DSize ScaleSizeForWindowDpi(WinUi::HWND window, const Core::C2DSize& size);
Core::C2DPoint PhysicalToLogicalPoint(WinUi::HWND window, const Core::C2DPoint& point);
// The font scaled (unscaled) by the window's factor (GetWindowDpiScale); null
// when nothing was done, as always at 96 DPI.
Graphics::IFont* ScaleFontForWindowDpi(WinUi::HWND window, Graphics::IFont* font);
Graphics::IFont* UnscaleFontForWindowDpi(WinUi::HWND window, Graphics::IFont* font);
// Screen points between the two coordinate systems: the same point at 96 DPI.
Core::C2DPoint& PhysicalToLogicalScreenPoint(Core::C2DPoint& out, const Core::C2DPoint& point);
Core::C2DPoint& LogicalToPhysicalScreenPoint(Core::C2DPoint& out, const Core::C2DPoint& point);
// The window's horizontal (vertical) factor: its DPI factor, unless the logical
// width (height) is positive and the window's actual one (window rectangle of a
// child, client rectangle of a top-level) differs from logical x factor by 0.25
// pixel or more: then actual / logical.
double GetHorizontalScaleFactor(WinUi::HWND window, const Core::C2DSize& logical);
double GetVerticalScaleFactor(WinUi::HWND window, const Core::C2DSize& logical);

} // namespace Orvel::GUI
