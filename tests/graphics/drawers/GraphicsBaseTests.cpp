/*
 * Checks what 2D drawers share, mostly through C2DEmptyGraphics, which draws nothing itself: the
 * stored size, the size and redraw events, hit and opacity answers, and the area taken out of a
 * surface's clip. An event recorder is attached to a drawer after it is built and has to go before
 * it, because it disconnects from the drawer in its destructor. The clip test excludes the
 * drawer's area first and then paints the whole surface, so the pixels left empty show what the
 * clip lost.
 */
#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/drawing/DrawHelpers.h"
#include "graphics/drawers/GraphicsBase.h"

#include "core/base/Command.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;

namespace
{

// Counts size changes and keeps the redraw rectangles of one drawer.
struct SEvents
{
    // The two commands have default initialisers, so they are complete by the time this body hands
    // their addresses to the events.
    explicit SEvents(C2DGraphicsBase& drawer) : drawer(drawer)
    {
        drawer.GetSizeChangedEvent().AddListener(&sizeCommand);
        drawer.GetRedrawEvent().AddListener(&redrawCommand);
    }
    ~SEvents()
    {
        // The events hold the addresses of members of this object, so a drawer that lives longer
        // would otherwise call into a dead recorder.
        drawer.GetSizeChangedEvent().Disconnect(&sizeCommand);
        drawer.GetRedrawEvent().Disconnect(&redrawCommand);
    }
    void OnSize() { ++sizeChanges; }
    void OnRedraw(const C2DRectangle& rectangle) { redraws.push_back(rectangle); }

    C2DGraphicsBase& drawer;
    int sizeChanges = 0;
    std::vector<C2DRectangle> redraws;
    Orvel::Core::TCommand<SEvents> sizeCommand{this, &SEvents::OnSize};
    Orvel::Core::TArgCommand<SEvents, const C2DRectangle&> redrawCommand{this, &SEvents::OnRedraw};
};

TEST(GraphicsBase, SizeIsClampedAndAnnouncedOnlyWhenItChanges)
{
    C2DEmptyGraphics drawer(true, true);
    SEvents events(drawer);
    EXPECT_EQ(C2DSize(0, 0), drawer.GetSize());

    // The steps run in order on one drawer and the change count is a running total. {-3, 5} is
    // stored as {0, 5} and makes the second change; {-1, 5} is cut to the same {0, 5}, so the
    // total stays at 2.
    struct
    {
        C2DSize asked;
        C2DSize stored;
        int changes;
    } const cases[] = {
        {{10, 5}, {10, 5}, 1}, {{10, 5}, {10, 5}, 1}, {{-3, 5}, {0, 5}, 2},
        {{-1, 5}, {0, 5}, 2},  {{4, -2}, {4, 0}, 3},
    };
    for (const auto& step : cases)
    {
        drawer.SetSize(step.asked);
        EXPECT_EQ(step.stored, drawer.GetSize());
        EXPECT_EQ(step.changes, events.sizeChanges) << step.asked.width << "x" << step.asked.height;
    }
    EXPECT_TRUE(events.redraws.empty()) << "a size change alone asks no redraw";

    drawer.SetSize({7, 3});
    drawer.InvalidateAll();
    ASSERT_EQ(1u, events.redraws.size());
    EXPECT_EQ(C2DRectangle(0, 0, 7, 3), events.redraws[0]);
    // Both getters lead to one event object, so a listener added through either hears the same
    // redraws.
    EXPECT_EQ(&drawer.GetRedrawEvent(), &drawer.GetInvalidateEvent());
}

TEST(GraphicsBase, DefaultsOfTheBaseAndTheEmptyDrawer)
{
    // The first argument becomes the HasAlpha answer; the second decides whether points inside the
    // size are hit at all.
    C2DEmptyGraphics sensitive(false, true);
    C2DEmptyGraphics blind(true, false);
    sensitive.SetSize({4, 3});
    blind.SetSize({4, 3});
    EXPECT_EQ(&sensitive.GetDrawer(), static_cast<I2DDrawer*>(&sensitive));
    EXPECT_FALSE(sensitive.HasAlpha());
    EXPECT_TRUE(blind.HasAlpha());
    EXPECT_TRUE(sensitive.SetOpacity(0.5)) << "drawing nothing takes any opacity";

    // At 4 x 3 the last pixel inside is (3, 2), since the far edges are exclusive.
    const struct
    {
        C2DPoint point;
        bool inside;
    } points[] = {{{0, 0}, true}, {{3, 2}, true}, {{4, 2}, false}, {{3, 3}, false}, {{-1, 0}, false}};
    for (const auto& entry : points)
    {
        EXPECT_EQ(entry.inside, sensitive.HitTest(entry.point)) << entry.point.x << "," << entry.point.y;
        EXPECT_FALSE(blind.HitTest(entry.point));
    }
    // A wider drawer: its last column and row are in, one past them out.
    sensitive.SetSize({10, 5});
    blind.SetSize({10, 5});
    const struct
    {
        C2DPoint point;
        bool inside;
    } widePoints[] = {{{0, 0}, true}, {{9, 4}, true}, {{10, 0}, false}, {{-1, 2}, false}, {{9, 5}, false}};
    for (const auto& entry : widePoints)
    {
        EXPECT_EQ(entry.inside, sensitive.HitTest(entry.point)) << entry.point.x << "," << entry.point.y;
        EXPECT_FALSE(blind.HitTest(entry.point));
    }

    // The base's own answer, under a drawer that keeps it.
    struct SPlain : C2DGraphicsBase
    {
        void Draw(IDrawSurface&) override {}
        bool HitTest(const C2DPoint&) override { return false; }
        bool HasAlpha() override { return false; }
    } plain;
    EXPECT_FALSE(plain.SetOpacity(0.5));
}

TEST(GraphicsBase, OpaqueDrawersLeaveTheClipWhereTheyCoverTheArea)
{
    // The drawer covers pixels 2 to 5 each way. The area {6, 6, 4, 4} starts just past it and
    // loses nothing, while {3, 3, 1, 1} lies within it, so that one pixel is cut and (8, 8) is
    // still painted.
    struct
    {
        bool transparent;
        C2DRectangle area;
        bool coveredPainted; // (3, 3) lies inside the drawer at (2, 2) of size 4 x 4
        bool outsidePainted; // (8, 8)
    } const cases[] = {
        {false, {0, 0, 10, 10}, false, true},
        {true, {0, 0, 10, 10}, true, true},
        {false, {6, 6, 4, 4}, true, true}, // no overlap: nothing removed
        {false, {3, 3, 1, 1}, false, true},
    };
    for (const auto& test : cases)
    {
        SCairoImage image(10, 10);
        C2DEmptyGraphics drawer(test.transparent, true);
        drawer.SetSize({4, 4});
        drawer.ExcludeOpaqueArea(*image.surface, {2, 2}, test.area);
        image.surface->GetPath().Clear();
        // The paint has no bounds of its own, so a pixel still 0 afterwards was kept out by the
        // clip.
        SetDrawingColor(*image.surface, CColor{0, 255, 0}, 1.0);
        image.surface->Paint();
        EXPECT_EQ(test.coveredPainted, image.Pixel(3, 3) != 0u) << test.transparent << " " << test.area.x;
        EXPECT_EQ(test.outsidePainted, image.Pixel(8, 8) != 0u);
    }
}

} // namespace
