#include "gui/core/application/TextMeasure.h"

#include "core/threads/CriticalSection.h"
#include "core/base/NumericCast.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/drawing/DrawInterfaces.h"

#include <cmath>
#include <memory>

namespace Orvel::GUI
{

namespace
{

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr int kTypographicLine = 1;

// A 2 × 2 32-bit bitmap and a drawing surface on it, remade when it has gone bad.
class CTextMeasureSurface : public Graphics::CDIBBitmap
{
public:
    CTextMeasureSurface() : Graphics::CDIBBitmap(Core::C2DSize(2, 2), 32) {}

    Graphics::IDrawSurface* GetSurface()
    {
        if (m_surface != nullptr && !m_surface->HasError() &&
            m_surface->GetInterface(Graphics::kDeviceContextTypeId) != nullptr)
            return m_surface.get();
        m_surface.reset(CreateDrawSurface());
        return m_surface.get();
    }

private:
    std::unique_ptr<Graphics::IDrawSurface> m_surface;
};

System::CCriticalSection& MeasureLock()
{
    static auto* lock = new System::CCriticalSection;
    return *lock;
}

CTextMeasureSurface& SharedSurface()
{
    static auto* surface = new CTextMeasureSurface;
    return *surface;
}

} // namespace

STextExtents MeasureText(const char* text, const Graphics::IFont* font, Graphics::IDrawSurface* surface,
                         double size)
{
    std::unique_ptr<Core::CLockGuard> guard;
    if (surface == nullptr)
    {
        guard = std::make_unique<Core::CLockGuard>(MeasureLock());
        surface = SharedSurface().GetSurface();
        if (surface == nullptr)
            return {};
    }
    surface->SaveState();
    // The font's face is used at unit size and scaled by `size`. Text extents are
    // user-space values, so the scale is applied to them as well as to the transform.
    surface->GetTransform().Scale(size, size);
    if (font != nullptr)
        surface->GetFont().SetFont(font);
    surface->GetFont().SetFontSize(1.0);
    Geometry::Rectangle<double> box =
        surface->GetFont().GetTextExtents(text != nullptr ? text : "", kTypographicLine);
    surface->RestoreState();
    return {box.origin.x * size, box.origin.y * size, box.size.x * size, box.size.y * size};
}

Core::C2DSize MeasureTextSize(const char* text, const Graphics::IFont* font, Graphics::IDrawSurface* surface,
                              double size)
{
    STextExtents extents = MeasureText(text, font, surface, size);
    return {Graphics::RoundHalfAway(extents.width), Graphics::RoundHalfAway(extents.height)};
}

Core::C2DSize GetRotatedTextBoxSize(double width, double height, double angle)
{
    int w = Graphics::RoundHalfAway(width + 3);
    int h = Graphics::RoundHalfAway(height + 3);
    if (angle == 0)
        return {w, h};
    double r = angle * kDegreesToRadians;
    double c = std::fabs(std::cos(r));
    double s = std::fabs(std::sin(r));
    return {Core::SaturatingCast<int>(c * w + s * h + 0.5), Core::SaturatingCast<int>(s * w + c * h + 0.5)};
}

} // namespace Orvel::GUI
