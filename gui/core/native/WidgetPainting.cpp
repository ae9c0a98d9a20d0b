// CWidget's painting: the pending region and offscreens it paints through, the
// emulation of transparent child windows (painting what lies behind them), and the
// printing of its draw surface.

#include "gui/core/native/WidgetPainting.h"

#include "graphics/surface/AdaptedSurface.h"
#include "graphics/surface/Bitmap.h"
#include "gui/core/native/Widget.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <vector>

namespace Orvel::GUI
{

using namespace WinUi;

bool Private::IsEmptyRegion(HRGN region)
{
    RECT box{};
    return region == nullptr || WinGdi::GetRgnBox(region, &box) == WinGdi::NULLREGION ||
           box.right <= box.left || box.bottom <= box.top;
}

namespace
{

using Private::IsEmptyRegion;

bool IsChildWindow(HWND window)
{
    return window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & LONG_PTR(WS_CHILD)) != 0;
}

} // namespace

bool CWidget::IsTransparent()
{
    if (!IsChildWindow(m_handle))
        return false;
    Graphics::I2DGraphics* surface = GetDrawSurface();
    if (GetOpacity() >= 1.0f && surface != nullptr)
        return surface->HasAlpha();
    return GetOpacity() < 1.0f;
}

void CWidget::InvalidateArea(const Core::C2DRectangle& area, bool updateNow)
{
    CWidgetBase::InvalidateArea(area, updateNow);
    if (m_offscreenMode != 0 && area.width > 0 && area.height > 0)
        AddPending(area);
}

void CWidget::AddPending(const Core::C2DRectangle& area)
{
    if (m_pendingRegion == nullptr)
        m_pendingRegion = WinGdi::CreateRectRgn(0, 0, 0, 0);
    HRGN part = WinGdi::CreateRectRgn(area.x, area.y, area.x + area.width, area.y + area.height);
    WinGdi::CombineRgn(m_pendingRegion, m_pendingRegion, part, WinGdi::RGN_OR);
    DeleteObject(part);
}

void CWidget::DeletePending()
{
    if (m_pendingRegion != nullptr)
    {
        DeleteObject(m_pendingRegion);
        m_pendingRegion = nullptr;
    }
}

void CWidget::DeleteOffscreens()
{
    m_memoryOffscreen.reset();
    m_deviceOffscreen.reset();
}

Core::C2DRectangle CWidget::GetPendingBounds() const
{
    RECT box{};
    if (m_pendingRegion == nullptr || WinGdi::GetRgnBox(m_pendingRegion, &box) == WinGdi::NULLREGION)
        return {};
    return {box.left, box.top, box.right - box.left, box.bottom - box.top};
}

void CWidget::SetOffscreenMode(int mode)
{
    m_offscreenMode = mode;
    if (mode == 0)
    {
        DeleteOffscreens();
        DeletePending();
    }
}

