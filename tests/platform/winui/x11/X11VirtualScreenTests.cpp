// The virtual screen of the X11 backend: the union of the monitors that RandR lists
// (Xvfb lists one, its screen). A monitor the test adds through RandR on its own
// connection, partly beyond the root window, widens it; removed, the screen is back.
// Needs DISPLAY (the test script runs it under Xvfb).

#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// After GoogleTest and the layer's headers: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <X11/extensions/Xrandr.h>

namespace
{
namespace WinUi = Orvel::WinUi;

struct SVirtualScreen
{
    int x, y, width, height;
    bool operator==(const SVirtualScreen& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

SVirtualScreen LayerVirtualScreen()
{
    return {WinUi::GetSystemMetrics(WinUi::SM_XVIRTUALSCREEN),
            WinUi::GetSystemMetrics(WinUi::SM_YVIRTUALSCREEN),
            WinUi::GetSystemMetrics(WinUi::SM_CXVIRTUALSCREEN),
            WinUi::GetSystemMetrics(WinUi::SM_CYVIRTUALSCREEN)};
}

class X11VirtualScreen : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_library = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
        if (m_library == nullptr)
            GTEST_SKIP() << "libXrandr is not installed";
        m_allocate = reinterpret_cast<AllocateFn>(dlsym(m_library, "XRRAllocateMonitor"));
        m_set = reinterpret_cast<SetFn>(dlsym(m_library, "XRRSetMonitor"));
        m_delete = reinterpret_cast<DeleteFn>(dlsym(m_library, "XRRDeleteMonitor"));
        m_free = reinterpret_cast<FreeFn>(dlsym(m_library, "XRRFreeMonitors"));
        ASSERT_TRUE(m_allocate != nullptr && m_set != nullptr && m_delete != nullptr && m_free != nullptr);
    }
    void TearDown() override
    {
        if (m_added != 0)
        {
            m_delete(m_peer, DefaultRootWindow(m_peer), m_added);
            XSync(m_peer, False);
        }
        if (m_library != nullptr)
            dlclose(m_library);
        X11PeerFixture::TearDown();
    }

protected:
    using AllocateFn = XRRMonitorInfo* (*)(Display*, int);
    using SetFn = void (*)(Display*, ::Window, XRRMonitorInfo*);
    using DeleteFn = void (*)(Display*, ::Window, Atom);
    using FreeFn = void (*)(XRRMonitorInfo*);

    void AddMonitor(int x, int y, int width, int height)
    {
        XRRMonitorInfo* monitor = m_allocate(m_peer, 0);
        ASSERT_NE(monitor, nullptr);
        m_added = XInternAtom(m_peer, "ORVEL-TEST-MONITOR", False);
        monitor->name = m_added;
        monitor->x = x;
        monitor->y = y;
        monitor->width = width;
        monitor->height = height;
        monitor->mwidth = width / 4;
        monitor->mheight = height / 4;
        m_set(m_peer, DefaultRootWindow(m_peer), monitor);
        m_free(monitor);
        XSync(m_peer, False);
    }

    void* m_library = nullptr;
    AllocateFn m_allocate = nullptr;
    SetFn m_set = nullptr;
    DeleteFn m_delete = nullptr;
    FreeFn m_free = nullptr;
    Atom m_added = 0;
};

TEST_F(X11VirtualScreen, IsTheUnionOfTheMonitors)
{
    const int rootWidth = DisplayWidth(m_peer, DefaultScreen(m_peer));
    const int rootHeight = DisplayHeight(m_peer, DefaultScreen(m_peer));
    EXPECT_EQ(LayerVirtualScreen(), (SVirtualScreen{0, 0, rootWidth, rootHeight}));

    // A monitor reaching past the root window's right and bottom edges.
    AddMonitor(rootWidth - 100, rootHeight - 50, 400, 300);
    EXPECT_EQ(LayerVirtualScreen(), (SVirtualScreen{0, 0, rootWidth + 300, rootHeight + 250}));

    m_delete(m_peer, DefaultRootWindow(m_peer), m_added);
    XSync(m_peer, False);
    m_added = 0;
    EXPECT_EQ(LayerVirtualScreen(), (SVirtualScreen{0, 0, rootWidth, rootHeight}));
}

} // namespace
