/*
 * Tests the drawer that wraps inner SVG markup and a set of attributes into a complete document
 * and renders it in a current colour inside its margins. A test sets the source first, then
 * colour, scale, margins or size, and reads back the document text, the embedded drawer's size,
 * hits or the pixels of a Cairo image. Later setter calls affect what the next question or Draw
 * returns, so their order within a test matters. Markup that fails to parse must leave the drawer
 * empty and put a message in the log.
 */
#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/drawers/SVGDrawers.h"

#include "core/objects/MessageLog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DSize;
using Orvel::Core::CNamedAttributes;

namespace
{

// The fill takes the drawer's current colour, which lets each test choose it. The final newline
// counts in the exact comparisons, because the closing svg tag is written straight after the inner
// text.
constexpr char kRect[] = "<rect width=\"10\" height=\"10\" fill=\"currentColor\"/>\n";

// The document text of a drawer over the attributes at scale 2 and size 40 x 30.
std::string DocumentAt40x30(const CNamedAttributes& attributes)
{
    CSVGSourceGraphics drawer;
    drawer.SetSource(kRect, &attributes);
    // The document's width and height are the size divided by this scale: 40 / 2 gives 20.000000
    // and 30 / 2 gives 15.000000.
    drawer.SetScaleFactor(2.0);
    drawer.SetSize({40, 30});
    // The answer is dropped; the call is made for its effect on the drawer before the text is
    // read.
    drawer.HasAlpha();
    return drawer.GetDocumentText();
}

TEST(SVGSourceGraphics, DocumentTextIsExactWithAndWithoutViewBoxInAnyNumericLocale)
{
    CNamedAttributes withViewBox;
    withViewBox.SetValue("viewBox", "0 0 10 10");
    CNamedAttributes plain;
    plain.SetValue("fill", "a\"<b");
    CNamedAttributes emptyViewBox;
    emptyViewBox.SetValue("viewBox", "");
    // A document whose attributes have no viewBox gets one that spans its own width and height,
    // and quotes and less-than signs in attribute values are written as entities.
    const struct
    {
        const CNamedAttributes* attributes;
        std::string text;
    } cases[] = {
        {&withViewBox, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"20.000000\" "
                       "height=\"15.000000\">\n" +
                           std::string(kRect) + "</svg>\n"},
        {&plain, "<svg xmlns=\"http://www.w3.org/2000/svg\" fill=\"a&quot;&lt;b\" width=\"20.000000\" "
                 "height=\"15.000000\" viewBox=\"0 0 20.000000 15.000000\">\n" +
                     std::string(kRect) + "</svg>\n"},
        {&emptyViewBox, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"\" width=\"20.000000\" "
                        "height=\"15.000000\" viewBox=\"0 0 20.000000 15.000000\">\n" +
                            std::string(kRect) + "</svg>\n"},
    };
    // The returned pointer may refer to storage that a later setlocale call overwrites, so the
    // name is copied before the locale changes.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // German numbers use a decimal comma, which would spoil the SVG if the text were formatted by
    // the locale. Where that locale is not installed the call returns null and changes nothing, so
    // the loop runs under the previous one.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const auto& test : cases)
        EXPECT_EQ(test.text, DocumentAt40x30(*test.attributes)) << (german ? "under de_DE" : "");
    // The locale belongs to the whole process, so it is put back before other tests can be
    // affected.
    std::setlocale(LC_NUMERIC, previous.c_str());
    for (const auto& test : cases)
        EXPECT_EQ(test.text, DocumentAt40x30(*test.attributes));

    CNamedAttributes declared;
    declared.SetValue("xmlns", "http://www.w3.org/2000/svg");
    // With false as third argument no width, height or viewBox is written, so the two zeros leave
    // no trace in the text.
    EXPECT_EQ("<svg xmlns=\"http://www.w3.org/2000/svg\">\nx</svg>\n",
              MakeSVGDocumentText(declared, "x", false, 0, 0))
        << "a declared namespace is not written twice";
}

TEST(SVGSourceGraphics, DrawsInTheCurrentColourInsideItsMargins)
{
    CNamedAttributes attributes;
    attributes.SetValue("viewBox", "0 0 10 10");
    CSVGSourceGraphics drawer;
    drawer.SetSource(kRect, &attributes);
    drawer.SetCurrentColour(CColor{255, 0, 0});
    drawer.SetHorizontalMargin(2);
    drawer.SetVerticalMargin(1);
    drawer.SetSize({24, 22});
    // Each margin counts on both sides: 24 - 2 * 2 = 20 and 22 - 2 * 1 = 20.
    EXPECT_EQ(C2DSize(20, 20), drawer.GetEmbeddedDrawer().GetSize());

    SCairoImage image(24, 22);
    drawer.Draw(*image.surface);
    EXPECT_EQ(0xFFFF0000u, image.Pixel(12, 11));
    EXPECT_EQ(0u, image.Pixel(1, 11)) << "left margin";
    EXPECT_EQ(0u, image.Pixel(12, 0)) << "top margin";
    // The embedded drawer covers columns 2 to 21 and rows 1 to 20, so this is its last pixel and
    // column 22 is already margin.
    EXPECT_EQ(0xFFFF0000u, image.Pixel(21, 20));
    EXPECT_EQ(0u, image.Pixel(22, 20)) << "right margin";

    EXPECT_FALSE(drawer.HasAlpha()) << "the document covers the embedded drawer";
    EXPECT_FALSE(drawer.SetOpacity(0.5));
    EXPECT_TRUE(drawer.HitTest({3, 2}));
    EXPECT_FALSE(drawer.HitTest({1, 2})) << "in the margin";
    // The new colour has to reach the hit answer without a Draw in between.
    drawer.SetCurrentColour(CColor{0, 0, 0});
    EXPECT_FALSE(drawer.HitTest({3, 2})) << "black does not hit";
}

TEST(SVGSourceGraphics, SizesFollowTheDocumentAndTheMargins)
{
    CNamedAttributes attributes;
    attributes.SetValue("viewBox", "0 0 24 12");
    attributes.SetValue("width", "24");
    attributes.SetValue("height", "12");
    CSVGSourceGraphics drawer;
    drawer.SetSource(kRect, &attributes);
    drawer.SetScaleFactor(1.5);
    drawer.SizeToContent();
    // The document's own 24 x 12 times the scale of 1.5; the margins are 0 here.
    EXPECT_EQ(C2DSize(36, 18), drawer.GetSize());

    // Margins of 3 leave 100 - 6 = 94. Margins of 60 would leave -20, which is cut to 0, and 24.8
    // leaves 50 - 49.6 = 0.4, which becomes 0 whole pixels.
    const struct
    {
        double horizontal, vertical;
        C2DSize size, embedded;
    } cases[] = {
        {3, 2, {100, 50}, {94, 46}},
        {60, 2, {100, 50}, {0, 46}},
        {0, 24.8, {100, 50}, {100, 0}},
    };
    for (const auto& test : cases)
    {
        CSVGSourceGraphics sized;
        sized.SetSource(kRect, &attributes);
        sized.SetHorizontalMargin(test.horizontal);
        sized.SetVerticalMargin(test.vertical);
        sized.SetSize(test.size);
        EXPECT_EQ(test.embedded, sized.GetEmbeddedDrawer().GetSize())
            << test.horizontal << " " << test.vertical;
        // A Cairo context that has met an error ignores all later drawing, so drawing at a width
        // or height of 0 must not cause one.
        SCairoImage image(4, 4);
        sized.Draw(*image.surface);
        EXPECT_FALSE(image.surface->HasError()) << "an empty drawer leaves the surface usable";
    }
}

TEST(SVGSourceGraphics, OnlyRealChangesAskForARedraw)
{
    CSVGSourceGraphics drawer;
    drawer.SetSize({10, 10});
    // Attached after the first SetSize, so that only the setters below are counted.
    SRedraws redraws(drawer);
    drawer.SetScaleFactor(1.0);
    drawer.SetHorizontalMargin(0);
    drawer.SetVerticalMargin(0);
    drawer.SetCurrentColour(CColor{});
    // The setters above repeat the values a new drawer already has; a negative scale asks for no
    // redraw either.
    drawer.SetScaleFactor(-2.0);
    EXPECT_EQ(0, redraws.count);
    drawer.SetInnerSVG(kRect);
    drawer.SetInnerSVG(kRect);
    EXPECT_EQ(2, redraws.count) << "new inner text always rebuilds";
    drawer.SetCurrentColour(CColor{1, 2, 3});
    EXPECT_EQ(3, redraws.count);
    EXPECT_EQ(kRect, drawer.GetInnerSVG());
}

TEST(SVGSourceGraphics, InlineMarkupFromTheSkinTextWriterIsAccepted)
{
    // What the skin parser writes for a template instance: its brackets cross the tags
    // of what it expanded to.
    const char* written = "<_TEMPLATE_INSTANCE_>\n<g>\n</_TEMPLATE_INSTANCE_>\n"
                          "<rect width=\"10\" height=\"10\" fill=\"currentColor\">\n</rect>\n</g>\n";
    CNamedAttributes attributes;
    attributes.SetValue("viewBox", "0 0 10 10");
    CSVGSourceGraphics drawer;
    drawer.SetSource(written, &attributes);
    drawer.SetCurrentColour(CColor{0, 0, 255});
    drawer.SetSize({10, 10});
    SCairoImage image(10, 10);
    drawer.Draw(*image.surface);
    // Stops the test here if nothing was parsed, since the pixel check would then only repeat the
    // failure.
    ASSERT_NE(nullptr, drawer.GetEmbeddedDrawer().GetImage());
    EXPECT_EQ(0xFF0000FFu, image.Pixel(5, 5));
    // The bracket closes before the g opened inside it, which XML does not allow, so both brackets
    // must be gone from the built text.
    EXPECT_EQ(std::string::npos, drawer.GetDocumentText().find("_TEMPLATE_INSTANCE_"));
}

TEST(SVGSourceGraphics, MarkupThatDoesNotParseShowsNothingAndIsReported)
{
    // Declared before the drawer, which is handed its address, so the log is destroyed last.
    Orvel::CoreUtilities::CMemMessageLog log;
    CSVGSourceGraphics drawer;
    drawer.SetMessageLog(&log);
    // The tag is never closed, which makes the parse fail; a null attribute list is passed as
    // well.
    drawer.SetSource("<rect width=\"10\"", nullptr);
    drawer.SetSize({10, 10});
    SCairoImage image(10, 10);
    drawer.Draw(*image.surface);
    EXPECT_EQ(nullptr, drawer.GetEmbeddedDrawer().GetImage());
    EXPECT_EQ(0u, image.Pixel(5, 5));
    EXPECT_FALSE(drawer.HitTest({5, 5}));
    EXPECT_TRUE(drawer.HasAlpha());
    // Draw, HitTest and HasAlpha have all been called by now, yet there is one entry: a broken
    // document is reported once, not at every use.
    EXPECT_EQ(1, log.GetLevelCount(0));
}

} // namespace
