// The X11 backend's mirrors of the core's top-levels: each shown top-level of the GUI
// thread becomes an X window with the hints and properties its styles ask for (type,
// decorations, state, input shape, opacity, size hints, owner), and follows the core's
// geometry, visibility and activation.

#include "platform/winui/windows/menus_internal.h"
#include "platform/winui/windows/window_internal.h"
#include "platform/winui/x11/x11_errors.h"

// Xlib's macros (None, Bool, InputFocus ...) would break the layer's headers above.
#include "platform/winui/x11/backend_x11_internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <cairo-xlib.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <tuple>

namespace Orvel::WinUi::Detail
{

// The name a desktop shows for a top-level: its title; a menu level or a drop-down list
// has the program's name with what it is (a menu level's window text, "#OrvelMenu:1",
// is the process's own handle on it).
std::string CX11Backend::DesktopName(const Window& w, EPopupKind kind)
{
    switch (kind)
    {
    case EPopupKind::Menu:
        return ProgramTitle() + " menu";
    case EPopupKind::DropDown:
        return ProgramTitle() + " list";
    case EPopupKind::Plain:
        break;
    }
    return w.text;
}

// Runs before every message the GUI thread fetches: it fills the backend's own list,
// whose storage stays from one fetch to the next.
void CX11Backend::ReadWanted(std::vector<Wanted>& wanted)
{
    wanted.clear();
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
        item.strip = ClientOffsetInWindow(*w).y;
        item.client = RECT{origin.x, origin.y - item.strip, origin.x + std::max(int(clientSize.right), 1),
                           origin.y + std::max(int(clientSize.bottom), 1)};
        item.visible = !w->destroying && (w->style & WS_VISIBLE) != 0;
        item.above = (w->exStyle & WS_EX_TOPMOST) != 0;
        bool captioned = (w->style & WS_CAPTION) == WS_CAPTION;
        item.owner = w->owner;
        if (w->owner != nullptr && MenuBarOf(w->owner) == top)
            item.barOf = w->owner;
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
        item.popupKind = item.overrideRedirect ? w->popupKind : EPopupKind::Plain;
        item.title = DesktopName(*w, item.popupKind);
        item.resizable = (w->style & WS_THICKFRAME) != 0;
        item.active = Focus().active == top;
        wanted.push_back(std::move(item));
    }
    // A menu bar lies in its owner's X window, at its place there; it shows while
    // both are shown.
    for (Wanted& item : wanted)
    {
        if (item.barOf == nullptr)
            continue;
        auto owner = std::find_if(wanted.begin(), wanted.end(),
                                  [&](const Wanted& other) { return other.handle == item.barOf; });
        if (owner == wanted.end())
        {
            item.barOf = nullptr;
            item.visible = false;
            continue;
        }
        const LONG dx = owner->client.left;
        const LONG dy = owner->client.top;
        item.client = RECT{item.client.left - dx, item.client.top - dy, item.client.right - dx,
                           item.client.bottom - dy};
        item.visible = item.visible && owner->visible;
    }
}

// Brings the server in line with the core's top-levels.
void CX11Backend::Sync()
{
    m_threadId = GetCurrentThreadId();
    // Taken out while in use, so that a Sync reached from inside this one (none is
    // known) would only fill a list of its own.
    std::vector<Wanted> wanted;
    wanted.swap(m_wanted);
    ReadWanted(wanted);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Menu bars first: their X windows go with their owners'.
        for (bool embedded : {true, false})
            for (auto it = m_mirrors.begin(); it != m_mirrors.end();)
            {
                auto want = std::find_if(wanted.begin(), wanted.end(),
                                         [&](const Wanted& w) { return w.handle == it->first; });
                bool alive = want != wanted.end() && (want->barOf != nullptr) == it->second.embedded;
                if (alive || it->second.embedded != embedded)
                {
                    ++it;
                    continue;
                }
                Forget(it->second);
                it = m_mirrors.erase(it);
            }
        // Back to front, so that windows mapped in one pass stack as the core has them;
        // menu bars after the windows that hold them.
        std::vector<HWND> mapped;
        for (bool embedded : {false, true})
            for (auto want = wanted.rbegin(); want != wanted.rend(); ++want)
            {
                if ((want->barOf != nullptr) != embedded)
                    continue;
                auto it = m_mirrors.find(want->handle);
                if (it == m_mirrors.end())
                {
                    if (!want->visible)
                        continue;
                    if (embedded && m_mirrors.find(want->barOf) == m_mirrors.end())
                        continue;
                    it = m_mirrors.emplace(want->handle, Create(*want)).first;
                }
                it->second.order = int(std::distance(want, wanted.rend()));
                const bool wasMapped = it->second.mapped;
                Update(it->second, *want);
                if (!wasMapped && it->second.mapped && !embedded)
                    mapped.push_back(want->handle);
            }
        for (HWND handle : mapped)
            RaiseOwned(handle);
    }
    m_nativeChildren.Sync(m_display, [this](HWND top) { return MirrorWindowOf(top); });
    m_wanted.swap(wanted);
}

