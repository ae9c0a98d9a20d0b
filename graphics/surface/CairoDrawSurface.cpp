/*
 * Carries out the drawing interfaces as cairo calls on one shared context. The surface, its path
 * object and its source selector each hold a reference to that context, so a path built through
 * one is stroked, filled or clipped by another. The mask is the exception: it is kept in the
 * surface and reaches cairo only when PaintWithMask runs. Patterns belong to the caller but select
 * themselves through their owner. Once ReleaseContext has run, the three references point at
 * cairo's nil context and drawing has no effect.
 */
#include "graphics/surface/CairoDrawSurface.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/Font.h"
#include "graphics/drawing/TextFunctions.h"
#include "platform/wingdi/CairoDC.h"

#include <cmath>
#include <cstring>

namespace Orvel::Graphics
{
namespace
{

constexpr double kRadiansPerDegree = 0.017453292519943295;

// cairo's nil context: every call on it is a harmless no-op. A surface whose context
// was handed back keeps pointing at it instead of at null.
cairo_t* NilContext()
{
    // cairo_create does not return null: for a null target it gives a static context in an error
    // state, which cairo_destroy ignores. Destructors can therefore treat it like a real one.
    return cairo_create(nullptr);
}

// Takes over the caller's reference to a new cairo pattern and makes the interface object around
// it. cairo reports a failed creation as a pattern in an error state, so the status is checked,
// the failed pattern dropped and null returned.
template <class Pattern>
Pattern* Wrap(CairoDrawSurface* owner, cairo_pattern_t* pattern)
{
    if (pattern == nullptr)
        return nullptr;
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS)
    {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    return new Pattern(owner, pattern);
}

} // namespace

// CairoPath ---------------------------------------------------------------------------

CairoPath::CairoPath(cairo_t* context) : m_context(cairo_reference(context)) {}
CairoPath::~CairoPath()
{
    cairo_destroy(m_context);
}

// Gives up the reference now instead of at destruction. The member is not left null, so the other
// methods need no check.
void CairoPath::Detach()
{
    cairo_destroy(m_context);
    m_context = NilContext();
}

void CairoPath::MoveTo(double x, double y)
{
    cairo_move_to(m_context, x, y);
}
void CairoPath::LineTo(double x, double y)
{
    cairo_line_to(m_context, x, y);
}
void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_curve_to(m_context, x1, y1, x2, y2, x3, y3);
}
// Runs towards increasing angles; as cairo's y axis points down, 0 to 90 is the quarter from the
// right-hand side to the bottom. A current point is joined to the arc's start by a line.
void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc(m_context, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}
void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc_negative(m_context, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}
void CairoPath::Rectangle(double x, double y, double width, double height)
{
    cairo_rectangle(m_context, x, y, width, height);
}
void CairoPath::RelMoveTo(double dx, double dy)
{
    cairo_rel_move_to(m_context, dx, dy);
}
void CairoPath::RelLineTo(double dx, double dy)
{
    cairo_rel_line_to(m_context, dx, dy);
}
void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
    cairo_rel_curve_to(m_context, dx1, dy1, dx2, dy2, dx3, dy3);
}
// Adds glyph outlines at the current point in the context's font. Invalid UTF-8 would put the
// whole context into a lasting error state, so the text goes through SafeUtf8 first, with m_text
// as its buffer.
void CairoPath::Text(const char* utf8)
{
    cairo_text_path(m_context, SafeUtf8(utf8, m_text));
}
void CairoPath::NewSubPath()
{
    cairo_new_sub_path(m_context);
}
void CairoPath::Close()
{
    cairo_close_path(m_context);
}
void CairoPath::Clear()
{
    cairo_new_path(m_context);
}

SExtents CairoPath::GetExtents()
{
    SExtents e;
    cairo_path_extents(m_context, &e.x1, &e.y1, &e.x2, &e.y2);
    return e;
}

// Patterns ----------------------------------------------------------------------------

CairoPattern::CairoPattern(CairoDrawSurface* owner, cairo_pattern_t* pattern)
    : m_owner(owner), m_pattern(pattern)
{
}
CairoPattern::~CairoPattern()
{
    cairo_pattern_destroy(m_pattern);
}

void CairoPattern::SelectAsSource()
{
    cairo_set_source(m_owner->GetContext(), m_pattern);
}
// The owner takes its own reference to the same cairo pattern. This object may be deleted while
// its pattern is still the mask, and until then SetExtend and SetFilter also change that mask.
void CairoPattern::SelectAsMask()
{
    m_owner->SetMaskPattern(m_pattern);
}
void CairoPattern::SetExtend(int extend)
{
    cairo_pattern_set_extend(m_pattern, cairo_extend_t(extend));
}
void CairoPattern::SetFilter(int filter)
{
    cairo_pattern_set_filter(m_pattern, cairo_filter_t(filter));
}

