// The text, image, font and canvas elements of a skin: their bindings to model
// objects at the linking stage, the text style cascade with both font-size
// modes, the font and colour objects they publish, LOAD_FONT's counted font
// files and CANVAS without a script engine.

#include <fontconfig/fontconfig.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include <cstdint>

#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/controls/StringViewer.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "graphics/surface/FontManager.h"
#include "graphics/drawing/CurrentDrawSurface.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/widgets/TextEditBox.h"
#include "skin/model/AppScriptEngine.h"
#include "skinui/common/FontProperties.h"
#include "skinui/common/ScriptCanvasGraphics.h"
#include "graphics/drawers/ImageGraphics.h"
#include "gui/controls/text/GUIStringEditableViewer.h"
#include "gui/controls/text/GUIStringViewer.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/layout/LayoutCell.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/PrivateFonts.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace Obj = DataModel::Objects;
using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// Tests load a fragment of skin text and then look at the result from two sides: the light
// widgets, by their index under the host's root, and the published model objects, by identifier.
class CTextElementsTest : public ::testing::Test
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};

    CTextElementsTest()
    {
        // HOST makes the host's root the light container of what it holds; P
        // refers to the identifier in "ref"; RO publishes "s" as a read-only string.
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // Only the third member of the level is set, to the host's root. Widgets built inside
            // HOST become children of that root, which is why Child can find them by index.
            handler.PushWidgetLevel({nullptr, nullptr, &host.root, nullptr}, {});
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        loader.GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
        auto* readOnly = new CRecordingWidgetParser;
        readOnly->onBuild = [](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            CSkinModelFactory& factory = handler.GetModelFactory();
            // The cast selects the read-only string interface for the published object. The first
            // linking error below depends on it, since TEXT_FIELD needs a string it can write.
            return factory.GetModel().AddObject(
                "s", static_cast<Obj::IConstCaptureString*>(new DataModel::Controls::CStringViewer()),
                &factory.GetRequiredObjects(), 1);
        };
        loader.GetHandler().AddCustomWidgetParser("RO", readOnly, true);
    }
    // The log is cleared here, so line counts concern this load alone. The model and widgets are
    // not cleared: a test that loads again and reads child 0 calls host.data.Clear() in between.
    bool Load(const std::string& elements)
    {
        log.Clear();
        return loader.LoadFromText(("<SKIN><HOST>" + elements + "</HOST></SKIN>").c_str(), nullptr);
    }
    // An index past the last child gives null instead of reaching GetChildAt.
    GUI::ILightWidget* Child(std::size_t index) const
    {
        return index < host.root.GetChildCount() ? host.root.GetChildAt(index) : nullptr;
    }
    // Null means either that there is no such child or that it has another type, so one ASSERT_NE
    // on the result checks both.
    template <class T>
    T* ChildAs(std::size_t index) const
    {
        return dynamic_cast<T*>(Child(index));
    }
    Runtime::IDynamicObject* Object(const char* id)
    {
        return host.data.GetSkinModel().GetObjects()->GetObject(id);
    }
    // Asks for one interface of the object. Asking for ICaptureParam or ICaptureString, not their
    // const forms, therefore also checks that a skin may write the object.
    template <class T>
    T* ObjectAs(const char* id)
    {
        return Runtime::GetInterfaceAs<T>(Object(id));
    }
    void TearDown() override { host.data.Clear(); }
};

using DataModel::GUIWidgets::CGUIStringEditableViewer;
using DataModel::GUIWidgets::CGUIStringViewer;
using GUI::LightWidgets::CTextLightWidget;

TEST_F(CTextElementsTest, BindingErrorsAtLinkingAreExactLines)
{
    struct SCase
    {
        const char* skin;
        const char* line;
    };
    // The rows fail for different reasons: a string that is read-only, a missing string_id, a
    // parameter in place of a string, and an object published too late. The missing attribute acts
    // as an empty identifier, so its line begins with the colon.
    const SCase cases[] = {
        {"<RO/><TEXT_FIELD string_id='s'/>", "s: Unknown string identifier (wrong object type)."},
        {"<TEXT_FIELD/>", ": Unknown identifier (object does not exist)."},
        {"<MODEL><PARAM id='p'/></MODEL><TEXT_FIELD string_id='p'/>",
         "p: Unknown string identifier (wrong object type)."},
        // Linked at the end of the MODEL element, before the TEXT read later publishes it.
        {"<TEXT_FIELD string_id='later.font_face'/><MODEL/><TEXT id='later' value='x'/>",
         "later.font_face: Unknown identifier (object does not exist)."},
    };
    for (const SCase& c : cases)
    {
        EXPECT_FALSE(Load(c.skin)) << c.skin;
        // Exactly one line is expected, so an error reported twice, for example at two linking
        // stages, fails as well.
        EXPECT_EQ(CountLines(log, c.line), 1) << c.skin;
        host.data.Clear();
    }
}

