#include "gui/controls/text/TextDrawer.h"
#include "gui/controls/text/TextLightWidget.h"

#include "core/base/Command.h"
#include "datamodel/capture/gestures/CaptureText.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/Font.h"
#include "graphics/drawing/TextFunctions.h"
#include "gui/core/application/TextMeasure.h"
#include "gui/widgets/DrawingHelpers.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;
using Orvel::DataModel::CCaptureText;
using Orvel::Graphics::CColor;
using Orvel::Graphics::CTextDrawer;
using Orvel::Graphics::CTextFormat;
namespace Fit = Orvel::Graphics;

// DejaVu Sans (from the tests' fonts.conf) with a character height of 13 px.
Orvel::Graphics::CFont DrawerTestFont(int height = 13)
{
    Orvel::Graphics::CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(height, 1);
    return Orvel::Graphics::CFont(description);
}

struct CRedrawCounter : Orvel::Core::TIArgCommand<const C2DRectangle&>
{
    void Execute(const C2DRectangle& rectangle) override
    {
        ++count;
        last = rectangle;
    }
    int count = 0;
    C2DRectangle last;
};

struct CDrawerCounter : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// The drawer's pixels over a base colour (white unless given), 0xRRGGBB each.
std::vector<std::uint32_t> Render(CTextDrawer& drawer, std::uint32_t base = 0xFFFFFF)
{
    const C2DSize size = drawer.GetSize();
    Orvel::Graphics::CDIBBitmap bitmap(size, 32);
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    surface->GetSource().SetRGB((base >> 16) / 255.0, (base >> 8 & 0xFF) / 255.0, (base & 0xFF) / 255.0);
    surface->Paint();
    drawer.Draw(*surface);
    surface->Flush();
    const auto* pixels = static_cast<const std::uint32_t*>(bitmap.GetBits());
    std::vector<std::uint32_t> result(pixels, pixels + size.width * size.height);
    for (std::uint32_t& pixel : result)
        pixel &= 0xFFFFFF;
    return result;
}

int InkedPixels(const std::vector<std::uint32_t>& pixels)
{
    int inked = 0;
    for (std::uint32_t pixel : pixels)
        inked += pixel != 0xFFFFFF ? 1 : 0;
    return inked;
}

// A drawer over its own text, left-aligned in the test font, black on white.
struct SLabel
{
    explicit SLabel(const char* text, bool autoSize = false) : source(text), drawer(source, autoSize)
    {
        drawer.SetFont(DrawerTestFont());
        drawer.SetBackgroundColor({255, 255, 255});
        CTextFormat format;
        format.horizontalAlignment = 0;
        drawer.SetTextFormat(format);
    }
    CCaptureText source;
    CTextDrawer drawer;
};

// What the drawer must show for a text it changed: the text placed by the layout
// helper, which measures it itself, black on white, left-aligned and centred.
std::vector<std::uint32_t> RenderText(const std::string& text, const C2DSize& size)
{
    CCaptureText blank("");
    CTextDrawer background(blank, false);
    background.SetBackgroundColor({255, 255, 255});
    background.SetSize(size);
    Orvel::Graphics::CDIBBitmap bitmap(size, 32);
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    background.Draw(*surface);
    Orvel::Graphics::CFont font = DrawerTestFont();
    surface->GetFont().SetFont(&font);
    surface->GetSource().SetRGB(0, 0, 0);
    Orvel::GUI::DrawTextInRect(*surface, text.c_str(), {0, 0, size.width, size.height},
                               Orvel::GUI::STextStyle{1, 0, 0.0}, nullptr);
    surface->Flush();
    const auto* pixels = static_cast<const std::uint32_t*>(bitmap.GetBits());
    std::vector<std::uint32_t> result(pixels, pixels + size.width * size.height);
    for (std::uint32_t& pixel : result)
        pixel &= 0xFFFFFF;
    return result;
}

