#pragma once

// A native widget's drag-and-drop support: its framework drag sources and drop targets,
// the window's registration as a drop target while it has targets, and the system drag
// started when the left button is pressed on a source and the mouse moves far enough.

#include "gui/core/events/DragDrop.h"
#include "gui/win32/messages/NativeEvents.h"
#include "platform/winui/exchange/ole.h"

namespace Orvel::GUI
{

// A mouse event of a drag: the OLE key state and a client point.
class CDragDropMouseEvent : public IMouseEvent
{
public:
    CDragDropMouseEvent(WinUi::DWORD keyState, Core::C2DPoint position)
        : m_keyState(keyState), m_position(position)
    {
    }
    INativeEvent* GetNativeEvent() override { return nullptr; }
    Core::C2DPoint GetPosition() override { return m_position; }
    bool IsModifierDown(int modifier) override;
    bool IsButtonDown(int button) override;
    bool IsAnyButtonDown() override;

private:
    WinUi::DWORD m_keyState;
    Core::C2DPoint m_position;
};

// Whether a move from the press exceeds half the system's drag rectangle.
bool DragThresholdExceeded(const Core::C2DPoint& pressPoint, const Core::C2DPoint& point);

class CWin32DragDropHelper
{
public:
    CWin32DragDropHelper() = default;
    CWin32DragDropHelper(const CWin32DragDropHelper&) = delete;
    CWin32DragDropHelper& operator=(const CWin32DragDropHelper&) = delete;
    ~CWin32DragDropHelper();

    void SetWindow(WinUi::HWND window);
    bool AddDragSource(IDragDropSource* source);
    bool AddDropTarget(IDragDropTarget* target);
    bool RemoveDragSource(IDragDropSource* source);
    bool RemoveDropTarget(IDragDropTarget* target);

    // On the left button's press; whether a source is under it.
    bool RememberPress(IMouseEvent& event);
    // On the left button's release.
    void ForgetPressedSource() { m_pressedSource = nullptr; }
    // On a move with a button held that the widget's target did not take; runs the whole
    // drag and answers whether one ran.
    bool StartDrag(IMouseEvent& event);

    // A finger on a drag source becomes the mouse, so that the mouse path runs the drag:
    // a touch-down is remembered as a left press; a move past half the drag rectangle
    // from it (OnTouchDragCheck, true: the caller cancels the touch on its target)
    // replays the press as mouse input and follows the finger with the button down
    // until it lifts. OnTouchDown, OnTouchMove and OnTouchUp answer true for the touch
    // so turned into the mouse, which the touch target then does not get.
    bool OnTouchDown(IMultiTouchEvent& event);
    bool OnTouchDragCheck(IMultiTouchEvent& event);
    bool OnTouchMove(IMultiTouchEvent& event);
    bool OnTouchUp(IMultiTouchEvent& event);

    IDragDropSource* GetPressedSource() const { return m_pressedSource; }
    const DragSourceList& GetDragSources() const { return m_dragSources; }
    const DropTargetList& GetDropTargets() const { return m_dropTargets; }
    static bool IsDragRunning();

    class CWin32DropTarget;
    class CWin32DropSource;

private:
    void EnsureDropTargetRegistered();
    // Puts the source's image (or the window's) into the drag's data object; the image
    // helper, which the caller releases after the drag, or null.
    WinUi::IDragSourceHelper* PrepareDragImage(IDragDropSource& source, const Core::C2DPoint& position,
                                               WinUi::IDataObject& data);
    void Unregister();

    DragSourceList m_dragSources;
    DropTargetList m_dropTargets;
    WinUi::HWND m_window = nullptr;
    CWin32DropTarget* m_systemDropTarget = nullptr;
    IDragDropSource* m_pressedSource = nullptr;
    Core::C2DPoint m_pressPoint{0, 0};
    std::uint64_t m_touchId = 0;
    bool m_emulating = false;
    WinUi::LPARAM m_touchDownPoint = 0;
};

} // namespace Orvel::GUI
