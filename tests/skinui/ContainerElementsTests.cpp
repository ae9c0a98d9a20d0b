// The container elements of a skin: layout groups, tables and their rows, as
// the element P inside them finds the current cell and table.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/MessageLog.h"
#include "core/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "graphics/ColorDrawer.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Layout::ELayoutType;
using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

class CContainerTest : public ::testing::Test
{
protected:
    // The members are declared in the order they depend on each other: the parser and the host
    // take the log, and the loader takes all three. They are destroyed in reverse.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};

    // What P saw: the current group cell, the table, and the table's current row.
    Layout::CGroupLayoutCell* group = nullptr;
    Layout::CTableLayoutCell* table = nullptr;
    Layout::CTableLayoutCell::CRow* row = nullptr;

    CContainerTest()
    {
        auto* element = new CRecordingWidgetParser;
        element->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // The cast gives null when the current cell is not a group, so a test that expects one
            // asserts on group first.
            group = dynamic_cast<Layout::CGroupLayoutCell*>(handler.GetCurrentLayoutCell());
            table = handler.GetCurrentTable();
            row = table != nullptr ? dynamic_cast<Layout::CTableLayoutCell::CRow*>(table->GetCurrentRow())
                                   : nullptr;
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("P", element, true);
        // HOST makes the host's root the light container of what it holds.
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // This opens a level whose light container is the host's root, so widgets inside HOST
            // become children that the tests can list.
            handler.PushWidgetLevel({nullptr, nullptr, &host.root, nullptr}, {});
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
    }
    void Load(const std::string& elements)
    {
        // The results of an earlier load are reset first; otherwise an element P that did not run
        // would leave old pointers that look like a match.
        group = nullptr;
        table = nullptr;
        row = nullptr;
        log.Clear();
        // The result is dropped here. Tests check what P saw or what was logged, and one that
        // needs the result, or attributes on SKIN itself, calls LoadFromText directly.
        loader.LoadFromText(("<SKIN>" + elements + "</SKIN>").c_str(), nullptr);
    }
    // The skin's data is cleared while the loader, parser and log still exist.
    void TearDown() override { host.data.Clear(); }
};

TEST_F(CContainerTest, GroupsOfSmallSkins)
{
    struct SCase
    {
        const char* skin;
        ELayoutType type;
        int hMargin, vMargin, spacing;
        bool autoWidth, autoHeight;
    };
    // A kind that is not recognised gives a vertical group. The attribute margin sets both
    // directions and h_margin overrides it for one, so 4 and 2 give a horizontal margin of 2 and a
    // vertical one of 4. Giving a width or a height turns off the automatic size in that direction
    // alone.
    const SCase cases[] = {
        // The kind word compares exactly: Row is no row.
        {"<CELL layout_type='Row'><P/></CELL>", ELayoutType::Vertical, 0, 0, 0, true, true},
        {"<CELL layout_type='row'><P/></CELL>", ELayoutType::Horizontal, 0, 0, 0, true, true},
        {"<CELL layout_type='layer_stack' margin='4' h_margin='2'><P/></CELL>", ELayoutType::Stack, 2, 4, 0,
         true, true},
        {"<ROW spacing='5' width='100px'><P/></ROW>", ELayoutType::Horizontal, 0, 0, 5, false, true},
        {"<COLUMN h_margin='3' height='40'><P/></COLUMN>", ELayoutType::Vertical, 3, 0, 0, true, false},
        {"<LAYER_STACK><P/></LAYER_STACK>", ELayoutType::Stack, 0, 0, 0, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skin);
        Load(c.skin);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetLayoutType(), c.type);
        EXPECT_EQ(group->GetHMargin(), c.hMargin);
        EXPECT_EQ(group->GetVMargin(), c.vMargin);
        EXPECT_EQ(group->GetSpacing(), c.spacing);
        EXPECT_EQ(group->GetAutoWidth(), c.autoWidth);
        EXPECT_EQ(group->GetAutoHeight(), c.autoHeight);
        // The group pointer is dead after this line. Clearing the data and resetting the loader
        // lets the next skin start afresh in the same fixture.
        host.data.Clear();
        loader.Reset();
    }
}

TEST_F(CContainerTest, TableRowHeights)
{
    struct SCase
    {
        const char* height;
        double ratio;
        int pixels;
    };
    // A height is either a share of the table or a number of pixels, and -1 marks the one not
    // given. So 50% gives 0.5 and -1, and 20 gives -1 and 20. A lone percent sign has no number
    // and counts as not given, like an empty text.
    for (const SCase& c :
         {SCase{"50%", 0.5, -1}, SCase{"20", -1.0, 20}, SCase{"%", -1.0, -1}, SCase{"", -1.0, -1}})
    {
        SCOPED_TRACE(c.height);
        Load(std::string("<TABLE spacing='4' v_spacing='0'><TABLE_ROW height='") + c.height +
             "'><P/></TABLE_ROW></TABLE>");
        ASSERT_NE(row, nullptr);
        EXPECT_DOUBLE_EQ(row->heightRatio, c.ratio);
        EXPECT_EQ(row->height, c.pixels);
        host.data.Clear();
        loader.Reset();
    }
}

