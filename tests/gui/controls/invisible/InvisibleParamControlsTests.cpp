// The invisible controls on the memory backend with real input routed through a light
// widget host: drags, wheel bursts on the layer's manual clock, keys and clicks on
// areas that draw nothing, each counted as gestures on a real parameter; and a skin
// rebuilt under a held control, which must leave nothing captured.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/invisible/InvisibleParamControls.h"
#include "gui/win32/messages/NativeEvents.h"

#include "datamodel/capture/links/Action.h"
#include "tests/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CGUIInvisibleActionButton;
using Orvel::DataModel::GUIWidgets::CGUIInvisibleParamButton;
using Orvel::DataModel::GUIWidgets::CGUIInvisibleParamKnob;
using Orvel::DataModel::GUIWidgets::CGUIInvisibleParamLinearSlider;
using Orvel::DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch;
using Orvel::DataModel::Objects::CAction;

// Drives invisible knobs, sliders, buttons and switches with simulated input and checks the value
// and the gestures that reach a real parameter or action. Make builds one control at a time, binds
// it, sizes it and places it in the host; Remove takes it out of the tree and destroys it, even in
// the middle of a press. Tests then move the pointer in coordinates that start at the control's
// own corner, so x = 50 on a slider 200 wide is a quarter. Timed behaviour advances only when a
// test moves the manual clock. A gesture is one capture of the parameter with its matching
// release.
class InvisibleControlsTest : public CParamControlHostTest
{
public:
    // The control has to leave the tree while the host built by the base fixture is still there.
    void TearDown() override
    {
        Remove();
        CParamControlHostTest::TearDown();
    }
    void Remove()
    {
        // Nothing is held before the first Make or after an explicit Remove, so calling this again
        // does no harm. The root lets go of the control before it is destroyed and so never keeps
        // a dangling child.
        if (control)
            root.RemoveChild(control.get());
        control.reset();
    }
    // A fresh control of the size at (10, 10) of the host, bound by `bind`.
    template <class T, class... Args>
    T& Make(Orvel::Core::C2DSize size, const std::function<void(T&)>& bind, Args&&... args)
    {
        // The previous control goes first, so two controls are never bound to the parameter at
        // once. References returned by an earlier call are dead from here on.
        Remove();
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *made;
        // Binding comes before sizing, so a size-dependent setting made in `bind` can be
        // overridden by SetSize, which the slider test relies on.
        bind(result);
        made->SetSize(size);
        // Moving the pointer hands over ownership without moving the object, so `result` stays
        // valid.
        control = std::move(made);
        Place(result);
        return result;
    }
    CGUIInvisibleParamKnob& MakeKnob()
    {
        return Make<CGUIInvisibleParamKnob>(
            {40, 40}, [this](CGUIInvisibleParamKnob& knob) { knob.GetParamControl().Bind(&param); },
            &window.GetTimerProvider());
    }

    // Owns the control under test, while the root only refers to it. Kept as the base type so that
    // one member serves every kind of control.
    std::unique_ptr<ILightWidget> control;
};

TEST_F(InvisibleControlsTest, AnInvisibleControlDrawsNothingButTakesTheMouseOverItsArea)
{
    CGUIInvisibleParamKnob& knob = MakeKnob();
    Orvel::Graphics::Testing::SCairoImage image(40, 40);
    knob.GetWidgetGraphics()->Draw(*image.surface);
    EXPECT_EQ(image.Pixel(20, 20), 0u);
    EXPECT_TRUE(knob.GetWidgetGraphics()->HasAlpha());
    // The area is half open: in a 40-pixel control 39 is the last coordinate inside and 40 is
    // already outside.
    EXPECT_TRUE(knob.HitTest({39, 39}));
    EXPECT_FALSE(knob.HitTest({40, 20}));
    MoveTo(20, 20);
    Press();
    EXPECT_TRUE(knob.GetState().IsPushed());
    Release();
    EXPECT_FALSE(knob.GetState().IsPushed());
}

