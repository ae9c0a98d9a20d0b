// The skin UI context: gesture counting over several sources, the loaded
// state of nested contexts, the parent open list, and what Stop, Disconnect
// and Clear do with the registrations.

#include <gtest/gtest.h>

#include "core/EventProvider.h"
#include "datamodel/capture/gestures/Capture.h"
#include "gui/win32/WindowInterfaces.h"
#include "skinui/GUISkinData.h"
#include "skinui/PrivateFonts.h"

namespace Orvel::AppEngine
{
namespace
{

// Exercises one skin UI context, or a parent and child pair, without loading a skin: the
// constructor arguments are null except where a parent context is given. Counters bound through
// commands record how often an event fired or a registered object ran, and the tests compare the
// counts before and after a call. The fixture subscribes to the capture and release events before
// a test body starts. The plain tests build their own contexts, because they need a parent, a
// shorter scope or an enclosing open list.
struct SCounter
{
    int count = 0;
    void Hit() { ++count; }
};

class CSkinDataTest : public ::testing::Test
{
protected:
    // Sources outlive the context that listens to them.
    DataModel::CCapture first, second;
    CGUISkinData data{nullptr, nullptr, nullptr, nullptr, nullptr};
    SCounter captures, releases, loadedChanges;
    Core::TCommand<SCounter> onCapture{&captures, &SCounter::Hit};
    Core::TCommand<SCounter> onRelease{&releases, &SCounter::Hit};
    Core::TCommand<SCounter> onLoaded{&loadedChanges, &SCounter::Hit};