void CairoGradientPattern::AddColorStopRGB(double offset, double r, double g, double b)
{
    cairo_pattern_add_color_stop_rgb(m_pattern, offset, r, g, b);
}
void CairoGradientPattern::AddColorStopRGBA(double offset, double r, double g, double b, double a)
{
    cairo_pattern_add_color_stop_rgba(m_pattern, offset, r, g, b, a);
}

// CairoRectanglesIterator ----------------------------------------------------------------

CairoRectanglesIterator::~CairoRectanglesIterator()
{
    cairo_rectangle_list_destroy(m_list);
}

// The index starts at -1, so a new iterator is at its end until First is called. With two
// rectangles it goes 0, 1, 2, and 2 ends the walk.
bool CairoRectanglesIterator::IsEnd() const
{
    return m_list == nullptr || m_index < 0 || m_index >= m_list->num_rectangles;
}

void CairoRectanglesIterator::Next()
{
    if (m_index >= 0)
        ++m_index;
}

// Call only while IsEnd is false. The result refers to m_current, which the next call overwrites.
const Geometry::Rectangle<double>& CairoRectanglesIterator::GetCurrent() const
{
    const cairo_rectangle_t& r = m_list->rectangles[m_index];
    m_current = Geometry::Rectangle<double>{{r.x, r.y}, {r.width, r.height}};
    return m_current;
}

// Selectors ---------------------------------------------------------------------------

CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* context)
    : m_context(cairo_reference(context))
{
}
CairoDrawSurface::CairoSourcePatternSelector::~CairoSourcePatternSelector()
{
    cairo_destroy(m_context);
}

void CairoDrawSurface::CairoSourcePatternSelector::Detach()
{
    cairo_destroy(m_context);
    m_context = NilContext();
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b)
{
    cairo_set_source_rgb(m_context, r, g, b);
}
void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_set_source_rgba(m_context, r, g, b, a);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y,
                                                             int extend, int filter)
{
    // The surface may look straight at the bitmap's pixels, so the bitmap has to stay alive while
    // it is the source.
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap);
    if (surface == nullptr)
    {
        // A transparent colour replaces the previous source, which would otherwise be painted in
        // place of the bitmap.
        cairo_set_source_rgba(m_context, 0, 0, 0, 0);
        return;
    }
    // The negated offset brings the bitmap's pixel (x, y) to the user-space origin: with x = 16,
    // column 16 is drawn at 0.
    cairo_set_source_surface(m_context, surface, -x, -y);
    cairo_surface_destroy(surface);
    // The call above made a new pattern with default settings, so filter and extend can only be
    // set after it. cairo_get_source lends the pattern; it must not be destroyed here.
    cairo_pattern_t* source = cairo_get_source(m_context);
    cairo_pattern_set_filter(source, cairo_filter_t(filter));
    cairo_pattern_set_extend(source, cairo_extend_t(extend));
}

