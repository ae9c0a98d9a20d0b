#pragma once

// The drawing interfaces: everything that draws in two dimensions (widgets, drawers,
// images, scripts) draws through these and nothing else.
//
// Coordinates and lengths are doubles in cairo user space (the current transformation
// applies); colours are 0-1 per component; angles are degrees; text is UTF-8.
// Enumerated arguments are cairo's own values, listed with each operation. Objects
// returned by New*/Create*/EndGroup/GetClipRectangles belong to the caller; the facet
// accessors of IDrawSurface return parts of the surface itself.

#include "graphics/drawing/DrawTypes.h"

#include "core/base/Collections.h"
#include "core/objects/DynamicObject.h"
#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "platform/wingdi/wingdi.h"

namespace Orvel::Graphics
{

class IBitmap;
class IFont;

// Identifiers that IDynamicObject::GetInterface of a surface answers.
inline constexpr char kCairoContextTypeId[] = "{EFF15238-B378-4259-BF2A-958202B7F8A2}";  // cairo_t*
inline constexpr char kDeviceContextTypeId[] = "{C2CE2AC1-241E-42EF-8AE6-A24463B7B392}"; // HDC of the target
inline constexpr char kTargetBitmapTypeId[] = "{B7124001-4058-4C35-8760-A88EF7DA49C8}";  // IBitmap* view

class IDrawSettings
{
public:
    // 0 default, 1 none, 2 gray, 3 subpixel, 4 fast, 5 good, 6 best.
    virtual void SetAntialias(int antialias) = 0;
    // cairo operators: 2 over, 11 xor, 12 add, 14 multiply, 23 difference, ...
    virtual void SetBlendMode(int mode) = 0;
    // 0 winding, 1 even-odd.
    virtual void SetFillRule(int rule) = 0;
    virtual void SetTolerance(double tolerance) = 0;
    virtual void SetLineWidth(double width) = 0;
    // 0 butt, 1 round, 2 square.
    virtual void SetLineCap(int cap) = 0;
    // 0 miter, 1 round, 2 bevel.
    virtual void SetLineJoin(int join) = 0;
    virtual void SetDash(const double* dashes, int count, double offset) = 0;
    virtual ~IDrawSettings() = default;
};

class IDrawTransform
{
public:
    virtual void Translate(double dx, double dy) = 0;
    virtual void Scale(double sx, double sy) = 0;
    // Multiples of 90 degrees give exact integer matrices.
    virtual void Rotate(double degrees) = 0;
    virtual ~IDrawTransform() = default;
};

class IDrawClipping
{
public:
    virtual Geometry::Rectangle<double> GetClipExtents() = 0;
    // The clip as rectangles, or null when it is not made of rectangles.
    virtual Core::IConstIterator<Geometry::Rectangle<double>>* GetClipRectangles() = 0;
    virtual bool IsInClip(double x, double y) = 0;
    virtual ~IDrawClipping() = default;
};

class IDrawFont
{
public:
    // Mode 0: the glyphs' box (kTextBoundaries); 1: the font's whole line height
    // (kTextAsTypographicLine). The width includes the advance and any overhang to
    // the left of the origin.
    virtual Geometry::Rectangle<double> GetTextExtents(const char* utf8, int mode) = 0;
    virtual SDoublePair GetTextSize(const char* utf8, int mode) = 0;
    // slant 0 normal, 1 italic; weight 0 normal, 1 bold.
    virtual void SelectFontFace(const char* family, int slant, int weight) = 0;
    virtual void SetFontSize(double size) = 0;
    // A GDI font (its description and pixel height); null selects cairo's default face.
    virtual void SetSystemFont(WinGdi::HFONT font) = 0;
    virtual void SetFont(const IFont* font) = 0;
    virtual ~IDrawFont() = default;
};

class IDrawPattern
{
public:
    virtual void SelectAsSource() = 0;
    // The surface's mask becomes this pattern (the surface takes a reference).
    virtual void SelectAsMask() = 0;
    // 0 none, 1 repeat, 2 reflect, 3 pad.
    virtual void SetExtend(int extend) = 0;
    // 0 fast, 1 good, 2 best, 3 nearest, 4 bilinear, 5 gaussian.
    virtual void SetFilter(int filter) = 0;
    virtual ~IDrawPattern() = default;
};

class IGradientDrawPattern : public virtual IDrawPattern
{
public:
    virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
    virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
};

class IDrawPatternFactory
{
public:
    // Each returns a new pattern owned by the caller, null when cairo reports an error.
    virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
    virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
    virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) = 0;
    virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1,
                                                    double cy1, double radius1) = 0;
    // The bitmap's top-left pixel at user point (x, y); null when the bitmap gives no
    // cairo surface. The bitmap must outlive the pattern.
    virtual IDrawPattern* NewBitmapPattern(const IBitmap& bitmap, double x, double y) = 0;
    virtual ~IDrawPatternFactory() = default;
};

