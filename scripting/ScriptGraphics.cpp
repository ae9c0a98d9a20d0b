/*
 * Exposes drawing to AngelScript by wrapping bitmaps, draw contexts, views and patterns in
 * reference-counted objects, published under Ov::Graphics. A script gets a context from a bitmap
 * or from the rendering in progress, takes views from it, and its drawing calls pass through free
 * functions that forward to IDrawSurface or one of its parts. Contexts, views and patterns each
 * hold a copy of a link, a raw surface pointer with a shared liveness token, so a handle kept past
 * its surface raises a script exception. Types and enums are registered before the functions whose
 * declarations name them.
 */
#include "scripting/ScriptGraphics.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/drawing/CurrentDrawSurface.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "graphics/resources/ImageResources.h"

#include <memory>
#include <string>

using namespace AngelScript;

namespace Orvel::AngelScriptEngine
{

namespace
{

using Graphics::IDrawSurface;
using ScriptPoint = Geometry::Coordinates<double>;
using ScriptRectangle = Geometry::Rectangle<double>;

constexpr const char* kDeadSurfaceText = "Drawing surface is gone";

// A surface with the token that says whether it still lives.
struct SScriptSurfaceLink
{
    // Not owned by the link; followed only while the token reads true.
    IDrawSurface* surface = nullptr;
    // Shared with the side that ends the surface's life, so the flag stays readable after the
    // surface is deleted. Const, because holders of a link only read it.
    std::shared_ptr<const bool> alive;

    // The surface, or null after raising the script exception.
    IDrawSurface* Get() const
    {
        // The token has to be asked as well, since a deleted surface leaves the pointer non-null.
        // A missing token counts as dead, just like one that reads false.
        if (surface != nullptr && alive && *alive)
            return surface;
        // Without a running script there is no active context, and the caller gets only the null.
        // SetException returns normally and the script stops once the native function has
        // returned, so each caller must still test for null.
        if (asIScriptContext* context = asGetActiveContext())
            context->SetException(kDeadSurfaceText);
        return nullptr;
    }
};

// Script type Bitmap: sole owner of one IBitmap, shared among script handles and contexts by its
// reference count.
class CScriptBitmap
{
public:
    // Takes ownership. The pointer must be non-null and come from new, since GetBitmap
    // dereferences it and the destructor deletes it.
    explicit CScriptBitmap(Graphics::IBitmap* bitmap) : m_bitmap(bitmap) {}
    // A copy would have a count of its own and delete the same m_bitmap a second time.
    CScriptBitmap(const CScriptBitmap&) = delete;
    CScriptBitmap& operator=(const CScriptBitmap&) = delete;

    // The count is a plain int, not an atomic, so the handles of one object belong on one thread.
    void AddRef() { ++m_refCount; }
    void Release()
    {
        // The creator's reference is the initial 1. If a context then adds its own, the count runs
        // 1, 2; when the script drops its handle it is 1 and the bitmap stays; when the context
        // goes it is 0 and the object deletes itself. Nothing may touch a member after that.
        if (--m_refCount == 0)
            delete this;
    }

    Graphics::IBitmap& GetBitmap() const { return *m_bitmap; }
    // Asked of the bitmap at each call; no size is kept here.
    int GetWidth() const
    {
        Core::C2DSize size;
        return m_bitmap->GetSize(&size)->width;
    }
    int GetHeight() const
    {
        Core::C2DSize size;
        return m_bitmap->GetSize(&size)->height;
    }

private:
    // Private, so the object can end only through Release and cannot be placed on the stack.
    ~CScriptBitmap() { delete m_bitmap; }

    Graphics::IBitmap* m_bitmap;
    int m_refCount = 1;
};

// One of a context's views (settings, path, transform, source, mask, patterns,
// font). Counted, so that a script handle kept after the context keeps the view
// itself, which then finds its surface gone.
class CScriptDrawView
{
public:
    // The link is a copy of the context's, so the view needs no pointer back to its context and
    // does not keep it alive.
    CScriptDrawView(SScriptSurfaceLink link, bool mask) : m_link(std::move(link)), m_mask(mask) {}

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }
    // Null means that the exception has already been raised; the view functions below then simply
    // do nothing or return an empty result.
    IDrawSurface* Surface() const { return m_link.Get(); }
    // Gives out the link, not the surface, so that a new pattern can take its own copy and go on
    // checking after this view is gone.
    const SScriptSurfaceLink& Link() const { return m_link; }
    // The source and the mask share one script type: the view knows which it is.
    bool IsMask() const { return m_mask; }

private:
    SScriptSurfaceLink m_link;
    const bool m_mask;
    int m_refCount = 1;
};

// Indexes CScriptDrawContext::m_views. kViewCount must stay last because it sets the length of
// that array. Source and mask need separate slots, as each view carries its own mask flag.
enum EScriptDrawView
{
    kViewSettings,
    kViewPath,
    kViewTransform,
    kViewSource,
    kViewMask,
    kViewPatterns,
    kViewFont,
    kViewCount
};

// The Context object: a surface (owned for a bitmap's, borrowed for a canvas's)
// and its views.
class CScriptDrawContext
{
public:
    // An owned surface gets a token made here, and the alive argument is replaced; a borrowed one
    // must come with the token of whoever ends it, or every call on the context will find the
    // surface gone. The bitmap may be null.
    CScriptDrawContext(IDrawSurface* surface, bool owned, std::shared_ptr<const bool> alive,
                       CScriptBitmap* bitmap)
        : m_surface(surface), m_owned(owned), m_bitmap(bitmap)
    {
        if (owned)
        {
            // Kept as a pointer to non-const bool so that the destructor can write to it, while
            // the links share the same flag read-only.
            m_ownAlive = std::make_shared<bool>(true);
            alive = m_ownAlive;
        }
        // Set only now, after alive has its final value; views and patterns copy this link later.
        m_link = {surface, std::move(alive)};
        // Keeps the bitmap under its surface: a script may drop its Bitmap handle and go on
        // drawing through the context.
        if (m_bitmap != nullptr)
            m_bitmap->AddRef();
    }
    CScriptDrawContext(const CScriptDrawContext&) = delete;
    CScriptDrawContext& operator=(const CScriptDrawContext&) = delete;

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }

