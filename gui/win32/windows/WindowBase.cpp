#include "gui/win32/windows/WindowBase.h"

#include "gui/core/application/Application.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowHelpers.h"

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

void NotifyProvider(Core::IEventProvider& provider)
{
    if (auto* notify = dynamic_cast<Core::INotify*>(&provider))
        notify->Notify();
}

// The adapter attached to the window, if the widget on it is one.
CWidgetAdapter* AdapterOf(HWND window)
{
    return dynamic_cast<CWidgetAdapter*>(GetWidgetFromWindow(window));
}

} // namespace

CWindowBase::CWindowBase() = default;

CWindowBase::~CWindowBase()
{
    m_modal = false;
    HWND handle = GetHandle();
    if (m_ownerDisabled)
    {
        m_ownerDisabled = false;
        if (handle != nullptr)
            if (HWND owner = GetWindow(handle, GW_OWNER))
                EnableWindow(owner, TRUE);
    }
    Detach();
    if (handle != nullptr)
        DestroyWindow(handle);
    m_content.Set(nullptr, false);
    m_contentListening = false;
    m_threadInvoker.DiscardPending();
}

void CWindowBase::Attach(HWND window)
{
    if (m_content.GetObject() == nullptr)
        if (CWidgetAdapter* adapter = AdapterOf(window))
            SetContent(adapter, false);
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowBase::WindowProcedure));
    SetWindowBaseOfWindow(window, this);
    if (current != &CWindowBase::WindowProcedure)
        m_previousProcedure = current;
    SetHandle(window);
    m_threadInvoker.SetWindow(window);
}

void CWindowBase::Detach()
{
    HWND handle = GetHandle();
    if (IWidget* content = m_content.GetObject())
    {
        DisconnectContentListener();
        if (handle != nullptr && content->GetNativeHandle() == handle)
            m_content.Set(nullptr, false);
    }
    if (handle != nullptr)
    {
        if (IsWindow(handle))
        {
            // A procedure installed over ours (a widget adapter's) stays: putting ours
            // back would cut it out of the chain. Ours then finds no object and passes
            // everything to the default procedure.
            auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(handle, GWLP_WNDPROC));
            if (current == &CWindowBase::WindowProcedure)
                SetWindowLongPtrW(handle, GWLP_WNDPROC,
                                  reinterpret_cast<LONG_PTR>(m_previousProcedure != nullptr
                                                                 ? m_previousProcedure
                                                                 : &DefWindowProcW));
            SetWindowBaseOfWindow(handle, nullptr);
        }
    }
    SetHandle(nullptr);
    m_threadInvoker.SetWindow(nullptr);
    m_threadInvoker.DiscardPending();
}

void CWindowBase::DisconnectContentListener()
{
    if (!m_contentListening)
        return;
    if (IWidget* content = m_content.GetObject())
        content->GetSizeChangedEvent().Disconnect(&m_contentSizeListener);
    m_contentListening = false;
}

LRESULT CWindowBase::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_COMMAND || message == WM_SYSCOMMAND) && lParam == 0 && HIWORD(wParam) == 1)
    {
        CApplication* application = GetApplication();
        if (application != nullptr && application->HandleCommand(LOWORD(wParam)))
            return 0;
    }
    CWindowBase* base = GetWindowBaseFromWindow(window);
    if (base == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    CWin32NativeEvent event(window, message, wParam, lParam, GetMessageTime());
    base->ProcessMessage(event);
    return event.GetResult();
}

void CWindowBase::ProcessMessage(INativeEvent& event)
{
    Core::IEventProvider* toNotify = nullptr;
    if (PreProcess(event, toNotify))
        HandleMessage(event);
    if (toNotify != nullptr)
        NotifyProvider(*toNotify);
    PostProcess(event);
    CWin32NativeEvent copy(event);
    if (auto* notify = dynamic_cast<Core::TIArgNotify<const IEvent&>*>(&GetEventsProvider()))
        notify->Notify(copy);
}

bool CWindowBase::PreProcess(INativeEvent& event, Core::IEventProvider*& toNotify)
{
    switch (event.GetMessageCode())
    {
    case WM_DESTROY:
        m_threadInvoker.FlushPending();
        return true;
    case WM_MOVE:
        GetPosition();
        return true;
    case WM_SIZE:
    {
        GetSize();
        IWidget* content = m_content.GetObject();
        if (content != nullptr && content->GetNativeHandle() != GetHandle())
            content->SetSize(GetClientSize());
        return true;
    }
    case WM_ENABLE:
    {
        bool enabled = event.GetWParam() == 1;
        if (enabled != IsEnabled())
        {
            StoreEnabled(enabled);
            toNotify = &GetEnabledChangedEvent();
        }
        return true;
    }
    case WM_CLOSE:
        if (!GetHideOnClose())
            return true;
        EndModal();
        SetOwnerDisabled(false);
        SetVisible(false);
        event.SetResult(1);
        return false;
    case WM_NCDESTROY:
        SetOwnerDisabled(false);
        if (IWidget* content = m_content.GetObject())
        {
            DisconnectContentListener();
            if (content->GetNativeHandle() == GetHandle())
                m_content.Set(nullptr, false);
        }
        return true;
    case WM_KEYDOWN:
    {
        CWin32KeyEvent key(event);
        IButton* button = GetDefaultButtonManager().GetDefaultButton();
        if (key.GetKey() == kKeyEnter && button != nullptr)
        {
            button->Click();
            return false;
        }
        if (key.GetKey() == kKeyEscape && GetCloseOnEscape())
        {
            SetClosedByUser(true);
            DestroyNative();
            return false;
        }
        return true;
    }
    case WM_SYSCOMMAND:
        SetClosedByUser(event.GetWParam() == SC_CLOSE);
        return true;
    case WM_TIMER:
        m_timers.Run(event.GetWParam());
        return true;
    case kInvokerMessage:
        if (&GetThreadInvoker() == &m_threadInvoker &&
            m_threadInvoker.OnInvokeMessage(event.GetWParam(), event.GetLParam()))
        {
            event.SetResult(0);
            return false;
        }
        return true;
    default:
        return true;
    }
}

