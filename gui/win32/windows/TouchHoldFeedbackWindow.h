#pragma once

// The press-and-hold cue: a small square under the finger that shows once the finger
// has been held for the hold time, so the user sees the touch will act as the right
// button. A borderless tool window without owner, topmost, a quarter opaque and
// click-through (WS_EX_TRANSPARENT), whose content is a light-widget host holding one
// 90 x 90 square (white, outlined black). It is created hidden; its timer shows it
// after GetTouchHoldTime() ms with AnimateWindow. GUI thread only.

#include "core/threads/EventProvider.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "gui/core/light/LightWidget.h"
#include "gui/win32/windows/Window.h"

#include <memory>

namespace Orvel::GUI
{
class CLightWidgetAdapter;
}

namespace Orvel::GUI::SystemTouchUtils
{

class CTouchHoldFeedbackWindow : public CWindow
{
public:
    // The square's side in logical units.
    static constexpr int kSide = 90;

    // The square: its rectangle (0.5, 0.5, width - 1, height - 1) filled white, then
    // outlined black with a line of 1.
    class CGraphics : public Graphics::I2DGraphics
    {
    public:
        void Draw(Graphics::IDrawSurface& surface) override;
        bool HitTest(const Core::C2DPoint&) override { return false; }
        bool SetOpacity(double) override { return false; }
        Core::C2DSize GetSize() const override { return m_size; }
        Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
        void SetSize(const Core::C2DSize& size) override;
        I2DDrawer& GetDrawer() override { return *this; }
        bool HasAlpha() override { return false; }
        void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                               const Core::C2DRectangle& area) override;
        void SetScale(double) override {}

    private:
        Core::C2DSize m_size;
        mutable Core::CEventProvider m_sizeChanged;
    };

    CTouchHoldFeedbackWindow();
    // Stops the timer and deletes its command; the window base destroys the window.
    ~CTouchHoldFeedbackWindow() override;

    // Creates the window with no border as a tool window, then sizes the square, hosts
    // it in the window's content, sets the opacity to 0.25, makes the window
    // click-through and starts the show timer. False when a step fails.
    bool CreateStep(WinUi::HWND owner) override;
    // Stops the timer, then destroys the window.
    void DestroyNative() override;

    ILightWidget& GetSquare() { return m_square; }
    // True from creation until the timer stops.
    bool IsShowScheduled() const { return m_showCommand != nullptr; }

private:
    class CSquare : public CLightWidget
    {
    public:
        CSquare() { ConnectGraphics(); }
        ~CSquare() override { DisconnectGraphics(); }
        Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

    private:
        CGraphics m_graphics;
    };

    void ShowNow();
    void StopTimer();

    CSquare m_square;
    std::unique_ptr<CLightWidgetAdapter> m_host;
    Core::ICommand* m_showCommand = nullptr;
};

// A new cue window centred on the screen position (logical), hidden until its timer
// shows it; the caller owns it. Null when the window cannot be created.
CTouchHoldFeedbackWindow* CreateTouchHoldFeedbackWindow(const Core::C2DPoint& screenPosition);

} // namespace Orvel::GUI::SystemTouchUtils
