// The colour scale: the strip's colours along both orientations, a flat range, the
// premultiplied opacity, the painted (stretched) result and the strip's size.

#include "PlotTestSupport.h"
#include "gui/plots/ColorScale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using DataModel::Objects::CParamInfo;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

// Indexes the raw 32-bit words of the bitmap, so `i` counts along the strip from its first pixel.
// Nothing checks the bound, and the strip must exist, so a draw has to come first.
std::uint32_t ScaleStripWord(const Graphics::CDIBBitmap& strip, int i)
{
    return static_cast<const std::uint32_t*>(strip.GetBits())[i];
}

// Compares red, green and blue separately and ignores the top byte. With a tolerance of 30,
// 0x1EE11E still passes for 0x00FF00.
bool ScaleNear(std::uint32_t rgb, std::uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((rgb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class ColorScaleTest : public ::testing::Test
{
public:
    ColorScaleTest()
    {
        widget.GetConfig().SetParamInfo(&info);
        widget.GetConfig().SetPositionsCount(11);
        scale().SetLowColor({255, 0, 0});
        scale().SetHighColor({0, 0, 255});
    }
    CColorScaleGraphics& scale() { return widget.GetScaleGraphics(); }
    // Each call replaces the canvas, so a reference returned by an earlier call dangles
    // afterwards.
    SPlotCanvas& Draw(int width, int height)
    {
        scale().SetSize({width, height});
        canvas = std::make_unique<SPlotCanvas>(width, height);
        scale().Draw(*canvas->surface);
        return *canvas;
    }

    // The config is given this object's address; being declared before the widget, it is destroyed
    // after it.
    CParamInfo info{2, 0.0, 10.0, 0.0, "v"};
    CGUIColorScaleViewer widget;
    std::unique_ptr<SPlotCanvas> canvas;
};

TEST_F(ColorScaleTest, ElevenPositionsGiveElevenColoursStretchedOverTheWidth)
{
    SPlotCanvas& c = Draw(110, 8);
    const Graphics::CDIBBitmap& strip = scale().GetStrip();
    EXPECT_EQ(ScaleStripWord(strip, 0), 0xFFFF0000u) << "low";
    // Red to blue by way of green spans 240 degrees of hue, so word 5 of 0..10 sits at 120
    // degrees, pure green.
    EXPECT_EQ(ScaleStripWord(strip, 5), 0xFF00FF00u) << "the hue's middle";
    EXPECT_EQ(ScaleStripWord(strip, 10), 0xFF0000FFu) << "high";
    EXPECT_TRUE(ScaleNear(c.Rgb(0, 4), 0xFF0000, 2));
    EXPECT_TRUE(ScaleNear(c.Rgb(55, 4), 0x00FF00, 30)) << std::hex << c.Rgb(55, 4);
    EXPECT_TRUE(ScaleNear(c.Rgb(109, 4), 0x0000FF, 2));
    // Bilinear: between the colours of two neighbouring strip pixels.
    EXPECT_NE(c.Rgb(10, 4), c.Rgb(5, 4));
}

TEST_F(ColorScaleTest, AVerticalScaleShowsTheHighEndAtTheTop)
{
    scale().SetOrientation(1);
    SPlotCanvas& c = Draw(8, 110);
    EXPECT_EQ(ScaleStripWord(scale().GetStrip(), 0), 0xFF0000FFu);
    EXPECT_TRUE(ScaleNear(c.Rgb(4, 0), 0x0000FF, 2));
    EXPECT_TRUE(ScaleNear(c.Rgb(4, 109), 0xFF0000, 2));
}

TEST_F(ColorScaleTest, AFlatRangeIsUniformlyTheLowColour)
{
    info = CParamInfo(2, 3.0, 3.0, 3.0, "flat");
    // `info` was changed in place and its address is the same as before, so the config is detached
    // and attached again, and then given its positions once more.
    widget.GetConfig().SetParamInfo(nullptr);
    widget.GetConfig().SetParamInfo(&info);
    widget.GetConfig().SetPositionsCount(11);
    SPlotCanvas& c = Draw(50, 4);
    for (int x : {0, 25, 49})
        EXPECT_EQ(c.Rgb(x, 2), 0xFF0000u) << x;
}

TEST_F(ColorScaleTest, HalfOpacityWritesPremultipliedAlpha128)
{
    scale().SetOpacity(0.5);
    SPlotCanvas& c = Draw(110, 4);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ScaleStripWord(scale().GetStrip(), i) >> 24, 0x80u) << i;
    // Opacity 0.5 gives 127.5, rounded to 128 (0x80), and premultiplied red becomes 128 as well.
    EXPECT_EQ(ScaleStripWord(scale().GetStrip(), 0), 0x80800000u) << "red 255 x 128 / 255, not 255";
    // Over white the low end is pink, never brighter than white allows.
    EXPECT_TRUE(ScaleNear(c.Rgb(0, 2), 0xFF7F7F, 2)) << std::hex << c.Rgb(0, 2);
}

TEST_F(ColorScaleTest, TheStripKeepsItsLargestSizeAndNothingIsDrawnUnconnected)
{
    Draw(200, 4);
    Draw(50, 4);
    Core::C2DSize size;
    scale().GetStrip().GetSize(&size);
    // The width follows the widest draw, 200, and not the 11 positions; the narrower second draw
    // does not shrink it.
    EXPECT_EQ(size, Core::C2DSize(200, 1));

    widget.GetConfig().SetParamInfo(nullptr);
    EXPECT_EQ(Draw(50, 4).InkCount(), 0);
}

} // namespace
