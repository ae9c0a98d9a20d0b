/*
 * Puts a delegate in front of a light widget's drawing and input. The graphics, mouse and keyboard
 * parts each hold their own copy of the delegate pointer and ask it for its handler on every call,
 * so the delegate may return a different handler, or null, from one call to the next. Input that
 * is not consumed goes on through the base target to the light widget's own target. In the other
 * direction the delegate calls the wrapper as its notifier, and a size change travels through the
 * graphics part back to the delegate.
 */
#include "gui/widgets/CustomWidgetWrapper.h"

#include <algorithm>

#include <cairo.h>

#include "graphics/surface/CairoGdi.h"
#include "graphics/drawing/DrawHelpers.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "gui/win32/messages/NativeEvents.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winui/api/winui.h"

namespace Orvel::GUI::Widgets
{

// Graphics ------------------------------------------------------------------------------

ICustomWidgetGraphics* CCustomWidgetGraphics::GetDelegateGraphics() const
{
    return m_widget != nullptr ? m_widget->GetGraphics() : nullptr;
}

void CCustomWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
    ICustomWidgetGraphics* graphics = GetDelegateGraphics();
    // These tests come first, so a widget with nothing to show costs neither a flush nor a DC
    // lookup.
    if (graphics == nullptr || graphics->SkipDraw() || Graphics::IsGraphicsClipEmpty(surface))
        return;
    auto dc = static_cast<WinGdi::HDC>(surface.GetInterface(Graphics::kDeviceContextTypeId));
    if (dc == nullptr)
        return;
    // Cairo's pending output must reach the pixels before GDI draws over them, and
    // cairo must read them again afterwards.
    surface.Flush();
    // The saved state covers the origin and clip set below as well as whatever the delegate
    // selects or changes, so the caller gets its DC back as it was.
    const int saved = WinGdi::SaveDC(dc);
    double scaleX = 1.0, scaleY = 1.0;
    // A surface without a cairo context is still drawn, with the DC's origin and clip as they
    // stand and both scales at 1.0.
    if (auto* context = static_cast<cairo_t*>(surface.GetInterface(Graphics::kCairoContextTypeId)))
    {
        Graphics::OffsetDCOriginFromCairo(context, dc);
        Graphics::SelectCairoClipIntoDC(context, dc);
        const Graphics::SDoublePair scale = surface.GetDeviceScale();
        // Both scales must be positive or neither is taken: 1.5 by 0 leaves 1.0 by 1.0, not a mix
        // of the two.
        if (scale.x > 0.0 && scale.y > 0.0)
        {
            scaleX = scale.x;
            scaleY = scale.y;
        }
    }
    graphics->Draw(dc, scaleX, scaleY);
    WinGdi::RestoreDC(dc, saved);
    surface.MarkDirty();
}

bool CCustomWidgetGraphics::HitTest(const Core::C2DPoint& point)
{
    ICustomWidgetGraphics* graphics = GetDelegateGraphics();
    // Without delegate graphics no point belongs to the widget.
    return graphics != nullptr && graphics->HitTest(point.x, point.y);
}

void CCustomWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    if (ICustomWidgetGraphics* graphics = GetDelegateGraphics())
    {
        // Only the delegate's values are clamped: for -5 x 20 it hears 0 and 20, while the base is
        // given -5 x 20. The delegate is told before the base stores the size.
        graphics->SetWidth(std::max(size.width, 0));
        graphics->SetHeight(std::max(size.height, 0));
    }
    C2DGraphicsBase::SetSize(size);
}

// Mouse ---------------------------------------------------------------------------------

ICustomWidgetMouseHandler* CCustomWidgetMouseHandler::GetHandler() const
{
    return m_widget != nullptr ? m_widget->GetMouseHandler() : nullptr;
}

