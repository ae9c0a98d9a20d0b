#pragma once

// A native child window with standard scroll bars that shows one content widget,
// larger than itself, and scrolls it. The scroll ranges follow the content's size
// (nMin 0, nMax the content's width or height, nPage the client size); the content
// sits at the negated scroll positions. The wheel scrolls by the vertical line step
// per notch, the arrow keys by one line step, PgUp/PgDn by one page. Both directions
// are off after construction. GUI thread only.

#include "gui/core/native/Widget.h"

#include "graphics/drawing/DrawInterfaces.h"

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/base/Ownership.h"

namespace Orvel::GUI::Widgets
{

class CScrollablePane : public CWidget
{
public:
    CScrollablePane();
    ~CScrollablePane() override;

    // Re-parents the content into the pane at (0, 0); an owned previous content is
    // deleted. Null removes the content.
    void SetContent(IWidget* content, bool owned);
    IWidget* GetContent() const { return m_content.GetObject(); }
    void SetHorizontalScrollEnabled(bool enabled);
    void SetVerticalScrollEnabled(bool enabled);
    // Pixels per line step (1 at first).
    void SetHorizontalLineStep(int pixels) { m_horizontalStep = pixels; }
    void SetVerticalLineStep(int pixels) { m_verticalStep = pixels; }
    // Recomputes both bars, clamping the positions; false without a window or while an
    // update runs.
    bool UpdateScrollBars(bool resetPosition);
    // By whole line steps; the window contents move with ScrollWindow.
    void ScrollHorizontally(int lines);
    void ScrollVertically(int lines);

    bool CreateNative(const IWidget& parent) override;
    // The pane's face: the system window colour (read once, at construction).
    Graphics::I2DGraphics* GetDrawSurface() override { return &m_background; }
    IMouseTarget& GetMouseTarget() override { return m_mouse; }
    IKeyboardTarget& GetKeyboardTarget() override { return m_keyboard; }
    void TranslateMessage(INativeEvent& message);
    void DispatchNativeMessage(INativeEvent& message) override { TranslateMessage(message); }

private:
    class CPaneMouseTarget : public CMouseTarget
    {
    public:
        CPaneMouseTarget(CScrollablePane* pane, IMouseTarget* next) : CMouseTarget(next), m_pane(pane) {}
        void OnMouseWheel(const IMouseWheelEvent& event) override;

    private:
        CScrollablePane* m_pane;
    };
    class CPaneKeyboardTarget : public CKeyboardTarget
    {
    public:
        CPaneKeyboardTarget(CScrollablePane* pane, IKeyboardTarget* next)
            : CKeyboardTarget(next), m_pane(pane)
        {
        }
        void OnKeyDown(const IKeyEvent& event) override;
        bool IsKeyHandled(const IKeyEvent& event) override;

    private:
        CScrollablePane* m_pane;
    };

    // Writes the bar's new position, reads back the clamped one and moves the window
    // contents by the difference.
    void ApplyPosition(int bar, int position);
    void SetBar(int bar, const Core::C2DSize& client, int oldPosition, int& position);
    void OnScrollMessage(int bar, int code);
    void OnContentSizeChanged();

    // Fills its area with one colour.
    class CColorFill : public Graphics::I2DGraphics
    {
    public:
        void Draw(Graphics::IDrawSurface& surface) override;
        bool HitTest(const Core::C2DPoint&) override { return true; }
        bool SetOpacity(double) override { return false; }
        Core::C2DSize GetSize() const override { return m_size; }
        Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
        void SetSize(const Core::C2DSize& size) override { m_size = size; }
        I2DDrawer& GetDrawer() override { return *this; }
        bool HasAlpha() override { return false; }
        void ExcludeOpaqueArea(Graphics::IDrawSurface&, const Core::C2DPoint&,
                               const Core::C2DRectangle&) override
        {
        }
        void SetScale(double) override {}

        WinUi::COLORREF colour = 0xFFFFFF;

    private:
        Core::C2DSize m_size;
        mutable Core::CEventProvider m_sizeChanged;
    };

    CPaneMouseTarget m_mouse;
    CPaneKeyboardTarget m_keyboard;
    CColorFill m_background;
    Core::C2DSize m_contentSize;
    int m_horizontalStep = 1;
    int m_verticalStep = 1;
    Core::TOwnership<IWidget> m_content{nullptr, false};
    Core::TCommand<CScrollablePane> m_contentSizeCommand{this, &CScrollablePane::OnContentSizeChanged};
    bool m_updating = false;
    bool m_vertical = false;
    bool m_horizontal = false;
};

} // namespace Orvel::GUI::Widgets
