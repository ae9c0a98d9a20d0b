#pragma once

// The concrete top-level window every framework window and dialog is built on. It
// registers the framework's window classes per module ("%p::_Orvel_GUI_Generic
// WindowClass_" or "...GenericDialogClass_", then "Cus_" for a custom background and
// "NoClose" without a close box), creates its native window from a set of creation
// flags, hands window events to its events target and keys and focus to its keyboard
// target, moves the focus between child windows with Tab, posts keys nobody handles
// to the owner window, and paints an optional plain background colour.
//
// On this platform the class carries no icons: programs have no icon resources.
// GUI thread only.

#include "gui/core/events/InputTargets.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/win32/windows/WindowBase.h"

#include <string>

namespace Orvel::GUI
{

// Creation flags of CWindow::CreateNative.
enum EWindowCreateFlags : int
{
    kWindowClosable = 0x001,        // WS_SYSMENU; without it the class has CS_NOCLOSE
    kWindowMinimizeBox = 0x002,     // WS_MINIMIZEBOX | WS_SYSMENU
    kWindowMaximizeBox = 0x004,     // WS_MAXIMIZEBOX | WS_SYSMENU
    kWindowNoBorder = 0x008,        // leaves WS_BORDER out
    kWindowSystemMenu = 0x010,      // WS_SYSMENU
    kWindowOverlapped = 0x020,      // a captioned window; without it WS_POPUP
    kWindowToolWindow = 0x040,      // WS_EX_TOOLWINDOW
    kWindowResizable = 0x080,       // WS_THICKFRAME
    kWindowDialog = 0x100,          // dialog class, button-face background
    kWindowCustomBackground = 0x200 // the window's own background colour
};

struct SWindowColour
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

class CWindow : public CWindowBase, public virtual IChildCreate, public virtual ICreatableWindow
{
public:
    CWindow();
    // Deletes the background brush; the window base destroys the native window.
    ~CWindow() override;

    // IChildCreate
    bool CreateInLightWidget(IWidgetBase& lightParent) override;
    bool CreateInHost(IWindow& host) override;
    bool Create(const IWidget& parent) override { return CreateInWidget(parent); }
    // ICreatableWindow: runs the class's creation step.
    bool Create(WinUi::HWND owner) override { return CreateStep(owner); }

    // Owned by the top-level window that holds the widget.
    virtual bool CreateInWidget(const IWidget& parent);
    // Each concrete window creates its native window here, as a rule with CreateNative.
    virtual bool CreateStep(WinUi::HWND owner) = 0;
    virtual IWidgetEventsTarget& GetEventsTarget() { return m_eventsTarget; }
    virtual IKeyboardTarget& GetKeyboardTarget() { return m_keyboardTarget; }

    // Creates the native window (destroying an existing one first) at the stored
    // position and size, with the stored title, opacity and enabled state; shown when
    // the stored visibility says so. False when the owner carries the null-window
    // marker, when the events target refuses the creation or the layer fails.
    bool CreateNative(WinUi::HWND owner, int flags);
    bool CreateAsDialog(WinUi::HWND owner, int flags) { return CreateNative(owner, flags | kWindowDialog); }
    bool CreateWithFlags(WinUi::HWND owner, int flags) { return CreateNative(owner, flags); }
    // Closable, system menu, overlapped tool window.
    bool CreateToolWindow(WinUi::HWND owner) { return CreateNative(owner, 0x71); }

    // Stored always; painted only by a window created with the custom-background flag.
    void SetBackgroundColour(const SWindowColour& colour);
    const SWindowColour& GetBackgroundColour() const { return m_background; }

    // The class name that creation with these flags uses (module prefix included).
    static std::string ClassNameFor(int flags);

    // ISystemObjectDestroy: destroys the native window, then the background brush.
    void DestroyNative() override;

    void HandleMessage(INativeEvent& event) override;

    // The class procedure, used until the window base subclasses the window.
    static WinUi::LRESULT CreationProcedure(WinUi::HWND window, WinUi::UINT message, WinUi::WPARAM wParam,
                                            WinUi::LPARAM lParam);

private:
    void DefaultHandling(INativeEvent& event) { CWindowBase::HandleMessage(event); }
    void HandleKeyDown(INativeEvent& event);
    void HandleKeyUp(INativeEvent& event);
    void PaintBackground(INativeEvent& event);
    void MoveFocusByTab();
    void DeleteBrush();

    CNativeWidgetEventsHandler m_eventsTarget{this};
    CNativeKeyboardTarget m_keyboardTarget{this};
    SWindowColour m_background;
    WinUi::HBRUSH m_brush = nullptr;
};

} // namespace Orvel::GUI
