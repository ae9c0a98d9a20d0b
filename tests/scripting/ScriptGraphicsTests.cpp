/*
 * Tests the Ov::Graphics script binding by running short render scripts over an in-memory bitmap
 * and checking pixels, text heights or exception texts. The fixture's module holds three global
 * handles and a Current() helper, and Render makes a fresh surface the current one for the length
 * of one script. Pixels are read back after Render has returned. Because the module's globals
 * outlast a run, a script can keep drawing objects past the end of their surface, which the last
 * test relies on.
 */
#include "scripting/ScriptGraphics.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/BitmapConversions.h"
#include "graphics/drawing/CurrentDrawSurface.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "tests/scripting/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;
using Orvel::Graphics::CColor;
using Orvel::Graphics::IDrawSurface;
using Orvel::Tests::CScriptEngineFixture;

constexpr CColor kDark{0, 0, 0};

// Scripts render into a 100 x 100 bitmap as a canvas's render script would.
class ScriptGraphicsTest : public CScriptEngineFixture
{
protected:
    void SetUp() override
    {
        CScriptEngineFixture::SetUp();
        // The namespace has to be loaded before Build, because the module's globals are declared
        // with its types.
        ASSERT_TRUE(engine.LoadNamespace("Ov::Graphics"));
        Build(R"(
            Ov::Graphics::Context@ keptContext;
            Ov::Graphics::DrawPath@ keptPath;
            Ov::Graphics::DrawPattern@ keptPattern;
            Ov::Graphics::Context@ Current() { return Ov::Graphics::GetCurrentContext(); })");
    }

    // Runs the body as a render script on a cleared bitmap; "<failed>" when it raised.
    std::string Render(const std::string& body)
    {
        bitmap.Clear();
        // The surface dies when Render returns, after the previous one is current again, so the
        // current surface never points at a destroyed object.
        std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
        IDrawSurface* previous = Orvel::Graphics::ExchangeCurrentDrawSurface(surface.get());
        // A body that raises never reaches the appended return, so callers compare the result with
        // "done".
        const std::string result = RunText(body + "\nreturn \"done\";");
        // The exchange hands back the surface being replaced, so this also checks that the script
        // left the current surface as it found it.
        EXPECT_EQ(Orvel::Graphics::ExchangeCurrentDrawSurface(previous), surface.get());
        return result;
    }

    CColor Pixel(int x, int y) { return Orvel::Graphics::GetBitmapPixelColor(bitmap, C2DPoint(x, y)); }
    // Looks at red alone, which suits the white and red sources used here; an edge pixel blended
    // to half intensity or less counts as dark.
    bool Lit(int x, int y) { return Pixel(x, y).red > 128; }

    Orvel::Graphics::CDIBBitmap bitmap{C2DSize(100, 100), 32};
};