void CWidget::PaintDC(HDC dc)
{
    POINT origin{0, 0};
    WinGdi::GetViewportOrgEx(dc, &origin);
    HRGN region = WinGdi::CreateRectRgn(0, 0, 0, 0);
    int clipped = WinGdi::GetClipRgn(dc, region);
    if (clipped == 0)
        WinGdi::SetRectRgn(region, 0, 0, m_size.width, m_size.height);
    else
        WinGdi::OffsetRgn(region, -origin.x, -origin.y);
    if (IsEmptyRegion(region))
    {
        DeleteObject(region);
        return;
    }
    if (m_offscreenMode == 0)
    {
        // The region is the DC's own clip (or, without one, the whole client area):
        // clipping to it again would change nothing.
        PaintTransparentBackground(dc, region);
        DeleteObject(region);
        return;
    }

    UpdateOffscreen(GetClientSize());
    HBITMAP bitmap = m_offscreenMode == 2 ? (m_memoryOffscreen ? m_memoryOffscreen->GetHandle() : nullptr)
                                          : (m_deviceOffscreen ? m_deviceOffscreen->GetHandle() : nullptr);
    HDC memory = bitmap != nullptr ? WinGdi::CreateCompatibleDC(dc) : nullptr;
    if (memory == nullptr)
    {
        DeleteObject(region);
        return;
    }
    HGDIOBJ previous = WinGdi::SelectObject(memory, bitmap);
    if (m_pendingRegion != nullptr)
    {
        HRGN part = WinGdi::CreateRectRgn(0, 0, 0, 0);
        WinGdi::CombineRgn(part, m_pendingRegion, region, WinGdi::RGN_AND);
        if (!IsEmptyRegion(part))
        {
            int saved = WinGdi::SaveDC(memory);
            WinGdi::SelectClipRgn(memory, part);
            PaintTransparentBackground(memory, part);
            WinGdi::RestoreDC(memory, saved);
            WinGdi::CombineRgn(m_pendingRegion, m_pendingRegion, part, WinGdi::RGN_DIFF);
            if (IsEmptyRegion(m_pendingRegion))
                DeletePending();
        }
        DeleteObject(part);
    }
    if (m_offscreenMode == 2)
    {
        DWORD bytes = WinGdi::GetRegionData(region, 0, nullptr);
        std::vector<char> buffer(bytes);
        auto* data = reinterpret_cast<WinGdi::RGNDATA*>(buffer.data());
        if (bytes != 0 && WinGdi::GetRegionData(region, bytes, data) != 0)
        {
            const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i)
                WinGdi::BitBlt(dc, rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                               rects[i].bottom - rects[i].top, memory, rects[i].left, rects[i].top,
                               WinGdi::SRCCOPY);
        }
    }
    else
    {
        Core::C2DSize size;
        m_deviceOffscreen->GetSize(&size);
        WinGdi::BitBlt(dc, 0, 0, size.width, size.height, memory, 0, 0, WinGdi::SRCCOPY);
    }
    WinGdi::SelectObject(memory, previous);
    WinGdi::DeleteDC(memory);
    DeleteObject(region);
}

void CWidget::UpdateOffscreen(const Core::C2DSize& size)
{
    bool empty = size.width <= 0 || size.height <= 0;
    auto sizeOf = [](auto& offscreen)
    {
        Core::C2DSize current;
        offscreen->GetSize(&current);
        return current;
    };
    switch (m_offscreenMode)
    {
    case 1:
        m_memoryOffscreen.reset();
        if (m_deviceOffscreen && sizeOf(m_deviceOffscreen) != size)
            m_deviceOffscreen.reset();
        if (!m_deviceOffscreen && !empty && m_handle != nullptr)
        {
            HDC windowDC = GetDC(m_handle);
            std::unique_ptr<Graphics::IAdaptedDrawSurface> reference(
                Graphics::CreateAdaptedSurfaceForDC(windowDC));
            m_deviceOffscreen = std::make_unique<Graphics::CDDBOffscreen>(size, reference.get());
            if (reference)
                reference->DetachDC();
            reference.reset();
            WinGdi::ReleaseDC(m_handle, windowDC);
        }
        break;
    case 2:
        m_deviceOffscreen.reset();
        if (m_memoryOffscreen)
        {
            Core::C2DSize current;
            m_memoryOffscreen->GetSize(&current);
            if (current != size)
                m_memoryOffscreen.reset();
        }
        if (!m_memoryOffscreen && !empty)
            m_memoryOffscreen = std::make_unique<Graphics::CDIBBitmap>(size, 32);
        break;
    default:
        DeleteOffscreens();
        DeletePending();
        break;
    }
}

