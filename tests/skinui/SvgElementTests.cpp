// The inline svg element: the recorded markup shown in its widget, the markup
// and current colour published only when the skin refers to them (and
// redrawing when written), and an svg without content failing.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/MessageLog.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "graphics/CairoDrawSurface.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUIFactory.h"
#include "skinui/SvgElement.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace Obj = DataModel::Objects;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// Load puts the elements inside HOST, whose build action makes host.root their container, so a
// test finds a finished svg widget by its child index and a published object by its id. The
// members are declared in the order they need each other: the parser, host and loader take
// pointers or references to the ones before them and are destroyed first.
class CSvgElementTest : public ::testing::Test
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};

    CSvgElementTest()
    {
        // HOST makes the host's root the container of what it holds; P refers
        // to the identifier in "ref".
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // The third field names host.root as the container, so the svg elements inside HOST
            // become its children.
            handler.PushWidgetLevel({nullptr, nullptr, &host.root, nullptr}, {});
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        loader.GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
    }
    // Empties the skin model while the loader, the host and the log all still exist.
    void TearDown() override { host.data.Clear(); }
    bool Load(const std::string& elements)
    {
        // A test may call Load more than once. The old objects and messages go first, so that ids
        // do not collide and log counts belong to the latest skin.
        host.data.Clear();
        log.Clear();
        return loader.LoadFromText(("<SKIN><HOST>" + elements + "</HOST></SKIN>").c_str(), nullptr);
    }
    CSvgLightWidget* Svg(std::size_t index) const
    {
        // Null stands both for an index past the last child and for a child of another type.
        return index < host.root.GetChildCount() ? dynamic_cast<CSvgLightWidget*>(host.root.GetChildAt(index))
                                                 : nullptr;
    }
    template <class T>
    T* ObjectAs(const char* id)
    {
        // Null means that the skin did not publish the id, or that the object has another
        // interface.
        return Runtime::GetInterfaceAs<T>(host.data.GetSkinModel().GetObjects()->GetObject(id));
    }
    // The RGB of the drawer's centre pixel, drawn on white.
    static std::uint32_t CentreColour(CSvgLightWidget& widget)
    {
        const Core::C2DSize size = widget.GetDrawer().GetSize();
        cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
        cairo_t* context = cairo_create(pixels);
        // The white ground is opaque, so a drawing that paints nothing reads as 0xFFFFFF.
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        {
            // The scope ends the wrapper before the cairo context it draws on is destroyed.
            Graphics::CairoDrawSurface surface(context);
            widget.GetDrawer().Draw(surface);
        }
        cairo_destroy(context);
        // Cairo must finish pending drawing before the pixels are read directly.
        cairo_surface_flush(pixels);
        // Rows are found by the stride, which counts bytes and may include padding. A 20 by 20
        // drawing is sampled at row 10, column 10.
        const unsigned char* row =
            cairo_image_surface_get_data(pixels) + (size.height / 2) * cairo_image_surface_get_stride(pixels);
        // ARGB32 keeps alpha in the top byte of a native 32-bit value, so the mask leaves
        // 0xRRGGBB.
        const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[size.width / 2] & 0xFFFFFF;
        cairo_surface_destroy(pixels);
        return pixel;
    }
};

const char* const kRedSquare = "<svg id='logo' width='20' height='20' viewBox='0 0 20 20'>"
                               "<rect x='0' y='0' width='20' height='20' fill='#FF0000'/></svg>";

TEST_F(CSvgElementTest, TheMarkupIsShownAndItsSiblingsStayInTheContainer)
{
    ASSERT_TRUE(Load(std::string(kRedSquare) + "<svg width='10' height='10' viewBox='0 0 10 10'>"
                     "<circle cx='5' cy='5' r='5' fill='currentColor'/></svg>"))
        << (log.GetCount() ? log.GetText(log.GetCount() - 1) : "");
    // If the first svg left a level open, the second would land inside it and the count would be
    // 1.
    ASSERT_EQ(host.root.GetChildCount(), 2u) << "each svg closes its own levels";
    CSvgLightWidget* square = Svg(0);
    CSvgLightWidget* circle = Svg(1);
    ASSERT_NE(square, nullptr);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(square->GetDrawer().GetSize(), (Core::C2DSize{20, 20}));
    EXPECT_EQ(CentreColour(*square), 0xFF0000u);
    EXPECT_NE(std::string(square->GetInnerSVG()).find("<rect"), std::string::npos);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureString>("logo.innerSVG"), nullptr) << "published only when referenced";
}

TEST_F(CSvgElementTest, ReferencedMarkupAndCurrentColourRedrawWhenWritten)
{
    // The P elements follow the svg, yet their references count, because identifiers are gathered
    // in the pass before building.
    ASSERT_TRUE(Load("<svg id='logo' width='20' height='20' viewBox='0 0 20 20' currentcolor='#00FF00'>"
                     "<rect x='0' y='0' width='20' height='20' fill='currentColor'/></svg>"
                     "<P ref='logo.innerSVG'/><P ref='logo.currentcolor.b'/>"))
        << (log.GetCount() ? log.GetText(log.GetCount() - 1) : "");
    CSvgLightWidget* logo = Svg(0);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(CentreColour(*logo), 0x00FF00u) << "currentColor from the attribute";

    auto* blue = ObjectAs<Obj::ICaptureParam>("logo.currentcolor.b");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(ObjectAs<Obj::ICaptureParam>("logo.currentcolor.r"), nullptr);
    // 1.0 becomes the byte 255 in blue while green keeps its 255, which gives 0x00FFFF.
    blue->SetValue(1.0);
    EXPECT_EQ(CentreColour(*logo), 0x00FFFFu);

    auto* markup = ObjectAs<Obj::ICaptureString>("logo.innerSVG");
    ASSERT_NE(markup, nullptr);
    EXPECT_STREQ(markup->GetValue(), logo->GetInnerSVG());
    markup->SetValue("<rect x='0' y='0' width='20' height='20' fill='#0000FF'/>");
    EXPECT_EQ(CentreColour(*logo), 0x0000FFu) << "the written markup replaces the drawing";
}

TEST_F(CSvgElementTest, AnSvgWithoutContentFails)
{
    // Content is missing both in a self-closed element and in an empty pair of tags.
    for (const char* element : {"<svg id='e'/>", "<svg width='4' height='4'></svg>"})
    {
        EXPECT_FALSE(Load(std::string(element) + "<svg width='4' height='4'><rect/></svg>")) << element;
        EXPECT_GE(log.GetLevelCount(0), 1) << element;
        EXPECT_EQ(host.root.GetChildCount(), 1u) << element << ": the next svg is still built";
    }
}

} // namespace
} // namespace Orvel::AppEngine