TEST_F(InvisibleControlsTest, KnobDragsMoveByTheDistanceFromThePressOverThePixelRange)
{
    struct Case
    {
        const char* what;
        bool shift;
        std::vector<int> path; // y of each move after the press at y = 35
        std::vector<double> values;
    };
    // The full range is 60 pixels, so 30 pixels up add 0.5 to the starting 0.2. With Shift the
    // same path adds a tenth of that, 0.05. Every value is worked out from the press and not from
    // the last move: after the pointer went down to 200, y = 30 is 5 pixels above the press and
    // gives 0.2 + 5 / 60 = 0.2833.
    const Case cases[] = {
        {"30 px up", false, {5}, {0.7}},
        {"30 px up, Shift held", true, {5}, {0.25}},
        // The top of the range lies 48 px above the press (y = -13): beyond it the
        // value stays, and it falls again only once the pointer is back below it.
        {"100 px past the top, then back",
         false,
         {-65, -35, -13, -12, -5},
         {1.0, 1.0, 1.0, 0.9833333333, 0.8666666667}},
        {"down past the bottom", false, {200, 30}, {0.0, 0.2833333333}},
    };
    SGestureRecorder gestures(param);
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        MakeKnob();
        // Cleared after the parameter was set directly and the old knob removed, so the counts
        // cover this case's drag alone.
        gestures.Clear();
        if (c.shift)
            Key(VK_SHIFT, true);
        MoveTo(20, 35);
        Press();
        for (std::size_t i = 0; i < c.path.size(); ++i)
        {
            MoveTo(20, c.path[i]);
            EXPECT_NEAR(param.GetValue(), c.values[i], 1e-9) << c.what << ", move " << i;
        }
        Release();
        // Shift must not stay down, or the next case would drag finely too.
        if (c.shift)
            Key(VK_SHIFT, false);
        EXPECT_EQ(gestures.captures, 1) << c.what;
        EXPECT_EQ(gestures.releases, 1) << c.what;
        EXPECT_EQ(gestures.changesOutside, 0) << c.what;
    }

    // Shift pressed halfway keeps the value and goes on finely from there; a horizontal
    // knob with a range of 0 ignores drags.
    param.SetValue(0.2);
    MakeKnob();
    MoveTo(20, 35);
    Press();
    MoveTo(20, 20);
    // 15 pixels at the normal rate: 0.2 + 15 / 60 = 0.45.
    EXPECT_NEAR(param.GetValue(), 0.45, 1e-9);
    Key(VK_SHIFT, true);
    // A move to the same place after the key change shows that the pixels already travelled are
    // not counted again at the fine rate, which would make the value jump.
    MoveTo(20, 20);
    EXPECT_NEAR(param.GetValue(), 0.45, 1e-9);
    MoveTo(20, -10);
    // 30 fine pixels from the point where Shift went down add 0.05. Measured from the press, the
    // result would differ.
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9);
    Key(VK_SHIFT, false);
    Release();
    CGUIInvisibleParamKnob& flat = MakeKnob();
    flat.SetHorizontal(true);
    // A range of 0 cannot be divided by, so neither the 30-pixel drag below nor the wheel notch
    // after it may change the value.
    flat.SetPixelRange(0);
    MoveTo(5, 20);
    Press();
    MoveTo(35, 5);
    Release();
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9);
    Wheel(1);
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9);
}