double AdvanceWidth(const char* text)
{
    Orvel::Graphics::CDIBBitmap bitmap(C2DSize(2, 2), 32);
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    Orvel::Graphics::CFont font = DrawerTestFont();
    surface->GetFont().SetFont(&font);
    return surface->GetFont().GetTextSize(text, 0).x;
}

} // namespace

TEST(TextDrawerTest, AutoSizeFollowsTheMeasuredTextInTheAutomaticDimensions)
{
    Orvel::Graphics::CFont font = DrawerTestFont();
    const Orvel::GUI::STextExtents hello = Orvel::GUI::MeasureText("Hello", &font, nullptr, 13.0);
    const C2DSize box = Orvel::GUI::GetRotatedTextBoxSize(hello.width, hello.height, 0);
    const C2DSize turned = Orvel::GUI::GetRotatedTextBoxSize(hello.width, hello.height, 90);
    ASSERT_GT(box.width, box.height);
    // Each side gains 3 px and rounds half away from zero; a quarter turn swaps them.
    EXPECT_EQ(Orvel::GUI::GetRotatedTextBoxSize(20.2, 11.6, 0), C2DSize(23, 15));
    EXPECT_EQ(Orvel::GUI::GetRotatedTextBoxSize(20.2, 11.6, 90), C2DSize(15, 23));
    EXPECT_EQ(turned, C2DSize(box.height, box.width));
    struct SCase
    {
        bool autoWidth, autoHeight;
        double angle;
        C2DSize expected;
    };
    const SCase cases[] = {
        {true, true, 0, box},     {true, false, 0, {box.width, 40}}, {false, true, 0, {70, box.height}},
        {true, true, 90, turned}, {false, false, 0, {70, 40}},
    };
    for (const SCase& c : cases)
    {
        CCaptureText source("Hello");
        CTextDrawer drawer(source, false);
        drawer.SetFont(font);
        drawer.SetSize({70, 40});
        CTextFormat format;
        format.angle = c.angle;
        drawer.SetTextFormat(format);
        drawer.SetAutoSizeFlags(c.autoWidth, c.autoHeight);
        EXPECT_EQ(drawer.GetSize(), c.expected) << c.autoWidth << c.autoHeight << c.angle;
    }
}

TEST(TextDrawerTest, TextChangesRedrawEveryTimeAndResizeAnAutoSizedDrawer)
{
    CCaptureText source("a");
    CTextDrawer drawer(source, true);
    CRedrawCounter redraws;
    CDrawerCounter resizes;
    drawer.GetRedrawEvent().AddListener(&redraws);
    drawer.GetSizeChangedEvent().AddListener(&resizes);
    const int narrow = drawer.GetSize().width;

    source.SetValue("a much longer text");
    EXPECT_EQ(redraws.count, 1);
    EXPECT_EQ(resizes.count, 1);
    EXPECT_GT(drawer.GetSize().width, narrow);
    source.SetValue("a much longer text");
    EXPECT_EQ(redraws.count, 2);
    EXPECT_EQ(resizes.count, 1);
    drawer.GetRedrawEvent().Disconnect(&redraws);
    drawer.GetSizeChangedEvent().Disconnect(&resizes);
}

