/*
 * Keeps a native window and the plug-in editor inside it in step. SetEditor stores the editor and
 * creates the window; CWindowEvents::OnCreate then opens the editor on the new handle and starts a
 * timer that drives its idle work. If opening fails, m_editorOpen stays false and OpenEditor is
 * tried again when the window is shown and on idle ticks while it is visible. The editor decides
 * the size, and the window is fitted to it after opening, moving or a DPI change. Keys go to the
 * keyboard target, if one was given.
 */
#include "hosting/windows/PluginEditorWindow.h"

#include "core/threads/EventProvider.h"
#include "core/timers/TimerProvider.h"
#include "datamodel/description/FilterProductInfo.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/WindowBase.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "plugin/interfaces/PluginEditor.h"

namespace Orvel::Audio::Hosting
{

CPluginEditorWindow::CPluginEditorWindow(GUI::IWidget* keyboardTarget)
    : m_windowEvents(*this, &CWindow::GetEventsTarget()), m_keyEvents(keyboardTarget, &CWindow::GetKeyboardTarget())
{
}

CPluginEditorWindow::~CPluginEditorWindow()
{
    // Closed here and then forgotten, so that OnDestroy, reached through DestroyNative, finds no
    // editor and does not close it a second time.
    if (m_editor != nullptr)
    {
        StopFollowingEditor();
        m_editor->Close();
    }
    // Must happen while the window can still give its timer provider; the later call from the
    // CWindowEvents destructor then finds no timer and returns.
    m_windowEvents.StopIdleTimer();
    // Our events target and the editor must be gone from the native window before the
    // members they use are.
    m_editor = nullptr;
    DestroyNative();
}

Core::C2DSize CPluginEditorWindow::GetEditorSize() const
{
    return m_editor != nullptr ? m_editor->GetSize() : Core::C2DSize{};
}

void CPluginEditorWindow::CloseEditor()
{
    if (m_editor != nullptr)
        m_editor->Close();
}

void CPluginEditorWindow::DetachEditor()
{
    if (m_editor == nullptr)
        return;
    // Comes before the pointer is cleared, while m_editor still names the editor to release.
    ReleaseEditor();
    m_editor = nullptr;
}

bool CPluginEditorWindow::SetEditor(Plugin::IPluginEditor* editor,
                                    const DataModel::Objects::IConstProductInfo* nameSource, WinUi::HWND parent,
                                    bool dpiUnaware)
{
    // No DPI contexts on this platform: the unaware context is the only one there is.
    (void)dpiUnaware;
    // The old editor is let go even when the new one is null; the call then returns false and
    // creates no window.
    DetachEditor();
    m_editor = editor;
    if (editor == nullptr)
        return false;
    return CreateForEditor(editor->GetSizeChangedEvent(), parent,
                           nameSource != nullptr ? nameSource->GetName() : nullptr);
}

// Takes the parent window from a widget. A null owner means no parent, but an owner without a
// native handle ends the call, with the previous editor already detached and the new one not set.
void CPluginEditorWindow::AttachEditor(Plugin::IPluginEditor* editor,
                                       const DataModel::Objects::IConstProductInfo* nameSource, GUI::IWidget* owner,
                                       bool dpiUnaware)
{
    DetachEditor();
    WinUi::HWND parent = nullptr;
    if (owner != nullptr)
    {
        parent = owner->GetNativeHandle();
        if (parent == nullptr)
            return;
    }
    SetEditor(editor, nameSource, parent, dpiUnaware);
}

// Moves the window to the suggested place and sizes its client area to the editor. Both steps can
// send further messages before they return, so m_dpiDepth stops a nested DPI change after its
// default handling and keeps WM_MOVE from fitting the window in between.
void CPluginEditorWindow::HandleDpiChange(GUI::INativeEvent& event)
{
    WindowProc(event);
    if (m_dpiDepth != 0)
        return;
    ++m_dpiDepth;
    // The editor decides the size: only the suggested place is taken.
    if (const auto* suggested = reinterpret_cast<const WinUi::RECT*>(event.GetLParam()))
        WinUi::SetWindowPos(GetHandle(), nullptr, suggested->left, suggested->top, 0, 0,
                            WinUi::SWP_NOSIZE | WinUi::SWP_NOZORDER | WinUi::SWP_NOACTIVATE);
    if (m_editor != nullptr)
    {
        const Core::C2DSize wanted = m_editor->GetSize();
        // An editor that reports no size yet leaves the client area as it is.
        if (wanted.width > 0 && wanted.height > 0)
            GUI::SetLogicalWindowClientSize(GetHandle(), wanted);
    }
    --m_dpiDepth;
}

void CPluginEditorWindow::HandleMessage(GUI::INativeEvent& event)
{
    const WinUi::UINT message = event.GetMessageCode();
    if (message == GUI::kDpiChangedMessage)
    {
        HandleDpiChange(event);
        return;
    }
    if (message == WinUi::WM_MOVE && m_dpiDepth == 0)
        FitToEditor();
    CWindow::HandleMessage(event);
    // A nonzero wParam means the window is being shown. This is a second chance for an editor that
    // did not open during creation, taken after the base class has handled the message.
    if (message == WinUi::WM_SHOWWINDOW && event.GetWParam() != 0 && !m_editorOpen)
        OpenEditor();
}

void CPluginEditorWindow::OpenEditor()
{
    if (m_editor == nullptr)
        return;
    m_editorOpen = m_editor->Open(GetHandle());
    if (m_editorOpen)
    {
        // The window is fitted before listeners are told that the editor is open.
        FitToEditor();
        m_editorOpened.Notify();
    }
}

CPluginEditorWindow::CWindowEvents::CWindowEvents(CPluginEditorWindow& window, GUI::IWidgetEventsTarget* next)
    : GUI::CWidgetEventsTarget(next), m_window(window)
{
}

CPluginEditorWindow::CWindowEvents::~CWindowEvents()
{
    StopIdleTimer();
}

bool CPluginEditorWindow::CWindowEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    // The handle is known once creation reaches the events target.
    m_window.OpenEditor();
    // Removes a timer left from an earlier creation before its command is replaced.
    StopIdleTimer();
    m_idleTimer = std::make_unique<Core::TCommand<CWindowEvents>>(this, &CWindowEvents::OnIdle);
    m_window.GetTimerProvider().AddTimer(kIdlePeriodMs, m_idleTimer.get());
    return true;
}

