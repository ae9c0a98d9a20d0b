// The X11 backend: one Display, used only by the thread that opened it. The core keeps
// every window in memory; this backend mirrors the shown top-levels of that thread as X
// windows (placed at their client rectangles, since the core draws its own non-client
// parts into nothing: the back buffer is client-sized) and hands X input to the router.
//
// Choices a Win32 program would not see spelled out:
// - Mirroring happens when the GUI thread pumps or presents, so a window appears on the
//   server at the first GetMessage/PeekMessage after ShowWindow.
// - A captionless popup with an owner (menus, tool tips, drop-downs) is override-
//   redirect; a captionless window without an owner asks the window manager for no
//   decorations through the Motif hints, so it still takes focus and moves.
// - Keys the layer names go to the router as key events and TranslateMessage makes
//   their characters; text the input method commits for other keys (accented letters,
//   composed characters) arrives as characters.
// - When the window manager moves or resizes a window, the core is told through
//   SetWindowPos; the X window follows the core's geometry otherwise.
// - A layered window with WS_EX_TRANSPARENT lets clicks through: its input shape is
//   empty. Its alpha goes to _NET_WM_WINDOW_OPACITY (shown only under a compositor).
// - A captioned tool window is a utility window; a captioned owned window a dialog; a
//   captionless tool window without an owner (the start-up splash) a splash window.
// - The pointer image is the one the GUI thread last set, on every mirrored window:
//   standard cursors are the server's font cursors, the built-in open hand a two-colour
//   pixmap cursor, cursors read from files full-colour Xcursor images; a null cursor
//   hides the pointer.

