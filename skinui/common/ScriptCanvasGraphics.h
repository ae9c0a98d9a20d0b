#pragma once

// The drawer of a skin's script canvas: it runs a compiled render script with
// its surface as the current script surface (graphics/drawing/CurrentDrawSurface.h), after
// setting the surface up so that the script draws in skin pixels with the
// element's text colour and font as defaults. The render command belongs to
// the skin model; disconnecting the drawer (before the model goes) drops it,
// after which nothing is drawn. GUI thread only.

#include <memory>

#include "core/base/Command.h"
#include "datamodel/capture/base/Connect.h"
#include "graphics/drawing/DrawTypes.h"
#include "graphics/surface/Font.h"
#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::AppEngine
{

class CScriptCanvasGraphics : public Graphics::C2DGraphicsBase, public virtual Core::IDisconnect
{
public:
    // The render command is not owned and may be null (nothing drawn).
    CScriptCanvasGraphics(Core::ICommand* render, bool mouseSensitive);
    ~CScriptCanvasGraphics() override;

    bool IsMouseSensitive() const { return m_mouseSensitive; }
    void SetScriptHandlesOpacity(bool handles) { m_scriptHandlesOpacity = handles; }
    bool GetScriptHandlesOpacity() const { return m_scriptHandlesOpacity; }
    void SetPixelScaleFactor(double scale) { m_pixelScale = scale; }
    double GetPixelScaleFactor() const { return m_pixelScale; }
    // Keeps a copy (the previous one goes) and redraws.
    void SetFont(const Graphics::IFont& font);
    // Null while no font was set: the surface's default face is drawn.
    const Graphics::IFont* GetFont() const { return m_font.get(); }
    bool IsFontSet() const { return m_font != nullptr; }
    // Stores and redraws only when a byte differs.
    void SetTextColor(const Graphics::CColor& colour);
    Graphics::CColor GetTextColor() const { return m_textColour; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    bool IsTransparent() const { return m_transparent; }
    bool HasRenderFunction() const { return m_render != nullptr; }

    // Redraws the whole canvas (the ".Invalidate" action of its element).
    void Invalidate() { InvalidateAll(); }

    // IDisconnect: drops the render command.
    void Disconnect() override { m_render = nullptr; }

    // I2DDrawer
    void Draw(Graphics::IDrawSurface& surface) override;
    // Its mouse sensitivity, for every point: the script decides what it draws where.
    bool HitTest(const Core::C2DPoint&) override { return m_mouseSensitive; }
    // The script applies the opacity itself only when it says so.
    bool SetOpacity(double opacity) override;
    double GetOpacity() const { return m_opacity; }
    // A transparent canvas has alpha: the script may leave pixels untouched.
    bool HasAlpha() override { return m_transparent; }
    // A transparent canvas lets what lies beneath show through.
    void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;

private:
    Core::ICommand* m_render;
    const bool m_mouseSensitive;
    bool m_scriptHandlesOpacity = false;
    double m_pixelScale = 1.0;
    double m_opacity = 1.0;
    std::unique_ptr<Graphics::IFont> m_font;
    Graphics::CColor m_textColour;
    bool m_transparent = true;
};

} // namespace Orvel::AppEngine