    IDrawSurface* Surface() const { return m_link.Get(); }

    // Creates the view at its first use and answers the same object from then on. The initial
    // reference stays with the context; none is added for the caller, which suits the script
    // declarations that return a plain reference.
    CScriptDrawView* View(EScriptDrawView which)
    {
        // Made even when the surface is already gone: the exception comes with the first call on
        // the view, not here.
        if (m_views[which] == nullptr)
            m_views[which] = new CScriptDrawView(m_link, which == kViewMask);
        return m_views[which];
    }

private:
    // Runs at the last Release. Example: a script keeps a DrawPath handle and drops the context.
    // The view's count falls from 2 to 1, the token turns false, and the next LineTo on that
    // handle raises the exception. For a borrowed surface neither the token nor the surface is
    // touched.
    ~CScriptDrawContext()
    {
        // Gives back only the context's own reference; a view that a script still holds lives on.
        for (CScriptDrawView* view : m_views)
        {
            if (view != nullptr)
                view->Release();
        }
        // The flag goes false before the delete, so that no link can still read as alive once the
        // surface is being destroyed.
        if (m_owned)
        {
            *m_ownAlive = false;
            delete m_surface;
        }
        // Last, after the surface made from this bitmap has been deleted.
        if (m_bitmap != nullptr)
            m_bitmap->Release();
    }

    IDrawSurface* m_surface;
    bool m_owned;
    std::shared_ptr<bool> m_ownAlive;
    SScriptSurfaceLink m_link;
    CScriptBitmap* m_bitmap;
    // All null at first; the destructor passes over the slots that were never asked for.
    CScriptDrawView* m_views[kViewCount] = {};
    int m_refCount = 1;
};

// DrawPattern and GradientDrawPattern: an owned pattern of a surface.
class CScriptDrawPattern
{
public:
    // Takes ownership of pattern. For a gradient, both pointers name the same object and differ
    // only in type; for a plain colour, gradient is null.
    CScriptDrawPattern(Graphics::IDrawPattern* pattern, Graphics::IGradientDrawPattern* gradient,
                       SScriptSurfaceLink link)
        : m_pattern(pattern), m_gradient(gradient), m_link(std::move(link))
    {
    }
    CScriptDrawPattern(const CScriptDrawPattern&) = delete;
    CScriptDrawPattern& operator=(const CScriptDrawPattern&) = delete;

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }

    // The pattern while its surface lives, else null (exception raised).
    Graphics::IDrawPattern* Pattern() const { return m_link.Get() != nullptr ? m_pattern : nullptr; }
    // Null for two reasons: the surface is gone, with the exception raised, or the pattern is no
    // gradient, with no exception.
    Graphics::IGradientDrawPattern* Gradient() const
    {
        return m_link.Get() != nullptr ? m_gradient : nullptr;
    }

private:
    // Deletes through m_pattern only; m_gradient is a second view of the same object and must not
    // be deleted too. The surface's liveness is not asked here, so the pattern is freed in either
    // case.
    ~CScriptDrawPattern() { delete m_pattern; }

    Graphics::IDrawPattern* m_pattern;
    Graphics::IGradientDrawPattern* m_gradient;
    SScriptSurfaceLink m_link;
    int m_refCount = 1;
};

// Global functions and Bitmap ---------------------------------------------------------

CScriptBitmap* LoadImageFileForScript(const std::string& path)
{
    // An empty path gives a null handle without trying to read a file.
    if (path.empty())
        return nullptr;
    WinGdi::HBITMAP handle = Graphics::ReadImageFile(path.c_str(), nullptr);
    // A failed read also ends as a null handle, not as a script exception, so scripts have to test
    // the result.
    return handle != nullptr ? new CScriptBitmap(new Graphics::CBitmap(handle)) : nullptr;
}

