/*
 * Draws a light widget together with its children and passes mouse, touch and key events to the
 * widget's inner targets. Drawing enters at Draw, which calls DrawSubtree either directly or
 * through an offscreen bitmap, and DrawSubtree calls Draw on the children, so the recursion
 * follows the tree. Input handlers call the inner target, check that the widget still lives, and
 * then tell the listeners kept in m_rare, which may be absent. The parts hold a bare pointer to
 * the widget and read its opacity, drawing mode and children afresh on each call.
 */
#include "gui/core/light/LightWidgetParts.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/drawing/DrawHelpers.h"
#include "gui/core/events/TouchToMouse.h"
#include "gui/core/native/WidgetRoot.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/NativeEvents.h"

#include <algorithm>
#include <cmath>

namespace Orvel::GUI
{

namespace
{
// The cast cuts toward zero, so the half is added with the value's own sign: 151.5 gives 152 and
// -2.5 gives -3.
int RoundHalfAway(double value)
{
    return int(value >= 0 ? value + 0.5 : value - 0.5);
}

bool IsFractional(double value)
{
    return value != std::trunc(value);
}

// The path belongs to the surface, so it is cleared first, lest leftovers join the clip, and again
// afterwards, lest the rectangle join the next drawing. The narrowed clip lasts until the caller
// restores the surface state, so callers save it beforehand.
void ClipToRectangle(Graphics::IDrawSurface& surface, double x, double y, double width, double height)
{
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(x, y, width, height);
    surface.ClipWithPath();
    path.Clear();
}

// The whole-pixel rectangle around the surface's clip (user space): nothing outside it
// can reach the surface.
Core::C2DRectangle ClipBounds(Graphics::IDrawSurface& surface)
{
    const Geometry::Rectangle<double> extents = surface.GetClipping().GetClipExtents();
    // Converting a double beyond the int range is undefined, so the edges are limited first. Even
    // the widest result, 2e9 from edge to edge, still fits a 32-bit int.
    const auto whole = [](double value) { return std::clamp(value, -1e9, 1e9); };
    // Edges round outward so that a partly covered pixel counts: a clip from 10.3 to 20.2 becomes
    // 10 to 21, width 11.
    const double left = std::floor(whole(extents.origin.x));
    const double top = std::floor(whole(extents.origin.y));
    const double right = std::ceil(whole(extents.origin.x + extents.size.x));
    const double bottom = std::ceil(whole(extents.origin.y + extents.size.y));
    return Core::C2DRectangle{int(left), int(top), int(right - left), int(bottom - top)};
}

bool Overlaps(const Core::C2DRectangle& a, const Core::C2DRectangle& b)
{
    const Core::C2DRectangle both = Core::IntersectRectangles(a, b);
    return both.width > 0 && both.height > 0;
}

// Cuts out of the surface's clip what the children will cover opaquely, so that the content
// beneath them is not painted for nothing. Origin is the owner's position in the surface's
// coordinates, and clip uses the same ones: with origin (10, 20), a child at (5, 5) is tested at
// (15, 25). It and ExcludeOpaqueArea call each other down the tree.
void ExcludeOpaqueChildren(CLightWidget& owner, Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& clip)
{
    Graphics::CClipExclusionBatch batch(surface);
    for (std::size_t i = 0; i < owner.GetChildCount(); ++i)
    {
        ILightWidget* child = owner.GetChildAt(i);
        if (!child->IsVisible())
            continue;
        // A child excludes only inside its own rectangle: one beside the area cuts
        // nothing, and asking the surface for its clip is dearer than this test.
        const Core::C2DPoint position = child->GetPosition();
        const Core::C2DSize childSize = child->GetSize();
        if (!Overlaps(Core::C2DRectangle{position.x + origin.x, position.y + origin.y, childSize.width,
                                         childSize.height},
                      clip))
            continue;
        // Tested again for each child, because the one before may have cut away the last of the
        // clip; after that there is nothing left to exclude.
        if (Graphics::IsGraphicsClipEmpty(surface))
            return;
        child->GetRecursiveGraphics()->ExcludeOpaqueArea(
            surface, Core::C2DPoint{position.x + origin.x, position.y + origin.y}, clip);
    }
}

} // namespace

// --- Recursive graphics ----------------------------------------------------------------

CLightWidget::CRecursiveGraphics::CRecursiveGraphics(CLightWidget* owner) : m_owner(owner) {}

// Defined here, where Bitmap.h is included, because deleting m_bitmap needs the complete bitmap
// type.
CLightWidget::CRecursiveGraphics::~CRecursiveGraphics() = default;

void CLightWidget::CRecursiveGraphics::OnRectInvalidated(const Core::C2DRectangle& rectangle)
{
    // Marked before the listeners run, so that one that draws at once gets a fresh picture and not
    // the stale bitmap.
    m_dirty = true;
    m_invalidate.Notify(rectangle);
}

// Switching off frees the bitmap at once. A later draw that needs one makes it again and marks it
// dirty, so switching back on cannot show an old picture.
void CLightWidget::CRecursiveGraphics::SetCacheEnabled(bool enabled)
{
    if (enabled == m_cacheEnabled)
        return;
    m_cacheEnabled = enabled;
    if (!enabled)
        m_bitmap.reset();
}

Core::C2DSize CLightWidget::CRecursiveGraphics::GetSize() const
{
    Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics();
    return graphics != nullptr ? graphics->GetSize() : Core::C2DSize{};
}

Core::IEventProvider& CLightWidget::CRecursiveGraphics::GetSizeChangedEvent() const
{
    Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics();
    // The owner's own event stands in when there is no graphics, so the returned reference is
    // valid either way.
    return graphics != nullptr ? graphics->GetSizeChangedEvent() : m_owner->m_sizeChanged;
}

void CLightWidget::CRecursiveGraphics::SetSize(const Core::C2DSize& size)
{
    if (Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics())
        graphics->SetSize(size);
}

bool CLightWidget::CRecursiveGraphics::HasAlpha()
{
    Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics();
    return graphics != nullptr && graphics->HasAlpha();
}

void CLightWidget::CRecursiveGraphics::SetScale(double scale)
{
    if (Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics())
        graphics->SetScale(scale);
    // Children are scaled even when this widget has no graphics of its own.
    for (std::size_t i = 0; i < m_owner->GetChildCount(); ++i)
        m_owner->GetChildAt(i)->GetRecursiveGraphics()->SetScale(scale);
}

// Tells whether the widget can apply the opacity by itself: with the cache on, Draw paints the
// bitmap with it; without children, the widget's graphics may accept it. In any other case it
// returns false and leaves m_opacity as it was.
bool CLightWidget::CRecursiveGraphics::SetOpacity(double opacity)
{
    Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics();
    const bool handled = m_cacheEnabled || (m_owner->GetChildCount() == 0 && graphics != nullptr &&
                                            graphics->SetOpacity(opacity));
    if (handled)
        m_owner->m_opacity = opacity;
    return handled;
}

// Takes the point in this widget's coordinates and answers only whether something was hit, not
// what. For a child the point is shifted: (30, 12) becomes (10, 2) for a child at (20, 10).
bool CLightWidget::CRecursiveGraphics::HitTest(const Core::C2DPoint& point)
{
    Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics();
    if (graphics != nullptr && graphics->HitTest(point))
        return true;
    for (std::size_t i = 0; i < m_owner->GetChildCount(); ++i)
    {
        ILightWidget* child = m_owner->GetChildAt(i);
        const Core::C2DPoint position = child->GetPosition();
        if (child->GetRecursiveGraphics()->HitTest(
                Core::C2DPoint{point.x - position.x, point.y - position.y}))
            return true;
    }
    return false;
}

void CLightWidget::CRecursiveGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface,
                                                         const Core::C2DPoint& origin,
                                                         const Core::C2DRectangle& area)
{
    // A hidden or translucent widget, or one in a mode other than 2, does not fully cover what
    // lies below, so cutting its area out would leave a hole.
    if (!m_owner->m_visible || m_owner->m_opacity != 1.0 || m_owner->m_drawingMode != 2)
        return;
    Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics();
    if (graphics == nullptr)
        return;
    graphics->ExcludeOpaqueArea(surface, origin, area);
    // Only graphics with alpha makes the children worth asking: an opaque child can still cover
    // part of a see-through parent.
    if (!graphics->HasAlpha())
        return;
    const Core::C2DSize size = graphics->GetSize();
    // Children are drawn clipped to their parent, so they may exclude only inside it: origin (10,
    // 10) and size 50 by 50 in an area of 100 by 100 from (0, 0) leaves 50 by 50 at (10, 10).
    const Core::C2DRectangle inside =
        Core::IntersectRectangles(Core::C2DRectangle{origin.x, origin.y, size.width, size.height}, area);
    if (inside.width > 0 && inside.height > 0)
        ExcludeOpaqueChildren(*m_owner, surface, origin, inside);
}

