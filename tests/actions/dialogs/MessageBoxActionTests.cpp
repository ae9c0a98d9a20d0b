// "DisplayMessageBox" in a model section, its box driven from a helper thread
// (time-outs on the manual clock): the buttons shown, the icon, the reported
// index, the button's action run after the index was written.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/actions/DialogDriverSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;
namespace T = WinUi::Testing;

// "Probe" actions write down their identifier and what the result parameter
// held when they ran.
class CProbeActionFactory : public CBaseCustomActionFactory
{
public:
    // Keeps a reference to the factory that made it and writes into that factory's list, so the
    // factory must outlive its actions.
    class CProbeAction : public CBaseCustomAction
    {
    public:
        CProbeAction(CProbeActionFactory& owner, std::string id) : m_owner(owner), m_id(std::move(id)) {}
        bool Connect(IAppModelConnect&) override { return true; }
        void Disconnect() override {}
        // The entry is put together at the moment of execution, so it shows the order of events:
        // "a1@1" means the index was already written, while "a1@9" would mean that the action ran
        // first and saw the parameter's default.
        void Execute() override { m_owner.runs.push_back(m_id + "@" + m_owner.readResult()); }

    private:
        CProbeActionFactory& m_owner;
        std::string m_id;
    };
    ICustomActionFactory* Clone() const override { return new CProbeActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override
    {
        return new CProbeAction(*this, attributes.GetValue("id"));
    }
    // Must be set before a probe runs, since calling an empty std::function throws.
    std::function<std::string()> readResult;
    Lines runs;
};

struct CBoxModel : CDialogModelHost
{
    explicit CBoxModel(const std::string& attributes)
    {
        // The conversion to int keeps the text a whole number, "1" and not "1.000000", so that the
        // expected run entries stay short.
        probes.readResult = [this] { return std::to_string(int(Value("result"))); };
        // Registered before the load, because the section below already names the type "Probe".
        factory.RegisterActionFactory("Probe", &probes, false);
        // The default of 9 is a result that no case expects, so a parameter the box never wrote
        // stands out, and the range from -10 leaves room for -1. All four buttons get an action
        // here whether or not a case shows them; the case's own attributes are appended inside the
        // box element.
        loaded = LoadUsing("box", "<PARAM id='result' min='-10' max='10' default='9'/>"
                                  "<ACTION type='Probe' id='a0'/><ACTION type='Probe' id='a1'/>"
                                  "<ACTION type='Probe' id='a2'/><ACTION type='Probe' id='a3'/>"
                                  "<ACTION type='DisplayMessageBox' id='box' title='Box' message='Sure?' "
                                  "result_param_id='result' button0_action_id='a0' button1_action_id='a1' "
                                  "button2_action_id='a2' button3_action_id='a3' " +
                                      attributes + "/>");
    }
    CProbeActionFactory probes;
    bool loaded = false;
};

TEST(MessageBoxAction, ShowsItsButtonsAndIconReportsTheChoiceThenRunsItsAction)
{
    WinUi::CManualClock clock;
    // Set before the first box opens, so that its time-out counts on this clock and passes only
    // when the test advances it.
    WinUi::SetLayerClock(&clock);
    const auto keys = [](std::vector<int> pressed)
    {
        // The keys are captured by copy because the returned function runs long after the call
        // that made it has ended.
        return [pressed](WinUi::HWND)
        {
            for (int key : pressed)
                PressKey(key);
        };
    };
    const auto close = [](WinUi::HWND box) { T::RequestClose(box); };
    // Waits one second short of the time-out (the box must still be open), then the last second.
    bool openAfterFourSeconds = false;
    // Presses no key: after 4000 + 1000 ms the box with timeout='5' has to close by itself, or the
    // action would not return.
    const auto timeOut = [&clock, &openAfterFourSeconds](WinUi::HWND box)
    {
        clock.Advance(4000);
        T::WaitUntilIdle(box, 2000);
        // The flag starts as false, so the check after the loop also fails if this driver never
        // got this far.
        openAfterFourSeconds = WinUi::IsWindow(box) != WinUi::FALSE;
        clock.Advance(1000);
    };
    struct SCase
    {
        const char* name;
        std::string attributes;
        std::function<void(WinUi::HWND)> drive;
        Lines buttons;
        WinUi::UINT icon;
        int result;
        Lines runs;
    };
    // The index counts from 0, so Tab and Return on three buttons give 1 and run a1. Without
    // button0 the box has a plain OK: the result is 0, but a0 does not run although it is wired. A
    // box closed without a matching close_button reports -1 and runs nothing.
    const SCase cases[] = {
        {"no button0: one OK", "", keys({WinUi::VK_RETURN}), {"OK"}, WinUi::MB_ICONINFORMATION, 0, {}},
        {"the second of three",
         "button0='Yes' button1='No' button2='Later' style='warning'",
         keys({WinUi::VK_TAB, WinUi::VK_RETURN}),
         {"Yes", "No", "Later"},
         WinUi::MB_ICONWARNING,
         1,
         {"a1@1"}},
        {"a gap ends the buttons",
         "button0='Only' button2='Skipped' style='error'",
         keys({WinUi::VK_RETURN}),
         {"Only"},
         WinUi::MB_ICONERROR,
         0,
         {"a0@0"}},
        {"time-out reports the close button",
         "button0='A' button1='B' timeout='5' close_button='button1'",
         timeOut,
         {"A", "B"},
         WinUi::MB_ICONINFORMATION,
         1,
         {"a1@1"}},
        {"closed without close_button", "button0='A' button1='B' style='none'", close, {"A", "B"}, 0, -1, {}},
        {"a close_button of another spelling",
         "button0='A' button1='B' close_button='Button1'",
         keys({WinUi::VK_ESCAPE}),
         {"A", "B"},
         WinUi::MB_ICONINFORMATION,
         -1,
         {}},
        {"style names are case-sensitive",
         "button0='A' button3='D' style='Warning'",
         keys({WinUi::VK_RETURN}),
         {"A"},
         WinUi::MB_ICONINFORMATION,
         0,
         {"a0@0"}},
        {"a line break in a label",
         "button0='Two&#10;lines'",
         keys({WinUi::VK_RETURN}),
         {"Two lines"},
         WinUi::MB_ICONINFORMATION,
         0,
         {"a0@0"}},
    };
    for (const SCase& c : cases)
    {
        // A new model for each case, so the result starts at 9 again and the list of runs is
        // empty.
        CBoxModel host(c.attributes);
        ASSERT_TRUE(host.loaded) << c.name;
        EXPECT_EQ(host.Problems(), Lines{}) << c.name;
        T::MessageBoxView view;
        ASSERT_TRUE(DriveWhile(
            "Box",
            [&](WinUi::HWND box)
            {
                // The box is read before it is driven, as driving it closes it.
                T::InspectMessageBox(box, view);
                c.drive(box);
            },
            [&] { host.Run("box"); }))
            << c.name;
        EXPECT_EQ(view.text, "Sure?") << c.name;
        EXPECT_EQ(view.buttons, c.buttons) << c.name;
        // Compared as a whole, so a stray style bit fails too; with style='none' only the topmost
        // bit is left.
        EXPECT_EQ(view.style, c.icon | WinUi::MB_TOPMOST) << c.name;
        EXPECT_EQ(host.Value("result"), c.result) << c.name;
        EXPECT_EQ(host.probes.runs, c.runs) << c.name;
    }
    EXPECT_TRUE(openAfterFourSeconds);
    WinUi::SetLayerClock(nullptr);
}

// "text" is a STRING, so it has the wrong type both as an action and as the result parameter,
// while "gone" does not exist at all. "ignored" does not exist either, but it belongs to button2,
// which is not shown, and so it is not reported.
TEST(MessageBoxAction, MissingObjectsOfShownButtonsAreReportedAndTheBoxStillShows)
{
    CDialogModelHost host;
    host.LoadUsing("box", "<STRING id='text'/>"
                          "<ACTION type='DisplayMessageBox' id='box' title='Box' button0='A' button1='B' "
                          "button0_action_id='gone' button1_action_id='text' button2_action_id='ignored' "
                          "result_param_id='text'/>");
    EXPECT_EQ(host.Problems(), (Lines{"0:gone: Unknown identifier (object does not exist).",
                                      "0:text: Unknown action identifier (wrong object type).",
                                      "0:text: Unknown writable parameter identifier (wrong object type).",
                                      "0:Fatal error: model parsing failed"}));
    EXPECT_TRUE(DriveWhile(
        "Box", [](WinUi::HWND) { PressKey(WinUi::VK_RETURN); }, [&] { host.Run("box"); }));
    // The box was answered, yet the index must not end up in an object of the wrong type.
    EXPECT_EQ(host.Text("text"), "");
}

} // namespace