// The result is that of SaveBitmapAsPNG, which is called whatever extension the path has.
bool SaveImageFileForScript(const CScriptBitmap& bitmap, const std::string& path)
{
    return Graphics::SaveBitmapAsPNG(bitmap.GetBitmap(), path.c_str());
}

CScriptBitmap* CreateBitmapForScript(int width, int height, int format)
{
    // Width, height and format go on as the script gave them. With the declared default,
    // CreateBitmap(64, 32) arrives as a size of 64 by 32 and format 32.
    return new CScriptBitmap(new Graphics::CDIBBitmap(Core::C2DSize(width, height), format));
}

CScriptDrawContext* BuildContextForScript(CScriptBitmap* bitmap)
{
    // Each call makes another surface on the same bitmap, with its own context and its own token.
    IDrawSurface* surface = bitmap->GetBitmap().CreateDrawSurface();
    // Owned, so the context makes its own token and the null given here is never used. If the
    // bitmap yields no surface, the script gets a null handle.
    return surface != nullptr ? new CScriptDrawContext(surface, true, nullptr, bitmap) : nullptr;
}

// Null outside a rendering: there is no surface to draw on.
CScriptDrawContext* GetCurrentContextForScript()
{
    IDrawSurface* surface = Graphics::GetCurrentDrawSurface();
    if (surface == nullptr)
        return nullptr;
    // Borrowed: the context never deletes this surface and relies on the token supplied with it.
    // Two calls during one rendering give two Context objects that draw on the same surface.
    return new CScriptDrawContext(surface, false, Graphics::GetCurrentDrawSurfaceLiveness(), nullptr);
}

// Context -----------------------------------------------------------------------------

template <EScriptDrawView which>
CScriptDrawView& ContextViewForScript(CScriptDrawContext* context)
{
    // View never answers null, so the dereference holds. The script gets a reference to an object
    // that the context owns.
    return *context->View(which);
}

// The method is a template argument so that each IDrawSurface method becomes a separate plain
// function with the context as first parameter, the form asCALL_CDECL_OBJFIRST calls.
// ContextCallForScript<&IDrawSurface::Paint> is thus the whole glue for Paint().
template <void (IDrawSurface::*method)()>
void ContextCallForScript(CScriptDrawContext* context)
{
    if (IDrawSurface* surface = context->Surface())
        (surface->*method)();
}

void ContextPaintWithAlpha(CScriptDrawContext* context, double alpha)
{
    if (IDrawSurface* surface = context->Surface())
        surface->PaintWithAlpha(alpha);
}

void ContextWriteText(CScriptDrawContext* context, const std::string& text)
{
    // Passed as a C string, so the text ends at its first zero byte; the same holds for the path
    // text, the font family and the measured text below.
    if (IDrawSurface* surface = context->Surface())
        surface->WriteText(text.c_str());
}

// Views -------------------------------------------------------------------------------

void SettingsSetLineWidth(CScriptDrawView* view, double width)
{
    if (IDrawSurface* surface = view->Surface())
        surface->GetSettings().SetLineWidth(width);
}

void SettingsSetBlendMode(CScriptDrawView* view, int mode)
{
    if (IDrawSurface* surface = view->Surface())
        surface->GetSettings().SetBlendMode(mode);
}

// One template for the path methods that take a pair of doubles; the method pointer picks which.
// The path is fetched from the surface at each call and never kept, so it cannot outlast the
// liveness check.
template <void (Graphics::IDrawPath::*method)(double, double)>
void PathPointForScript(CScriptDrawView* view, double x, double y)
{
    if (IDrawSurface* surface = view->Surface())
        (surface->GetPath().*method)(x, y);
}

template <void (Graphics::IDrawPath::*method)(double, double, double, double, double, double)>
void PathCurveForScript(CScriptDrawView* view, double x1, double y1, double x2, double y2, double x3,
                        double y3)
{
    if (IDrawSurface* surface = view->Surface())
        (surface->GetPath().*method)(x1, y1, x2, y2, x3, y3);
}

// The angles are handed on unconverted, in whatever unit the IDrawPath method takes.
template <void (Graphics::IDrawPath::*method)(double, double, double, double, double)>
void PathArcForScript(CScriptDrawView* view, double xc, double yc, double radius, double angle1,
                      double angle2)
{
    if (IDrawSurface* surface = view->Surface())
        (surface->GetPath().*method)(xc, yc, radius, angle1, angle2);
}

void PathRectangleForScript(CScriptDrawView* view, double x, double y, double width, double height)
{
    if (IDrawSurface* surface = view->Surface())
        surface->GetPath().Rectangle(x, y, width, height);
}

void PathTextForScript(CScriptDrawView* view, const std::string& text)
{
    if (IDrawSurface* surface = view->Surface())
        surface->GetPath().Text(text.c_str());
}

