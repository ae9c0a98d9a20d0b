// The enumeration value holders: the light widget's own state and the look states of
// the controls that follow it.

#include "gui/controls/input/WidgetStates.h"

#include "../../LightWidgetHostFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::Tests::LightWidgetTests;

// Counts the notices raised by value holders, so the tests can check that a state is announced
// once per real change and not on a repeated set. CheckHolder runs the same sequence over a plain
// holder for three enumerations. The fixture test then drives a real widget through focus,
// pointer, push and enable changes and compares the two derived states, the look and the activity,
// with a running count of expected notices. The counter is only connected by address, so it must
// outlive its connection or be disconnected first.
class CStatesCount : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A holder made with 1 ignores 1, stores 3 with one notice, then ignores 3; one made
// without a value notices its first value whatever it is.
template <typename T>
void CheckHolder(T one, T other, const char* name)
{
    SCOPED_TRACE(name);
    Orvel::Core::TValue<T, Orvel::Core::CEventProvider> holder(one);
    CStatesCount changes;
    holder.GetValueChangedEvent().AddListener(&changes);
    EXPECT_TRUE(holder.HasValue());
    holder.SetValue(one);
    EXPECT_EQ(changes.count, 0);
    holder.SetValue(other);
    EXPECT_EQ(holder.GetValue(), other);
    EXPECT_EQ(changes.count, 1);
    holder.SetValue(other);
    EXPECT_EQ(changes.count, 1);

    Orvel::Core::TValue<T, Orvel::Core::CEventProvider> unset;
    CStatesCount first;
    unset.GetValueChangedEvent().AddListener(&first);
    EXPECT_FALSE(unset.HasValue());
    // T{} is the enumeration's zero value. It has to be announced even if the storage already held
    // zero, so the holder cannot decide by comparing values alone; whether it was ever set counts
    // too.
    unset.SetValue(T{});
    EXPECT_EQ(first.count, 1);
    EXPECT_TRUE(unset.HasValue());
}

TEST(WidgetStateHolders, EachEnumerationStoresAndNotifiesOnlyChanges)
{
    CheckHolder(kWidgetStateNormal, kWidgetStateMouseOver, "widget state");
    CheckHolder(PushableWidget::kNormal, PushableWidget::kHover, "pushable look");
    CheckHolder(InactiveWidget::kActive, InactiveWidget::kInactive, "inactive look");

    // A light widget's own state starts at normal, already set.
    CBox box("B", nullptr);
    const auto& state = box.GetWidgetStateValue();
    EXPECT_EQ(state.GetValue(), kWidgetStateNormal);
    // HasValue is asked of the concrete holder, hence the cast from the type the widget returns.
    // The assertion ends the test on a failed cast, before the null pointer would be used.
    auto* holder = dynamic_cast<const Orvel::Core::TValue<EWidgetState, Orvel::Core::CEventProvider>*>(&state);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->HasValue());
}

class WidgetStatesTest : public LightWidgetHostTest
{
};

TEST_F(WidgetStatesTest, LooksFollowTheWidgetWithDisabledThenPushedThenHoverThenFocus)
{
    CPushableWidgetState pushable(&a);
    CInactiveWidgetState inactive(&a);
    CStatesCount looks, pushes, activity;
    pushable.GetValueChangedEvent().AddListener(&looks);
    pushable.GetPushedChangedEvent().AddListener(&pushes);
    inactive.GetValueChangedEvent().AddListener(&activity);
    EXPECT_EQ(pushable.GetValue(), PushableWidget::kNormal);
    EXPECT_EQ(inactive.GetValue(), InactiveWidget::kActive);

    struct SStep
    {
        const char* what;
        std::function<void()> act;
        PushableWidget::EStateValue look;
        InactiveWidget::EStateValue active;
    };
    // The steps build on each other and must stay in this order. Focus stays on the widget while
    // the pointer, the push and the disabling cover it in turn, and each reappears as the one
    // above it is lifted. Enabling goes back to pushed, for instance, because disabling does not
    // clear the push.
    const SStep steps[] = {
        {"focus", [&] { Manager().SetFocus(&a); }, PushableWidget::kFocus, InactiveWidget::kActive},
        {"pointer over", [&] { MoveTo(20, 20); }, PushableWidget::kHover, InactiveWidget::kActive},
        {"pushed", [&] { pushable.SetPushed(true); }, PushableWidget::kPushed, InactiveWidget::kActive},
        {"pushed again", [&] { pushable.SetPushed(true); }, PushableWidget::kPushed, InactiveWidget::kActive},
        {"disabled", [&] { a.SetEnabled(false); }, PushableWidget::kDisabled, InactiveWidget::kInactive},
        {"enabled", [&] { a.SetEnabled(true); }, PushableWidget::kPushed, InactiveWidget::kActive},
        {"let go", [&] { pushable.SetPushed(false); }, PushableWidget::kHover, InactiveWidget::kActive},
        {"pointer away", [&] { MoveTo(250, 150); }, PushableWidget::kFocus, InactiveWidget::kActive},
        {"focus elsewhere", [&] { Manager().SetFocus(nullptr); }, PushableWidget::kNormal, InactiveWidget::kActive},
    };
    int expectedLooks = 0, expectedActivity = 0;
    PushableWidget::EStateValue lastLook = PushableWidget::kNormal;
    InactiveWidget::EStateValue lastActive = InactiveWidget::kActive;
    for (const SStep& step : steps)
    {
        step.act();
        // A notice is expected only when the look differs from that of the step before, so "pushed
        // again" adds none. Over the whole table that makes eight changes of look and two of
        // activity.
        expectedLooks += step.look != lastLook ? 1 : 0;
        expectedActivity += step.active != lastActive ? 1 : 0;
        lastLook = step.look;
        lastActive = step.active;
        EXPECT_EQ(pushable.GetValue(), step.look) << step.what;
        EXPECT_EQ(inactive.GetValue(), step.active) << step.what;
        EXPECT_EQ(looks.count, expectedLooks) << step.what << ": one notice per change of look";
        EXPECT_EQ(activity.count, expectedActivity) << step.what;
    }
    // The repeated push and the disabling and enabling in between raise no pushed notice.
    EXPECT_EQ(pushes.count, 2) << "pushed, then let go";
    // The counters were declared after the states and are destroyed before them, so they are taken
    // off the events while both sides still exist.
    pushable.GetValueChangedEvent().Disconnect(&looks);
    pushable.GetPushedChangedEvent().Disconnect(&pushes);
    inactive.GetValueChangedEvent().Disconnect(&activity);
}

} // namespace
