// The timer, the action trigger and the action, trigger, timer and group
// elements of a model section.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "skin/factory/ActionTrigger.h"
#include "skin/factory/ModelTimer.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using namespace Orvel::Tests;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Counts how often timers are (re)started.
class CStartCountingTimers : public CHandTickedTimerProvider
{
public:
    // A restart with another period also comes through here, so starts counts first starts and
    // restarts alike.
    void AddTimer(int periodMs, Core::ICommand* command) override
    {
        ++starts;
        CHandTickedTimerProvider::AddTimer(periodMs, command);
    }
    int starts = 0;
};

// A gesture with levels, as the skin UI keeps it.
class CGesture : public virtual Core::ICapture
{
public:
    // One event stands in for both capture and release. Nothing here notifies it; the tests read
    // levels instead.
    Core::IEventProvider& GetCaptureEvent() const override { return m_event; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_event; }
    // Captures nest: after two Capture calls the gesture ends with the second Release.
    bool IsCaptured() const override { return levels > 0; }
    void Capture() override { ++levels; }
    void Release() override { --levels; }
    int levels = 0;

private:
    mutable Core::CEventProvider m_event;
};

// A fixed condition for a trigger. The interface asks for a change event, but the value can't
// change, so the event is not notified.
class CConstant : public virtual Core::TIConstValue<double>
{
public:
    explicit CConstant(double value) : m_value(value) {}
    double GetValue() const override { return m_value; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_event; }

private:
    double m_value;
    mutable Core::CEventProvider m_event;
};

TEST(ModelTimer, OneShotFiresOnceAndPausedTicksAreDropped)
{
    CStartCountingTimers provider;
    CAppEngineTimer timer(&provider);
    int fired = 0;
    CFunctionCommand count([&] { ++fired; });
    timer.GetElapsedEvent().Connect(&count);
    timer.SetRepeats(false);
    timer.SetRefreshTime(20);
    timer.SetEnabled(true);

    timer.Pause(true);
    provider.TickAll();
    provider.TickAll();
    EXPECT_EQ(0, fired) << "ticks while paused are dropped";
    EXPECT_TRUE(timer.IsEnabled()) << "a paused one-shot timer stays on";
    timer.Pause(false);
    EXPECT_EQ(0, fired) << "nothing was kept for the resume";

    provider.TickAll();
    EXPECT_EQ(1, fired);
    EXPECT_FALSE(timer.IsEnabled());
    // The single shot also takes the timer off the provider, so the next TickAll has nothing to
    // reach and fired stays at 1.
    EXPECT_EQ(0u, provider.TimerCount());
    provider.TickAll();
    EXPECT_EQ(1, fired);
    // The command is declared after the timer and destroyed before it, so it must be off the event
    // by the end of the scope.
    timer.GetElapsedEvent().Disconnect(&count);
}

TEST(ModelTimer, OnlyAnotherPeriodRestartsAndDestructionRemoves)
{
    CStartCountingTimers provider;
    {
        // The timer gets a scope of its own so that the provider outlives it and can be asked
        // afterwards whether the timer took itself off.
        CAppEngineTimer timer(&provider);
        int changes = 0;
        CFunctionCommand count([&] { ++changes; });
        timer.GetEnabledChangedEvent().Connect(&count);
        timer.SetRefreshTime(20);
        timer.SetEnabled(true);
        // Setting the state it already has must neither notify nor start again: changes and starts
        // both stay at 1.
        timer.SetEnabled(true);
        EXPECT_EQ(1, changes);
        timer.SetRefreshTime(20);
        EXPECT_EQ(1, provider.starts) << "the same period does not restart";
        timer.SetRefreshTime(30);
        // One start from SetEnabled and one from the move from 20 to 30 ms.
        EXPECT_EQ(2, provider.starts);
        // The timer registers itself as the command, so its own address finds its period.
        EXPECT_DOUBLE_EQ(30.0, provider.PeriodOf(&timer));
        timer.GetEnabledChangedEvent().Disconnect(&count);
    }
    EXPECT_EQ(0u, provider.TimerCount());
}

