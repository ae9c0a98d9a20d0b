// The parameter text viewer: the number format chosen at construction, the text that
// follows the parameter and fires only when it changes, unbinding that keeps the
// text, and description metadata changes from another thread arriving on the
// viewer's own thread.

#include "core/timers/MessageLoop.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "datamodel/proxies/MTSharedMetadata.h"

#include "../CaptureTestHelpers.h"
#include "../ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace
{
using Orvel::DataModel::Controls::CParamTextViewer;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CMTCaptureString;
using Orvel::DataModel::Objects::CMTSharedMetadata;
using Orvel::DataModel::Objects::CStringInfo;
using Orvel::Tests::CCountingCommand;

// A parameter of the type, 0 to 10, at 3, in dB.
struct SParam
{
    // SetMin is not called, so the range of 0 to 10 relies on a new description starting with a
    // minimum of 0. The name and the unit are the texts that templates such as "{name}" later
    // show.
    explicit SParam(int type)
    {
        param.GetWritableInfo().SetType(type);
        param.GetWritableInfo().SetName("Steps");
        param.GetWritableInfo().SetUnit("dB");
        param.GetWritableInfo().SetMax(10.0);
        // Set after the type and the range, so the value goes into a parameter that is already
        // fully described.
        param.SetValue(3.0);
    }
    // Viewers hold a pointer to this parameter, so each test declares its SParam before the viewer
    // and the viewer is destroyed first.
    CCaptureParam param;
};

// The number format is picked from the type of the parameter given to the constructor. A later
// Connect brings in the value but not the format: type 1 at 3 reads "3" when bound at construction
// and "3.0" when connected afterwards.
TEST(ParamTextViewerTest, NumbersLoseTheirDecimalsOnlyForWholeTypesBoundAtConstruction)
{
    struct SCase
    {
        int type;
        bool boundLater;
        const char* expected;
    };
    const SCase cases[] = {
        {1, false, "3"},   {0, false, "1"},  {3, false, "10"}, // whole types bound at construction
        {2, false, "3.0"}, {1, true, "3.0"},                   // a real type, or connected later
    };
    for (const SCase& c : cases)
    {
        SParam steps(c.type);
        // Types 0 and 3 get values of their own, 1 and 10, in place of the 3 that SParam sets,
        // which gives the expected "1" and "10".
        if (c.type == 0 || c.type == 3)
            steps.param.SetValue(c.type == 0 ? 1.0 : 10.0);
        std::unique_ptr<CParamTextViewer> viewer;
        if (c.boundLater)
        {
            // Without a parameter the text is the empty string and not null, so EXPECT_STREQ can
            // compare it directly.
            viewer = std::make_unique<CParamTextViewer>(nullptr, nullptr);
            EXPECT_STREQ(viewer->GetValue(), "");
            // Here the template is in place before the parameter arrives; in the other branch it
            // comes after. "{value}" leaves out the unit, so only the number format can differ.
            viewer->GetConverter().SetTemplate("{value}");
            viewer->Connect(steps.param);
        }
        else
        {
            viewer = std::make_unique<CParamTextViewer>(&steps.param, nullptr);
            viewer->GetConverter().SetTemplate("{value}");
        }
        EXPECT_STREQ(viewer->GetValue(), c.expected) << c.type << c.boundLater;
        EXPECT_EQ(viewer->GetParam(), &steps.param);
    }
}

// No template is set here. The viewer's text must then equal GetValueText of the parameter,
// character for character.
TEST(ParamTextViewerTest, TheDefaultTemplateIsTheParametersOwnValueText)
{
    for (double value : {0.0, 2.5, 7.125, 10.0})
    {
        SParam gain(2);
        gain.param.SetValue(value);
        CParamTextViewer viewer(&gain.param, nullptr);
        // GetValueText hands over a new array, so the holder is an array unique_ptr, which frees
        // it with delete[].
        const std::unique_ptr<const char[]> own(gain.param.GetValueText()); // ours to delete
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(viewer.GetValue(), own.get()) << value;
        // Shows that the compared text includes the unit, so two bare numbers would not pass.
        EXPECT_NE(std::string(own.get()).find("dB"), std::string::npos) << own.get();
    }
}

// The viewer compares texts and not values: 3.0 to 3.04 still formats as "3.0" and stays silent,
// while 3.04 to 4.0 fires once.
TEST(ParamTextViewerTest, OnlyANewTextFiresAndDisconnectKeepsTheLastText)
{
    SParam gain(2);
    CParamTextViewer viewer(&gain.param, nullptr);
    viewer.GetConverter().SetTemplate("{value}");
    CCountingCommand changes;
    viewer.GetValueChangedEvent().Connect(&changes);
    struct SStep
    {
        double value;
        const char* text;
        int fires;
    };
    const SStep steps[] = {
        {3.0, "3.0", 0},  // the value it already has
        {3.04, "3.0", 0}, // a new value that formats the same
        {4.0, "4.0", 1},  {4.0, "4.0", 0}, {0.0, "0.0", 1},
    };
    for (const SStep& step : steps)
    {
        // The count starts at zero for each step, so the expected number of fires belongs to that
        // step alone.
        changes.Reset();
        gain.param.SetValue(step.value);
        EXPECT_STREQ(viewer.GetValue(), step.text) << step.value;
        EXPECT_EQ(changes.GetCount(), step.fires) << step.value;
    }

    // A new template recomputes at once.
    changes.Reset();
    // No value changes here: the name comes from SParam and the 0.0 from the last step. The new
    // text differs from the old one, so it fires like a value change.
    viewer.GetConverter().SetTemplate("{name}: {value}");
    EXPECT_STREQ(viewer.GetValue(), "Steps: 0.0");
    EXPECT_EQ(changes.GetCount(), 1);

    changes.Reset();
    viewer.Disconnect();
    EXPECT_EQ(viewer.GetParam(), nullptr);
    gain.param.SetValue(9.0);
    // Even an explicit Update without a parameter neither blanks the text nor picks up the 9.0 set
    // after the disconnect.
    viewer.Update();
    EXPECT_STREQ(viewer.GetValue(), "Steps: 0.0");
    EXPECT_EQ(changes.GetCount(), 0);
    // The command is destroyed before the viewer, being declared later, so it is taken off the
    // event first.
    viewer.GetValueChangedEvent().Disconnect(&changes);
}

TEST(ParamTextViewerTest, ARebindFollowsOnlyTheNewParameter)
{
    SParam first(2), second(2);
    second.param.SetValue(7.0);
    CParamTextViewer viewer(nullptr, nullptr);
    viewer.GetConverter().SetTemplate("{value}");
    viewer.Connect(first.param);
    // Connecting again without a Disconnect in between replaces the first binding. If the first
    // were still followed, its change to 1.0 below would alter the text or fire.
    viewer.Connect(second.param);
    EXPECT_STREQ(viewer.GetValue(), "7.0");
    CCountingCommand changes;
    viewer.GetValueChangedEvent().Connect(&changes);
    first.param.SetValue(1.0);
    first.param.GetWritableInfo().SetName("Renamed");
    EXPECT_STREQ(viewer.GetValue(), "7.0");
    EXPECT_EQ(changes.GetCount(), 0);
    second.param.SetValue(8.0);
    EXPECT_STREQ(viewer.GetValue(), "8.0");
    EXPECT_EQ(changes.GetCount(), 1);
    viewer.GetValueChangedEvent().Disconnect(&changes);
}

TEST(ParamTextViewerTest, ADescriptionChangeFromAnotherThreadArrivesOnTheViewersThread)
{
    Orvel::Tests::RunWithTimeout(
        []
        {
            Orvel::System::CMessageLoopThread guiThread;
            SParam gain(2);
            // Ownership passes to the description with the true given to AttachUserData. The
            // displayName pointer points into this metadata and is good only while the description
            // keeps it.
            auto* metadata = new CMTSharedMetadata();
            CMTCaptureString* displayName =
                metadata->AddWritableString("display_name", CStringInfo(nullptr, nullptr, "Drive"));
            gain.param.GetWritableInfo().AttachUserData(metadata, true);

            std::unique_ptr<CParamTextViewer> viewer;
            // Both flags are written in the handler and read by the test's thread, hence atomic.
            // onGuiThread starts true and is only ever cleared, so a single call on a wrong thread
            // is remembered.
            std::atomic<int> changes{0};
            std::atomic<bool> onGuiThread{true};
            Orvel::Tests::CCallCommand onChanged(
                [&]
                {
                    ++changes;
                    if (!guiThread.IsTargetThread())
                        onGuiThread = false;
                });
            // The viewer is created, read and connected on the loop's thread, the one it is bound
            // to. The listener is attached after the first text exists, so building that text is
            // not counted.
            Orvel::Tests::RunOn(guiThread,
                              [&]
                              {
                                  viewer = std::make_unique<CParamTextViewer>(&gain.param, &guiThread);
                                  viewer->GetConverter().SetTemplate("{display_name} {value}");
                                  EXPECT_STREQ(viewer->GetValue(), "Drive 3.0");
                                  viewer->GetValueChangedEvent().Connect(&onChanged);
                              });

            std::thread other([&] { displayName->SetValue("Level"); });
            // Joining ensures SetValue has returned before the flushes start, so whatever it
            // queued for the viewer is already waiting.
            other.join();
            // The first round runs what is queued; the second also covers work that those tasks
            // may have queued themselves.
            Orvel::Tests::Flush(guiThread);
            Orvel::Tests::Flush(guiThread);

            EXPECT_EQ(changes.load(), 1);
            EXPECT_TRUE(onGuiThread.load());
            // The listener is removed and the viewer destroyed on the loop's thread as well,
            // before the captured locals and the loop go out of scope.
            Orvel::Tests::RunOn(guiThread,
                              [&]
                              {
                                  EXPECT_STREQ(viewer->GetValue(), "Level 3.0");
                                  viewer->GetValueChangedEvent().Disconnect(&onChanged);
                                  viewer.reset();
                              });
        });
}

} // namespace
