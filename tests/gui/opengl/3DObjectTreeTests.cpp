// The 3-D object tree without drawing: where AddChild puts a child (seen through the
// events each later change of it climbs), opacity limits and their events, changes
// that reach the view only through visible objects, and the viewer that owns and
// deletes the whole tree once. The drawing order is checked with a GL context in
// X11GL3DObjectsTests.cpp.

#include "../plots/PlotTestSupport.h"
#include "gui/opengl/3DXYZCurves.h"
#include "gui/opengl/GUI3DObjectViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::GUI::OpenGL;

struct SChangeCounter : Orvel::Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// Counts its deletions by name.
class CCountedObject : public C3DObjectBase
{
public:
    // Keeps a reference to the map, which must outlive the object because the destructor writes to
    // it.
    CCountedObject(std::map<std::string, int>& deleted, std::string name) : m_deleted(deleted), m_name(std::move(name))
    {
    }
    // A missing name starts at 0, so an object that was never deleted has no entry at all.
    ~CCountedObject() override { ++m_deleted[m_name]; }

protected:
    void DrawObject() override {}

private:
    std::map<std::string, int>& m_deleted;
    std::string m_name;
};

// Counts redraw requests and still passes them on, so the viewer behaves as usual.
class CCountingViewer : public CGUI3DObjectViewer
{
public:
    using CGUI3DObjectViewer::CGUI3DObjectViewer;
    void Invalidate() override
    {
        ++redraws;
        CGUI3DObjectViewer::Invalidate();
    }
    int redraws = 0;
};

TEST(ThreeDObjectTreeTest, OpacityIsLimitedAndFiresOnlyOnChangesOfAVisibleObject)
{
    C3DCompositeObject object;
    SChangeCounter changes;
    object.GetChangedEvent().AddListener(&changes);
    // The rows run on one object and build on each other; events is the running total. 1.5 is
    // stored as 1.0 and makes the total 2, so the 1.0 after it changes nothing. NaN leaves both
    // the stored 0.0 and the total of 3.
    const struct
    {
        float set;
        float stored;
        int events;
    } steps[] = {{0.5f, 0.5f, 1}, {1.5f, 1.0f, 2}, {1.0f, 1.0f, 2}, {-3.0f, 0.0f, 3}, {NAN, 0.0f, 3}};
    for (const auto& step : steps)
    {
        object.SetOpacity(step.set);
        EXPECT_EQ(object.GetOpacity(), step.stored) << step.set;
        EXPECT_EQ(changes.count, step.events) << step.set;
    }
    object.SetVisible(false);
    EXPECT_EQ(changes.count, 4) << "becoming invisible fires too";
    object.SetOpacity(0.7f);
    EXPECT_EQ(object.GetOpacity(), 0.7f);
    EXPECT_EQ(changes.count, 4) << "a hidden object's opacity fires nothing";
    // Already hidden, so this fires nothing; the step from 4 to 5 comes from the position alone.
    object.SetVisible(false);
    object.SetPosition(1, 2, 3);
    EXPECT_EQ(changes.count, 5) << "the position fires always";
    // The counter is declared after the object and destroyed before it, so it must be taken off
    // the event first.
    object.GetChangedEvent().Disconnect(&changes);
}

TEST(ThreeDObjectTreeTest, TheViewRedrawsForChangesThatClimbThroughVisibleObjectsOnly)
{
    std::map<std::string, int> deleted;
    auto* root = new CCountedObject(deleted, "root");
    auto* group = new CCountedObject(deleted, "group");
    auto* leaf = new CCountedObject(deleted, "leaf");
    auto* first = new CCountedObject(deleted, "first");
    auto* stranger = new CCountedObject(deleted, "stranger");
    {
        // The viewer takes over root and deletes the tree at the end of this block, before the
        // deletions are compared.
        CCountingViewer viewer(root);
        root->AddChild(group, nullptr);
        group->AddChild(leaf, nullptr);
        // Before a child: inserted ahead; before an object that is no child: appended.
        group->AddChild(first, leaf);
        group->AddChild(new CCountedObject(deleted, "last"), stranger);
        // One redraw for each of the four additions; those to group climb through root to the
        // viewer.
        EXPECT_EQ(viewer.redraws, 4);

        viewer.redraws = 0;
        leaf->SetVisible(false);
        EXPECT_EQ(viewer.redraws, 1) << "hiding a child of a visible tree redraws once";
        leaf->SetOpacity(0.2f);
        leaf->SetPosition(0, 0, 1);
        // The opacity of the hidden leaf adds nothing. Its position event passes the visible group
        // and root and makes the total 2.
        EXPECT_EQ(viewer.redraws, 2) << "only the position of the hidden child fires";

        viewer.redraws = 0;
        group->SetVisible(false);
        first->SetOpacity(0.5f);
        first->SetVisible(false);
        // The one redraw is the group's own hiding. Both changes of first fire its event, but the
        // hidden group does not pass them on.
        EXPECT_EQ(viewer.redraws, 1) << "changes below a hidden group stop there";

        viewer.redraws = 0;
        root->SetVisible(false);
        // Showing the group is a real change, yet its event ends at the hidden root, so the count
        // stays 1.
        group->SetVisible(true);
        EXPECT_EQ(viewer.redraws, 1) << "the root's own event still reaches the view";
    }
    // Stranger only served as a position marker and never joined the tree, so the test must delete
    // it.
    delete stranger;
    // Comparing the whole map catches a missing deletion as well as a repeated one.
    EXPECT_EQ(deleted, (std::map<std::string, int>{
                           {"root", 1}, {"group", 1}, {"leaf", 1}, {"first", 1}, {"last", 1}, {"stranger", 1}}));
}

