#include "gui/core/native/WidgetDrawers.h"

#include "../../WidgetTestWindows.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoGdi.h"
#include "gui/core/native/WidgetAdapter.h"
#include "platform/winui/queue/testing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace Orvel::Tests::WidgetTests;
using Orvel::Core::C2DSize;
using Orvel::Graphics::CDIBBitmap;

struct SRgbPixel
{
    int red;
    int green;
    int blue;
};

// A white 32-bit canvas in a memory DC.
class CCanvas
{
public:
    CCanvas(int width, int height) : bitmap(C2DSize{width, height}, 32)
    {
        dc = Orvel::WinGdi::CreateCompatibleDC(nullptr);
        previous = Orvel::WinGdi::SelectObject(dc, bitmap.GetHandle());
        RECT all{0, 0, width, height};
        HBRUSH white = CreateSolidBrush(Orvel::WinGdi::RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~CCanvas()
    {
        Orvel::WinGdi::SelectObject(dc, previous);
        Orvel::WinGdi::DeleteDC(dc);
    }
    SRgbPixel At(int x, int y)
    {
        C2DSize size;
        bitmap.GetSize(&size);
        auto* row = static_cast<const std::uint8_t*>(bitmap.GetBits()) + std::size_t(y) * size.width * 4;
        const std::uint8_t* p = row + x * 4;
        return {p[2], p[1], p[0]};
    }

    CDIBBitmap bitmap;
    HDC dc = nullptr;
    Orvel::WinGdi::HGDIOBJ previous = nullptr;
};

class WidgetDrawersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        host = CreateHost();
    }
    void TearDown() override { DestroyWindow(host); }
    HWND host = nullptr;
};

TEST_F(WidgetDrawersTest, OpacityChoosesBetweenPrintingDirectlyAndBlendingACachedBitmap)
{
    struct SCase
    {
        float opacity;
        bool cached;
        int otherChannels; // green and blue of red over white
    };
    const SCase cases[] = {
        {1.0f, false, 0},
        {0.999f, false, 0}, // alpha 255 after rounding: the direct path
        {0.99f, true, 3},   // alpha 252
        {0.5f, true, 127},
    };
    for (const SCase& c : cases)
    {
        CTestWidget widget;
        ASSERT_TRUE(widget.Create(host, 0, 0, 16, 8));
        widget.SetOpacity(c.opacity);
        CCanvas canvas(32, 16);
        widget.GetWidgetDrawer().DrawToDC(canvas.dc);
        EXPECT_EQ(widget.GetWidgetDrawer().GetCacheBitmap() != nullptr, c.cached) << c.opacity;
        SRgbPixel inside = canvas.At(4, 4);
        EXPECT_EQ(inside.red, 255) << c.opacity;
        EXPECT_NEAR(inside.green, c.otherChannels, 1) << c.opacity;
        EXPECT_NEAR(inside.blue, c.otherChannels, 1) << c.opacity;
        // Outside the widget's rectangle nothing is painted.
        SRgbPixel outside = canvas.At(20, 12);
        EXPECT_EQ(outside.red + outside.green + outside.blue, 3 * 255) << c.opacity;
    }
}

TEST_F(WidgetDrawersTest, TheCacheIsDroppedWhenOpaqueAndRebuiltForANewSize)
{
    CTestWidget widget;
    ASSERT_TRUE(widget.Create(host, 0, 0, 16, 8));
    widget.SetOpacity(0.5f);
    CCanvas canvas(32, 32);
    widget.GetWidgetDrawer().DrawToDC(canvas.dc);
    const CDIBBitmap* first = widget.GetWidgetDrawer().GetCacheBitmap();
    ASSERT_NE(first, nullptr);
    widget.SetOpacity(0.6f);
    EXPECT_EQ(widget.GetWidgetDrawer().GetCacheBitmap(), first);

    widget.SetSize({20, 20});
    widget.GetWidgetDrawer().DrawToDC(canvas.dc);
    ASSERT_NE(widget.GetWidgetDrawer().GetCacheBitmap(), nullptr);
    C2DSize size;
    widget.GetWidgetDrawer().GetCacheBitmap()->GetSize(&size);
    EXPECT_EQ(size, (C2DSize{20, 20}));

    widget.SetOpacity(1.0f);
    EXPECT_EQ(widget.GetWidgetDrawer().GetCacheBitmap(), nullptr);
}