// cairo masks by alpha alone. An RGB pattern is opaque, so this mask lets the whole source through
// whatever its colour.
void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b)
{
    cairo_pattern_t* pattern = cairo_pattern_create_rgb(r, g, b);
    m_owner->SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_pattern_t* pattern = cairo_pattern_create_rgba(r, g, b, a);
    m_owner->SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y,
                                                           int extend, int filter)
{
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap);
    if (surface == nullptr)
    {
        m_owner->SetMaskPattern(nullptr);
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t matrix;
    // A pattern matrix maps user space to pattern space, so adding (x, y) has the same effect as
    // the source selector's negated offset.
    cairo_matrix_init_translate(&matrix, x, y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, cairo_filter_t(filter));
    cairo_pattern_set_extend(pattern, cairo_extend_t(extend));
    m_owner->SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

// CairoDrawSurface ----------------------------------------------------------------------

CairoDrawSurface::CairoDrawSurface(cairo_t* context)
    : m_context(cairo_reference(context)), m_path(context), m_sourceSelector(context)
{
    EnsureCairoInitialised();
}

CairoDrawSurface::~CairoDrawSurface()
{
    cairo_destroy(m_context);
    if (m_maskPattern != nullptr)
        cairo_pattern_destroy(m_maskPattern);
    delete m_targetBitmap;
}

// The path and the source selector must let go too: one reference left behind would keep the
// context and its target surface alive. The flag lets HasError and GetDeviceScale tell the nil
// context from a failed one.
void CairoDrawSurface::ReleaseContext()
{
    cairo_destroy(m_context);
    m_context = NilContext();
    m_hasContext = false;
    m_path.Detach();
    m_sourceSelector.Detach();
}

const char* CairoDrawSurface::Safe(const char* utf8)
{
    return SafeUtf8(utf8, m_text);
}

const void* CairoDrawSurface::GetConstInterface(const char* typeId) const
{
    return const_cast<CairoDrawSurface*>(this)->GetInterface(typeId);
}

void* CairoDrawSurface::GetInterface(const char* typeId)
{
    if (typeId == nullptr)
        return nullptr;
    if (std::strcmp(typeId, kCairoContextTypeId) == 0)
        return m_context;
    if (std::strcmp(typeId, kDeviceContextTypeId) == 0)
        return GetCairoContextDC(m_context);
    if (std::strcmp(typeId, kTargetBitmapTypeId) == 0)
    {
        if (m_targetBitmap == nullptr)
            m_targetBitmap = CreateBitmapForCairoContext(m_context);
        return m_targetBitmap;
    }
    return nullptr;
}

// The new pattern is referenced before the old one is dropped. If both are the same and this was
// the last reference, the reverse order would free it before it is stored.
void CairoDrawSurface::SetMaskPattern(cairo_pattern_t* pattern)
{
    if (pattern != nullptr)
        cairo_pattern_reference(pattern);
    if (m_maskPattern != nullptr)
        cairo_pattern_destroy(m_maskPattern);
    m_maskPattern = pattern;
}

void CairoDrawSurface::Paint()
{
    cairo_paint(m_context);
}
void CairoDrawSurface::PaintWithAlpha(double alpha)
{
    cairo_paint_with_alpha(m_context, alpha);
}

// The mask is placed by the transform in force now, not by the one in force when it was set.
void CairoDrawSurface::PaintWithMask()
{
    if (m_maskPattern != nullptr)
        cairo_mask(m_context, m_maskPattern);
    else
        cairo_paint(m_context);
}

// Stroke, fill and clip use cairo's preserving calls: the path stays, so it can be filled and then
// outlined. Clear it before starting an unrelated shape.
void CairoDrawSurface::StrokePath()
{
    cairo_stroke_preserve(m_context);
}
void CairoDrawSurface::FillPath()
{
    cairo_fill_preserve(m_context);
}
void CairoDrawSurface::ClipWithPath()
{
    cairo_clip_preserve(m_context);
}
void CairoDrawSurface::WriteText(const char* utf8)
{
    cairo_show_text(m_context, Safe(utf8));
}
// cairo saves the transform, clip, source and font, but not m_maskPattern, which lives in this
// object: RestoreState does not bring back an earlier mask.
void CairoDrawSurface::SaveState()
{
    cairo_save(m_context);
}
void CairoDrawSurface::RestoreState()
{
    cairo_restore(m_context);
}
void CairoDrawSurface::BeginGroup()
{
    cairo_push_group(m_context);
}
// Restores the state saved by BeginGroup and returns what was drawn since as a pattern the caller
// owns; null on a cairo error, as without a matching BeginGroup.
IDrawPattern* CairoDrawSurface::EndGroup()
{
    return Wrap<CairoPattern>(this, cairo_pop_group(m_context));
}
void CairoDrawSurface::ShowPage()
{
    cairo_show_page(m_context);
}

void CairoDrawSurface::Flush()
{
    if (cairo_surface_t* target = cairo_get_target(m_context))
        WinGdi::SyncCairoSurfaceToDC(target);
}

void CairoDrawSurface::MarkDirty()
{
    if (cairo_surface_t* target = cairo_get_target(m_context))
        cairo_surface_mark_dirty(target);
}

// Sends the vector (1, 1) through the transform, then applies the target's own scale: Scale(2, 2)
// on a target of device scale 1.5 gives 3 on both axes.
SDoublePair CairoDrawSurface::GetDeviceScale()
{
    cairo_surface_t* target = cairo_get_target(m_context);
    // The nil context's target is an error surface, not null, so the flag has to be tested as
    // well.
    if (target == nullptr || !m_hasContext)
        return {};
    double x = 1.0, y = 1.0;
    cairo_user_to_device_distance(m_context, &x, &y);
    double sx = 1.0, sy = 1.0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    return {x * sx, y * sy};
}

// Moves a user-space point to the nearest whole device pixel. The target's offset is added for the
// rounding and then removed, so the grid is the target's own. With an identity transform, device
// scale 1.5 and no offset, 3 becomes 4.5, rounds to 5 and returns as 3.33.
void CairoDrawSurface::SnapToDevicePixels(double* x, double* y)
{
    if (x == nullptr || y == nullptr)
        return;
    cairo_user_to_device(m_context, x, y);
    double sx = 1.0, sy = 1.0, ox = 0.0, oy = 0.0;
    if (cairo_surface_t* target = cairo_get_target(m_context))
    {
        cairo_surface_get_device_scale(target, &sx, &sy);
        cairo_surface_get_device_offset(target, &ox, &oy);
    }
    if (sx == 0.0)
        sx = 1.0;
    if (sy == 0.0)
        sy = 1.0;
    *x = (std::round(sx * *x + ox) - ox) / sx;
    *y = (std::round(sy * *y + oy) - oy) / sy;
    cairo_device_to_user(m_context, x, y);
}

// A released surface reports no error, although the nil context itself has an error status.
bool CairoDrawSurface::HasError()
{
    if (!m_hasContext)
        return false;
    if (cairo_status(m_context) != CAIRO_STATUS_SUCCESS)
        return true;
    cairo_surface_t* target = cairo_get_target(m_context);
    return target != nullptr && cairo_surface_status(target) != CAIRO_STATUS_SUCCESS;
}

void CairoDrawSurface::SetAntialias(int antialias)
{
    cairo_set_antialias(m_context, cairo_antialias_t(antialias));
}
void CairoDrawSurface::SetBlendMode(int mode)
{
    cairo_set_operator(m_context, cairo_operator_t(mode));
}
void CairoDrawSurface::SetFillRule(int rule)
{
    cairo_set_fill_rule(m_context, cairo_fill_rule_t(rule));
}
void CairoDrawSurface::SetTolerance(double tolerance)
{
    cairo_set_tolerance(m_context, tolerance);
}
void CairoDrawSurface::SetLineWidth(double width)
{
    cairo_set_line_width(m_context, width);
}
void CairoDrawSurface::SetLineCap(int cap)
{
    cairo_set_line_cap(m_context, cairo_line_cap_t(cap));
}
void CairoDrawSurface::SetLineJoin(int join)
{
    cairo_set_line_join(m_context, cairo_line_join_t(join));
}
void CairoDrawSurface::SetDash(const double* dashes, int count, double offset)
{
    cairo_set_dash(m_context, dashes, count, offset);
}

void CairoDrawSurface::Translate(double dx, double dy)
{
    cairo_translate(m_context, dx, dy);
}
void CairoDrawSurface::Scale(double sx, double sy)
{
    cairo_scale(m_context, sx, sy);
}

// The angle is first brought into one positive turn so that the quarter turns are recognised: fmod
// takes -450 to -90, and adding 360 gives 270.
void CairoDrawSurface::Rotate(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    if (a == 0.0)
        return;
    cairo_matrix_t matrix;
    // Quarter turns as exact integer matrices, so that pixel grids stay aligned.
    if (a == 90.0)
        cairo_matrix_init(&matrix, 0, 1, -1, 0, 0, 0);
    else if (a == 180.0)
        cairo_matrix_init(&matrix, -1, 0, 0, -1, 0, 0);
    else if (a == 270.0)
        cairo_matrix_init(&matrix, 0, -1, 1, 0, 0, 0);
    else
        cairo_matrix_init_rotate(&matrix, a * kRadiansPerDegree);
    cairo_transform(m_context, &matrix);
}

Geometry::Rectangle<double> CairoDrawSurface::GetClipExtents()
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(m_context, &x1, &y1, &x2, &y2);
    return {{x1, y1}, {x2 - x1, y2 - y1}};
}

