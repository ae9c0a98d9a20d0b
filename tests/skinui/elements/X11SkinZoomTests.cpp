// A skin loaded at a zoom on a real X server: SVG images and SVG film strips grow
// with the zoom and show one frame, their transparent parts keep what lies below
// them, and texts given a font size grow with the zoom as texts without one do.
// Needs DISPLAY (the test script runs the X11* suites under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
namespace A = Orvel::AppEngine;
namespace fs = std::filesystem;

constexpr int kWindowSize = 320;

// Each element sits in its own fixed cell of a white column, so that a measured
// box belongs to one element only.
constexpr const char* kSkin =
    "<SKIN background_color='#FFFFFF' font_face='DejaVu Sans' font_size='12' text_color='#000000'>"
    "<COLUMN h_align='left' v_align='top'>"
    // A red 10 x 10 square with a transparent 10 x 10 half on its right.
    "<CELL width='40' height='24' h_align='left' v_align='top'><IMAGE image='half.svg'/></CELL>"
    // A two-frame strip, 10 x 10 a frame: blue above, green below; it shows the first.
    "<CELL width='40' height='24' h_align='left' v_align='top'>"
    "<IMAGE_PARAM_METER param_id='p' image='strip.svg' images_count='2'/></CELL>"
    // Texts, black on white: with a font size, then without one.
    "<CELL width='100' height='60' h_align='left' v_align='top'><TEXT value='HH' font_size='20'/></CELL>"
    "<CELL width='100' height='30' h_align='left' v_align='top'><TEXT value='HH'/></CELL>"
    "</COLUMN>"
    "<PARAM id='p' type='integer' min='0' max='1' default='0'/>"
    "</SKIN>";

constexpr const char* kHalfSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
    "<rect width='10' height='10' fill='#FF0000'/></svg>";
constexpr const char* kStripSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
    "<rect width='10' height='10' fill='#0000FF'/><rect y='10' width='10' height='10' fill='#00FF00'/></svg>";

struct SBox
{
    int x = 0, y = 0, width = 0, height = 0;
};