TEST_F(CTextElementsTest, ViewersBindAtTheLaterModelAndEachDisconnectsOnce)
{
    // All three elements name s before the MODEL that declares it, so nothing can be bound when
    // they are created. The text "hello" can only arrive through the default of s, and "ignored"
    // must not show up.
    ASSERT_TRUE(Load("<TEXT string_id='s' value='ignored'/><TEXT string_id='s'/>"
                     "<TEXT_FIELD string_id='s'/><MODEL><STRING id='s' default='hello'/></MODEL>"));
    auto* first = ChildAs<CGUIStringViewer>(0);
    auto* second = ChildAs<CGUIStringViewer>(1);
    auto* field = ChildAs<CGUIStringEditableViewer>(2);
    ASSERT_NE(first, nullptr) << "\"string_id\" beats \"value\"";
    ASSERT_NE(second, nullptr);
    ASSERT_NE(field, nullptr);
    // A viewer accepts the writable string.
    EXPECT_STREQ(first->GetBinding().GetValue(), "hello");
    // The two kinds of widget keep their string differently: a viewer has a viewed string, an
    // editable field a controlled one, which it can also write.
    EXPECT_NE(second->GetBinding().GetViewedString(), nullptr);
    EXPECT_NE(field->GetBinding().GetControlledString(), nullptr);

    // Disconnecting unbinds the widgets but must not destroy them, since the three pointers are
    // used again right after it. A binding left in place would point into a model that is about to
    // go.
    host.data.Disconnect();
    EXPECT_EQ(first->GetBinding().GetViewedString(), nullptr);
    EXPECT_EQ(second->GetBinding().GetViewedString(), nullptr);
    EXPECT_EQ(field->GetBinding().GetControlledString(), nullptr);
}

TEST_F(CTextElementsTest, FontSizeRules)
{
    // The field current is the font height before the attributes are applied, and height the one
    // expected after.
    struct SCase
    {
        const char* scaling;
        int current;
        const char* sizes; // "font_size=...;font_height=..." pairs
        int height;
    };
    // Absolute and signed sizes are multiplied by the scaling: 12 x 1.5 = 18, and +2 adds 3 to 20,
    // giving 23. A result below zero stops at 0, as for 20 - 30. A percentage is cut to a whole
    // number: 80% of 21 is 16.8, so 16. A readable font_size beats font_height; with "big" the
    // font_height of 9 is used, and "x7" alone leaves 21.
    const SCase cases[] = {
        {"1.5", 10, "font_size=12", 18},
        {"1.5", 20, "font_size=+2", 23},
        {"1", 20, "font_size=-30", 0},
        {"1", 21, "font_size=80%", 16},
        {"1", 21, "font_size=big;font_height=9", 9},
        {"1", 21, "font_size=7;font_height=9", 7},
        {"1", 21, "font_size=x7", 21},
    };
    CSkinUIElementsHandler& handler = loader.GetHandler();
    for (const SCase& c : cases)
    {
        Core::CNamedAttributes style;
        style.SetValue("scaling", c.scaling);
        // The scaling reaches ApplyFontAttributes through the pushed text style, not through the
        // attributes. ResetStacks at the end of the round drops that style, so one case's scaling
        // cannot affect the next.
        handler.PushTextStyle(style, false);
        Core::CNamedAttributes attributes;
        const std::string sizes = c.sizes;
        // Splits the pairs at semicolons. For "font_size=7;font_height=9" the first end is 11 and
        // the second is the length, 25, because min replaces the npos of a failed find. The
        // position then becomes 26, which ends the loop.
        for (std::size_t at = 0; at < sizes.size();)
        {
            const std::size_t end = std::min(sizes.find(';', at), sizes.size());
            const std::string pair = sizes.substr(at, end - at);
            const std::size_t equals = pair.find('=');
            attributes.SetValue(pair.substr(0, equals).c_str(), pair.substr(equals + 1).c_str());
            at = end + 1;
        }
        CSkinUIElementsHandler::SFontEntry entry{
            std::make_shared<Graphics::CSharedFont>(*handler.GetCurrentFont().font), 1};
        // Each round builds a new entry and sets its starting height, so relative sizes do not add
        // up from case to case.
        entry.font->GetDescription().SetHeight(c.current, 1);
        log.Clear();
        handler.ApplyFontAttributes(entry, attributes);
        EXPECT_EQ(entry.font->GetDescription().GetHeight(), c.height) << c.sizes << " at " << c.scaling;
        // Unreadable sizes such as "big" and "x7" are passed over without a message.
        EXPECT_EQ(log.GetCount(), 0) << c.sizes;
        handler.ResetStacks();
    }
}

TEST_F(CTextElementsTest, FontWordsAndQuality)
{
    // A row names one attribute but lists all four properties, so it also proves that the other
    // three were left alone. The unknown words "heavy" and "best" change nothing.
    struct SCase
    {
        const char* name;
        const char* value;
        int weight, quality;
        bool italic, underline;
    };
    // Starting from weight 400, quality 0, upright, not underlined.
    const SCase cases[] = {
        {"font_weight", "bold", 700, 0, false, false},   {"font_weight", "heavy", 400, 0, false, false},
        {"font_style", "italic", 400, 0, true, false},   {"text_decoration", "underline", 400, 0, false, true},
        {"font_quality", "cleartype", 400, 2, false, false}, {"font_quality", "anti_alias", 400, 1, false, false},
        {"font_quality", "no_anti_alias", 400, 3, false, false}, {"font_quality", "best", 400, 0, false, false},
    };
    CSkinUIElementsHandler& handler = loader.GetHandler();
    for (const SCase& c : cases)
    {
        CSkinUIElementsHandler::SFontEntry entry{
            std::make_shared<Graphics::CSharedFont>(*handler.GetCurrentFont().font), 1};
        // The reference is taken before ApplyFontAttributes and read after it, so the test relies
        // on the attributes being written into this same description. Setting all four properties
        // first makes the expectations independent of the font the handler starts with.
        Graphics::IFontDescription& d = entry.font->GetDescription();
        d.SetWeight(400);
        d.SetQuality(0);
        d.SetItalic(false);
        d.SetUnderline(false);
        Core::CNamedAttributes attributes;
        attributes.SetValue(c.name, c.value);
        handler.ApplyFontAttributes(entry, attributes);
        EXPECT_EQ(d.GetWeight(), c.weight) << c.value;
        EXPECT_EQ(d.GetQuality(), c.quality) << c.value;
        EXPECT_EQ(d.IsItalic(), c.italic) << c.value;
        EXPECT_EQ(d.IsUnderline(), c.underline) << c.value;
    }
}