// Null when the clip cannot be given as user-space rectangles, for example after clipping to a
// curve. The iterator takes over the list, and the caller owns the iterator.
Core::IConstIterator<Geometry::Rectangle<double>>* CairoDrawSurface::GetClipRectangles()
{
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(m_context);
    if (list == nullptr)
        return nullptr;
    if (list->status != CAIRO_STATUS_SUCCESS)
    {
        cairo_rectangle_list_destroy(list);
        return nullptr;
    }
    return new CairoRectanglesIterator(list);
}

bool CairoDrawSurface::IsInClip(double x, double y)
{
    return cairo_in_clip(m_context, x, y) != 0;
}

// A box relative to the pen position that covers the advance and any ink left of the pen: bearing
// -2 and advance 30 give x = -2 and width 32; bearing 3 gives x = 0 and width 30.
Geometry::Rectangle<double> CairoDrawSurface::GetTextExtents(const char* utf8, int mode)
{
    cairo_text_extents_t extents{};
    cairo_text_extents(m_context, Safe(utf8), &extents);
    Geometry::Rectangle<double> box{{std::min(extents.x_bearing, 0.0), extents.y_bearing},
                                    {extents.x_advance + std::max(-extents.x_bearing, 0.0), extents.height}};
    // Mode 1 takes the height from the font, not the glyphs, so it is the same whatever the text;
    // the box then starts one ascent above the baseline.
    if (mode == 1)
    {
        cairo_font_extents_t font{};
        cairo_scaled_font_extents(cairo_get_scaled_font(m_context), &font);
        box.origin.y = -font.ascent;
        box.size.y = font.ascent + font.descent;
    }
    return box;
}