TEST(TextDrawerTest, SettersRedrawOnlyOnChangeExceptFontAndFormat)
{
    struct SCase
    {
        const char* name;
        std::function<void(CTextDrawer&)> change;
        int redraws;
    };
    const SCase cases[] = {
        {"same text colour",
         [](CTextDrawer& d) {
             d.SetTextColor({0, 0, 0});
         },
         0},
        {"new text colour",
         [](CTextDrawer& d) {
             d.SetTextColor({0, 0, 1});
         },
         1},
        {"same background",
         [](CTextDrawer& d) {
             d.SetBackgroundColor({0, 0, 0});
         },
         0},
        {"new background",
         [](CTextDrawer& d) {
             d.SetBackgroundColor({9, 0, 0});
         },
         1},
        {"same transparency", [](CTextDrawer& d) { d.SetTransparentBackground(false); }, 0},
        {"transparent", [](CTextDrawer& d) { d.SetTransparentBackground(true); }, 1},
        {"same fit", [](CTextDrawer& d) { d.SetFitText(Fit::kTextFitNone); }, 0},
        {"ellipsis", [](CTextDrawer& d) { d.SetFitText(Fit::kTextFitEllipsis); }, 1},
        {"upper case", [](CTextDrawer& d) { d.SetTextTransform(Fit::kTextTransformUpperCase); }, 1},
        {"equal font", [](CTextDrawer& d) { d.SetFont(d.GetFont()); }, 1},
        {"equal format", [](CTextDrawer& d) { d.SetTextFormat(d.GetTextFormat()); }, 1},
        {"scale", [](CTextDrawer& d) { d.SetScale(2.0); }, 0},
    };
    for (const SCase& c : cases)
    {
        CCaptureText source("text");
        CTextDrawer drawer(source, false);
        drawer.SetSize({50, 20});
        CRedrawCounter redraws;
        drawer.GetRedrawEvent().AddListener(&redraws);
        c.change(drawer);
        EXPECT_EQ(redraws.count, c.redraws) << c.name;
        if (redraws.count > 0)
        {
            EXPECT_EQ(redraws.last, C2DRectangle(0, 0, 50, 20)) << c.name;
        }
        drawer.GetRedrawEvent().Disconnect(&redraws);
    }
}

TEST(TextDrawerTest, ANewFontResizesAnAutoSizedDrawer)
{
    CCaptureText source("Sized");
    CTextDrawer drawer(source, true);
    drawer.SetFont(DrawerTestFont(13));
    const C2DSize small = drawer.GetSize();
    drawer.SetFont(DrawerTestFont(26));
    EXPECT_GT(drawer.GetSize().width, small.width + 10);
    EXPECT_GT(drawer.GetSize().height, small.height + 5);
}

TEST(TextDrawerTest, FittingShortensOnlyTextThatIsTooWide)
{
    const char* text = "Wide label text";
    const int full = static_cast<int>(std::ceil(AdvanceWidth(text)));
    // In every mode a text that fits is drawn as if nothing fitted it.
    for (Fit::ETextFitMode mode : {Fit::kTextFitTruncate, Fit::kTextFitEllipsis, Fit::kTextFitAbbreviate})
    {
        SLabel plain(text);
        SLabel fitted(text);
        plain.drawer.SetSize({full + 2, 20});
        fitted.drawer.SetSize({full + 2, 20});
        fitted.drawer.SetFitText(mode);
        EXPECT_EQ(Render(fitted.drawer), Render(plain.drawer)) << mode;
    }

    // Too narrow by a little: the longest prefix whose ellipsis form still fits.
    const int width = full - 4;
    std::string prefix = text;
    while (!prefix.empty() && static_cast<int>(AdvanceWidth((prefix + "...").c_str()) + 0.5) > width)
        prefix.pop_back();
    ASSERT_FALSE(prefix.empty());
    ASSERT_LT(prefix.size(), std::string(text).size());
    SLabel fitted(text);
    fitted.drawer.SetSize({width, 20});
    fitted.drawer.SetFitText(Fit::kTextFitEllipsis);
    EXPECT_EQ(Render(fitted.drawer), RenderText(prefix + "...", {width, 20}));

    // Narrower than any one character: the first glyph shows in part, truncation
    // leaves nothing.
    SLabel sliver(text);
    sliver.drawer.SetSize({3, 20});
    EXPECT_GT(InkedPixels(Render(sliver.drawer)), 0);
    sliver.drawer.SetFitText(Fit::kTextFitTruncate);
    EXPECT_EQ(InkedPixels(Render(sliver.drawer)), 0);
}