// Each operation offers the event to the delegate's handler first; the next target
// gets it only when it was not consumed.
template <class TEvent>
bool CCustomWidgetMouseHandler::IsConsumed(bool (ICustomWidgetMouseHandler::*operation)(const TEvent&),
                                           const TEvent& event) const
{
    // TEvent is deduced from the operation, which lets one helper serve the plain, mouse and wheel
    // event types. A missing handler counts as not consumed.
    ICustomWidgetMouseHandler* handler = GetHandler();
    return handler != nullptr && (handler->*operation)(event);
}

void CCustomWidgetMouseHandler::OnLeftButtonDown(const IMouseEvent& event)
{
    // The base call passes the event to the next target. Each operation is decided on its own, so
    // a delegate that consumes a button down but not its up leaves the next target with an up that
    // had no down; the same holds for enter and leave.
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnLeftButtonDown, event))
        CMouseTarget::OnLeftButtonDown(event);
}

void CCustomWidgetMouseHandler::OnLeftButtonUp(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnLeftButtonUp, event))
        CMouseTarget::OnLeftButtonUp(event);
}

void CCustomWidgetMouseHandler::OnLeftClick(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnLeftClick, event))
        CMouseTarget::OnLeftClick(event);
}

void CCustomWidgetMouseHandler::OnLeftDoubleClick(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnLeftDoubleClick, event))
        CMouseTarget::OnLeftDoubleClick(event);
}

void CCustomWidgetMouseHandler::OnRightButtonDown(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnRightButtonDown, event))
        CMouseTarget::OnRightButtonDown(event);
}

void CCustomWidgetMouseHandler::OnRightButtonUp(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnRightButtonUp, event))
        CMouseTarget::OnRightButtonUp(event);
}

void CCustomWidgetMouseHandler::OnRightClick(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnRightClick, event))
        CMouseTarget::OnRightClick(event);
}

void CCustomWidgetMouseHandler::OnRightDoubleClick(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnRightDoubleClick, event))
        CMouseTarget::OnRightDoubleClick(event);
}

void CCustomWidgetMouseHandler::OnMouseEnter(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnMouseEnter, event))
        CMouseTarget::OnMouseEnter(event);
}

void CCustomWidgetMouseHandler::OnMouseMove(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnMouseMove, event))
        CMouseTarget::OnMouseMove(event);
}

void CCustomWidgetMouseHandler::OnMouseHover(const IMouseEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnMouseHover, event))
        CMouseTarget::OnMouseHover(event);
}

void CCustomWidgetMouseHandler::OnMouseLeave(const IEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnMouseLeave, event))
        CMouseTarget::OnMouseLeave(event);
}

void CCustomWidgetMouseHandler::OnMouseWheel(const IMouseWheelEvent& event)
{
    if (!IsConsumed(&ICustomWidgetMouseHandler::OnMouseWheel, event))
        CMouseTarget::OnMouseWheel(event);
}

bool CCustomWidgetMouseHandler::OnMouseDrag(const IMouseEvent& event)
{
    // The || stops at a consumed drag, so the next target is asked only when the delegate
    // declined.
    return IsConsumed(&ICustomWidgetMouseHandler::OnMouseDrag, event) || CMouseTarget::OnMouseDrag(event);
}

// Keyboard ------------------------------------------------------------------------------

ICustomWidgetKeyboardHandler* CCustomWidgetKeyboardHandler::GetHandler(const IKeyEvent& event) const
{
    if (m_widget == nullptr)
        return nullptr;
    // The const_cast is there only to call GetNativeEvent, which is not const. An event without a
    // native message counts as a key and is offered to the delegate.
    INativeEvent* native = const_cast<IKeyEvent&>(event).GetNativeEvent();
    if (native != nullptr &&
        (native->GetMessageCode() == WinUi::WM_CHAR || native->GetMessageCode() == WinUi::WM_SYSCHAR))
        return nullptr;
    return m_widget->GetKeyboardHandler();
}

