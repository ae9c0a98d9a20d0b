/*
 * Drives object groups through parameters, strings and other groups that are published as dynamic
 * objects and added by pointer under a name. Changes and gestures made on a member travel up to
 * the group's events, where counting listeners record them, while capture, release and reset
 * travel from the group down to its members. The group refers to the published objects without
 * owning them, so the tests declare members before the groups that hold them. The later tests nest
 * groups to check that cycles are refused and that the default checks and resets reach every
 * level.
 */
#include "datamodel/persistence/ObjectsGroup.h"

#include "core/Command.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Orvel::Core::TCommand;
using Orvel::DataModel::CDynamicObjectBuilder;
using Orvel::DataModel::CObjectsGroup;
using Orvel::DataModel::IsGroupAtDefault;
using Orvel::DataModel::IsObjectAtDefault;
using Orvel::DataModel::ResetObjectToDefault;
using Orvel::DataModel::ResetObjectTreeToDefault;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CCaptureString;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::DataModel::Objects::CStringInfo;
using Orvel::Runtime::CDynamicObject;

class CGroupCounter
{
public:
    void Count() { ++count; }
    int count = 0;
    // Bound to this object's address, so a counter has to stay where it is while it is registered
    // as a listener.
    TCommand<CGroupCounter> command{this, &CGroupCounter::Count};
};

// A parameter from 0 to 10 with its default 5, published writable.
struct CParamMember
{
    explicit CParamMember(double value = 5.0)
    {
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "p"));
        param.SetValue(value);
        // The published object refers to param, which is declared first and therefore outlives it.
        published.reset(CDynamicObjectBuilder().CreateParamDynamicObject(&param, false));
    }
    CCaptureParam param;
    std::unique_ptr<CDynamicObject> published;
};

// A group published writable.
struct CGroupMember
{
    // Same order as in CParamMember: the group is declared before the object that publishes it.
    CGroupMember()
    {
        published.reset(CDynamicObjectBuilder().CreateObjectsGroupDynamicObject(&group, false));
    }
    CObjectsGroup group;
    std::unique_ptr<CDynamicObject> published;
};

TEST(ObjectsGroupTests, OneGestureForTheWholeGroup)
{
    CParamMember a;
    CParamMember b;
    CObjectsGroup group;
    ASSERT_TRUE(group.AddObject("a", a.published.get()));
    ASSERT_TRUE(group.AddObject("b", b.published.get()));
    CGroupCounter captured;
    CGroupCounter released;
    group.GetCaptureEvent().AddListener(&captured.command);
    group.GetReleaseEvent().AddListener(&released.command);
    EXPECT_FALSE(group.IsCaptured());

    // The group's gesture lasts from the first captured member to the last released one. Capturing
    // b adds no second event, and releasing a leaves the release count at 0 because b is still
    // held.
    a.param.Capture();
    b.param.Capture();
    EXPECT_EQ(captured.count, 1);
    EXPECT_TRUE(group.IsCaptured());
    a.param.Release();
    EXPECT_EQ(released.count, 0);
    b.param.Release();
    EXPECT_EQ(released.count, 1);
    EXPECT_FALSE(group.IsCaptured());

    // Capturing through the group captures both members but still counts as one gesture, so the
    // count goes from 1 to 2, not to 3.
    group.Capture();
    EXPECT_TRUE(a.param.IsCaptured() && b.param.IsCaptured());
    EXPECT_EQ(captured.count, 2);
    group.Release();
    EXPECT_EQ(released.count, 2);
}

TEST(ObjectsGroupTests, MemberJoiningOrLeavingInAGestureCountsForTheGroup)
{
    CParamMember a;
    // Captured before it joins, so AddObject itself has to start the group's gesture. Removing the
    // only captured member then ends it, although the parameter is still captured.
    a.param.Capture();
    CObjectsGroup group;
    CGroupCounter captured;
    CGroupCounter released;
    group.GetCaptureEvent().AddListener(&captured.command);
    group.GetReleaseEvent().AddListener(&released.command);
    ASSERT_TRUE(group.AddObject("a", a.published.get()));
    EXPECT_EQ(captured.count, 1);
    group.RemoveObject("a");
    EXPECT_EQ(released.count, 1);
    // Its listeners went with it.
    a.param.Release();
    a.param.Capture();
    EXPECT_EQ(captured.count, 1);
}