// Records the order in which a parent deletes its children, which is their list order.
class COrderedObject : public C3DObjectBase
{
public:
    COrderedObject(std::vector<std::string>& order, std::string name) : m_order(order), m_name(std::move(name)) {}
    ~COrderedObject() override { m_order.push_back(m_name); }

protected:
    void DrawObject() override {}

private:
    std::vector<std::string>& m_order;
    std::string m_name;
};

TEST(ThreeDObjectTreeTest, AChildAddedAfterASiblingFollowsItANullSiblingPutsItFirstAStrangerAtTheEnd)
{
    // Each case adds "x" to the children a, b, c after the named one ("" null, "s" no child).
    const struct
    {
        const char* after;
        std::vector<std::string> order;
    } cases[] = {{"a", {"a", "x", "b", "c"}},
                 {"c", {"a", "b", "c", "x"}},
                 {"", {"x", "a", "b", "c"}},
                 {"s", {"a", "b", "c", "x"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("after '") + c.after + "'");
        std::vector<std::string> order;
        // Lives outside the inner block, so its own "s" is recorded only after the order has been
        // compared. Being declared after order, it is still destroyed before the vector it writes
        // to.
        COrderedObject stranger(order, "s");
        SChangeCounter changes;
        {
            // Leaving this block destroys the parent, and the deletions of its children fill
            // order.
            C3DCompositeObject parent;
            std::map<std::string, I3DObject*> children{{"s", &stranger}, {"", nullptr}};
            // Null puts "a" first; then "b" goes after "a" and "c" after "b". Passing null each
            // time would give c, b, a.
            I3DObject* last = nullptr;
            for (const char* name : {"a", "b", "c"})
            {
                // A builder that remembers its last child keeps document order.
                auto* child = new COrderedObject(order, name);
                parent.AddChildAfter(child, last);
                children[name] = last = child;
            }
            // Connected only now, so the three additions above are not counted.
            parent.GetChangedEvent().AddListener(&changes);
            auto* added = new COrderedObject(order, "x");
            parent.AddChildAfter(added, children[c.after]);
            EXPECT_EQ(changes.count, 1) << "adding fires the parent's event";
            added->SetPosition(1, 0, 0);
            EXPECT_EQ(changes.count, 2) << "the parent listens to the new child";
            parent.GetChangedEvent().Disconnect(&changes);
        }
        EXPECT_EQ(order, c.order) << "the parent deletes its children in list order";
    }
}

TEST(ThreeDObjectTreeTest, BoundDataAndSettingsRedrawTheViewOnlyWhileTheirObjectIsVisible)
{
    // Declared before the viewer so that it outlives the curves object, which the viewer deletes
    // through root and which reads this curve.
    Orvel::DataModel::Objects::CCaptureCurve xCurve;
    Orvel::Tests::OrvelPlotTests::DescribeCurve(xCurve, Orvel::Tests::OrvelPlotTests::CTestFunction([](double v) { return v; }));
    auto* curves = new Orvel::DataModel::GUIWidgets::C3DXYZCurves(&xCurve, nullptr);
    auto* root = new C3DCompositeObject;
    root->AddChild(curves, nullptr);
    CCountingViewer viewer(root);

    xCurve.SetValue(Orvel::Tests::OrvelPlotTests::CTestFunction([](double v) { return 1 - v; }));
    // Only a lower bound: how many events one SetValue causes is not part of this check.
    EXPECT_GE(viewer.redraws, 1) << "a new curve redraws";
    viewer.redraws = 0;
    curves->SetColor({10, 20, 30});
    curves->SetColor({10, 20, 30});
    curves->SetPositionsCount(64);
    // One for the first colour and one for the positions count.
    EXPECT_EQ(viewer.redraws, 2) << "each change once, the repeated colour not at all";

    curves->SetVisible(false);
    // Hiding redraws the view itself, so the counter is cleared after it.
    viewer.redraws = 0;
    curves->SetColor({200, 0, 0});
    curves->SetPositionsCount(16);
    xCurve.SetValue(Orvel::Tests::OrvelPlotTests::CTestFunction([](double v) { return v * v; }));
    EXPECT_EQ(viewer.redraws, 0) << "a hidden object's changes stay with it";
    // The setter still stores its value while hidden; only the redraw is left out.
    EXPECT_EQ(curves->GetPositionsCount(), 16);
}

} // namespace