TEST_F(InvisibleControlsTest, KnobWheelAndKeysStepOnePositionOfAFivePositionParameter)
{
    struct Case
    {
        const char* what;
        std::vector<int> keys; // virtual keys pressed and released in turn; 0 a wheel notch
        double value;          // from 0
    };
    // Five positions lie 1 / (5 - 1) = 0.25 apart, so a notch or an arrow key moves by that much.
    // Page Up reaches the top from 0 and from 0.25 alike, without going past 1.
    const Case cases[] = {
        {"a notch", {0}, 0.25},       {"two notches", {0, 0}, 0.5},
        {"Up", {VK_UP}, 0.25},        {"Up, Up", {VK_UP, VK_UP}, 0.5},
        {"Page Up", {VK_PRIOR}, 1.0}, {"Up, Page Up", {VK_UP, VK_PRIOR}, 1.0},
    };
    for (const Case& c : cases)
    {
        param.SetValue(0.0);
        MakeKnob().GetParamControl().SetPositionsCount(5);
        // The wheel needs the pointer over the knob and the keys need the focus, so both are set
        // up whichever input the case uses.
        MoveTo(20, 20);
        control->SetFocus(true);
        for (int key : c.keys)
        {
            if (key == 0)
            {
                Wheel(1);
                continue;
            }
            Key(key, true);
            Key(key, false);
        }
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9) << c.what;
    }
}

TEST_F(InvisibleControlsTest, KnobResetsAreOneGestureEach)
{
    struct Case
    {
        const char* what;
        int resetKey; // the reset modifier: kModifierAlt or kModifierControl
        int held;     // virtual key held during the press; 0 none
        int button;
        double value; // after pressing at y = 35 and moving to y = 5
    };
    // A reset gives 0.5 at the press, and the move that follows must not drag from there, which
    // would end at 1.0. When the held key is not the reset key the press is an ordinary drag: 0.2
    // + 30 / 60 = 0.7.
    const Case cases[] = {
        {"Alt+click", kModifierAlt, VK_MENU, 0, 0.5},
        {"Alt+click with the Control reset key drags", kModifierControl, VK_MENU, 0, 0.7},
        {"Ctrl+click with the Control reset key", kModifierControl, VK_CONTROL, 0, 0.5},
        {"Ctrl+click with the Alt reset key drags", kModifierAlt, VK_CONTROL, 0, 0.7},
        {"right click", kModifierAlt, 0, 1, 0.5},
    };
    SGestureRecorder gestures(param);
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        MakeKnob().GetMouseControl().SetResetModifierKey(c.resetKey);
        MoveTo(20, 35);
        gestures.Clear();
        if (c.held != 0)
            Key(c.held, true);
        Press(c.button);
        MoveTo(20, 5);
        Release(c.button);
        if (c.held != 0)
            Key(c.held, false);
        // Time passes before the counting, so a gesture end or a second release left to a timer
        // would show up in the totals.
        clock.Advance(1000);
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9) << c.what;
        EXPECT_EQ(gestures.captures, 1) << c.what;
        EXPECT_EQ(gestures.releases, 1) << c.what;
    }
}

TEST_F(InvisibleControlsTest, KnobFineEditDialogOpensOnDoubleClickAndEUnlessSwitchedOff)
{
    for (bool enabled : {true, false})
    {
        for (bool byKey : {false, true})
        {
            CGUIInvisibleParamKnob& knob = MakeKnob();
            knob.SetFineEditDialogEnabled(enabled);
            MoveTo(20, 20);
            if (byKey)
                Testing::TypeText("e");
            else
            {
                Press();
                Release();
                // The second press comes 50 ms after the first click, close enough on the manual
                // clock to make a double click.
                clock.Advance(50);
                Press();
                Release();
            }
            Pump();
            clock.Advance(2000);
            // The mouse and keyboard parts each keep their own dialog pointer, so the part that
            // received the input is the one to ask.
            const bool opened = (byKey ? knob.GetKeyboardControl().GetFineEditDialog()
                                       : knob.GetMouseControl().GetFineEditDialog()) != nullptr;
            EXPECT_EQ(opened, enabled) << enabled << byKey;
            // Looking for the real window by its title also shows that the pointer above stands
            // for a dialog on screen, and that none appears when the option is off.
            EXPECT_EQ(Testing::FindWindowByTitle("Drive") != nullptr, enabled) << enabled << byKey;
            Remove(); // closes its dialog and the gesture it held
            Pump();
            EXPECT_FALSE(param.IsCaptured()) << enabled << byKey;
            EXPECT_EQ(Testing::FindWindowByTitle("Drive"), nullptr) << enabled << byKey;
        }
    }
}