TEST_F(CContainerTest, ColouredWidgetGoesIntoTheLightContainerWithItsSizeAndOpacity)
{
    // P names w.opacity, which makes the widget publish that parameter; the check for it in the
    // model below depends on this reference.
    Load("<HOST><P ref='w.opacity'/><WIDGET id='w' background_color='#FF0000' width='30' height='20' "
         "opacity='50%'/></HOST>");
    // The caller owns the iterator, and First must be called before it is read.
    std::unique_ptr<Core::I2WaysIterator<GUI::ILightWidget>> children(host.root.CreateChildrenIterator());
    children->First();
    ASSERT_FALSE(children->IsEnd());
    GUI::ILightWidget& widget = children->GetCurrent();
    EXPECT_EQ(widget.GetGraphics()->GetSize(), (Core::C2DSize{30, 20}));
    // The text 50% becomes the fraction 0.5.
    EXPECT_FLOAT_EQ(widget.GetOpacity(), 0.5f);
    EXPECT_FALSE(widget.GetMouseSensitive());
    EXPECT_NE(host.data.GetSkinModel().GetObjects()->GetObject("w.opacity"), nullptr);
    // A second step must reach the end: the element made exactly one child.
    children->Next();
    EXPECT_TRUE(children->IsEnd());
}

TEST_F(CContainerTest, BackgroundColourIsPublishedOnlyWhenReferencedAndWritesTheDrawer)
{
    // Both widgets have a background colour, but the skin refers to the green channel of w alone.
    // Neither the other widget nor the other channels of w may therefore appear in the model.
    Load("<HOST><P ref='w.background_color.g'/><WIDGET id='w' background_color='#FF0000'/>"
         "<WIDGET id='v' background_color='#00FF00'/></HOST>");
    auto* objects = host.data.GetSkinModel().GetObjects();
    EXPECT_EQ(objects->GetObject("v.background_color.g"), nullptr);
    EXPECT_EQ(objects->GetObject("w.background_color.r"), nullptr) << "only the channel the skin names";
    auto* green = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(objects->GetObject("w.background_color.g"));
    ASSERT_NE(green, nullptr);
    // The colour starts as #FF0000, so its green channel reads 0.
    EXPECT_EQ(green->GetValue(), 0.0);
    green->SetValue(1.0);
    std::unique_ptr<Core::I2WaysIterator<GUI::ILightWidget>> children(host.root.CreateChildrenIterator());
    // The children come in document order, so the first one is w.
    children->First();
    ASSERT_FALSE(children->IsEnd());
    auto* drawer = dynamic_cast<Graphics::CColorDrawer*>(children->GetCurrent().GetGraphics());
    ASSERT_NE(drawer, nullptr);
    // The parameter runs from 0 to 1 and the drawer's channels to 255. Writing 1.0 to green turns
    // red into 255, 255, 0 and leaves the other channels alone.
    EXPECT_EQ(drawer->GetColor(), (Graphics::CColor{255, 255, 0}));
}

TEST_F(CContainerTest, WithoutLightModeEveryLightWidgetGetsANativeHostOfItsOwn)
{
    struct SCase
    {
        const char* skin;
        bool inRoot;
    };
    // Light mode is on unless the skin turns it off, and system_widget asks for the same for a
    // single widget. In both of the latter cases the widget does not become a direct child of the
    // light root.
    for (const SCase& c : {SCase{"<SKIN><HOST><WIDGET/></HOST></SKIN>", true},
                           SCase{"<SKIN light_mode='false'><HOST><WIDGET/></HOST></SKIN>", false},
                           SCase{"<SKIN><HOST><WIDGET system_widget='1'/></HOST></SKIN>", false}})
    {
        SCOPED_TRACE(c.skin);
        // The skins carry their own SKIN element, since light_mode is an attribute of it, so the
        // fixture's Load with its wrapping does not fit here.
        ASSERT_TRUE(loader.LoadFromText(c.skin, nullptr));
        std::unique_ptr<Core::I2WaysIterator<GUI::ILightWidget>> children(host.root.CreateChildrenIterator());
        children->First();
        EXPECT_EQ(!children->IsEnd(), c.inRoot);
        host.data.Clear();
        loader.Reset();
    }
}

TEST_F(CContainerTest, TableRowOutsideATableIsAnError)
{
    // The outer ROW is a layout group, not a table, so it does not count as the parent a TABLE_ROW
    // needs.
    Load("<ROW><TABLE_ROW height='20'><P/></TABLE_ROW></ROW>");
    EXPECT_EQ(CountLines(log, "Cannot TABLE_ROW element outside a TABLE element."), 1);
    // Load set table to null beforehand, so this holds both when P ran and found no table and when
    // it did not run at all.
    EXPECT_EQ(table, nullptr);
}

} // namespace
} // namespace Orvel::AppEngine