TEST_F(CTextElementsTest, ATooltipSizesItsFontInTheModeAroundIt)
{
    struct SCase
    {
        const char* cell;
        int warnings;
    };
    // A relative size in the cell mode mixes modes only where the style around is in characters.
    const SCase cases[] = {{"<CELL font_size_mode='cell' font_size='20'>", 0}, {"<CELL font_size='20'>", 1}};
    for (const SCase& c : cases)
    {
        // The load has to succeed in both cases: mixing modes is reported but does not reject the
        // skin.
        ASSERT_TRUE(Load(std::string(c.cell) +
                         "<WIDGET width='10' height='10'><TOOLTIP text='a' font_size_mode='cell' font_size='+2'/>"
                         "</WIDGET></CELL>"))
            << c.cell;
        EXPECT_EQ(CountLines(log, "TOOLTIP font_size=+2: mixing font size modes may result in unexpected font size"),
                  c.warnings)
            << c.cell;
    }
}

TEST_F(CTextElementsTest, MixingSizeModesWarnsAndApplies)
{
    ASSERT_TRUE(Load("<CELL font_size='20'><TEXT font_size_mode='cell' font_size='90%' value='x'/></CELL>"));
    // Together with the next check this shows that the mixing line is the one and only message of
    // level 1.
    EXPECT_EQ(log.GetLevelCount(1), 1);
    EXPECT_EQ(CountLines(log, "TEXT font_size=90%: mixing font size modes may result in unexpected font size"), 1);
    const auto& description = ChildAs<CTextLightWidget>(0)->GetDrawer().GetFont().GetDescription();
    // 90% of the surrounding 20 is 18. The size is applied in spite of the warning, and the unit
    // follows the mode the TEXT itself asked for, not that of the CELL.
    EXPECT_EQ(description.GetHeight(), 18);
    EXPECT_EQ(description.GetHeightUnit(), 0);
}

TEST_F(CTextElementsTest, TextSizeFollowsTheTextWithoutWidth)
{
    // Both texts ask for word breaking, but only the second has a width to break at. The CELL
    // doubles that width.
    ASSERT_TRUE(Load("<TEXT word_break='true' value='some words'/>"
                     "<CELL scaling='2'><TEXT word_break='true' width='100' value='some words'/></CELL>"));
    auto* free = ChildAs<CTextLightWidget>(0);
    auto* fixed = ChildAs<CTextLightWidget>(1);
    ASSERT_NE(free, nullptr);
    ASSERT_NE(fixed, nullptr);
    // Bit 2 of the format flags is the word break.
    EXPECT_EQ(free->GetDrawer().GetTextFormat().flags & 2u, 0u) << "no word break without a width";
    EXPECT_TRUE(free->GetDrawer().IsAutoWidth());
    EXPECT_EQ(free->GetDrawer().GetSize(), free->GetDrawer().ComputeTextSize(0));
    // Without this check the equality above would also hold for a text measured as empty.
    EXPECT_GT(free->GetDrawer().GetSize().width, 0);
    EXPECT_EQ(fixed->GetDrawer().GetTextFormat().flags & 2u, 2u);
    EXPECT_FALSE(fixed->GetDrawer().IsAutoWidth());
    // 100 skin pixels at scaling 2 make 200.
    EXPECT_EQ(fixed->GetDrawer().GetSize().width, 200);
}

TEST_F(CTextElementsTest, ImageFillModes)
{
    struct SCase
    {
        const char* attributes;
        int mode;
        bool autoSize;
    };
    // With neither attribute the image is drawn as it is, and with both of them stretch wins over
    // repeat.
    const SCase cases[] = {
        {"", Graphics::CImageGraphics::kFillAsIs, false},
        {"repeat='true'", Graphics::CImageGraphics::kFillRepeat, true},
        {"stretch='true'", Graphics::CImageGraphics::kFillStretch, false},
        {"repeat='true' stretch='true'", Graphics::CImageGraphics::kFillStretch, true},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(std::string("<IMAGE width='30' height='10' ") + c.attributes + "/>")) << c.attributes;
        auto* image = ChildAs<GUI::LightWidgets::CBitmapLightWidget>(0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->imageDrawer.GetFillMode(), c.mode) << c.attributes;
        // The size comes from width and height and must be the same in each fill mode.
        EXPECT_EQ(image->imageDrawer.GetSize(), (Core::C2DSize{30, 10})) << c.attributes;
        // Removes the image, so that the next round finds its own image as child 0.
        host.data.Clear();
    }
}

