/*
 * Holds a capture around drag-and-drop gestures by wrapping the calls of two base classes. On the
 * source side one capture spans BeginDrag to EndDrag; on the target side it starts with DragEnter
 * or QueryDrop and ends with DragLeave, a refused query or Drop.
 */
#include "skinui/connect/DragDropCaptures.h"

namespace Orvel::AppEngine
{

int CModelDragSourceCapture::BeginDrag(const Core::C2DPoint& pressPoint, const GUI::IMouseEvent& event)
{
    Capture();
    const int allowed = CDragDropSourceBase::BeginDrag(pressPoint, event);
    // No allowed operation means no drag to wait for, so the capture ends here instead of in
    // EndDrag.
    if (allowed == 0)
        Release();
    return allowed;
}

void CModelDragSourceCapture::EndDrag(GUI::DragDropOperation performed)
{
    CDragDropSourceBase::EndDrag(performed);
    Release();
}

GUI::DragDropOperation CModelDropTargetCapture::DragEnter(GUI::IClipboard& data, const GUI::IMouseEvent& event,
                                                          int allowedOperations)
{
    Capture();
    return CDragDropTargetBase::DragEnter(data, event, allowedOperations);
}

void CModelDropTargetCapture::DragLeave()
{
    CDragDropTargetBase::DragLeave();
    Release();
}

GUI::DragDropOperation CModelDropTargetCapture::QueryDrop(GUI::IClipboard& data, const GUI::IMouseEvent& event,
                                                          int allowedOperations)
{
    // Captures again because an earlier query answered with kDragDropNone has already released it.
    Capture();
    const GUI::DragDropOperation operation = CDragDropTargetBase::QueryDrop(data, event, allowedOperations);
    if (operation == GUI::kDragDropNone)
        Release();
    return operation;
}

GUI::DragDropOperation CModelDropTargetCapture::Drop(GUI::IClipboard& data, const GUI::IMouseEvent& event,
                                                     int allowedOperations)
{
    Capture();
    const GUI::DragDropOperation operation = CDragDropTargetBase::Drop(data, event, allowedOperations);
    Release();
    return operation;
}

} // namespace Orvel::AppEngine