TEST(ActionTrigger, ConditionAndPause)
{
    struct SCase
    {
        double condition;
        int runs;
    };
    // Any nonzero number lets the action run, negative ones and fractions too. 0.25 would be lost
    // if the value were cut to an int, and NaN needs care because NaN != 0.0 is true in C++, yet
    // it must not run the action.
    const SCase cases[] = {{0.0, 0}, {-1.0, 1}, {0.25, 1}, {std::nan(""), 0}};
    for (const SCase& c : cases)
    {
        int runs = 0;
        DataModel::Objects::CAction action(new CFunctionCommand([&] { ++runs; }), true);
        Core::CEventProvider event;
        CConstant condition(c.condition);
        // Neither an invoker nor a gesture is given: a synchronous trigger has to work without
        // both.
        CActionTrigger trigger(nullptr, nullptr);
        trigger.SetEventSource(&event);
        trigger.SetAction(&action);
        trigger.SetCondition(&condition);
        event.Notify();
        EXPECT_EQ(c.runs, runs) << c.condition;
    }

    int runs = 0;
    DataModel::Objects::CAction action(new CFunctionCommand([&] { ++runs; }), true);
    Core::CEventProvider event;
    CActionTrigger trigger(nullptr, nullptr);
    trigger.SetEventSource(&event);
    trigger.SetAction(&action);
    trigger.Pause(true);
    event.Notify();
    event.Notify();
    event.Notify();
    EXPECT_EQ(0, runs);
    trigger.Pause(false);
    EXPECT_EQ(1, runs) << "three events while paused give one run";
    // The event source and the action are still alive here, so the missing fourth run comes from
    // the trigger having left the event.
    trigger.Disconnect();
    event.Notify();
    EXPECT_EQ(1, runs);
}

TEST(ActionTrigger, GestureStaysOpenAroundSynchronousAndPostedRuns)
{
    CGesture gesture;
    CHandRunInvoker invoker;
    int levelsInside = -1;
    DataModel::Objects::CAction action(new CFunctionCommand([&] { levelsInside = gesture.levels; }), true);
    Core::CEventProvider event;
    CActionTrigger trigger(&invoker, &gesture);
    trigger.SetEventSource(&event);
    trigger.SetAction(&action);

    // The test holds one level itself, so the trigger's level can be told apart: 1 + 1 = 2 during
    // the run, and 1 again after it.
    gesture.Capture();
    event.Notify();
    EXPECT_EQ(2, levelsInside) << "one level added around the run";
    EXPECT_EQ(1, gesture.levels);

    trigger.SetAsynchronous(true);
    // -1 is no level count that this test can reach, so a value still at -1 proves that the action
    // has not run.
    levelsInside = -1;
    event.Notify();
    EXPECT_EQ(-1, levelsInside);
    EXPECT_EQ(2, gesture.levels) << "kept until the posted run";
    EXPECT_EQ(1, invoker.RunAll());
    EXPECT_EQ(2, levelsInside);
    EXPECT_EQ(1, gesture.levels);

    // Each posted run takes a level of its own: the test's 1 plus 2 queued runs make 3. Disconnect
    // may give back just those 2, not the one that the test took.
    event.Notify();
    event.Notify();
    EXPECT_EQ(3, gesture.levels);
    trigger.Disconnect();
    EXPECT_EQ(1, gesture.levels) << "Disconnect gives back every level it holds";
    levelsInside = -1;
    invoker.RunAll();
    EXPECT_EQ(-1, levelsInside) << "queued runs are discarded";
    // A discarded run must not release again. Its level went back in Disconnect, and a second
    // release would eat into the test's own level.
    EXPECT_EQ(1, gesture.levels);
}

TEST(ActionTrigger, TearingDownWithAQueuedRunIsSafe)
{
    // The invoker is declared outside the trigger's scope, so its queue still holds the posted run
    // when the trigger has gone.
    CHandRunInvoker invoker;
    int runs = 0;
    DataModel::Objects::CAction action(new CFunctionCommand([&] { ++runs; }), true);
    Core::CEventProvider event;
    {
        auto trigger = std::make_unique<CActionTrigger>(&invoker, nullptr);
        trigger->SetEventSource(&event);
        trigger->SetAction(&action);
        trigger->SetAsynchronous(true);
        event.Notify();
    }
    // RunAll still counts the queued entry, but runs stays 0: the entry has to notice that its
    // trigger no longer exists and must not touch it or the action.
    EXPECT_EQ(1, invoker.RunAll());
    EXPECT_EQ(0, runs);
}

