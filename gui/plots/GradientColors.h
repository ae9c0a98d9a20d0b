#pragma once

// The two-colour ramp of the colour scales and colour maps: both ends kept as hue,
// saturation and value, the colour at a fraction interpolating the three separately
// (so red to blue passes through green, not grey), and the 32-bit pixel words the
// plots write into premultiplied bitmaps.

#include "graphics/drawing/DrawTypes.h"

#include <cstdint>

namespace Orvel::DataModel::GUIWidgets
{

// Hue in sextants (0 red, 2 green, 4 blue, below 6), saturation 0 to 1, value 0 to 255.
struct SGradientColors
{
    double lowHue = 0.0;
    double lowSaturation = 0.0;
    double lowValue = 0.0;
    double highHue = 0.0;
    double highSaturation = 0.0;
    double highValue = 255.0;
};

// Black to white.
void InitGradientColors(SGradientColors& gradient);
// A grey end (equal red, green and blue) gets hue 0 and saturation 0.
void SetGradientLowColor(SGradientColors& gradient, const Graphics::CColor& color);
void SetGradientHighColor(SGradientColors& gradient, const Graphics::CColor& color);
// The colour at t (not clamped: outside 0..1 extrapolates, each byte saturated to
// 0..255). A hue that is not finite or lies outside (-1, 6) leaves `out` as it was;
// alpha is never touched.
void InterpolateColor(const SGradientColors& gradient, double t, Graphics::CColor& out);
// The same as red, green and blue in 0 to 1 (for OpenGL).
void InterpolateColorUnit(const SGradientColors& gradient, double t, double& red, double& green, double& blue);

// The 0xAARRGGBB word of a premultiplied 32-bit bitmap: each component times
// alpha / 255, rounded. alpha is clamped to 0..255.
std::uint32_t PremultipliedPixel(const Graphics::CColor& color, int alpha);
// The byte alpha of an opacity (opacity x 255 + 0.5, truncated, within 0..255; NaN 0).
int OpacityToAlpha(double opacity);

} // namespace Orvel::DataModel::GUIWidgets