void CX11Backend::RaiseOwned(HWND owner)
{
    std::vector<std::pair<int, HWND>> owned;
    for (const auto& [handle, mirror] : m_mirrors)
        if (mirror.owner == owner && mirror.mapped && !mirror.embedded && handle != owner)
            owned.emplace_back(mirror.order, handle);
    // Orders count from the front: the largest is the farthest back.
    std::sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [order, handle] : owned)
    {
        XRaiseWindow(m_display, m_mirrors[handle].xwindow);
        RaiseOwned(handle);
    }
}

CX11Backend::Mirror CX11Backend::Create(const Wanted& want)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = want.overrideRedirect ? True : False;
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                            KeymapStateMask;
    attributes.background_pixmap = None;
    Mirror mirror;
    mirror.placed = want.client;
    mirror.strip = want.strip;
    mirror.owner = want.owner;
    mirror.embedded = want.barOf != nullptr;
    ::Window parent = mirror.embedded ? m_mirrors[want.barOf].xwindow : m_root;
    mirror.xwindow = XCreateWindow(
        m_display, parent, want.client.left, want.client.top, unsigned(want.client.right - want.client.left),
        unsigned(want.client.bottom - want.client.top), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWEventMask | CWBackPixmap, &attributes);
    Visual* visual = DefaultVisual(m_display, m_screen);
    mirror.surface = cairo_xlib_surface_create(m_display, mirror.xwindow, visual,
                                               int(want.client.right - want.client.left),
                                               int(want.client.bottom - want.client.top));
    m_byXWindow[mirror.xwindow] = want.handle;
    if (m_pointer != 0)
        XDefineCursor(m_display, mirror.xwindow, m_pointer);
    if (mirror.embedded)
        return mirror; // a part of its owner's window: no window manager sees it
    XSetWMProtocols(m_display, mirror.xwindow, &m_atoms[eDeleteWindow], 1);
    SetIdentity(mirror.xwindow);
    // Without this a window manager may place the window where it likes. Static
    // gravity makes the position that of the client area, not of the frame the
    // manager adds, so a stored position does not drift by the frame at each
    // reopening.
    SetSizeHints(mirror.xwindow, want);
    Atom type = want.utility                             ? m_atoms[eTypeUtility]
                : want.splash                            ? m_atoms[eTypeSplash]
                : want.dialog                            ? m_atoms[eTypeDialog]
                : want.popupKind == EPopupKind::Menu     ? m_atoms[eTypePopupMenu]
                : want.popupKind == EPopupKind::DropDown ? m_atoms[eTypeDropDownMenu]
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
    else if (want.dialog)
    {
        // A dialog moves and closes, and resizes only with a sizing frame: no minimise,
        // no maximise. Managers that read the Motif hints leave those buttons out; the
        // others go by the type, the owner and the fixed size.
        // flags: functions and decorations given; functions: move, close (resize);
        // decorations: border, title, menu (resize handles).
        const long resizable = want.resizable ? 1 : 0;
        long motif[5] = {1 | 2, 4 | 32 | 2 * resizable, 2 | 8 | 16 | 4 * resizable, 0, 0};
        XChangeProperty(m_display, mirror.xwindow, m_atoms[eMotifHints], m_atoms[eMotifHints], 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    }
    SetOwner(mirror, want);
    SetTitle(mirror, want.title);
    SetState(mirror, want);
    SetInputShape(mirror, want.clickThrough);
    SetOpacity(mirror, want.alpha);
    if (m_im != nullptr)
        m_ics[mirror.xwindow] = XCreateIC(m_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                          XNClientWindow, mirror.xwindow, nullptr);
    return mirror;
}

