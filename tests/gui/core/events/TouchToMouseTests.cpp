// One finger as the mouse: taps, press-and-hold as the right button, drags, double
// taps, second fingers and cancels, with message times set by the test.

#include "gui/core/events/TouchToMouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvel;
using namespace Orvel::GUI;

namespace
{
using Log = std::vector<std::string>;

// A pointer message of a given finger, place and time.
class CTouch : public virtual IMultiTouchEvent
{
public:
    CTouch(std::uint16_t id, int x, int y, std::int32_t time)
        : m_native(nullptr, 0x246, id, 0, time), m_id(id), m_position{x, y}
    {
    }
    INativeEvent* GetNativeEvent() override { return &m_native; }
    Core::C2DPoint GetPosition() override { return m_position; }
    std::uint16_t GetTouchId() override { return m_id; }
    bool IsModifierDown(int modifier) override { return modifier == 1; }
    Core::C2DPoint GetScreenPosition() override { return {m_position.x + 100, m_position.y + 100}; }

private:
    CWin32NativeEvent m_native;
    std::uint16_t m_id;
    Core::C2DPoint m_position;
};

// Writes "<operation> x,y" and " L" / " R" for each button the event reports down: a
// press sent at once enters with no button, one held back until the release enters
// with its button.
class CRecorder : public CMouseTarget
{
public:
    CRecorder() : CMouseTarget(nullptr) {}
    void OnLeftButtonDown(const IMouseEvent& e) override { Add("down", e); }
    void OnLeftButtonUp(const IMouseEvent& e) override { Add("up", e); }
    void OnLeftClick(const IMouseEvent& e) override { Add("click", e); }
    void OnLeftDoubleClick(const IMouseEvent& e) override { Add("double", e); }
    void OnRightButtonDown(const IMouseEvent& e) override { Add("rdown", e); }
    void OnRightButtonUp(const IMouseEvent& e) override { Add("rup", e); }
    void OnRightClick(const IMouseEvent& e) override { Add("rclick", e); }
    void OnRightDoubleClick(const IMouseEvent& e) override { Add("rdouble", e); }
    void OnMouseEnter(const IMouseEvent& e) override { Add("enter", e); }
    void OnMouseMove(const IMouseEvent& e) override { Add("move", e); }
    void OnMouseLeave(const IEvent&) override { log.push_back("leave"); }
    bool OnMouseDrag(const IMouseEvent& e) override
    {
        Add("drag", e);
        return dragHandled;
    }

    Log log;
    bool dragHandled = true;

private:
    void Add(const char* what, const IMouseEvent& e)
    {
        auto& m = const_cast<IMouseEvent&>(e);
        std::string line = std::string(what) + " " + std::to_string(m.GetPosition().x) + "," +
                           std::to_string(m.GetPosition().y);
        if (m.IsButtonDown(0))
            line += " L";
        if (m.IsButtonDown(1))
            line += " R";
        log.push_back(line);
    }
};

struct SStep
{
    char kind; // 'd'own, 'm'ove, 'u'p
    std::uint16_t id;
    int x, y;
    std::int32_t time;
};

// Plays the steps on the target's translator; returns the answers of the moves.
std::vector<bool> Play(CRecorder& target, const std::vector<SStep>& steps)
{
    std::vector<bool> moveAnswers;
    CTouchToMouseTranslator& translator = target.GetTouchToMouseTranslator();
    for (const SStep& s : steps)
    {
        CTouch touch(s.id, s.x, s.y, s.time);
        if (s.kind == 'd')
            translator.OnTouchDown(touch);
        else if (s.kind == 'm')
            moveAnswers.push_back(translator.OnTouchMove(touch));
        else
            translator.OnTouchUp(touch);
    }
    return moveAnswers;
}
} // namespace

