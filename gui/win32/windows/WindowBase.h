#pragma once

// A working top-level window over the window root: it subclasses its native window,
// runs every message through one pipeline (pre-processing, the class's handler,
// post-processing with the window's notifications), runs modal loops that disable and
// give back the owner, and provides the window's timers (Win32 timers of the window,
// armed again at each creation) and its GUI-thread invoker (message 0x8001).
//
// Closing: WM_CLOSE destroys the window unless hide-on-close is set, which hides it,
// ends its modal loop and re-enables its owner instead. A close that came from the
// close box (SC_CLOSE) or from Escape with close-on-escape set fires the closed-by-user
// event just before the destroyed event. GUI thread only.

#include "gui/win32/system/ThreadInvokers.h"
#include "gui/win32/windows/WidgetTimerProvider.h"
#include "gui/win32/windows/WindowRoot.h"

namespace Orvel::GUI
{

// The window of a timer provider owned by a window.
inline WinUi::HWND HandleOf(IWindow* window)
{
    return window->GetHandle();
}

// A window moved to a monitor of another scale (lParam: the suggested window
// rectangle). The layer runs at 96 DPI and never sends it itself; a window that gets
// it keeps its DPI-independent client size. Threads are not DPI aware here, so the
// scaled-size question (0x2E4) gets default processing.
constexpr WinUi::UINT kDpiChangedMessage = 0x2E0;

class CWindowBase : public CWindowRoot
{
public:
    CWindowBase();
    // Ends a modal loop, gives back a disabled owner, detaches and destroys the native
    // window, then deletes an owned content.
    ~CWindowBase() override;

    // The class's message handler: here the previous window procedure (default
    // processing); window classes replace it.
    virtual void HandleMessage(INativeEvent& event);
    // The whole pipeline of one message; the answer is the event's result.
    virtual void ProcessMessage(INativeEvent& event);

    // Subclasses the native window and records this object on it; the window's
    // content becomes the widget adapter attached to it when there is no content yet.
    void Attach(WinUi::HWND window);
    // Gives the native window back its previous procedure and forgets it; pending
    // invoker commands are discarded.
    void Detach();

    // True while RunModal runs.
    bool IsModal() const { return m_modal; }

    // ISystemObject
    void UpdateNow() override;
    System::ITimerProvider& GetTimerProvider() override { return m_timers; }
    System::IThreadInvoker& GetThreadInvoker() override { return m_threadInvoker; }

    // IWindow
    IWidget* GetContent() override { return m_content.GetObject(); }
    // The client area takes the content's size now and whenever it changes (unless the
    // content is the window's own native widget).
    void SetContent(IWidget* content, bool owned) override;
    void SetOwner(WinUi::HWND owner) override;
    // Runs the messages of the thread until EndModal or until the window is destroyed;
    // with disableOwner the owner is disabled meanwhile, then re-enabled and focused.
    // Returns at once without a native window.
    void RunModal(bool disableOwner) override;
    void EndModal() override;
    // Disables (true) or re-enables the owner window.
    void SetOwnerDisabled(bool disabled) override;

    // IWindowProc: default processing of a message of this window by its previous
    // procedure.
    void WindowProc(INativeEvent& event) override;

    // The procedure installed on every attached window.
    static WinUi::LRESULT WindowProcedure(WinUi::HWND window, WinUi::UINT message, WinUi::WPARAM wParam,
                                          WinUi::LPARAM lParam);

protected:
    // For derived handlers that need the raw previous procedure.
    WinUi::WNDPROC GetPreviousProcedure() const { return m_previousProcedure; }
    TGUIWin32TimerProvider<IWindow>& GetWindowTimers() { return m_timers; }

private:
    // False: the handler does not run.
    bool PreProcess(INativeEvent& event, Core::IEventProvider*& toNotify);
    void PostProcess(INativeEvent& event);
    void DisconnectContentListener();
    void HandleDpiChanged(INativeEvent& event);

    TGUIWin32TimerProvider<IWindow> m_timers{this};
    CWin32WindowThreadInvoker m_threadInvoker;
    bool m_contentListening = false;
    bool m_modal = false;
    bool m_ownerDisabled = false;
    int m_dpiDepth = 0;
    WinUi::WNDPROC m_previousProcedure = nullptr;
};

} // namespace Orvel::GUI
