// Light widgets on their own: the children list as z-order, invalidation climbing to
// the root clipped at each ancestor, geometry and opacity setters, drawing of a
// subtree (order, exclusions, the offscreen bitmap and its cache) and the order in
// which the light mouse and keyboard targets update state, fire events and call the
// inner targets.

#include "../../LightWidgetFixtures.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "gui/core/light/LightWidgetParts.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <memory>

namespace
{
using namespace Orvel::Tests::LightWidgetTests;
using namespace Orvel::GUI;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;

// Builds small trees of CBox widgets, drives them directly without a window, and compares logs,
// draw counters and pixels with what the calls should leave behind. Listeners and the boxes append
// to one shared Log, so the order of its entries is the order of the calls. Drawing tests render a
// root's recursive graphics into a CImage and read pixels back, while target tests hand a fixed
// mouse or key event straight to a widget's target. Most boxes are locals added with owned flag 0,
// so each tree lets go of them before they leave scope.
std::string RectText(const C2DRectangle& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Records a widget's own invalidation events as "<name> <rect>".
class CInvalidationRecorder
{
public:
    // Connects on construction, so changes made to the widget earlier leave no entry. The widget
    // must outlive the recorder, which the tests ensure by declaring recorders after the widgets.
    CInvalidationRecorder(CLightWidget& widget, std::string name, Log& log)
        : m_widget(widget), m_name(std::move(name)), m_log(log), m_command(this, &CInvalidationRecorder::On)
    {
        widget.GetRectInvalidatedEvent().AddListener(&m_command);
    }
    // The event was given the address of m_command, so it has to be disconnected before that
    // member dies.
    ~CInvalidationRecorder() { m_widget.GetRectInvalidatedEvent().Disconnect(&m_command); }

private:
    void On(const C2DRectangle& r) { m_log.push_back(m_name + " " + RectText(r)); }

    CLightWidget& m_widget;
    std::string m_name;
    Log& m_log;
    Orvel::Core::TArgCommand<CInvalidationRecorder, const C2DRectangle&> m_command;
};

// A plain listener that appends a fixed text to the log.
class CMark : public Orvel::Core::ICommand
{
public:
    // Connecting is left to the test, which can then finish its set-up before anything is logged.
    CMark(Log& log, std::string text) : m_log(log), m_text(std::move(text)) {}
    void Execute() override { m_log.push_back(m_text); }

private:
    Log& m_log;
    std::string m_text;
};

// The same for events that carry an argument, which is ignored because only the order matters. Arg
// is the full parameter type with its const and reference, such as const IEvent&, and has to match
// the event's own.
template <typename Arg>
class TArgMark : public Orvel::Core::TIArgCommand<Arg>
{
public:
    TArgMark(Log& log, std::string text) : m_log(log), m_text(std::move(text)) {}
    void Execute(Arg) override { m_log.push_back(m_text); }

private:
    Log& m_log;
    std::string m_text;
};

// Reports its own destruction through a flag outside the object, so a test can still ask after the
// box is gone. The flag must therefore outlive the box.
class CTrackedBox : public CBox
{
public:
    CTrackedBox(const std::string& name, bool* deleted) : CBox(name, nullptr), m_deleted(deleted) {}
    ~CTrackedBox() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// Identifies children by their x position, not by their names, so the children of one parent need
// distinct x values. Boxes at x 1, 3 and 2 in list order give "1", "3", "2". The caller owns the
// iterator, hence the unique_ptr.
std::vector<std::string> ChildNames(ILightWidget& parent)
{
    std::vector<std::string> names;
    std::unique_ptr<Orvel::Core::I2WaysIterator<ILightWidget>> it(parent.CreateChildrenIterator());
    for (it->First(); !it->IsEnd(); it->Next())
        names.push_back(std::to_string(it->GetCurrent().GetPosition().x));
    return names;
}

// The third argument of AddChild names the sibling to insert after. A gives [1], B after a
// stranger gives [1, 2], and C after A gives [1, 3, 2].
TEST(LightWidgetTest, ChildrenListIsTheZOrder)
{
    CBox parent("P", nullptr, {0, 0, 100, 100});
    CBox a("A", nullptr, {1, 0, 5, 5}), b("B", nullptr, {2, 0, 5, 5}), c("C", nullptr, {3, 0, 5, 5});
    CBox stranger("S", nullptr, {9, 0, 5, 5});
    parent.AddChild(&a, 0, nullptr);
    parent.AddChild(&b, 0, &stranger); // not a child: lands last
    parent.AddChild(&c, 0, &a);        // after the first: lands second
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"1", "3", "2"}));
    EXPECT_EQ(c.GetParent(), &parent);

