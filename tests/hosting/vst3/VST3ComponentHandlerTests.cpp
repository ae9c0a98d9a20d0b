// The host's component handler as a hosted VST 3 controller calls it: the test
// bundle's C code makes the calls through its own vtables, from the test's
// thread or from a thread of its own.

#include "core/base/Command.h"
#include "core/objects/DynamicObject.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/vst3/VST3ComponentHandler.h"
#include "hosting/vst3/VST3EditGestures.h"
#include "hosting/vst3/VST3HostParams.h"
#include "tests/hosting/vst3/TestVst3Parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <thread>

namespace
{
using namespace Orvel::Audio::VST3Host;
using namespace Orvel::Platform::VST3;
using Orvel::Tests::CTestVst3Parts;

// The calls of TestVst3HostSide.inc.c.
enum EVST3HandlerCall
{
    // These values travel as a plain int through the function pointer found with dlsym, so no
    // compiler check ties them to the bundle's side; a renumbering has to be made in both places.
    kBegin = 0,
    kPerform = 1,
    kEnd = 2,
    kRestart = 3,
    kSetDirty = 4,
    kStartGroup = 5,
    kFinishGroup = 6,
    kRequestEditor = 7,
    kUnitSelection = 8,
    kProgramListChange = 9
};

// The count is atomic because the last test has the tick thread, the plug-in's thread and the
// test's thread raise events at once.
class CVST3HandlerEvents : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

// Joins a real handler, the bundle's controller and the gesture counter. Members are destroyed in
// reverse order, so the listeners go first, then params, then gestures, and the bundle's parts
// last; TearDown has to cut the links between them before that.
class VST3ComponentHandler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parts.IsReady());
        // RTLD_NOLOAD gives a handle only if the bundle is already in the process, so the exports
        // come from the copy whose controller parts has just made. With no copy loaded the result
        // is null and the set-up stops.
        void* module =
            dlopen(Orvel::Tests::TestVst3BinaryPath("TestVst3Params").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        call = reinterpret_cast<int (*)(int, uint32_t, double)>(dlsym(module, "OrvelTestVst3HandlerCall"));
        startThread = reinterpret_cast<int (*)(int)>(dlsym(module, "OrvelTestVst3StartEditThread"));
        joinThread = reinterpret_cast<void (*)()>(dlsym(module, "OrvelTestVst3JoinEditThread"));
        // This drops only the reference taken by the dlopen above. The three pointers stay usable
        // as long as parts keeps the bundle loaded.
        dlclose(module);
        ASSERT_TRUE(call != nullptr && startThread != nullptr && joinThread != nullptr);
        params = std::make_unique<CVST3HostParamsAdapter>(parts.Controller());
        // The handler gets raw pointers to params and gestures, so both must exist before it and
        // must not be used through it after Detach.
        handler = new CVST3ComponentHandler(params.get(), &gestures);
        ASSERT_EQ(parts.Controller()->setComponentHandler(handler->GetHandlerFace()), kResultOk);
        gestures.GetCapture().GetCaptureEvent().AddListener(&captures);
        gestures.GetCapture().GetReleaseEvent().AddListener(&releases);
        gestures.GetStateChangedEvent().AddListener(&changes);
    }
    void TearDown() override
    {
        gestures.GetCapture().GetCaptureEvent().Disconnect(&captures);
        gestures.GetCapture().GetReleaseEvent().Disconnect(&releases);
        gestures.GetStateChangedEvent().Disconnect(&changes);
        // TearDown also runs when an assertion stopped SetUp early, and then there may be no
        // handler to take down.
        if (handler != nullptr)
        {
            // Detach comes first, so a late call from the controller no longer reaches params or
            // gestures. Then the controller is told to forget the handler, and release gives back
            // the reference that new created.
            handler->Detach();
            parts.Controller()->setComponentHandler(nullptr);
            handler->release();
        }
    }
    // Adapters are found by index, while the plug-in's calls name parameters by id: index 0 is id
    // 1000, index 1 is 1001 and index 15 is 1015.
    CVST3HostParamAdapter& Gain() { return params->GetAdapter(0); }

    CTestVst3Parts parts{"TestVst3Params"};
    CVST3EditGestures gestures;
    std::unique_ptr<CVST3HostParamsAdapter> params;
    CVST3ComponentHandler* handler = nullptr;
    CVST3HandlerEvents captures;
    CVST3HandlerEvents releases;
    CVST3HandlerEvents changes;
    // The second argument depends on the call: a parameter id for begin, perform and end, the
    // flags for restart, the state for setDirty. The third is the new value and matters here for
    // perform; the other calls pass 0.
    int (*call)(int, uint32_t, double) = nullptr;
    int (*startThread)(int) = nullptr;
    void (*joinThread)() = nullptr;
};

