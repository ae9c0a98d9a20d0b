/*
 * Checks how edits to a plug-in model become undo steps. An edit is made on a parameter or string,
 * Flush() turns what is pending into one step unless a capture is still held, and Undo() and
 * Redo() move between the steps. The starting state counts as a step, so a fresh history has 1 and
 * the first recorded edit makes 2.
 */
#include "tests/plugin/PluginStateFixture.h"

#include "plugin/state/PluginUndo.h"

#include <atomic>
#include <memory>

using namespace Orvel::Audio::Plugin;

namespace
{

// Counts how often an event fires. The counters live on the test's stack, so a test must
// disconnect them before it returns.
struct CUndoCount : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

class PluginUndoTest : public Orvel::Tests::PluginStateFixture
{
protected:
    void SetUp() override
    {
        PluginStateFixture::SetUp();
        Make();
        recorder = std::make_unique<CPluginUndoRecorder>(Model());
    }
    void TearDown() override
    {
        // The recorder was built on the model, so it goes before the base class tears its part
        // down.
        recorder.reset();
        PluginStateFixture::TearDown();
    }

    int Steps() { return Model().GetHistory().GetStepCount(); }

    std::unique_ptr<CPluginUndoRecorder> recorder;
};

TEST_F(PluginUndoTest, AChangeInsideAGestureIsRecordedOnlyWhenItIsReleased)
{
    ASSERT_EQ(Steps(), 1) << "the starting state";
    CParamObject& gain = Params().GetAt(1);
    gain.Capture();
    for (double value : {2.0, 3.0, 4.0})
    {
        gain.SetValue(value);
        EXPECT_FALSE(recorder->Flush()) << value;
    }
    EXPECT_EQ(Steps(), 1);
    // The edit is pending although the capture holds it back: a step is due while Flush() still
    // refuses to record it.
    EXPECT_TRUE(recorder->IsStepDue());
    gain.Release();
    EXPECT_TRUE(recorder->Flush());
    EXPECT_EQ(Steps(), 2);
    EXPECT_FALSE(recorder->Flush()) << "nothing new";

    Params().GetAt(2).SetValue(5.0); // outside any gesture: a step of its own
    EXPECT_TRUE(recorder->Flush());
    EXPECT_EQ(Steps(), 3);
}

TEST_F(PluginUndoTest, TwoGesturesShareOneCombinedCapture)
{
    CUndoCount captured, released;
    Model().GetEditCapture().GetCaptureEvent().AddListener(&captured);
    Model().GetEditCapture().GetReleaseEvent().AddListener(&released);
    Params().GetAt(1).Capture();
    Model().GetBridge().GetInputStrings().GetElement(0).Capture();
    EXPECT_TRUE(Model().GetEditCapture().IsCaptured());
    Params().GetAt(1).SetValue(6.0);
    Model().GetBridge().GetInputStrings().GetElement(0).SetValue("bright");
    Params().GetAt(1).Release();
    // The string is still captured, so the combined capture holds and no step can fall between the
    // two edits.
    EXPECT_TRUE(Model().GetEditCapture().IsCaptured());
    EXPECT_FALSE(recorder->Flush());
    Model().GetBridge().GetInputStrings().GetElement(0).Release();
    EXPECT_FALSE(Model().GetEditCapture().IsCaptured());
    // Two captures and two releases give one event each: only the first capture and the last
    // release count.
    EXPECT_EQ(captured.count, 1);
    EXPECT_EQ(released.count, 1);
    EXPECT_TRUE(recorder->Flush());
    EXPECT_EQ(Steps(), 2) << "both changes in one step";
    Model().GetEditCapture().GetCaptureEvent().Disconnect(&captured);
    Model().GetEditCapture().GetReleaseEvent().Disconnect(&released);

    recorder->Undo();
    EXPECT_EQ(Param(1), 1.0);
    EXPECT_EQ(Label(), "none");
}

TEST_F(PluginUndoTest, UndoRestoresOnlyWhatDiffersBetweenTheSteps)
{
    Model().GetMIDIInputDefault().SetValue(false);
    Model().GetMIDIController().GetInputCCSettings().GetAt(2).SetNumber(12);
    Params().GetAt(2).SetValue(3.0);
    ASSERT_TRUE(recorder->Flush());
    Params().GetAt(1).SetValue(5.0);
    ASSERT_TRUE(recorder->Flush());

    CUndoCount driveChanged;
    Params().GetAt(2).GetValueChangedEvent().AddListener(&driveChanged);
    recorder->Undo();
    EXPECT_EQ(Param(1), 1.0);
    EXPECT_EQ(Param(2), 3.0);
    // Parameter 2 is 3.0 in both steps, so the restore must not even announce a change for it.
    EXPECT_EQ(driveChanged.count, 0);
    EXPECT_EQ(Model().GetMIDIController().GetInputCCSettings().GetAt(2).GetNumber(), 12);
    EXPECT_FALSE(Model().GetMIDIInputDefault().GetValue());
    EXPECT_EQ(Model().GetPresetSelection().name, "Default Settings");
    EXPECT_FALSE(recorder->IsStepDue()) << "a restore records nothing";
    EXPECT_FALSE(recorder->Flush());
    EXPECT_EQ(Model().GetGesturesInProgress(), 0);

    recorder->Redo();
    EXPECT_EQ(Param(1), 5.0);
    Params().GetAt(2).GetValueChangedEvent().Disconnect(&driveChanged);
}

} // namespace