TEST(TextDrawerTest, ShortenedMultiByteTextStaysWholeCharacters)
{
    // "é" is two bytes; an ellipsis must follow whole characters, never half of one.
    const char* text = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    const int width = static_cast<int>(AdvanceWidth("\xC3\xA9\xC3\xA9\xC3\xA9...") + 1);
    SLabel fitted(text);
    fitted.drawer.SetSize({width, 20});
    fitted.drawer.SetFitText(Fit::kTextFitEllipsis);
    EXPECT_EQ(Render(fitted.drawer), RenderText("\xC3\xA9\xC3\xA9\xC3\xA9...", {width, 20}));
}

TEST(TextDrawerTest, AbbreviationTakesTheLongestAbbreviationThatFits)
{
    const char* text = "Frequency Modulation";
    const int width = static_cast<int>(AdvanceWidth(text)) * 2 / 3;
    std::string expected;
    for (int length = 20; length >= 0; --length)
    {
        expected =
            Orvel::Graphics::AbbreviateText(Orvel::Core::TDynamicVector<char>(text), length).GetString();
        if (static_cast<int>(AdvanceWidth(expected.c_str()) + 0.5) <= width)
            break;
    }
    ASSERT_LT(expected.size(), 18u);
    ASSERT_GT(expected.size(), 5u);
    SLabel fitted(text);
    fitted.drawer.SetSize({width, 20});
    fitted.drawer.SetFitText(Fit::kTextFitAbbreviate);
    EXPECT_EQ(Render(fitted.drawer), RenderText(expected, {width, 20})) << expected;
}

TEST(TextDrawerTest, CaseTransformDrawsTheConvertedText)
{
    SLabel lower("mixed Case");
    lower.drawer.SetSize({100, 20});
    lower.drawer.SetTextTransform(Fit::kTextTransformUpperCase);
    SLabel upper("MIXED CASE");
    upper.drawer.SetSize({100, 20});
    EXPECT_EQ(Render(lower.drawer), Render(upper.drawer));
}

TEST(TextDrawerTest, OpacityIsTheDrawersOwnOnlyOverATransparentBackground)
{
    SLabel opaque("HHHH");
    opaque.drawer.SetSize({60, 20});
    EXPECT_FALSE(opaque.drawer.SetOpacity(0.5));
    EXPECT_EQ(opaque.drawer.GetOpacity(), 1.0);
    EXPECT_FALSE(opaque.drawer.HasAlpha());
    std::vector<std::uint32_t> pixels = Render(opaque.drawer);
    std::uint32_t darkest = 0xFFFFFF;
    for (std::uint32_t pixel : pixels)
        darkest = std::min(darkest, pixel);
    EXPECT_EQ(darkest, 0u); // solid black stems: drawn fully opaque

    SLabel clear("HHHH");
    clear.drawer.SetSize({60, 20});
    clear.drawer.SetTransparentBackground(true);
    EXPECT_TRUE(clear.drawer.HasAlpha());
    EXPECT_TRUE(clear.drawer.SetOpacity(0.5));
    pixels = Render(clear.drawer);
    darkest = 0xFFFFFF;
    for (std::uint32_t pixel : pixels)
        darkest = std::min(darkest, pixel);
    EXPECT_NEAR(int(darkest & 0xFF), 128, 2); // black at half alpha over white
}

TEST(TextLightWidgetTest, BackgroundAndColoursComeFromTheSystem)
{
    const Orvel::GUI::SRgb window = Orvel::GUI::GetSystemColor(3);
    const Orvel::GUI::SRgb text = Orvel::GUI::GetSystemColor(0);
    for (bool transparent : {false, true})
    {
        Orvel::GUI::LightWidgets::CTextLightWidget label(transparent, false);
        EXPECT_STREQ(label.GetText().GetValue(), "");
        EXPECT_EQ(label.GetGraphics()->HasAlpha(), transparent);
        EXPECT_EQ(label.GetDrawer().GetBackgroundColor(), CColor(window.red, window.green, window.blue));
        EXPECT_EQ(label.GetDrawer().GetTextColor(), CColor(text.red, text.green, text.blue));
        // Over red, an opaque empty label shows the window colour, a transparent one nothing.
        label.SetSize({20, 10});
        const std::uint32_t face =
            transparent ? 0xFF0000u : (window.red << 16 | window.green << 8 | window.blue);
        for (std::uint32_t pixel : Render(label.GetDrawer(), 0xFF0000))
            ASSERT_EQ(pixel, face) << transparent;
    }
}