TEST_F(CTextElementsTest, CanvasWithoutEngineIsSkippedAndSiblingsStayInPlace)
{
    // The canvas pushes only its text style; its end must not pop the ROW.
    std::map<std::string, Layout::ILayoutCell*> cells;
    auto* probe = new CRecordingWidgetParser;
    // Q notes which layout cell is current at its place in the skin. Comparing the cells noted
    // before and after the canvas shows whether the layout stack was disturbed between them.
    probe->onBuild = [&cells](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
    {
        cells[attributes.GetValue("tag")] = handler.GetCurrentLayoutCell();
        return true;
    };
    loader.GetHandler().AddCustomWidgetParser("Q", probe, true);
    // If the canvas's end popped a level it had not pushed, the ROW would close early and "after"
    // would be noted in the cell outside it.
    ASSERT_TRUE(Load("<ROW><Q tag='before'/><TEXT value='a'/><CANVAS render_script='x'/><TEXT value='b'/>"
                     "<Q tag='after'/></ROW><Q tag='outside'/><TEXT value='c'/>"));
    EXPECT_EQ(CountLines(log, "No script engine available, cannot use script canvas."), 1);
    // operator[] creates a null entry for a tag that was not recorded. Without this check, two
    // probes that did not run would compare equal below.
    ASSERT_NE(cells["before"], nullptr);
    EXPECT_EQ(cells["after"], cells["before"]) << "the canvas's end left the row open";
    EXPECT_NE(cells["outside"], cells["before"]);
    // The three texts are the only children: the skipped canvas leaves no placeholder, so "b"
    // directly follows "a".
    ASSERT_EQ(host.root.GetChildCount(), 3u);
    auto* a = ChildAs<CTextLightWidget>(0);
    auto* b = ChildAs<CTextLightWidget>(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetText().GetValue(), "b");
    // Each text style pushed during the load has been popped again, that of the skipped canvas
    // included.
    EXPECT_EQ(loader.GetHandler().GetStackDepths().fonts, 0u);
}

TEST_F(CTextElementsTest, FontObjectsReadAndWriteTheDrawersFont)
{
    // The P elements make the font objects wanted, so that the TEXT publishes them. The scaling of
    // 2 separates sizes as the skin sees them from the heights stored in the drawer's font.
    ASSERT_TRUE(Load("<CELL scaling='2'><TEXT id='t' font_size='12' font_weight='bold' value='x'/></CELL>"
                     "<P ref='t.font_weight'/><P ref='t.font_size'/><P ref='t.font_face'/><P ref='t.font_style'/>"));
    auto* text = ChildAs<CTextLightWidget>(0);
    ASSERT_NE(text, nullptr);
    auto& drawer = text->GetDrawer();
    auto* weight = ObjectAs<Obj::ICaptureParam>("t.font_weight");
    auto* size = ObjectAs<Obj::ICaptureParam>("t.font_size");
    auto* face = ObjectAs<Obj::ICaptureString>("t.font_face");
    ASSERT_NE(weight, nullptr);
    ASSERT_NE(size, nullptr);
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(weight->GetInfo().GetName(), "Font Weight");

    // The weight object reads as a yes or no with its threshold at 700: 699 still reads 0, and 700
    // reads 1.
    struct SWeight
    {
        int set;
        double reads;
    };
    for (const SWeight w : {SWeight{699, 0.0}, SWeight{700, 1.0}})
    {
        // The font is changed by editing a clone and handing it back to the drawer, past the
        // published object. The object was made earlier, so a correct reading shows that it asks
        // the drawer each time.
        std::unique_ptr<Graphics::IFont> font(drawer.GetFont().Clone());
        font->GetDescription().SetWeight(w.set);
        drawer.SetFont(*font);
        EXPECT_EQ(weight->GetValue(), w.reads) << w.set;
    }
    // Writing works the other way round: 0 sets the weight to 400, after the loop left it at 700.
    weight->SetValue(0);
    EXPECT_EQ(drawer.GetFont().GetDescription().GetWeight(), 400);

    // Sizes in skin pixels at scale 2.
    std::unique_ptr<Graphics::IFont> font(drawer.GetFont().Clone());
    // Odd on purpose: 25 / 2 = 12.5 reads as 13, and writing 13 stores 13 x 2 = 26. Reading a size
    // and writing it back can therefore change an odd height by one.
    font->GetDescription().SetHeight(25, font->GetDescription().GetHeightUnit());
    drawer.SetFont(*font);
    EXPECT_EQ(size->GetValue(), 13.0);
    size->SetValue(13);
    EXPECT_EQ(drawer.GetFont().GetDescription().GetHeight(), 26);

    // The new face is checked in the drawer's font and through the object, so a write that stayed
    // inside the object would fail.
    face->SetValue("DejaVu Serif");
    EXPECT_STREQ(drawer.GetFont().GetDescription().GetFaceName(), "DejaVu Serif");
    EXPECT_STREQ(face->GetValue(), "DejaVu Serif");
}

TEST_F(CTextElementsTest, TextColourObjectsAndBackgroundOnlyWhenGiven)
{
    // Each element is referenced for one channel only. The second has no background_color, so its
    // reference stays unanswered, and this is no error for the load.
    ASSERT_TRUE(Load("<TEXT id='t' text_color='#1000FF' font_size='30' font_weight='bold' value='MM'/>"
                     "<TEXT id='u' value='y'/>"
                     "<P ref='t.text_color.r'/><P ref='u.background_color.g'/><P ref='t.font_size'/>"));
    auto* red = ObjectAs<Obj::ICaptureParam>("t.text_color.r");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(Object("t.text_color.g"), nullptr) << "only the referenced channel";
    EXPECT_EQ(Object("u.background_color.g"), nullptr) << "no background colour given";
    // Red is hexadecimal 10, that is 16 of 255 or about 0.0627, which the value text shows with
    // two decimals as 0.06.
    EXPECT_NEAR(red->GetValue(), 16.0 / 255.0, 1e-9);
    // The text is a character array that the caller must release, hence the array form of
    // unique_ptr.
    const std::unique_ptr<const char[]> text(red->GetValueText());
    EXPECT_STREQ(text.get(), "0.06");

    // Pixels of the drawn text that are purple (red and blue both high).
    Graphics::CTextDrawer& drawer = ChildAs<CTextLightWidget>(0)->GetDrawer();
    // Draws the text on a new, empty image at each call, so that the count before the colour
    // change cannot leak into the one after it.
    auto purplePixels = [&drawer]
    {
        cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 60);
        cairo_t* context = cairo_create(pixels);
        {
            Graphics::CairoDrawSurface surface(context);
            drawer.Draw(surface);
        }
        cairo_destroy(context);
        // Cairo requires a flush before the pixel data is read directly.
        cairo_surface_flush(pixels);
        int count = 0;
        for (int y = 0; y < 60; ++y)
        {
            // Rows are located by the stride, which cairo may make longer than the width needs. In
            // ARGB32 each pixel is one 32-bit number with red in bits 16 to 23 and blue in bits 0
            // to 7.
            const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(pixels) +
                                                                      y * cairo_image_surface_get_stride(pixels));
            for (int x = 0; x < 120; ++x)
                count += ((row[x] >> 16) & 0xFF) > 200 && (row[x] & 0xFF) > 200 ? 1 : 0;
        }
        cairo_surface_destroy(pixels);
        return count;
    };
    // At first the text has red 16 and blue 255, so its pixels fail the red limit of 200. After
    // 1.0 is written to red, both channels are at 255 and the glyph pixels count.
    EXPECT_EQ(purplePixels(), 0);
    red->SetValue(1.0);
    EXPECT_EQ(drawer.GetTextColor(), (Graphics::CColor{255, 0, 255}));
    EXPECT_GT(purplePixels(), 20) << "the text is drawn in the written colour";
}

