// Layout attributes of the elements: group cells with their objects, a
// child's options in its container, and the layout cell of a widget element.

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <string>

#include "core/DynamicObject.h"
#include "core/MessageLog.h"
#include "core/NamedAttributes.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/widgets/LightWidgets.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;
namespace Obj = DataModel::Objects;
using Layout::EHAlign;

// Checks what layout attributes turn into on layout cells, either by loading one-element skins or
// by calling the elements handler directly. The fixture registers a custom element G, whose build
// callback creates a counting cell and applies the group attributes to it; objects named in its
// ref attribute can then be looked up by id in the host's skin model. The other tests skip the
// parser and pass attribute lists built here from name and value pairs. Tests that make cells for
// several cases empty the host data and the handler's stacks in between, so nothing carries over
// to the next case.
Core::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Core::CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

// Counts the layout changes that the skin's actions start and end.
class CCountingCell : public Layout::CGroupLayoutCell
{
public:
    // Takes no arguments, so that the list can create a cell in place.
    CCountingCell() : CGroupLayoutCell(Core::C2DSize{10, 10}, 0, 0, 0, Layout::ELayoutType::Horizontal) {}
    void BeginLayoutChange() override
    {
        // Counted before the call is passed on, so the cell still behaves as a normal group cell.
        ++begun;
        CGroupLayoutCell::BeginLayoutChange();
    }
    void EndLayoutChange() override
    {
        ++ended;
        CGroupLayoutCell::EndLayoutChange();
    }
    int begun = 0;
    int ended = 0;
};

class CLayoutAttributesTest : public ::testing::Test
{
protected:
    // The cells outlive the skin model whose wrappers refer to them.
    std::list<CCountingCell> cells;
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    // Refers into the loader and so has to stay declared after it, as members are initialised in
    // declaration order.
    CSkinUIElementsHandler& handler = loader.GetHandler();
    // Result of the latest ApplyGroupLayoutAttributes call, written by G's callback and read by
    // the test after the load.
    bool applied = false;

    CLayoutAttributesTest()
    {
        // G applies the group layout attributes to a cell of the test.
        auto* element = new CRecordingWidgetParser;
        // Reports success even if the attributes were refused, which leaves the refusal visible in
        // the applied flag alone. A list keeps its elements in place, so references to earlier
        // cells stay valid when another one is added.
        element->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes& attributes)
        {
            applied = h.ApplyGroupLayoutAttributes(cells.emplace_back(), attributes);
            return true;
        };
        handler.AddCustomWidgetParser("G", element, true);
    }
    // Wraps the element in a SKIN root and returns the newest cell, also when its attributes were
    // refused. The element must be a G that gets built, since the cell list would otherwise be
    // empty.
    CCountingCell& Load(const std::string& element)
    {
        loader.LoadFromText(("<SKIN>" + element + "</SKIN>").c_str(), nullptr);
        return cells.back();
    }
    template <class T>
    T* Find(const char* id)
    {
        return Runtime::GetInterfaceAs<T>(host.data.GetSkinModel().GetObjects()->GetObject(id));
    }
};