TEST_F(InvisibleControlsTest, KnobWheelNotchesWithinTheEndDelayAreOneGesture)
{
    struct Case
    {
        int delay;
        int gestures;
    };
    SGestureRecorder gestures(param);
    // The notches come at 0, 90 and 180 ms, so a delay of 200 keeps one gesture open across all
    // three, while a delay of 0 ends the gesture after each notch.
    for (const Case& c : {Case{200, 1}, Case{0, 3}})
    {
        param.SetValue(0.0);
        MakeKnob().GetMouseControl().wheelEndDelay = c.delay;
        MoveTo(20, 20);
        gestures.Clear();
        for (int i = 0; i < 3; ++i)
        {
            Wheel(1);
            clock.Advance(90);
            Pump();
        }
        // With the 90 ms after the last notch this makes 290 ms of quiet, longer than the longest
        // delay, so the gesture must be over.
        clock.Advance(200);
        Pump();
        EXPECT_FALSE(param.IsCaptured()) << c.delay;
        EXPECT_EQ(gestures.captures, c.gestures) << c.delay;
        EXPECT_EQ(gestures.releases, c.gestures) << c.delay;
        // The way the notches are grouped does not affect the value: each adds 1 / 60, and three
        // make 0.05.
        EXPECT_NEAR(param.GetValue(), 0.05, 1e-9) << c.delay;
    }
}

TEST_F(InvisibleControlsTest, SliderJumpsToThePressAndFollowsThePointerOneToOne)
{
    struct Case
    {
        const char* what;
        bool horizontal;
        Orvel::Core::C2DSize size;
        int pressX, pressY, toX, toY;
        double atPress, atEnd;
    };
    // The value is the pointer's share of the length: 50 / 200 = 0.25 and 70 / 200 = 0.35.
    // Vertical sliders count from the bottom, so y = 75 of 100 is 0.25. On 400 pixels the same
    // 20-pixel move adds only 0.05.
    const Case cases[] = {
        {"horizontal, 200 wide", true, {200, 20}, 50, 10, 70, 10, 0.25, 0.35},
        {"vertical, 100 high", false, {20, 100}, 10, 75, 10, 65, 0.25, 0.35},
        {"horizontal, resized to 400", true, {400, 20}, 100, 10, 120, 10, 0.25, 0.3},
    };
    SGestureRecorder gestures(param);
    for (const Case& c : cases)
    {
        // Starting far from the pressed spot shows that the press itself sets the value instead of
        // starting a relative drag.
        param.SetValue(0.9);
        Make<CGUIInvisibleParamLinearSlider>(
            c.size,
            [&](CGUIInvisibleParamLinearSlider& slider)
            {
                slider.GetParamControl().Bind(&param);
                slider.SetHorizontal(c.horizontal);
                slider.SetPixelRange(60); // the size that follows wins
            },
            &window.GetTimerProvider());
        gestures.Clear();
        MoveTo(c.pressX, c.pressY);
        Press();
        EXPECT_NEAR(param.GetValue(), c.atPress, 1e-9) << c.what;
        MoveTo(c.toX, c.toY);
        EXPECT_NEAR(param.GetValue(), c.atEnd, 1e-9) << c.what;
        Release();
        EXPECT_EQ(gestures.captures, 1) << c.what;
        EXPECT_EQ(gestures.releases, 1) << c.what;
        EXPECT_EQ(gestures.changesOutside, 0) << c.what;
    }
}