TEST_F(CTextElementsTest, ElementWithoutIdPublishesNothing)
{
    // The references spell out what an empty id followed by the usual suffix would give, so an
    // object published under such a name would be found here.
    ASSERT_TRUE(Load("<TEXT value='x'/><P ref='.font_size'/><P ref='.text_color.r'/>"));
    EXPECT_EQ(Object(".font_size"), nullptr);
    EXPECT_EQ(Object(".text_color.r"), nullptr);
}

TEST_F(CTextElementsTest, EditBoxBackgroundWhileEdited)
{
    struct SCase
    {
        const char* background;
        const char* edited;
        GUI::SWindowColour rest, editing;
    };
    // Read from an untouched box, because the last row gives no background_color and must leave
    // the resting colour as it was.
    const GUI::SWindowColour initial = DataModel::GUIWidgets::CGUISysStringEditBox().GetBackgroundColor();
    // Without an edit colour the background also serves while editing, as in the first row. With
    // one, the two colours are independent of each other.
    const SCase cases[] = {
        {"#FF0000", nullptr, {255, 0, 0}, {255, 0, 0}},
        {"#FF0000", "#0000FF", {255, 0, 0}, {0, 0, 255}},
        {nullptr, "#00FF00", initial, {0, 255, 0}},
    };
    CSkinUIElementsHandler& handler = loader.GetHandler();
    for (const SCase& c : cases)
    {
        Core::CNamedAttributes attributes;
        if (c.background != nullptr)
            attributes.SetValue("background_color", c.background);
        if (c.edited != nullptr)
            attributes.SetValue("background_edit_color", c.edited);
        // The skin UI owns the box once it is attached.
        auto* box = new DataModel::GUIWidgets::CGUISysStringEditBox();
        handler.ApplyEditBoxAttributes(*box, attributes);
        // The box keeps two colours: the background colour for when it is at rest and the text
        // background colour for while it is edited.
        const GUI::SWindowColour rest = box->GetBackgroundColor();
        const GUI::SWindowColour editing = box->GetTextBackgroundColor();
        EXPECT_EQ((std::tuple{rest.red, rest.green, rest.blue}), (std::tuple{c.rest.red, c.rest.green, c.rest.blue}))
            << (c.background ? c.background : "-");
        EXPECT_EQ((std::tuple{editing.red, editing.green, editing.blue}),
                  (std::tuple{c.editing.red, c.editing.green, c.editing.blue}))
            << (c.edited ? c.edited : "-");
        handler.ResetStacks();
    }
}

TEST(ScriptCanvasFont, WithoutAFontTheDefaultFaceIsReadAndAChangeKeepsACopy)
{
    // This canvas has neither a render command nor a font, so the wrapper has to answer from the
    // system default.
    CScriptCanvasGraphics canvas(nullptr, false);
    FontWrapper<CScriptCanvasGraphics> font(canvas, 1.0);
    EXPECT_STREQ(font.GetFace(), Graphics::GetDefaultSystemFont().GetDescription().GetFaceName());
    // Reading the face must not give the canvas a font. That happens at the first change, the
    // SetWeight below.
    EXPECT_FALSE(canvas.IsFontSet());
    font.SetWeight(1);
    ASSERT_TRUE(canvas.IsFontSet());
    // Weight 1 means bold and is stored as 700, while the face of the default font is carried over
    // into the canvas's own font.
    EXPECT_EQ(canvas.GetFont()->GetDescription().GetWeight(), 700);
    EXPECT_STREQ(canvas.GetFont()->GetDescription().GetFaceName(),
                 Graphics::GetDefaultSystemFont().GetDescription().GetFaceName());
    EXPECT_NE(Graphics::GetDefaultSystemFont().GetDescription().GetWeight(), 700)
        << "the system default font itself is left alone";
}

