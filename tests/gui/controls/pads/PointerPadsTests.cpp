// The mouse-coordinates pad and the zoom selector on the memory backend with real
// pointer input through a light widget host: the pointer's place as x and y values,
// the selection rectangle, and the zoom and offset that a release writes into real
// parameters as one gesture each.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/pads/MouseCoordinatesPad.h"
#include "gui/controls/pads/XYZoomSelector.h"
#include "gui/win32/messages/NativeEvents.h"

#include "tests/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace ParamControlTests;
using Orvel::Core::C2DRectangle;
using Orvel::DataModel::GUIWidgets::CGUIParamMouseCoordinates;
using Orvel::DataModel::GUIWidgets::CGUIXYZoomSelector;
using Orvel::DataModel::GUIWidgets::CGUIXYZoomSelectorGraphics;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;

// Fixture for both pads. The base fixture's `param` serves as x and the members below supply the
// other five parameters. `pad` owns at most one widget at a time, and the Make functions replace
// it, so a reference returned by an earlier Make call is dead after the next one.
class PointerPadsTest : public CParamControlHostTest
{
public:
    void SetUp() override
    {
        CParamControlHostTest::SetUp();
        // The ranges fix the numbers expected in the tests: y and the offsets run from 0 to 1 with
        // default 0.5, the zooms from 1 to 16 with default 1. A reset is recognised by these
        // defaults.
        paramY.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.5, "Y"));
        // 0.2 is neither the default nor an end of the range, so an axis that was left alone can
        // be told from one that was written or reset.
        paramY.SetValue(0.2);
        for (CCaptureParam* zoom : {&zoomX, &zoomY})
            zoom->GetWritableInfo().CopyFrom(CParamInfo(2, 1.0, 16.0, 1.0, "Zoom"));
        for (CCaptureParam* offset : {&offsetX, &offsetY})
            offset->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.5, "Offset"));
    }
    void TearDown() override
    {
        // The widget goes before the base fixture is torn down and before the parameters it is
        // bound to, which are members of this class, are destroyed.
        Remove();
        CParamControlHostTest::TearDown();
    }
    // Detaches the widget from the root while it still exists, then destroys it. With no widget
    // this does nothing, so the Make functions and TearDown can call it at any point, even in the
    // middle of a drag.
    void Remove()
    {
        if (pad)
            root.RemoveChild(pad.get());
        pad.reset();
    }
    // Leaving a flag false keeps that axis without a parameter, which is how the tests reach the
    // unbound case.
    CGUIParamMouseCoordinates& MakeCoordinates(Orvel::Core::C2DSize size, bool bindX = true,
                                               bool bindY = true)
    {
        Remove();
        auto made = std::make_unique<CGUIParamMouseCoordinates>();
        CGUIParamMouseCoordinates& result = *made;
        if (bindX)
            result.GetXControl().Bind(&param);
        if (bindY)
            result.GetYControl().Bind(&paramY);
        result.SetSize(size);
        // Moving the unique_ptr hands over ownership but leaves the object where it is, so
        // `result` stays valid for Place and for the caller.
        pad = std::move(made);
        Place(result);
        return result;
    }
    // A 200 x 100 selector with all six parameters, the view unzoomed.
    CGUIXYZoomSelector& MakeSelector()
    {
        Remove();
        auto made = std::make_unique<CGUIXYZoomSelector>();
        CGUIXYZoomSelector& result = *made;
        result.GetXControl().Bind(&param);
        result.GetYControl().Bind(&paramY);
        result.GetXZoomControl().Bind(&zoomX);
        result.GetYZoomControl().Bind(&zoomY);
        result.GetXOffsetControl().Bind(&offsetX);
        result.GetYOffsetControl().Bind(&offsetY);
        result.SetSize({200, 100});
        pad = std::move(made);
        Place(result);
        return result;
    }
    // A full press, move and release. Advancing the clock by a second afterwards keeps two drags
    // at the same point from following each other as closely as a double click.
    void Drag(int fromX, int fromY, int toX, int toY, int button = 0)
    {
        MoveTo(fromX, fromY);
        Press(button);
        MoveTo(toX, toY);
        Release(button);
        clock.Advance(1000);
    }

    CCaptureParam paramY, zoomX, zoomY, offsetX, offsetY;
    std::unique_ptr<ILightWidget> pad;
};

