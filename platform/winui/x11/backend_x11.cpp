// The X11 backend: one Display, used only by the thread that opened it. The core keeps
// every window in memory; this backend mirrors the shown top-levels of that thread as X
// windows (placed at their client rectangles, since the back buffer is client-sized,
// grown upwards by the menu strip of a window with a menu bar) and hands X input to the
// router.
//
// Choices a Win32 program would not see spelled out:
// - Mirroring happens when the GUI thread pumps or presents, so a window appears on the
//   server at the first GetMessage/PeekMessage after ShowWindow.
// - A captionless popup with an owner (menus, tool tips, drop-downs, the value box) is
//   override-redirect; a captionless window without an owner asks the window manager
//   for no decorations through the Motif hints, so it still takes focus and moves.
// - The menu bar's window (an owned popup over the strip above the client area) is an
//   X child of its owner's window, so it is part of that window under a window manager,
//   below the title bar.
// - Every top-level window carries WM_CLASS (instance and class from the program's file
//   name: "gritbox", "Gritbox"), its title as WM_NAME and _NET_WM_NAME (followed when it
//   changes), WM_CLIENT_MACHINE and _NET_WM_PID; an owned one names its owner in
//   WM_TRANSIENT_FOR, and is _NET_WM_STATE_MODAL while the owner is disabled. A menu
//   level and a drop-down list are of the popup and drop-down menu types and named for
//   the program ("Gritbox menu", "Gritbox list"), not by their window text.
// - Windows mapped together stack as the core orders them, and a click on a window
//   raises the windows it owns above it again, so a dialog never hides behind its owner
//   even without a window manager.
// - Keys the layer names go to the router as key events and TranslateMessage makes
//   their characters; text the input method commits for other keys (accented letters,
//   composed characters) arrives as characters.
// - When the window manager moves or resizes a window, the core is told through
//   SetWindowPos; the X window follows the core's geometry otherwise.
// - A layered window with WS_EX_TRANSPARENT lets clicks through: its input shape is
//   empty. Its alpha goes to _NET_WM_WINDOW_OPACITY (shown only under a compositor).
// - A captioned tool window is a utility window; a captioned owned window a dialog; a
//   captionless tool window without an owner (the start-up splash) a splash window. A
//   dialog's Motif hints offer moving and closing (and sizing, with a sizing frame), no
//   minimise or maximise; openbox 3.6 draws its title layout's buttons whatever the
//   hints, but grants a fixed-size dialog no maximise.
// - The pointer image is the one the GUI thread last set, on every mirrored window:
//   standard cursors are the server's font cursors, the built-in open hand a two-colour
//   pixmap cursor, cursors read from files full-colour Xcursor images; a null cursor
//   hides the pointer.
//
// The backend's class is shared by its sources (backend_x11_internal.h): this one holds
// the connection, the event pump and the entry points of the layer.

#include "platform/winui/exchange/clipboard_internal.h"
#include "platform/winui/x11/x11_errors.h"

// Xlib's macros (None, Bool, InputFocus ...) would break the layer's headers above.
#include "platform/winui/x11/backend_x11_internal.h"
#include "platform/winui/x11/screens_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/shape.h>

#include <iterator>

