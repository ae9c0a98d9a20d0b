#include "gui/win32/windows/WindowRoot.h"

#include "gui/win32/messages/WindowHelpers.h"

#include <algorithm>

namespace Orvel::GUI
{

using namespace WinUi;

CWindowRoot::CWindowRoot() = default;

CWindowRoot::~CWindowRoot()
{
    m_defaultButtons.RemoveAllButtons();
    if (IWidget* content = m_content.GetObject())
        content->GetSizeChangedEvent().Disconnect(&m_contentSizeListener);
}

void CWindowRoot::SetEnabled(bool enabled)
{
    if (StoreAndEnableWindow(m_handle, m_enabled, enabled))
        m_enabledChanged.Notify();
}

Core::C2DSize CWindowRoot::GetSize() const
{
    if (m_handle == nullptr)
        return {};
    m_size = GetLogicalWindowRectSize(m_handle);
    return m_size;
}

void CWindowRoot::SetSize(const Core::C2DSize& size)
{
    m_size = size;
    if (m_handle == nullptr)
        return;
    Core::C2DSize native = GetLogicalWindowRectSize(m_handle);
    if (native != size)
        SetLogicalWindowSize(m_handle, size);
    m_size = size;
}

HWND CWindowRoot::GetOwnerHandle()
{
    return m_handle != nullptr ? Win32GetOwnerWindow(m_handle) : nullptr;
}

void CWindowRoot::SetVisible(bool visible)
{
    if (StoreAndShowWindow(m_handle, m_visible, visible))
        m_visibilityChanged.Notify();
}

bool CWindowRoot::IsShown()
{
    return m_handle != nullptr && Win32IsWindowVisible(m_handle);
}

void CWindowRoot::SetPosition(const Core::C2DPoint& position)
{
    m_position = position;
    if (m_handle == nullptr)
        return;
    if (GetPosition() != position)
    {
        SetLogicalScreenPosition(m_handle, position);
        m_position = GetLogicalWindowScreenPosition(m_handle);
    }
}

void CWindowRoot::MoveBy(const Core::C2DVector& offset)
{
    if (m_handle != nullptr)
        MoveTopLevelWindowBy(m_handle, offset);
    else
        m_position = {m_position.x + offset.x, m_position.y + offset.y};
}

Core::C2DPoint CWindowRoot::GetPosition()
{
    if (m_handle != nullptr)
        m_position = GetLogicalWindowScreenPosition(m_handle);
    return m_position;
}

void CWindowRoot::BringToFront()
{
    if (m_handle != nullptr)
        Win32BringWindowToFront(m_handle);
}

bool CWindowRoot::IsTransparent()
{
    return m_handle != nullptr && !IsNotLayeredWindow(m_handle);
}

void CWindowRoot::SetFocus(bool focus)
{
    Win32SetFocus(m_handle, focus);
}

bool CWindowRoot::HasFocus()
{
    return Win32HasFocus(m_handle);
}

void CWindowRoot::SetOpacity(float opacity)
{
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    if (m_handle != nullptr)
        SetWindowOpacity(m_handle, opacity);
    m_opacityChanged.Notify();
}

float CWindowRoot::GetOpacity()
{
    if (m_handle != nullptr)
        m_opacity = GetWindowOpacity(m_handle);
    return m_opacity;
}

void CWindowRoot::DestroyNative()
{
    if (m_handle != nullptr)
        DestroyWindow(m_handle);
}

Core::C2DSize CWindowRoot::GetClientSize()
{
    return m_handle != nullptr ? GetLogicalClientSize(m_handle) : Core::C2DSize{};
}

Core::C2DRectangle CWindowRoot::GetClientArea()
{
    return m_handle != nullptr ? GetLogicalClientAreaInWindow(m_handle) : Core::C2DRectangle{};
}

void CWindowRoot::SendNativeMessage(INativeEvent& event)
{
    SendNativeEventToWindow(m_handle, event);
}

void CWindowRoot::MakeTopMost()
{
    if (m_handle != nullptr)
        SetWindowPos(m_handle, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void CWindowRoot::SetTitle(const char* title)
{
    m_title = title != nullptr ? title : "";
    if (m_handle != nullptr)
        Win32SetWindowText(m_handle, m_title.c_str());
}

const char* CWindowRoot::GetTitle()
{
    if (m_handle != nullptr)
        m_title = Win32GetWindowText(m_handle);
    return m_title.c_str();
}

void CWindowRoot::ResizeToContent()
{
    IWidget* content = m_content.GetObject();
    if (content == nullptr || m_handle == nullptr)
        return;
    SetLogicalWindowClientSize(m_handle, content->GetSize());
}

} // namespace Orvel::GUI
