// The X11 backend's mirrors of the core's top-levels: each shown top-level of the GUI
// thread becomes an X window with the hints and properties its styles ask for (type,
// decorations, state, input shape, opacity, size hints, owner), and follows the core's
// geometry, visibility and activation.

#include "platform/winui/x11/x11_errors.h"

// Xlib's macros (None, Bool, InputFocus ...) would break the layer's headers above.
#include "platform/winui/x11/backend_x11_internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <tuple>

namespace Orvel::WinUi::Detail
{

std::vector<CX11Backend::Wanted> CX11Backend::ReadWanted()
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
void CX11Backend::Sync()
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

CX11Backend::Mirror CX11Backend::Create(const Wanted& want)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = want.overrideRedirect ? True : False;
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
    attributes.background_pixmap = None;
    Mirror mirror;
    mirror.placed = want.client;
    mirror.xwindow = XCreateWindow(
        m_display, m_root, want.client.left, want.client.top, unsigned(want.client.right - want.client.left),
        unsigned(want.client.bottom - want.client.top), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWEventMask | CWBackPixmap, &attributes);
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

void CX11Backend::SetSizeHints(::Window xwindow, const Wanted& want)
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
void CX11Backend::FollowActivation(Mirror& mirror, const Wanted& want)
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

void CX11Backend::GiveFocus(Mirror& mirror)
{
    Detail::CX11ErrorTrap trap(m_display); // the window may go away meanwhile
    XSetInputFocus(m_display, mirror.xwindow, RevertToParent, CurrentTime);
    mirror.focusPending = false;
    mirror.focused = true;
}

void CX11Backend::SetState(Mirror& mirror, const Wanted& want)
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
            XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
        }
    }
    mirror.above = want.above;
    mirror.modal = want.modal;
}

// An empty input shape sends every click to what lies below; the default shape
// (the whole window) takes them again.
void CX11Backend::SetInputShape(Mirror& mirror, bool clickThrough)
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

void CX11Backend::SetOpacity(Mirror& mirror, BYTE alpha)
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

void CX11Backend::Update(Mirror& mirror, const Wanted& want)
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

void CX11Backend::Forget(Mirror& mirror)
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

unsigned long CX11Backend::WindowOf(HWND topLevel)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_mirrors.find(topLevel);
    return it != m_mirrors.end() && it->second.mapped ? it->second.xwindow : 0;
}

::Window CX11Backend::MirrorWindowOf(HWND topLevel)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_mirrors.find(topLevel);
    return it != m_mirrors.end() ? it->second.xwindow : 0;
}

HWND CX11Backend::HandleOf(::Window xwindow)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_byXWindow.find(xwindow);
    return it != m_byXWindow.end() ? it->second : nullptr;
}

} // namespace Orvel::WinUi::Detail