TEST_F(InvisibleControlsTest, ButtonClicksStepOverItAndNeverOutside)
{
    struct Case
    {
        const char* what;
        int positions; // 0 leaves the continuous parameter's
        bool loop;
        std::vector<double> values;
    };
    // Three positions are 0.5 apart. A click at the top goes back to 0 with the loop and stays at
    // 1.0 without it, and a continuous parameter switches between its two ends.
    const Case cases[] = {
        {"three positions, loop", 3, true, {0.5, 1.0, 0.0}},
        {"three positions, no loop", 3, false, {0.5, 1.0, 1.0}},
        {"continuous", 0, true, {1.0, 0.0, 1.0}},
    };
    SGestureRecorder gestures(param);
    for (const Case& c : cases)
    {
        param.SetValue(0.0);
        CGUIInvisibleParamButton& button =
            Make<CGUIInvisibleParamButton>({20, 20},
                                           [&](CGUIInvisibleParamButton& b)
                                           {
                                               b.GetParamControl().Bind(&param);
                                               if (c.positions > 0)
                                                   b.GetParamControl().SetPositionsCount(c.positions);
                                               b.SetLoop(c.loop);
                                           });
        EXPECT_EQ(button.GetLoop(), c.loop);
        MoveTo(10, 10);
        gestures.Clear();
        std::vector<double> values;
        for (std::size_t i = 0; i < c.values.size(); ++i)
        {
            Click();
            values.push_back(param.GetValue());
        }
        EXPECT_EQ(values, c.values) << c.what;
        // Each click is a gesture of its own, including one at the top without the loop that
        // changes nothing.
        EXPECT_EQ(gestures.captures, int(c.values.size())) << c.what;
        EXPECT_EQ(gestures.releases, int(c.values.size())) << c.what;
    }

    // Released outside: no step, and the gesture still ends.
    param.SetValue(0.0);
    // The last case's button is still in place with the pointer over it, so the press lands on it;
    // x = 60 is well outside its 20 pixels.
    Press();
    MoveTo(60, 10);
    Release();
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_FALSE(param.IsCaptured());
}

TEST_F(InvisibleControlsTest, ToggleSwitchHoldsTheTopOnlyWhileHeldOverIt)
{
    param.SetValue(0.0);
    CGUIInvisibleParamToggleSwitch& toggle = Make<CGUIInvisibleParamToggleSwitch>(
        {20, 20}, [this](CGUIInvisibleParamToggleSwitch& t) { t.GetParamControl().Bind(&param); });
    // The switch has two positions of its own, though the test binds the parameter without setting
    // a count.
    EXPECT_EQ(toggle.GetParamControl().GetPositionsCount(), 2.0);
    SGestureRecorder gestures(param);
    MoveTo(10, 10);
    Press();
    EXPECT_EQ(param.GetValue(), 1.0);
    EXPECT_TRUE(toggle.GetState().IsPushed());
    MoveTo(60, 10);
    EXPECT_EQ(param.GetValue(), 0.0) << "left while held";
    // Leaving the switch ends the gesture even though the button is still down, and coming back
    // starts another. That is why two captures and two releases are expected for a single press.
    EXPECT_FALSE(param.IsCaptured());
    MoveTo(10, 10);
    EXPECT_EQ(param.GetValue(), 1.0) << "back while held";
    Release();
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(gestures.captures, 2);
    EXPECT_EQ(gestures.releases, 2);
}

TEST_F(InvisibleControlsTest, ActionButtonRunsOnPressWhenAskedElseOnAReleaseOverIt)
{
    int runs = 0;
    Orvel::Tests::CCountingCommand command([&] { ++runs; });
    CAction action(&command);
    struct Case
    {
        const char* what;
        bool onPress;
        int releaseX;
        int afterPress, afterRelease;
    };
    // The counts add up within a case, so 1 and 1 for "on press" means that the release does not
    // run the action a second time.
    const Case cases[] = {
        {"on release", false, 10, 0, 1},
        {"on release, let go outside", false, 60, 0, 0},
        {"on press", true, 10, 1, 1},
        {"on press, let go outside", true, 60, 1, 1},
    };
    for (const Case& c : cases)
    {
        CGUIInvisibleActionButton& button =
            Make<CGUIInvisibleActionButton>({20, 20},
                                            [&](CGUIInvisibleActionButton& b)
                                            {
                                                b.SetExecuteOnMouseDown(c.onPress);
                                                // Checked inside the binding step, because this is
                                                // the only moment when the button exists without an
                                                // action.
                                                EXPECT_FALSE(b.IsEnabled()) << "unbound";
                                                b.GetActionControl().Connect(action);
                                            });
        EXPECT_TRUE(button.IsEnabled());
        runs = 0;
        MoveTo(10, 10);
        Press();
        EXPECT_EQ(runs, c.afterPress) << c.what;
        MoveTo(c.releaseX, 10);
        Release();
        EXPECT_EQ(runs, c.afterRelease) << c.what;
        clock.Advance(1000);
    }
    // `control` is still the button of the last case, and it must follow the action's enabled
    // state after it was connected, not only at that moment.
    action.SetEnabled(false);
    EXPECT_FALSE(control->IsEnabled());
    Remove(); // before the action
}