TEST(ScriptCanvasGraphics, StartsBlackTransparentUnscaledAndDrawsNothingOnceDisconnected)
{
    struct SCountingRender : Core::ICommand
    {
        void Execute() override { ++runs; }
        int runs = 0;
    } render;
    // The command is a local declared before both canvases, so it outlives them. They differ in
    // the second argument alone, which is the answer HitTest gives.
    CScriptCanvasGraphics canvas(&render, false);
    CScriptCanvasGraphics sensitive(&render, true);
    EXPECT_FALSE(canvas.GetScriptHandlesOpacity());
    EXPECT_FALSE(canvas.SetOpacity(0.5)) << "the script does not handle opacity by default";
    EXPECT_TRUE(canvas.IsTransparent());
    EXPECT_EQ(canvas.GetPixelScaleFactor(), 1.0);
    EXPECT_EQ(canvas.GetTextColor(), (Graphics::CColor{0, 0, 0}));
    EXPECT_FALSE(canvas.IsFontSet());
    // Mouse sensitivity answers for every point, inside the size or not.
    for (const Core::C2DPoint point : {Core::C2DPoint{0, 0}, Core::C2DPoint{50, -3}})
    {
        EXPECT_FALSE(canvas.HitTest(point));
        EXPECT_TRUE(sensitive.HitTest(point));
    }

    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* context = cairo_create(pixels);
    {
        Graphics::CairoDrawSurface surface(context);
        canvas.Draw(surface);
        EXPECT_EQ(render.runs, 1);
        // The second Draw uses the same surface and the same live command, so an unchanged count
        // can only be due to the disconnection.
        canvas.Disconnect();
        canvas.Draw(surface);
        EXPECT_EQ(render.runs, 1) << "a disconnected canvas runs no command";
    }
    cairo_destroy(context);
    cairo_surface_destroy(pixels);
}

// A script engine whose compiled scripts are render commands of the test: each
// fills a 2 x 2 skin-pixel square on the current script surface in the
// surface's current colour, and records the surface it drew on.
class CRenderEngine : public virtual IAppScriptEngine, public virtual IScriptLoader
{
public:
    // Reports to its engine instead of keeping results itself, so that the test can read them
    // without access to the command. The engine has to outlive its commands, since they hold a
    // reference to it.
    class CRender : public Core::ICommand
    {
    public:
        explicit CRender(CRenderEngine& engine) : m_engine(engine) {}
        void Execute() override
        {
            // The surface is not passed in: a script finds it as the current draw surface, which
            // the canvas has to set around the call. The run and the surface are recorded before
            // the null check, so a call without a surface is noticed too.
            Graphics::IDrawSurface* surface = Graphics::GetCurrentDrawSurface();
            m_engine.drawnOn = surface;
            ++m_engine.runs;
            if (surface == nullptr)
                return;
            surface->GetPath().Rectangle(0, 0, 2, 2);
            surface->FillPath();
        }

    private:
        CRenderEngine& m_engine;
    };

    // These steps report success without doing anything, so that a load gets as far as compiling
    // the render script.
    bool PreCompile(const Runtime::IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary&) override { return true; }
    bool CompileScripts(Core::IMessageLog*) override { return true; }
    void Disconnect() override {}
    // Records the owner and the source joined by a colon, with an empty owner if none is given,
    // and returns a new command at each call. For the canvas c below this is "c:draw".
    Core::ICommand* CompileCommand(const char* source, const char* ownerId, const char*, int) override
    {
        sources.push_back(std::string(ownerId != nullptr ? ownerId : "") + ":" + source);
        return new CRender(*this);
    }

    std::vector<std::string> sources;
    Graphics::IDrawSurface* drawnOn = nullptr;
    int runs = 0;
};

class CRenderEngineFactory : public IAppScriptEngineFactory
{
public:
    // Keeps a plain pointer to the newest engine, so that the test can look into it after the
    // load.
    IAppScriptEngine* CreateScriptEngine(bool, bool) override { return last = new CRenderEngine; }
    CRenderEngine* last = nullptr;
};

TEST_F(CTextElementsTest, CanvasDrawsInItsColourAndScaleAndRestoresTheCurrentSurface)
{
    CRenderEngineFactory engines;
    // The factory has to be in place before the load that needs the engine. With an engine
    // available, an empty render_script is an error that fails the load, whereas without one the
    // canvas is merely skipped.
    host.data.GetSkinModel().SetScriptEngineFactory(&engines);
    EXPECT_FALSE(Load("<CANVAS id='c'/>"));
    EXPECT_EQ(CountLines(log, "render_script attribute is empty"), 1);
    host.data.Clear();

    ASSERT_TRUE(Load("<CELL scaling='2'><CANVAS id='c' text_color='#FF0000' transparent='0' render_script='draw'/>"
                     "</CELL><P ref='c.Invalidate'/><P ref='c.text_color.g'/>"));
    ASSERT_NE(engines.last, nullptr);
    // The script was compiled once, under the id of the canvas and with the attribute's text
    // unchanged.
    EXPECT_EQ(engines.last->sources, (std::vector<std::string>{"c:draw"}));
    auto* widget = ChildAs<GUI::LightWidgets::CGraphicsLightWidget>(0);
    ASSERT_NE(widget, nullptr);
    auto* canvas = dynamic_cast<CScriptCanvasGraphics*>(widget->GetWidgetGraphics());
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->IsTransparent());
    EXPECT_NE(ObjectAs<DataModel::Objects::IConstAction>("c.Invalidate"), nullptr);
    // Of the colour channels, the skin refers to green alone.
    EXPECT_EQ(Object("c.text_color.r"), nullptr);
    ASSERT_NE(Object("c.text_color.g"), nullptr);

    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* context = cairo_create(pixels);
    {
        Graphics::CairoDrawSurface surface(context);
        // A script drawing that draws this canvas: its surface is current around it.
        Graphics::CairoDrawSurface enclosing(context);
        Graphics::IDrawSurface* outer = &enclosing;
        // Makes another surface current before the canvas draws. With none set, a canvas that
        // simply reset the current surface to null could not be told from one that restores it.
        Graphics::ExchangeCurrentDrawSurface(outer);
        canvas->Draw(surface);
        EXPECT_EQ(engines.last->drawnOn, static_cast<Graphics::IDrawSurface*>(&surface));
        EXPECT_EQ(Graphics::GetCurrentDrawSurface(), outer) << "the previous current surface is back";
        // The enclosing surface ends with this block, so it must not stay the current one.
        Graphics::ExchangeCurrentDrawSurface(nullptr);
    }
    cairo_destroy(context);
    cairo_surface_flush(pixels);
    auto pixel = [&](int x, int y)
    {
        // Goes by the stride, as the distance between rows may exceed eight pixels.
        const unsigned char* row = cairo_image_surface_get_data(pixels) + y * cairo_image_surface_get_stride(pixels);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    };
    // 2 x 2 skin pixels at scale 2 cover 4 x 4 device pixels, in the element's red.
    EXPECT_EQ(pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixel(4, 4), 0u);
    cairo_surface_destroy(pixels);

    // Disconnecting the skin drops the render command before the model goes.
    host.data.Disconnect();
    EXPECT_FALSE(canvas->HasRenderFunction());
}