template <void (Graphics::IDrawPath::*method)()>
void PathCallForScript(CScriptDrawView* view)
{
    if (IDrawSurface* surface = view->Surface())
        (surface->GetPath().*method)();
}

// Serves Translate and Scale, which share one signature; Rotate takes a single value and has its
// own function.
template <void (Graphics::IDrawTransform::*method)(double, double)>
void TransformPairForScript(CScriptDrawView* view, double x, double y)
{
    if (IDrawSurface* surface = view->Surface())
        (surface->GetTransform().*method)(x, y);
}

void TransformRotateForScript(CScriptDrawView* view, double degrees)
{
    if (IDrawSurface* surface = view->Surface())
        surface->GetTransform().Rotate(degrees);
}

// Picks the part of the surface that a DrawPatternSelect stands for, so that the three functions
// below serve source and mask alike. Null when the surface is gone; the exception is then already
// raised.
Graphics::IDrawPatternSelect* SelectorOf(CScriptDrawView* view)
{
    IDrawSurface* surface = view->Surface();
    if (surface == nullptr)
        return nullptr;
    // ctx.mask.SetRGB(1, 0, 0) reaches GetMask() through the view made with the mask flag set, and
    // ctx.source.SetRGB(1, 0, 0) reaches GetSource().
    return view->IsMask() ? &surface->GetMask() : &surface->GetSource();
}

void SelectRGBForScript(CScriptDrawView* view, double r, double g, double b)
{
    if (Graphics::IDrawPatternSelect* selector = SelectorOf(view))
        selector->SetRGB(r, g, b);
}

void SelectRGBAForScript(CScriptDrawView* view, double r, double g, double b, double a)
{
    if (Graphics::IDrawPatternSelect* selector = SelectorOf(view))
        selector->SetRGBA(r, g, b, a);
}

// Extend and filter are the script's PatternExtend and PatternFilter values, received as int and
// passed on untranslated.
void SelectBitmapForScript(CScriptDrawView* view, const CScriptBitmap& bitmap, double x, double y, int extend,
                           int filter)
{
    if (Graphics::IDrawPatternSelect* selector = SelectorOf(view))
        selector->SetBitmap(bitmap.GetBitmap(), x, y, extend, filter);
}

// Common end of the four pattern makers. It takes over the new pattern and ties it to the view's
// surface, not to the view, which may go first.
CScriptDrawPattern* NewPatternForScript(CScriptDrawView* view, Graphics::IDrawPattern* pattern,
                                        Graphics::IGradientDrawPattern* gradient)
{
    // No pattern was made: the script gets a null handle and no exception is raised here.
    if (pattern == nullptr)
        return nullptr;
    return new CScriptDrawPattern(pattern, gradient, view->Link());
}

// Null has two meanings for this maker and the next three: the surface is gone, which also raises
// the exception, or the pattern factory made nothing.
CScriptDrawPattern* PatternsNewRGB(CScriptDrawView* view, double r, double g, double b)
{
    IDrawSurface* surface = view->Surface();
    return surface != nullptr ? NewPatternForScript(view, surface->GetPatterns().NewRGB(r, g, b), nullptr)
                              : nullptr;
}

CScriptDrawPattern* PatternsNewRGBA(CScriptDrawView* view, double r, double g, double b, double a)
{
    IDrawSurface* surface = view->Surface();
    return surface != nullptr ? NewPatternForScript(view, surface->GetPatterns().NewRGBA(r, g, b, a), nullptr)
                              : nullptr;
}

CScriptDrawPattern* PatternsNewLinearGradient(CScriptDrawView* view, double x0, double y0, double x1,
                                              double y1)
{
    IDrawSurface* surface = view->Surface();
    if (surface == nullptr)
        return nullptr;
    Graphics::IGradientDrawPattern* gradient = surface->GetPatterns().NewLinearGradient(x0, y0, x1, y1);
    // The same object twice: once converted to the base type, for ownership and the general
    // pattern methods, and once as a gradient, for the colour stops.
    return NewPatternForScript(view, gradient, gradient);
}

CScriptDrawPattern* PatternsNewRadialGradient(CScriptDrawView* view, double cx0, double cy0, double radius0,
                                              double cx1, double cy1, double radius1)
{
    IDrawSurface* surface = view->Surface();
    if (surface == nullptr)
        return nullptr;
    Graphics::IGradientDrawPattern* gradient =
        surface->GetPatterns().NewRadialGradient(cx0, cy0, radius0, cx1, cy1, radius1);
    return NewPatternForScript(view, gradient, gradient);
}

void FontSelectFaceForScript(CScriptDrawView* view, const std::string& family, int slant, int weight)
{
    if (IDrawSurface* surface = view->Surface())
        surface->GetFont().SelectFontFace(family.c_str(), slant, weight);
}

void FontSetSizeForScript(CScriptDrawView* view, double size)
{
    if (IDrawSurface* surface = view->Surface())
        surface->GetFont().SetFontSize(size);
}