// Counts the actions that it makes and their runs.
class CCountActionFactory : public CBaseCustomActionFactory
{
public:
    // Each action writes its runs into the factory that made it, so the factory has to outlive its
    // actions.
    class CCountAction : public CBaseCustomAction
    {
    public:
        explicit CCountAction(CCountActionFactory& owner) : m_owner(owner) {}
        void Execute() override { ++m_owner.runs; }
        bool Connect(IAppModelConnect&) override { return true; }
        void Disconnect() override {}

    private:
        CCountActionFactory& m_owner;
    };
    // A clone begins with its own zero counts, and runs of its actions would not show in the
    // original that the tests read.
    ICustomActionFactory* Clone() const override { return new CCountActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes&) override
    {
        ++made;
        return new CCountAction(*this);
    }
    int made = 0;
    int runs = 0;
};

// What the actions and timers of the model run on; made before the model that uses them.
struct CActionServices
{
    CCountActionFactory counter;
    CStartCountingTimers timers;
    CHandRunInvoker invoker;
};

// Base classes are built from left to right and destroyed in reverse. The services therefore exist
// when the host's constructor takes their addresses, and they are still there while the model that
// uses them is torn down. Swapping the two bases would break both.
struct CActionModel : CActionServices, CModelSectionHost
{
    CActionModel() : CModelSectionHost(&timers, &invoker) {}
    bool Load(const std::string& uses, const std::string& body)
    {
        // The factory has to know the type 'Count' before LoadUsing parses a body that names it.
        factory.RegisterActionFactory("Count", &counter, false);
        return LoadUsing(uses, body);
    }
    // Ticks the timer that fires the event of that identifier.
    void Tick(const std::string& timerId)
    {
        // A timer is found by the address of its elapsed event, not by a name. The cast to a
        // reference throws std::bad_cast if the provider holds a command that is no
        // CAppEngineTimer. If no timer matches, nothing is ticked and no error is raised, so a
        // wrong identifier shows up as a missing run.
        for (Core::ICommand* command : timers.Commands())
            if (&dynamic_cast<CAppEngineTimer&>(*command).GetElapsedEvent() ==
                Get<Core::IEventProvider>(timerId + ".elapsed"))
                timers.Tick(command);
    }
};