    parent.AddChild(&c, 1, nullptr); // already there: only the flag changes
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"1", "3", "2"}));
    // The front is the end of the list: [1, 3, 2] becomes [3, 2, 1] and the other two keep their
    // order.
    a.BringToFront();
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"3", "2", "1"}));
    // C was first added with flag 0. The 1 returned here shows that the second AddChild really
    // changed the stored flag.
    EXPECT_EQ(parent.RemoveChild(&c), 1) << "the owned flag comes back and the child is not deleted";
    EXPECT_EQ(parent.RemoveChild(&c), 0);
    EXPECT_EQ(c.GetParent(), nullptr);

    std::unique_ptr<Orvel::Core::I2WaysIterator<ILightWidget>> it(parent.CreateChildrenIterator());
    // With C removed the list is [2, 1], so the iterator starts on A, steps back to B and then
    // past the beginning.
    it->Last();
    EXPECT_EQ(&it->GetCurrent(), &a);
    it->Previous();
    it->Previous();
    EXPECT_TRUE(it->IsEnd()) << "one step back from the first child is the end";
    // Locals are destroyed in reverse order, so A and B would go before the parent that still
    // lists them.
    parent.RemoveAllChildren();
}

// Moving a child to the front must carry its owned flag along. If the flag were lost on the way,
// nobody would delete the heap box and the last check would fail.
TEST(LightWidgetTest, BringToFrontKeepsOwnershipSoTheParentStillDeletesTheChild)
{
    bool deleted = false;
    {
        CBox parent("P", nullptr, {0, 0, 100, 100});
        auto* owned = new CTrackedBox("O", &deleted);
        CBox other("X", nullptr);
        parent.AddChild(owned, 1, nullptr);
        parent.AddChild(&other, 0, nullptr);
        // Adding an owned child a second time must not delete it as if it were being replaced.
        parent.AddChild(owned, 1, nullptr); // again: the record keeps the child alive
        EXPECT_FALSE(deleted);
        owned->BringToFront();
        // The list was [O, X], so index 1 is the last place and thus the front.
        EXPECT_EQ(parent.GetChildAt(1), owned);
        // X is a borrowed local that dies before the parent, so it leaves the list first. O stays,
        // for the parent's destructor to delete.
        parent.RemoveChild(&other);
    }
    EXPECT_TRUE(deleted);
}