TEST(TextLightWidgetTest, AutoSizedLabelFollowsItsTextAndRedrawsOnEverySet)
{
    Orvel::GUI::LightWidgets::CTextLightWidget label(true, true);
    label.SetSize({1, 1}); // replaced by the measured size at the next text
    CDrawerCounter resized;
    CDrawerCounter redraws;
    label.GetSizeChangedEvent().AddListener(&resized);
    label.GetRedrawRequestedEvent().AddListener(&redraws);
    label.GetText().SetValue("Status line");
    const C2DSize size = label.GetSize();
    EXPECT_GT(size.width, 40);
    EXPECT_EQ(size, label.GetDrawer().GetSize());
    EXPECT_GE(resized.count, 1);
    const int before = redraws.count;
    label.GetText().SetValue("Status line");
    label.GetText().SetValue("Status line");
    EXPECT_EQ(redraws.count, before + 2);
    label.GetSizeChangedEvent().Disconnect(&resized);
    label.GetRedrawRequestedEvent().Disconnect(&redraws);
}

TEST(TextLightWidgetTest, OpacityLabelIsHalfOpaqueWhileDisabled)
{
    Orvel::GUI::LightWidgets::COpacityTextLightWidget label(true, false);
    CDrawerCounter opacityChanges;
    label.GetOpacityChangedEvent().AddListener(&opacityChanges);
    label.SetEnabled(false);
    label.SetEnabled(false);
    EXPECT_FLOAT_EQ(label.GetOpacity(), 0.5f);
    EXPECT_EQ(opacityChanges.count, 1);
    label.SetEnabled(true);
    EXPECT_FLOAT_EQ(label.GetOpacity(), 1.0f);
    EXPECT_EQ(opacityChanges.count, 2);
    label.GetOpacityChangedEvent().Disconnect(&opacityChanges);
}

namespace
{

// Renders the drawer and reports whether cairo is still in a good state afterwards
// (text cut inside a UTF-8 sequence puts the context into an error state).
bool RendersCleanly(CTextDrawer& drawer)
{
    const C2DSize size = drawer.GetSize();
    Orvel::Graphics::CDIBBitmap bitmap(C2DSize(std::max(size.width, 1), std::max(size.height, 1)), 32);
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    drawer.Draw(*surface);
    auto* context = static_cast<cairo_t*>(surface->GetInterface(Orvel::Graphics::kCairoContextTypeId));
    return context != nullptr && cairo_status(context) == CAIRO_STATUS_SUCCESS;
}

} // namespace

TEST(TextDrawerTest, FittingNeverSplitsAMultiByteCharacter)
{
    // Two-byte (é) and three-byte (CJK) characters at every width from none to all.
    for (const char* text : {"Fr\xC3\xA9quence", "\xE9\x9F\xB3\xE9\x87\x8F"})
    {
        const int full = static_cast<int>(std::ceil(AdvanceWidth(text)));
        for (Fit::ETextFitMode mode : {Fit::kTextFitTruncate, Fit::kTextFitEllipsis, Fit::kTextFitAbbreviate})
            for (int width = 0; width <= full; ++width)
            {
                SLabel fitted(text);
                fitted.drawer.SetSize({width, 20});
                fitted.drawer.SetFitText(mode);
                EXPECT_TRUE(RendersCleanly(fitted.drawer)) << text << " mode " << mode << " width " << width;
            }
    }
    // The prefix kept by truncation is whole characters: one character of 音量 shows alone.
    const int one = static_cast<int>(std::ceil(AdvanceWidth("\xE9\x9F\xB3")));
    SLabel fitted("\xE9\x9F\xB3\xE9\x87\x8F");
    fitted.drawer.SetSize({one + 1, 20});
    fitted.drawer.SetFitText(Fit::kTextFitTruncate);
    EXPECT_EQ(Render(fitted.drawer), RenderText("\xE9\x9F\xB3", {one + 1, 20}));
}

