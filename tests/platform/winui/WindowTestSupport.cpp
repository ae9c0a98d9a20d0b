/*
 * Gives window tests a shared log of the messages their windows receive, plus helpers to find and
 * paint windows. Windows of the class from RecordingClass run RecordingProc, which logs named
 * messages in the CurrentRecorder object, then offers every message to the test's handler before
 * the default procedure.
 */
#include "WindowTestSupport.h"

#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <chrono>
#include <thread>

namespace Orvel::Tests::WinUiTest
{

HWND AwaitWindow(const char* title)
{
    // Polls, because the window is shown by another thread; the short sleep keeps the loop from
    // spinning.
    for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
    {
        if (HWND window = Orvel::WinUi::Testing::FindWindowByTitle(title))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

void PaintSolid(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(Orvel::WinGdi::RGB(200, 40, 90));
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
}

Recorder& CurrentRecorder()
{
    // Lives for the whole process, so names, log entries and the handler persist until a test
    // clears them.
    static Recorder recorder;
    return recorder;
}

std::string MessageName(UINT message)
{
    switch (message)
    {
    case WM_NCCREATE:
        return "NCCREATE";
    case WM_CREATE:
        return "CREATE";
    case WM_SIZE:
        return "SIZE";
    case WM_MOVE:
        return "MOVE";
    case WM_DESTROY:
        return "DESTROY";
    case WM_NCDESTROY:
        return "NCDESTROY";
    case WM_CLOSE:
        return "CLOSE";
    case WM_SHOWWINDOW:
        return "SHOWWINDOW";
    case WM_PAINT:
        return "PAINT";
    case WM_ERASEBKGND:
        return "ERASEBKGND";
    case WM_TIMER:
        return "TIMER";
    case WM_SETCURSOR:
        return "SETCURSOR";
    case WM_SETFOCUS:
        return "SETFOCUS";
    case WM_KILLFOCUS:
        return "KILLFOCUS";
    case WM_CAPTURECHANGED:
        return "CAPTURECHANGED";
    // An empty name keeps a message such as WM_VSCROLL out of the log, though the handler still
    // gets it.
    default:
        return {};
    }
}

namespace
{

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Recorder& recorder = CurrentRecorder();
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;
    {
        std::lock_guard<std::mutex> guard(recorder.mutex);
        std::string name = MessageName(message);
        if (!name.empty())
        {
            auto it = recorder.names.find(window);
            // A window not yet named, as during its own creation, is logged as "?:NCCREATE".
            recorder.log.push_back((it != recorder.names.end() ? it->second : std::string("?")) + ":" + name);
        }
        // Copied so that it runs after the lock is released: a handler that sends a message or
        // calls Take would otherwise lock the mutex twice.
        handler = recorder.handler;
    }
    LRESULT result = 0;
    // On false, whatever the handler put in result is dropped.
    if (handler && handler(window, message, wParam, lParam, &result))
        return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

const char* RecordingClass()
{
    // The static initialiser registers the class on the first call only, even with several threads
    // calling.
    static const char* name = [] {
        WNDCLASSEXA description;
        description.lpfnWndProc = &RecordingProc;
        description.lpszClassName = "WinUiTestRecorder";
        description.style = CS_DBLCLKS;
        RegisterClassExA(&description);
        return "WinUiTestRecorder";
    }();
    return name;
}

} // namespace Orvel::Tests::WinUiTest