// A widget hands the rectangle to its parent before it fires its own event, so the outermost
// widget reached is logged first and the leaf last.
TEST(LightWidgetTest, InvalidationClimbsClippedAtEachAncestor)
{
    struct SCase
    {
        const char* name;
        C2DRectangle leaf;
        bool middleVisible;
        std::vector<std::string> expected;
    };
    // In the first case the leaf's 20x20 at 30,30 is cut to 10x10 by the 40x40 middle, and the
    // middle's offset of 50,50 turns it into 80,80 in the root. In the second the leaf starts at
    // 45, beyond the middle's 40, so nothing remains to pass on. A hidden middle still fires its
    // own event but does not tell the root.
    const SCase cases[] = {
        {"inside, clipped by the middle",
         {30, 30, 20, 20},
         true,
         {"R 80,80 10x10", "M 30,30 10x10", "L 0,0 20x20"}},
        {"wholly outside the middle", {45, 45, 5, 5}, true, {"L 0,0 5x5"}},
        {"a hidden middle stops it", {0, 0, 5, 5}, false, {"M 0,0 5x5", "L 0,0 5x5"}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        Log log;
        CBox root("R", nullptr, {0, 0, 100, 100}), middle("M", nullptr, {50, 50, 40, 40});
        CBox leaf("L", nullptr, test.leaf);
        root.AddChild(&middle, 0, nullptr);
        middle.AddChild(&leaf, 0, nullptr);
        // Set before the recorders exist, so that the invalidation caused by hiding is not in the
        // log.
        middle.SetVisible(test.middleVisible);
        CInvalidationRecorder r(root, "R", log), m(middle, "M", log), l(leaf, "L", log);
        leaf.Invalidate();
        EXPECT_EQ(log, test.expected);
        middle.RemoveAllChildren();
        root.RemoveAllChildren();
    }
}

TEST(LightWidgetTest, GeometryAndVisibilityChangesInvalidateTheParentOnce)
{
    Log log;
    CBox parent("P", nullptr, {0, 0, 100, 100}), child("C", nullptr, {0, 0, 10, 10}),
        grandchild("G", nullptr, {1, 1, 2, 2});
    parent.AddChild(&child, 0, nullptr);
    child.AddChild(&grandchild, 0, nullptr);
    CInvalidationRecorder p(parent, "P", log), c(child, "C", log);
    CMark positionMark(log, "position"), childMoved(log, "C absolute"), grandchildMoved(log, "G absolute");
    // This event reports a change of absolute position. The grandchild stays at 1,1 within the
    // child, yet is notified because its ancestor moved.
    child.GetAuxiliaryEvent().AddListener(&childMoved);
    grandchild.GetAuxiliaryEvent().AddListener(&grandchildMoved);

    // A move invalidates the old area and then the new one, both in the parent's coordinates, and
    // then notifies the child and its descendants. The child's own invalidation event stays
    // silent. The repeated position and the move by zero add nothing.
    child.SetPosition({10, 0});
    child.SetPosition({10, 0});
    child.MoveBy({0, 0});
    EXPECT_EQ(log, (Log{"P 0,0 10x10", "P 10,0 10x10", "C absolute", "G absolute"}));

    log.clear();
    // Hiding invalidates the area the child gives up in the parent, and showing invalidates it
    // again. The second hide changes nothing and is not logged.
    child.SetVisible(false);
    child.SetVisible(false);
    child.InvalidateRect({0, 0, 3, 3});
    child.SetVisible(true);
    EXPECT_EQ(log, (Log{"P 10,0 10x10", "C 0,0 3x3", "P 10,0 10x10"}))
        << "a hidden widget's invalidation fires its own event but reaches no ancestor";
    parent.RemoveAllChildren();
    child.RemoveAllChildren();
}

TEST(LightWidgetTest, OpacityIsClampedAndOnlyChangesNotify)
{
    struct SCase
    {
        float set;
        float stored;
        int notices;
    };
    // The cases share one box and run in order, so the notices depend on the value before. The box
    // starts at 1: setting 1.7 is clamped to 1 and changes nothing, -0.2 is clamped to 0 and
    // notifies, 0.5 notifies, and the second 0.5 does not.
    const SCase cases[] = {{1.7f, 1.0f, 0}, {-0.2f, 0.0f, 1}, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0}};
    CBox box("B", nullptr, {0, 0, 10, 10});
    Log log;
    CMark mark(log, "opacity");
    box.GetOpacityChangedEvent().AddListener(&mark);
    for (const SCase& test : cases)
    {
        log.clear();
        box.SetOpacity(test.set);
        // An exact comparison works because 0, 0.5 and 1 have exact float representations.
        EXPECT_EQ(box.GetOpacity(), test.stored) << test.set;
        EXPECT_EQ(int(log.size()), test.notices) << test.set;
    }
}

// A cairo image to draw into, at a device scale.
class CImage
{
public:
    // The context is created from m_surface, so m_surface has to stay declared before m_context:
    // members are initialised in declaration order.
    CImage(int width, int height, double scale)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          m_context(cairo_create(m_surface))
    {
        // Widgets draw in logical units while Pixel reads device pixels. At scale 1.25 a logical
        // 12 lies at pixel 15.
        cairo_scale(m_context, scale, scale);
        draw = std::make_unique<Orvel::Graphics::CairoDrawSurface>(m_context);
    }
    // The draw surface uses the context, and members are destroyed only after this body has run.
    // It is therefore reset by hand before the context and the image are released.
    ~CImage()
    {
        draw.reset();
        cairo_destroy(m_context);
        cairo_surface_destroy(m_surface);
    }
    // Takes device pixels, which must lie inside the image since nothing checks the range. The
    // flush makes cairo finish pending drawing before its memory is read. The stride is in bytes
    // and can exceed four times the width, so the row is found in bytes first. The result is
    // premultiplied ARGB, so opaque blue is 0xFF0000FF.
    std::uint32_t Pixel(int x, int y)
    {
        cairo_surface_flush(m_surface);
        const auto* row =
            cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }

