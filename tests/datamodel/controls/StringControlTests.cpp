// The string viewer and the string control: when following another string fires,
// forwarding of every change, silence on null, and the control's gesture and writes
// reaching the bound string (or nothing when unbound).

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/StringControl.h"

#include "../CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Orvel::DataModel::Controls::CBaseStringViewer;
using Orvel::DataModel::Controls::CStringControl;
using Orvel::DataModel::Objects::CCaptureString;
using Orvel::Tests::CCountingCommand;

TEST(StringViewerTest, SwitchingFiresOnlyWhenTheTextDiffersAndNullIsSilent)
{
    CCaptureString abc("abc"), alsoAbc("abc"), empty(""), other("xyz");
    CBaseStringViewer viewer;
    CCountingCommand changes;
    viewer.GetValueChangedEvent().Connect(&changes);
    EXPECT_EQ(viewer.GetValue(), nullptr);
    EXPECT_STREQ(viewer.GetInfo().GetName(), "");
    struct Step
    {
        CCaptureString* string;
        int fires;
    };
    const Step steps[] = {
        {&empty, 0},   // nothing followed counts as the empty text
        {&abc, 1},     // a different text
        {&alsoAbc, 0}, // an equal text
        {&alsoAbc, 0}, // the same object again
        {nullptr, 0},  // none: silent although the value becomes null
        {&other, 1},
    };
    for (const Step& step : steps)
    {
        changes.Reset();
        viewer.SetViewedString(step.string);
        EXPECT_EQ(changes.GetCount(), step.fires);
    }
    EXPECT_STREQ(viewer.GetValue(), "xyz");

    // Following the same object twice left one listener; every change is forwarded.
    changes.Reset();
    other.SetValue("1");
    other.SetValue("2");
    EXPECT_EQ(changes.GetCount(), 2);
    // The followed object's gesture is not mirrored.
    CCountingCommand captures;
    viewer.GetCaptureEvent().Connect(&captures);
    other.Capture();
    EXPECT_FALSE(viewer.IsCaptured());
    EXPECT_EQ(captures.GetCount(), 0);
    other.Release();
    viewer.GetCaptureEvent().Disconnect(&captures);
    viewer.GetValueChangedEvent().Disconnect(&changes);
}

TEST(StringViewerTest, ADestroyedViewerLeavesTheStringWithoutItsListener)
{
    CCaptureString text("a");
    CCountingCommand changes;
    {
        CBaseStringViewer viewer(&text);
        viewer.GetValueChangedEvent().Connect(&changes);
        text.SetValue("b");
        EXPECT_EQ(changes.GetCount(), 1);
    }
    text.SetValue("c"); // would reach a dead viewer under ASan if it were still attached
    EXPECT_EQ(changes.GetCount(), 1);
}

TEST(StringControlTest, GesturesAndTextsReachTheBoundStringAndUnboundOnlyTheControl)
{
    CCaptureString text("old");
    CStringControl control(&text);
    std::vector<std::string> log;
    CCountingCommand controlCapture(
        [&] {
            log.push_back(std::string("control capture, string ") +
                          (text.IsCaptured() ? "captured" : "idle"));
        });
    CCountingCommand controlRelease(
        [&] {
            log.push_back(std::string("control release, string ") +
                          (text.IsCaptured() ? "captured" : "idle"));
        });
    control.GetCaptureEvent().Connect(&controlCapture);
    control.GetReleaseEvent().Connect(&controlRelease);

    control.Capture();
    control.Capture(); // ignored
    control.SetValue("new");
    EXPECT_STREQ(text.GetValue(), "new");
    EXPECT_STREQ(control.GetValue(), "new");
    control.Release();
    control.Release(); // ignored
    EXPECT_EQ(log,
              (std::vector<std::string>{"control capture, string idle", "control release, string idle"}));
    EXPECT_FALSE(text.IsCaptured());

    control.Disconnect();
    log.clear();
    control.Capture();
    EXPECT_TRUE(control.IsCaptured());
    control.SetValue("lost");
    control.SetValueFromText("lost too");
    control.Release();
    EXPECT_STREQ(text.GetValue(), "new");
    EXPECT_EQ(control.GetValue(), nullptr);
    EXPECT_EQ(log.size(), 2u);

    control.Connect(text);
    control.SetValueFromText("typed");
    EXPECT_STREQ(text.GetValue(), "typed");
    control.GetCaptureEvent().Disconnect(&controlCapture);
    control.GetReleaseEvent().Disconnect(&controlRelease);
}

} // namespace