// Bitmap y grows downwards, so a positive angle turns the x axis towards larger y. With 90 the
// line from the origin to (20, 0) lands on (50, 50) to (50, 70): (50, 65) is lit and (65, 50)
// stays dark. 270 must match -90, and a full turn must change nothing.
TEST_F(ScriptGraphicsTest, RotationsTurnClockwiseFromTheXAxis)
{
    struct SCase
    {
        const char* angle;
        C2DPoint lit;
        C2DPoint dark;
    } cases[] = {
        {"90", {50, 65}, {65, 50}},  {"-90", {50, 35}, {50, 65}},  {"270", {50, 35}, {50, 65}},
        {"360", {65, 50}, {50, 65}}, {"-360", {65, 50}, {35, 50}}, {"180", {35, 50}, {65, 50}},
    };
    for (const SCase& c : cases)
    {
        ASSERT_EQ(Render(std::string(R"(
            Ov::Graphics::Context@ c = Current();
            c.source.SetRGB(1, 1, 1);
            c.settings.lineWidth = 4;
            c.transform.Translate(50, 50);
            c.transform.Rotate()") +
                         c.angle + R"();
            c.path.MoveTo(0, 0);
            c.path.LineTo(20, 0);
            c.StrokePath();)"),
                  "done")
            << Messages();
        EXPECT_TRUE(Lit(int(c.lit.x), int(c.lit.y))) << c.angle;
        EXPECT_FALSE(Lit(int(c.dark.x), int(c.dark.y))) << c.angle;
    }
}

TEST_F(ScriptGraphicsTest, PathsArcsAndBitmapSources)
{
    // A quarter arc from (60, 50) to (50, 60), clockwise on screen.
    ASSERT_EQ(Render(R"(
        Ov::Graphics::Context@ c = Current();
        c.source.SetRGB(1, 1, 1);
        c.settings.lineWidth = 3;
        c.path.Arc(50, 50, 10, 0, 90);
        c.StrokePath();)"),
              "done");
    // The arc's middle lies at 50 + 10 * cos 45, about 57.07, on both axes. (40, 50) and (43, 57)
    // are on the same circle at 180 and 135 degrees, so they would light up if the arc ran the
    // other way round.
    EXPECT_TRUE(Lit(60, 50));
    EXPECT_TRUE(Lit(50, 60));
    EXPECT_TRUE(Lit(57, 57));
    EXPECT_FALSE(Lit(40, 50));
    EXPECT_FALSE(Lit(43, 57));

    // The bitmap's pixel (10, 10) lies at the origin.
    ASSERT_EQ(Render(R"(
        Ov::Graphics::Bitmap@ dot = Ov::Graphics::CreateBitmap(20, 20);
        Ov::Graphics::Context@ d = dot.BuildContext();
        d.source.SetRGB(1, 1, 1);
        d.path.Rectangle(10, 10, 1, 1);
        d.FillPath();
        @d = null;
        Ov::Graphics::Context@ c = Current();
        c.source.SetBitmap(dot, 10, 10, Ov::Graphics::kExtendNone, Ov::Graphics::kFilterNearest);
        c.path.Rectangle(0, 0, 5, 5);
        c.FillPath();)"),
              "done")
        << Messages();
    EXPECT_TRUE(Lit(0, 0));
    // This pixel samples (11, 11) of the small bitmap, which was not filled; nearest filtering
    // keeps the dot from spreading.
    EXPECT_FALSE(Lit(1, 1));

    // Without a mask, painting through the mask paints everything.
    ASSERT_EQ(Render(R"(Ov::Graphics::Context@ c = Current(); c.source.SetRGB(1, 0, 0); c.PaintWithMask();)"),
              "done");
    EXPECT_EQ(Pixel(99, 99), (CColor{255, 0, 0}));
    EXPECT_EQ(Pixel(0, 0), (CColor{255, 0, 0}));
}

// The comparison happens inside the script: on a mismatch it throws the four heights, and Render
// then does not answer "done". The default height must be equal for "a" and "Ag", while the
// kTextBoundaries height must be larger for "Ag".
TEST_F(ScriptGraphicsTest, TextBoxesOfOneFontShareAHeightUnlessInkIsAsked)
{
    std::string heights;
    ASSERT_EQ(Render(R"(
        Ov::Graphics::Context@ c = Current();
        c.font.SelectFontFace("DejaVu Sans");
        c.font.SetFontSize(20);
        double line = c.font.GetTextSize("a").y;
        double lineAg = c.font.GetTextSize("Ag").y;
        double ink = c.font.GetTextSize("a", Ov::Graphics::kTextBoundaries).y;
        double inkAg = c.font.GetTextExtents("Ag", Ov::Graphics::kTextBoundaries).size.y;
        if (line != lineAg || !(inkAg > ink) || line <= 0)
            throw("heights " + line + " " + lineAg + " " + ink + " " + inkAg);)"),
              "done")
        << Messages();
}

TEST_F(ScriptGraphicsTest, ObjectsThatOutliveTheirSurfaceRefuseToDraw)
{
    // Runs without Render, so no surface has been made current.
    EXPECT_EQ(RunInt("return Ov::Graphics::GetCurrentContext() is null ? 1 : 0;"), 1)
        << "outside a rendering there is no context";
    ASSERT_EQ(Render(R"(
        @keptContext = Current();
        @keptPath = keptContext.path;
        @keptPattern = keptContext.patterns.NewRGB(1, 0, 0);)"),
              "done");
    struct SCase
    {
        const char* call;
    } cases[] = {{"keptContext.Paint();"},
                 {"keptPath.MoveTo(1, 1);"},
                 {"keptPattern.SelectAsSource();"},
                 {"keptContext.source.SetRGB(1, 1, 1);"}};
    // A call that raises nothing falls through to "drew", so a failure tells a missing exception
    // from one with another text.
    for (const SCase& c : cases)
        EXPECT_EQ(RunText(std::string("try { ") + c.call +
                          R"( } catch { return getExceptionInfo(); } return "drew";)"),
                  "Drawing surface is gone")
            << c.call;

    // A bitmap's context owns its surface: views kept after it refuse as well.
    EXPECT_EQ(RunText(R"(
        Ov::Graphics::Bitmap@ b = Ov::Graphics::CreateBitmap(10, 10);
        Ov::Graphics::Context@ c = b.BuildContext();
        Ov::Graphics::DrawPath@ p = c.path;
        p.MoveTo(1, 1);
        @c = null;
        try { p.LineTo(2, 2); } catch { return getExceptionInfo(); }
        return "drew";)"),
              "Drawing surface is gone");
}

} // namespace