TEST_F(InvisibleControlsTest, AControlDestroyedWhileHeldLeavesNothingCaptured)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
        double value; // after the rebuild
    };
    // The values show what destruction leaves behind. The knob and the slider keep what was
    // dragged, 0.2 + 30 / 60 = 0.7 and (40 - 5) / 40 = 0.875. The button has not stepped yet and
    // stays at 0.2, while the switch falls back to 0 and not to the 0.2 it started from.
    const Case cases[] = {
        {"knob mid-drag", [this] { MakeKnob(); }, 0.7},
        {"slider mid-drag",
         [this]
         {
             Make<CGUIInvisibleParamLinearSlider>(
                 {40, 40}, [this](CGUIInvisibleParamLinearSlider& s) { s.GetParamControl().Bind(&param); },
                 &window.GetTimerProvider());
         },
         0.875},
        {"held button",
         [this]
         {
             Make<CGUIInvisibleParamButton>({40, 40}, [this](CGUIInvisibleParamButton& b)
                                            { b.GetParamControl().Bind(&param); });
         },
         0.2},
        {"held switch",
         [this]
         {
             Make<CGUIInvisibleParamToggleSwitch>({40, 40}, [this](CGUIInvisibleParamToggleSwitch& t)
                                                  { t.GetParamControl().Bind(&param); });
         },
         0.0},
    };
    SGestureRecorder gestures(param);
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        c.make();
        gestures.Clear();
        MoveTo(20, 35);
        Press();
        MoveTo(20, 5);
        EXPECT_TRUE(param.IsCaptured()) << c.what;
        // The destructor has to end the gesture, because no release event can reach the control
        // any more.
        Remove(); // the skin is rebuilt under the held button
        EXPECT_FALSE(param.IsCaptured()) << c.what;
        EXPECT_EQ(gestures.captures, 1) << c.what;
        EXPECT_EQ(gestures.releases, 1) << c.what;
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9) << c.what;
        // The real button goes up only now. It must not reach the destroyed control or end the
        // gesture a second time.
        Release();
        MoveTo(20, 20);
        EXPECT_EQ(gestures.releases, 1) << c.what;
    }

    // An action button held while rebuilt ends its press without running.
    int runs = 0;
    Orvel::Tests::CCountingCommand command([&] { ++runs; });
    CAction action(&command);
    // Declared outside the block so the counts can be read after the listeners are gone.
    int captures = 0, releases = 0;
    {
        auto& button = Make<CGUIInvisibleActionButton>({40, 40}, [&](CGUIInvisibleActionButton& b)
                                                       { b.GetActionControl().Connect(action); });
        Orvel::Tests::CCountingCommand onCapture([&] { ++captures; });
        Orvel::Tests::CCountingCommand onRelease([&] { ++releases; });
        button.GetActionControl().GetCaptureEvent().Connect(&onCapture);
        button.GetActionControl().GetReleaseEvent().Connect(&onRelease);
        MoveTo(20, 20);
        Press();
        EXPECT_EQ(captures, 1);
        // Destroying the button raises its release event, so this has to happen inside the block,
        // while both listeners are alive.
        Remove();
        Release();
    }
    EXPECT_EQ(releases, 1);
    // By default the button runs its action on a release over it, which never came, so the press
    // ends with no run.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(action.IsRunning());
}

} // namespace