namespace Orvel::WinUi
{

namespace Detail
{

CX11Backend::CX11Backend(Display* display)
    : m_display(display), m_thread(std::this_thread::get_id()),
      m_pointers(display, RootWindow(display, DefaultScreen(display)))
{
    m_screen = DefaultScreen(display);
    m_root = RootWindow(display, m_screen);
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_MODAL",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_UTILITY",
                           "_NET_WM_WINDOW_TYPE_SPLASH",
                           "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                           "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                           "_NET_WM_WINDOW_OPACITY",
                           "_MOTIF_WM_HINTS",
                           "_NET_WM_NAME",
                           "_NET_WM_ICON_NAME",
                           "_NET_WM_PID",
                           "UTF8_STRING"};
    XInternAtoms(display, const_cast<char**>(names), int(std::size(names)), False, m_atoms);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    int shapeEvent = 0, shapeError = 0;
    m_hasShape = XShapeQueryExtension(display, &shapeEvent, &shapeError) != 0;
    m_sharedPresent = CanPutSharedImages();
    if (m_sharedPresent)
        m_gc = XCreateGC(display, m_root, 0, nullptr);
    m_im = XOpenIM(display, nullptr, nullptr, nullptr);
    StartX11Clipboard(display, this);
}

void CX11Backend::DispatchPending(bool woken)
{
    if (!OnGuiThread())
        return;
    Sync();
    FollowDesktopGrab();
    // Every message fetched comes through here; a busy thread (a frame of many
    // WM_PAINTs) reads the socket at most once a millisecond. A thread that woke
    // from its wait reads at once, and one about to wait polls the socket first,
    // so nothing is left unread.
    auto now = std::chrono::steady_clock::now();
    if (!woken && XEventsQueued(m_display, QueuedAlready) == 0 &&
        now - m_lastRead < std::chrono::milliseconds(1))
    {
        // XFlush would also read the socket; it is only needed when Sync sent
        // something.
        if (XNextRequest(m_display) != m_flushedRequest)
        {
            XFlush(m_display);
            m_flushedRequest = XNextRequest(m_display);
        }
        return;
    }
    m_lastRead = now;
    while (XPending(m_display) > 0)
    {
        XEvent event;
        XNextEvent(m_display, &event);
        if (XFilterEvent(&event, None))
            continue;
        Handle(event);
    }
    // The last XPending flushed whatever handling the events sent.
    m_flushedRequest = XNextRequest(m_display);
}

// QueuedAlready would miss events that XCB took off the socket while it waited for
// a reply: they are in its queue, not yet in Xlib's. This read never blocks.
// A thread about to wait first lets the server catch up with what it sent (one
// round trip, only when something was sent since the last): other clients then see
// the windows as the layer last set them, and the server has read a back buffer it
// was given in place before the next frame is painted into it.
bool CX11Backend::HasEventsWaiting()
{
    if (!OnGuiThread())
        return false;
    if (XNextRequest(m_display) - 1 != LastKnownRequestProcessed(m_display))
    {
        XSync(m_display, False);
        m_flushedRequest = XNextRequest(m_display);
    }
    return XEventsQueued(m_display, QueuedAfterReading) > 0;
}

// Asked again on the GUI thread each time (monitors come and go); other threads
// get the last answer.
RECT CX11Backend::GetVirtualScreen()
{
    std::lock_guard<std::mutex> guard(m_virtualScreenMutex);
    if (OnGuiThread())
        m_virtualScreen = Detail::QueryX11MonitorsArea(m_display, m_screen);
    else if (m_virtualScreen.right <= m_virtualScreen.left)
        return RECT{0, 0, GetScreenWidth(), GetScreenHeight()};
    return m_virtualScreen;
}

// The monitors and the work area are asked on the GUI thread, which owns the display;
// other threads get the virtual screen.
std::vector<RECT> CX11Backend::GetMonitors()
{
    if (!OnGuiThread())
        return {GetVirtualScreen()};
    return Detail::QueryX11Monitors(m_display, m_screen);
}

RECT CX11Backend::GetWorkArea()
{
    const RECT screen = GetVirtualScreen();
    if (!OnGuiThread())
        return screen;
    return Detail::QueryX11WorkArea(m_display, m_screen, screen);
}

bool CX11Backend::FramesTopLevels()
{
    return OnGuiThread() && Detail::QueryX11WindowManagerRuns(m_display, m_screen);
}

void CX11Backend::SetPointerImage(HCURSOR cursor)
{
    if (!OnGuiThread())
        return;
    ::Cursor pointer = m_pointers.PointerFor(cursor, m_pointer);
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pointer = pointer;
    for (auto& [handle, mirror] : m_mirrors)
        XDefineCursor(m_display, mirror.xwindow, pointer);
    XFlush(m_display);
}

// The native child of a layer window, made now when its top-level has an X window.
unsigned long CX11Backend::NativeChildOf(HWND child, const SNativeChildVisual& visual)
{
    if (!OnGuiThread())
        return 0;
    m_nativeChildren.Register(child, visual);
    Sync();
    // Another connection (the plug-in's) may use the window at once.
    XSync(m_display, False);
    return m_nativeChildren.WindowOf(child);
}

void CX11Backend::SyncNativeChildren()
{
    if (!OnGuiThread())
        return;
    Sync();
    XSync(m_display, False);
}

} // namespace Detail

using namespace Detail;

namespace
{

CX11Backend* g_x11 = nullptr;

} // namespace

bool UseX11Backend(std::string* error)
{
    if (g_x11 != nullptr)
    {
        SetDisplayBackend(g_x11);
        return true;
    }
    XInitThreads();
    InstallX11ErrorHandler();
    const char* name = XDisplayName(nullptr);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        if (error != nullptr)
        {
            if (name == nullptr || *name == '\0')
                *error = "no X display: DISPLAY is not set";
            else
                *error = std::string("cannot open the X display \"") + name +
                         "\" (is DISPLAY set and the X server running?)";
        }
        return false;
    }
    // Lives until the process ends, as the layer asks of a backend.
    g_x11 = new CX11Backend(display);
    SetDisplayBackend(g_x11);
    // The desktop's text size is read once, when the display opens.
    SetTextScaleFactor(ReadX11TextScale());
    return true;
}

double ReadX11TextScale()
{
    if (g_x11 == nullptr)
        return 1.0;
    // The root's RESOURCE_MANAGER property as it is now (Xlib's copy is the one taken
    // at XOpenDisplay).
    Display* display = g_x11->GetDisplay();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 20, False,
                           XA_STRING, &type, &format, &count, &after, &data) != Success ||
        data == nullptr)
        return 1.0;
    std::string resources(reinterpret_cast<const char*>(data), count);
    XFree(data);
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources.c_str());
    if (database == nullptr)
        return 1.0;
    char* kind = nullptr;
    XrmValue value;
    std::string dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &kind, &value) && value.addr != nullptr)
        dpi.assign(value.addr, value.size > 0 ? value.size - 1 : 0);
    XrmDestroyDatabase(database);
    return TextScaleOfXftDpi(dpi.empty() ? nullptr : dpi.c_str());
}

unsigned long X11WindowOf(HWND topLevel)
{
    return g_x11 != nullptr ? g_x11->WindowOf(topLevel) : 0;
}

unsigned long GetNativeChildWindow(HWND window, unsigned long visualId, unsigned long colormap)
{
    SNativeChildVisual visual;
    visual.visualId = visualId;
    visual.colormap = colormap;
    return g_x11 != nullptr && window != nullptr && IsWindow(window) ? g_x11->NativeChildOf(window, visual)
                                                                     : 0;
}

void ResizeNativeChildWindow(HWND window, int width, int height)
{
    if (window == nullptr || width <= 0 || height <= 0)
        return;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (g_x11 != nullptr)
        g_x11->SyncNativeChildren();
}

} // namespace Orvel::WinUi
