#include "gui/core/native/WidgetDrawers.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoGdi.h"
#include "gui/widgets/DrawingHelpers.h"
#include "gui/win32/windows/WidgetBase.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <cairo.h>

namespace Orvel::GUI
{

using namespace WinUi;

CWidgetDrawer::CWidgetDrawer(CWidgetBase* widget)
    : m_widget(widget),
      m_opacityListener(new Core::TCommand<CWidgetDrawer>(this, &CWidgetDrawer::OnOpacityChanged))
{
    m_widget->GetOpacityChangedEvent().AddListener(m_opacityListener);
}

CWidgetDrawer::~CWidgetDrawer()
{
    m_widget->GetOpacityChangedEvent().RemoveListener(m_opacityListener, true);
}

void CWidgetDrawer::OnOpacityChanged()
{
    // An opaque widget prints straight into the DC and no longer needs the cache.
    if (m_cache != nullptr && m_widget->GetOpacity() == 1.0f)
        m_cache.reset();
}

void CWidgetDrawer::DrawToDC(HDC dc)
{
    if (!m_widget->IsVisible())
        return;
    HWND window = m_widget->GetNativeHandle();
    RECT rect{};
    if (window != nullptr)
        GetWindowRect(window, &rect);
    Core::C2DSize size{rect.right - rect.left, rect.bottom - rect.top};
    int saved = WinGdi::SaveDC(dc);
    WinGdi::IntersectClipRect(dc, 0, 0, size.width, size.height);

    int alpha = static_cast<int>(m_widget->GetOpacity() * 255.0f + 0.5f);
    if (alpha >= 255 || m_widget->ApplyOpacityToSurface())
    {
        m_widget->PrintToDC(dc);
        WinGdi::RestoreDC(dc, saved);
        return;
    }

    if (m_cache != nullptr)
    {
        Core::C2DSize cached;
        m_cache->GetSize(&cached);
        if (cached.width != size.width || cached.height != size.height)
            m_cache.reset();
    }
    if (m_cache == nullptr)
        m_cache = std::make_unique<Graphics::CDIBBitmap>(size, 32);
    m_cache->Clear();
    if (m_cache->GetHandle() != nullptr)
    {
        HDC memory = WinGdi::CreateCompatibleDC(dc);
        WinGdi::HGDIOBJ previous = WinGdi::SelectObject(memory, m_cache->GetHandle());
        WinGdi::HRGN clip = WinGdi::CreateRectRgn(0, 0, 0, 0);
        if (WinGdi::GetClipRgn(dc, clip) == 1)
        {
            // The DC's clip is in device units; the memory DC starts at the widget's origin.
            WinGdi::POINT origin{};
            WinGdi::GetViewportOrgEx(dc, &origin);
            WinGdi::OffsetRgn(clip, -origin.x, -origin.y);
            WinGdi::SelectClipRgn(memory, clip);
        }
        WinGdi::DeleteObject(clip);
        m_widget->PrintToDC(memory);
        WinGdi::SelectObject(memory, previous);
        WinGdi::DeleteDC(memory);

        if (cairo_t* context = Graphics::CreateCairoContextForDC(dc))
        {
            if (cairo_status(context) == CAIRO_STATUS_SUCCESS)
            {
                Graphics::CairoDrawSurface surface(context);
                PaintSurfaceRegion(surface, *m_cache, {0, 0}, {0, 0}, size, static_cast<std::uint8_t>(alpha));
                surface.Flush();
            }
            cairo_destroy(context);
        }
    }
    WinGdi::RestoreDC(dc, saved);
}

bool CWidgetDrawer::HitTest(const Core::C2DPoint& clientPoint)
{
    HWND window = m_widget->GetNativeHandle();
    if (window == nullptr)
        return false;
    POINT p{clientPoint.x, clientPoint.y};
    ClientToScreen(window, &p);
    LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    return hit != HTERROR && hit != HTTRANSPARENT && hit != HTNOWHERE;
}

void CRecursiveWidgetDrawer::Draw(Graphics::IDrawSurface& surface)
{
    DrawWindowTree(m_widget->GetNativeHandle(), surface);
}

Core::C2DSize CRecursiveWidgetGraphics::GetSize() const
{
    return m_widget->GetSize();
}

Core::IEventProvider& CRecursiveWidgetGraphics::GetSizeChangedEvent() const
{
    return m_widget->GetSizeChangedEvent();
}

bool CRecursiveWidgetDrawer::HitTest(const Core::C2DPoint& point)
{
    return m_widget->GetWidgetDrawer().HitTest(point);
}

bool CRecursiveWidgetDrawer::SetOpacity(double)
{
    return false;
}

void DrawWindowTree(HWND window, Graphics::IDrawSurface& surface)
{
    if (window == nullptr)
        return;
    if (CWidgetBase* widget = GetWidgetFromWindow(window))
        widget->DrawToGraphics(surface);
    else
        DrawForeignWindow(window, surface);

    HWND top = GetWindow(window, GW_CHILD);
    if (top == nullptr)
        return;
    for (HWND child = GetWindow(top, GW_HWNDLAST); child != nullptr; child = GetWindow(child, GW_HWNDPREV))
    {
        if ((GetWindowLongPtrW(child, GWL_STYLE) & LONG_PTR(WS_VISIBLE)) == 0)
            continue;
        surface.SaveState();
        Core::C2DPoint position = GetLogicalWindowOffsetInParent(child);
        CWidgetBase* childWidget = GetWidgetFromWindow(child);
        Core::C2DSize size = childWidget != nullptr ? childWidget->GetSize() : GetLogicalWindowSize(child);
        ClipToRectangle(surface, {position.x, position.y, size.width, size.height});
        if (!GUI::IsGraphicsClipEmpty(surface))
        {
            surface.GetTransform().Translate(position.x, position.y);
            DrawWindowTree(child, surface);
        }
        surface.RestoreState();
    }
}

void DrawForeignWindow(HWND window, Graphics::IDrawSurface& surface)
{
    auto dc = static_cast<HDC>(surface.GetInterface(Graphics::kDeviceContextTypeId));
    if (dc == nullptr)
        return;
    surface.Flush();
    int saved = WinGdi::SaveDC(dc);
    if (auto* context = static_cast<cairo_t*>(surface.GetInterface(Graphics::kCairoContextTypeId)))
    {
        Graphics::OffsetDCOriginFromCairo(context, dc);
        Graphics::SelectCairoClipIntoDC(context, dc);
    }
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                 PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    WinGdi::RestoreDC(dc, saved);
    surface.MarkDirty();
}

} // namespace Orvel::GUI
