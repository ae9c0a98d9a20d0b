#include "gui/widgets/ScrollablePane.h"

#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/WidgetBase.h"

#include <algorithm>

namespace Orvel::GUI::Widgets
{

using namespace WinUi;

CScrollablePane::CScrollablePane()
    : m_mouse(this, &CWidget::GetMouseTarget()), m_keyboard(this, &CWidget::GetKeyboardTarget())
{
    m_background.colour = GetSysColor(COLOR_WINDOW);
}

void CScrollablePane::CColorFill::Draw(Graphics::IDrawSurface& surface)
{
    surface.GetSource().SetRGB((colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                               ((colour >> 16) & 0xFF) / 255.0);
    surface.GetPath().Rectangle(0, 0, m_size.width, m_size.height);
    surface.FillPath();
}

CScrollablePane::~CScrollablePane()
{
    SetContent(nullptr, false);
}

void CScrollablePane::SetContent(IWidget* content, bool owned)
{
    if (IWidget* previous = m_content.GetObject())
        previous->GetSizeChangedEvent().Disconnect(&m_contentSizeCommand);
    m_content.Set(content, owned);
    if (content != nullptr)
    {
        content->GetSizeChangedEvent().Connect(&m_contentSizeCommand);
        content->SetParent(*this);
        content->SetPosition({0, 0});
    }
    m_contentSize = content != nullptr ? content->GetSize() : Core::C2DSize{};
    if (UpdateScrollBars(true))
        UpdateScrollBars(false);
}

void CScrollablePane::SetHorizontalScrollEnabled(bool enabled)
{
    if (enabled == m_horizontal)
        return;
    m_horizontal = enabled;
    UpdateScrollBars(false);
}

void CScrollablePane::SetVerticalScrollEnabled(bool enabled)
{
    if (enabled == m_vertical)
        return;
    m_vertical = enabled;
    UpdateScrollBars(false);
}

bool CScrollablePane::UpdateScrollBars(bool resetPosition)
{
    if (m_handle == nullptr || m_updating)
        return false;
    m_updating = true;
    int oldPosition[2] = {0, 0};
    if (!resetPosition)
        for (int bar : {SB_HORZ, SB_VERT})
        {
            SCROLLINFO info;
            info.fMask = SIF_POS;
            oldPosition[bar] = GetScrollInfo(m_handle, bar, &info) ? info.nPos : 0;
        }
    int position[2] = {0, 0};
    // Showing or hiding one bar changes the other's page: settle within a few rounds.
    Core::C2DSize client = GetClientSize();
    for (int round = 0; round < 3; ++round)
    {
        for (int bar : {SB_HORZ, SB_VERT})
            SetBar(bar, client, oldPosition[bar], position[bar]);
        Core::C2DSize now = GetClientSize();
        if (now.width == client.width && now.height == client.height)
            break;
        client = now;
    }
    bool moved = position[0] != oldPosition[0] || position[1] != oldPosition[1];
    if (moved && m_content.GetObject() != nullptr)
        m_content.GetObject()->SetPosition({static_cast<int>(-position[0]), static_cast<int>(-position[1])});
    m_updating = false;
    return true;
}

void CScrollablePane::SetBar(int bar, const Core::C2DSize& client, int oldPosition, int& position)
{
    bool on = bar == SB_HORZ ? m_horizontal : m_vertical;
    int max = on ? int(bar == SB_HORZ ? m_contentSize.width : m_contentSize.height) : 0;
    int page = int(bar == SB_HORZ ? client.width : client.height);
    position = std::max(0, std::min(oldPosition, max - page));
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = max;
    info.nPage = UINT(std::max(page, 0));
    info.nPos = position;
    SetScrollInfo(m_handle, bar, &info, TRUE);
}

void CScrollablePane::ApplyPosition(int bar, int position)
{
    SCROLLINFO info;
    info.fMask = SIF_POS;
    GetScrollInfo(m_handle, bar, &info);
    int before = info.nPos;
    info.nPos = position;
    SetScrollInfo(m_handle, bar, &info, TRUE);
    GetScrollInfo(m_handle, bar, &info);
    int moved = before - info.nPos;
    if (moved == 0)
        return;
    // Logical and physical pixels agree at this layer's fixed 96 DPI.
    ScrollWindow(m_handle, bar == SB_HORZ ? moved : 0, bar == SB_VERT ? moved : 0, nullptr, nullptr);
    QueueUpdate();
}

void CScrollablePane::ScrollHorizontally(int lines)
{
    if (lines == 0 || m_handle == nullptr)
        return;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_handle, SB_HORZ, &info);
    ApplyPosition(SB_HORZ, info.nPos + lines * m_horizontalStep);
}

void CScrollablePane::ScrollVertically(int lines)
{
    if (lines == 0 || m_handle == nullptr)
        return;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_handle, SB_VERT, &info);
    ApplyPosition(SB_VERT, info.nPos + lines * m_verticalStep);
}