void CWidget::PaintTransparentBackground(HDC dc, HRGN region)
{
    if (IsTransparent() && IsChildWindow(m_handle))
    {
        HWND parent = GetParent(m_handle);
        CWidgetBase* parentWidget = GetOrCreateWidgetAdapter(parent);
        if (parentWidget != nullptr)
        {
            int saved = WinGdi::SaveDC(dc);
            Core::C2DPoint at = GetLogicalChildPosition(m_handle);
            WinGdi::OffsetViewportOrgEx(dc, -at.x, -at.y, nullptr);
            Core::C2DSize parentSize = GetLogicalClientSize(parent);
            WinGdi::IntersectClipRect(dc, 0, 0, parentSize.width, parentSize.height);
            parentWidget->PaintDC(dc);
            HRGN inParent = WinGdi::CreateRectRgn(0, 0, 0, 0);
            WinGdi::CombineRgn(inParent, region, nullptr, WinGdi::RGN_COPY);
            WinGdi::OffsetRgn(inParent, at.x, at.y);
            PaintChildWidgetsInto(dc, parent, inParent, m_handle);
            DeleteObject(inParent);
            WinGdi::RestoreDC(dc, saved);
        }
    }
    GetWidgetDrawer().DrawToDC(dc);
}

void CWidget::PaintChildWidgetsInto(HDC dc, HWND parent, HRGN region, HWND stopAt)
{
    // Bottom of the z-order first, up to (not including) stopAt.
    for (HWND child = GetWindow(parent, GW_CHILD) != nullptr
                          ? GetWindow(GetWindow(parent, GW_CHILD), GW_HWNDLAST)
                          : nullptr;
         child != nullptr && child != stopAt; child = GetWindow(child, GW_HWNDPREV))
    {
        CWidgetBase* widget = GetWidgetFromWindow(child);
        if (widget == nullptr || !IsWindowVisible(child))
            continue;
        Core::C2DPoint at = GetLogicalChildPosition(child);
        Core::C2DSize size = GetLogicalWindowSize(child);
        HRGN part = WinGdi::CreateRectRgn(at.x, at.y, at.x + size.width, at.y + size.height);
        WinGdi::CombineRgn(part, part, region, WinGdi::RGN_AND);
        if (!IsEmptyRegion(part))
        {
            int saved = WinGdi::SaveDC(dc);
            WinGdi::OffsetViewportOrgEx(dc, at.x, at.y, nullptr);
            WinGdi::IntersectClipRect(dc, 0, 0, size.width, size.height);
            widget->PaintDC(dc);
            WinGdi::OffsetRgn(part, -at.x, -at.y);
            PaintChildWidgetsInto(dc, child, part, nullptr);
            WinGdi::RestoreDC(dc, saved);
        }
        DeleteObject(part);
    }
}

void CWidget::PrintToDC(HDC dc)
{
    Graphics::I2DGraphics* surface = GetDrawSurface();
    if (surface == nullptr)
    {
        CWidgetBase::PrintToDC(dc);
        return;
    }
    if (!surface->SetOpacity(GetOpacity()))
        surface->SetOpacity(1.0);
    Core::C2DSize size = surface->GetSize();
    if (size.width == 0 && size.height == 0)
        return;
    int saved = WinGdi::SaveDC(dc);
    std::unique_ptr<Graphics::IAdaptedDrawSurface> graphics(Graphics::CreateAdaptedSurfaceForDC(dc));
    if (graphics)
    {
        // At scale 1 the transform stays as the DC left it.
        if (const double scale = GetScale(); scale != 1.0)
            graphics->GetTransform().Scale(scale, scale);
        surface->Draw(*graphics);
        graphics->Flush();
        graphics->DetachDC();
    }
    graphics.reset();
    WinGdi::RestoreDC(dc, saved);
}

bool CWidget::DrawToGraphics(Graphics::IDrawSurface& graphics)
{
    Graphics::I2DGraphics* surface = GetDrawSurface();
    if (surface == nullptr)
        return CWidgetBase::DrawToGraphics(graphics);
    if (!surface->SetOpacity(GetOpacity()))
        surface->SetOpacity(1.0);
    surface->Draw(graphics);
    return true;
}

bool CWidget::ApplyOpacityToSurface()
{
    Graphics::I2DGraphics* surface = GetDrawSurface();
    return surface != nullptr && surface->SetOpacity(GetOpacity());
}

} // namespace Orvel::GUI
