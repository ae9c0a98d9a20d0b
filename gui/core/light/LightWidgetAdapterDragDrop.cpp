/*
 * Presents a whole tree of light widgets to the drag-and-drop layer as one drag source and one
 * drop target. Each call is hit-tested or sent to the current light widget, with positions moved
 * into that widget's coordinates. The source picks its widget in BeginDrag and keeps it until
 * EndDrag. The drop target keeps two pairs: the cached one is what lies under the point, the
 * current one is what has been entered, and a difference between them produces the leave and enter
 * calls. ForgetWidget clears the pairs when a widget leaves the tree.
 */
#include "gui/core/light/LightWidgetAdapterDragDrop.h"

#include "core/base/StdIterators.h"
#include "gui/core/light/LightWidgetRouting.h"

namespace Orvel::GUI
{

// --- Drag source -----------------------------------------------------------------------

bool CLightWidgetAdapterDragSource::HitTest(const Core::C2DPoint& point) const
{
    // Searches afresh and stores nothing, so asking about a point does not disturb a drag in
    // progress.
    return DragSourceHitTest(*m_content, point).source != nullptr;
}

Graphics::I2DGraphics* CLightWidgetAdapterDragSource::GetDragImage() const
{
    return m_currentSource != nullptr ? m_currentSource->GetDragImage() : nullptr;
}

// Adds the source's own origin to its widget's place in the host. A widget at (100, 50) with an
// own origin of (4, 6) gives (104, 56). Without a drag the result is (0, 0).
Core::C2DPoint& CLightWidgetAdapterDragSource::GetDragImageOrigin(Core::C2DPoint& out) const
{
    out = m_currentWidget != nullptr ? m_currentWidget->GetAbsolutePosition() : Core::C2DPoint{0, 0};
    if (m_currentSource != nullptr)
    {
        Core::C2DPoint own;
        m_currentSource->GetDragImageOrigin(own);
        out.x += own.x;
        out.y += own.y;
    }
    return out;
}

bool CLightWidgetAdapterDragSource::HasDataForType(const char* type) const
{
    return m_currentSource != nullptr && m_currentSource->HasDataForType(type);
}

// Chooses the source from the press point, not from where the pointer is now. The choice is stored
// before the source is called, because the image, type and data queries all rely on it. Returns 0
// when nothing there can be dragged.
int CLightWidgetAdapterDragSource::BeginDrag(const Core::C2DPoint& pressPoint, const IMouseEvent& event)
{
    const SDragSourceHit hit = DragSourceHitTest(*m_content, pressPoint);
    m_currentWidget = hit.widget;
    m_currentSource = hit.source;
    if (m_currentWidget == nullptr || m_currentSource == nullptr)
        return 0;
    // The press point is moved into the widget's coordinates, as the event is: a press at (110,
    // 60) on a widget at (100, 50) becomes (10, 10).
    const Core::C2DPoint origin = m_currentWidget->GetAbsolutePosition();
    CTranslatedMouseEvent translated(event, *m_currentWidget);
    return m_currentSource->BeginDrag(Core::C2DPoint{pressPoint.x - origin.x, pressPoint.y - origin.y},
                                      translated);
}

bool CLightWidgetAdapterDragSource::GiveFeedback(DragDropOperation current)
{
    return m_currentSource != nullptr && m_currentSource->GiveFeedback(current);
}

void CLightWidgetAdapterDragSource::EndDrag(DragDropOperation performed)
{
    // The source hears the result first and is forgotten afterwards. Later queries then answer
    // null or false until the next BeginDrag.
    if (m_currentSource != nullptr)
        m_currentSource->EndDrag(performed);
    m_currentSource = nullptr;
    m_currentWidget = nullptr;
}

Core::IConstValueIterator<const char*>* CLightWidgetAdapterDragSource::BuildSupportedTypesIterator() const
{
    // Null, not an empty iterator, when no drag has a source.
    return m_currentSource != nullptr ? m_currentSource->BuildSupportedTypesIterator() : nullptr;
}

bool CLightWidgetAdapterDragSource::SaveDataForType(IClipboard& clipboard, const char* type) const
{
    return m_currentSource != nullptr && m_currentSource->SaveDataForType(clipboard, type);
}

void CLightWidgetAdapterDragSource::ForgetWidget(ILightWidget* widget)
{
    if (IsSameOrDescendant(m_currentWidget, widget))
    {
        m_currentWidget = nullptr;
        m_currentSource = nullptr;
    }
}

// --- Drop target -----------------------------------------------------------------------

void CLightWidgetAdapterDropTarget::RefreshCache(const Core::C2DPoint& point) const
{
    // A miss is never kept: with nothing under the point each call searches again.
    if (m_inDrag && m_cachedTarget != nullptr && m_cachedWidget != nullptr && point == m_cachedPoint)
        return;
    // The widget and its target are replaced together, so the pair always comes from one search.
    // Outside a drag every call reaches this point, because the tree may change between calls.
    const SDropTargetHit hit = DropTargetHitTest(*m_content, point);
    m_cachedPoint = point;
    m_cachedWidget = hit.widget;
    m_cachedTarget = hit.target;
}

bool CLightWidgetAdapterDropTarget::HitTest(const Core::C2DPoint& point) const
{
    RefreshCache(point);
    return m_cachedTarget != nullptr;
}

Core::IConstValueIterator<const char*>* CLightWidgetAdapterDropTarget::BuildSupportedTypesIterator() const
{
    // Each call allocates a new iterator. A type appears once, however many widgets registered it,
    // because the types are the keys of the map.
    return new Core::TStdConstValueIterator<const char*, std::map<std::string, int>, Core::CKeyConverter>(
        m_acceptedTypes);
}

DragDropOperation CLightWidgetAdapterDropTarget::DragEnter(IClipboard& data, const IMouseEvent& event,
                                                           int allowedOperations)
{
    // From here on, RefreshCache may reuse a hit for an unchanged point. The first search is
    // always made anew and fills both pairs, so the next DragOver at this point sees no switch.
    m_inDrag = true;
    const Core::C2DPoint point = const_cast<IMouseEvent&>(event).GetPosition();
    const SDropTargetHit hit = DropTargetHitTest(*m_content, point);
    m_cachedPoint = point;
    m_cachedWidget = hit.widget;
    m_cachedTarget = hit.target;
    m_currentWidget = hit.widget;
    m_currentTarget = hit.target;
    if (m_currentWidget == nullptr || m_currentTarget == nullptr)
        return kDragDropNone;
    CTranslatedMouseEvent translated(event, *m_currentWidget);
    return m_currentTarget->DragEnter(data, translated, allowedOperations);
}

// Brings the current pair in line with the cached one and reports through switched whether they
// differed. Callers must refresh the cache first. The returned operation is the new target's
// answer to DragEnter, or none.
DragDropOperation CLightWidgetAdapterDropTarget::SwitchToCached(IClipboard& data, const IMouseEvent& event,
                                                                int allowed, bool& switched)
{
    switched = m_cachedTarget != m_currentTarget || m_cachedWidget != m_currentWidget;
    if (!switched)
        return kDragDropNone;
    // The old target is left before the new pair is read. If its handler removes the widget that
    // was about to be entered, ForgetWidget clears the cached pair and nothing is entered.
    if (m_currentTarget != nullptr)
        m_currentTarget->DragLeave();
    m_currentTarget = m_cachedTarget;
    m_currentWidget = m_cachedWidget;
    if (m_currentTarget == nullptr || m_currentWidget == nullptr)
        return kDragDropNone;
    CTranslatedMouseEvent translated(event, *m_currentWidget);
    return m_currentTarget->DragEnter(data, translated, allowed);
}

DragDropOperation CLightWidgetAdapterDropTarget::DragOver(IClipboard& data, const IMouseEvent& event,
                                                          int allowedOperations)
{
    RefreshCache(const_cast<IMouseEvent&>(event).GetPosition());
    bool switched = false;
    const DragDropOperation entered = SwitchToCached(data, event, allowedOperations, switched);
    // A newly entered target has already answered in DragEnter, so it gets its first DragOver with
    // the next call.
    if (switched)
        return entered;
    if (m_currentTarget == nullptr || m_currentWidget == nullptr)
        return kDragDropNone;
    CTranslatedMouseEvent translated(event, *m_currentWidget);
    return m_currentTarget->DragOver(data, translated, allowedOperations);
}

void CLightWidgetAdapterDropTarget::DragLeave()
{
    // The target is told before the pointers are cleared. With nothing entered, only the state is
    // reset.
    if (m_currentTarget != nullptr)
        m_currentTarget->DragLeave();
    ClearAll();
}

DragDropOperation CLightWidgetAdapterDropTarget::QueryDrop(IClipboard& data, const IMouseEvent& event,
                                                           int allowedOperations)
{
    RefreshCache(const_cast<IMouseEvent&>(event).GetPosition());
    bool switched = false;
    const DragDropOperation entered = SwitchToCached(data, event, allowedOperations, switched);
    // Unlike DragOver, a target entered just now is also queried at once, and its answer to the
    // query replaces the one from DragEnter.
    if (m_currentTarget != nullptr && m_currentWidget != nullptr)
    {
        CTranslatedMouseEvent translated(event, *m_currentWidget);
        return m_currentTarget->QueryDrop(data, translated, allowedOperations);
    }
    return entered;
}

DragDropOperation CLightWidgetAdapterDropTarget::Drop(IClipboard& data, const IMouseEvent& event,
                                                      int allowedOperations)
{
    RefreshCache(const_cast<IMouseEvent&>(event).GetPosition());
    DragDropOperation result = kDragDropNone;
    // The drop goes to the target entered last, so no target receives data without a DragEnter
    // before it.
    if (m_currentTarget != nullptr && m_currentWidget != nullptr)
    {
        CTranslatedMouseEvent translated(event, *m_currentWidget);
        result = m_currentTarget->Drop(data, translated, allowedOperations);
    }
    // A drop ends the drag without a DragLeave, so the state is cleared here, whether or not a
    // target took the data.
    ClearAll();
    return result;
}

void CLightWidgetAdapterDropTarget::ClearAll()
{
    m_cachedTarget = nullptr;
    m_cachedWidget = nullptr;
    // Stops RefreshCache from reusing a hit until the next DragEnter.
    m_inDrag = false;
    m_currentTarget = nullptr;
    m_currentWidget = nullptr;
}

// Counts the registrations of each type. Adding one type twice gives 2; the first removal leaves 1
// and keeps the type, the second gives 0 and erases it. Removing an unknown type does nothing.
void CLightWidgetAdapterDropTarget::UpdateType(const char* type, bool add)
{
    if (type == nullptr)
        return;
    auto found = m_acceptedTypes.find(type);
    if (found == m_acceptedTypes.end())
    {
        if (add)
            m_acceptedTypes.emplace(type, 1);
        return;
    }
    found->second += add ? 1 : -1;
    if (found->second <= 0)
        m_acceptedTypes.erase(found);
}

void CLightWidgetAdapterDropTarget::ForgetWidget(ILightWidget* widget)
{
    // The two pairs are checked separately, because during a switch they can point to different
    // widgets.
    if (IsSameOrDescendant(m_cachedWidget, widget))
    {
        m_cachedWidget = nullptr;
        m_cachedTarget = nullptr;
    }
    if (IsSameOrDescendant(m_currentWidget, widget))
    {
        // The target may go with its widget, so it is not called any more: the drag
        // goes on over nothing.
        m_currentWidget = nullptr;
        m_currentTarget = nullptr;
    }
}

} // namespace Orvel::GUI