    std::unique_ptr<Orvel::Graphics::CairoDrawSurface> draw;

private:
    cairo_surface_t* m_surface;
    cairo_t* m_context;
};

// A covers 0 to 20 and B covers 10 to 30 on both axes. Thus 15,15 lies in both, 5,5 only in A and
// 35,5 in neither.
TEST(LightWidgetDrawingTest, OwnContentLiesUnderChildrenInListOrderAndHiddenChildrenAreSkipped)
{
    Log log;
    CBox root("root", &log, {0, 0, 40, 40}), a("A", &log, {0, 0, 20, 20}), b("B", &log, {10, 10, 20, 20}),
        hidden("H", &log, {0, 0, 40, 40});
    root.graphics.transparent = true;
    a.graphics.red = 0, a.graphics.green = 255, a.graphics.blue = 0;
    b.graphics.red = 0, b.graphics.green = 0, b.graphics.blue = 255;
    root.AddChild(&a, 0, nullptr);
    root.AddChild(&b, 0, nullptr);
    root.AddChild(&hidden, 0, nullptr);
    hidden.SetVisible(false);
    // The probe notes, while the root draws itself, whether 5,5 is inside the clip. That point
    // lies under A, so it tells whether A's area was cut out.
    root.graphics.probe = true;
    root.graphics.probeX = 5, root.graphics.probeY = 5;

    CImage image(40, 40, 1.0);
    root.GetRecursiveGraphics()->Draw(*image.draw);
    EXPECT_EQ(log, (Log{"draw root", "draw A", "draw B"}));
    EXPECT_FALSE(root.graphics.probeWasInClip)
        << "the opaque child's area is cut out of the parent's drawing";
    EXPECT_EQ(image.Pixel(15, 15), 0xFF0000FFu) << "the later child lies on top";
    EXPECT_EQ(image.Pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(image.Pixel(35, 5), 0xFFC82828u) << "the parent's own content where no child is";

    // A translucent child excludes nothing.
    a.SetOpacity(0.5f);
    // What lies beneath A now shows through, so the root has to draw there too and the probe finds
    // its point inside the clip.
    root.GetRecursiveGraphics()->Draw(*image.draw);
    EXPECT_TRUE(root.graphics.probeWasInClip);
    root.RemoveAllChildren();
}

// Drawing a damaged area (the surface clipped to it): children wholly outside it are
// not visited, the ones inside are drawn and still cut out of the parent's drawing, and
// the pixels inside come out as in a full draw.
TEST(LightWidgetDrawingTest, AClippedDrawVisitsOnlyTheChildrenThatReachIntoTheClip)
{
    // The two scales cover drawing with and without exclusions. The choice of children to visit
    // must not depend on that.
    for (const double scale : {1.0, 1.25})
    {
        Log log;
        CBox root("root", &log, {0, 0, 40, 40}), a("A", &log, {0, 0, 10, 10}), b("B", &log, {20, 20, 10, 10}),
            edge("E", &log, {12, 0, 8, 8});
        a.graphics.red = 0, a.graphics.green = 255, a.graphics.blue = 0;
        root.AddChild(&a, 0, nullptr);
        root.AddChild(&b, 0, nullptr);
        root.AddChild(&edge, 0, nullptr);
        root.graphics.probe = true;
        root.graphics.probeX = 5, root.graphics.probeY = 5;

        CImage image(60, 60, scale);
        Orvel::Graphics::IDrawPath& path = image.draw->GetPath();
        path.Clear();
        // The clip is given in logical units. At 1.25 its edge falls on pixel 15 exactly, so E,
        // which starts at 12, only touches it and must not be visited.
        path.Rectangle(0, 0, 12, 12); // ends where E begins
        image.draw->ClipWithPath();
        // Empties the path again so that the clip rectangle does not become part of what the
        // widgets draw.
        path.Clear();
        root.GetRecursiveGraphics()->Draw(*image.draw);
        EXPECT_EQ(log, (Log{"draw root", "draw A"})) << scale;
        // At scale 1 A's area is cut out and the probe sees false. At 1.25 exclusions are dropped,
        // so the probe sees true even though A is drawn.
        EXPECT_EQ(root.graphics.probeWasInClip, scale != 1.0) << "A is still cut out at scale " << scale;
        EXPECT_EQ(image.Pixel(3, 3), 0xFF00FF00u) << scale;
        // At 1.25 A ends at 12.5 and the point is int(13.75), pixel 13, which is the first one
        // wholly beside A.
        EXPECT_EQ(image.Pixel(int(11 * scale), 3), 0xFFC82828u) << "the parent beside A, scale " << scale;
        // A new cairo image starts fully transparent, so 0 means untouched. The point lies inside
        // B and would show colour if B were drawn without regard to the clip.
        EXPECT_EQ(image.Pixel(int(25 * scale), int(25 * scale)), 0u) << "nothing outside the clip, scale " << scale;

        log.clear();
        // The clip stays in force on the first image, so the full draw needs a new one.
        CImage whole(60, 60, scale);
        root.GetRecursiveGraphics()->Draw(*whole.draw);
        EXPECT_EQ(log, (Log{"draw root", "draw A", "draw B", "draw E"})) << scale;
        EXPECT_EQ(whole.Pixel(3, 3), image.Pixel(3, 3)) << scale;
        root.RemoveAllChildren();
    }
}

// The decision rests on the scale, not on where the edges fall: at 1.25 and 1.5 the child's 20
// units end on whole pixels, 25 and 30, and yet nothing is excluded.
TEST(LightWidgetDrawingTest, ExclusionsAreDroppedAtFractionalDeviceScales)
{
    struct SCase
    {
        double scale;
        bool excluded;
    };
    for (const SCase test : {SCase{1.0, true}, SCase{1.25, false}, SCase{2.0, true}, SCase{1.5, false}})
    {
        CBox root("root", nullptr, {0, 0, 40, 40}), child("C", nullptr, {0, 0, 20, 20});
        root.AddChild(&child, 0, nullptr);
        root.graphics.probe = true;
        root.graphics.probeX = 5, root.graphics.probeY = 5;
        // Large enough for the biggest case, where 40 units at scale 2 take 80 pixels.
        CImage image(100, 100, test.scale);
        root.GetRecursiveGraphics()->Draw(*image.draw);
        EXPECT_EQ(root.graphics.probeWasInClip, !test.excluded) << test.scale;
        root.RemoveAllChildren();
    }
}

TEST(LightWidgetDrawingTest, TranslucentSubtreesGoThroughABitmapSizedInDevicePixels)
{
    CBox root("root", nullptr, {0, 0, 101, 20}), child("C", nullptr, {0, 0, 10, 10});
    root.AddChild(&child, 0, nullptr);
    // GetBitmap belongs to the concrete class. The cast is unchecked, so it relies on the widget
    // handing out a CRecursiveGraphics.
    auto& recursive = static_cast<CLightWidget::CRecursiveGraphics&>(*root.GetRecursiveGraphics());

    CImage plain(200, 40, 1.0);
    recursive.Draw(*plain.draw);
    EXPECT_EQ(recursive.GetBitmap(), nullptr) << "opaque, mode 2, no cache: drawn directly";

    root.SetOpacity(0.5f);
    // The bitmap follows the device scale: 101 x 1.5 = 151.5 gives 152, and 20 x 1.5 gives 30.
    CImage scaled(200, 40, 1.5);
    recursive.Draw(*scaled.draw);
    ASSERT_NE(recursive.GetBitmap(), nullptr);
    C2DSize pixels;
    recursive.GetBitmap()->GetSize(&pixels);
    EXPECT_EQ(pixels, (C2DSize{152, 30})) << "151.5 rounds away from zero";
    // Half of 255 is 127.5, hence the tolerance of one. The pixel is at about 67,13 in logical
    // units, where only the root draws.
    EXPECT_NEAR(int(scaled.Pixel(100, 20) >> 24), 0x80, 1) << "painted with alpha 0.5";

    // Without children, a graphics that applies the opacity itself is drawn directly.
    root.RemoveAllChildren();
    root.graphics.acceptsOpacity = true;
    root.SetOpacity(0.25f);
    // The earlier draws were counted too, so only the difference says anything about this one.
    const int before = root.graphics.draws;
    CImage direct(200, 40, 1.0);
    recursive.Draw(*direct.draw);
    EXPECT_EQ(root.graphics.appliedOpacity, 0.25);
    EXPECT_EQ(root.graphics.draws, before + 1);
    // Opacity set through the recursive graphics is stored in the widget itself, so both ways of
    // setting it share one value.
    EXPECT_TRUE(recursive.SetOpacity(0.75));
    EXPECT_EQ(root.GetOpacity(), 0.75f);
}

TEST(LightWidgetDrawingTest, TheCacheDrawsTheSubtreeOnceUntilSomethingIsInvalidated)
{
    CBox root("root", nullptr, {0, 0, 30, 30}), child("C", nullptr, {5, 5, 10, 10});
    root.AddChild(&child, 0, nullptr);
    root.SetCacheEnabled(true);
    CImage image(30, 30, 1.0);
    root.GetRecursiveGraphics()->Draw(*image.draw);
    // The second draw is served from the cached bitmap, so neither draw counter moves.
    root.GetRecursiveGraphics()->Draw(*image.draw);
    EXPECT_EQ(root.graphics.draws, 1);
    EXPECT_EQ(child.graphics.draws, 1);
    EXPECT_EQ(image.Pixel(7, 7), 0xFFC82828u);

    // One pixel of the child is enough: the invalidation climbs to the root, whose whole cached
    // picture is then out of date.
    child.InvalidateRect({0, 0, 1, 1});
    root.GetRecursiveGraphics()->Draw(*image.draw);
    EXPECT_EQ(root.graphics.draws, 2) << "an invalidation anywhere below makes the next draw redraw";

    // Switching the cache off releases the bitmap at once, without waiting for another draw.
    root.SetCacheEnabled(false);
    EXPECT_EQ(static_cast<CLightWidget::CRecursiveGraphics&>(*root.GetRecursiveGraphics()).GetBitmap(),
              nullptr);
    root.RemoveAllChildren();
}

// Events with a position and nothing else.
class CPlainMouseEvent : public virtual IMouseEvent
{
public:
    // There is no native event behind this one, so the targets have to manage with a null.
    INativeEvent* GetNativeEvent() override { return nullptr; }
    // A fixed point that turns up as "3,4" in the expected logs.
    C2DPoint GetPosition() override { return {3, 4}; }
    bool IsModifierDown(int) override { return false; }
    bool IsButtonDown(int) override { return false; }
    bool IsAnyButtonDown() override { return false; }
};

TEST(LightWidgetTargetTest, MouseOperationsRunTheirStepsInOrder)
{
    using Op = std::function<void(IMouseTarget&, CPlainMouseEvent&)>;
    struct SCase
    {
        const char* name;
        Op op;
        Log expected;
    };
    // Entries that start with "B" come from the box's inner target, the others from the listeners
    // connected below. A press updates the state and fires events before the inner target runs,
    // while a release calls the inner target first. A left double click fires the button event and
    // then the double-click event, whereas a right double click fires neither. Hover on a box
    // never entered changes the state without an "over" entry.
    const SCase cases[] = {
        {"left down",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnLeftButtonDown(e); },
         {"state", "events", "B down 3,4", "button"}},
        {"left up",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnLeftButtonUp(e); },
         {"B up 3,4", "events", "button"}},
        {"left double",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnLeftDoubleClick(e); },
         {"B double 3,4", "events", "button", "double"}},
        {"right double",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnRightDoubleClick(e); },
         {"B right double 3,4", "events"}},
        {"right click",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnRightClick(e); },
         {"B right click 3,4", "events"}},
        {"enter",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnMouseEnter(e); },
         {"state", "events", "over", "B enter 3,4"}},
        {"hover",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnMouseHover(e); },
         {"state", "B hover 3,4", "events", "hover"}},
        {"move",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnMouseMove(e); },
         {"B move 3,4", "events", "move"}},
        {"leave",
         [](IMouseTarget& t, CPlainMouseEvent& e) { t.OnMouseLeave(e); },
         {"state", "B leave", "events", "over"}},
    };
    // Each case gets a new box, since a mouse-over state left by one case would change what the
    // next one logs.
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        Log log;
        CBox box("B", &log, {0, 0, 10, 10});
        // The state changes on the mouse-over flag; start from the other side.
        if (std::string(test.name) == "leave")
            box.GetMouseTarget()->OnMouseEnter(CPlainMouseEvent());
        CMark state(log, "state"), over(log, "over");
        TArgMark<const IEvent&> events(log, "events");
        TArgMark<const IMouseEvent&> button(log, "button"), dbl(log, "double");
        TArgMark<const C2DPoint&> move(log, "move"), hover(log, "hover");
        box.GetWidgetStateChangedEvent().AddListener(&state);
        box.GetMouseOverChangedEvent().AddListener(&over);
        box.GetEventsProvider().AddListener(&events);
        box.GetMouseButtonEvent().AddListener(&button);
        box.GetMouseDoubleClickEvent().AddListener(&dbl);
        box.GetMouseMoveEvent().AddListener(&move);
        box.GetMouseHoverEvent().AddListener(&hover);
        // The box writes to the same log, so the enter sent ahead of the "leave" case has already
        // left entries there.
        log.clear();
        CPlainMouseEvent event;
        test.op(*box.GetMouseTarget(), event);
        EXPECT_EQ(log, test.expected);
    }
}