class IDrawPath
{
public:
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual void Arc(double xc, double yc, double radius, double angle1, double angle2) = 0;
    virtual void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) = 0;
    virtual void Rectangle(double x, double y, double width, double height) = 0;
    virtual void RelMoveTo(double dx, double dy) = 0;
    virtual void RelLineTo(double dx, double dy) = 0;
    virtual void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) = 0;
    virtual void Text(const char* utf8) = 0;
    virtual void NewSubPath() = 0;
    virtual void Close() = 0;
    virtual void Clear() = 0;
    virtual SExtents GetExtents() = 0;
    virtual ~IDrawPath() = default;
};

class IDrawPatternSelect
{
public:
    virtual void SetRGB(double r, double g, double b) = 0;
    virtual void SetRGBA(double r, double g, double b, double a) = 0;
    // Bitmap pixel (x, y) lands on the user-space origin; extend and filter as for
    // patterns. A bitmap without pixels gives a transparent source, or no mask.
    virtual void SetBitmap(const IBitmap& bitmap, double x, double y, int extend, int filter) = 0;
    virtual ~IDrawPatternSelect() = default;
};

class IDrawSurface : public virtual Runtime::IDynamicObject
{
public:
    virtual IDrawSettings& GetSettings() = 0;
    virtual IDrawPath& GetPath() = 0;
    virtual IDrawPatternSelect& GetSource() = 0;
    virtual IDrawPatternSelect& GetMask() = 0;
    virtual IDrawTransform& GetTransform() = 0;
    virtual IDrawClipping& GetClipping() = 0;
    virtual IDrawFont& GetFont() = 0;
    virtual IDrawPatternFactory& GetPatterns() = 0;

    virtual void Paint() = 0;
    virtual void PaintWithAlpha(double alpha) = 0;
    // Paints through the selected mask; like Paint when there is none.
    virtual void PaintWithMask() = 0;
    // Stroke, fill and clip keep the path.
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void ClipWithPath() = 0;
    // At the current point. Invalid UTF-8 sequences are drawn as U+FFFD.
    virtual void WriteText(const char* utf8) = 0;
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void BeginGroup() = 0;
    virtual IDrawPattern* EndGroup() = 0;
    virtual void ShowPage() = 0;
    // Around GDI drawing into the same pixels: Flush before, MarkDirty after.
    virtual void Flush() = 0;
    virtual void MarkDirty() = 0;
    // Device pixels per user unit along each axis; (0, 0) without a target.
    virtual SDoublePair GetDeviceScale() = 0;
    // Moves a user point onto the nearest whole device pixel.
    virtual void SnapToDevicePixels(double* x, double* y) = 0;
    virtual bool HasError() = 0;
};

class IConst2DSize
{
public:
    virtual Core::C2DSize GetSize() const = 0;
    virtual Core::IEventProvider& GetSizeChangedEvent() const = 0;
    virtual ~IConst2DSize() = default;
};

class I2DSize : public virtual IConst2DSize
{
public:
    virtual void SetSize(const Core::C2DSize& size) = 0;
};

class I2DDrawer
{
public:
    // Top-left corner at the user origin, at the drawer's own size.
    virtual void Draw(IDrawSurface& surface) = 0;
    // The point is relative to the drawer's top-left corner.
    virtual bool HitTest(const Core::C2DPoint& point) = 0;
    // False when the drawer cannot draw with a reduced opacity.
    virtual bool SetOpacity(double opacity) = 0;
    virtual ~I2DDrawer() = default;
};

class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize, public virtual IConst2DSize
{
public:
    virtual I2DDrawer& GetDrawer() = 0;
    // Whether parts of the rectangle show what lies beneath.
    virtual bool HasAlpha() = 0;
    // Without alpha, removes from the surface's clip the part of (origin, own size)
    // that lies inside area.
    virtual void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                   const Core::C2DRectangle& area) = 0;
    virtual void SetScale(double scale) = 0;
};

// A graphics object that tells when a part of it must be drawn again (the rectangle
// in its own coordinates). A light widget listens to its own graphics through it.
class IInvalidatingGraphics
{
public:
    virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvent() = 0;
    virtual ~IInvalidatingGraphics() = default;
};

} // namespace Orvel::Graphics
