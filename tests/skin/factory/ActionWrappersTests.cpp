/*
 * Checks the wrapper that turns a member function of a target into an action, and the command that
 * opens a URL through xdg-open. A wrapper can also be given the target's getter, change event and
 * setter for the enabled state, and the tests go through combinations of these. The URL tests put
 * a script in place of the real opener and read back what it received. Listeners are taken off
 * before they go out of scope, because the wrapper's events don't outlast them in a fixed order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "skin/factory/ActionWrappers.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
namespace fs = std::filesystem;

// Counts the notifications of an event.
class CActionCounter : public virtual Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST(ActionWrapper, CaptureActionsBeginAndEndAGestureOnTheTarget)
{
    DataModel::CCapture ui;
    // Both actions point at the same gesture object, so what one begins the other can end; the
    // wrappers themselves hold no gesture state.
    TActionWrapper<Core::ICapture> begin(&ui, &Core::ICapture::Capture);
    TActionWrapper<Core::ICapture> end(&ui, &Core::ICapture::Release);
    CActionCounter running;
    begin.GetRunningChangedEvent().AddListener(&running);

    begin.Execute();
    EXPECT_TRUE(ui.IsCaptured());
    EXPECT_EQ(running.count, 2); // entry and exit
    EXPECT_FALSE(begin.IsRunning());
    end.Execute();
    EXPECT_FALSE(ui.IsCaptured());

    // Always enabled, and a disabled action still runs.
    EXPECT_TRUE(begin.IsEnabled());
    begin.SetEnabled(false);
    begin.Execute();
    EXPECT_TRUE(ui.IsCaptured());
    Core::ICommand* listener = &running;
    begin.GetRunningChangedEvent().RemoveListener(listener, false);
}

// A target with every optional member: a run that re-enters the action, and
// an enabled state with its own change event.
class CSwitchable
{
public:
    // Notes for each call whether the wrapper reports itself as running. Just the first call
    // executes the wrapper again, so the recursion ends at the second level.
    void Run()
    {
        runs.push_back(wrapper != nullptr && wrapper->IsRunning());
        if (runs.size() == 1 && wrapper != nullptr)
            wrapper->Execute();
    }
    bool IsOn() const { return on; }
    void SetOn(bool value)
    {
        on = value;
        // Notifies even if the value stays the same. The case 'getter and event only' relies on
        // it: on is already true there, and SetOn(true) still has to raise the count to 2.
        changed.Notify();
    }
    Core::IEventProvider& GetChanged() const { return changed; }

    TActionWrapper<CSwitchable>* wrapper = nullptr;
    std::vector<bool> runs;
    bool on = true;
    mutable Core::CEventProvider changed;
};

TEST(ActionWrapper, ReentrantRunsFireTheRunningEventOnlyForTheOutermostRun)
{
    CSwitchable target;
    TActionWrapper<CSwitchable> action(&target, &CSwitchable::Run);
    target.wrapper = &action;
    CActionCounter running;
    action.GetRunningChangedEvent().AddListener(&running);
    action.Execute();
    // Both the outer and the inner run see the action as running, yet the event fires twice and
    // not four times: when the outer run starts and when it ends.
    EXPECT_EQ(target.runs, (std::vector<bool>{true, true}));
    EXPECT_EQ(running.count, 2);
    EXPECT_FALSE(action.IsRunning());
    Core::ICommand* listener = &running;
    action.GetRunningChangedEvent().RemoveListener(listener, false);
}

TEST(ActionWrapper, DisabledActionStillRunsWhenExecuted)
{
    CSwitchable target;
    TActionWrapper<CSwitchable> action(&target, &CSwitchable::Run);
    action.SetEnabled(false);
    EXPECT_FALSE(action.IsEnabled());
    // Execute does not look at the enabled state; a caller that wants it respected has to ask
    // IsEnabled first.
    action.Execute();
    EXPECT_EQ(target.runs.size(), 1u);
}

TEST(ActionWrapper, EnabledStateFollowsTheTargetAndFiresOncePerChange)
{
    struct SCase
    {
        const char* label;
        bool getter;
        bool event;
        bool setter;
    };
    const SCase cases[] = {
        {"no members", false, false, false},
        {"setter without event", false, false, true},
        {"all members", true, true, true},
        {"getter and event only", true, true, false},
    };
    for (const SCase& test : cases)
    {
        CSwitchable target;
        // Lives outside the wrapper's scope, so the count can still be read after the wrapper has
        // gone.
        CActionCounter changed;
        {
            TActionWrapper<CSwitchable> action(
                &target, &CSwitchable::Run, test.getter ? &CSwitchable::IsOn : nullptr,
                test.event ? &CSwitchable::GetChanged : nullptr, test.setter ? &CSwitchable::SetOn : nullptr);
            action.GetEnabledChangedEvent().AddListener(&changed);
            action.SetEnabled(true); // unchanged: nothing
            EXPECT_EQ(changed.count, 0) << test.label;
            action.SetEnabled(false);
            // With all members, SetEnabled reaches the target's setter, and the target's event
            // comes back to the wrapper. That round trip must still count as one change, not two.
            EXPECT_EQ(changed.count, 1) << test.label;
            EXPECT_EQ(target.on, !test.setter) << test.label;
            // Without a getter the wrapper answers from its own flag, here false. With a getter
            // the target has the last word: in 'getter and event only' no setter reaches it, so on
            // is still true and so is IsEnabled.
            EXPECT_EQ(action.IsEnabled(), test.getter ? target.on : false) << test.label;

            // A change made on the target reaches the wrapper through its event.
            target.SetOn(true);
            EXPECT_EQ(changed.count, test.event ? 2 : 1) << test.label;
            if (test.getter)
            {
                EXPECT_TRUE(action.IsEnabled()) << test.label;
            }
            Core::ICommand* listener = &changed;
            action.GetEnabledChangedEvent().RemoveListener(listener, false);
        }
        // The wrapper has left the target's event.
        target.SetOn(false);
        // The target's event fires once more here. A listener left behind by the wrapper would be
        // called on a destroyed object.
        EXPECT_EQ(changed.count, test.event ? 2 : 1) << test.label;
    }
}

// Puts a recording xdg-open first on PATH for the test's duration.
class OpenUrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run side by side out of each
        // other's folder.
        m_root = fs::temp_directory_path() / ("orvel_open_url_" + std::to_string(::getpid()));
        fs::create_directories(m_root / "bin");
        const fs::path opener = m_root / "bin" / "xdg-open";
        // Each argument goes on a line of its own, so 'a b.txt' on a single line shows that the
        // blank did not split it. The rename moves the temporary file away, so the next run
        // appends to a fresh one.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"${0%/*}/../opened.tmp\"\n"
                                 "mv \"${0%/*}/../opened.tmp\" \"${0%/*}/../opened.txt\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_savedPath = path != nullptr ? path : "/usr/bin:/bin";
        setenv("PATH", ((m_root / "bin").string() + ":" + m_savedPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        fs::remove_all(m_root);
    }

    // What the opener received, once it has run; empty after a short wait
    // when it never ran.
    std::string Opened(std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        return Skin::Testing::TakeWrittenFile(m_root / "opened.txt", wait);
    }

    fs::path m_root;
    std::string m_savedPath;
};

TEST_F(OpenUrl, OpensTheTextTheStringHoldsAtTheRun)
{
    DataModel::Objects::CCaptureString url("https://first.example/");
    COpenUrlFunctionWrapperCommand command;
    command.Execute(); // no source: nothing
    command.Connect(url);
    // The text is changed after Connect, and the new one is opened: the command keeps the source
    // and reads it at the run.
    url.SetValue("file:///tmp/a b.txt");
    command.Execute();
    EXPECT_EQ(Opened(), "file:///tmp/a b.txt\n");

    command.Disconnect();
    command.Execute();
    EXPECT_EQ(Opened(std::chrono::milliseconds(300)), "");
}

TEST_F(OpenUrl, TheStringIsFoundByIdentifierWhenTheModelIsLinked)
{
    DataModel::Objects::CCaptureString url("https://later.example/");
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    auto* command = new COpenUrlFunctionWrapperCommand;
    DataModel::Objects::CAction action(command, true);
    // Holds just the identifier 'site', which the model doesn't know yet. The lookup happens in
    // link.Execute, so the string has to be added before that call but not before the link is
    // made.
    TConnectByRefCommand<COpenUrlFunctionWrapperCommand, DataModel::Objects::IConstCaptureString> link(
        *model.GetObjects(), command, &COpenUrlFunctionWrapperCommand::Connect, "site");
    ASSERT_TRUE(model.AddObject("site", static_cast<DataModel::Objects::ICaptureString*>(&url), nullptr, 0));
    EXPECT_TRUE(link.Execute());
    action.Execute();
    EXPECT_EQ(Opened(), "https://later.example/\n");
    model.Clear();
}

} // namespace