void CLightWidget::CRecursiveGraphics::Draw(Graphics::IDrawSurface& surface)
{
    if (!m_owner->m_visible)
        return;
    Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics();
    if (graphics == nullptr)
        return;
    surface.SaveState();
    const Core::C2DSize size = graphics->GetSize();
    // Keeps the whole subtree, children included, inside this widget's rectangle.
    ClipToRectangle(surface, 0, 0, size.width, size.height);
    const double opacity = m_owner->m_opacity;
    const bool hasChildren = m_owner->GetChildCount() != 0;
    bool handled = false;
    // A childless, uncached widget lets its graphics try to apply the opacity. Otherwise the
    // graphics is put back to 1.0, because the finished bitmap gets the opacity as a whole;
    // applied twice, 0.5 would come out as 0.25.
    if (!hasChildren && !m_cacheEnabled)
        handled = graphics->SetOpacity(opacity);
    else
        graphics->SetOpacity(1.0);
    const bool plainMode = m_owner->m_drawingMode == 2 || !hasChildren;
    surface.GetSettings().SetBlendMode(m_owner->m_drawingMode);
    // Direct drawing needs no cache, an opacity that is full or already handled, and mode 2 or no
    // children. A widget at 0.5 with two children takes the bitmap, so that overlapping parts fade
    // as one picture. At opacity 0 the bitmap path is skipped.
    if (!m_cacheEnabled && (opacity >= 1.0 || handled) && plainMode)
        DrawSubtree(surface);
    else if (opacity > 0)
        DrawThroughBitmap(surface, opacity);
    surface.RestoreState();
}

