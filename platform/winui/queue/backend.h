#pragma once

// What a display backend does for the layer's core: it delivers raw events (through
// the router functions of testing.h's input section, on the thread that pumps it) and
// presents pixels of top-level back buffers. Everything else (windows, queues,
// painting, input routing) is the core's.

#include "platform/winui/api/winui.h"

#include <array>
#include <string>
#include <vector>

namespace Orvel::WinUi
{

class IDisplayBackend
{
public:
    // A descriptor the waiting GUI thread polls beside its queue's eventfd, -1 for none.
    virtual int GetPollFd() = 0;
    // Reads what the descriptor has and hands it to the router; called by the thread
    // that waits in GetMessage, before each message it takes. `woken`: the thread has
    // just come back from waiting on the descriptor, so it should be read now; a busy
    // thread's other calls may leave the read for a little later.
    virtual void DispatchPending(bool woken) = 0;
    // True when events wait to be handed on, whether still on the descriptor or
    // already read from it (a round trip to the server reads everything sent before
    // its reply, and the descriptor then no longer shows it): the thread about to wait
    // asks first. Never blocks.
    virtual bool HasEventsWaiting() = 0;
    // A top-level's back buffer changed inside `dirty` (client coordinates).
    virtual void Present(HWND topLevel, const RECT& dirty) = 0;
    // True when back buffers in shared memory save the backend a copy of each frame
    // (the server reads them in place). Constant for the backend's life.
    virtual bool PresentsFromSharedMemory() = 0;
    // Screen size in pixels.
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    // The area all monitors cover together (the virtual screen), in screen pixels; the
    // one screen unless the backend knows better.
    virtual RECT GetVirtualScreen() { return RECT{0, 0, GetScreenWidth(), GetScreenHeight()}; }
    // Each monitor's area, in screen pixels; the virtual screen as one monitor unless
    // the backend knows better. Never empty.
    virtual std::vector<RECT> GetMonitors() { return {GetVirtualScreen()}; }
    // The part of the virtual screen the desktop leaves to windows (without its panels
    // and docks); the virtual screen unless the backend knows better.
    virtual RECT GetWorkArea() { return GetVirtualScreen(); }
    // The pointer's image became `cursor` (SetCursor; null hides it). Called on the
    // thread that set it, outside the layer lock.
    virtual void SetPointerImage(HCURSOR cursor) = 0;
    // True when a test drives the input (message boxes then wait for it); false for a
    // headless run, where boxes answer their default at once.
    virtual bool HasTestDriver() = 0;
    // True when a window manager frames top-levels, showing their titles; without one a
    // message box shows its own. Asked anew at each call (a manager may start or quit).
    // The memory backend's screen is no one's desktop: it answers true, so that its
    // boxes lay out as under a manager.
    virtual bool FramesTopLevels() { return true; }
    virtual ~IDisplayBackend() = default;
};

// The backend in use; the memory backend when none was installed.
IDisplayBackend& GetDisplayBackend();
// Installs a backend (not owned; it must live until the process ends). Null returns
// to the memory backend.
void SetDisplayBackend(IDisplayBackend* backend);

// Opens the display named by DISPLAY on the calling thread, which becomes the only
// thread that talks to the X server, and makes the X11 backend current. Top-levels of
// that thread become X windows when shown; windows of other threads stay in memory.
// False, with one line saying why in `error`, when no display opens.
bool UseX11Backend(std::string* error);
// The desktop's text scale as the X server holds it now: its "Xft.dpi" resource (the
// root window's RESOURCE_MANAGER) over 96, else 1.0; 1.0 without the X11 backend.
// UseX11Backend gives it to SetTextScaleFactor once. GUI thread.
double ReadX11TextScale();
// The X window that shows a top-level, 0 while it has none (hidden, another thread's,
// or not the X11 backend).
unsigned long X11WindowOf(HWND topLevel);
// The X window of the native child of a layer window (a child window whose
// view draws with its own X connection: OpenGL views, hosted plug-in editors),
// made on the first call: a subwindow of the top-level's X window at the
// layer window's client rectangle that follows its moves, sizes and
// visibility and lies above its virtual siblings; it goes with the layer
// window. 0 without the X11 backend, off the GUI thread, or while the
// top-level has no X window. GUI thread.
// `visualId` (0: the parent's) is the X visual the child is made with, as GLX
// wants a window of the visual of its chosen frame-buffer configuration; with
// it, `colormap` is the child's colormap (0: the layer makes and frees one). The
// visual of the first call stays for the window's life. The child has no
// background and is never painted over by the layer; when the server exposes it,
// the layer window is invalidated so that its view draws it again. Each call also
// brings every native child in line with its layer window, so a view that is
// about to draw finds its child at the window's current place and size.
unsigned long GetNativeChildWindow(HWND window, unsigned long visualId = 0, unsigned long colormap = 0);
// Gives the layer window that client size (its native child follows at once).
void ResizeNativeChildWindow(HWND window, int width, int height);
// The layer's virtual key for an X KeySym, 0 for keys the layer does not name.
int VirtualKeyOfKeySym(unsigned long keySym);
// A key that has no virtual key presses as characters only; its release goes out as a
// key release with this code: the usual code of that key on a Windows keyboard (keypad
// operators, punctuation), else kUnnamedKeyRelease.
constexpr int kUnnamedKeyRelease = 0xFF;
int ReleaseKeyOfCharacterKeySym(unsigned long keySym);

// The input router: backends hand raw events here, from the thread that pumps them.
// Screen pixels; buttons 0 left, 1 right, 2 middle, 3 and 4 the extra buttons (X
// buttons 8 and 9); wheel deltas of 120 per notch.
void RouteMouseMove(POINT screen);
void RouteButton(int button, bool down);
void RouteWheel(int delta);
// A press, or a release; a press of a key that is down already comes with the repeat
// bit (as after a release that went elsewhere).
void RouteKey(int virtualKey, bool down);
// The keyboard's auto-repeat of a held key: it reaches only the top-level that took the
// key's press, and no window when no window of ours took it.
void RouteKeyRepeat(int virtualKey);
// The keys the backend finds held, by virtual key, as a window of ours gets the
// keyboard: the key state follows it (a release that went to a window that is gone, a
// press another program's window took). Posts nothing.
void RouteHeldKeys(const std::array<bool, 256>& held);
// Text from an input method: one whole code point.
void RouteCharacter(char32_t character);
// The keyboard went to a window that is not ours (another program's, the desktop's):
// the window that holds the mouse capture gets WM_CANCELMODE, so an open menu or
// drop-down list closes, as a press outside it would close it. Any thread.
void RouteKeyboardToOtherProgram();

} // namespace Orvel::WinUi