void CWindowBase::PostProcess(INativeEvent& event)
{
    switch (event.GetMessageCode())
    {
    case WM_CREATE:
        m_timers.ArmAll(event.GetWindowHandle());
        NotifyProvider(GetCreatedEvent());
        break;
    case WM_DESTROY:
        if (IsClosedByUser())
            NotifyProvider(GetClosedByUserEvent());
        NotifyProvider(GetDestroyedEvent());
        SetClosedByUser(false);
        break;
    case WM_MOVE:
        NotifyProvider(GetMovedEvent());
        break;
    case WM_SIZE:
        NotifyProvider(GetSizeChangedEvent());
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        NotifyProvider(GetFocusChangedEvent());
        break;
    case WM_CLOSE:
        if (event.GetResult() == 0)
            SetClosedByUser(false);
        break;
    default:
        break;
    }
}

void CWindowBase::HandleMessage(INativeEvent& event)
{
    if (event.GetMessageCode() == WM_NCDESTROY)
    {
        HWND window = event.GetWindowHandle();
        WNDPROC previous = m_previousProcedure != nullptr ? m_previousProcedure : &DefWindowProcW;
        Detach();
        event.SetResult(
            CallWindowProcW(previous, window, event.GetMessageCode(), event.GetWParam(), event.GetLParam()));
        m_previousProcedure = nullptr;
        return;
    }
    WindowProc(event);
    if (event.GetMessageCode() == kDpiChangedMessage)
        HandleDpiChanged(event);
}

void CWindowBase::HandleDpiChanged(INativeEvent& event)
{
    HWND handle = GetHandle();
    if (m_dpiDepth >= 2 || handle == nullptr)
        return;
    ++m_dpiDepth;
    Core::C2DSize remembered = GetSize();
    if (const auto* suggested = reinterpret_cast<const RECT*>(event.GetLParam()))
        SetWindowPos(handle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // 96 DPI everywhere: the client size that belongs to the remembered outer size is
    // both the DPI-independent and the physical one.
    SetLogicalWindowClientSize(handle, GetClientSizeForWindowSize(handle, remembered));
    GetSize();
    --m_dpiDepth;
}

void CWindowBase::WindowProc(INativeEvent& event)
{
    HWND handle = GetHandle();
    if (handle == nullptr || event.GetWindowHandle() != handle)
        return;
    event.SetResult(CallWindowProcW(m_previousProcedure != nullptr ? m_previousProcedure : &DefWindowProcW,
                                    handle, event.GetMessageCode(), event.GetWParam(), event.GetLParam()));
}

void CWindowBase::UpdateNow()
{
    if (HWND handle = GetHandle())
        RedrawWindow(handle, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CWindowBase::SetContent(IWidget* content, bool owned)
{
    DisconnectContentListener();
    m_content.Set(content, owned);
    HWND handle = GetHandle();
    if (handle == nullptr || content == nullptr)
        return;
    if (CWidgetAdapter* adapter = AdapterOf(handle))
        if (adapter != content)
            content->SetParent(*adapter);
    ResizeToContent();
    if (content->GetNativeHandle() != handle)
    {
        content->GetSizeChangedEvent().Connect(&m_contentSizeListener);
        m_contentListening = true;
    }
}

void CWindowBase::SetOwner(HWND owner)
{
    if (HWND handle = GetHandle())
        SetWindowLongPtrW(handle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

void CWindowBase::RunModal(bool disableOwner)
{
    HWND handle = GetHandle();
    HWND owner = handle != nullptr ? GetWindow(handle, GW_OWNER) : nullptr;
    bool disabledHere = false;
    bool ownerWasEnabled = true;
    if (owner != nullptr && disableOwner)
    {
        ownerWasEnabled = IsWindowEnabled(owner) != 0;
        EnableWindow(owner, FALSE);
        disabledHere = true;
    }
    m_modal = true;
    bool quit = false;
    int quitCode = 0;
    if (handle != nullptr)
    {
        // The loop reads the handle each time: the window may die inside a message.
        while (m_modal && GetHandle() != nullptr)
        {
            MSG message;
            while (GetHandle() != nullptr && m_modal && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            {
                // The application is ending: the modal window ends with it, and the
                // quit goes on to the loop below this one.
                if (message.message == WM_QUIT)
                {
                    quit = true;
                    quitCode = int(message.wParam);
                    m_modal = false;
                    break;
                }
                if (TranslateAcceleratorW(message.hwnd, nullptr, &message) == 0)
                {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            }
            if (GetHandle() != nullptr && m_modal)
                WaitMessage();
        }
    }
    m_modal = false;
    if (disabledHere && IsWindow(owner))
    {
        EnableWindow(owner, ownerWasEnabled ? TRUE : FALSE);
        WinUi::SetFocus(owner);
    }
    if (quit)
        PostQuitMessage(quitCode);
}

void CWindowBase::EndModal()
{
    m_modal = false;
}

void CWindowBase::SetOwnerDisabled(bool disabled)
{
    if (disabled == m_ownerDisabled)
        return;
    m_ownerDisabled = disabled;
    if (HWND handle = GetHandle())
        if (HWND owner = GetWindow(handle, GW_OWNER))
            EnableWindow(owner, disabled ? FALSE : TRUE);
}

} // namespace Orvel::GUI