TEST_F(VST3ComponentHandler, GesturesNestAndCaptureTheirParameters)
{
    EXPECT_EQ(call(kBegin, 1000, 0), kResultOk);
    EXPECT_EQ(call(kBegin, 1001, 0), kResultOk);
    // Both parameters are marked captured, but the capture event came once: it belongs to the step
    // from no open gesture to one, not to each begin.
    EXPECT_TRUE(Gain().IsCaptured());
    EXPECT_TRUE(params->GetAdapter(1).IsCaptured());
    EXPECT_EQ(captures.count, 1);
    // A change inside the gesture: the value reaches the parameters, no second gesture opens.
    EXPECT_EQ(call(kPerform, 1000, 0.25), kResultOk);
    EXPECT_EQ(call(kSetDirty, 1, 0), kResultOk);
    EXPECT_EQ(params->GetCurrentValue(0), 0.25);
    // The perform and the setDirty each count as one state change.
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(call(kEnd, 1000, 0), kResultOk);
    EXPECT_FALSE(Gain().IsCaptured());
    // With 1000 ended, its own parameter is free, but the gesture on 1001 is still open and holds
    // the common capture.
    EXPECT_TRUE(gestures.GetCapture().IsCaptured());
    EXPECT_EQ(call(kEnd, 1001, 0), kResultOk);
    EXPECT_EQ(releases.count, 1);
    EXPECT_FALSE(gestures.GetCapture().IsCaptured());
    // Two ticks are enough to close an automatic gesture, so an unchanged release count shows that
    // the changes above opened none.
    gestures.OnTick();
    gestures.OnTick();
    EXPECT_EQ(releases.count, 1);

    // Group edits are gestures too; a parameter that cannot be automated is not captured.
    EXPECT_EQ(call(kStartGroup, 0, 0), kResultOk);
    EXPECT_EQ(call(kBegin, 1015, 0), kResultOk);
    EXPECT_FALSE(params->GetAdapter(15).IsCaptured());
    EXPECT_EQ(call(kEnd, 1015, 0), kResultOk);
    EXPECT_TRUE(gestures.GetCapture().IsCaptured());
    EXPECT_EQ(call(kFinishGroup, 0, 0), kResultOk);
    // The group and the begin inside it nest: the open gestures go 1, 2, 1, 0, which adds a single
    // capture and a single release.
    EXPECT_EQ(captures.count, 2);
    EXPECT_EQ(releases.count, 2);
}

TEST_F(VST3ComponentHandler, ALoneChangeIsOneGestureClosedByAQuietTick)
{
    CVST3HandlerEvents valueChanges;
    Gain().GetValueChangedEvent().AddListener(&valueChanges);
    EXPECT_EQ(call(kPerform, 1000, 0.6), kResultOk);
    EXPECT_EQ(call(kPerform, 1000, 0.7), kResultOk);
    EXPECT_EQ(valueChanges.count, 2);
    EXPECT_TRUE(gestures.GetCapture().IsCaptured());
    // The first tick still finds a change made since the gesture opened and leaves it open; the
    // second finds none and closes it.
    gestures.OnTick();
    EXPECT_TRUE(gestures.GetCapture().IsCaptured());
    gestures.OnTick();
    EXPECT_FALSE(gestures.GetCapture().IsCaptured());
    EXPECT_EQ(captures.count, 1);
    EXPECT_EQ(releases.count, 1);
    // setDirty(false) is no change.
    EXPECT_EQ(call(kSetDirty, 0, 0), kResultOk);
    EXPECT_FALSE(gestures.GetCapture().IsCaptured());
    // The listener is a local, so it must leave the event before the test returns and it is
    // destroyed.
    Gain().GetValueChangedEvent().Disconnect(&valueChanges);
}

