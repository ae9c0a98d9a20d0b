#include "datamodel/capture/gestures/CaptureText.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Orvel::DataModel::CCaptureText;
using Orvel::Tests::CCountingCommand;

namespace
{

struct SCaptureTextFixture : ::testing::Test
{
    CCaptureText text{"start"};
    CCountingCommand captured;
    CCountingCommand released;
    CCountingCommand changed;

    void SetUp() override
    {
        text.GetCaptureEvent().AddListener(&captured);
        text.GetReleaseEvent().AddListener(&released);
        text.GetValueChangedEvent().AddListener(&changed);
    }
    void TearDown() override
    {
        text.GetCaptureEvent().Disconnect(&captured);
        text.GetReleaseEvent().Disconnect(&released);
        text.GetValueChangedEvent().Disconnect(&changed);
    }
};

TEST_F(SCaptureTextFixture, GestureIsOneFlagThatFiresOnlyOnChange)
{
    text.Release();
    EXPECT_EQ(released.GetCount(), 0);
    text.Capture();
    text.Capture();
    EXPECT_TRUE(text.IsCaptured());
    text.Release();
    text.Release();
    EXPECT_FALSE(text.IsCaptured());
    EXPECT_EQ(captured.GetCount(), 1);
    EXPECT_EQ(released.GetCount(), 1);
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_STREQ(text.GetValue(), "start");
}

TEST_F(SCaptureTextFixture, ListenersSeeTheNewStateAndMayEndTheGestureFromInside)
{
    bool seenOnCapture = false;
    bool seenOnRelease = true;
    CCountingCommand readOnCapture(
        [&]
        {
            seenOnCapture = text.IsCaptured();
            text.Release();
        });
    CCountingCommand readOnRelease([&] { seenOnRelease = text.IsCaptured(); });
    text.GetCaptureEvent().AddListener(&readOnCapture);
    text.GetReleaseEvent().AddListener(&readOnRelease);
    text.Capture();
    text.GetCaptureEvent().Disconnect(&readOnCapture);
    text.GetReleaseEvent().Disconnect(&readOnRelease);

    EXPECT_TRUE(seenOnCapture);
    EXPECT_FALSE(seenOnRelease);
    EXPECT_FALSE(text.IsCaptured());
    EXPECT_EQ(released.GetCount(), 1);
}

TEST_F(SCaptureTextFixture, EveryWriteFiresAndNullReadsAsEmpty)
{
    struct SCase
    {
        const char* written;
        const char* read;
    };
    const SCase cases[] = {
        {"abc", "abc"}, {"abc", "abc"}, {nullptr, ""}, {"", ""}, {"\xC3\xA9t\xC3\xA9", "été"}};
    text.Capture();
    int writes = 0;
    for (const SCase& c : cases)
    {
        text.SetValue(c.written);
        ++writes;
        EXPECT_STREQ(text.GetValue(), c.read);
        EXPECT_EQ(changed.GetCount(), writes);
    }
    EXPECT_TRUE(text.IsCaptured());
    EXPECT_EQ(released.GetCount(), 0);
}

} // namespace

TEST(CaptureTextTests, NullInitialTextReadsAsEmptyAndDestructionWhileCapturedFiresNothing)
{
    auto text = std::make_unique<CCaptureText>(nullptr);
    ASSERT_NE(text->GetValue(), nullptr);
    EXPECT_STREQ(text->GetValue(), "");

    // The listener outlives the text: destruction must not run it.
    CCountingCommand released;
    text->GetReleaseEvent().AddListener(&released);
    text->Capture();
    text.reset();
    EXPECT_EQ(released.GetCount(), 0);
}
