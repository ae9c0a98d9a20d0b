#pragma once

// A recording window class for the layer's tests: every message that reaches the
// procedure is appended, with the window's name, to one log.

#include "platform/winui/api/winui.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Orvel::Tests::WinUiTest
{

using namespace Orvel::WinUi;

struct Recorder
{
    std::mutex mutex;
    std::vector<std::string> log;
    std::map<HWND, std::string> names;
    // Optional reaction: answers a message instead of DefWindowProc when set.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

    void Name(HWND window, const std::string& name)
    {
        std::lock_guard<std::mutex> guard(mutex);
        names[window] = name;
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::string> copy;
        copy.swap(log);
        return copy;
    }
};

// The recorder behind the class's procedure; one per test.
Recorder& CurrentRecorder();
// Registers (once) and returns the class name of the recording class; messages are
// logged as "<name>:<message>" for the messages named in MessageName.
const char* RecordingClass();
std::string MessageName(UINT message);

// Waits (system clock, about five seconds) for a visible top-level with that
// title, shown by another thread; null when none came.
HWND AwaitWindow(const char* title);

// Paints the window's client area in one solid colour (200, 40, 90), so that a
// test reading the screen tells the window from what lies around it.
void PaintSolid(HWND window);

} // namespace Orvel::Tests::WinUiTest
