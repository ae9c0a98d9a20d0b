#pragma once

// The drag source and the drop target that a skin widget gets from its
// "drag_source_ids" and "drop_target_ids": the widget toolkit's bases, holding a
// capture while a drag from the widget, or one over it, is in progress, so that
// the skin counts it as a user gesture. The skin model owns both; which model
// objects they carry is bound when the skin's objects are linked. GUI thread only.

#include "datamodel/capture/gestures/Capture.h"
#include "gui/core/DragDrop.h"

namespace Orvel::AppEngine
{

class CModelDragSourceCapture : public GUI::CDragDropSourceBase, public DataModel::CCapture
{
public:
    // Captures, then the base; a drag that allows nothing releases at once.
    int BeginDrag(const Core::C2DPoint& pressPoint, const GUI::IMouseEvent& event) override;
    // The base, then releases.
    void EndDrag(GUI::DragDropOperation performed) override;
    int GetOperationCode() const { return GetDragOperation(); }
};

class CModelDropTargetCapture : public DataModel::CCapture, public GUI::CDragDropTargetBase
{
public:
    // Held from the enter to the leave or the end of the drop.
    GUI::DragDropOperation DragEnter(GUI::IClipboard& data, const GUI::IMouseEvent& event,
                                     int allowedOperations) override;
    void DragLeave() override;
    // Captures for the drop to come; released again when nothing can be dropped.
    GUI::DragDropOperation QueryDrop(GUI::IClipboard& data, const GUI::IMouseEvent& event,
                                     int allowedOperations) override;
    GUI::DragDropOperation Drop(GUI::IClipboard& data, const GUI::IMouseEvent& event,
                                int allowedOperations) override;
    int GetOperationCode() const { return GetDragOperation(); }
};

} // namespace Orvel::AppEngine