bool CScrollablePane::CreateNative(const IWidget& parent)
{
    return CreateGenericChildWindow(const_cast<IWidget&>(parent).GetNativeHandle(), true, false, 0,
                                    WS_HSCROLL | WS_VSCROLL);
}

void CScrollablePane::OnScrollMessage(int bar, int code)
{
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_handle, bar, &info);
    int step = bar == SB_HORZ ? m_horizontalStep : m_verticalStep;
    int position = info.nPos;
    switch (code)
    {
    case SB_LINEUP:
        position -= step;
        break;
    case SB_LINEDOWN:
        position += step;
        break;
    case SB_PAGEUP:
        position -= int(info.nPage);
        break;
    case SB_PAGEDOWN:
        position += int(info.nPage);
        break;
    case SB_THUMBTRACK:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        if (bar == SB_VERT)
            position = info.nMin;
        break;
    case SB_BOTTOM:
        if (bar == SB_VERT)
            position = info.nMax;
        break;
    default:
        break;
    }
    ApplyPosition(bar, position);
}

void CScrollablePane::TranslateMessage(INativeEvent& message)
{
    switch (message.GetMessageCode())
    {
    case WM_SIZE:
        CWidget::TranslateMessage(message);
        UpdateScrollBars(false);
        message.SetResult(0);
        return;
    case WM_HSCROLL:
        OnScrollMessage(SB_HORZ, LOWORD(message.GetWParam()));
        message.SetResult(0);
        return;
    case WM_VSCROLL:
        OnScrollMessage(SB_VERT, LOWORD(message.GetWParam()));
        message.SetResult(0);
        return;
    default:
        CWidget::TranslateMessage(message);
        return;
    }
}

void CScrollablePane::OnContentSizeChanged()
{
    IWidget* content = m_content.GetObject();
    Core::C2DSize size = content != nullptr ? content->GetSize() : Core::C2DSize{};
    if (size.width == m_contentSize.width && size.height == m_contentSize.height)
        return;
    m_contentSize = size;
    UpdateScrollBars(false);
}

void CScrollablePane::CPaneMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    if (!m_pane->m_vertical)
    {
        CMouseTarget::OnMouseWheel(event);
        return;
    }
    m_pane->ScrollVertically(-const_cast<IMouseWheelEvent&>(event).GetWheelDelta());
}

bool CScrollablePane::CPaneKeyboardTarget::IsKeyHandled(const IKeyEvent& event)
{
    switch (const_cast<IKeyEvent&>(event).GetKey())
    {
    case kKeyArrowLeft:
    case kKeyArrowRight:
        return m_pane->m_horizontal;
    case kKeyArrowUp:
    case kKeyArrowDown:
    case kKeyPageUp:
    case kKeyPageDown:
        return m_pane->m_vertical;
    default:
        return CKeyboardTarget::IsKeyHandled(event);
    }
}

void CScrollablePane::CPaneKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    auto& key = const_cast<IKeyEvent&>(event);
    int n = key.GetRepeatCount();
    switch (key.GetKey())
    {
    case kKeyArrowUp:
        m_pane->ScrollVertically(-n);
        return;
    case kKeyArrowDown:
        m_pane->ScrollVertically(n);
        return;
    case kKeyArrowLeft:
        m_pane->ScrollHorizontally(-n);
        return;
    case kKeyArrowRight:
        m_pane->ScrollHorizontally(n);
        return;
    case kKeyPageUp:
    case kKeyPageDown:
    {
        if (m_pane->m_handle == nullptr)
            return;
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        GetScrollInfo(m_pane->m_handle, SB_VERT, &info);
        int page = int(info.nPage);
        m_pane->ApplyPosition(SB_VERT, info.nPos + (key.GetKey() == kKeyPageUp ? -page : page));
        return;
    }
    default:
        CKeyboardTarget::OnKeyDown(event);
        return;
    }
}

} // namespace Orvel::GUI::Widgets
