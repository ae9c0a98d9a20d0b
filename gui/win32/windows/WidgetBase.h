#pragma once

// Binds a widget to one window: subclasses it so that every message goes through the
// widget, reflects child-control notifications back to the controls, keeps geometry,
// enabled state and top-level window in step with the window, fires the widget's
// providers after each message, runs its timers and invoker on the window, paints
// through its drawers, and detaches or destroys the window in a fixed order. Turning
// messages into mouse, keyboard and window events is the native widget's dispatch
// step. GUI thread only; other threads come in through the invoker.

#include "core/base/Command.h"
#include "gui/core/native/WidgetDrawers.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/core/native/WidgetRoot.h"
#include "gui/win32/dragdrop/DragDropHelper.h"
#include "gui/win32/system/ThreadInvokers.h"
#include "gui/win32/windows/WidgetTimerProvider.h"

#include <vector>

namespace Orvel::GUI
{

// Reflected notifications reach the child control as this base plus the message.
constexpr WinUi::UINT kReflectedMessageBase = 0xBC00;

// The window of a timer provider's owner.
inline WinUi::HWND HandleOf(IWidget* widget)
{
    return widget->GetNativeHandle();
}

// Redraws, with `now`, the part of `area` (in the window's own coordinates) that
// each visible transparent framework widget above the window in z-order covers;
// the rectangles meet on the screen, each widget gets its part in its own
// coordinates.
void InvalidateOverlappingSiblings(WinUi::HWND window, const Core::C2DRectangle& area, bool now);

class CWidgetBase : public CWidgetRoot
{
public:
    CWidgetBase();
    // With a window: detaches, then destroys it (it then runs its old procedure).
    ~CWidgetBase() override;

    virtual Graphics::I2DDrawer& GetDrawer() { return m_recursiveDrawer; }
    // WM_PRINT of the window's own client and frame into the DC.
    virtual void PrintToDC(WinUi::HDC dc);
    // The widget drawer paints into the surface's DC; false for a surface without one.
    virtual bool DrawToGraphics(Graphics::IDrawSurface& surface);
    // True for widgets whose draw surface applies the opacity itself.
    virtual bool ApplyOpacityToSurface() { return false; }
    virtual void PaintDC(WinUi::HDC dc) { PrintToDC(dc); }
    // Logical area; `now` also queues an update.
    virtual void RedrawArea(const Core::C2DRectangle& area, bool now);
    virtual void HandleNativeMessage(INativeEvent& message);
    // The translation step; here the window's own procedure.
    virtual void DispatchNativeMessage(INativeEvent& message) { WindowProc(message); }
    virtual IWidgetEventsTarget& GetEventsTarget() { return m_nativeEventsHandler; }
    // False ends the dispatch (the stage answered the message).
    virtual bool PreHandleMessage(INativeEvent& message, Core::IEventProvider*& eventToFire);

    CWidgetDrawer& GetWidgetDrawer() { return m_drawer; }

    // IEnable, IObject
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void SetOpacity(float opacity) override;

    // IWidgetBase
    bool HasMouseCapture() override;
    bool HitTest(const Core::C2DPoint& clientPoint) override { return m_drawer.HitTest(clientPoint); }
    // The widget's drag sources and drop targets (not owned), kept by its drag-and-drop
    // support: the window is a drop target while there are targets. False for null, for
    // one already there (add) or for one missing (remove).
    bool AddDragSource(IDragDropSource* source) override;
    bool RemoveDragSource(IDragDropSource* source) override;
    bool AddDropTarget(IDragDropTarget* target) override;
    bool RemoveDropTarget(IDragDropTarget* target) override;
    CWin32DragDropHelper& GetDragDropHelper() { return m_dragDrop; }
    void InvalidateRect(const Core::C2DRectangle& area) override { RedrawArea(area, false); }

    // ISystemObjectDestroy, ISystemObject
    // The window's last messages go through the widget (destroyed event, detaching).
    void DestroyNative() override;
    void UpdateNow() override;
    System::ITimerProvider& GetTimerProvider() override { return m_timers; }
    System::IThreadInvoker& GetThreadInvoker() override { return m_threadInvoker; }
    bool IsOnWidgetThread() { return m_threadInvoker.IsTargetThread(); }

    // IWidget
    void InvalidateArea(const Core::C2DRectangle& area, bool updateNow) override;
    bool IsTabStop() override;
    void SetTabStop(bool tabStop) override;
    // A window the framework does not paint has no offscreen; the native widget keeps one.
    void SetEraseByPainting(bool) override {}
    void SetOffscreenMode(int) override {}
    void SetHighRedrawPriority(bool high) override { m_highRedrawPriority = high; }
    Graphics::I2DDrawer& GetRecursiveDrawer() override { return m_recursiveDrawer; }

    // The window's previous procedure (DefWindowProcW without one) for a message of
    // its own; the answer becomes the result.
    void WindowProc(INativeEvent& message) override;

    void AttachWindow(WinUi::HWND window);
    void DetachWindow();
    // For the drag-and-drop and touch layers: the hover time given to TrackMouseEvent.
    void SetHoverTime(int milliseconds) { m_hoverTime = milliseconds; }
    bool IsUpdatePending() const { return m_updatePending; }

protected:
    void QueueUpdate();
    void UpdateCommandCallback();
    // Invalidates the transparent framework widgets stacked above the area (logical,
    // in this widget's coordinates), level by level up to the top-level.
    void RedrawTransparentAbove(const Core::C2DRectangle& area, bool now);

private:
    // Records the client point of a mouse message, in screen units, as the mouse position
    // of the message being handled.
    void RecordClientMousePosition(INativeEvent& message);
    void ForgetWindow();
    bool Reflect(INativeEvent& message);

    CWin32DragDropHelper m_dragDrop;
    WinUi::WNDPROC m_previousWindowProc = nullptr;
    TGUIWin32TimerProvider<IWidget> m_timers{this};
    CWin32WindowThreadInvoker m_threadInvoker;
    CWidgetDrawer m_drawer{this};
    CRecursiveWidgetDrawer m_recursiveDrawer{this};
    int m_hoverTime = -1;
    bool m_updatePending = false;
    bool m_highRedrawPriority = false;
    Core::TCommand<CWidgetBase> m_updateCommand{this, &CWidgetBase::UpdateCommandCallback};
    WinUi::HWND m_topLevelHandle = nullptr;
    CNativeWidgetEventsHandler m_nativeEventsHandler{this};
};

// The procedure installed on every attached window.
WinUi::LRESULT WidgetSubclassProc(WinUi::HWND window, WinUi::UINT message, WinUi::WPARAM wParam,
                                  WinUi::LPARAM lParam);
// Sends the message (0, 0) to the window when includeSelf, then depth first to every
// child window, each before its own descendants.
void BroadcastToChildWindows(WinUi::HWND window, WinUi::UINT message, bool includeSelf);

} // namespace Orvel::GUI
