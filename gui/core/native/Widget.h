#pragma once

// The base of every native widget the framework creates. It creates the widget's
// child window (in the framework's own classes, "%p::_Orvel_GUI_ChildWindowClass64_"
// and "...DoubleClickChildWindowClass64_", or from a control class), turns each
// message of that window into events for three receivers (events target, mouse
// target, keyboard target), takes the mouse capture for a custom mouse target, focuses
// on click, paints through an optional draw surface and optional offscreens, and
// emulates transparent child windows by painting what lies behind them.
//
// Clicks: a release gives a click only when the press went down in this widget. Keys
// that nobody takes (key downs and key ups; never system keys or characters) are
// posted to the parent window.
//
// A left press on one of the widget's drag sources and a move that no mouse target
// takes, past half the drag rectangle, run a drag (CWin32DragDropHelper); the drag
// loop takes the release. GUI thread only.

#include "gui/core/events/InputTargets.h"
#include "gui/win32/windows/WidgetBase.h"

#include <memory>

namespace Orvel::Graphics
{
class CDIBBitmap;
class CDDBOffscreen;
class I2DGraphics;
} // namespace Orvel::Graphics

namespace Orvel::GUI
{

class CWidget : public CWidgetBase, public virtual ICreatableWidget
{
public:
    CWidget();
    // Deletes the offscreens and the pending region; the widget base then destroys a
    // window that still exists.
    ~CWidget() override;

    // Inside the native widget that hosts the light parent; false without one.
    virtual bool CreateInLightWidget(IWidgetBase& lightParent) override;
    // Inside the host window's widget (an adapter is made for a window without one);
    // the widget then becomes the host's content (not owned) in every case.
    virtual bool CreateInHost(IWindow& host) override;
    // Derived classes create their window here.
    bool Create(const IWidget& parent) override { return CreateNative(parent); }
    virtual bool CreateNative(const IWidget& parent) = 0;
    // What the widget paints with, unless a system control paints; null here.
    virtual Graphics::I2DGraphics* GetDrawSurface() { return nullptr; }
    virtual IMouseTarget& GetMouseTarget() { return m_mouseTarget; }
    virtual IKeyboardTarget& GetKeyboardTarget() { return m_keyboardTarget; }
    // Logical client point; false lets the mouse through to the window below.
    virtual bool HitTestClient(const Core::C2DPoint& clientPoint);
    // The capture went away while a button was held (a drag loop took it).
    virtual void OnCaptureLost() {}

    // The translation of one message into events; derived classes call it for the
    // messages they do not handle themselves.
    void TranslateMessage(INativeEvent& message);
    void DispatchNativeMessage(INativeEvent& message) override { TranslateMessage(message); }

    void PrintToDC(WinUi::HDC dc) override;
    bool DrawToGraphics(Graphics::IDrawSurface& surface) override;
    bool ApplyOpacityToSurface() override;
    void PaintDC(WinUi::HDC dc) override;

    // Creation in the framework's classes, with the parent widget's window as parent.
    bool CreateGenericChildWindowIn(const IWidget& parent, bool clipChildren, bool doubleClicks,
                                    WinUi::UINT classStyle);
    bool CreateGenericChildWindow(WinUi::HWND parent, bool clipChildren, bool doubleClicks,
                                  WinUi::UINT classStyle, WinUi::DWORD extraStyle);
    // Creation from a control class (no instance, no creation parameter).
    bool CreateNativeControl(WinUi::DWORD exStyle, const char* className, const char* windowName,
                             WinUi::DWORD style, const IWidget* parent);

    // The class name CreateGenericChildWindow uses (module prefix included).
    static std::string ChildClassName(bool doubleClicks);
    // The class procedure of both framework classes.
    static WinUi::LRESULT ChildWindowClassProc(WinUi::HWND window, WinUi::UINT message, WinUi::WPARAM wParam,
                                               WinUi::LPARAM lParam);

    // IObject
    bool IsTransparent() override;
    // I2DSize: without a window, a draw surface takes the size directly.
    void SetSize(const Core::C2DSize& size) override;

    // IWidget
    void InvalidateArea(const Core::C2DRectangle& area, bool updateNow) override;
    void SetEraseByPainting(bool erase) override { m_eraseByPainting = erase; }
    // 0 none, 1 device-dependent offscreen, 2 memory (24-bit) offscreen; 0 deletes both
    // offscreens and the pending region at once.
    void SetOffscreenMode(int mode) override;
    int GetOffscreenMode() const { return m_offscreenMode; }
    // For inspection: which offscreen exists now, and the area still to be painted into
    // it (empty without a region).
    bool HasMemoryOffscreen() const { return m_memoryOffscreen != nullptr; }
    bool HasDeviceOffscreen() const { return m_deviceOffscreen != nullptr; }
    Core::C2DRectangle GetPendingBounds() const;

protected:
    // Paints the widget as it would look over what lies behind it into the DC (client
    // coordinates), under the region.
    void PaintTransparentBackground(WinUi::HDC dc, WinUi::HRGN region);
    // Makes the offscreen of the current mode fit the client size.
    void UpdateOffscreen(const Core::C2DSize& size);

private:
    void MouseEnter(const IMouseEvent& event);
    void ClickFocusAndCapture();
    void ReleaseCaptureIfIdle();
    void TranslateKeyDown(INativeEvent& message);
    void TranslateKeyUp(INativeEvent& message);
    void TranslateTouch(INativeEvent& message);
    void AddPending(const Core::C2DRectangle& area);
    void DeletePending();
    void DeleteOffscreens();
    void RedrawAfterMove(const Core::C2DRectangle& oldRectangle);
    void PaintChildWidgetsInto(WinUi::HDC dc, WinUi::HWND parent, WinUi::HRGN region, WinUi::HWND stopAt);

    int m_offscreenMode = 0;
    std::unique_ptr<Graphics::CDIBBitmap> m_memoryOffscreen;
    std::unique_ptr<Graphics::CDDBOffscreen> m_deviceOffscreen;
    WinUi::HRGN m_pendingRegion = nullptr;
    bool m_releasingCapture = false;
    CNativeMouseTarget m_mouseTarget{this};
    CNativeKeyboardTarget m_keyboardTarget{this};
    Core::C2DRectangle m_lastRect;
    bool m_eraseByPainting = false;
    bool m_rightDown = false;
    bool m_leftDown = false;
    bool m_middleDown = false;
};

} // namespace Orvel::GUI