// The canvas's font and text colour as their catalogue entries: the font
// wrapper's size, style, weight (writable numbers) and face (writable text),
// and the colour's channels (writable numbers over 255), each with the
// wrapper's own event, since the canvas announces neither change; a reader
// sees the canvas's font and colour after the canvas was changed directly.
TEST_F(CTextElementsTest, CanvasFontAndColourMatchTheirCatalogueEntries)
{
    using DataModel::Testing::EWrapperKind;
    using DataModel::Testing::EWrapperProvider;
    CRenderEngineFactory engines;
    host.data.GetSkinModel().SetScriptEngineFactory(&engines);
    ASSERT_TRUE(
        Load("<CANVAS id='c' render_script='draw' font_size='12'/>"
             "<P ref='c.font_size;c.font_style;c.font_weight;c.font_face;c.text_color.r;c.text_color.b'/>"));
    auto* widget = ChildAs<GUI::LightWidgets::CGraphicsLightWidget>(0);
    ASSERT_NE(widget, nullptr);
    auto* canvas = dynamic_cast<CScriptCanvasGraphics*>(widget->GetWidgetGraphics());
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->IsFontSet());
    // Changes the font on the canvas directly, past the published objects, so the catalogue check
    // can tell whether they notice a change they did not make.
    auto changeFont = [canvas](const std::function<void(Graphics::IFontDescription&)>& change)
    {
        std::unique_ptr<Graphics::IFont> font(canvas->GetFont()->Clone());
        change(font->GetDescription());
        canvas->SetFont(*font);
    };
    // Fetches the description anew at each call, so that no value is read through a pointer taken
    // before SetFont.
    auto font = [canvas] { return &canvas->GetFont()->GetDescription(); };
    // Works like changeFont: takes a copy of the colour, edits it and sets it back.
    auto changeColour = [canvas](const std::function<void(Graphics::CColor&)>& change)
    {
        Graphics::CColor colour = canvas->GetTextColor();
        change(colour);
        canvas->SetTextColor(colour);
    };
    // Each entry pairs a direct change of the canvas with the number that its object should then
    // read. Style and weight switch to the opposite state, whatever it was. The face is compared
    // by the length of its name, 11 for "Canvas Face", and a channel as its byte over 255, so red
    // 128 gives about 0.502.
    const DataModel::Testing::SCatalogueEntry entries[] = {
        {"c.font_size", EWrapperKind::Param, true, EWrapperProvider::Own,
         [&] { changeFont([](Graphics::IFontDescription& d) { d.SetHeight(31, d.GetHeightUnit()); }); },
         [&] { return double(font()->GetHeight()); }},
        {"c.font_style", EWrapperKind::Param, true, EWrapperProvider::Own,
         [&] { changeFont([](Graphics::IFontDescription& d) { d.SetItalic(!d.IsItalic()); }); },
         [&] { return font()->IsItalic() ? 1.0 : 0.0; }},
        {"c.font_weight", EWrapperKind::Param, true, EWrapperProvider::Own,
         [&]
         { changeFont([](Graphics::IFontDescription& d) { d.SetWeight(d.GetWeight() > 699 ? 300 : 800); }); },
         [&] { return font()->GetWeight() > 699 ? 1.0 : 0.0; }},
        {"c.font_face", EWrapperKind::String, true, EWrapperProvider::Own,
         [&] { changeFont([](Graphics::IFontDescription& d) { d.SetFaceName("Canvas Face"); }); },
         [&] { return double(std::string(font()->GetFaceName()).size()); }},
        {"c.text_color.r", EWrapperKind::Param, true, EWrapperProvider::Own,
         [&] { changeColour([](Graphics::CColor& c) { c.red = 128; }); },
         [&] { return canvas->GetTextColor().red / 255.0; }},
        {"c.text_color.b", EWrapperKind::Param, true, EWrapperProvider::Own,
         [&] { changeColour([](Graphics::CColor& c) { c.blue = 51; }); },
         [&] { return canvas->GetTextColor().blue / 255.0; }},
    };
    for (const DataModel::Testing::SCatalogueEntry& entry : entries)
        DataModel::Testing::CheckCatalogueEntry(Object(entry.id), entry);
    // Writes reach the canvas itself.
    ObjectAs<Obj::ICaptureParam>("c.text_color.r")->SetValue(0.0);
    // The check above went from the canvas to the objects. This one goes back: a value written
    // through an object has to arrive in the canvas.
    EXPECT_EQ(canvas->GetTextColor().red, 0);
    ObjectAs<Obj::ICaptureString>("c.font_face")->SetValue("Other Face");
    EXPECT_STREQ(canvas->GetFont()->GetDescription().GetFaceName(), "Other Face");
    EXPECT_EQ(Object("c.text_color.g"), nullptr) << "nobody names it";
}

