#include "gui/win32/windows/TouchHoldFeedbackWindow.h"

#include "core/base/Command.h"
#include "graphics/drawing/DrawHelpers.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/events/TouchToMouse.h"
#include "gui/core/native/WidgetAdapter.h"

namespace Orvel::GUI::SystemTouchUtils
{

using namespace WinUi;

void CTouchHoldFeedbackWindow::CGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(0.5, 0.5, size.width - 1, size.height - 1);
    surface.GetSource().SetRGB(1, 1, 1);
    surface.FillPath();
    surface.GetSource().SetRGB(0, 0, 0);
    surface.GetSettings().SetLineWidth(1);
    surface.StrokePath();
    path.Clear();
}

void CTouchHoldFeedbackWindow::CGraphics::SetSize(const Core::C2DSize& size)
{
    if (size == m_size)
        return;
    m_size = size;
    m_sizeChanged.Notify();
}

void CTouchHoldFeedbackWindow::CGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface,
                                                            const Core::C2DPoint& origin,
                                                            const Core::C2DRectangle& area)
{
    const Core::C2DRectangle inside =
        Core::IntersectRectangles({origin.x, origin.y, m_size.width, m_size.height}, area);
    if (inside.width > 0 && inside.height > 0)
        Graphics::ExcludeClipRectangle(surface, inside);
}

CTouchHoldFeedbackWindow::CTouchHoldFeedbackWindow()
{
    SetSize({kSide, kSide});
}

CTouchHoldFeedbackWindow::~CTouchHoldFeedbackWindow()
{
    StopTimer();
    m_host.reset();
}

bool CTouchHoldFeedbackWindow::CreateStep(HWND owner)
{
    if (!CreateNative(owner, kWindowNoBorder | kWindowToolWindow))
        return false;
    // The window's own widget holds the host: the adapter of its window.
    IWidget* content = GetContent();
    if (content == nullptr)
    {
        content = GetOrCreateWidgetAdapter(GetHandle());
        if (content == nullptr)
            return false;
        SetContent(content, false);
    }
    m_square.SetSize({kSide, kSide});
    m_host = std::make_unique<CLightWidgetAdapter>(&m_square, false);
    if (!m_host->Create(*content))
        return false;
    SetOpacity(0.25f);
    const HWND window = GetHandle();
    SetWindowLongPtrA(window, GWL_EXSTYLE, GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    StopTimer();
    m_showCommand = new Core::TCommand<CTouchHoldFeedbackWindow>(this, &CTouchHoldFeedbackWindow::ShowNow);
    GetTimerProvider().AddTimer(GetTouchHoldTime(), m_showCommand);
    return true;
}

void CTouchHoldFeedbackWindow::DestroyNative()
{
    StopTimer();
    CWindow::DestroyNative();
}

void CTouchHoldFeedbackWindow::ShowNow()
{
    // Later ticks find the window shown, which AnimateWindow leaves as it is.
    AnimateWindow(GetHandle(), 100, AW_CENTER);
}

void CTouchHoldFeedbackWindow::StopTimer()
{
    if (m_showCommand == nullptr)
        return;
    GetTimerProvider().RemoveTimer(m_showCommand, true);
    m_showCommand = nullptr;
}

CTouchHoldFeedbackWindow* CreateTouchHoldFeedbackWindow(const Core::C2DPoint& screenPosition)
{
    auto window = std::make_unique<CTouchHoldFeedbackWindow>();
    window->SetVisible(false);
    window->SetPosition(screenPosition);
    if (!window->Create(HWND(nullptr)))
        return nullptr;
    window->MakeTopMost();
    const Core::C2DSize size = window->GetSize();
    window->MoveBy({-(size.width / 2), -(size.height / 2)});
    return window.release();
}

} // namespace Orvel::GUI::SystemTouchUtils
