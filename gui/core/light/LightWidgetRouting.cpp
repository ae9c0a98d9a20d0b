#include "gui/core/light/LightWidgetRouting.h"

#include "graphics/drawing/DrawInterfaces.h"

#include <memory>
#include <utility>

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
    std::unique_ptr<Core::I2WaysIterator<ILightWidget>> children(widget.CreateChildrenIterator());
    for (children->Last(); !children->IsEnd(); children->Previous())
    {
        ILightWidget& child = children->GetCurrent();
        // The parent is shown, so the child is shown exactly when it is visible.
        if (!child.IsVisible())
            continue;
        const Core::C2DPoint position = child.GetPosition();
        const Core::C2DSize size = child.GetWidgetGraphics()->GetSize();
        if (point.x < position.x || point.y < position.y || point.x >= position.x + size.width ||
            point.y >= position.y + size.height)
            continue;
        if (ILightWidget* found =
                Walk(child, Core::C2DPoint{point.x - position.x, point.y - position.y}, answer))
            return found;
    }
    return answer(widget, point) ? &widget : nullptr;
}

template <typename Answer>
ILightWidget* WalkFromRoot(ILightWidget& root, const Core::C2DPoint& point, Answer& answer)
{
    return root.IsShown() ? Walk(root, point, answer) : nullptr;
}

// The deepest enabled widget at the point for which `find` gives something, with what
// it gave; both null when there is none.
template <typename Found, typename Find>
std::pair<ILightWidget*, Found*> FindAtEnabled(ILightWidget& root, const Core::C2DPoint& point, Find find)
{
    Found* found = nullptr;
    auto answer = [&found, &find](ILightWidget& widget, const Core::C2DPoint& p)
    {
        if (!widget.IsEnabled())
            return false;
        found = find(widget, p);
        return found != nullptr;
    };
    ILightWidget* widget = WalkFromRoot(root, point, answer);
    return {widget, widget != nullptr ? found : nullptr};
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
    auto answer = [focusable](ILightWidget& widget, const Core::C2DPoint& p)
    {
        return widget.IsEnabled() && widget.GetMouseSensitive() && (!focusable || widget.GetAcceptFocus()) &&
               widget.HitTest(p);
    };
    return WalkFromRoot(root, point, answer);
}

SDragSourceHit DragSourceHitTest(ILightWidget& root, const Core::C2DPoint& point)
{
    auto source = [](ILightWidget& widget, const Core::C2DPoint& p) { return widget.GetDragSourceAt(p); };
    const auto [widget, found] = FindAtEnabled<IDragDropSource>(root, point, source);
    return {widget, found};
}

SDropTargetHit DropTargetHitTest(ILightWidget& root, const Core::C2DPoint& point)
{
    auto target = [](ILightWidget& widget, const Core::C2DPoint& p) { return widget.GetDropTargetAt(p); };
    const auto [widget, found] = FindAtEnabled<IDragDropTarget>(root, point, target);
    return {widget, found};
}

} // namespace Orvel::GUI
