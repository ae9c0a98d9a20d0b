/*
 * Finds the light widget under a point and shifts input events into a widget's coordinates. The
 * three hit tests share one recursive walk and differ in the answer they give it: the mouse test
 * checks the widget's own state, while the drag and drop tests also record the source or target
 * they were offered. The walk subtracts each child's position on the way down, so an answer sees
 * the point relative to the widget it is asked about.
 */
#include "gui/core/LightWidgetRouting.h"

#include "graphics/DrawInterfaces.h"

#include <memory>

namespace Orvel::GUI
{

namespace
{
Core::C2DPoint Negated(const Core::C2DPoint& p)
{
    return Core::C2DPoint{-p.x, -p.y};
}

// Walks the shown widgets from the front-most child down; `answer` is asked at a
// widget that no child answered and returns true when the walk ends there.
template <typename Answer>
ILightWidget* Walk(ILightWidget& widget, const Core::C2DPoint& point, Answer& answer)
{
    // The iterator is owned here, so the early return from the loop frees it too.
    std::unique_ptr<Core::I2WaysIterator<ILightWidget>> children(widget.CreateChildrenIterator());
    for (children->Last(); !children->IsEnd(); children->Previous())
    {
        ILightWidget& child = children->GetCurrent();
        // The parent is shown, so the child is shown exactly when it is visible.
        if (!child.IsVisible())
            continue;
        const Core::C2DPoint position = child.GetPosition();
        const Core::C2DSize size = child.GetWidgetGraphics()->GetSize();
        // The right and bottom edges are outside: a child at x 10 with width 20 takes x from 10 up
        // to, but not including, 30.
        if (point.x < position.x || point.y < position.y || point.x >= position.x + size.width ||
            point.y >= position.y + size.height)
            continue;
        // A branch without an answer does not block the point: the siblings behind it are tried
        // next, then this widget. Point (15, 8) over a child at (10, 5) goes down as (5, 3).
        if (ILightWidget* found =
                Walk(child, Core::C2DPoint{point.x - position.x, point.y - position.y}, answer))
            return found;
    }
    return answer(widget, point) ? &widget : nullptr;
}

template <typename Answer>
ILightWidget* WalkFromRoot(ILightWidget& root, const Core::C2DPoint& point, Answer& answer)
{
    // The walk checks visibility of children only, so the root is checked here. The root's bounds
    // are not tested.
    return root.IsShown() ? Walk(root, point, answer) : nullptr;
}
} // namespace

CTranslatedMouseEvent::CTranslatedMouseEvent(const IMouseEvent& event, ILightWidget& widget)
    : CTranslatedMouseEvent(event, Negated(widget.GetAbsolutePosition()))
{
}

CTranslatedMultiTouchEvent::CTranslatedMultiTouchEvent(const IMultiTouchEvent& event, ILightWidget& widget)
    : m_event(const_cast<IMultiTouchEvent&>(event)), m_offset(Negated(widget.GetAbsolutePosition()))
{
}

ILightWidget* MouseHitTest(ILightWidget& root, const Core::C2DPoint& point, bool focusable)
{
    // A disabled or insensitive widget refuses only for itself; its children have already been
    // asked by then.
    auto answer = [focusable](ILightWidget& widget, const Core::C2DPoint& p)
    {
        return widget.IsEnabled() && widget.GetMouseSensitive() && (!focusable || widget.GetAcceptFocus()) &&
               widget.HitTest(p);
    };
    return WalkFromRoot(root, point, answer);
}

SDragSourceHit DragSourceHitTest(ILightWidget& root, const Core::C2DPoint& point)
{
    SDragSourceHit hit;
    auto answer = [&hit](ILightWidget& widget, const Core::C2DPoint& p)
    {
        if (!widget.IsEnabled())
            return false;
        // Each enabled widget asked overwrites the source, and the walk stops at the first
        // non-null one, so the source left here belongs to the widget returned.
        hit.source = widget.GetDragSourceAt(p);
        return hit.source != nullptr;
    };
    hit.widget = WalkFromRoot(root, point, answer);
    // With a hidden root the answer never runs, so the null source is set here.
    if (hit.widget == nullptr)
        hit.source = nullptr;
    return hit;
}

SDropTargetHit DropTargetHitTest(ILightWidget& root, const Core::C2DPoint& point)
{
    SDropTargetHit hit;
    auto answer = [&hit](ILightWidget& widget, const Core::C2DPoint& p)
    {
        if (!widget.IsEnabled())
            return false;
        hit.target = widget.GetDropTargetAt(p);
        return hit.target != nullptr;
    };
    hit.widget = WalkFromRoot(root, point, answer);
    if (hit.widget == nullptr)
        hit.target = nullptr;
    return hit;
}

} // namespace Orvel::GUI