// Returns the rectangle by value, so its registered size and type flags must match the C++ type.
// With the surface gone, a value-initialised rectangle is returned beside the raised exception.
ScriptRectangle FontTextExtentsForScript(CScriptDrawView* view, const std::string& text, int mode)
{
    IDrawSurface* surface = view->Surface();
    return surface != nullptr ? surface->GetFont().GetTextExtents(text.c_str(), mode) : ScriptRectangle{};
}

ScriptPoint FontTextSizeForScript(CScriptDrawView* view, const std::string& text, int mode)
{
    // Keeps only the size part. Extents with origin (1, -9) and size (40, 12) give (40, 12). The
    // surface check, and the exception if there is one, come from the call inside.
    return FontTextExtentsForScript(view, text, mode).size;
}

// Patterns ----------------------------------------------------------------------------

template <void (Graphics::IDrawPattern::*method)()>
void PatternCallForScript(CScriptDrawPattern* pattern)
{
    if (Graphics::IDrawPattern* target = pattern->Pattern())
        (target->*method)();
}

// For the setters that take an enum: AngelScript hands an enum over as an integer, received here
// as int.
template <void (Graphics::IDrawPattern::*method)(int)>
void PatternSetForScript(CScriptDrawPattern* pattern, int value)
{
    if (Graphics::IDrawPattern* target = pattern->Pattern())
        (target->*method)(value);
}

// Registered for GradientDrawPattern only, whose objects are made with a gradient pointer; the
// null test is there for a surface that is gone.
void GradientStopRGBForScript(CScriptDrawPattern* pattern, double offset, double r, double g, double b)
{
    if (Graphics::IGradientDrawPattern* gradient = pattern->Gradient())
        gradient->AddColorStopRGB(offset, r, g, b);
}

void GradientStopRGBAForScript(CScriptDrawPattern* pattern, double offset, double r, double g, double b,
                               double a)
{
    if (Graphics::IGradientDrawPattern* gradient = pattern->Gradient())
        gradient->AddColorStopRGBA(offset, r, g, b, a);
}

// One name and number of a script enum. The name must be a literal or otherwise outlive the
// registration call.
struct SScriptEnumValue
{
    const char* name;
    int value;
};

void RegisterGraphicsEnum(asIScriptEngine& engine, const char* type,
                          std::initializer_list<SScriptEnumValue> values)
{
    // The type has to exist before values can be added to it. Both land in the engine's default
    // namespace of the moment.
    engine.RegisterEnum(type);
    for (const SScriptEnumValue& value : values)
        engine.RegisterEnumValue(type, value.name, value.value);
}

// Registers a type that scripts hold by handle and that counts itself through T's AddRef and
// Release. The type must be registered before any declaration that names it.
template <class T>
void RegisterCountedGraphicsType(asIScriptEngine& engine, const char* type)
{
    // Size 0, because scripts never hold such an object by value. No factory is registered either,
    // so scripts obtain objects only from functions and methods that return them.
    engine.RegisterObjectType(type, 0, asOBJ_REF);
    engine.RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(T, AddRef), asCALL_THISCALL);
    engine.RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(T, Release), asCALL_THISCALL);
}