TEST(TouchToMouse, GesturesBecomeMouseCalls)
{
    struct SCase
    {
        const char* name;
        std::vector<SStep> steps;
        Log expected;
    };
    const SCase cases[] = {
        {"a quick tap presses at release",
         {{'d', 1, 10, 10, 1000}, {'u', 1, 12, 11, 1100}},
         {"enter 10,10 L", "down 10,10 L", "up 12,11", "click 12,11", "leave"}},
        {"jitter below the drag metrics sends no move",
         {{'d', 1, 10, 10, 1000}, {'m', 1, 13, 13, 1050}, {'u', 1, 13, 13, 1100}},
         {"enter 10,10 L", "down 10,10 L", "up 13,13", "click 13,13", "leave"}},
        {"a hold of exactly the hold time is a right click",
         {{'d', 1, 10, 10, 1000}, {'u', 1, 10, 10, 1500}},
         {"enter 10,10 R", "rdown 10,10 R", "rup 10,10", "rclick 10,10", "leave"}},
        {"one millisecond short of it is a left click",
         {{'d', 1, 10, 10, 1000}, {'u', 1, 10, 10, 1499}},
         {"enter 10,10 L", "down 10,10 L", "up 10,10", "click 10,10", "leave"}},
        {"a move past the metrics sends the press at the touch-down point",
         {{'d', 1, 10, 10, 1000}, {'m', 1, 14, 10, 1050}, {'u', 1, 20, 10, 1100}},
         {"enter 10,10", "down 10,10 L", "move 14,10 L", "drag 14,10 L", "up 20,10", "click 20,10", "leave"}},
        {"held and then moved drags with the right button",
         {{'d', 1, 10, 10, 1000}, {'m', 1, 10, 30, 1600}, {'m', 1, 11, 31, 1650}, {'u', 1, 11, 31, 1700}},
         {"enter 10,10", "rdown 10,10 R", "move 10,30 R", "drag 10,30 R", "move 11,31 R", "drag 11,31 R",
          "rup 11,31", "rclick 11,31", "leave"}},
        {"a double tap gives a double click and no click",
         {{'d', 1, 10, 10, 1000}, {'u', 1, 10, 10, 1050}, {'d', 1, 13, 12, 1400}, {'u', 1, 13, 12, 1450}},
         {"enter 10,10 L", "down 10,10 L", "up 10,10", "click 10,10", "leave", "enter 13,12",
          "double 13,12 L", "up 13,12", "leave"}},
        {"after a double tap a move drags with the left button",
         {{'d', 1, 10, 10, 1000},
          {'u', 1, 10, 10, 1050},
          {'d', 1, 10, 10, 1100},
          {'m', 1, 30, 10, 1150},
          {'u', 1, 30, 10, 1200}},
         {"enter 10,10 L", "down 10,10 L", "up 10,10", "click 10,10", "leave", "enter 10,10",
          "double 10,10 L", "move 30,10 L", "drag 30,10 L", "up 30,10", "leave"}},
        {"a second tap too late or too far is a new tap",
         {{'d', 1, 10, 10, 1000},
          {'u', 1, 10, 10, 1050},
          {'d', 1, 10, 10, 1501},
          {'u', 1, 10, 10, 1550},
          {'d', 1, 15, 10, 1600},
          {'u', 1, 15, 10, 1650}},
         {"enter 10,10 L", "down 10,10 L", "up 10,10", "click 10,10", "leave", "enter 10,10 L",
          "down 10,10 L", "up 10,10", "click 10,10", "leave", "enter 15,10 L", "down 15,10 L", "up 15,10",
          "click 15,10", "leave"}},
        {"a second finger is ignored throughout",
         {{'d', 1, 10, 10, 1000},
          {'d', 2, 50, 50, 1010},
          {'m', 2, 90, 90, 1020},
          {'u', 2, 90, 90, 1030},
          {'u', 1, 10, 10, 1100}},
         {"enter 10,10 L", "down 10,10 L", "up 10,10", "click 10,10", "leave"}},
    };
    for (const SCase& c : cases)
    {
        CRecorder target;
        Play(target, c.steps);
        EXPECT_EQ(target.log, c.expected) << c.name;
    }
}