TEST_F(VST3ComponentHandler, RestartFlagsAndTheAnswersThatChangeNothing)
{
    // The refresh is observed through the parameter's metadata: the item "display_changed" is
    // asked for its event interface, and the pointer is null if the item is absent or offers no
    // such interface.
    auto* displayChanged = Orvel::Runtime::GetInterfaceAs<Orvel::Core::IEventProvider>(
        Gain().GetDescription().GetMetadata()->GetItems().GetObject("display_changed"));
    ASSERT_NE(displayChanged, nullptr);
    CVST3HandlerEvents shown;
    displayChanged->AddListener(&shown);
    // Each row gives the flags and how far the two counters should move for that one call. The
    // last row joins flags and expects one state change and one refresh, with the latency flag
    // adding nothing.
    struct SRestart
    {
        int flags;
        int stateChanges;
        int refreshes;
    } restarts[] = {
        {kLatencyChanged, 0, 0},
        {kReloadComponent | kIoChanged | kMidiCCAssignmentChanged, 0, 0},
        {kParamValuesChanged, 1, 0},
        {kParamTitlesChanged, 0, 1},
        {kParamValuesChanged | kParamTitlesChanged | kLatencyChanged, 1, 1},
    };
    for (const SRestart& restart : restarts)
    {
        // The counters run on through all rows, so each row is judged by the difference from its
        // own start.
        const int before = changes.count;
        const int shownBefore = shown.count;
        EXPECT_EQ(call(kRestart, uint32_t(restart.flags), 0), kResultOk);
        EXPECT_EQ(changes.count - before, restart.stateChanges) << restart.flags;
        EXPECT_EQ(shown.count - shownBefore, restart.refreshes) << restart.flags;
    }
    EXPECT_EQ(call(kRequestEditor, 0, 0), kNotImplemented);
    EXPECT_EQ(call(kUnitSelection, 0, 0), kResultOk);
    EXPECT_EQ(call(kProgramListChange, 0, 0), kResultOk);
    displayChanged->Disconnect(&shown);
}

TEST_F(VST3ComponentHandler, AfterDetachCallsAnswerOkAndChangeNothing)
{
    // TearDown calls Detach again after this, so a second Detach has to be harmless.
    handler->Detach();
    const double before = params->GetCurrentValue(0);
    // The controller still holds the handler, so these calls do arrive; they are answered with
    // kResultOk and go no further.
    EXPECT_EQ(call(kBegin, 1000, 0), kResultOk);
    EXPECT_EQ(call(kPerform, 1000, 0.9), kResultOk);
    EXPECT_EQ(call(kRestart, kParamValuesChanged | kParamTitlesChanged, 0), kResultOk);
    EXPECT_EQ(call(kSetDirty, 1, 0), kResultOk);
    EXPECT_EQ(params->GetCurrentValue(0), before);
    EXPECT_FALSE(Gain().IsCaptured());
    EXPECT_EQ(captures.count, 0);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(VST3ComponentHandler, EditsFromThePluginsOwnThreadBalanceTheHostsGestures)
{
    // The plug-in edits on a thread of its own while the message loop ticks and the
    // host moves the same parameter.
    std::atomic<bool> running{true};
    // The ticks run without a pause, so one can fall between any two steps of an edit.
    std::thread ticker([&] {
        while (running.load())
            gestures.OnTick();
    });
    ASSERT_TRUE(startThread(3000));
    for (int i = 0; i < 200; ++i)
        Gain().SetValue(double(i % 10));
    // The plug-in's thread ends first and the ticker after it. From then on only this thread
    // touches the gestures, and the two ticks below are sure to be the last.
    joinThread();
    running.store(false);
    ticker.join();
    gestures.OnTick();
    gestures.OnTick();
    EXPECT_FALSE(gestures.GetCapture().IsCaptured());
    EXPECT_FALSE(Gain().IsCaptured());
    // How many captures there are depends on how edits and ticks interleave, so the test asks only
    // for at least one and for as many releases as captures.
    EXPECT_GE(captures.count, 1);
    EXPECT_EQ(captures.count.load(), releases.count.load());
    EXPECT_EQ(gestures.GetGestureCount(), 0);
}

} // namespace