// The last pixel counts as the full value, so the divisor is the size less one: in a 100 x 50 pad,
// (33, 7) gives x = 33 / 99 and y = (49 - 7) / 49, as y grows upwards while pixel rows grow
// downwards.
TEST_F(PointerPadsTest, ThePointerOverThePadSetsXFromTheLeftAndYFromTheBottom)
{
    struct Case
    {
        int x, y;
        double valueX, valueY;
    };
    const Case cases[] = {{0, 0, 0.0, 1.0}, {99, 49, 1.0, 0.0}, {33, 7, 1.0 / 3.0, 42.0 / 49.0}};
    SGestureRecorder gestures(param);
    MakeCoordinates({100, 50});
    for (const Case& c : cases)
    {
        MoveTo(c.x, c.y);
        EXPECT_NEAR(param.GetValue(), c.valueX, 1e-9) << c.x << ", " << c.y;
        EXPECT_NEAR(paramY.GetValue(), c.valueY, 1e-9) << c.x << ", " << c.y;
    }
    EXPECT_EQ(gestures.captures, 0) << "the pointer's place is no user gesture";

    // Outside the area, hovering or dragging with the pointer captured, the values stay.
    MoveTo(150, 20);
    MoveTo(-5, 60);
    EXPECT_NEAR(param.GetValue(), 1.0 / 3.0, 1e-9);
    // Back inside at the top row, x becomes 50 / 99 and y becomes 1. The drag to row 20 then gives
    // y = (49 - 20) / 49, and both values must survive the two moves outside that follow.
    MoveTo(50, 0);
    Press();
    MoveTo(50, 20);
    EXPECT_NEAR(paramY.GetValue(), 29.0 / 49.0, 1e-9) << "dragging inside follows";
    MoveTo(120, -30);
    MoveTo(300, 100);
    Release();
    EXPECT_NEAR(param.GetValue(), 50.0 / 99.0, 1e-9);
    EXPECT_NEAR(paramY.GetValue(), 29.0 / 49.0, 1e-9);
}

// With one pixel the divisor, size less one, would be zero, so that axis keeps its 0.2 while the
// other one still follows the pointer to (0, 0), the left end of x and the top end of y.
TEST_F(PointerPadsTest, AnAxisOfOnePixelOrWithoutAParameterIsNeverWritten)
{
    struct Case
    {
        const char* what;
        Orvel::Core::C2DSize size;
        bool bindX, bindY;
        double valueX, valueY; // after moving to (0, 0) from 0.2 each
    };
    const Case cases[] = {
        {"1 px wide", {1, 50}, true, true, 0.2, 1.0},
        {"1 px high", {50, 1}, true, true, 0.0, 0.2},
        {"x alone", {50, 50}, true, false, 0.0, 0.2},
        {"y alone", {50, 50}, false, true, 0.2, 1.0},
    };
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        paramY.SetValue(0.2);
        // Parks the pointer outside both the previous pad and the coming one, none being larger
        // than 50 pixels. The fresh 0.2 values are therefore not overwritten before the move to
        // (0, 0) enters the new pad.
        MoveTo(80, 80);
        MakeCoordinates(c.size, c.bindX, c.bindY);
        MoveTo(0, 0);
        EXPECT_NEAR(param.GetValue(), c.valueX, 1e-9) << c.what;
        EXPECT_NEAR(paramY.GetValue(), c.valueY, 1e-9) << c.what;
    }
}