TEST(TouchToMouse, WithoutHoldTheButtonGoesDownAtOnce)
{
    for (const bool bySettings : {false, true})
    {
        CRecorder target;
        if (bySettings)
            SetTouchSettings({std::nullopt, 0u});
        else
            target.SetTouchHoldEnabled(false);
        CTouchToMouseTranslator& translator = target.GetTouchToMouseTranslator();
        CTouch down(1, 10, 10, 1000);
        translator.OnTouchDown(down);
        EXPECT_EQ(target.log, (Log{"enter 10,10", "down 10,10 L"})) << bySettings;
        CTouch move(1, 11, 10, 1600); // no hold, so even small moves and long holds count
        translator.OnTouchMove(move);
        CTouch up(1, 11, 10, 1700);
        translator.OnTouchUp(up);
        EXPECT_EQ(target.log, (Log{"enter 10,10", "down 10,10 L", "move 11,10 L", "drag 11,10 L", "up 11,10",
                                   "click 11,10", "leave"}))
            << bySettings;
        SetTouchSettings({});
    }
}

TEST(TouchToMouse, MoveAnswersWhatTheDragAnswers)
{
    CRecorder mouse;
    mouse.dragHandled = false;
    const std::vector<bool> moveAnswers = Play(
        mouse,
        {{'d', 1, 10, 10, 1000}, {'m', 1, 11, 10, 1010}, {'m', 1, 40, 10, 1020}, {'m', 2, 50, 10, 1030}});
    EXPECT_EQ(moveAnswers, (std::vector<bool>{true, false, true}))
        << "jitter and other fingers count as used; a real move gives the drag's answer";
}

TEST(TouchToMouse, CancelLeavesAndForgetsTheTouch)
{
    CRecorder mouse;
    Play(mouse, {{'d', 1, 10, 10, 1000}, {'m', 1, 40, 10, 1020}});
    CTouch cancel(1, 40, 10, 1030);
    mouse.GetTouchToMouseTranslator().OnTouchCancel(cancel);
    Play(mouse, {{'u', 1, 40, 10, 1040}, {'d', 2, 70, 70, 2000}, {'u', 2, 70, 70, 2010}});
    EXPECT_EQ(mouse.log, (Log{"enter 10,10", "down 10,10 L", "move 40,10 L", "drag 40,10 L", "leave",
                              "enter 70,70 L", "down 70,70 L", "up 70,70", "click 70,70", "leave"}))
        << "the release after the cancel is dropped and a new finger is taken";
}

TEST(TouchHoldTime, FollowsTheStoredSetting)
{
    const struct
    {
        std::optional<std::uint32_t> setting;
        int expected;
    } cases[] = {{std::nullopt, 500}, {40u, 520}, {101u, 500}, {0u, 200}, {100u, 1000}, {0xFFFFFFFFu, 500}};
    for (const auto& c : cases)
    {
        SetTouchSettings({c.setting, std::nullopt});
        EXPECT_EQ(GetTouchHoldTime(), c.expected) << (c.setting ? static_cast<long long>(*c.setting) : -1);
    }
    SetTouchSettings({});
}

TEST(TouchHoldTime, ASettingOf40MakesHoldsOf520)
{
    SetTouchSettings({40u, std::nullopt});
    for (const auto& [held, right] : {std::pair{519, false}, std::pair{520, true}})
    {
        CRecorder target;
        CTouch down(1, 0, 0, 0), up(1, 0, 0, held);
        target.GetTouchToMouseTranslator().OnTouchDown(down);
        target.GetTouchToMouseTranslator().OnTouchUp(up);
        EXPECT_EQ(target.log.at(1), right ? "rdown 0,0 R" : "down 0,0 L") << held;
    }
    SetTouchSettings({});
}

TEST(MultiTouchToMouseEvent, ReportsOffsetButtonsAndTheSourceModifiers)
{
    CTouch touch(3, 15, 25, 7);
    CMultiTouchToMouseEvent mouse(touch);
    mouse.SetOffset({-10, -20});
    mouse.SetButtons(true, true);
    EXPECT_EQ(mouse.GetPosition(), (Core::C2DPoint{5, 5}));
    EXPECT_TRUE(mouse.IsButtonDown(0));
    EXPECT_TRUE(mouse.IsButtonDown(1));
    EXPECT_FALSE(mouse.IsButtonDown(2)) << "only the left and right buttons can be down";
    EXPECT_TRUE(mouse.IsModifierDown(1));
    EXPECT_FALSE(mouse.IsModifierDown(2));
    EXPECT_EQ(mouse.GetNativeEvent()->GetTime(), 7);
    mouse.SetButtons(false, false);
    EXPECT_FALSE(mouse.IsAnyButtonDown());
}
