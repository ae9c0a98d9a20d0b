// The action binding: the order of its events when it binds, follows and unbinds
// actions, and its gesture face that never runs the action.

#include "datamodel/controls/ActionControl.h"

#include "../CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Orvel::DataModel::Controls::CActionControl;
using Orvel::DataModel::Objects::CAction;
using Orvel::Tests::CCountingCommand;

// Keeps the three change events of a control in one list, so a test can compare their order across
// events and not just their counts. Both tests declare the log after the control, so it is
// destroyed first and its destructor still finds the control alive.
struct SEventLog
{
    explicit SEventLog(CActionControl& control) : m_control(control)
    {
        control.GetActionChangedEvent().Connect(&m_action);
        control.GetEnabledChangedEvent().Connect(&m_enabled);
        control.GetInfoChangedEvent().Connect(&m_info);
    }
    ~SEventLog()
    {
        m_control.GetActionChangedEvent().Disconnect(&m_action);
        m_control.GetEnabledChangedEvent().Disconnect(&m_enabled);
        m_control.GetInfoChangedEvent().Disconnect(&m_info);
    }
    std::vector<std::string> events;

private:
    CActionControl& m_control;
    // The lambdas hold this log's address, so a log has to stay where it was built while it is
    // connected.
    CCountingCommand m_action{[this] { events.push_back("action"); }};
    CCountingCommand m_enabled{[this] { events.push_back("enabled"); }};
    CCountingCommand m_info{[this] { events.push_back("info"); }};
};

// The steps run on one control, and each starts from the binding the step before left behind, so
// their order is part of the test.
TEST(ActionControlTest, BindingFiresActionThenEnabledWhenItChangedThenInfoAndUnbindingFiresNothing)
{
    CAction disabled, enabledA, enabledB;
    disabled.SetEnabled(false);
    CActionControl control;
    SEventLog log(control);
    struct Step
    {
        CAction* action; // null unbinds
        std::vector<std::string> expected;
        bool enabledAfter;
    };
    // "enabled" is expected only where a binding changes the answer of IsEnabled. Unbinding is the
    // exception: the answer falls from true to false and no event tells a listener.
    const Step steps[] = {
        {&disabled, {"action", "info"}, false},           // none -> disabled: still false
        {&enabledA, {"action", "enabled", "info"}, true}, // disabled -> enabled
        {&enabledB, {"action", "info"}, true},            // same enabled answer
        {nullptr, {}, false},                             // unbinding is silent
        {&enabledA, {"action", "enabled", "info"}, true}, // none -> enabled
    };
    for (const Step& step : steps)
    {
        log.events.clear();
        if (step.action != nullptr)
            control.Connect(*step.action);
        else
            control.Disconnect();
        EXPECT_EQ(log.events, step.expected);
        EXPECT_EQ(control.IsEnabled(), step.enabledAfter);
        // The null of the unbinding step doubles as the expected answer here.
        EXPECT_EQ(control.GetAction(), step.action);
    }
}

TEST(ActionControlTest, FollowsTheBoundActionOnlyAndNeverRunsIt)
{
    CCountingCommand runs;
    CAction first(&runs), second;
    CActionControl control(&first);
    SEventLog log(control);

    // The first action was bound in the constructor, before the log connected, so the list starts
    // empty.
    first.GetWritableActionInfo().SetName("Renamed");
    first.SetEnabled(false);
    EXPECT_EQ(log.events, (std::vector<std::string>{"info", "enabled"}));
    EXPECT_FALSE(control.IsEnabled());

    // Rebinding fires events of its own; the list is cleared after it so that only a leftover link
    // to the first action could fill it.
    control.Connect(second);
    log.events.clear();
    first.SetEnabled(true);
    first.GetWritableActionInfo().SetName("Again");
    EXPECT_TRUE(log.events.empty()); // the previous action reaches nothing

    // The capture face tracks a press only.
    control.Capture();
    EXPECT_TRUE(control.IsCaptured());
    control.Release();
    EXPECT_EQ(runs.GetCount(), 0);
}

} // namespace
