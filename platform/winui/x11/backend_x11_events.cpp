// The X11 backend's handling of X events: pointer, keys and text to the input router,
// focus and mapping to the core's activation, the window manager's moves and sizes to
// the core's geometry, the close box to SC_CLOSE.

#include "platform/winui/exchange/clipboard_internal.h"

// Xlib's macros (None, Bool, InputFocus ...) would break the layer's headers above.
#include "platform/winui/x11/backend_x11_internal.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

#include <array>
#include <map>

namespace Orvel::WinUi
{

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
        {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},      {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E},
        {XK_KP_Divide, 0x6F},   {XK_semicolon, 0xBA},   {XK_equal, 0xBB},       {XK_plus, 0xBB},
        {XK_comma, 0xBC},       {XK_minus, 0xBD},       {XK_period, 0xBE},      {XK_slash, 0xBF},
        {XK_grave, 0xC0},       {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC},   {XK_bracketright, 0xDD},
        {XK_apostrophe, 0xDE},
    };
    auto it = keys.find(keySym);
    return it != keys.end() ? it->second : kUnnamedKeyRelease;
}

namespace Detail
{

void CX11Backend::Handle(XEvent& event)
{
    if (HandleX11ClipboardEvent(&event))
        return;
    if (event.type == KeymapNotify)
    {
        // Comes after each FocusIn: the keys held as the window gets the keyboard.
        FollowKeymap(event.xkeymap);
        return;
    }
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
    {
        // A click on a window keeps the windows it owns above it, with or without a
        // window manager.
        std::lock_guard<std::mutex> guard(m_mutex);
        RaiseOwned(window);
    }
        HandleButton(event.xbutton);
        break;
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
    {
        int strip = 0;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_mirrors.find(window);
            if (it != m_mirrors.end())
                strip = it->second.strip;
        }
        Draw(window, RECT{event.xexpose.x, event.xexpose.y - strip, event.xexpose.x + event.xexpose.width,
                          event.xexpose.y - strip + event.xexpose.height});
        break;
    }
    case ConfigureNotify:
        FollowWindowManager(window, event.xconfigure);
        break;
    case FocusIn:
        // A keyboard grab (ours, for a menu over another program's window) gives the
        // grab window a FocusIn that moves no focus.
        if (event.xfocus.mode != NotifyGrab && IsWindowEnabled(window) && !IsStaleFocusIn(window))
            FocusArrived(window);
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

void CX11Backend::HandleButton(const XButtonEvent& button)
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

void CX11Backend::HandleKey(XKeyEvent& key)
{
    // With detectable auto-repeat the server repeats a held key as presses alone; a press
    // another client sent says nothing about the server's keyboard.
    bool repeat = false;
    if (!key.send_event)
    {
        repeat = key.type == KeyPress && m_keysDown[key.keycode];
        m_keysDown[key.keycode] = key.type == KeyPress;
    }
    KeySym keySym = XLookupKeysym(&key, 0);
    int vk = VirtualKeyOfKeySym(keySym);
    if (vk != 0)
    {
        if (repeat)
            RouteKeyRepeat(vk);
        else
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

// The server's keymap, which follows FocusIn: a key whose release went to a window that
// is gone (an automation tool types the press and sends the release to the window the
// press closed) or to another program's would count as held for ever, and a key
// pressed in another program's window as up.
void CX11Backend::FollowKeymap(const XKeymapEvent& keymap)
{
    std::array<bool, 256> held{};
    for (int code = 8; code < 256; ++code)
    {
        m_keysDown[std::size_t(code)] = (keymap.key_vector[code / 8] & (1 << (code % 8))) != 0;
        if (!m_keysDown[std::size_t(code)])
            continue;
        const int vk = VirtualKeyOfKeySym(XkbKeycodeToKeysym(m_display, KeyCode(code), 0, 0));
        if (vk != 0)
            held[std::size_t(vk)] = true;
    }
    RouteHeldKeys(held);
}

std::vector<char32_t> CX11Backend::DecodeUtf8(const std::string& text)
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
bool CX11Backend::IsStaleFocusIn(HWND window)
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

// The server gave a top-level the keyboard (a window manager, another program, a request
// of ours): it becomes the active window, and it has the X focus already. Asking for it
// again would be a request of its own sent at the next pump, which may come long after
// (a thread sleeps until its next event): by then the desktop may have given the
// keyboard to another program, and a focus request made then would take it back (the
// program that got it loses its open menu at once).
void CX11Backend::FocusArrived(HWND window)
{
    SetActiveWindow(window);
    if (GetActiveWindow() != window)
        return; // its activation moved on to another window
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_mirrors.find(window);
    if (it == m_mirrors.end())
        return;
    it->second.focused = true;
    it->second.focusPending = false;
}

void CX11Backend::Mapped(HWND window)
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
void CX11Backend::FocusLeft(HWND window, const XFocusChangeEvent& change)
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
    // A menu or a drop-down list open in this program closes: with no grab of ours (one
    // the server refused) this is how a click on another program's window reaches it.
    RouteKeyboardToOtherProgram();
}

// A menu or a drop-down list that holds the capture asked for the desktop's pointer and
// keyboard (SetGrabsWhileCapturing): the pointer is grabbed for its X window with owner
// events, so that presses over the program's own windows arrive as before and the rest
// (another program's window, the root window) is reported to the popup, outside its
// rectangle, and closes it. The keyboard is grabbed too when another program has it as
// the popup opens, so that Escape reaches the popup; while one of ours has it, its keys
// come here anyway (and other clients go on seeing them), and should the keyboard move
// to another program the popup closes (FocusLeft). The grab follows the core at each
// pump: it ends once the capture has, before the next message is handled (the menu's
// choice among them). A grab another client holds refuses ours: it is asked again at
// the next pump, and meanwhile the popup closes when the keyboard goes to another
// program.
void CX11Backend::FollowDesktopGrab()
{
    HWND holder = nullptr;
    {
        LayerGuard layer(LayerLock());
        holder = DesktopGrabHolder();
        if (holder != nullptr && FindOwnWindow(holder) == nullptr)
            holder = nullptr;
    }
    ::Window xwindow = 0;
    if (holder != nullptr)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_mirrors.find(holder);
        if (it != m_mirrors.end() && it->second.mapped)
            xwindow = it->second.xwindow;
    }
    if (xwindow != m_grabWindow)
        ReleaseDesktopGrab();
    if (xwindow == 0 || (m_pointerGrabbed && (m_keyboardGrabbed || !m_keyboardWanted)))
        return;
    if (m_grabWindow == 0)
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        m_keyboardWanted = focus == 0 || focus == PointerRoot || HandleOf(focus) == nullptr;
    }
    m_grabWindow = xwindow;
    if (!m_pointerGrabbed)
        m_pointerGrabbed = XGrabPointer(m_display, xwindow, True,
                                        ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                        GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    if (m_keyboardWanted && !m_keyboardGrabbed)
        m_keyboardGrabbed =
            XGrabKeyboard(m_display, xwindow, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

void CX11Backend::ReleaseDesktopGrab()
{
    if (m_pointerGrabbed)
        XUngrabPointer(m_display, CurrentTime);
    if (m_keyboardGrabbed)
        XUngrabKeyboard(m_display, CurrentTime);
    if (m_pointerGrabbed || m_keyboardGrabbed)
        XFlush(m_display);
    m_grabWindow = 0;
    m_pointerGrabbed = false;
    m_keyboardGrabbed = false;
    m_keyboardWanted = false;
}

void CX11Backend::RequestCloseFromUser(HWND window)
{
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr || (w->cls != nullptr && (w->cls->style & CS_NOCLOSE) != 0))
            return;
    }
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CX11Backend::FollowWindowManager(HWND window, const XConfigureEvent& configure)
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
        if (it == m_mirrors.end() || it->second.embedded)
            return;
        RECT placed{x, y, x + configure.width, y + configure.height};
        if (SameRect(placed, it->second.placed))
            return;
        it->second.placed = placed;
        cairo_xlib_surface_set_size(it->second.surface, configure.width, configure.height);
        // The client area lies below the menu strip.
        now = RECT{x, y + it->second.strip, x + configure.width, y + configure.height};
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

} // namespace Detail

} // namespace Orvel::WinUi