TEST_F(WidgetDrawersTest, HiddenWidgetsAndWindowlessWidgetsDrawNothing)
{
    CTestWidget unmade;
    CCanvas canvas(8, 8);
    unmade.GetWidgetDrawer().DrawToDC(canvas.dc);
    EXPECT_FALSE(unmade.GetWidgetDrawer().HitTest({1, 1}));
    CTestWidget hidden;
    ASSERT_TRUE(hidden.Create(host, 0, 0, 8, 8));
    hidden.SetVisible(false);
    hidden.GetWidgetDrawer().DrawToDC(canvas.dc);
    EXPECT_EQ(canvas.At(2, 2).green, 255);
}

// A window whose hit test answer is given by its user data.
LRESULT HitProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCHITTEST)
        return static_cast<LRESULT>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WidgetDrawersTest, HitTestFollowsTheWindowsAnswer)
{
    static const char* cls = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &HitProc;
        description.lpszClassName = "WidgetDrawersHit";
        RegisterClassExA(&description);
        return "WidgetDrawersHit";
    }();
    struct SCase
    {
        LRESULT answer;
        bool hit;
    };
    const SCase cases[] = {
        {HTCLIENT, true}, {HTCAPTION, true}, {HTTRANSPARENT, false}, {HTNOWHERE, false}, {HTERROR, false}};
    for (const SCase& c : cases)
    {
        HWND window =
            CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(c.answer));
        CWidgetAdapter* adapter = static_cast<CWidgetAdapter*>(GetOrCreateWidgetAdapter(window));
        EXPECT_EQ(adapter->HitTest({2, 2}), c.hit) << c.answer;
        EXPECT_EQ(adapter->GetRecursiveDrawer().HitTest({2, 2}), c.hit) << c.answer;
        DestroyWindow(window);
    }
}

TEST_F(WidgetDrawersTest, RecursiveDrawerPaintsVisibleChildrenInZOrderOverTheParent)
{
    CTestWidget parent;
    ASSERT_TRUE(parent.Create(host, 0, 0, 40, 20, Orvel::WinGdi::RGB(0, 0, 255)));
    HWND foreign = CreateForeignChild(parent.GetNativeHandle(), 0, 0, 10, 10, Orvel::WinGdi::RGB(0, 255, 0));
    CTestWidget child;
    ASSERT_TRUE(child.Create(parent.GetNativeHandle(), 5, 0, 10, 10, Orvel::WinGdi::RGB(255, 0, 0)));
    CTestWidget hidden;
    ASSERT_TRUE(hidden.Create(parent.GetNativeHandle(), 20, 0, 10, 10, Orvel::WinGdi::RGB(0, 0, 0)));
    CTestWidget grandchild;
    ASSERT_TRUE(grandchild.Create(hidden.GetNativeHandle(), 0, 0, 5, 5, Orvel::WinGdi::RGB(0, 0, 0)));
    ShowWindow(hidden.GetNativeHandle(), SW_HIDE);
    EXPECT_FALSE(parent.GetRecursiveDrawer().SetOpacity(0.5));

    CCanvas canvas(40, 20);
    cairo_t* context = Orvel::Graphics::CreateCairoContextForDC(canvas.dc);
    ASSERT_NE(context, nullptr);
    {
        Orvel::Graphics::CairoDrawSurface surface(context);
        parent.GetRecursiveDrawer().Draw(surface);
        surface.Flush();
    }
    cairo_destroy(context);

    auto rgb = [&](int x, int y)
    {
        SRgbPixel p = canvas.At(x, y);
        return (p.red << 16) | (p.green << 8) | p.blue;
    };
    EXPECT_EQ(rgb(2, 2), 0x00FF00);   // the foreign control, at the bottom
    EXPECT_EQ(rgb(7, 2), 0xFF0000);   // the widget above it
    EXPECT_EQ(rgb(12, 15), 0x0000FF); // the parent
    EXPECT_EQ(rgb(22, 2), 0x0000FF);  // the hidden child and its child are not drawn
    EXPECT_EQ(rgb(21, 1), 0x0000FF);
    (void)foreign;
}

} // namespace
