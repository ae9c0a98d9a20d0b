#pragma once

// The X11 backend's class, shared by its sources: the connection and event pump
// (backend_x11.cpp), the mirrored top-levels with their hints and properties
// (backend_x11_windows.cpp), presentation of back buffers, through MIT-SHM where the
// server allows (backend_x11_present.cpp), and the handling of X events
// (backend_x11_events.cpp). Not part of the API.
//
// Include it after the layer's other headers: it brings in Xlib, whose macros (None,
// Bool, Status, InputFocus ...) would break them.

#include "platform/winui/queue/backend.h"
#include "platform/winui/x11/cursors_x11.h"
#include "platform/winui/windows/internal.h"
#include "platform/winui/x11/native_children_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>

#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::WinUi::Detail
{

class CX11Backend : public IDisplayBackend
{
public:
    explicit CX11Backend(Display* display);

    int GetPollFd() override { return OnGuiThread() ? ConnectionNumber(m_display) : -1; }
    void DispatchPending(bool woken) override;
    bool HasEventsWaiting() override;
    void Present(HWND topLevel, const RECT& dirty) override;
    bool PresentsFromSharedMemory() override { return m_sharedPresent; }
    int GetScreenWidth() override { return DisplayWidth(m_display, m_screen); }
    int GetScreenHeight() override { return DisplayHeight(m_display, m_screen); }
    RECT GetVirtualScreen() override;
    std::vector<RECT> GetMonitors() override;
    RECT GetWorkArea() override;
    bool HasTestDriver() override { return true; }
    bool FramesTopLevels() override;
    void SetPointerImage(HCURSOR cursor) override;

    Display* GetDisplay() const { return m_display; }
    // The X window of a mapped top-level, 0 for others. Any thread.
    unsigned long WindowOf(HWND topLevel);
    unsigned long NativeChildOf(HWND child, const SNativeChildVisual& visual);
    void SyncNativeChildren();

private:
    // What the server shows of one top-level, as last told to it.
    struct Mirror
    {
        ::Window xwindow = 0;
        cairo_surface_t* surface = nullptr;
        // The back buffer's shared segment as the server has it attached, and an image
        // over it (null while the window presents through cairo).
        XShmSegmentInfo segment{};
        XImage* image = nullptr;
        RECT placed{}; // screen rectangle of the X window: the client area and the menu strip
        // Height of the menu strip at the top of the X window (the owned bar window lies
        // there as an X child); the back buffer is shown below it.
        int strip = 0;
        // The menu bar's X window is a child of its owner's, not a top-level.
        bool embedded = false;
        std::string title;
        HWND owner = nullptr;
        ::Window transientFor = 0;
        // Place in the core's z-order at the last Sync, counted from the front.
        int order = 0;
        bool mapped = false;
        bool above = false;
        bool modal = false;
        bool clickThrough = false;
        BYTE alpha = 255;
        // The server reported the window mapped (MapNotify): only then may it take the focus.
        bool viewable = false;
        // The window became the active one before it was viewable: focus it at its MapNotify.
        bool focusPending = false;
        bool focused = false;
    };

    // A top-level as the core has it, read under the layer lock.
    struct Wanted
    {
        HWND handle = nullptr;
        // Screen rectangle of the X window: the client area, grown upwards by the strip
        // of a menu bar. For an embedded menu bar, its place in its owner's X window.
        RECT client{};
        int strip = 0;
        // The top-level whose X window holds this menu bar's (null for other windows).
        HWND barOf = nullptr;
        bool visible = false;
        bool above = false;
        bool modal = false;
        bool overrideRedirect = false;
        bool borderless = false;
        bool dialog = false;
        bool utility = false;
        bool splash = false;
        bool clickThrough = false;
        BYTE alpha = 255;
        HWND owner = nullptr;
        // What an override-redirect pop-up is, for its type and name.
        EPopupKind popupKind = EPopupKind::Plain;
        std::string title;
        // Without WS_THICKFRAME the window manager is told the size is fixed.
        bool resizable = false;
        // The core's active window: it gets the X input focus.
        bool active = false;
    };

    enum EAtom
    {
        eProtocols,
        eDeleteWindow,
        eState,
        eStateAbove,
        eStateModal,
        eWindowType,
        eTypeDialog,
        eTypeNormal,
        eTypeUtility,
        eTypeSplash,
        eTypePopupMenu,
        eTypeDropDownMenu,
        eOpacity,
        eMotifHints,
        eNetName,
        eNetIconName,
        eNetPid,
        eUtf8,
        eAtomCount
    };

    bool OnGuiThread() const { return std::this_thread::get_id() == m_thread; }
    static bool SameRect(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    // Mirrored top-levels (backend_x11_windows.cpp).
    ::Window MirrorWindowOf(HWND topLevel);
    HWND HandleOf(::Window xwindow);
    static std::string DesktopName(const Window& w, EPopupKind kind);
    void ReadWanted(std::vector<Wanted>& wanted);
    void Sync();
    Mirror Create(const Wanted& want);
    void SetSizeHints(::Window xwindow, const Wanted& want);
    void FollowActivation(Mirror& mirror, const Wanted& want);
    void GiveFocus(Mirror& mirror);
    void SetState(Mirror& mirror, const Wanted& want);
    void SetInputShape(Mirror& mirror, bool clickThrough);
    void SetOpacity(Mirror& mirror, BYTE alpha);
    void Update(Mirror& mirror, const Wanted& want);
    void SetIdentity(::Window xwindow);
    void SetTitle(Mirror& mirror, const std::string& title);
    void SetOwner(Mirror& mirror, const Wanted& want);
    void Forget(Mirror& mirror);
    // Raises the mapped windows owned by `owner` (and theirs) above it, back to front,
    // so that dialogs stay above the window they belong to. m_mutex held.
    void RaiseOwned(HWND owner);

    // Presentation (backend_x11_present.cpp).
    bool CanPutSharedImages();
    void DetachSegment(Mirror& mirror);
    bool PutShared(Mirror& mirror, const Window& w, const RECT& dirty);
    void Draw(HWND topLevel, const RECT& dirty);

    // X events (backend_x11_events.cpp).
    void Handle(XEvent& event);
    void HandleButton(const XButtonEvent& button);
    void HandleKey(XKeyEvent& key);
    void FollowKeymap(const XKeymapEvent& keymap);
    static std::vector<char32_t> DecodeUtf8(const std::string& text);
    bool IsStaleFocusIn(HWND window);
    void FocusArrived(HWND window);
    void Mapped(HWND window);
    void FocusLeft(HWND window, const XFocusChangeEvent& change);
    void FollowDesktopGrab();
    void ReleaseDesktopGrab();
    static void RequestCloseFromUser(HWND window);
    void FollowWindowManager(HWND window, const XConfigureEvent& configure);

    Display* m_display;
    std::thread::id m_thread;
    DWORD m_threadId = 0;
    int m_screen = 0;
    std::mutex m_virtualScreenMutex;
    RECT m_virtualScreen{0, 0, 0, 0};
    ::Window m_root = 0;
    Atom m_atoms[eAtomCount] = {};
    XIM m_im = nullptr;
    bool m_hasShape = false;
    bool m_sharedPresent = false;
    GC m_gc = nullptr;
    std::chrono::steady_clock::time_point m_lastRead;
    unsigned long m_flushedRequest = 0;
    ::Cursor m_pointer = 0;      // shown on every mirror
    CX11PointerCache m_pointers; // GUI thread only
    std::mutex m_mutex;          // m_mirrors and m_byXWindow, read by X11WindowOf from any thread
    std::map<HWND, Mirror> m_mirrors;
    std::map<::Window, HWND> m_byXWindow;
    std::map<::Window, XIC> m_ics;
    // The server's keyboard by key code (GUI thread): what its own key events and the
    // keymap after each FocusIn say; sent events do not change it. A press of a key
    // held here is the server's auto-repeat.
    std::array<bool, 256> m_keysDown{};
    std::vector<Wanted> m_wanted; // Sync's view of the core's top-levels, GUI thread only
    CX11NativeChildren m_nativeChildren; // GUI thread only
    // The popup the pointer and the keyboard are grabbed for (GUI thread): its X window,
    // which of the two grabs the server granted, and whether the keyboard is to be
    // grabbed (another program had it as the popup opened).
    ::Window m_grabWindow = 0;
    bool m_pointerGrabbed = false;
    bool m_keyboardGrabbed = false;
    bool m_keyboardWanted = false;
};

} // namespace Orvel::WinUi::Detail