// From an unzoomed view the zoom is the area size over the selection size. The offset is (zoom * c
// - 0.5) / (zoom - 1), where c is the selection's centre over the size less one, with y counted
// from the bottom. For the top half, c = (99 - 25) / 99 and the zoom is 2, giving 148 / 99 - 0.5.
TEST_F(PointerPadsTest, ADraggedSelectionZoomsOntoItselfAsOneGesture)
{
    struct Case
    {
        const char* what;
        double maxZoom; // of the x zoom parameter
        int fromX, fromY, toX, toY;
        double zoomX, offsetX, zoomY, offsetY;
    };
    // In the second case 100 of 200 pixels ask for a zoom of 2, but the maximum leaves 1.5. With
    // the centre on pixel 100, the offset is (1.5 * 100 / 199 - 0.5) / 0.5 = 300 / 199 - 1. The
    // full height gives a y zoom of 1, where the offset has no effect and stays at 0.5.
    const Case cases[] = {
        // x: 100 of 200 pixels centred on pixel 50; y: 50 of 100 rows centred on row 25.
        {"left half, top half", 16.0, 0, 0, 99, 49, 2.0, 0.5 / 199.0, 2.0, 148.0 / 99.0 - 0.5},
        // The zoom parameter keeps its maximum; the offset follows from it.
        {"zoom limited to 1.5", 1.5, 50, 0, 149, 99, 1.5, 300.0 / 199.0 - 1.0, 1.0, 0.5},
    };
    // Holding the recorders by pointer keeps each at a fixed address while the vector grows.
    std::vector<std::unique_ptr<SGestureRecorder>> gestures;
    for (CCaptureParam* p : {&zoomX, &zoomY, &offsetX, &offsetY})
        gestures.push_back(std::make_unique<SGestureRecorder>(*p));
    for (const Case& c : cases)
    {
        zoomX.GetWritableInfo().CopyFrom(CParamInfo(2, 1.0, c.maxZoom, 1.0, "Zoom"));
        for (CCaptureParam* p : {&zoomX, &zoomY, &offsetX, &offsetY})
            p->SetValue(p->GetInfo().GetDefault());
        CGUIXYZoomSelector& selector = MakeSelector();
        // Clearing comes after the parameters and the selector are set up, so the counts cover the
        // drag alone.
        for (auto& recorder : gestures)
            recorder->Clear();
        Drag(c.fromX, c.fromY, c.toX, c.toY);
        EXPECT_NEAR(zoomX.GetValue(), c.zoomX, 1e-9) << c.what;
        EXPECT_NEAR(offsetX.GetValue(), c.offsetX, 1e-9) << c.what;
        EXPECT_NEAR(zoomY.GetValue(), c.zoomY, 1e-9) << c.what;
        EXPECT_NEAR(offsetY.GetValue(), c.offsetY, 1e-9) << c.what;
        for (auto& recorder : gestures)
        {
            EXPECT_EQ(recorder->captures, 1) << c.what;
            EXPECT_EQ(recorder->releases, 1) << c.what;
            EXPECT_EQ(recorder->changesOutside, 0) << c.what;
        }
        EXPECT_EQ(selector.GetSelectorGraphics().GetSelectionRect().width, 0) << "hidden after the release";
        EXPECT_NEAR(param.GetValue(), c.toX / 199.0, 1e-9) << "the pointer's place is written too";
    }
}

