/*
 * Exercises a selector that acts as the one target chosen by its index, passing values, gestures
 * and the description through to it. Without a valid target it answers with fallbacks and drops
 * writes. The selector fires its own capture, release and value events, which a small trace
 * records as text so that their order can be compared. The remaining cases cover lifetime: letting
 * go of targets and borrowed metadata, selectors that select each other, and destruction with a
 * selection in place.
 */
#include "datamodel/capture/objects/CaptureObjectSelector.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/NamedObjectsFactoryAggregate.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orvel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

namespace
{

std::unique_ptr<CCaptureParam> MakeParam(const char* name, double max, double value)
{
    auto param = std::make_unique<CCaptureParam>();
    param->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, max, 0.0, name));
    param->SetValue(value);
    return param;
}

// Writes down the selector's three events in the order they fire.
struct CEventTrace
{
    // The same selector is usually passed for both arguments, as it provides both kinds of event.
    // The commands capture this, so a trace must stay where it was built.
    explicit CEventTrace(const Core::IConstCapture& capture, const Core::IValueChangedEventProvider& value)
        : captureCommand([this] { events += "capture "; }), releaseCommand([this] { events += "release "; }),
          valueCommand([this] { events += "value "; }), m_capture(capture), m_value(value)
    {
        m_capture.GetCaptureEvent().Connect(&captureCommand);
        m_capture.GetReleaseEvent().Connect(&releaseCommand);
        m_value.GetValueChangedEvent().Connect(&valueCommand);
    }
    // Detaches through the stored references, so the selector has to outlive the trace; the tests
    // declare the trace after it.
    ~CEventTrace()
    {
        m_capture.GetCaptureEvent().Disconnect(&captureCommand);
        m_capture.GetReleaseEvent().Disconnect(&releaseCommand);
        m_value.GetValueChangedEvent().Disconnect(&valueCommand);
    }
    std::string events;
    CCountingCommand captureCommand;
    CCountingCommand releaseCommand;
    CCountingCommand valueCommand;

private:
    const Core::IConstCapture& m_capture;
    const Core::IValueChangedEventProvider& m_value;
};

struct CThreeParams
{
    // The value is taken from the size before the push, so "a", "b" and "c" hold 1, 2 and 3.
    // Nothing is selected yet and the index is -1.
    CThreeParams()
    {
        for (const char* name : {"a", "b", "c"})
        {
            params.push_back(MakeParam(name, 10.0, static_cast<double>(params.size() + 1)));
            selector.AddTarget(params.back().get());
        }
    }
    // Declared before the selector, so the targets outlive it during destruction.
    std::vector<std::unique_ptr<CCaptureParam>> params;
    CParamSelector selector;
};

// The stored index is limited to -1 up to the number of targets, here 3, and only 0 to 2 select
// something. Events depend on the stored index, not the one asked for: 5 after 7 gives 3 both
// times and stays silent.
TEST(CaptureObjectSelector, ClampsTheIndexAndFiresOnlyOnAChange)
{
    CThreeParams fixture;
    CParamSelector& selector = fixture.selector;
    CEventTrace trace(selector, selector);
    struct SStep
    {
        int asked;
        int stored;
        bool valid;
        const char* events;
    };
    const SStep steps[] = {
        {-5, -1, false, ""},      // already -1: nothing fires
        {1, 1, true, "value "},   // b
        {7, 3, false, "value "},  // past the end: the count
        {5, 3, false, ""},        // clamps to the same value
        {-5, -1, false, "value "} // every negative value is -1
    };
    for (const SStep& step : steps)
    {
        trace.events.clear();
        selector.SetSelectedIndex(step.asked);
        EXPECT_EQ(step.stored, selector.GetSelectedIndex()) << step.asked;
        EXPECT_EQ(step.valid, selector.IsTargetValid()) << step.asked;
        EXPECT_EQ(step.events, trace.events) << step.asked;
    }
}

TEST(CaptureObjectSelector, ForwardsToTheSelectedTargetAndFallsBackWithoutOne)
{
    CThreeParams fixture;
    CParamSelector& selector = fixture.selector;
    // Becomes entry 3, after the three real parameters.
    selector.AddTarget(nullptr);
    selector.SetSelectedIndex(1);
    EXPECT_DOUBLE_EQ(2.0, selector.GetValue());
    EXPECT_STREQ("b", selector.GetInfo().GetName());
    EXPECT_DOUBLE_EQ(10.0, selector.GetInfo().GetMax());
    selector.SetValue(7.0);
    selector.Capture();
    EXPECT_DOUBLE_EQ(7.0, fixture.params[1]->GetValue());
    EXPECT_TRUE(fixture.params[1]->IsCaptured());
    EXPECT_TRUE(selector.IsCaptured());
    // Ends the gesture before the trace starts; otherwise switching to the null entry would also
    // record a release.
    selector.Release();

    // The null entry counts as no target: default description, fallbacks.
    CEventTrace trace(selector, selector);
    selector.SetSelectedIndex(3);
    EXPECT_EQ("value ", trace.events);
    EXPECT_FALSE(selector.IsTargetValid());
    EXPECT_DOUBLE_EQ(0.0, selector.GetValue());
    EXPECT_STREQ("", selector.GetInfo().GetName());
    EXPECT_DOUBLE_EQ(0.0, selector.GetInfo().GetMax());
    EXPECT_EQ(nullptr, selector.GetValueText());
    // Neither call has a target to go to: no parameter takes 8 and no capture begins.
    selector.SetValue(8.0);
    selector.Capture();
    EXPECT_FALSE(selector.IsCaptured());
    for (const auto& param : fixture.params)
    {
        EXPECT_NE(8.0, param->GetValue());
        EXPECT_FALSE(param->IsCaptured());
    }

    CStringSelector strings;
    EXPECT_STREQ("", strings.GetValue());
}

