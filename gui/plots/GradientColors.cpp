/*
 * Turns the two end colours into hue, saturation and value when they are set, then blends those
 * numbers on each request and converts the blend back to red, green and blue. The setters pay for
 * the conversion once, so both interpolators share one linear step and one way back, and differ
 * only in the scale of their result. All state lives in the caller's SGradientColors. The pixel
 * and alpha helpers stand apart and serve code that fills bitmaps.
 */
#include "gui/plots/GradientColors.h"

#include <algorithm>
#include <cmath>

namespace Orvel::DataModel::GUIWidgets
{

namespace
{

void GradientColorToHsv(const Graphics::CColor& color, double& hue, double& saturation, double& value)
{
    const double r = color.red, g = color.green, b = color.blue;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    hue = saturation = value = 0.0;
    if (max == 0.0)
        return;
    value = max;
    saturation = (max - min) / max;
    const double d = max - min;
    // A grey has no hue: 0/0 would give NaN, which nothing downstream may truncate.
    if (d == 0.0)
        return;
    // The largest component picks the formula: (255, 128, 0) gives 128 / 255, a hue of about 0.5
    // between red and green.
    if (r == max)
        hue = (g - b) / d;
    else if (g == max)
        hue = (b - r) / d + 2.0;
    else
        hue = (r - g) / d + 4.0;
    // Only the red branch can go below 0: (255, 0, 128) gives about -0.5, which becomes 5.5.
    if (hue < 0.0)
        hue += 6.0;
}

// Writes the three components for (h, s, v) in the unit of v; false when the hue lies
// in no sextant (the caller keeps its colour then).
bool GradientHsvToRgb(double h, double s, double v, double& red, double& green, double& blue)
{
    if (s == 0.0)
    {
        red = green = blue = v;
        return true;
    }
    // The test must come before the cast, which is undefined for NaN and for values beyond int.
    // The cast truncates toward zero, so a hue between -1 and 0 still lands in case 0.
    if (!std::isfinite(h) || h <= -1.0 || h >= 6.0)
        return false;
    const double m = (1.0 - s) * v;
    const double k = v - m;
    switch (static_cast<int>(h))
    {
    case 0: red = v, green = k * h + m, blue = m; break;
    case 1: red = k * (2.0 - h) + m, green = v, blue = m; break;
    case 2: red = m, green = v, blue = k * (h - 2.0) + m; break;
    case 3: red = m, green = k * (4.0 - h) + m, blue = v; break;
    case 4: red = k * (h - 4.0) + m, green = m, blue = v; break;
    default: red = v, green = m, blue = k * (6.0 - h) + m; break;
    }
    return true;
}

std::uint8_t GradientByte(double component)
{
    // The negated test also sends NaN to 0. In-range values are truncated, so 127.9 gives 127.
    if (!(component > 0.0))
        return 0;
    if (component >= 255.0)
        return 255;
    return static_cast<std::uint8_t>(component);
}

void GradientAt(const SGradientColors& g, double t, double& h, double& s, double& v)
{
    // The hue follows the number line, not the shorter way round the circle: from 5.5 to 0.5 it
    // passes 3 halfway.
    h = g.lowHue + (g.highHue - g.lowHue) * t;
    s = g.lowSaturation + (g.highSaturation - g.lowSaturation) * t;
    v = g.lowValue + (g.highValue - g.lowValue) * t;
}

} // namespace

void InitGradientColors(SGradientColors& gradient)
{
    gradient = SGradientColors{};
}

void SetGradientLowColor(SGradientColors& gradient, const Graphics::CColor& color)
{
    GradientColorToHsv(color, gradient.lowHue, gradient.lowSaturation, gradient.lowValue);
}

void SetGradientHighColor(SGradientColors& gradient, const Graphics::CColor& color)
{
    GradientColorToHsv(color, gradient.highHue, gradient.highSaturation, gradient.highValue);
}

void InterpolateColor(const SGradientColors& gradient, double t, Graphics::CColor& out)
{
    double h, s, v, r, g, b;
    GradientAt(gradient, t, h, s, v);
    if (!GradientHsvToRgb(h, s, v, r, g, b))
        return;
    out.red = GradientByte(r);
    out.green = GradientByte(g);
    out.blue = GradientByte(b);
}

void InterpolateColorUnit(const SGradientColors& gradient, double t, double& red, double& green, double& blue)
{
    double h, s, v;
    GradientAt(gradient, t, h, s, v);
    // Scaling the value by 1/255 is enough, as all three results are proportional to it. Nothing
    // is clamped here, and a hue in no sextant leaves the caller's components as they were.
    GradientHsvToRgb(h, s, v * 0.00392156862745098, red, green, blue);
}

std::uint32_t PremultipliedPixel(const Graphics::CColor& color, int alpha)
{
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
    // (c x a + 127) / 255 rounds c x a / 255 to the nearest integer.
    const auto scale = [a](std::uint8_t c) { return (std::uint32_t(c) * a + 127u) / 255u; };
    // No scaled byte can exceed a, so the four fields never overlap. A component of 1 gives 1 at
    // alpha 128 and 0 at alpha 127.
    return (a << 24) | (scale(color.red) << 16) | (scale(color.green) << 8) | scale(color.blue);
}

int OpacityToAlpha(double opacity)
{
    if (!(opacity > 0.0))
        return 0;
    if (opacity >= 1.0)
        return 255;
    return static_cast<int>(opacity * 255.0 + 0.5);
}

} // namespace Orvel::DataModel::GUIWidgets
