// The memory backend: top-levels live only in their back buffers on a screen of
// configurable size; input comes from the test API. Also the backend switch.

#include "platform/winui/queue/backend.h"
#include "platform/winui/windows/internal.h"
#include "platform/winui/queue/testing.h"

#include <cairo.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// Keeps a display in memory for runs without a server: presenting only counts calls per top-level,
// and no events arrive by themselves. The Testing functions below configure the one shared
// instance, feed input through the Route functions or, for touches, straight into a window's
// queue, and read back pixels, counts and idle state. Presents and the work area share a mutex,
// while size and driver flag are atomics. Touch targets live in a separate record that exists
// whichever backend is installed.
class CMemoryBackend : public IDisplayBackend
{
public:
    int GetPollFd() override { return -1; }
    void DispatchPending(bool) override {}
    bool HasEventsWaiting() override { return false; }

    void Present(HWND topLevel, const RECT&) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_presents[topLevel];
    }

    int GetScreenWidth() override { return m_width.load(); }
    int GetScreenHeight() override { return m_height.load(); }
    bool HasTestDriver() override { return m_driver.load(); }
    bool PresentsFromSharedMemory() override { return false; }
    // The memory backend shows no pointer; GetCursor tells what it would show.
    void SetPointerImage(HCURSOR) override {}

    RECT GetWorkArea() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // An area whose right edge is not beyond its left counts as unset. The initial {0, 0, 0,
        // 0} therefore gives the whole screen, {0, 0, 1920, 1080} by default.
        return m_workArea.right > m_workArea.left ? m_workArea : GetVirtualScreen();
    }

    void SetScreen(int width, int height)
    {
        m_width = width;
        m_height = height;
        // A work area set for the old size is dropped, so a test that wants one must set it after
        // the screen size.
        SetWorkArea(RECT{0, 0, 0, 0});
    }
    void SetWorkArea(const RECT& area)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_workArea = area;
    }
    void SetDriver(bool attached) { m_driver = attached; }

    int GetPresentCount(HWND topLevel)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_presents.find(topLevel);
        return it != m_presents.end() ? it->second : 0;
    }

private:
    std::atomic<int> m_width{1920};
    std::atomic<int> m_height{1080};
    std::atomic<bool> m_driver{false};
    std::mutex m_mutex;
    std::map<HWND, int> m_presents;
    RECT m_workArea{0, 0, 0, 0}; // empty: the whole screen
};

CMemoryBackend& MemoryBackend()
{
    // Made on first use and never destroyed, so references to it stay valid until the process
    // ends.
    static auto* backend = new CMemoryBackend;
    return *backend;
}

std::atomic<IDisplayBackend*> g_backend{nullptr};

} // namespace

IDisplayBackend& GetDisplayBackend()
{
    IDisplayBackend* backend = g_backend.load(std::memory_order_acquire);
    return backend != nullptr ? *backend : MemoryBackend();
}

void SetDisplayBackend(IDisplayBackend* backend)
{
    // The release store pairs with the acquire load in GetDisplayBackend: a thread that sees the
    // pointer also sees the backend's construction.
    g_backend.store(backend, std::memory_order_release);
}

namespace Testing
{

void UseMemoryBackend(int screenWidth, int screenHeight)
{
    MemoryBackend().SetScreen(screenWidth, screenHeight);
    SetDisplayBackend(&MemoryBackend());
}

void SetWorkArea(const RECT& area)
{
    MemoryBackend().SetWorkArea(area);
}

void AttachTestDriver(bool attached)
{
    MemoryBackend().SetDriver(attached);
}

void MoveMouse(int x, int y)
{
    RouteMouseMove(POINT{x, y});
}

void PressButton(int button)
{
    RouteButton(button, true);
}

void ReleaseButton(int button)
{
    RouteButton(button, false);
}

void Wheel(int notches)
{
    // Each notch is 120 units, so -2 notches are routed as -240.
    RouteWheel(notches * WHEEL_DELTA);
}

void KeyDown(int virtualKey)
{
    RouteKey(virtualKey, true);
}

void KeyUp(int virtualKey)
{
    RouteKey(virtualKey, false);
}

void KeyRepeat(int virtualKey)
{
    RouteKeyRepeat(virtualKey);
}

void TypeText(const char* utf8)
{
    std::u16string wide = Utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < wide.size(); ++i)
    {
        char32_t c = wide[i];
        // Joins a surrogate pair into one code point, since the router takes whole ones. For D83D
        // DE00: 0x3D shifted by 10 is 0xF400, plus 0x200 and 0x10000 gives 0x1F600. The increment
        // skips the second half; a first half at the very end of the text goes out alone.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        RouteCharacter(c);
    }
}

void KeyboardToAnotherProgram()
{
    RouteKeyboardToOtherProgram();
}

// Takes the same route as a close from the system menu, so the window procedure can still refuse.
// Unknown windows and classes with CS_NOCLOSE get nothing. The inner block releases the layer lock
// before the message is posted.
void RequestClose(HWND topLevel)
{
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(topLevel);
        if (w == nullptr || (w->cls != nullptr && (w->cls->style & CS_NOCLOSE) != 0))
            return;
    }
    PostMessageA(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
}