class X11SkinZoom : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_folder = fs::temp_directory_path() /
                   ("orvel-zoom-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    std::to_string(getpid()));
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "half.svg") << kHalfSvg;
        std::ofstream(m_folder / "strip.svg") << kStripSvg;
        std::ofstream(m_folder / "skin.ovml") << kSkin;
    }
    void TearDown() override
    {
        X11PeerFixture::TearDown();
        std::error_code error;
        if (!m_folder.empty())
            fs::remove_all(m_folder, error);
    }

    // The window's pixels as 0xRRGGBB, row after row.
    std::vector<std::uint32_t> Capture(::Window xwindow)
    {
        std::vector<std::uint32_t> pixels;
        XImage* image = XGetImage(m_peer, xwindow, 0, 0, kWindowSize, kWindowSize, AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        pixels.resize(std::size_t(kWindowSize) * kWindowSize);
        for (int y = 0; y < kWindowSize; ++y)
            for (int x = 0; x < kWindowSize; ++x)
                pixels[std::size_t(y) * kWindowSize + x] = std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

    // The box of the pixels within `band` (rows from, to) that `match` takes.
    template <typename Match>
    static SBox BoxOf(const std::vector<std::uint32_t>& pixels, int from, int to, Match match)
    {
        int left = kWindowSize, top = kWindowSize, right = -1, bottom = -1;
        for (int y = from; y < to && y < kWindowSize; ++y)
        {
            for (int x = 0; x < kWindowSize; ++x)
            {
                if (!match(pixels[std::size_t(y) * kWindowSize + x]))
                    continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        if (right < 0)
            return {};
        return {left, top, right - left + 1, bottom - top + 1};
    }

    fs::path m_folder;
};

bool IsColour(std::uint32_t pixel, std::uint32_t colour)
{
    // Within a small tolerance per channel.
    for (int shift : {0, 8, 16})
    {
        const int a = int((pixel >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
        if (a - b > 24 || b - a > 24)
            return false;
    }
    return true;
}

bool IsInk(std::uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 128 && ((pixel >> 8) & 0xFF) < 128 && (pixel & 0xFF) < 128;
}

TEST_F(X11SkinZoom, SvgImagesStripsAndSizedTextsGrowWithTheZoom)
{
    struct SMeasured
    {
        SBox red, blue, green, black, sizedText, plainText;
    };
    // `first` > 0: the widget held the skin at that zoom before, as an editor whose
    // zoom changes reloads it.
    const auto measure = [&](double zoom, double first)
    {
        SMeasured measured;
        A::Testing::CTopWindow window;
        window.SetSize({kWindowSize, kWindowSize});
        window.SetPosition({100, 100});
        EXPECT_TRUE(window.Create(W::HWND(nullptr)));
        A::CGUISkinWidget widget;
        widget.SetShowMessages(false);
        widget.SetSize({kWindowSize, kWindowSize});
        EXPECT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        const std::string path = (m_folder / "skin.ovml").string();
        window.SetVisible(true);
        const ::Window xwindow = WaitMapped(window.GetHandle());
        EXPECT_NE(xwindow, 0u);
        if (first > 0)
        {
            EXPECT_TRUE(widget.LoadSkinFile(path.c_str(), nullptr, first));
            Settle();
            widget.UnloadSkin();
        }
        EXPECT_TRUE(widget.LoadSkinFile(path.c_str(), nullptr, zoom));
        // Read once two reads in a row agree: the layout may still move after the map.
        std::vector<std::uint32_t> pixels, previous;
        for (int attempt = 0; attempt < 50 && (pixels.empty() || pixels != previous); ++attempt)
        {
            Settle();
            previous = std::move(pixels);
            pixels = Capture(xwindow);
        }
        if (pixels.empty())
            return measured;
        const int z = int(zoom);
        const int imageRow = 24 * z, stripRow = 48 * z, sizedRow = 108 * z;
        measured.red = BoxOf(pixels, 0, imageRow, [](std::uint32_t p) { return IsColour(p, 0xFF0000); });
        measured.black = BoxOf(pixels, 0, stripRow, [](std::uint32_t p) { return IsColour(p, 0x000000); });
        measured.blue = BoxOf(pixels, imageRow, stripRow, [](std::uint32_t p) { return IsColour(p, 0x0000FF); });
        measured.green = BoxOf(pixels, imageRow, stripRow, [](std::uint32_t p) { return IsColour(p, 0x00FF00); });
        measured.sizedText = BoxOf(pixels, stripRow, sizedRow, IsInk);
        measured.plainText = BoxOf(pixels, sizedRow, kWindowSize, IsInk);
        return measured;
    };

    const SMeasured one = measure(1.0, 0.0);
    const SMeasured two = measure(2.0, 0.0);
    const SMeasured rezoomed = measure(2.0, 1.0);
    struct SCase
    {
        const char* what;
        SBox atOne, atTwo;
        int width, height; // at zoom 1; 0 where only the doubling is checked
    };
    const SCase cases[] = {
        {"the SVG image", one.red, two.red, 10, 10},
        {"the SVG strip's first frame", one.blue, two.blue, 10, 10},
        {"the text with a font size", one.sizedText, two.sizedText, 0, 0},
        {"the text without one", one.plainText, two.plainText, 0, 0},
        {"the SVG image after a zoom change", one.red, rezoomed.red, 10, 10},
        {"the strip after a zoom change", one.blue, rezoomed.blue, 10, 10},
        {"the text with a font size after a zoom change", one.sizedText, rezoomed.sizedText, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.width > 0)
        {
            EXPECT_EQ(c.atOne.width, c.width);
            EXPECT_EQ(c.atOne.height, c.height);
        }
        ASSERT_GT(c.atOne.height, 0);
        // Text ink is measured to a pixel or two of hinting either way.
        EXPECT_NEAR(c.atTwo.width, 2 * c.atOne.width, c.width > 0 ? 0 : 3);
        EXPECT_NEAR(c.atTwo.height, 2 * c.atOne.height, c.width > 0 ? 0 : 3);
    }
    // One frame only, and the transparent half is the white below it, not black.
    for (const SMeasured* measured : {&one, &two, &rezoomed})
    {
        EXPECT_EQ(measured->green.width, 0);
        EXPECT_EQ(measured->black.width, 0);
    }
}

} // namespace