SDoublePair CairoDrawSurface::GetTextSize(const char* utf8, int mode)
{
    const Geometry::Rectangle<double> box = static_cast<IDrawFont&>(*this).GetTextExtents(utf8, mode);
    return {box.size.x, box.size.y};
}

void CairoDrawSurface::SelectFontFace(const char* family, int slant, int weight)
{
    cairo_select_font_face(m_context, Safe(family), cairo_font_slant_t(slant), cairo_font_weight_t(weight));
}

void CairoDrawSurface::SetFontSize(double size)
{
    cairo_set_font_size(m_context, size);
}

// Null goes back to cairo's default face and leaves the size alone. For a real handle the
// description supplies only the quality, as face and size come from the handle.
void CairoDrawSurface::SetSystemFont(WinGdi::HFONT font)
{
    if (font == nullptr)
    {
        cairo_set_font_face(m_context, nullptr);
        return;
    }
    CFontDescription description;
    FillFontDescriptionFromSysFont(font, description);
    ApplyFont(font, description);
}

void CairoDrawSurface::SetFont(const IFont* font)
{
    if (font == nullptr)
    {
        static_cast<IDrawFont&>(*this).SetSystemFont(nullptr);
        return;
    }
    ApplyFont(font->GetHandle(), font->GetDescription());
}

void CairoDrawSurface::ApplyFont(WinGdi::HFONT font, const IFontDescription& description)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(m_context, options);
    switch (description.GetQuality())
    {
    // The numbers match those in CreateSysFont: 0 default, 1 antialiased, 2 ClearType, 3 none.
    // Other values keep the context's current antialiasing.
    case 0:
    case 2:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
        break;
    case 1:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        break;
    case 3:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        break;
    default:
        break;
    }
    cairo_set_font_options(m_context, options);
    cairo_font_options_destroy(options);
    IDrawFont& fonts = *this;
    if (font == nullptr)
    {
        // cairo's selection by name knows only normal and bold: weight 400 is normal, 500 already
        // bold.
        fonts.SelectFontFace(description.GetFaceName(), description.IsItalic() ? 1 : 0,
                             description.GetWeight() > 400 ? 1 : 0);
        return;
    }
    if (cairo_font_face_t* face = WinGdi::CreateCairoFontFaceForFont(font))
    {
        cairo_set_font_face(m_context, face);
        cairo_font_face_destroy(face);
    }
    // The DC, which may be null, matters only for fonts given by cell height, as those must be
    // measured.
    auto dc = static_cast<WinGdi::HDC>(GetInterface(kDeviceContextTypeId));
    fonts.SetFontSize(GetSysFontPixelHeight(font, dc));
}

IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b)
{
    return Wrap<CairoPattern>(this, cairo_pattern_create_rgb(r, g, b));
}

IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a)
{
    return Wrap<CairoPattern>(this, cairo_pattern_create_rgba(r, g, b, a));
}

IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1, double y1)
{
    return Wrap<CairoGradientPattern>(this, cairo_pattern_create_linear(x0, y0, x1, y1));
}

IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double radius0, double cx1,
                                                          double cy1, double radius1)
{
    return Wrap<CairoGradientPattern>(this,
                                      cairo_pattern_create_radial(cx0, cy0, radius0, cx1, cy1, radius1));
}

// Puts the bitmap's top-left corner at (x, y): with x = 10 and y = 5, user point (10, 5) reads
// pixel (0, 0). The sign is the opposite of that in the selectors' SetBitmap.
IDrawPattern* CairoDrawSurface::NewBitmapPattern(const IBitmap& bitmap, double x, double y)
{
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap);
    if (surface == nullptr)
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern, &matrix);
    return Wrap<CairoPattern>(this, pattern);
}

} // namespace Orvel::Graphics