TEST(ActionElements, TriggersFollowTheirEventListsAndTimersRunOnce)
{
    CActionModel loaded;
    // The first trigger has both event_ids and event_id, and the second listens to the one-shot
    // timer 't' alone. Naming 't.enabled' as used makes the timer's state available as a
    // parameter.
    ASSERT_TRUE(loaded.Load("t.enabled", "<ACTION type='Count' id='count'/><ACTION type='Count' id='unused'/>"
                                         "<TIMER id='a' enabled='true' refresh_time_ms='5'/>"
                                         "<TIMER id='b' enabled='true' refresh_time_ms='5'/>"
                                         "<TIMER id='c' enabled='true' refresh_time_ms='5'/>"
                                         "<TIMER id='t' enabled='true' refresh_time_ms='0' repeats='false'/>"
                                         "<ACTION_TRIGGER action_id='count' event_ids='a.elapsed;b.elapsed' "
                                         "event_id='c.elapsed'/>"
                                         "<ACTION_TRIGGER action_id='count' event_id='t.elapsed'/>"))
        << Skin::Testing::Messages(loaded.log).size();
    EXPECT_EQ(loaded.Problems(), Lines{});
    // The pre-parse makes each typed action once to learn what it names; the
    // parse makes only the one that something names.
    EXPECT_EQ(3, loaded.counter.made);
    // 'count' and 'unused' once each in the pre-parse and 'count' again in the parse make the 3
    // above. An action that nothing names does not get into the model.
    EXPECT_EQ(nullptr, loaded.model.GetObjects()->GetObject("unused"));
    loaded.Tick("a");
    loaded.Tick("b");
    loaded.Tick("c");
    EXPECT_EQ(2, loaded.counter.runs) << "event_id is ignored beside event_ids";

    // This parameter mirrors the timer's state: 1 while it runs and 0 after its single shot.
    auto* enabled = loaded.Get<DataModel::Objects::IConstCaptureParam>("t.enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_DOUBLE_EQ(1.0, enabled->GetValue());
    loaded.Tick("t");
    // The second tick finds no timer, because 't' left the provider with its first shot. The runs
    // go from 2 to 3, not to 4.
    loaded.Tick("t");
    EXPECT_EQ(3, loaded.counter.runs);
    EXPECT_DOUBLE_EQ(0.0, enabled->GetValue());
}

TEST(ActionElements, ElementErrors)
{
    struct SCase
    {
        const char* body;
        Lines problems;
    };
    // The function name is matched with its case: 'OpenURL' is unknown here, while 'OpenUrl' works
    // in the tests below. In the last case the gap in 'x;;y' gives 'q' an empty alias, which is an
    // error, whereas a list that is merely too short is accepted.
    const SCase cases[] = {
        {"<ACTION type='script' id='s' script='x'/>", {"0:script: unkown action type"}},
        {"<FUNCTION_INVOKE_ACTION id='o' function='OpenURL' arg_url=\"'a'\"/>",
         {"0:OpenURL: unkown function"}},
        {"<TIMER refresh_time_ms='5'/>", {"0:Cannot create timer, id field is empty."}},
        {"<ACTION_TRIGGER event_id='x'/>",
         {"0:Cannot create action trigger: empty 'action_id' and 'script' "
          "attributes."}},
        {"<ACTION_TRIGGER action_id='count' event_id='x' condition_formula='(('/>",
         {"0:ACTION_TRIGGER: cannot create object (invalid formula)"}},
        {"<GROUP id='g' object_ids='p;q;r' object_aliases='x;;y'/>",
         {"0:Cannot create group with empty alias."}},
    };
    for (const SCase& c : cases)
    {
        CActionModel loaded;
        // 'o' and 'g' are named as used because a group that nothing names is not built, and its
        // error would not come up.
        EXPECT_FALSE(loaded.Load("o;g", std::string("<TEST_PARAM id='p'/><TEST_PARAM id='q'/>"
                                                    "<TEST_PARAM id='r'/><ACTION type='Count' id='count'/>") +
                                            c.body));
        Lines expected = c.problems;
        // The first error ends the load, so the log holds just that error and this closing line.
        expected.push_back("0:Fatal error: model parsing failed");
        EXPECT_EQ(loaded.Problems(), expected) << c.body;
    }
}

TEST(GroupElements, MembersAliasesAndLists)
{
    CActionModel loaded;
    // Aliases go by position: 'a' becomes 'x', and 'b', for which the list has no entry, keeps its
    // identifier. The pattern 'k*' brings in both 'k1' and 'k2'.
    ASSERT_TRUE(loaded.Load("g;gain.default",
                            "<TEST_PARAM id='a'/><TEST_PARAM id='b'/><TEST_PARAM id='gain'/>"
                            "<TEST_PARAM id='k1'/><TEST_PARAM id='k2'/>"
                            "<GROUP id='g' object_ids='a;b;k*' object_aliases='x'/>"
                            "<GROUP id='unnamed' object_ids='a'/>"
                            "<PERSISTENT_PARAMS param_ids='a' object_ids='b'/>"
                            "<REQUIRED_OBJECTS object_ids='gain.default'/>"));
    EXPECT_EQ(loaded.Problems(), Lines{});
    auto* group = loaded.Get<DataModel::IConstObjectsGroup>("g");
    ASSERT_NE(group, nullptr);
    const auto& members = group->GetObjects();
    EXPECT_NE(members.GetObject("x"), nullptr);
    EXPECT_NE(members.GetObject("b"), nullptr);
    // The alias replaces the identifier inside the group, so the member does not answer to both.
    EXPECT_EQ(members.GetObject("a"), nullptr);
    EXPECT_NE(members.GetObject("k1"), nullptr);
    EXPECT_NE(members.GetObject("k2"), nullptr);
    // Nothing refers to this group, so the parse leaves it out without a message.
    EXPECT_EQ(loaded.model.GetObjects()->GetObject("unnamed"), nullptr);
    EXPECT_NE(loaded.model.GetPersistentObjects()->GetObject("a"), nullptr);
    EXPECT_EQ(loaded.model.GetPersistentObjects()->GetObject("b"), nullptr) << "param_ids wins in the parse";
    EXPECT_NE(loaded.model.GetObjects()->GetObject("gain.default"), nullptr);
}

// Puts a recording xdg-open first on PATH for the test's duration.
class OpenUrlElement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path opener = fs::path(m_folder.Path()) / "bin" / "xdg-open";
        fs::create_directories(opener.parent_path());
        // The script writes the number of its arguments and then the arguments themselves, so one
        // argument 'manual.pdf' gives '1:manual.pdf'. It writes to a temporary name and renames
        // it, so that a reader can't see a half-written file. The stream is a temporary and is
        // closed at the end of the statement; Linux would refuse to run a script that is still
        // open for writing.
        std::ofstream(opener) << "#!/bin/sh\necho \"$#:$*\" > \"${0%/*}/../opened.tmp\"\n"
                                 "mv \"${0%/*}/../opened.tmp\" \"${0%/*}/../opened.txt\"\n";
        // A new file has no execute right, and without it the search through PATH would pass over
        // the script.
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_savedPath = path != nullptr ? path : "/usr/bin:/bin";
        // The folder goes in front, so this script hides an installed opener, and the old entries
        // stay so that the script itself finds mv. The change holds for the whole process, which
        // is why TearDown puts it back.
        setenv("PATH", (opener.parent_path().string() + ":" + m_savedPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_savedPath.c_str(), 1); }

    // The opener runs in a process of its own, so its file can appear some time after Execute
    // returns. The wait is an upper limit. Each call has to take the file away, or a later check
    // would read the text of an earlier run.
    std::string Opened(std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        return Skin::Testing::TakeWrittenFile(fs::path(m_folder.Path()) / "opened.txt", wait);
    }

    Skin::Testing::CScratchFolder m_folder;
    std::string m_savedPath;
};

