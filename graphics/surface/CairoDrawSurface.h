#pragma once

// The drawing surface over a cairo context: each operation is one or two cairo calls.
// A surface is made over a context already set up for its target (a bitmap, an
// offscreen, a device context) and draws until it is deleted. One thread at a time.

#include "graphics/drawing/DrawInterfaces.h"

#include <cairo.h>

#include <string>

namespace Orvel::Graphics
{

class CairoDrawSurface;

class CairoPath : public virtual IDrawPath
{
public:
    // Adds a reference to the context.
    explicit CairoPath(cairo_t* context);
    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;
    ~CairoPath() override;

    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    // Angles in degrees.
    void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
    void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
    void Rectangle(double x, double y, double width, double height) override;
    void RelMoveTo(double dx, double dy) override;
    void RelLineTo(double dx, double dy) override;
    void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override;
    void Text(const char* utf8) override;
    void NewSubPath() override;
    void Close() override;
    void Clear() override;
    SExtents GetExtents() override;

    // Forgets the context (released); later calls do nothing.
    void Detach();

private:
    cairo_t* m_context;
    std::string m_text; // text with invalid sequences replaced
};

// The caller owns a pattern and must delete it before its surface.
class CairoPattern : public virtual IDrawPattern
{
public:
    // Takes the pattern's reference.
    CairoPattern(CairoDrawSurface* owner, cairo_pattern_t* pattern);
    CairoPattern(const CairoPattern&) = delete;
    CairoPattern& operator=(const CairoPattern&) = delete;
    ~CairoPattern() override;

    void SelectAsSource() override;
    void SelectAsMask() override;
    void SetExtend(int extend) override;
    void SetFilter(int filter) override;

    cairo_pattern_t* GetCairoPattern() const { return m_pattern; }

protected:
    CairoDrawSurface* m_owner;
    cairo_pattern_t* m_pattern;
};

class CairoGradientPattern : public CairoPattern, public virtual IGradientDrawPattern
{
public:
    using CairoPattern::CairoPattern;
    void AddColorStopRGB(double offset, double r, double g, double b) override;
    void AddColorStopRGBA(double offset, double r, double g, double b, double a) override;
};

class CairoRectanglesIterator : public virtual Core::IConstIterator<Geometry::Rectangle<double>>
{
public:
    // Takes the list.
    explicit CairoRectanglesIterator(cairo_rectangle_list_t* list) : m_list(list) {}
    CairoRectanglesIterator(const CairoRectanglesIterator&) = delete;
    CairoRectanglesIterator& operator=(const CairoRectanglesIterator&) = delete;
    ~CairoRectanglesIterator() override;

