#pragma once

// The memory backend's test API. Input functions may be called from any thread
// (also a helper thread that drives a modal loop on the GUI thread); they route the
// event through the layer's input router exactly as a backend would.

#include "platform/winui/api/winui.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvel::WinUi::Testing
{

// Makes the memory backend current, with a screen of that size.
void UseMemoryBackend(int screenWidth = 1920, int screenHeight = 1080);
// The memory backend's work area (screen pixels); an empty rectangle, as
// UseMemoryBackend sets, is the whole screen.
void SetWorkArea(const RECT& area);
// With a driver attached, message boxes wait for injected input; without one (a
// headless run) they answer their default at once.
void AttachTestDriver(bool attached);

// Input. Buttons: 0 left, 1 right, 2 middle, 3 and 4 the extra buttons (WM_XBUTTON*).
// Positions are screen pixels.
void MoveMouse(int x, int y);
void PressButton(int button);
void ReleaseButton(int button);
void Wheel(int notches);
void KeyDown(int virtualKey);
void KeyUp(int virtualKey);
// The keyboard's auto-repeat of a held key, as a server repeats it.
void KeyRepeat(int virtualKey);
// Posts WM_CHAR with each code point of the UTF-8 text to the focus window, as an
// input method commits text.
void TypeText(const char* utf8);
// The window manager's close button: SC_CLOSE, unless the class has CS_NOCLOSE.
void RequestClose(HWND topLevel);
// The keyboard went to another program's window, as a backend tells the router
// (RouteKeyboardToOtherProgram): an open menu or drop-down list closes. The focus and
// the activation stay as they are.
void KeyboardToAnotherProgram();

// The pointer API (touch), which only this backend has: while enabled, touches post
// WM_POINTERDOWN, WM_POINTERUPDATE and WM_POINTERUP to the window under the point
// (wParam: the pointer id in the low word; lParam: the screen point). A touch stays
// with the window it went down on. False while the API is off.
void EnablePointerApi(bool enabled);
bool TouchDown(int pointerId, int x, int y);
bool TouchMove(int pointerId, int x, int y);
bool TouchUp(int pointerId, int x, int y);

// Dispatches the calling thread's messages until none is left (true) or the
// deadline on the layer's clock passes (false).
bool PumpUntilIdle(std::uint64_t deadlineMs);
// Waits until the window's thread has no posted, input or sent message waiting and
// nothing to paint; for helper threads. False when the deadline (system clock
// milliseconds from now) passes first or the window is gone.
bool WaitUntilIdle(HWND window, int timeoutMs);

// Inspection.
// The back-buffer pixel (client coordinates of the top-level) as 0xAARRGGBB.
bool ReadPixel(HWND topLevel, int x, int y, std::uint32_t* argb);
bool SnapshotPng(HWND topLevel, const char* path);
// The first visible top-level whose text equals `title` (UTF-8), front first.
HWND FindWindowByTitle(const char* title);
// How many times the backend was asked to present the top-level.
int GetPresentCount(HWND topLevel);

// What a message box shows: its text, its button captions in order and its
// MB_ICON* and MB_TOPMOST flags. False when the window is not a message box.
// Read it from a helper thread while the box waits for input.
struct MessageBoxView
{
    std::string text;
    std::vector<std::string> buttons;
    UINT style = 0;
    std::string heading; // the title the box draws itself (no window manager shows one); empty: none
};
bool InspectMessageBox(HWND box, MessageBoxView& view);

} // namespace Orvel::WinUi::Testing