// Draws the subtree into a bitmap of device pixels, then paints that bitmap with the given
// opacity. The transform and clip it sets are undone by the RestoreState in Draw.
void CLightWidget::CRecursiveGraphics::DrawThroughBitmap(Graphics::IDrawSurface& surface, double opacity)
{
    const Core::C2DSize size = GetSize();
    if (size.width == 0 || size.height == 0)
        return;
    Core::C2DSize pixels = size;
    const Graphics::SDoublePair scale = surface.GetDeviceScale();
    // Sizing by device scale keeps the picture sharp: 100 by 40 at scale 1.5 gives 150 by 60
    // pixels. With a zero scale the widget's own size is used.
    if (scale.x != 0 && scale.y != 0)
        pixels = Core::C2DSize{RoundHalfAway(size.width * scale.x), RoundHalfAway(size.height * scale.y)};
    if (m_bitmap)
    {
        Core::C2DSize current;
        m_bitmap->GetSize(&current);
        // A change of widget size or device scale makes the old bitmap useless, even when the
        // cache is on.
        if (current != pixels)
            m_bitmap.reset();
    }
    if (!m_bitmap)
    {
        // A new bitmap holds no picture yet, so it must be drawn even if nothing was invalidated.
        m_dirty = true;
        m_bitmap = std::make_unique<Graphics::CDIBBitmap>(pixels, 32);
    }
    // Without the cache the picture is redrawn each time and only the bitmap's memory is reused.
    if (m_dirty || !m_cacheEnabled)
    {
        // Otherwise the previous picture would show through the transparent parts of the new one.
        if (m_owner->IsTransparent())
            m_bitmap->Clear();
        if (std::unique_ptr<Graphics::IDrawSurface> offscreen{m_bitmap->CreateDrawSurface()})
        {
            // Uses the rounded pixel size, not the device scale, so the content fills the bitmap
            // exactly: a width of 101 at scale 1.5 gives 152 pixels and a factor of 152/101.
            offscreen->GetTransform().Scale(double(pixels.width) / size.width,
                                            double(pixels.height) / size.height);
            DrawSubtree(*offscreen);
            // The drawing surface is released before the bitmap serves as a source below.
            offscreen.reset();
            // Reached only when a surface was created; if not, the flag stays set and the next
            // draw tries again.
            m_dirty = false;
        }
    }
    // Undoes the enlargement, so that one bitmap pixel meets one device pixel: 100/150 times a
    // device scale of 1.5 is 1. From here on coordinates are bitmap pixels, which is why the clip
    // below uses the pixel size.
    surface.GetTransform().Scale(double(size.width) / pixels.width, double(size.height) / pixels.height);
    surface.GetSource().SetBitmap(*m_bitmap, 0, 0, 0, 4);
    ClipToRectangle(surface, 0, 0, pixels.width, pixels.height);
    if (opacity == 1.0)
        surface.Paint();
    else
        surface.PaintWithAlpha(opacity);
}