// Called once for each of the two pattern types. PatternExtend and PatternFilter must already be
// registered, as the declarations use them.
void RegisterPatternMethods(asIScriptEngine& engine, const char* type)
{
    using Graphics::IDrawPattern;
    engine.RegisterObjectMethod(type, "void SelectAsSource()",
                                asFUNCTION(PatternCallForScript<&IDrawPattern::SelectAsSource>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod(type, "void SelectAsMask()",
                                asFUNCTION(PatternCallForScript<&IDrawPattern::SelectAsMask>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod(type, "void SetExtend(PatternExtend ext)",
                                asFUNCTION(PatternSetForScript<&IDrawPattern::SetExtend>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod(type, "void SetFilter(PatternFilter filter)",
                                asFUNCTION(PatternSetForScript<&IDrawPattern::SetFilter>),
                                asCALL_CDECL_OBJFIRST);
}

} // namespace

// Registers the whole drawing API on one engine. The engine must already know a string type whose
// C++ side is std::string, since the declarations and the functions behind them use it. The parts
// go in order of need: enums, value types, counted types, then the methods that refer to them.
int RegisterGraphicsScriptAPI(asIScriptEngine& engine)
{
    using Graphics::IDrawPath;
    using Graphics::IDrawTransform;
    // Copied into a string of its own, so that the restore at the end does not depend on text held
    // by the engine.
    const std::string previousNamespace = engine.GetDefaultNamespace();
    engine.SetDefaultNamespace("Ov::Graphics");

    // The numbers are a contract: they travel through the functions above to the draw interfaces
    // as they are. kExtendReflect, for instance, reaches SetExtend as 2, so renumbering here would
    // change what is drawn.
    RegisterGraphicsEnum(
        engine, "PatternExtend",
        {{"kExtendNone", 0}, {"kExtendRepeat", 1}, {"kExtendReflect", 2}, {"kExtendPad", 3}});
    RegisterGraphicsEnum(engine, "PatternFilter",
                         {{"kFilterFast", 0},
                          {"kFilterGood", 1},
                          {"kFilterBest", 2},
                          {"kFilterNearest", 3},
                          {"kFilterBilinear", 4},
                          {"kFilterGaussian", 5}});
    RegisterGraphicsEnum(engine, "FontSlant", {{"kFontSlantNormal", 0}, {"kFontSlantItalic", 1}});
    RegisterGraphicsEnum(engine, "FontWeight", {{"kFontWeightNormal", 0}, {"kFontWeightBold", 1}});
    RegisterGraphicsEnum(engine, "TextExtentMode", {{"kTextBoundaries", 0}, {"kTextAsTypographicLine", 1}});
    RegisterGraphicsEnum(engine, "EPixelFormat", {{"k8Bits", 8}, {"k24Bits", 24}, {"k32Bits", 32}});
    // These values are not consecutive, so each must be written out. A script's kDrawOpMultiply
    // reaches SetBlendMode as 14.
    RegisterGraphicsEnum(engine, "BlendMode",
                         {{"kDrawOpOver", 2},
                          {"kDrawOpXor", 11},
                          {"kDrawOpAdd", 12},
                          {"kDrawOpMultiply", 14},
                          {"kDrawOpDifference", 23}});

    // A plain value type, copied byte by byte. The all-floats flag and the traits taken from the
    // C++ type tell native calls how such a value is passed and returned; GetTextSize returns one
    // by value.
    engine.RegisterObjectType("XYCoordinates", sizeof(ScriptPoint),
                              asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS |
                                  asGetTypeTraits<ScriptPoint>());
    engine.RegisterObjectProperty("XYCoordinates", "double x", asOFFSET(ScriptPoint, x));
    engine.RegisterObjectProperty("XYCoordinates", "double y", asOFFSET(ScriptPoint, y));
    engine.RegisterObjectType("Rectangle", sizeof(ScriptRectangle),
                              asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS |
                                  asGetTypeTraits<ScriptRectangle>());
    // Both members are of type XYCoordinates, which is why that type is registered first.
    engine.RegisterObjectProperty("Rectangle", "XYCoordinates origin", asOFFSET(ScriptRectangle, origin));
    engine.RegisterObjectProperty("Rectangle", "XYCoordinates size", asOFFSET(ScriptRectangle, size));

    // All counted types come before any method, because the methods refer to one another's types:
    // Bitmap returns a Context, and Context returns the views.
    RegisterCountedGraphicsType<CScriptBitmap>(engine, "Bitmap");
    RegisterCountedGraphicsType<CScriptDrawContext>(engine, "Context");
    RegisterCountedGraphicsType<CScriptDrawPattern>(engine, "DrawPattern");
    // Two script types on one C++ class. No conversion between them is registered, so to a script
    // they are unrelated.
    RegisterCountedGraphicsType<CScriptDrawPattern>(engine, "GradientDrawPattern");
    // Six types for seven views: DrawPatternSelect serves both source and mask. The C++ class is
    // the same for all six, and only the script type decides which functions can be called on a
    // view.
    for (const char* view :
         {"DrawSettings", "DrawPath", "DrawTransform", "DrawPatternSelect", "DrawPatternFactory", "DrawFont"})
        RegisterCountedGraphicsType<CScriptDrawView>(engine, view);

    // Bitmap and the global functions.
    engine.RegisterObjectMethod("Bitmap", "int get_width()const", asMETHOD(CScriptBitmap, GetWidth),
                                asCALL_THISCALL);
    // The get_ prefix is the form of an AngelScript property accessor, which lets a script write
    // bmp.height where the engine's accessor mode permits it.
    engine.RegisterObjectMethod("Bitmap", "int get_height()const", asMETHOD(CScriptBitmap, GetHeight),
                                asCALL_THISCALL);
    // A returned handle passes one reference to the script. The native function must therefore
    // return an object with a count already made for the script; here that is the initial 1 of the
    // new context.
    engine.RegisterObjectMethod("Bitmap", "Context@ BuildContext()", asFUNCTION(BuildContextForScript),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterGlobalFunction("Bitmap@ LoadImageFile(const string& filePath)",
                                  asFUNCTION(LoadImageFileForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("bool SaveImageFile(const Bitmap& bmp,const string& filePath)",
                                  asFUNCTION(SaveImageFileForScript), asCALL_CDECL);
    // The default value is spelled with its full namespace, so it does not depend on the namespace
    // in which the call is compiled.
    engine.RegisterGlobalFunction(
        "Bitmap@  CreateBitmap(int width,int height,EPixelFormat format=Ov::Graphics::k32Bits)",
        asFUNCTION(CreateBitmapForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("Context@ GetCurrentContext()", asFUNCTION(GetCurrentContextForScript),
                                  asCALL_CDECL);

    // Context.
    engine.RegisterObjectMethod("Context", "DrawSettings& get_settings()",
                                asFUNCTION(ContextViewForScript<kViewSettings>), asCALL_CDECL_OBJFIRST);
    // The view getters return a reference and not a handle, so no count is handed over: the view
    // still belongs to the context, and a script that stores a handle to it adds its own
    // reference.
    engine.RegisterObjectMethod("Context", "DrawPath& get_path()",
                                asFUNCTION(ContextViewForScript<kViewPath>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "DrawPatternSelect& get_source()",
                                asFUNCTION(ContextViewForScript<kViewSource>), asCALL_CDECL_OBJFIRST);
    // Same script type as get_source; only the template argument, and through it the view's mask
    // flag, tells them apart.
    engine.RegisterObjectMethod("Context", "DrawPatternSelect& get_mask()",
                                asFUNCTION(ContextViewForScript<kViewMask>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "DrawTransform& get_transform()",
                                asFUNCTION(ContextViewForScript<kViewTransform>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "DrawFont& get_font()",
                                asFUNCTION(ContextViewForScript<kViewFont>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "DrawPatternFactory& get_patterns()",
                                asFUNCTION(ContextViewForScript<kViewPatterns>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "void Paint()",
                                asFUNCTION(ContextCallForScript<&IDrawSurface::Paint>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "void PaintWithAlpha(double alpha)",
                                asFUNCTION(ContextPaintWithAlpha), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "void PaintWithMask()",
                                asFUNCTION(ContextCallForScript<&IDrawSurface::PaintWithMask>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "void StrokePath()",
                                asFUNCTION(ContextCallForScript<&IDrawSurface::StrokePath>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "void FillPath()",
                                asFUNCTION(ContextCallForScript<&IDrawSurface::FillPath>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "void ClipWithPath()",
                                asFUNCTION(ContextCallForScript<&IDrawSurface::ClipWithPath>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "void SaveState()",
                                asFUNCTION(ContextCallForScript<&IDrawSurface::SaveState>),
                                asCALL_CDECL_OBJFIRST);
    // Pairing with SaveState is left to the script, as these functions keep no count of the saves.
    engine.RegisterObjectMethod("Context", "void RestoreState()",
                                asFUNCTION(ContextCallForScript<&IDrawSurface::RestoreState>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("Context", "void WriteText(const string&)", asFUNCTION(ContextWriteText),
                                asCALL_CDECL_OBJFIRST);

    // Settings.
    engine.RegisterObjectMethod("DrawSettings", "void set_lineWidth(double x)",
                                asFUNCTION(SettingsSetLineWidth), asCALL_CDECL_OBJFIRST);
    // Line width and blend mode have setters only; a script cannot read either back through
    // DrawSettings.
    engine.RegisterObjectMethod("DrawSettings", "void set_blendMode(BlendMode x)",
                                asFUNCTION(SettingsSetBlendMode), asCALL_CDECL_OBJFIRST);

    // Path.
    engine.RegisterObjectMethod("DrawPath", "void MoveTo(double x,double y)",
                                asFUNCTION(PathPointForScript<&IDrawPath::MoveTo>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath", "void RelMoveTo(double dx,double dy)",
                                asFUNCTION(PathPointForScript<&IDrawPath::RelMoveTo>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath", "void LineTo(double x,double y)",
                                asFUNCTION(PathPointForScript<&IDrawPath::LineTo>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath", "void RelLineTo(double x,double y)",
                                asFUNCTION(PathPointForScript<&IDrawPath::RelLineTo>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath",
                                "void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
                                asFUNCTION(PathCurveForScript<&IDrawPath::CurveTo>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod(
        "DrawPath", "void RelCurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
        asFUNCTION(PathCurveForScript<&IDrawPath::RelCurveTo>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath",
                                "void Arc(double xc,double yc,double radius, double angle1,double angle2)",
                                asFUNCTION(PathArcForScript<&IDrawPath::Arc>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod(
        "DrawPath", "void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)",
        asFUNCTION(PathArcForScript<&IDrawPath::ArcNegative>), asCALL_CDECL_OBJFIRST);
    // The last two values are width and height, not a second corner: Rectangle(10, 20, 30, 40)
    // asks for a width of 30 and a height of 40.
    engine.RegisterObjectMethod("DrawPath", "void Rectangle(double x1,double y1,double w, double h)",
                                asFUNCTION(PathRectangleForScript), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath", "void Text(const string&)", asFUNCTION(PathTextForScript),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath", "void NewSubPath()",
                                asFUNCTION(PathCallForScript<&IDrawPath::NewSubPath>), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath", "void Close()", asFUNCTION(PathCallForScript<&IDrawPath::Close>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPath", "void Clear()", asFUNCTION(PathCallForScript<&IDrawPath::Clear>),
                                asCALL_CDECL_OBJFIRST);

    // Transform.
    engine.RegisterObjectMethod("DrawTransform", "void Translate(double x,double y)",
                                asFUNCTION(TransformPairForScript<&IDrawTransform::Translate>),
                                asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawTransform", "void Scale(double sx,double sy)",
                                asFUNCTION(TransformPairForScript<&IDrawTransform::Scale>),
                                asCALL_CDECL_OBJFIRST);
    // The value goes to IDrawTransform::Rotate unchanged, taken as degrees by the function behind
    // it.
    engine.RegisterObjectMethod("DrawTransform", "void Rotate(double x)",
                                asFUNCTION(TransformRotateForScript), asCALL_CDECL_OBJFIRST);

    // Source and mask selectors.
    engine.RegisterObjectMethod("DrawPatternSelect", "void SetRGB(double r,double g,double b)",
                                asFUNCTION(SelectRGBForScript), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPatternSelect", "void SetRGBA(double r,double g,double b,double a)",
                                asFUNCTION(SelectRGBAForScript), asCALL_CDECL_OBJFIRST);
    // With only a bitmap given, the call arrives as x 0, y 0, extend 0 (kExtendNone) and filter 4
    // (kFilterBilinear).
    engine.RegisterObjectMethod(
        "DrawPatternSelect",
        "void SetBitmap(const Bitmap& bmp,double x=0, double y=0,PatternExtend "
        "ext=Ov::Graphics::kExtendNone,PatternFilter filter=Ov::Graphics::kFilterBilinear)",
        asFUNCTION(SelectBitmapForScript), asCALL_CDECL_OBJFIRST);

    // Patterns.
    engine.RegisterObjectMethod("DrawPatternFactory", "DrawPattern@ NewRGB(double r,double g,double b)",
                                asFUNCTION(PatternsNewRGB), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawPatternFactory",
                                "DrawPattern@ NewRGBA(double r,double g,double b,double a)",
                                asFUNCTION(PatternsNewRGBA), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod(
        "DrawPatternFactory",
        "GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)",
        asFUNCTION(PatternsNewLinearGradient), asCALL_CDECL_OBJFIRST);
    // Arguments are matched by position: the script's radius1 and radius2 are radius0 and radius1
    // of PatternsNewRadialGradient.
    engine.RegisterObjectMethod("DrawPatternFactory",
                                "GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double "
                                "radius1,double cx1,double cy1,double "
                                "radius2)",
                                asFUNCTION(PatternsNewRadialGradient), asCALL_CDECL_OBJFIRST);
    RegisterPatternMethods(engine, "DrawPattern");
    // Repeated for the gradient type because it inherits nothing from DrawPattern on the script
    // side.
    RegisterPatternMethods(engine, "GradientDrawPattern");
    // Left off DrawPattern on purpose of type: a plain pattern has a null gradient pointer, and a
    // script that tries to add a stop to one fails to compile.
    engine.RegisterObjectMethod("GradientDrawPattern",
                                "void AddColorStopRGB(double offset,double r,double g,double b)",
                                asFUNCTION(GradientStopRGBForScript), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("GradientDrawPattern",
                                "void AddColorStopRGBA(double offset,double r,double g,double b,double a)",
                                asFUNCTION(GradientStopRGBAForScript), asCALL_CDECL_OBJFIRST);

    // Font.
    engine.RegisterObjectMethod("DrawFont",
                                "void SelectFontFace(const string& family, FontSlant "
                                "slant=Ov::Graphics::kFontSlantNormal, FontWeight "
                                "weight=Ov::Graphics::kFontWeightNormal)",
                                asFUNCTION(FontSelectFaceForScript), asCALL_CDECL_OBJFIRST);
    engine.RegisterObjectMethod("DrawFont", "void SetFontSize(double size)", asFUNCTION(FontSetSizeForScript),
                                asCALL_CDECL_OBJFIRST);
    // When no mode is given, GetTextExtents and GetTextSize both receive 1,
    // kTextAsTypographicLine, so their sizes agree for the same text and font.
    engine.RegisterObjectMethod("DrawFont",
                                "Rectangle GetTextExtents(const string& text,TextExtentMode "
                                "mode=Ov::Graphics::kTextAsTypographicLine)",
                                asFUNCTION(FontTextExtentsForScript), asCALL_CDECL_OBJFIRST);
    // The code of this registration is what the function returns; AngelScript reports errors as
    // negative values.
    const int result =
        engine.RegisterObjectMethod("DrawFont",
                                    "XYCoordinates GetTextSize(const string& text,TextExtentMode "
                                    "mode=Ov::Graphics::kTextAsTypographicLine)",
                                    asFUNCTION(FontTextSizeForScript), asCALL_CDECL_OBJFIRST);
    // Put back so that whatever is registered next on this engine lands in the caller's namespace
    // and not in Ov::Graphics. A return added earlier in the function would have to do the same.
    engine.SetDefaultNamespace(previousNamespace.c_str());
    return result;
}

} // namespace Orvel::AngelScriptEngine
