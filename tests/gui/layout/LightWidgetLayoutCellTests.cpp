#include "../LayoutTestCells.h"
#include "../LightWidgetFixtures.h"

#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/widgets/LightWidgets.h"

#include <gtest/gtest.h>

namespace Orvel::GUI
{
namespace
{

using Core::C2DDoublePoint;
using Core::C2DPoint;
using Core::C2DSize;
using Layout::ELayoutType;
using Layout::Testing::AddBox;
using Layout::Testing::CBoxCell;
using Orvel::Tests::LightWidgetTests::CBoxGraphics;

// A light widget whose size is its box graphics' size, reported at once.
struct CBoxWidget
{
    explicit CBoxWidget(const C2DSize& size)
    {
        graphics->SetSize(size);
    }

    CBoxGraphics* graphics = new CBoxGraphics("box", nullptr);
    LightWidgets::CGraphicsLightWidget widget{graphics, true};
};

TEST(LightWidgetLayoutCellTest, SizesFollowTheGraphicsTheZoomAndOutsideResizes)
{
    const C2DSize none(-1, -1);
    struct SCase
    {
        const char* name;
        C2DSize graphics;
        double zoom;
        int explicitWidth; // -1: none
        C2DSize outside;   // none: no resize from outside
        C2DSize defaultSize;
        C2DSize cellSize;
        C2DSize widgetSize;
    };
    const SCase cases[] = {
        {"a new cell keeps its graphics' size", {120, 30}, 1.0, -1, none, {120, 30}, {120, 30}, {120, 30}},
        {"zoom 2 sizes the widget in parent pixels", {200, 100}, 2.0, -1, none, {100, 50}, {100, 50}, {200, 100}},
        {"an outside resize becomes the default size", {200, 100}, 2.0, -1, {300, 100}, {150, 50}, {150, 50},
         {300, 100}},
        {"an explicit width is kept and the widget follows its cell again", {120, 30}, 1.0, 40, {300, 60},
         {40, 60}, {40, 60}, {40, 60}},
        {"the same at zoom 2", {120, 30}, 2.0, 40, {300, 60}, {40, 30}, {40, 30}, {80, 60}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBoxWidget box(c.graphics);
        CLightWidgetLayoutCell cell(&box.widget, 0, 0, 0, ELayoutType::Horizontal);
        EXPECT_EQ(cell.GetDefaultSize(), c.graphics);
        EXPECT_FALSE(cell.GetAutoWidth());
        EXPECT_FALSE(cell.GetAutoHeight());
        AddBox(cell, 10, 10);
        cell.SetZoom(c.zoom);
        if (c.explicitWidth >= 0)
            cell.SetDefaultWidth(c.explicitWidth);
        cell.SetAutoLayout(true, true);
        if (c.outside != none)
            box.widget.SetSize(c.outside);

        EXPECT_EQ(cell.GetDefaultSize(), c.defaultSize);
        EXPECT_EQ(cell.GetSize(), c.cellSize);
        EXPECT_EQ(box.widget.GetSize(), c.widgetSize);
        EXPECT_EQ(box.graphics->GetSize(), c.widgetSize);
    }
}

// A fixed size holds only the dimensions that are not automatic: an automatic
// one is always its content's, and the widget takes it.
TEST(LightWidgetLayoutCellTest, AnAutomaticDimensionTakesItsContentsSizeEvenWhenFixed)
{
    struct SCase
    {
        const char* name;
        bool autoWidth, autoHeight;
        C2DSize expected;
    };
    const SCase cases[] = {
        {"both automatic", true, true, {30, 20}},
        {"only the width automatic", true, false, {30, 0}},
        {"neither: the fixed size", false, false, {0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBoxWidget box({0, 0});
        CLightWidgetLayoutCell cell(&box.widget, 0, 0, 0, ELayoutType::Horizontal);
        cell.SetAutoWidth(c.autoWidth);
        cell.SetAutoHeight(c.autoHeight);
        cell.SetFixedWidth(C2DSize(0, 0));
        cell.SetFixedHeight(C2DSize(0, 0));
        AddBox(cell, 10, 20);
        AddBox(cell, 20, 15);
        cell.UpdateSize();
        cell.Layout(C2DDoublePoint(0.0, 0.0));
        EXPECT_EQ(cell.GetSize(), c.expected);
        EXPECT_EQ(box.widget.GetSize(), c.expected);
    }
}

TEST(LightWidgetLayoutCellTest, ResizesAreFollowedOnlyWhileAutoLayoutIsOn)
{
    CBoxWidget box({50, 20});
    CLightWidgetLayoutCell cell(&box.widget, 0, 0, 0, ELayoutType::Horizontal);
    cell.Layout(C2DDoublePoint(0.0, 0.0));
    box.widget.SetSize({70, 20});
    EXPECT_EQ(cell.GetDefaultSize(), C2DSize(50, 20)) << "not live: nobody listens";

    cell.SetAutoLayout(true, true);
    box.widget.SetSize({80, 25});
    EXPECT_EQ(cell.GetDefaultSize(), C2DSize(80, 25));
    cell.SetAutoLayout(false, false);
    box.widget.SetSize({90, 25});
    EXPECT_EQ(cell.GetDefaultSize(), C2DSize(80, 25));
}

TEST(LightWidgetLayoutCellTest, PlacementAlwaysMovesTheWidgetButNotItsChildren)
{
    const struct
    {
        Core::C2DVector offset;
        C2DPoint expectedWidget;
    } cases[] = {{{0, 0}, {10, 20}}, {{5, 0}, {15, 20}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset.x);
        CBoxWidget box({50, 50});
        CLightWidgetLayoutCell cell(&box.widget, 3, 3, 0, ELayoutType::Horizontal);
        cell.SetOffset(c.offset);
        CBoxCell* child = AddBox(cell, 10, 10);
        cell.Layout(C2DDoublePoint(10.0, 20.0));
        EXPECT_EQ(box.widget.GetPosition(), c.expectedWidget);
        EXPECT_EQ(child->lastOrigin, C2DDoublePoint(3.0, 20.0));
        EXPECT_EQ(cell.GetOrigin(), C2DDoublePoint(10.0, 20.0));
    }
}

TEST(LightWidgetLayoutCellTest, DisplayAndWidgetVisibilityAlwaysReachTheWidget)
{
    CBoxWidget box({50, 50});
    CLightWidgetLayoutCell cell(&box.widget, 0, 0, 0, ELayoutType::Horizontal);
    CBoxCell* child = AddBox(cell, 10, 10);
    cell.Layout(C2DDoublePoint(4.0, 4.0));
    EXPECT_TRUE(box.widget.IsVisible());

    cell.SetDisplay(false);
    cell.Place(C2DDoublePoint(4.0, 4.0), C2DPoint(0, 0));
    EXPECT_FALSE(box.widget.IsVisible());
    EXPECT_EQ(child->lastOrigin, C2DDoublePoint(0.0, 0.0));

    cell.SetDisplay(true);
    cell.SetWidgetVisible(false);
    EXPECT_FALSE(box.widget.IsVisible());
    EXPECT_FALSE(cell.IsWidgetVisible());
    cell.SetWidgetVisible(true);
    EXPECT_TRUE(box.widget.IsVisible());
    cell.SetParentDisplayed(false);
    EXPECT_FALSE(box.widget.IsVisible());
    cell.SetParentDisplayed(true);
    EXPECT_TRUE(box.widget.IsVisible());
}

} // namespace
} // namespace Orvel::GUI