// Paints the widget's own content, then the children in index order, so a later child lies over an
// earlier one. The graphics must not be null; Draw has checked that before either path leads here.
void CLightWidget::CRecursiveGraphics::DrawSubtree(Graphics::IDrawSurface& surface)
{
    Graphics::I2DGraphics* graphics = m_owner->GetWidgetGraphics();
    const Core::C2DSize size = graphics->GetSize();
    // Only what lies inside the clip can change the result: drawing a small damaged
    // area (one meter, one readout) neither cuts out nor visits the children that lie
    // wholly outside it, which then draw nothing anyway.
    const Core::C2DRectangle bounds = ClipBounds(surface);
    // The exclusions are meant for the widget's own content only. The matching restore before the
    // child loop gives the children back the areas cut out for them.
    surface.SaveState();
    ExcludeOpaqueChildren(*m_owner, surface, Core::C2DPoint{0, 0},
                          Core::IntersectRectangles(Core::C2DRectangle{0, 0, size.width, size.height}, bounds));
    // Where opaque children cover all of the clip, the widget's own content is not drawn at all.
    if (!Graphics::IsGraphicsClipEmpty(surface))
    {
        // Exclusions cut along fractional device pixels leave seams: drop them there.
        const Graphics::SDoublePair scale = surface.GetDeviceScale();
        if (IsFractional(scale.x) || IsFractional(scale.y))
        {
            // Restoring drops the exclusions, and saving again keeps the restore below paired. The
            // content is then painted under the children too, and they cover it afterwards.
            surface.RestoreState();
            surface.SaveState();
        }
        graphics->Draw(surface);
    }
    surface.RestoreState();
    for (std::size_t i = 0; i < m_owner->GetChildCount(); ++i)
    {
        ILightWidget* child = m_owner->GetChildAt(i);
        if (!child->IsVisible())
            continue;
        const Core::C2DPoint position = child->GetPosition();
        const Core::C2DSize childSize = child->GetSize();
        if (!Overlaps(Core::C2DRectangle{position.x, position.y, childSize.width, childSize.height}, bounds))
            continue;
        surface.SaveState();
        // The clip is set in this widget's coordinates, so it must come before the translation
        // that puts the child's own (0, 0) at its position.
        ClipToRectangle(surface, position.x, position.y, childSize.width, childSize.height);
        if (!Graphics::IsGraphicsClipEmpty(surface))
        {
            surface.GetTransform().Translate(position.x, position.y);
            child->GetRecursiveGraphics()->Draw(surface);
        }
        surface.RestoreState();
    }
}

// --- Mouse target ----------------------------------------------------------------------
// An inner handler may delete the widget, and this target with it (a button whose action
// closes the skin): each handler keeps the widget's liveness flag and touches nothing of
// the widget once the inner handler has deleted it.

CLightWidget::CLightMouseTarget::CLightMouseTarget(CLightWidget* owner)
    : CMouseTarget(nullptr), m_owner(owner)
{
}

CLightWidget::CLightMouseTarget::~CLightMouseTarget() = default;

// Reads the owner, so handlers call it only while the widget is known to live.
void CLightWidget::CLightMouseTarget::Notify(const IEvent& event)
{
    if (m_owner->m_rare)
        m_owner->m_rare->events.Notify(event);
}

void CLightWidget::CLightMouseTarget::SetMouseOver(bool over)
{
    // Set before the update, so that a state worked out from the flag uses the new value.
    mouseOver = over;
    m_owner->UpdateWidgetState();
}