TEST_F(OpenUrlElement, LiteralAndIdentifierFormsOpenWithOneArgumentAndRefuseOptions)
{
    // The literal target is a relative path, so the file it names is put into the working
    // directory for the run.
    const fs::path manual = fs::current_path() / "manual.pdf";
    std::ofstream(manual) << "%PDF";
    CActionModel loaded;
    // The inner quotes make arg_url a literal text. Without them it is the identifier of a string
    // object, whose text is read when the action runs.
    ASSERT_TRUE(loaded.Load(
        "manual;site", "<STRING id='url'/>"
                       "<FUNCTION_INVOKE_ACTION id='manual' function='OpenUrl' arg_url=\"'manual.pdf'\"/>"
                       "<FUNCTION_INVOKE_ACTION id='site' function='OpenUrl' arg_url='url'/>"));
    loaded.Get<DataModel::Objects::IConstAction>("manual")->Execute();
    EXPECT_EQ(Opened(), "1:manual.pdf\n");
    fs::remove(manual);

    auto* url = loaded.Get<DataModel::Objects::ICaptureString>("url");
    ASSERT_NE(url, nullptr);
    url->SetValue("https://example.org/a b");
    loaded.Get<DataModel::Objects::IConstAction>("site")->Execute();
    // The blank stays inside one argument; a target split at it would give '2:' in front.
    EXPECT_EQ(Opened(), "1:https://example.org/a b\n");

    url->SetValue("--help");
    loaded.Get<DataModel::Objects::IConstAction>("site")->Execute();
    // Nothing is expected to arrive, so the whole wait is spent; 300 ms keeps the test short.
    EXPECT_EQ(Opened(std::chrono::milliseconds(300)), "");
    EXPECT_EQ(loaded.Problems(), Lines{"1:OpenUrl: refused '--help' (target starts with '-')."});
}

} // namespace