TEST(ObjectsGroupTests, MemberChangesFireTheGroupsChangeEvent)
{
    CParamMember a;
    CObjectsGroup group;
    CGroupCounter changed;
    group.GetValueChangedEvent().AddListener(&changed.command);
    group.AddObject("a", a.published.get());
    a.param.SetValue(7.0);
    EXPECT_EQ(changed.count, 1);
    // Disconnect drops the members as well as the listeners: the change to 8.0 is not counted and
    // the name is no longer found.
    group.Disconnect();
    a.param.SetValue(8.0);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(group.GetObjects().GetObject("a"), nullptr);
}

TEST(ObjectsGroupTests, TakenNameKeepsTheFirstMember)
{
    CParamMember a;
    CParamMember b;
    CObjectsGroup group;
    EXPECT_TRUE(group.AddObject("x", a.published.get()));
    // A taken name is refused rather than replaced, and a null object is refused even under a free
    // name.
    EXPECT_FALSE(group.AddObject("x", b.published.get()));
    EXPECT_FALSE(group.AddObject("y", nullptr));
    EXPECT_EQ(group.GetObjects().GetObject("x"), a.published.get());
}

TEST(ObjectsGroupTests, AGroupIsNeverInsideItself)
{
    // Members first: they must outlive the groups that hold them.
    CParamMember leaf;
    CGroupMember inner;
    CGroupMember middle;
    CGroupMember outer;
    // Linked from the top down, giving outer, middle, inner, leaf, so the refusals below depend on
    // groups that were already nested when they joined.
    ASSERT_TRUE(outer.group.AddObject("middle", middle.published.get()));
    ASSERT_TRUE(middle.group.AddObject("inner", inner.published.get()));
    ASSERT_TRUE(inner.group.AddObject("leaf", leaf.published.get()));

    // Three depths of cycle: the group itself, a group two levels down, and one level down.
    // Accepting "outer" into inner would close the ring outer, middle, inner, outer.
    EXPECT_FALSE(outer.group.AddObject("self", outer.published.get()));
    EXPECT_FALSE(inner.group.AddObject("outer", outer.published.get()));
    EXPECT_FALSE(middle.group.AddObject("outer", outer.published.get()));
    // The same group twice under two names is no cycle.
    EXPECT_TRUE(outer.group.AddObject("inner too", inner.published.get()));

    // Everything that walks groups still ends.
    leaf.param.SetValue(9.0);
    // The leaf's 9.0 differs from its default 5.0, and that shows through every group above it.
    // Here inner is reached by two paths, through middle and directly.
    EXPECT_FALSE(IsObjectAtDefault(outer.published.get()));
    EXPECT_TRUE(ResetObjectTreeToDefault(outer.published.get()));
    EXPECT_EQ(leaf.param.GetValue(), 5.0);
}

TEST(ObjectsGroupTests, ResetReachesNestedGroupsAndSkipsObjectsWithoutValue)
{
    CParamMember top(1.0);
    CParamMember nested(2.0);
    CCaptureString text;
    // The third argument is the default that the reset below has to restore in place of "typed".
    text.GetWritableInfo().CopyFrom(CStringInfo("t", "", "default text"));
    text.SetValue("typed");
    std::unique_ptr<CDynamicObject> publishedText(
        CDynamicObjectBuilder().CreateStringDynamicObject(&text, false));
    CGroupMember inner;
    CGroupMember outer;
    outer.group.AddObject("top", top.published.get());
    outer.group.AddObject("inner", inner.published.get());
    inner.group.AddObject("nested", nested.published.get());
    inner.group.AddObject("text", publishedText.get());

    EXPECT_FALSE(IsGroupAtDefault(&outer.group));
    // Resetting the outer object is enough: top goes from 1.0 to 5.0, and nested and the string
    // change one group further down.
    EXPECT_TRUE(ResetObjectToDefault(outer.published.get()));
    EXPECT_EQ(top.param.GetValue(), 5.0);
    EXPECT_EQ(nested.param.GetValue(), 5.0);
    EXPECT_STREQ(text.GetValue(), "default text");
    EXPECT_TRUE(IsGroupAtDefault(&outer.group));

    // Nothing is published on this object, so there is no value to reset or compare, and each call
    // answers false, the default check included.
    CDynamicObject noValue;
    EXPECT_FALSE(ResetObjectToDefault(&noValue));
    EXPECT_FALSE(ResetObjectTreeToDefault(&noValue));
    EXPECT_FALSE(IsObjectAtDefault(&noValue));
    const CObjectsGroup empty;
    // An empty group counts as at default, since no member differs, unlike the object without a
    // value above.
    EXPECT_TRUE(IsGroupAtDefault(&empty));
}

} // namespace