// Shared by both buttons. Mouse-over, general listeners and focus come before the inner target, so
// its handler already finds the widget focused; the button listeners come last.
void CLightWidget::CLightMouseTarget::Press(const IMouseEvent& event, bool left)
{
    // A shared copy of the flag, which outlives the widget: after a deletion neither m_owner nor
    // this object may be read, but the local copy still can.
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    SetMouseOver(true);
    Notify(event);
    m_owner->SetFocus(true);
    IMouseTarget& inner = m_owner->GetInnerMouseTarget();
    if (left)
        inner.OnLeftButtonDown(event);
    else
        inner.OnRightButtonDown(event);
    if (!*alive)
        return;
    if (m_owner->m_rare)
        m_owner->m_rare->mouseButton.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    Press(event, true);
}

// Unlike on a press, the inner target comes first here and all listeners hear of the release after
// it.
void CLightWidget::CLightMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerMouseTarget().OnLeftButtonUp(event);
    if (!*alive)
        return;
    Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseButton.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnLeftClick(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerMouseTarget().OnLeftClick(event);
    if (!*alive)
        return;
    Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseButton.Notify(event);
}

// Listeners hear a double click up to three times: as a general event, as a button event and as a
// double click of its own.
void CLightWidget::CLightMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerMouseTarget().OnLeftDoubleClick(event);
    if (!*alive)
        return;
    Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseButton.Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseDoubleClick.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    Press(event, false);
}

void CLightWidget::CLightMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerMouseTarget().OnRightButtonUp(event);
    if (!*alive)
        return;
    Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseButton.Notify(event);
}

// Right clicks, single or double, reach the general listeners but not the button listeners, which
// hear only right presses and releases.
void CLightWidget::CLightMouseTarget::OnRightClick(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerMouseTarget().OnRightClick(event);
    if (!*alive)
        return;
    Notify(event);
}

void CLightWidget::CLightMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerMouseTarget().OnRightDoubleClick(event);
    if (!*alive)
        return;
    Notify(event);
}

// The inner target is called last and nothing of the widget is touched after it, so no liveness
// check follows.
void CLightWidget::CLightMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    SetMouseOver(true);
    Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseOverChanged.Notify();
    // Entering takes focus only if autoFocus is set, the focused widget gives way, and the host
    // exists, has no mouse capture and sits in an active window. So passing over the widget during
    // a captured drag, or in a background window, leaves the focus alone.
    if (autoFocus && CanTakeFocusFromFocusedWidget())
        if (IWidget* host = m_owner->GetParentWidget(); host != nullptr && !host->HasMouseCapture())
            if (IsWindowActive(*host))
                m_owner->SetFocus(true);
    m_owner->GetInnerMouseTarget().OnMouseEnter(event);
}

void CLightWidget::CLightMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerMouseTarget().OnMouseMove(event);
    if (!*alive)
        return;
    Notify(event);
    // These listeners get the position alone, not the event; the cast is there to call GetPosition
    // on a const event.
    if (m_owner->m_rare)
        m_owner->m_rare->mouseMove.Notify(const_cast<IMouseEvent&>(event).GetPosition());
}

void CLightWidget::CLightMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    // A hover also counts as being over the widget, whether or not an enter came first.
    SetMouseOver(true);
    m_owner->GetInnerMouseTarget().OnMouseHover(event);
    if (!*alive)
        return;
    Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseHover.Notify(const_cast<IMouseEvent&>(event).GetPosition());
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(const IEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    // Cleared before the inner target runs, so its handler already sees the widget as left. The
    // listeners of mouseOverChanged get no argument and have to read the flag themselves.
    SetMouseOver(false);
    m_owner->GetInnerMouseTarget().OnMouseLeave(event);
    if (!*alive)
        return;
    Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseOverChanged.Notify();
}

bool CLightWidget::CLightMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    // Kept in a local, so the answer can still be returned after the handler has deleted the
    // widget.
    const bool handled = m_owner->GetInnerMouseTarget().OnMouseDrag(event);
    if (!*alive)
        return handled;
    Notify(event);
    return handled;
}

void CLightWidget::CLightMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerMouseTarget().OnMouseWheel(event);
    if (!*alive)
        return;
    Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->mouseWheel.Notify(event);
}

// Asked afresh on each call and not stored; null means the inner target takes no touch input.
IMultiTouchTarget* CLightWidget::CLightMouseTarget::InnerTouch()
{
    return m_owner->GetInnerMouseTarget().GetMultiTouchTarget();
}

// Offers itself only when the inner target takes touch. Otherwise the caller gets the translator,
// and touches sent to it do not come to the touch handlers below directly.
IMultiTouchTarget* CLightWidget::CLightMouseTarget::GetMultiTouchTarget()
{
    if (InnerTouch() != nullptr)
        return this;
    return &GetTouchToMouseTranslator();
}