// Three stages: a click on an unzoomed view, a click on a view zoomed to 2, and a drag that leaves
// the area and reverses before its release.
TEST_F(PointerPadsTest, ThePlainClickAndTheRectangleWhileDraggingAndAtTheRelease)
{
    // A click is a selection of one pixel: the zoom stays; a zoomed axis centres the
    // clicked pixel.
    CGUIXYZoomSelector& selector = MakeSelector();
    offsetX.SetValue(0.3);
    offsetY.SetValue(0.3);
    Drag(50, 25, 50, 25);
    EXPECT_EQ(zoomX.GetValue(), 1.0);
    EXPECT_EQ(offsetX.GetValue(), 0.3);
    EXPECT_EQ(offsetY.GetValue(), 0.3);
    // The selector's view has its own zoom and offset, set apart from the bound parameters, so
    // both must be brought to 2. The one-pixel selection at 100 has its centre at 100.5, which at
    // zoom 2 and offset 0 leads to 100.5 / 199 - 0.5.
    selector.GetXControl().SetZoom(2.0);
    selector.GetXControl().SetOffset(0.0);
    zoomX.SetValue(2.0);
    Drag(100, 25, 100, 25);
    EXPECT_EQ(zoomX.GetValue(), 2.0);
    EXPECT_NEAR(offsetX.GetValue(), 100.5 / 199.0 - 0.5, 1e-9);

    // While dragging the rectangle follows the pointer past the edge; the release
    // clamps its far corner to the content: 50 pixels, a zoom of 4 on the unzoomed view.
    CGUIXYZoomSelectorGraphics& drawn = MakeSelector().GetSelectorGraphics();
    // The new selector starts with an unzoomed view, but the parameter still holds 2 from the
    // click above and has to match it again.
    zoomX.SetValue(1.0);
    MoveTo(150, 10);
    Press();
    EXPECT_EQ(drawn.GetSelectionRect(), C2DRectangle(150, 10, 1, 1));
    MoveTo(260, 60);
    EXPECT_EQ(drawn.GetSelectionRect(), C2DRectangle(150, 10, 111, 51));
    MoveTo(100, 0);
    // The extent is the travel plus one: 100 - 150 + 1 = -49 across and 0 - 10 + 1 = -9 down.
    // Flipping these moves the origin to 101 and 1, so the pressed pixel itself falls outside the
    // rectangle.
    EXPECT_EQ(drawn.GetSelectionRect(), C2DRectangle(101, 1, 49, 9)) << "a negative extent moves the origin";
    MoveTo(260, 60);
    Release();
    // Columns 150 to 199 remain after clamping, so 200 / 50 = 4. Rows 10 to 60 lie inside the area
    // and count in full as 51.
    EXPECT_NEAR(zoomX.GetValue(), 4.0, 1e-9);
    EXPECT_NEAR(zoomY.GetValue(), 100.0 / 51.0, 1e-9);
}

TEST_F(PointerPadsTest, TheResetModifierOrTheRightButtonResetsAllFourAsOneGesture)
{
    struct Case
    {
        const char* what;
        int resetKey;
        int held; // virtual key held during the click; 0 none
        int button;
        bool resets;
    };
    // The right button resets whatever key is held, while a left click resets when the held key is
    // the configured one. In the last case Alt is not that key, so the click is an ordinary
    // selection.
    const Case cases[] = {
        {"Alt+click", kModifierAlt, VK_MENU, 0, true},
        {"right click", kModifierAlt, 0, 1, true},
        {"right click with Shift", kModifierAlt, VK_SHIFT, 1, true},
        {"Ctrl+click with the Control reset key", kModifierControl, VK_CONTROL, 0, true},
        {"Alt+click with the Control reset key selects", kModifierControl, VK_MENU, 0, false},
    };
    SGestureRecorder gestures(zoomX);
    for (const Case& c : cases)
    {
        CGUIXYZoomSelector& selector = MakeSelector();
        selector.GetMouseControl().SetResetModifierKey(c.resetKey);
        // The view shows what the parameters hold; a click that selects keeps the
        // zooms and centres the clicked pixel, moving both offsets.
        selector.GetXControl().SetZoom(3.0);
        // Both offsets start away from their default of 0.5, and the zooms away from 1. Otherwise
        // the equality checks below could not tell a reset from a click that changed nothing.
        selector.GetXControl().SetOffset(0.9);
        selector.GetYControl().SetZoom(3.0);
        selector.GetYControl().SetOffset(0.1);
        zoomX.SetValue(3.0);
        zoomY.SetValue(3.0);
        offsetX.SetValue(0.9);
        offsetY.SetValue(0.1);
        gestures.Clear();
        if (c.held != 0)
            Key(c.held, true);
        Drag(20, 20, 20, 20, c.button);
        if (c.held != 0)
            Key(c.held, false);
        EXPECT_EQ(zoomX.GetValue() == 1.0, c.resets) << c.what;
        EXPECT_EQ(zoomY.GetValue() == 1.0, c.resets) << c.what;
        EXPECT_EQ(offsetX.GetValue() == 0.5, c.resets) << c.what;
        EXPECT_EQ(offsetY.GetValue() == 0.5, c.resets) << c.what;
        EXPECT_EQ(gestures.captures, 1) << c.what;
        EXPECT_EQ(gestures.releases, 1) << c.what;
    }

    // A selector rebuilt mid-selection leaves its parameters released and unchanged.
    MakeSelector();
    zoomX.SetValue(3.0);
    MoveTo(10, 10);
    Press();
    MoveTo(60, 60);
    EXPECT_TRUE(zoomX.IsCaptured());
    // The press captured the parameters, but zoom and offset are written at the release. Removing
    // the widget first must therefore end the captures and leave the zoom at 3; the later Release
    // finds no selector.
    Remove();
    Release();
    EXPECT_FALSE(zoomX.IsCaptured());
    EXPECT_FALSE(offsetY.IsCaptured());
    EXPECT_EQ(zoomX.GetValue(), 3.0);
}