// What a desktop reads to group, name and own a program's windows: WM_CLASS from the
// program's file name ("gritbox" / "Gritbox"), the machine and the process.
void CX11Backend::SetIdentity(::Window xwindow)
{
    static const std::pair<std::string, std::string> names = []
    {
        const std::string name = ProgramTitle().empty() ? "orvel" : ProgramTitle();
        std::string instance = name;
        std::transform(instance.begin(), instance.end(), instance.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        std::string cls = name;
        cls[0] = char(std::toupper(static_cast<unsigned char>(cls[0])));
        return std::pair{instance, cls};
    }();
    XClassHint hint;
    hint.res_name = const_cast<char*>(names.first.c_str());
    hint.res_class = const_cast<char*>(names.second.c_str());
    XSetClassHint(m_display, xwindow, &hint);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0')
    {
        char* list[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(list, 1, &machine) != 0)
        {
            XSetWMClientMachine(m_display, xwindow, &machine);
            XFree(machine.value);
        }
    }
    unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(m_display, xwindow, m_atoms[eNetPid], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
}

// The title as UTF-8 for the window managers that read it so, and in WM_NAME as
// Latin-1 text where it fits, else as UTF-8 text (which the managers that read
// WM_NAME take; compound text would need the process's locale).
void CX11Backend::SetTitle(Mirror& mirror, const std::string& title)
{
    for (EAtom name : {eNetName, eNetIconName})
        XChangeProperty(m_display, mirror.xwindow, m_atoms[name], m_atoms[eUtf8], 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    std::string latin1;
    bool fits = true;
    for (char32_t c : DecodeUtf8(title))
    {
        fits = fits && c < 0x100;
        latin1.push_back(char(c));
    }
    XTextProperty text{};
    const std::string& bytes = fits ? latin1 : title;
    text.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    text.encoding = fits ? XA_STRING : m_atoms[eUtf8];
    text.format = 8;
    text.nitems = bytes.size();
    XSetWMName(m_display, mirror.xwindow, &text);
    XSetWMIconName(m_display, mirror.xwindow, &text);
    mirror.title = title;
}

// WM_TRANSIENT_FOR names the owner's X window, once the owner has one.
void CX11Backend::SetOwner(Mirror& mirror, const Wanted& want)
{
    ::Window owner = 0;
    if (want.owner != nullptr)
    {
        auto it = m_mirrors.find(want.owner);
        if (it != m_mirrors.end() && !it->second.embedded)
            owner = it->second.xwindow;
    }
    if (owner == mirror.transientFor)
        return;
    if (owner != 0)
        XSetTransientForHint(m_display, mirror.xwindow, owner);
    else
        XDeleteProperty(m_display, mirror.xwindow, XA_WM_TRANSIENT_FOR);
    mirror.transientFor = owner;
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
    mirror.owner = want.owner;
    if (!SameRect(mirror.placed, want.client))
    {
        mirror.placed = want.client;
        int width = want.client.right - want.client.left;
        int height = want.client.bottom - want.client.top;
        if (!want.resizable && !mirror.embedded)
            SetSizeHints(mirror.xwindow, want); // the fixed size moves with the window
        XMoveResizeWindow(m_display, mirror.xwindow, want.client.left, want.client.top, unsigned(width),
                          unsigned(height));
        cairo_xlib_surface_set_size(mirror.surface, width, height);
    }
    if (want.strip != mirror.strip)
    {
        // The back buffer moved inside the window: show it all again at its new place.
        mirror.strip = want.strip;
        XClearArea(m_display, mirror.xwindow, 0, 0, 0, 0, True);
    }
    if (!mirror.embedded)
    {
        if (want.above != mirror.above || want.modal != mirror.modal)
            SetState(mirror, want);
        if (want.title != mirror.title)
            SetTitle(mirror, want.title);
        SetOwner(mirror, want);
    }
    if (want.clickThrough != mirror.clickThrough)
        SetInputShape(mirror, want.clickThrough);
    if (want.alpha != mirror.alpha && !mirror.embedded)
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