// Like a press, it sets mouse-over and focus before the inner target, but the listeners hear of it
// only afterwards.
void CLightWidget::CLightMouseTarget::OnTouchDown(const IMultiTouchEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    SetMouseOver(true);
    m_owner->SetFocus(true);
    if (IMultiTouchTarget* inner = InnerTouch())
        inner->OnTouchDown(event);
    if (!*alive)
        return;
    Notify(event);
}

bool CLightWidget::CLightMouseTarget::OnTouchMove(const IMultiTouchEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    IMultiTouchTarget* inner = InnerTouch();
    // Without an inner touch target the move counts as not handled, though the listeners still
    // hear of it.
    const bool handled = inner != nullptr && inner->OnTouchMove(event);
    if (!*alive)
        return handled;
    Notify(event);
    return handled;
}

void CLightWidget::CLightMouseTarget::OnTouchUp(const IMultiTouchEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    if (IMultiTouchTarget* inner = InnerTouch())
        inner->OnTouchUp(event);
    if (!*alive)
        return;
    Notify(event);
    // A lifted finger no longer points at anything, so mouse-over ends here, while a mouse button
    // release leaves it set. It is cleared last, so listeners still see it set.
    SetMouseOver(false);
}

void CLightWidget::CLightMouseTarget::OnTouchCancel(const IMultiTouchBaseEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    if (IMultiTouchTarget* inner = InnerTouch())
        inner->OnTouchCancel(event);
    if (!*alive)
        return;
    Notify(event);
    // A cancelled touch ends mouse-over just as a lifted one does.
    SetMouseOver(false);
}

// --- Keyboard target -------------------------------------------------------------------

void CLightWidget::CLightKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    // Same guard as in the mouse target: the inner handler may delete the widget, and this target
    // must then read nothing more through m_owner.
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerKeyboardTarget().OnKeyDown(event);
    if (!*alive)
        return;
    if (m_owner->m_rare)
        m_owner->m_rare->events.Notify(event);
    // The key manager comes after the general listeners; key releases go to a separate manager in
    // the same order.
    if (m_owner->m_rare)
        m_owner->m_rare->keyDownManager.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerKeyboardTarget().OnKeyUp(event);
    if (!*alive)
        return;
    if (m_owner->m_rare)
        m_owner->m_rare->events.Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->keyUpManager.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->GetInnerKeyboardTarget().OnHotKey(event);
    if (!*alive)
        return;
    if (m_owner->m_rare)
        m_owner->m_rare->events.Notify(event);
}

// Asks the inner target, then the key-down manager, then the key-up manager, and stops at the
// first yes. The general listeners are told whatever the answer, but if the widget was deleted the
// inner target's answer is returned at once.
bool CLightWidget::CLightKeyboardTarget::IsKeyHandled(const IKeyEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    bool handled = m_owner->GetInnerKeyboardTarget().IsKeyHandled(event);
    if (!*alive)
        return handled;
    if (!handled)
        handled = m_owner->m_rare && m_owner->m_rare->keyDownManager.IsKeyHandled(event);
    if (!handled)
        handled = m_owner->m_rare && m_owner->m_rare->keyUpManager.IsKeyHandled(event);
    if (m_owner->m_rare)
        m_owner->m_rare->events.Notify(event);
    return handled;
}

void CLightWidget::CLightKeyboardTarget::OnFocusGained(const IEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    // The state is brought up to date before the inner target and the listeners learn of the
    // focus, so they do not see the old one.
    m_owner->UpdateWidgetState();
    m_owner->GetInnerKeyboardTarget().OnFocusGained(event);
    if (!*alive)
        return;
    if (m_owner->m_rare)
        m_owner->m_rare->events.Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->focusChanged.Notify();
}

void CLightWidget::CLightKeyboardTarget::OnFocusLost(const IEvent& event)
{
    const std::shared_ptr<bool> alive = m_owner->AliveFlag();
    m_owner->UpdateWidgetState();
    m_owner->GetInnerKeyboardTarget().OnFocusLost(event);
    if (!*alive)
        return;
    if (m_owner->m_rare)
        m_owner->m_rare->events.Notify(event);
    if (m_owner->m_rare)
        m_owner->m_rare->focusChanged.Notify();
}

} // namespace Orvel::GUI