// Whether fontconfig's application fonts hold the file.
bool IsLoadedApplicationFont(const std::string& path)
{
    // Null stands for the current configuration. The set belongs to fontconfig, so it is not
    // destroyed here, and it can be null when no application font was added, which the loop
    // condition covers.
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    bool found = false;
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i)
    {
        // The string points into the pattern and must not be freed.
        FcChar8* file = nullptr;
        found = FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
                path == reinterpret_cast<const char*>(file);
    }
    return found;
}

// How many fonts a fontconfig query for the file finds (system and application fonts).
int CountFontsMatchingFile(const std::string& path)
{
    // Unlike the set above, the pattern, the object set and the resulting list belong to the
    // caller, so each is destroyed before the return. The count is taken first, as it is read from
    // the list.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const int count = fonts != nullptr ? fonts->nfont : 0;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return count;
}

// Gives each test a font file of its own on disk, under a path that no installed font has.
class CLoadFontTest : public CTextElementsTest
{
protected:
    std::filesystem::path folder;
    std::string copied;

    void SetUp() override
    {
        // The test's name is part of the folder, so the tests of this fixture do not disturb each
        // other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("orvel-load-font-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        copied = (folder / "SkinFace.ttf").string();
        // The copy has a different path from the installed font, so a query by file finds it only
        // once a skin has loaded it. Overwriting deals with a file left behind by an aborted run.
        // If the source font is not installed, the copy throws and the test fails.
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", copied,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        // The base class clears the skin first, which releases its fonts, and only then is the
        // folder with the file removed.
        CTextElementsTest::TearDown();
        std::filesystem::remove_all(folder);
    }
};

TEST_F(CLoadFontTest, MessagesOfMissingAndEmptyFiles)
{
    struct SCase
    {
        const char* skin;
        bool result;
        const char* line; // null: no line
    };
    // The rows keep bare character pointers, so these strings need names and have to live as long
    // as the table.
    const std::string missing = (folder / "none.ttf").string();
    const std::string missingLine = "Could not load font " + missing;
    const std::string withMissing = "<LOAD_FONT file='" + missing + "'/>";
    const std::string ignoredAsOne = "<LOAD_FONT file='" + missing + "' ignore_missing='1'/>";
    const std::string ignored = "<LOAD_FONT file='" + missing + "' ignore_missing='true'/>";
    // A missing file attribute and an empty one have different messages; the latter ends with the
    // blank before the empty name. Of the two ignore_missing values, "true" silences the error
    // while "1" does not.
    const SCase cases[] = {
        {"<LOAD_FONT/>", false, "Cannot load font. \"file\" attribute missing."},
        {"<LOAD_FONT file=''/>", false, "Could not load font "},
        {withMissing.c_str(), false, missingLine.c_str()},
        {ignoredAsOne.c_str(), false, missingLine.c_str()},
        {ignored.c_str(), true, nullptr},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(Load(c.skin), c.result) << c.skin;
        // An ignored file has to leave no error at all, so the whole of level 0 is checked, not
        // one particular line.
        if (c.line != nullptr)
            EXPECT_EQ(CountLines(log, c.line), 1) << c.skin;
        else
            EXPECT_EQ(log.GetLevelCount(0), 0) << c.skin;
        EXPECT_EQ(GetPrivateFontFileCount(missing.c_str()), 0) << "a failed add is not registered";
        host.data.Clear();
    }
}

TEST_F(CLoadFontTest, TwoSkinsShareOneFileUntilTheLastClear)
{
    const std::string skin = "<LOAD_FONT file='" + copied + "'/>";
    EXPECT_EQ(CountFontsMatchingFile(copied), 0) << "unknown before the skin loads it";
    ASSERT_TRUE(Load(skin));
    EXPECT_TRUE(IsLoadedApplicationFont(copied));
    EXPECT_EQ(CountFontsMatchingFile(copied), 1);
    // The second skin has its own log, parser, host and loader. The register of font files is all
    // that the two have in common, and that is what the test is about.
    CoreUtilities::CMemMessageLog secondLog;
    Skin::CSkinParser secondParser{&secondLog};
    CTestSkinHost second{&secondLog};
    CSkinUIFactory secondLoader{&secondLog, secondParser, second, nullptr, nullptr};
    // No HOST is needed here, since LOAD_FONT adds no widget.
    ASSERT_TRUE(secondLoader.LoadFromText(("<SKIN>" + skin + "</SKIN>").c_str(), nullptr));
    EXPECT_EQ(GetPrivateFontFileCount(copied.c_str()), 2);

    // The count goes from 2 to 1 here and to 0 at the second Clear. Fontconfig must keep the font
    // through the first step and drop it at the last, or one skin's end would take the font from
    // the other.
    host.data.Clear();
    EXPECT_EQ(GetPrivateFontFileCount(copied.c_str()), 1) << "the first Clear leaves the font for the second";
    EXPECT_TRUE(IsLoadedApplicationFont(copied));
    EXPECT_EQ(CountFontsMatchingFile(copied), 1);
    second.data.Clear();
    EXPECT_EQ(GetPrivateFontFileCount(copied.c_str()), 0);
    EXPECT_FALSE(IsLoadedApplicationFont(copied));
    EXPECT_EQ(CountFontsMatchingFile(copied), 0) << "fontconfig no longer finds it";
}

} // namespace
} // namespace Orvel::AppEngine