TEST_F(CLayoutAttributesTest, GroupCellAttributesOfSmallSkins)
{
    struct SCase
    {
        const char* element;
        bool applied;
        EHAlign align;
        double zoom;
        const char* error;
    };
    // Alignment names are matched by exact case: 'Left' is no error but leaves the default Center,
    // while 'right' is taken. Scaling is evaluated as a formula, so '2*3' gives a zoom of 6; a
    // refused formula leaves the zoom at 1 and makes the apply call return false.
    const SCase cases[] = {
        {"<G internal_h_align='Left'/>", true, EHAlign::Center, 1.0, nullptr},
        {"<G internal_h_align='right'/>", true, EHAlign::Right, 1.0, nullptr},
        {"<G scaling='2*3'/>", true, EHAlign::Center, 6.0, nullptr},
        {"<G scaling='abc'/>", false, EHAlign::Center, 1.0, "Line 1:'abc' is an invalid formula."},
        // A scale that is not finite would poison every size below it.
        {"<G scaling='1e999'/>", false, EHAlign::Center, 1.0, "Line 1:'1e999' is an invalid formula."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        // Emptied for each case, so the expected error has to appear exactly once for this
        // element.
        log.Clear();
        CCountingCell& cell = Load(c.element);
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(cell.GetInternalHAlign(), c.align);
        EXPECT_EQ(cell.GetZoom(), c.zoom);
        if (c.error != nullptr)
        {
            EXPECT_EQ(CountLines(log, c.error), 1);
        }
        host.data.Clear();
        loader.Reset();
    }
}

TEST_F(CLayoutAttributesTest, OffsetObjectDefaultsToZeroButReadsTheOffset)
{
    // The semicolons separate three object names, all published from the one cell.
    Load("<G id='g' h_offset='20' ref='g.h_offset;g.scaling;g.width'/>");
    auto* offset = Find<Obj::ICaptureParam>("g.h_offset");
    ASSERT_NE(offset, nullptr);
    // The default is 0 although the attribute says 20; the value itself is read from the cell.
    EXPECT_EQ(offset->GetInfo().GetDefault(), 0.0);
    EXPECT_EQ(offset->GetValue(), 20.0);
    // Writing goes through to the cell, whose x offset becomes 7.
    offset->SetValue(7.0);
    EXPECT_EQ(cells.back().GetOffset().x, 7);
    EXPECT_EQ(Find<Obj::ICaptureParam>("g.scaling")->GetInfo().GetMax(), 100.0);
    EXPECT_EQ(Find<Obj::ICaptureParam>("g.width")->GetInfo().GetMax(), 2147483647.0);
}

TEST_F(CLayoutAttributesTest, LayoutChangeActionsRunTheCellsOperations)
{
    CCountingCell& cell = Load("<G id='g' ref='g.BeginLayoutChange;g.EndLayoutChange'/>");
    auto* begin = Find<Obj::IConstAction>("g.BeginLayoutChange");
    auto* end = Find<Obj::IConstAction>("g.EndLayoutChange");
    // Stops the test on a missing action, as both pointers are used right after.
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    // The actions call the virtual operations, so they arrive in the counting overrides.
    begin->Execute();
    end->Execute();
    EXPECT_EQ(cell.begun, 1);
    EXPECT_EQ(cell.ended, 1);
}

TEST_F(CLayoutAttributesTest, ChildOptionsTakeOnlyPercentSizesAsRelative)
{
    struct SCase
    {
        const char* width;
        const char* hAlign;
        double relative;
        EHAlign align;
    };
    // A relative width needs both a number and a percent sign: '25%' gives 0.25, while '25' and a
    // bare '%' leave -1. 'Right' with a capital falls back to Center, and a null entry leaves the
    // attribute out altogether.
    const SCase cases[] = {
        {"25%", "right", 0.25, EHAlign::Right},
        {"25", "Right", -1.0, EHAlign::Center},
        {"%", "left", -1.0, EHAlign::Left},
        {"50%", nullptr, 0.5, EHAlign::Center},
    };
    for (const SCase& c : cases)
    {
        // Fresh options for each case, so -1 and Center are untouched defaults and not leftovers.
        Layout::CLayoutOptions options;
        Core::CNamedAttributes attributes = Attributes({{"width", c.width}});
        if (c.hAlign != nullptr)
            attributes.SetValue("h_align", c.hAlign);
        EXPECT_TRUE(handler.ApplyLayoutOptions(&options, attributes));
        EXPECT_DOUBLE_EQ(options.GetWidth(), c.relative) << c.width;
        EXPECT_EQ(options.GetHAlign(), c.align) << c.width;
    }
    // Null options are accepted and reported as success, even with a percent width present.
    EXPECT_TRUE(handler.ApplyLayoutOptions(nullptr, Attributes({{"width", "10%"}})));
}

TEST_F(CLayoutAttributesTest, WidgetCellOfALightWidget)
{
    struct SCase
    {
        Core::CNamedAttributes attributes;
        bool autoSize;
        Layout::ELayoutType type;
        int hMargin, vMargin;
        bool autoWidth, autoHeight;
    };
    // 'margin' sets both directions and 'h_margin' then overrides the horizontal one, giving 2 and
    // 4. 'Row' is not recognised and leaves Vertical, while 'row' gives Horizontal. With auto size
    // on, an explicit width turns off the automatic width alone; the height stays automatic.
    const SCase cases[] = {
        {Attributes({{"layout_type", "layer_stack"}, {"margin", "4"}}), false, Layout::ELayoutType::Stack, 4,
         4, false, false},
        {Attributes({{"layout_type", "layer_stack"}, {"margin", "4"}, {"h_margin", "2"}}), false,
         Layout::ELayoutType::Stack, 2, 4, false, false},
        {Attributes({{"layout_type", "Row"}}), false, Layout::ELayoutType::Vertical, 0, 0, false, false},
        {Attributes({{"layout_type", "row"}, {"width", "100"}}), true, Layout::ELayoutType::Horizontal, 0, 0,
         false, true},
    };
    for (const SCase& c : cases)
    {
        GUI::LightWidgets::CBitmapLightWidget widget;
        Layout::ILayoutCell* made =
            handler.MakeWidgetLayoutCell(&widget, c.attributes, c.autoSize, false, false);
        // The handler returns the general interface; the cast checks that a light widget gets its
        // own kind of cell.
        auto* cell = dynamic_cast<GUI::CLightWidgetLayoutCell*>(made);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetLayoutType(), c.type);
        EXPECT_EQ(cell->GetHMargin(), c.hMargin);
        EXPECT_EQ(cell->GetVMargin(), c.vMargin);
        EXPECT_EQ(cell->GetAutoWidth(), c.autoWidth);
        EXPECT_EQ(cell->GetAutoHeight(), c.autoHeight);
        // The widget is local to this round, so the stacks and the host data are emptied while it
        // still exists.
        handler.ResetStacks();
        host.data.Clear();
    }
}

TEST_F(CLayoutAttributesTest, WidthFromTheWidgetIsUnscaledAndVisibleIsPublished)
{
    // The current scaling of 1.5 is divided out of the widget's width: 101 / 1.5 is about 67.3,
    // stored as 67.
    handler.PushTextStyle(Attributes({{"scaling", "1.5"}}), false);
    GUI::LightWidgets::CBitmapLightWidget widget;
    widget.SetSize(Core::C2DSize{101, 30});
    // In a full load the first pass collects the referenced ids. No document is parsed here, so
    // the id is registered by hand before the cell is made, which gets 'w.visible' published.
    handler.GetModelFactory().AddIdentifiers("w.visible");
    auto* cell = dynamic_cast<GUI::CLightWidgetLayoutCell*>(
        handler.MakeWidgetLayoutCell(&widget, Attributes({{"id", "w"}}), false, true, false));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetSize().width, 67);
    auto* visible = Find<Obj::ICaptureParam>("w.visible");
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->GetValue(), 1.0);
    // The object writes through to the cell, and zero hides the widget.
    visible->SetValue(0.0);
    EXPECT_FALSE(cell->IsWidgetVisible());
    host.data.Clear();
    handler.ResetStacks();
}

} // namespace
} // namespace Orvel::AppEngine