    void SetUp() override
    {
        data.GetCaptureEvent().AddListener(&onCapture);
        data.GetReleaseEvent().AddListener(&onRelease);
    }
};

TEST_F(CSkinDataTest, TwoSourcesGiveOneCaptureAndOneReleaseEvent)
{
    // Both sources feed one count, and just its edges raise events: 0 to 1 fires capture, 1 to 2
    // and 2 to 1 are silent, 1 to 0 fires release.
    data.AddCaptureSource(first);
    data.AddCaptureSource(second);
    first.Capture();
    second.Capture();
    EXPECT_EQ(data.GetCaptureCount(), 2);
    EXPECT_TRUE(data.IsCaptured());
    first.Release();
    EXPECT_EQ(releases.count, 0);
    second.Release();
    EXPECT_EQ(captures.count, 1);
    EXPECT_EQ(releases.count, 1);
    EXPECT_FALSE(data.IsCaptured());

    // After removal a source no longer counts.
    data.RemoveCaptureSource(first);
    first.Capture();
    EXPECT_EQ(data.GetCaptureCount(), 0);
    first.Release();
}

TEST_F(CSkinDataTest, CountNeverGoesBelowZero)
{
    // A release at zero is ignored. Were the count to drop to -2, the later Capture would give -1
    // instead of 1.
    data.Release();
    data.Release();
    EXPECT_EQ(data.GetCaptureCount(), 0);
    EXPECT_EQ(releases.count, 0);
    data.Capture();
    EXPECT_EQ(data.GetCaptureCount(), 1);
    EXPECT_EQ(captures.count, 1);
    data.Release();
    EXPECT_EQ(releases.count, 1);
}

TEST_F(CSkinDataTest, DisconnectLetsGoOfTheSources)
{
    data.AddCaptureSource(first);
    // One call drops the sources that were added, without a RemoveCaptureSource for each.
    data.Disconnect();
    first.Capture();
    EXPECT_EQ(data.GetCaptureCount(), 0);
    first.Release();
}

TEST(GUISkinData, SubContextIsNotLoadedUntilItsParentIsThenFires)
{
    CGUISkinData parent(nullptr, nullptr, nullptr, nullptr, nullptr);
    CGUISkinData child(nullptr, nullptr, &parent, nullptr, nullptr);
    SCounter changes;
    Core::TCommand<SCounter> onChange(&changes, &SCounter::Hit);
    child.GetLoadedChangedEvent().AddListener(&onChange);

    // The child keeps its own flag, but IsLoaded also needs the parent's. The result stays false
    // here, so no event fires; loading the parent then flips it and the child's event fires.
    child.SetLoaded(true);
    EXPECT_FALSE(child.IsLoaded());
    EXPECT_EQ(changes.count, 0) << "IsLoaded did not change";
    parent.SetLoaded(true);
    EXPECT_TRUE(child.IsLoaded());
    EXPECT_EQ(changes.count, 1);
    // The command is destroyed before the child, as locals go in reverse order, so it has to be
    // taken off the event first.
    child.GetLoadedChangedEvent().Disconnect(&onChange);
}

// Counts how often its native window was destroyed.
class CDestroyCounter : public virtual GUI::ISystemObjectDestroy
{
public:
    // Holds references, so the counts can still be read after the object is deleted.
    explicit CDestroyCounter(int& destroyed, int& deleted) : m_destroyed(destroyed), m_deleted(deleted) {}
    ~CDestroyCounter() override { ++m_deleted; }
    void DestroyNative() override { ++m_destroyed; }

private:
    int& m_destroyed;
    int& m_deleted;
};

TEST(GUISkinData, StopDestroysNativeWindowsOfTheChildrenTooAndClearDeletesThem)
{
    int destroyed = 0, deleted = 0;
    CGUISkinData parent(nullptr, nullptr, nullptr, nullptr, nullptr);
    {
        CGUISkinData child(nullptr, nullptr, &parent, nullptr, nullptr);
        // The context takes over the object. Stop reaches both contexts and closes the native
        // side, while deletion waits for Clear or the end of the context.
        parent.AddWindow(new CDestroyCounter(destroyed, deleted));
        child.AddNativeWidget(new CDestroyCounter(destroyed, deleted));
        parent.Stop();
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(deleted, 0);
    }
    // The child cleared itself and left the parent's stop list.
    EXPECT_EQ(deleted, 1);
    parent.Clear();
    EXPECT_EQ(deleted, 2);
    parent.Clear(); // harmless twice
}

struct SConnection
{
    int runs = 0;
    void Run() { ++runs; }
};

TEST(GUISkinData, DisconnectRunsEachConnectionOnce)
{
    CGUISkinData data(nullptr, nullptr, nullptr, nullptr, nullptr);
    SConnection a, b;
    data.AddConnection(new Core::TCommand<SConnection>(&a, &SConnection::Run));
    data.AddConnection(new Core::TCommand<SConnection>(&b, &SConnection::Run));
    data.Disconnect();
    // A connection still listed after the first call would run again here or in Clear, and its
    // count would exceed 1.
    data.Disconnect();
    data.Clear();
    EXPECT_EQ(a.runs, 1);
    EXPECT_EQ(b.runs, 1);
}

class CCountingCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CCountingCommand(int& runs) : m_runs(runs) {}
    // Returns true so that the enclosing list's Execute can report success.
    bool Execute() override
    {
        ++m_runs;
        return true;
    }

private:
    int& m_runs;
};

TEST(GUISkinData, ParentOpenListLinksTheOwnListAndDisconnectUnlinksIt)
{
    int runs = 0;
    CWidgetOpenList enclosing;
    // Disarmed before the link is made, so that the own list visibly takes over this state and
    // linking runs nothing.
    enclosing.SetArmed(false);
    CGUISkinData data(nullptr, nullptr, nullptr, nullptr, nullptr);
    data.GetOpenList().AddCommand(new CCountingCommand(runs));
    data.SetParentOpenList(&enclosing);
    EXPECT_FALSE(data.GetOpenList().IsArmed()) << "takes the enclosing list's armed state";
    EXPECT_EQ(runs, 0);
    enclosing.SetArmed(true);
    // Running the outer list reaches the command held by the inner one, through the link.
    EXPECT_TRUE(enclosing.Execute());
    EXPECT_EQ(runs, 1);
    data.Disconnect();
    // The enclosing list loses its link, and the own list loses its command too.
    EXPECT_EQ(enclosing.GetEntryCount(), 0);
    EXPECT_EQ(data.GetWidgetOpenList().GetEntryCount(), 0);
}

TEST(GUISkinData, ClearOnANeverLoadedContextIsHarmless)
{
    CGUISkinData data(nullptr, nullptr, nullptr, nullptr, nullptr);
    data.Clear();
    EXPECT_FALSE(data.IsLoaded());
}

} // namespace
} // namespace Orvel::AppEngine