// The value change has to fall inside the gesture. The capture therefore comes first when
// switching to a captured target, and the release comes last when leaving one.
TEST(CaptureObjectSelector, SwitchingAcrossAGestureBeginsOrEndsItAroundTheValue)
{
    CThreeParams fixture;
    CParamSelector& selector = fixture.selector;
    selector.SetSelectedIndex(0);
    fixture.params[1]->Capture();
    CEventTrace trace(selector, selector);

    selector.SetSelectedIndex(1); // idle -> captured
    EXPECT_EQ("capture value ", trace.events);
    trace.events.clear();
    selector.SetSelectedIndex(2); // captured -> idle
    EXPECT_EQ("value release ", trace.events);
    trace.events.clear();

    // The events follow the selected target only.
    fixture.params[1]->SetValue(9.0);
    fixture.params[1]->Release();
    fixture.params[2]->SetValue(9.0);
    // The changes to the deselected "b", including the end of its gesture, are not passed on; only
    // the new value of "c" is.
    EXPECT_EQ("value ", trace.events);
}

TEST(CaptureObjectSelector, FollowsTheSelectedDescriptionWithOneChangeEach)
{
    CThreeParams fixture;
    CParamSelector& selector = fixture.selector;
    selector.SetSelectedIndex(0);
    CCountingCommand changed;
    // Connected to the description the selector itself exposes, which passes on changes of the
    // selected target's description.
    selector.GetInfo().GetChangedEvent().Connect(&changed);
    fixture.params[0]->GetWritableInfo().SetMax(20.0);
    EXPECT_EQ(1, changed.GetCount());
    EXPECT_DOUBLE_EQ(20.0, selector.GetInfo().GetMax());
    fixture.params[1]->GetWritableInfo().SetMax(30.0); // not selected
    EXPECT_EQ(1, changed.GetCount());
    selector.GetInfo().GetChangedEvent().Disconnect(&changed);
}

// The metadata is shared by pointer, so the selector must drop it on Disconnect, before its owner
// goes away. The rest of the description stays, as the name "gain" shows. Disconnect itself fires
// no event although the index returns to -1.
TEST(CaptureObjectSelector, DisconnectLetsGoOfTargetsTheirEventsAndBorrowedMetadata)
{
    auto param = MakeParam("gain", 10.0, 4.0);
    auto metadata = std::make_unique<Runtime::CNamedObjectsFactoryAggregate>();
    param->GetWritableInfo().SetUserData(metadata.get());
    CConstParamSelector selector;
    selector.AddTarget(param.get());
    selector.SetSelectedIndex(0);
    ASSERT_EQ(param->GetInfo().GetUserData(), selector.GetInfo().GetUserData()); // shared, not cloned

    CEventTrace trace(selector, selector);
    selector.Disconnect();
    EXPECT_EQ("", trace.events);
    EXPECT_EQ(-1, selector.GetSelectedIndex());
    EXPECT_FALSE(selector.IsTargetValid());
    EXPECT_STREQ("gain", selector.GetInfo().GetName());
    // The trace is still attached to the selector, so its silence shows that the selector no
    // longer listens to the parameter.
    param->SetValue(6.0);
    param->Capture();
    EXPECT_EQ("", trace.events);

    // The model destroys the target next: nothing of it may stay reachable.
    param.reset();
    EXPECT_EQ(nullptr, selector.GetInfo().GetUserData());
}

TEST(CaptureObjectSelector, SelectorsThatSelectEachOtherEndTheirForwarding)
{
    // A malformed skin can list a selector among its own targets, directly or
    // through another selector: every forwarded operation must still return.
    CParamSelector self;
    self.AddTarget(&self);
    CParamSelector p;
    CParamSelector q;
    p.AddTarget(&q);
    q.AddTarget(&p);
    for (CParamSelector* selector : {&self, &p, &q})
    {
        selector->SetSelectedIndex(0);
        ASSERT_TRUE(selector->IsTargetValid());
    }
    for (CParamSelector* selector : {&self, &p, &q})
    {
        // A call that comes back to a selector already forwarding has to stop there instead of
        // recursing without end. The fallback is then the answer, and a capture does not take
        // hold.
        EXPECT_DOUBLE_EQ(0.0, selector->GetValue());
        EXPECT_FALSE(selector->IsCaptured());
        selector->SetValue(1.0);
        selector->SetValueFromText("1");
        selector->Capture();
        selector->Release();
        // Wrapped so that a returned text would be freed even if the expectation fails.
        EXPECT_EQ(nullptr, std::unique_ptr<const char[]>(selector->GetValueText()));
    }
    // They refer to each other, so all of them let go before the first one is destroyed.
    for (CParamSelector* selector : {&self, &p, &q})
        selector->Disconnect();
}

TEST(CaptureObjectSelector, DestroyingASelectionNotifiesOnceMore)
{
    auto param = MakeParam("a", 1.0, 0.5);
    // The counter lives outside the block because the event fires while the selector is being
    // destroyed. It is connected after the selection, so only that last event is counted.
    CCountingCommand changed;
    {
        CConstParamSelector selector;
        selector.AddTarget(param.get());
        selector.SetSelectedIndex(0);
        selector.GetValueChangedEvent().Connect(&changed);
    }
    EXPECT_EQ(1, changed.GetCount());
    param->SetValue(0.25); // the target no longer knows the selector
}

} // namespace