    bool IsEnd() const override;
    void End() override { m_index = -1; }
    void First() override { m_index = 0; }
    void Next() override;
    const Geometry::Rectangle<double>& GetCurrent() const override;

private:
    cairo_rectangle_list_t* m_list;
    int m_index = -1;
    mutable Geometry::Rectangle<double> m_current;
};

class CairoDrawSurface : public virtual IDrawSurface,
                         public virtual IDrawSettings,
                         public virtual IDrawTransform,
                         public virtual IDrawClipping,
                         public virtual IDrawFont,
                         public virtual IDrawPatternFactory
{
public:
    // Adds references of its own; the caller keeps and releases its own.
    explicit CairoDrawSurface(cairo_t* context);
    CairoDrawSurface(const CairoDrawSurface&) = delete;
    CairoDrawSurface& operator=(const CairoDrawSurface&) = delete;
    ~CairoDrawSurface() override;

    // IDynamicObject: the context, the target's DC and a bitmap view of the target
    // (made once, owned by the surface) by their identifiers.
    const void* GetConstInterface(const char* typeId) const override;
    void* GetInterface(const char* typeId) override;

    IDrawSettings& GetSettings() override { return *this; }
    IDrawPath& GetPath() override { return m_path; }
    IDrawPatternSelect& GetSource() override { return m_sourceSelector; }
    IDrawPatternSelect& GetMask() override { return m_maskSelector; }
    IDrawTransform& GetTransform() override { return *this; }
    IDrawClipping& GetClipping() override { return *this; }
    IDrawFont& GetFont() override { return *this; }
    IDrawPatternFactory& GetPatterns() override { return *this; }

    void Paint() override;
    void PaintWithAlpha(double alpha) override;
    void PaintWithMask() override;
    void StrokePath() override;
    void FillPath() override;
    void ClipWithPath() override;
    void WriteText(const char* utf8) override;
    void SaveState() override;
    void RestoreState() override;
    void BeginGroup() override;
    IDrawPattern* EndGroup() override;
    void ShowPage() override;
    // Also writes back targets that are drawn through a copy of a DC's bitmap.
    void Flush() override;
    void MarkDirty() override;
    SDoublePair GetDeviceScale() override;
    void SnapToDevicePixels(double* x, double* y) override;
    bool HasError() override;

    void SetAntialias(int antialias) override;
    void SetBlendMode(int mode) override;
    void SetFillRule(int rule) override;
    void SetTolerance(double tolerance) override;
    void SetLineWidth(double width) override;
    void SetLineCap(int cap) override;
    void SetLineJoin(int join) override;
    void SetDash(const double* dashes, int count, double offset) override;

    void Translate(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    void Rotate(double degrees) override;

    Geometry::Rectangle<double> GetClipExtents() override;
    Core::IConstIterator<Geometry::Rectangle<double>>* GetClipRectangles() override;
    bool IsInClip(double x, double y) override;

    Geometry::Rectangle<double> GetTextExtents(const char* utf8, int mode) override;
    SDoublePair GetTextSize(const char* utf8, int mode) override;
    void SelectFontFace(const char* family, int slant, int weight) override;
    void SetFontSize(double size) override;
    void SetSystemFont(WinGdi::HFONT font) override;
    void SetFont(const IFont* font) override;

    IDrawPattern* NewRGB(double r, double g, double b) override;
    IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
    IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
    IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1, double cy1,
                                            double radius1) override;
    IDrawPattern* NewBitmapPattern(const IBitmap& bitmap, double x, double y) override;

    cairo_t* GetContext() const { return m_context; }
    // The mask used by PaintWithMask; the surface takes a reference (null clears it).
    void SetMaskPattern(cairo_pattern_t* pattern);

protected:
    // Releases the context and everything made from it; the surface then draws nothing.
    void ReleaseContext();

private:
    class CairoSourcePatternSelector : public virtual IDrawPatternSelect
    {
    public:
        explicit CairoSourcePatternSelector(cairo_t* context);
        CairoSourcePatternSelector(const CairoSourcePatternSelector&) = delete;
        CairoSourcePatternSelector& operator=(const CairoSourcePatternSelector&) = delete;
        ~CairoSourcePatternSelector() override;
        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, int extend, int filter) override;
        void Detach();

    private:
        cairo_t* m_context;
    };

    class CairoMaskPatternSelector : public virtual IDrawPatternSelect
    {
    public:
        explicit CairoMaskPatternSelector(CairoDrawSurface* owner) : m_owner(owner) {}
        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, int extend, int filter) override;

    private:
        CairoDrawSurface* m_owner;
    };

    void ApplyFont(WinGdi::HFONT font, const class IFontDescription& description);
    const char* Safe(const char* utf8);

    cairo_t* m_context;
    bool m_hasContext = true; // false after ReleaseContext (m_context is cairo's nil context)
    CairoPath m_path;
    cairo_pattern_t* m_maskPattern = nullptr;
    IBitmap* m_targetBitmap = nullptr;
    CairoMaskPatternSelector m_maskSelector{this};
    CairoSourcePatternSelector m_sourceSelector;
    std::string m_text; // text with invalid sequences replaced
};

} // namespace Orvel::Graphics