void CPluginEditorWindow::CWindowEvents::OnDestroy(const GUI::IEvent& event)
{
    if (m_window.m_editor != nullptr)
        m_window.m_editor->Close();
    // Cleared so that the editor is opened again if the window is created anew.
    m_window.m_editorOpen = false;
    StopIdleTimer();
    GUI::CWidgetEventsTarget::OnDestroy(event);
}

void CPluginEditorWindow::CWindowEvents::StopIdleTimer()
{
    if (m_idleTimer == nullptr)
        return;
    // The provider was given a plain pointer to the command, so it must drop it before the command
    // is freed.
    m_window.GetTimerProvider().RemoveTimer(m_idleTimer.get(), false);
    m_idleTimer.reset();
}

void CPluginEditorWindow::CWindowEvents::OnIdle()
{
    // The editor attached when the timer fires, not the one it was started for.
    if (m_window.m_editor == nullptr)
        return;
    if (!m_window.m_editorOpen && m_window.IsVisible())
        m_window.OpenEditor();
    m_window.m_editor->Idle();
}

// Sends the native message behind a key event on to the target. The target may pass the key back
// to this window, so the depth, counted separately for key down and key up, ends such a loop at
// kMaxNestedKeyForwards. False means that nothing was sent.
bool CPluginEditorWindow::CWindowKeyEvents::Forward(const GUI::IKeyEvent& event, int& depth)
{
    if (depth >= kMaxNestedKeyForwards)
        return false;
    GUI::INativeEvent* native = const_cast<GUI::IKeyEvent&>(event).GetNativeEvent();
    if (native == nullptr)
        return false;
    ++depth;
    m_target->SendNativeMessage(*native);
    --depth;
    return true;
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (m_target == nullptr)
    {
        GUI::CKeyboardTarget::OnKeyDown(event);
        return;
    }
    Forward(event, m_keyDownDepth);
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (m_target == nullptr)
    {
        GUI::CKeyboardTarget::OnKeyUp(event);
        return;
    }
    Forward(event, m_keyUpDepth);
}

bool CPluginEditorWindow::CWindowKeyEvents::IsKeyHandled(const GUI::IKeyEvent& event)
{
    (void)event;
    // With a target every key counts as handled, even one that Forward did not send.
    return m_target != nullptr;
}

} // namespace Orvel::Audio::Hosting