TEST(TextDrawerTest, FittingKeepsThePrefixThatRemovingOneCharacterAtATimeStopsAt)
{
    // The reference drops the last whole character until the rest (with "..." in
    // ellipsis mode) fits, as the drawer's result is defined.
    auto reference = [](std::string text, int width, bool ellipsis)
    {
        const std::string whole = text;
        if (static_cast<int>(std::ceil(AdvanceWidth(whole.c_str()))) <= width)
            return whole;
        do
        {
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
                text.pop_back();
            if (!text.empty())
                text.pop_back();
        } while (!text.empty() &&
                 static_cast<int>(AdvanceWidth((ellipsis ? text + "..." : text).c_str()) + 0.5) > width);
        return ellipsis ? text + "..." : text;
    };
    for (const char* text : {"Wide label text with several words", "Fr\xC3\xA9quence de coupure",
                             "\xE9\x9F\xB3\xE9\x87\x8F \xE9\x9F\xB3\xE9\x87\x8F \xE9\x9F\xB3"})
    {
        const int full = static_cast<int>(std::ceil(AdvanceWidth(text)));
        for (Fit::ETextFitMode mode : {Fit::kTextFitTruncate, Fit::kTextFitEllipsis})
            for (int width = 1; width <= full + 1; width += 3)
            {
                SLabel fitted(text);
                fitted.drawer.SetSize({width, 20});
                fitted.drawer.SetFitText(mode);
                const std::string expected = reference(text, width, mode == Fit::kTextFitEllipsis);
                if (expected == text)
                    continue; // drawn with the kept extents, covered above
                EXPECT_EQ(Render(fitted.drawer), RenderText(expected, {width, 20}))
                    << text << " mode " << mode << " width " << width << " expected " << expected;
            }
    }
}

TEST(TextDrawerTest, UpperCaseMapsAccentedLettersAndKeepsSharpS)
{
    struct SCase
    {
        const char* source;
        const char* drawnAs;
    };
    const SCase cases[] = {{"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
                           {"stra\xC3\x9F"
                            "e",
                            "STRA\xC3\x9F"
                            "E"}};
    for (const SCase& c : cases)
    {
        SLabel transformed(c.source);
        transformed.drawer.SetSize({80, 20});
        transformed.drawer.SetTextTransform(Fit::kTextTransformUpperCase);
        EXPECT_EQ(Render(transformed.drawer), RenderText(c.drawnAs, {80, 20})) << c.drawnAs;
    }
}

TEST(TextDrawerTest, OnlyATextThatTheTransformLeavesAloneDrawsWithTheKeptExtents)
{
    // Two draws each: an all-upper-case source is measured once and drawn twice with
    // that measurement; a text the transform changed never fills the kept extents (the
    // layout measures it itself).
    struct SCase
    {
        const char* source;
        int measurements;
    };
    for (const SCase& c : {SCase{"LOUD \xC3\x89T\xC3\x89", 1}, SCase{"quiet", 0}})
    {
        SLabel label(c.source);
        label.drawer.SetSize({120, 20});
        label.drawer.SetTextTransform(Fit::kTextTransformUpperCase);
        const int before = label.drawer.GetMeasurementCount();
        Render(label.drawer);
        Render(label.drawer);
        EXPECT_EQ(label.drawer.GetMeasurementCount() - before, c.measurements) << c.source;
    }
}