TEST(LightWidgetTargetTest, ChangesBeforeAnyListenerKeepTheStateAndLaterListenersHearEachNextChangeOnce)
{
    CBox box("B", nullptr);
    CPlainMouseEvent event;
    // Nobody has asked for an event or a target yet.
    box.SetVisible(false);
    // Visible again, so that the "hide" case below is a real change.
    box.SetVisible(true);
    box.SetOpacity(0.5f);
    box.SetEnabled(false);
    box.SetPosition({1, 1});
    box.GetMouseTarget()->OnMouseEnter(event);
    EXPECT_TRUE(box.IsMouseOver());
    EXPECT_FLOAT_EQ(box.GetOpacity(), 0.5f);
    EXPECT_FALSE(box.IsEnabled());

    Log log;
    CMark visible(log, "visible"), shown(log, "shown"), opacity(log, "opacity"), enabled(log, "enabled"),
        over(log, "over"), moved(log, "moved"), redraw(log, "redraw");
    box.GetVisibilityChangedEvent().AddListener(&visible);
    box.GetShownChangedEvent().AddListener(&shown);
    box.GetOpacityChangedEvent().AddListener(&opacity);
    box.GetEnabledChangedEvent().AddListener(&enabled);
    box.GetMouseOverChangedEvent().AddListener(&over);
    box.GetAuxiliaryEvent().AddListener(&moved);
    box.GetRedrawRequestedEvent().AddListener(&redraw);
    struct SCase
    {
        const char* name;
        std::function<void()> change;
        Log expected;
    };
    // The cases build on one another. The box enters them visible, at opacity 0.5, disabled, at
    // 1,1 and with the mouse over it. "same opacity" stays silent only because the case before it
    // already stored 1.
    const SCase cases[] = {
        {"hide", [&] { box.SetVisible(false); }, {"visible", "shown"}},
        {"show", [&] { box.SetVisible(true); }, {"visible", "shown"}},
        {"opacity", [&] { box.SetOpacity(1.0f); }, {"opacity"}},
        {"same opacity", [&] { box.SetOpacity(1.0f); }, {}},
        {"enable", [&] { box.SetEnabled(true); }, {"enabled"}},
        {"move",
         [&] {
             box.SetPosition({2, 2});
         },
         {"moved"}},
        {"leave", [&] { box.GetMouseTarget()->OnMouseLeave(event); }, {"over"}},
        {"invalidate",
         [&] {
             box.InvalidateRect({0, 0, 5, 5});
         },
         {"redraw"}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        log.clear();
        test.change();
        EXPECT_EQ(log, test.expected);
    }
    EXPECT_FALSE(box.IsMouseOver());
}

TEST(LightWidgetTargetTest, TheStateValueAskedForLateStartsFromTheWidgetsStateAndFollowsIt)
{
    CBox box("B", nullptr);
    CPlainMouseEvent event;
    box.SetEnabled(false);
    EXPECT_EQ(box.GetWidgetState(), kWidgetStateDisabled);
    // Asked for only after the widget was disabled, so the value has to pick up the current state
    // and not begin at normal. The reference is kept and must follow each later change.
    const auto& state = box.GetWidgetStateValue();
    EXPECT_EQ(state.GetValue(), kWidgetStateDisabled);

    Log log;
    CMark changed(log, "state");
    box.GetWidgetStateChangedEvent().AddListener(&changed);
    struct SCase
    {
        const char* name;
        std::function<void()> change;
        EWidgetState expected;
        std::size_t notifications;
    };
    // These also run in sequence on one box. The second enter finds the state already at
    // mouse-over, so it keeps the value and notifies nobody.
    const SCase cases[] = {
        {"enable", [&] { box.SetEnabled(true); }, kWidgetStateNormal, 1},
        {"enter", [&] { box.GetMouseTarget()->OnMouseEnter(event); }, kWidgetStateMouseOver, 1},
        {"enter again", [&] { box.GetMouseTarget()->OnMouseEnter(event); }, kWidgetStateMouseOver, 0},
        {"leave", [&] { box.GetMouseTarget()->OnMouseLeave(event); }, kWidgetStateNormal, 1},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        log.clear();
        test.change();
        EXPECT_EQ(box.GetWidgetState(), test.expected);
        EXPECT_EQ(state.GetValue(), test.expected);
        EXPECT_EQ(log.size(), test.notifications);
    }
}

// With nothing ever registered, removal must report false and lookups must return null, even when
// the pointer to remove is itself null.
TEST(LightWidgetTargetTest, AWidgetWithoutDragRegistrationsRemovesAndFindsNothing)
{
    CBox box("B", nullptr);
    EXPECT_FALSE(box.RemoveDragSource(nullptr));
    EXPECT_FALSE(box.RemoveDropTarget(nullptr));
    EXPECT_EQ(box.GetDragSourceAt({1, 1}), nullptr);
    EXPECT_EQ(box.GetDropTargetAt({1, 1}), nullptr);
}

class CAcceptAll : public IKeyEventFilter
{
public:
    bool IsKeyHandled(const IKeyEvent&) const override { return true; }
};

class CPlainKeyEvent : public virtual IKeyEvent
{
public:
    INativeEvent* GetNativeEvent() override { return nullptr; }
    EKeyCode GetKey() override { return EKeyCode(5); }
    std::uint8_t GetCharacter() override { return 0xFF; }
    const char* GetUtf8Character() override { return nullptr; }
    bool IsModifierDown(int) override { return false; }
    std::uint16_t GetRepeatCount() override { return 1; }
};

TEST(LightWidgetTargetTest, AKeyIsHandledWhenOnlyTheKeyUpListenersWantIt)
{
    CBox box("B", nullptr);
    CPlainKeyEvent key;
    // Without listeners the box claims no key. This is the baseline that the later true is
    // measured against.
    EXPECT_FALSE(box.GetKeyboardTarget()->IsKeyHandled(key));
    CAcceptAll all;
    Log log;
    TArgMark<const IKeyEvent&> released(log, "released");
    // Only the release event gets a listener, so the filter given here is what makes the key count
    // as handled.
    box.GetKeyReleasedEvent(&all).AddListener(&released);
    EXPECT_TRUE(box.GetKeyboardTarget()->IsKeyHandled(key));
    box.GetKeyboardTarget()->OnKeyUp(key);
    EXPECT_EQ(log, (Log{"released"}));
}

} // namespace