// Checks the drawing class by itself, without a host or pointer: first the redraw areas it
// reports, then the pixels it paints.
TEST(ZoomSelectorGraphics, TheSelectionIsAOnePixelOutlineAtItsPlaceRedrawnWhereItWasAndIs)
{
    CGUIXYZoomSelectorGraphics graphics;
    graphics.SetSize({20, 20});
    graphics.GetRectangle().SetColor({255, 0, 0});
    struct SRedrawLog : Orvel::Core::TIArgCommand<const C2DRectangle&>
    {
        void Execute(const C2DRectangle& area) override { areas.push_back(area); }
        std::vector<C2DRectangle> areas;
    } onRedraw;
    std::vector<C2DRectangle>& redrawn = onRedraw.areas;
    graphics.GetRedrawEvent().Connect(&onRedraw);
    graphics.SetSelectionRect({5, 6, 4, 3});
    graphics.SetSelectionRect({5, 6, 4, 3});
    // A change reports the old rectangle, here still empty, and then the new one. The second
    // identical call adds nothing.
    EXPECT_EQ(redrawn, (std::vector<C2DRectangle>{{0, 0, 0, 0}, {5, 6, 4, 3}}));

    Orvel::Graphics::Testing::SCairoImage image(20, 20);
    graphics.Draw(*image.surface);
    // The rectangle covers columns 5 to 8 and rows 6 to 8, so these are its four corners and a
    // point on the top edge. The next loop takes the inside pixel (6, 7) and neighbours just past
    // the outline, which must stay unpainted.
    for (auto [x, y] : {std::pair{5, 6}, {8, 6}, {5, 8}, {8, 8}, {6, 6}})
        EXPECT_EQ(image.Pixel(x, y), 0xFFFF0000u) << x << ", " << y;
    for (auto [x, y] : {std::pair{6, 7}, {4, 6}, {9, 8}, {5, 9}})
        EXPECT_EQ(image.Pixel(x, y), 0u) << x << ", " << y;

    // A new colour redraws the rectangle's area at its place; an empty one draws nothing.
    redrawn.clear();
    graphics.GetRectangle().SetColor({0, 0, 255});
    EXPECT_EQ(redrawn, (std::vector<C2DRectangle>{{5, 6, 4, 3}}));
    graphics.SetSelectionRect({5, 6, 0, 0});
    Orvel::Graphics::Testing::SCairoImage empty(20, 20);
    graphics.Draw(*empty.surface);
    EXPECT_EQ(empty.Pixel(5, 6), 0u);
    // `onRedraw` is declared after `graphics` and is destroyed before it, so it is disconnected
    // while both still exist.
    graphics.GetRedrawEvent().Disconnect(&onRedraw);
}

} // namespace