#include "platform/winui/backend.h"
#include "platform/winui/clipboard_internal.h"
#include "platform/winui/cursors_x11.h"
#include "platform/winui/internal.h"
#include "platform/winui/native_children_x11.h"
#include "platform/winui/screens_x11.h"
#include "platform/winui/x11_errors.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Orvel::WinUi
{

using namespace Detail;

int VirtualKeyOfKeySym(unsigned long keySym)
{
    struct Range
    {
        unsigned long first;
        unsigned long last;
        int vk;
    };
    // Runs of KeySyms that map onto runs of virtual keys.
    static constexpr Range ranges[] = {
        {XK_a, XK_z, 0x41},       {XK_A, XK_Z, 0x41},    {XK_0, XK_9, 0x30},
        {XK_KP_0, XK_KP_9, 0x60}, {XK_F1, XK_F20, 0x70}, {XK_Left, XK_Down, 0x25},
    };
    for (const Range& range : ranges)
        if (keySym >= range.first && keySym <= range.last)
            return range.vk + int(keySym - range.first);

    static const std::map<unsigned long, int> single = {
        {XK_Return, 0x0D},       {XK_KP_Enter, 0x0D},  {XK_space, 0x20},   {XK_Tab, 0x09},
        {XK_ISO_Left_Tab, 0x09}, {XK_Escape, 0x1B},    {XK_Shift_L, 0xA0}, {XK_Shift_R, 0xA1},
        {XK_Control_L, 0xA2},    {XK_Control_R, 0xA3}, {XK_Alt_L, 0x12},   {XK_Alt_R, 0x12},
        {XK_Meta_L, 0x12},       {XK_Meta_R, 0x12},    {XK_Super_L, 0x5B}, {XK_Super_R, 0x5C},
        {XK_Prior, 0x21},        {XK_Next, 0x22},      {XK_Insert, 0x2D},  {XK_Delete, 0x2E},
        {XK_BackSpace, 0x08},    {XK_Home, 0x24},      {XK_End, 0x23},
    };
    auto it = single.find(keySym);
    return it != single.end() ? it->second : 0;
}

int ReleaseKeyOfCharacterKeySym(unsigned long keySym)
{
    // The codes a Windows keyboard gives these keys, so a handler that looks at the
    // code of a character key's release sees the usual one.
    static const std::map<unsigned long, int> keys = {
        {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},     {XK_KP_Subtract, 0x6D},  {XK_KP_Decimal, 0x6E},
        {XK_KP_Divide, 0x6F},   {XK_semicolon, 0xBA},  {XK_equal, 0xBB},        {XK_plus, 0xBB},
        {XK_comma, 0xBC},       {XK_minus, 0xBD},      {XK_period, 0xBE},       {XK_slash, 0xBF},
        {XK_grave, 0xC0},       {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC}, {XK_bracketright, 0xDD},
        {XK_apostrophe, 0xDE},
    };
    auto it = keys.find(keySym);
    return it != keys.end() ? it->second : kUnnamedKeyRelease;
}

namespace
{

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What the server shows of one top-level, as last told to it.
struct Mirror
{
    ::Window xwindow = 0;
    cairo_surface_t* surface = nullptr;
    // The back buffer's shared segment as the server has it attached, and an image
    // over it (null while the window presents through cairo).
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    RECT placed{}; // screen rectangle of the client area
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
    RECT client{};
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
    std::string title;
    // Without WS_THICKFRAME the window manager is told the size is fixed.
    bool resizable = false;
    // The core's active window: it gets the X input focus.
    bool active = false;
};

class CX11Backend : public IDisplayBackend
{
public:
    CX11Backend(Display* display)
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
                               "_NET_WM_WINDOW_OPACITY",
                               "_MOTIF_WM_HINTS",
                               "_NET_WM_NAME",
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

    int GetPollFd() override { return OnGuiThread() ? ConnectionNumber(m_display) : -1; }

    void DispatchPending(bool woken) override
    {
        if (!OnGuiThread())
            return;
        Sync();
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
    bool HasEventsWaiting() override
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

    void Present(HWND topLevel, const RECT& dirty) override
    {
        if (!OnGuiThread())
            return;
        Sync();
        Draw(topLevel, dirty);
        XFlush(m_display);
        m_flushedRequest = XNextRequest(m_display);
    }

    bool PresentsFromSharedMemory() override { return m_sharedPresent; }

    int GetScreenWidth() override { return DisplayWidth(m_display, m_screen); }
    int GetScreenHeight() override { return DisplayHeight(m_display, m_screen); }
    // Asked again on the GUI thread each time (monitors come and go); other threads
    // get the last answer.
    RECT GetVirtualScreen() override
    {
        std::lock_guard<std::mutex> guard(m_virtualScreenMutex);
        if (OnGuiThread())
            m_virtualScreen = Detail::QueryX11MonitorsArea(m_display, m_screen);
        else if (m_virtualScreen.right <= m_virtualScreen.left)
            return RECT{0, 0, GetScreenWidth(), GetScreenHeight()};
        return m_virtualScreen;
    }
    bool HasTestDriver() override { return true; }

    void SetPointerImage(HCURSOR cursor) override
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

    Display* GetDisplay() const { return m_display; }

    unsigned long WindowOf(HWND topLevel)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_mirrors.find(topLevel);
        return it != m_mirrors.end() && it->second.mapped ? it->second.xwindow : 0;
    }

    // The native child of a layer window, made now when its top-level has an X window.
    unsigned long NativeChildOf(HWND child, const SNativeChildVisual& visual)
    {
        if (!OnGuiThread())
            return 0;
        m_nativeChildren.Register(child, visual);
        Sync();
        // Another connection (the plug-in's) may use the window at once.
        XSync(m_display, False);
        return m_nativeChildren.WindowOf(child);
    }

    void SyncNativeChildren()
    {
        if (!OnGuiThread())
            return;
        Sync();
        XSync(m_display, False);
    }

private:
    ::Window MirrorWindowOf(HWND topLevel)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_mirrors.find(topLevel);
        return it != m_mirrors.end() ? it->second.xwindow : 0;
    }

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
        eOpacity,
        eMotifHints,
        eNetName,
        eUtf8,
        eAtomCount
    };

    bool OnGuiThread() const { return std::this_thread::get_id() == m_thread; }

    std::vector<Wanted> ReadWanted()
    {
        std::vector<Wanted> wanted;
        LayerGuard layer(LayerLock());
        for (HWND top : TopLevelOrder())
        {
            Window* w = FindWindow(top);
            if (w == nullptr || w->messageOnly || w->queue == nullptr || w->threadId != m_threadId)
                continue;
            Wanted item;
            item.handle = top;
            // The client size, not the back buffer's: the buffer is made at the first
            // paint, and a window mapped before that would show at 1 x 1 first.
            POINT origin = ClientOriginOnScreen(*w);
            RECT clientSize = ClientRectOf(*w);
            item.client = RECT{origin.x, origin.y, origin.x + std::max(int(clientSize.right), 1),
                               origin.y + std::max(int(clientSize.bottom), 1)};
            item.visible = !w->destroying && (w->style & WS_VISIBLE) != 0;
            item.above = (w->exStyle & WS_EX_TOPMOST) != 0;
            bool captioned = (w->style & WS_CAPTION) == WS_CAPTION;
            item.owner = w->owner;
            item.overrideRedirect = (w->style & WS_POPUP) != 0 && !captioned && w->owner != nullptr;
            item.borderless = !captioned && !item.overrideRedirect;
            bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
            item.utility = captioned && tool;
            item.splash = !captioned && tool && w->owner == nullptr;
            item.dialog = captioned && !item.utility && w->owner != nullptr;
            bool layered = (w->exStyle & WS_EX_LAYERED) != 0;
            item.clickThrough = layered && (w->exStyle & WS_EX_TRANSPARENT) != 0;
            item.alpha = layered ? w->alpha : 255;
            if (Window* owner = FindWindow(w->owner))
                item.modal = (owner->style & WS_DISABLED) != 0;
            item.title = w->text;
            item.resizable = (w->style & WS_THICKFRAME) != 0;
            item.active = Focus().active == top;
            wanted.push_back(std::move(item));
        }
        return wanted;
    }

    // Brings the server in line with the core's top-levels.
    void Sync()
    {
        m_threadId = GetCurrentThreadId();
        std::vector<Wanted> wanted = ReadWanted();
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            for (auto it = m_mirrors.begin(); it != m_mirrors.end();)
            {
                bool alive = std::any_of(wanted.begin(), wanted.end(),
                                         [&](const Wanted& w) { return w.handle == it->first; });
                if (alive)
                {
                    ++it;
                    continue;
                }
                Forget(it->second);
                it = m_mirrors.erase(it);
            }
            for (const Wanted& want : wanted)
            {
                auto it = m_mirrors.find(want.handle);
                if (it == m_mirrors.end())
                {
                    if (!want.visible)
                        continue;
                    it = m_mirrors.emplace(want.handle, Create(want)).first;
                }
                Update(it->second, want);
            }
        }
        m_nativeChildren.Sync(m_display, [this](HWND top) { return MirrorWindowOf(top); });
    }

    Mirror Create(const Wanted& want)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = want.overrideRedirect ? True : False;
        attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                                ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
        attributes.background_pixmap = None;
        Mirror mirror;
        mirror.placed = want.client;
        mirror.xwindow =
            XCreateWindow(m_display, m_root, want.client.left, want.client.top,
                          unsigned(want.client.right - want.client.left),
                          unsigned(want.client.bottom - want.client.top), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWEventMask | CWBackPixmap, &attributes);
        XSetWMProtocols(m_display, mirror.xwindow, &m_atoms[eDeleteWindow], 1);
        // Without this a window manager may place the window where it likes. Static
        // gravity makes the position that of the client area, not of the frame the
        // manager adds, so a stored position does not drift by the frame at each
        // reopening.
        SetSizeHints(mirror.xwindow, want);
        Atom type = want.utility  ? m_atoms[eTypeUtility]
                    : want.splash ? m_atoms[eTypeSplash]
                    : want.dialog ? m_atoms[eTypeDialog]
                                  : m_atoms[eTypeNormal];
        XChangeProperty(m_display, mirror.xwindow, m_atoms[eWindowType], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
        if (want.borderless)
        {
            // flags: decorations given; decorations: none.
            long motif[5] = {2, 0, 0, 0, 0};
            XChangeProperty(m_display, mirror.xwindow, m_atoms[eMotifHints], m_atoms[eMotifHints], 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
        }
        if (want.owner != nullptr)
        {
            auto owner = m_mirrors.find(want.owner);
            if (owner != m_mirrors.end())
                XSetTransientForHint(m_display, mirror.xwindow, owner->second.xwindow);
        }
        XChangeProperty(m_display, mirror.xwindow, m_atoms[eNetName], m_atoms[eUtf8], 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(want.title.data()), int(want.title.size()));
        SetState(mirror, want);
        SetInputShape(mirror, want.clickThrough);
        SetOpacity(mirror, want.alpha);
        if (m_pointer != 0)
            XDefineCursor(m_display, mirror.xwindow, m_pointer);
        if (m_im != nullptr)
            m_ics[mirror.xwindow] = XCreateIC(m_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                              XNClientWindow, mirror.xwindow, nullptr);
        Visual* visual = DefaultVisual(m_display, m_screen);
        mirror.surface = cairo_xlib_surface_create(m_display, mirror.xwindow, visual,
                                                   int(want.client.right - want.client.left),
                                                   int(want.client.bottom - want.client.top));
        m_byXWindow[mirror.xwindow] = want.handle;
        return mirror;
    }

    void SetSizeHints(::Window xwindow, const Wanted& want)
    {
        XSizeHints hints{};
        hints.flags = PPosition | USPosition | PWinGravity;
        hints.x = want.client.left;
        hints.y = want.client.top;
        hints.win_gravity = StaticGravity;
        if (!want.resizable)
        {
            // A window without a sizing frame keeps its size under the window manager.
            hints.flags |= PMinSize | PMaxSize;
            hints.min_width = hints.max_width = int(want.client.right - want.client.left);
            hints.min_height = hints.max_height = int(want.client.bottom - want.client.top);
        }
        XSetWMNormalHints(m_display, xwindow, &hints);
    }

    // Gives the X input focus to the active window, but only once the server has it
    // viewable: focusing an unmapped window is an error and the focus would be lost.
    void FollowActivation(Mirror& mirror, const Wanted& want)
    {
        if (!want.active || !want.visible)
        {
            mirror.focusPending = false;
            mirror.focused = false;
            return;
        }
        if (mirror.focused)
            return;
        if (!mirror.viewable)
        {
            mirror.focusPending = true;
            return;
        }
        GiveFocus(mirror);
    }

    void GiveFocus(Mirror& mirror)
    {
        Detail::CX11ErrorTrap trap(m_display); // the window may go away meanwhile
        XSetInputFocus(m_display, mirror.xwindow, RevertToParent, CurrentTime);
        mirror.focusPending = false;
        mirror.focused = true;
    }

    void SetState(Mirror& mirror, const Wanted& want)
    {
        std::vector<Atom> state;
        if (want.above)
            state.push_back(m_atoms[eStateAbove]);
        if (want.modal)
            state.push_back(m_atoms[eStateModal]);
        XChangeProperty(m_display, mirror.xwindow, m_atoms[eState], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state.data()), int(state.size()));
        if (mirror.mapped)
        {
            // A window manager changes the state of a mapped window only when asked.
            for (auto [wantedOn, hadOn, atom] : {std::tuple{want.above, mirror.above, m_atoms[eStateAbove]},
                                                 std::tuple{want.modal, mirror.modal, m_atoms[eStateModal]}})
            {
                if (wantedOn == hadOn)
                    continue;
                XEvent message{};
                message.xclient.type = ClientMessage;
                message.xclient.window = mirror.xwindow;
                message.xclient.message_type = m_atoms[eState];
                message.xclient.format = 32;
                message.xclient.data.l[0] = wantedOn ? 1 : 0;
                message.xclient.data.l[1] = long(atom);
                message.xclient.data.l[3] = 1;
                XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                           &message);
            }
        }
        mirror.above = want.above;
        mirror.modal = want.modal;
    }

    // An empty input shape sends every click to what lies below; the default shape
    // (the whole window) takes them again.
    void SetInputShape(Mirror& mirror, bool clickThrough)
    {
        if (m_hasShape)
        {
            if (clickThrough)
                XShapeCombineRectangles(m_display, mirror.xwindow, ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                                        Unsorted);
            else
                XShapeCombineMask(m_display, mirror.xwindow, ShapeInput, 0, 0, None, ShapeSet);
        }
        mirror.clickThrough = clickThrough;
    }

    void SetOpacity(Mirror& mirror, BYTE alpha)
    {
        if (alpha == 255)
        {
            XDeleteProperty(m_display, mirror.xwindow, m_atoms[eOpacity]);
        }
        else
        {
            // 0xFFFFFFFF is opaque; the alpha scales it.
            unsigned long value = (0xFFFFFFFFul / 255ul) * alpha;
            XChangeProperty(m_display, mirror.xwindow, m_atoms[eOpacity], XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&value), 1);
        }
        mirror.alpha = alpha;
    }

    void Update(Mirror& mirror, const Wanted& want)
    {
        if (!SameRect(mirror.placed, want.client))
        {
            mirror.placed = want.client;
            int width = want.client.right - want.client.left;
            int height = want.client.bottom - want.client.top;
            if (!want.resizable)
                SetSizeHints(mirror.xwindow, want); // the fixed size moves with the window
            XMoveResizeWindow(m_display, mirror.xwindow, want.client.left, want.client.top, unsigned(width),
                              unsigned(height));
            cairo_xlib_surface_set_size(mirror.surface, width, height);
        }
        if (want.above != mirror.above || want.modal != mirror.modal)
            SetState(mirror, want);
        if (want.clickThrough != mirror.clickThrough)
            SetInputShape(mirror, want.clickThrough);
        if (want.alpha != mirror.alpha)
            SetOpacity(mirror, want.alpha);
        if (want.visible && !mirror.mapped)
        {
            XMapRaised(m_display, mirror.xwindow);
            mirror.mapped = true;
        }
        else if (!want.visible && mirror.mapped)
        {
            XUnmapWindow(m_display, mirror.xwindow);
            mirror.mapped = false;
            mirror.viewable = false;
        }
        FollowActivation(mirror, want);
    }

    void Forget(Mirror& mirror)
    {
        DetachSegment(mirror);
        cairo_surface_destroy(mirror.surface);
        auto ic = m_ics.find(mirror.xwindow);
        if (ic != m_ics.end())
        {
            if (ic->second != nullptr)
                XDestroyIC(ic->second);
            m_ics.erase(ic);
        }
        m_byXWindow.erase(mirror.xwindow);
        XDestroyWindow(m_display, mirror.xwindow);
    }

    // Shared images save a copy of every frame: the server reads the back buffer in
    // place. They need a server on this machine (a local socket), the pixel layout of
    // the back buffer (32-bit 0x00RRGGBB words in this machine's byte order) and a
    // segment the server agrees to attach.
    bool CanPutSharedImages()
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getsockname(ConnectionNumber(m_display), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            address.ss_family != AF_UNIX || XShmQueryExtension(m_display) == False)
            return false;
        Visual* visual = DefaultVisual(m_display, m_screen);
        const std::uint32_t probe = 1;
        const bool littleEndian = *reinterpret_cast<const unsigned char*>(&probe) == 1;
        if (DefaultDepth(m_display, m_screen) != 24 || visual->red_mask != 0xFF0000 ||
            visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
            ImageByteOrder(m_display) != (littleEndian ? LSBFirst : MSBFirst))
            return false;
        int count = 0;
        bool thirtyTwoBits = false;
        if (XPixmapFormatValues* formats = XListPixmapFormats(m_display, &count))
        {
            for (int i = 0; i < count; ++i)
                if (formats[i].depth == 24)
                    thirtyTwoBits = formats[i].bits_per_pixel == 32;
            XFree(formats);
        }
        if (!thirtyTwoBits)
            return false;
        WinGdi::CZeroedBytes trial;
        if (!trial.Reset(4096, true) || trial.SharedId() < 0)
            return false;
        XShmSegmentInfo segment{};
        segment.shmid = trial.SharedId();
        segment.shmaddr = reinterpret_cast<char*>(trial.Data());
        segment.readOnly = True;
        CX11ErrorTrap trap(m_display);
        if (XShmAttach(m_display, &segment) == False || trap.Failed())
            return false;
        XShmDetach(m_display, &segment);
        return !trap.Failed();
    }

    void DetachSegment(Mirror& mirror)
    {
        if (mirror.image == nullptr)
            return;
        XShmDetach(m_display, &mirror.segment);
        mirror.image->data = nullptr; // the back buffer's, not Xlib's to free
        XDestroyImage(mirror.image);
        mirror.image = nullptr;
        mirror.segment = XShmSegmentInfo{};
    }

    // Puts the dirty part of a back buffer in shared memory; false when the window's
    // buffer is not shared or the server did not take it (the caller then copies).
    bool PutShared(Mirror& mirror, const Window& w, const RECT& dirty)
    {
        if (!m_sharedPresent || w.backBuffer.SharedId() < 0)
            return false;
        auto* bits = reinterpret_cast<char*>(w.backBuffer.data());
        if (mirror.image == nullptr || mirror.segment.shmid != w.backBuffer.SharedId() ||
            mirror.segment.shmaddr != bits || mirror.image->width != w.bufferWidth ||
            mirror.image->height != w.bufferHeight)
        {
            DetachSegment(mirror);
            // The image keeps a pointer to the segment's record: it lives in the mirror.
            XShmSegmentInfo& segment = mirror.segment;
            segment.shmid = w.backBuffer.SharedId();
            segment.shmaddr = bits;
            segment.readOnly = True;
            XImage* image = XShmCreateImage(m_display, DefaultVisual(m_display, m_screen), 24, ZPixmap, bits,
                                            &segment, unsigned(w.bufferWidth), unsigned(w.bufferHeight));
            if (image != nullptr &&
                (image->bytes_per_line != w.bufferWidth * 4 || XShmAttach(m_display, &segment) == False))
            {
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
            }
            if (image == nullptr)
            {
                segment = XShmSegmentInfo{};
                return false;
            }
            mirror.image = image;
        }
        RECT r{std::max(dirty.left, LONG(0)), std::max(dirty.top, LONG(0)), std::min(dirty.right, LONG(w.bufferWidth)),
               std::min(dirty.bottom, LONG(w.bufferHeight))};
        if (r.right > r.left && r.bottom > r.top)
            XShmPutImage(m_display, mirror.xwindow, m_gc, mirror.image, int(r.left), int(r.top), int(r.left),
                         int(r.top), unsigned(r.right - r.left), unsigned(r.bottom - r.top), False);
        return true;
    }

    // Shows the dirty part of the back buffer in the window.
    void Draw(HWND topLevel, const RECT& dirty)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_mirrors.find(topLevel);
        if (it == m_mirrors.end() || !it->second.mapped)
            return;
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(topLevel);
        if (w == nullptr || w->backBuffer.empty())
            return;
        if (PutShared(it->second, *w, dirty))
            return;
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(w->backBuffer.data()), CAIRO_FORMAT_RGB24, w->bufferWidth,
            w->bufferHeight, w->bufferWidth * 4);
        cairo_t* cr = cairo_create(it->second.surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_rectangle(cr, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(it->second.surface);
        cairo_surface_destroy(source);
    }

    HWND HandleOf(::Window xwindow)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_byXWindow.find(xwindow);
        return it != m_byXWindow.end() ? it->second : nullptr;
    }

    void Handle(XEvent& event)
    {
        if (HandleX11ClipboardEvent(&event))
            return;
        HWND window = HandleOf(event.xany.window);
        if (window == nullptr)
        {
            // A native child shows what its own view drew: that view draws it again.
            if (event.type == Expose && OnGuiThread())
                if (HWND child = m_nativeChildren.ChildOf(event.xany.window))
                    InvalidateRect(child, nullptr, FALSE);
            return;
        }
        switch (event.type)
        {
        case MotionNotify:
            RouteMouseMove(POINT{event.xmotion.x_root, event.xmotion.y_root});
            break;
        case ButtonPress:
        case ButtonRelease:
            HandleButton(event.xbutton);
            break;
        case KeyPress:
        case KeyRelease:
            HandleKey(event.xkey);
            break;
        case ClientMessage:
            if (event.xclient.message_type == m_atoms[eProtocols] &&
                Atom(event.xclient.data.l[0]) == m_atoms[eDeleteWindow])
                RequestCloseFromUser(window);
            break;
        case Expose:
            Draw(window, RECT{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                              event.xexpose.y + event.xexpose.height});
            break;
        case ConfigureNotify:
            FollowWindowManager(window, event.xconfigure);
            break;
        case FocusIn:
            if (IsWindowEnabled(window) && !IsStaleFocusIn(window))
                SetActiveWindow(window);
            break;
        case FocusOut:
            FocusLeft(window, event.xfocus);
            break;
        case MapNotify:
            Mapped(window);
            break;
        case UnmapNotify:
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_mirrors.find(window);
            if (it != m_mirrors.end())
                it->second.viewable = false;
            break;
        }
        default:
            break;
        }
    }

    void HandleButton(const XButtonEvent& button)
    {
        RouteMouseMove(POINT{button.x_root, button.y_root});
        bool down = button.type == ButtonPress;
        switch (button.button)
        {
        case Button1:
            RouteButton(0, down);
            break;
        case Button2:
            RouteButton(2, down);
            break;
        case Button3:
            RouteButton(1, down);
            break;
        case Button4:
        case Button5:
            // The wheel: each notch is a press and a release; one is enough.
            if (down)
                RouteWheel(button.button == Button4 ? 120 : -120);
            break;
        case 8: // back
            RouteButton(3, down);
            break;
        case 9: // forward
            RouteButton(4, down);
            break;
        default:
            break;
        }
    }

    void HandleKey(XKeyEvent& key)
    {
        KeySym keySym = XLookupKeysym(&key, 0);
        int vk = VirtualKeyOfKeySym(keySym);
        if (vk != 0)
        {
            RouteKey(vk, key.type == KeyPress);
            return;
        }
        if (key.type != KeyPress)
        {
            // The press came as characters; its release still has to arrive, or a
            // gesture begun by the character (a knob's "+") would never end.
            RouteKey(ReleaseKeyOfCharacterKeySym(keySym), false);
            return;
        }
        char text[64];
        int length = 0;
        Status status = 0;
        auto ic = m_ics.find(key.window);
        if (ic != m_ics.end() && ic->second != nullptr)
            length = Xutf8LookupString(ic->second, &key, text, int(sizeof text), &keySym, &status);
        else
            length = XLookupString(&key, text, int(sizeof text), &keySym, nullptr);
        if (length <= 0 ||
            (ic != m_ics.end() && ic->second != nullptr && status != XLookupChars && status != XLookupBoth))
            return;
        for (char32_t c : DecodeUtf8(std::string(text, size_t(length))))
            RouteCharacter(c);
    }

    static std::vector<char32_t> DecodeUtf8(const std::string& text)
    {
        std::vector<char32_t> out;
        for (size_t i = 0; i < text.size();)
        {
            unsigned char lead = static_cast<unsigned char>(text[i]);
            int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
            if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0))
                break;
            char32_t c = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
            for (int k = 1; k <= extra; ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
            out.push_back(c);
            i += size_t(extra) + 1;
        }
        return out;
    }

    // A FocusIn that our own earlier focus request caused may arrive after the core
    // has activated another of our windows, whose focus is asked for (or given)
    // already: it must not take the activation back. Focus that another client (a
    // window manager, a test's own connection) moved to this window is still there
    // when the server is asked, and that FocusIn is no stale one.
    bool IsStaleFocusIn(HWND window)
    {
        HWND active = GetActiveWindow();
        if (active == nullptr || active == window)
            return false;
        ::Window xwindow = 0;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_mirrors.find(active);
            if (it == m_mirrors.end() || !(it->second.focusPending || it->second.focused))
                return false;
            if (it->second.focusPending)
                return true;
            auto own = m_mirrors.find(window);
            if (own != m_mirrors.end())
                xwindow = own->second.xwindow;
        }
        ::Window now = 0;
        int revert = 0;
        XGetInputFocus(m_display, &now, &revert);
        return xwindow == 0 || now != xwindow;
    }

    void Mapped(HWND window)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_mirrors.find(window);
        if (it == m_mirrors.end())
            return;
        it->second.viewable = true;
        if (it->second.focusPending && it->second.mapped)
            GiveFocus(it->second);
    }

    // The X focus left a top-level. When it went to a window that is not ours (another
    // program, the desktop), the focused child loses its focus (WM_KILLFOCUS) and the
    // window stops being the active one (WM_ACTIVATE off), as when another window is
    // clicked. Focus moving between our own windows arrives as their FocusIn instead;
    // grabs (menus, drags) and moves inside the window change nothing.
    void FocusLeft(HWND window, const XFocusChangeEvent& change)
    {
        if (change.mode == NotifyGrab || change.mode == NotifyUngrab || change.detail == NotifyInferior ||
            change.detail == NotifyPointer)
            return;
        ::Window now = 0;
        int revert = 0;
        XGetInputFocus(m_display, &now, &revert);
        if (now != 0 && now != PointerRoot && HandleOf(now) != nullptr)
            return;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_mirrors.find(window);
            if (it != m_mirrors.end())
                it->second.focused = false;
        }
        HWND focus = GetFocus();
        if (focus != nullptr && (focus == window || IsChild(window, focus)))
            SetFocus(nullptr);
        if (GetActiveWindow() == window)
            SetActiveWindow(nullptr);
    }

    static void RequestCloseFromUser(HWND window)
    {
        {
            LayerGuard layer(LayerLock());
            Window* w = FindWindow(window);
            if (w == nullptr || (w->cls != nullptr && (w->cls->style & CS_NOCLOSE) != 0))
                return;
        }
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    void FollowWindowManager(HWND window, const XConfigureEvent& configure)
    {
        // Synthetic events carry root coordinates; real ones are relative to the
        // parent, which is the manager's frame once the window is reparented: the
        // client's origin is then asked of the server in root coordinates.
        int x = configure.x;
        int y = configure.y;
        if (!configure.send_event)
        {
            ::Window child = 0;
            if (!XTranslateCoordinates(m_display, configure.window, m_root, 0, 0, &x, &y, &child))
                return;
        }
        RECT now{};
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_mirrors.find(window);
            if (it == m_mirrors.end())
                return;
            now = RECT{x, y, x + configure.width, y + configure.height};
            if (SameRect(now, it->second.placed))
                return;
            it->second.placed = now;
            cairo_xlib_surface_set_size(it->second.surface, configure.width, configure.height);
        }
        // The core's rectangle includes the non-client part: move by the client's shift
        // and grow by the client's growth.
        RECT outer{};
        GetWindowRect(window, &outer);
        RECT client{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        int dx = now.left - origin.x;
        int dy = now.top - origin.y;
        int dw = (now.right - now.left) - client.right;
        int dh = (now.bottom - now.top) - client.bottom;
        if (dx != 0 || dy != 0 || dw != 0 || dh != 0)
            SetWindowPos(window, nullptr, outer.left + dx, outer.top + dy, outer.right - outer.left + dw,
                         outer.bottom - outer.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
    }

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
    CX11NativeChildren m_nativeChildren; // GUI thread only
};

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
    if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING,
                           &type, &format, &count, &after, &data) != Success ||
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
    return g_x11 != nullptr && window != nullptr && IsWindow(window) ? g_x11->NativeChildOf(window, visual) : 0;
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