namespace
{

std::atomic<bool> g_pointerApi{false};

struct TouchTargets
{
    std::mutex mutex;
    std::map<int, HWND> windows; // pointer id -> the window it went down on
    // Every id a touch used while the API was on: their messages may still wait in a
    // queue after the touch ended, and GetPointerType must still call them touch.
    std::set<int> seen;
};

TouchTargets& Touches()
{
    static auto* touches = new TouchTargets;
    return *touches;
}

// A touch belongs to the window it went down on: later moves and the release go there even when
// the point has left it. False when the API is off, the id is not down, or the touch began over no
// window.
bool PostTouch(UINT message, int pointerId, int x, int y)
{
    if (!g_pointerApi.load())
        return false;
    HWND target = nullptr;
    TouchTargets& touches = Touches();
    if (message == WM_POINTERDOWN)
    {
        target = WindowFromPoint(POINT{x, y});
        std::lock_guard<std::mutex> guard(touches.mutex);
        // A null target is stored too, so the moves of a touch that began over nothing are refused
        // as well.
        touches.windows[pointerId] = target;
        touches.seen.insert(pointerId);
    }
    else
    {
        std::lock_guard<std::mutex> guard(touches.mutex);
        auto it = touches.windows.find(pointerId);
        if (it == touches.windows.end())
            return false;
        target = it->second;
        // The target was copied out first, so the release still reaches its window; afterwards the
        // id needs a new press.
        if (message == WM_POINTERUP)
            touches.windows.erase(it);
    }
    if (target == nullptr)
        return false;
    return PostInput(target, message, WPARAM(WORD(pointerId)), MAKELPARAM(x, y), POINT{x, y}, AsyncKeyState());
}

} // namespace

void EnablePointerApi(bool enabled)
{
    g_pointerApi = enabled;
    if (!enabled)
    {
        TouchTargets& touches = Touches();
        std::lock_guard<std::mutex> guard(touches.mutex);
        // Touches still down are forgotten: their moves and releases answer false even if the API
        // is enabled again, until a new press.
        touches.windows.clear();
        touches.seen.clear();
    }
}

bool TouchDown(int pointerId, int x, int y)
{
    return PostTouch(WM_POINTERDOWN, pointerId, x, y);
}

bool TouchMove(int pointerId, int x, int y)
{
    return PostTouch(WM_POINTERUPDATE, pointerId, x, y);
}

bool TouchUp(int pointerId, int x, int y)
{
    return PostTouch(WM_POINTERUP, pointerId, x, y);
}

// The deadline is a moment on the LayerNowMs clock, not a duration. It is checked between
// messages, so a slow handler can overrun it. True means the queue ran empty or a quit was met.
bool PumpUntilIdle(std::uint64_t deadlineMs)
{
    MSG message;
    while (LayerNowMs() <= deadlineMs)
    {
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            return true;
        if (message.message == WM_QUIT)
        {
            // Leave the quit for the loop that owns it.
            PostQuitMessage(int(message.wParam));
            return true;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return false;
}

// Samples the window's queue about once a millisecond. False when the window is gone or the time
// runs out; a timeout of 0 fails without looking.
bool WaitUntilIdle(HWND window, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Shared ownership keeps the queue alive after the layer lock is released, even if the
        // window is destroyed meanwhile. The two locks are thus taken one after the other, not
        // nested.
        std::shared_ptr<ThreadQueue> queue;
        {
            LayerGuard layer(LayerLock());
            Window* w = FindWindow(window);
            if (w == nullptr)
                return false;
            queue = w->queue;
        }
        {
            std::lock_guard<std::mutex> guard(queue->mutex);
            // Idle means waiting in its loop with nothing queued: an empty queue alone can
            // belong to a thread still setting a window up, which input would then miss.
            if (queue->waiting && queue->posted.empty() && queue->input.empty() && queue->sends.empty() &&
                !queue->needsPaint)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Pixels lie row by row: in a buffer 200 wide, (5, 3) is element 605. Points outside the buffer
// fail and leave argb untouched.
bool ReadPixel(HWND topLevel, int x, int y, std::uint32_t* argb)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(topLevel);
    if (w == nullptr || argb == nullptr || x < 0 || y < 0 || x >= w->bufferWidth || y >= w->bufferHeight)
        return false;
    *argb = w->backBuffer[std::size_t(y) * std::size_t(w->bufferWidth) + std::size_t(x)];
    return true;
}

bool SnapshotPng(HWND topLevel, const char* path)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(topLevel);
    if (w == nullptr || path == nullptr || w->bufferWidth <= 0 || w->bufferHeight <= 0)
        return false;
    // The surface borrows the back buffer's memory without copying it, so the layer lock is held
    // until the surface is destroyed. Four bytes per pixel with no row padding give the stride.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(w->backBuffer.data()), CAIRO_FORMAT_ARGB32, w->bufferWidth,
        w->bufferHeight, w->bufferWidth * 4);
    bool ok = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

HWND FindWindowByTitle(const char* title)
{
    if (title == nullptr)
        return nullptr;
    LayerGuard layer(LayerLock());
    // The first visible top-level in TopLevelOrder whose text equals the title exactly wins when
    // several share it.
    for (HWND top : TopLevelOrder())
    {
        Window* w = FindWindow(top);
        if (w != nullptr && (w->style & WS_VISIBLE) != 0 && w->text == title)
            return top;
    }
    return nullptr;
}

// Counts only what the memory backend was asked to present; 0 for a window it never saw.
int GetPresentCount(HWND topLevel)
{
    return MemoryBackend().GetPresentCount(topLevel);
}

} // namespace Testing

bool Detail::IsTouchPointer(int pointerId)
{
    Testing::TouchTargets& touches = Testing::Touches();
    std::lock_guard<std::mutex> guard(touches.mutex);
    // Asks the ids seen, not the touches now down, so the answer stays true after the release
    // until the pointer API is turned off.
    return touches.seen.count(pointerId) != 0;
}

} // namespace Orvel::WinUi
