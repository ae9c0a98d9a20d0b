// The two-colour gradient: the ends and middles of known ramps, grey ends, hues that
// leave the sextants, and the premultiplied words the plots write.

#include "gui/plots/GradientColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Orvel::DataModel::GUIWidgets;
using Orvel::Graphics::CColor;

// Checks a gradient that stores its two ends as hue, saturation and value, interpolates those
// three and converts the result back to a colour. Hue counts in sextants (red 0, green 2, blue 4),
// so a ramp follows the colour circle instead of mixing channels. The tests fill an
// SGradientColors through its setters, its defaults or direct field writes, then sample it as
// bytes or as unit doubles. The last test covers the packing of a colour and an opacity into a
// pixel word.
TEST(GradientColorsTest, KnownRampsGiveTheirColours)
{
    struct Case
    {
        const char* what;
        CColor low, high;
        double t;
        CColor expected;
    };
    const CColor black{0, 0, 0}, white{255, 255, 255};
    const Case cases[] = {
        {"default at 0", black, white, 0.0, black},
        {"default at 1", black, white, 1.0, white},
        {"default at 0.5, truncated", black, white, 0.5, {127, 127, 127}},
        {"red to blue passes through green", {255, 0, 0}, {0, 0, 255}, 0.5, {0, 255, 0}},
        {"red to blue at 0.25 is yellow", {255, 0, 0}, {0, 0, 255}, 0.25, {255, 255, 0}},
        {"grey to grey keeps its value", {100, 100, 100}, {100, 100, 100}, 0.3, {100, 100, 100}},
        {"grey end to red: saturation and value ramp, hue stays 0", {200, 200, 200}, {255, 0, 0}, 0.5,
         {227, 113, 113}},
        {"extrapolated beyond white saturates", black, white, 1.5, white},
    };
    for (const Case& c : cases)
    {
        SGradientColors g;
        // The first letter of the name picks the path: a case starting with 'd' takes the built-in
        // ends and ignores its low and high, so renaming a case can change what it tests.
        if (c.what[0] == 'd')
            InitGradientColors(g);
        else
        {
            SetGradientLowColor(g, c.low);
            SetGradientHighColor(g, c.high);
        }
        // No case expects 1, 2, 3, so a call that leaves the output unwritten fails.
        CColor out{1, 2, 3};
        InterpolateColor(g, c.t, out);
        EXPECT_EQ(out, c.expected) << c.what << ": got " << int(out.red) << "," << int(out.green) << ","
                                   << int(out.blue);
    }
}

TEST(GradientColorsTest, AGreyEndHasHueZeroNotNaN)
{
    for (const CColor grey : {CColor{0, 0, 0}, CColor{128, 128, 128}, CColor{255, 255, 255}})
    {
        SGradientColors g;
        SetGradientLowColor(g, grey);
        EXPECT_EQ(g.lowHue, 0.0) << int(grey.red);
        EXPECT_EQ(g.lowSaturation, 0.0);
        EXPECT_EQ(g.lowValue, double(grey.red));
    }
}

TEST(GradientColorsTest, HuesOutsideTheSextantsLeaveTheCallersColour)
{
    struct Case
    {
        const char* what;
        double lowHue, highHue, t;
        bool written;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The sextant is the hue truncated towards zero: -0.5 gives 0 and is drawn, while -1 and 6
    // fall outside 0 to 5.
    const Case cases[] = {
        {"exactly 6", 0.0, 6.0, 1.0, false},
        {"beyond 6", 5.0, 7.0, 1.0, false},
        {"-1", 0.0, -1.0, 1.0, false},
        {"-0.5 is sextant 0", 0.0, -0.5, 1.0, true},
        {"NaN", nan, 0.0, 0.0, false},
        {"5.9", 0.0, 5.9, 1.0, true},
    };
    for (const Case& c : cases)
    {
        SGradientColors g;
        // Written straight into the fields, since hues such as 7 or NaN do not come from
        // converting a real colour.
        g.lowHue = c.lowHue;
        g.highHue = c.highHue;
        g.lowSaturation = g.highSaturation = 1.0;
        g.lowValue = g.highValue = 255.0;
        CColor out{1, 2, 3};
        InterpolateColor(g, c.t, out);
        EXPECT_EQ(out != (CColor{1, 2, 3}), c.written) << c.what;
        // -7 lies outside the unit range, and red is 1 in both written cases, so a changed r shows
        // that the call wrote.
        double r = -7, gr = -7, b = -7;
        InterpolateColorUnit(g, c.t, r, gr, b);
        EXPECT_EQ(r != -7, c.written) << c.what << " (unit)";
    }
    // Sextant 0 at -0.5: red v, green below m (clamped to 0), blue m.
    SGradientColors g;
    g.lowHue = g.highHue = -0.5;
    g.lowSaturation = g.highSaturation = 1.0;
    g.lowValue = g.highValue = 255.0;
    CColor out;
    InterpolateColor(g, 0.0, out);
    EXPECT_EQ(out, (CColor{255, 0, 0}));
}

TEST(GradientColorsTest, UnitColoursAreTheByteColoursOver255)
{
    SGradientColors g;
    SetGradientLowColor(g, {255, 0, 0});
    SetGradientHighColor(g, {0, 0, 255});
    double r, gr, b;
    InterpolateColorUnit(g, 0.5, r, gr, b);
    EXPECT_NEAR(r, 0.0, 1e-12);
    EXPECT_NEAR(gr, 1.0, 1e-12);
    EXPECT_NEAR(b, 0.0, 1e-12);
    InitGradientColors(g);
    // A result taken from the truncated byte would be 127 / 255 = 0.498 and miss this tolerance.
    InterpolateColorUnit(g, 0.5, r, gr, b);
    EXPECT_NEAR(r, 0.5, 1e-12);
}

TEST(GradientColorsTest, PixelsArePremultipliedAndRounded)
{
    EXPECT_EQ(PremultipliedPixel({255, 128, 0}, 255), 0xFFFF8000u);
    EXPECT_EQ(PremultipliedPixel({255, 128, 0}, 128), 0x80804000u) << "128 x 128 / 255 = 64.25 -> 64";
    EXPECT_EQ(PremultipliedPixel({255, 255, 255}, 0), 0x00000000u);
    EXPECT_EQ(PremultipliedPixel({3, 1, 2}, 128), 0x80020101u) << "1.51 -> 2, 0.50 -> 1, 1.00 -> 1";
    // 0.5 x 255 = 127.5 rounds up, unlike the colour channels of a ramp, which truncate.
    EXPECT_EQ(OpacityToAlpha(0.5), 128);
    EXPECT_EQ(OpacityToAlpha(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(OpacityToAlpha(2.0), 255);
}

} // namespace
