/*
 * Draws by running the render command against a surface already given the canvas's colour, scale
 * and, when one is set, font. The setters only store state. A new font or colour also invalidates,
 * so it shows at the next Draw. Opacity is kept for callers and Draw does not apply it.
 */
#include "skinui/common/ScriptCanvasGraphics.h"

#include "graphics/drawing/DrawInterfaces.h"
#include "graphics/drawing/CurrentDrawSurface.h"

namespace Orvel::AppEngine
{

CScriptCanvasGraphics::CScriptCanvasGraphics(Core::ICommand* render, bool mouseSensitive)
    : m_render(render), m_mouseSensitive(mouseSensitive)
{
}

CScriptCanvasGraphics::~CScriptCanvasGraphics() = default;

void CScriptCanvasGraphics::SetFont(const Graphics::IFont& font)
{
    m_font.reset(font.Clone());
    InvalidateAll();
}

void CScriptCanvasGraphics::SetTextColor(const Graphics::CColor& colour)
{
    if (colour == m_textColour)
        return;
    m_textColour = colour;
    InvalidateAll();
}

void CScriptCanvasGraphics::Draw(Graphics::IDrawSurface& surface)
{
    if (m_render == nullptr)
        return;
    surface.SaveState();
    if (m_font != nullptr)
        surface.GetFont().SetFont(m_font.get());
    // Colour bytes become fractions from 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    constexpr double kByte = 1.0 / 255.0;
    surface.GetSource().SetRGB(m_textColour.red * kByte, m_textColour.green * kByte, m_textColour.blue * kByte);
    surface.GetTransform().Scale(m_pixelScale, m_pixelScale);
    // The earlier surface is put back after the command, so a script canvas drawn inside another
    // leaves the outer script's surface current.
    Graphics::IDrawSurface* previous = Graphics::ExchangeCurrentDrawSurface(&surface);
    m_render->Execute();
    Graphics::ExchangeCurrentDrawSurface(previous);
    surface.RestoreState();
}

bool CScriptCanvasGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return m_scriptHandlesOpacity;
}

void CScriptCanvasGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                                              const Core::C2DRectangle& area)
{
    if (!m_transparent)
        C2DGraphicsBase::ExcludeOpaqueArea(surface, origin, area);
}

} // namespace Orvel::AppEngine