void CCustomWidgetKeyboardHandler::OnKeyDown(const IKeyEvent& event)
{
    // With no handler, or one that answers false, control falls through to the next target.
    if (ICustomWidgetKeyboardHandler* handler = GetHandler(event);
        handler != nullptr && handler->OnKeyDown(event))
        return;
    CKeyboardTarget::OnKeyDown(event);
}

void CCustomWidgetKeyboardHandler::OnKeyUp(const IKeyEvent& event)
{
    if (ICustomWidgetKeyboardHandler* handler = GetHandler(event);
        handler != nullptr && handler->OnKeyUp(event))
        return;
    CKeyboardTarget::OnKeyUp(event);
}

bool CCustomWidgetKeyboardHandler::IsKeyHandled(const IKeyEvent& event)
{
    // A false from the delegate is returned as it is; the next target is asked only when there is
    // no handler for this event.
    if (ICustomWidgetKeyboardHandler* handler = GetHandler(event))
        return handler->IsKeyHandled(event);
    return CKeyboardTarget::IsKeyHandled(event);
}

void CCustomWidgetKeyboardHandler::OnFocusGained(const IEvent& event)
{
    // Goes to the delegate directly, as GetHandler needs a key event. There is no consumed answer
    // for focus, so the base call below runs in every case.
    if (m_widget != nullptr)
        if (ICustomWidgetKeyboardHandler* handler = m_widget->GetKeyboardHandler())
            handler->OnFocusGained(event);
    CKeyboardTarget::OnFocusGained(event);
}

void CCustomWidgetKeyboardHandler::OnFocusLost(const IEvent& event)
{
    if (m_widget != nullptr)
        if (ICustomWidgetKeyboardHandler* handler = m_widget->GetKeyboardHandler())
            handler->OnFocusLost();
    CKeyboardTarget::OnFocusLost(event);
}

// Wrapper -------------------------------------------------------------------------------

CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* widget)
    : m_widget(widget), m_graphics(widget), m_mouseHandler(CLightWidget::GetMouseTarget(), widget),
      m_keyboardHandler(CLightWidget::GetKeyboardTarget(), widget)
{
    // The initialisers name CLightWidget's getters explicitly: the wrapper's own overrides return
    // its handlers, and each handler would then have itself as its next target.
    ConnectGraphics();
}

CCustomWidgetWrapper::~CCustomWidgetWrapper()
{
    // Done first, while both m_graphics and the delegate behind it still exist.
    DisconnectGraphics();
    delete m_widget;
    m_widget = nullptr;
    // The parts hold plain copies of the deleted pointer; once cleared, a late call on them takes
    // the path without a delegate.
    m_graphics.SetCustomWidget(nullptr);
    m_mouseHandler.SetCustomWidget(nullptr);
    m_keyboardHandler.SetCustomWidget(nullptr);
}

void CCustomWidgetWrapper::Invalidate(int x, int y, int width, int height)
{
    InvalidateRect(Core::C2DRectangle{x, y, width, height});
}

void CCustomWidgetWrapper::SizeChanged()
{
    ICustomWidgetGraphics* graphics = m_widget != nullptr ? m_widget->GetGraphics() : nullptr;
    if (graphics == nullptr)
        return;
    const Core::C2DSize current = m_graphics.GetSize();
    const int width = graphics->GetWidth();
    const int height = graphics->GetHeight();
    // With a current size of 200 x 40, a preference of -1 x 60 gives 200 x 60. SetSize reports the
    // result back through SetWidth and SetHeight, so a delegate that calls SizeChanged from either
    // of those would recurse.
    m_graphics.SetSize(
        Core::C2DSize{width < 0 ? current.width : width, height < 0 ? current.height : height});
}

void CCustomWidgetWrapper::Disconnect()
{
    // The delegate stays owned and keeps drawing and taking input after this. The destructor does
    // not call Disconnect.
    if (m_widget != nullptr)
        m_widget->Disconnect();
}

} // namespace Orvel::GUI::Widgets
