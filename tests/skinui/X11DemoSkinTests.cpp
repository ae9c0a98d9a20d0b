// The project's demonstration skin (tests/skinui/demo) in a skin widget of a
// top-level window on a real X server. The pixels read back with XGetImage match
// tests/skinui/reference/DemoSkin.png (a pixel matches when no channel differs by
// more than 24; at most 0.5 % may differ, as for the dialog screenshots), and
// named points (widget centres, the group box's corners and centre, the tiled
// background) have exactly the colours that the layout gives them. The images
// are drawn here with cairo next to a copy of the skin. ORVEL_WRITE_REFERENCES=1
// writes the reference instead. Needs DISPLAY; skips without it.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "skinui/loader/GUISkinWidget.h"
#include "tests/skinui/SkinUITestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

namespace
{

namespace W = Orvel::WinUi;
namespace fs = std::filesystem;

const fs::path kSource = fs::path(__FILE__).parent_path();

using CTopWindow = Orvel::AppEngine::Testing::CTopWindow;

void WriteSolid(const fs::path& path, int width, int height, std::uint32_t rgb)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// Two colours in 8 x 8 squares.
void WriteChecker(const fs::path& path, std::uint32_t a, std::uint32_t b)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
    cairo_t* cr = cairo_create(surface);
    for (int square = 0; square < 4; ++square)
    {
        const std::uint32_t rgb = (square == 0 || square == 3) ? a : b;
        cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                             (rgb & 0xFF) / 255.0);
        cairo_rectangle(cr, (square % 2) * 8, (square / 2) * 8, 8, 8);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

constexpr std::uint32_t kTileA = 0x2A3440, kTileB = 0x34404C;
constexpr std::uint32_t kCorner = 0xA04060, kEdge = 0x7080A0, kCentre = 0xD0D8E0;

class X11DemoSkin : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = fs::temp_directory_path() / ("orvel-demo-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fs::copy_file(kSource / "demo" / "demo.ovml", folder / "demo.ovml", fs::copy_options::overwrite_existing);
        WriteChecker(folder / "tile.png", kTileA, kTileB);
        for (const char* corner : {"_top_left", "_top_right", "_bottom_left", "_bottom_right"})
            WriteSolid(folder / (std::string("box") + corner + ".png"), 10, 10, kCorner);
        for (const char* edge : {"_top", "_left", "_right", "_bottom"})
            WriteSolid(folder / (std::string("box") + edge + ".png"), 10, 10, kEdge);
        WriteSolid(folder / "box_center.png", 10, 10, kCentre);
    }
    void TearDown() override
    {
        widget.UnloadSkin();
        widget.DestroyNative();
        top.DestroyNative();
        std::error_code error;
        fs::remove_all(folder, error);
        X11PeerFixture::TearDown();
    }

    // The window's pixels as an RGB24 image.
    cairo_surface_t* Grab(::Window xwindow, int width, int height)
    {
        XImage* image = XGetImage(m_peer, xwindow, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return nullptr;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                    std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        cairo_surface_mark_dirty(surface);
        XDestroyImage(image);
        return surface;
    }
    static std::uint32_t At(cairo_surface_t* surface, int x, int y)
    {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                      y * cairo_image_surface_get_stride(surface))[x] &
               0xFFFFFF;
    }

    fs::path folder;
    CTopWindow top;
    Orvel::AppEngine::CGUISkinWidget widget;
};

TEST_F(X11DemoSkin, LoadsAndShowsTheLayoutsColours)
{
    top.SetSize({320, 240});
    top.SetPosition({100, 100});
    ASSERT_TRUE(top.Create(W::HWND(nullptr)));
    widget.SetSize({320, 240});
    ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(top.GetHandle())));
    ASSERT_TRUE(widget.LoadSkinFile((folder / "demo.ovml").c_str(), nullptr, 1.0));
    top.SetVisible(true);
    const ::Window xwindow = WaitMapped(top.GetHandle());
    ASSERT_NE(xwindow, 0u);
    Settle();

    cairo_surface_t* shot = Grab(xwindow, 320, 240);
    ASSERT_NE(shot, nullptr);

    struct SPoint
    {
        const char* name;
        int x, y;
        std::uint32_t rgb;
    };
    const SPoint points[] = {
        // COLUMN margin 10; ROW margins 6 and 4, spacing 8; 40 x 30 each.
        {"red", 36, 29, 0xE03020},
        {"green", 84, 29, 0x20C040},
        {"blue", 132, 29, 0x2050E0},
        // Second ROW at y 10 + 38 + 10: the 100 x 80 table. Its first row takes
        // half of it, 40 pixels, and centres the 30 high widget in them; the
        // second row begins 40 pixels down.
        {"half", 60, 77, 0xF0C000},
        {"half's first line", 60, 63, 0xF0C000},
        {"above half", 60, 60, kTileA},
        {"below half", 60, 95, kTileA},
        {"rest's first line", 60, 98, 0x8020C0},
        {"rest", 60, 118, 0x8020C0},
        // The 120 x 80 box after it with spacing 10.
        {"box top left", 121, 59, kCorner},
        {"box top edge", 180, 63, kEdge},
        {"box bottom right", 238, 136, kCorner},
        {"box left edge", 124, 98, kEdge},
        {"box centre", 180, 98, kCentre},
        // The inline sub-skin below that ROW (58 + 80 + 10): a 60 x 30 container at
        // the margin, filled by the sub-skin's one widget.
        {"sub-skin's widget", 40, 163, 0x30A0A0},
        {"sub-skin's first line", 40, 148, 0x30A0A0},
        // The tiled background where nothing covers it.
        {"background", 300, 2, kTileB},
        {"background", 300, 10, kTileA},
    };
    for (const SPoint& point : points)
        EXPECT_EQ(At(shot, point.x, point.y), point.rgb)
            << point.name << " at (" << point.x << ", " << point.y << ")";

    const fs::path reference = kSource / "reference" / "DemoSkin.png";
    const char* write = std::getenv("ORVEL_WRITE_REFERENCES");
    if (write != nullptr && std::string(write) == "1")
    {
        EXPECT_EQ(cairo_surface_write_to_png(shot, reference.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        return;
    }
    cairo_surface_t* expected = cairo_image_surface_create_from_png(reference.c_str());
    ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << reference;
    ASSERT_EQ(cairo_image_surface_get_width(expected), 320);
    ASSERT_EQ(cairo_image_surface_get_height(expected), 240);
    int differing = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
        {
            const std::uint32_t a = At(shot, x, y);
            const std::uint32_t b = At(expected, x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24)
                {
                    ++differing;
                    break;
                }
        }
    EXPECT_LE(differing, 320 * 240 / 200) << differing << " pixels differ";
    cairo_surface_destroy(expected);
    cairo_surface_destroy(shot);
}

} // namespace
