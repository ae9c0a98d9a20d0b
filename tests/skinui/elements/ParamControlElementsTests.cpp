// The parameter controls of a skin on the memory backend with real input on the
// layer's manual clock: the viewer attributes of one or three axes and of curve
// viewers, the value and capturing objects of a control, the input attributes of
// the knob (wheel gestures, reset modifier, reversed wheel, fine-edit dialog, pixel
// range), the strip and slider geometry, the button's objects and bindings and the
// pad's axes, each built from a skin with images drawn by cairo.

#include "tests/skinui/elements/ParamControlElementsFixture.h"

#include <gtest/gtest.h>

namespace Orvel::AppEngine::ParamControlElementsTesting
{
namespace
{

// The step is left empty here, so V applies its attributes to x alone.
TEST_F(CParamControlElementsTest, ViewerOptionsFromAttributes)
{
    Obj::CParamInfo info(2, 1.0, 100.0, 50.0, "Info");
    // x belongs to the fixture and outlives this local description, so the pointer is taken back
    // at the end of the test.
    x.SetParamInfo(&info);
    // Each case checks what its attribute sets.
    enum EWhat
    {
        kCount,
        kCurve,
        kScale
    };
    // "expected" is a number for the count cases and a yes or no for the other two, where it is
    // compared with the outcome of a condition.
    struct SCase
    {
        const char* attributes;
        EWhat what;
        int expected; // the default count; 1 for a linear curve or a log scale
    };
    // A negative count ends as 0. The curve name is matched by case: 'Log' is not recognised and
    // leaves the curve linear, hence 1, while 'log' makes it logarithmic, hence 0.
    const SCase cases[] = {
        {"positions_count='-5'", kCount, 0}, {"positions_count='7'", kCount, 7},
        {"response_curve='Log'", kCurve, 1}, {"response_curve='log'", kCurve, 0},
        {"scale='log'", kScale, 1},          {"scale='linear'", kScale, 0},
    };
    for (const SCase& c : cases)
    {
        // Back to -1 before each case, so a count left by the previous one cannot satisfy the
        // check.
        x.SetDefaultPositionsCount(-1);
        x.SetPositionsCount(-1);
        ASSERT_TRUE(Load(std::string("<V ") + c.attributes + "/>")) << c.attributes;
        if (c.what == kCount)
        {
            EXPECT_EQ(x.GetDefaultPositionsCount(), c.expected) << c.attributes;
        }
        // The linear curve puts the middle value of a linear range at the middle.
        if (c.what == kCurve)
        {
            // In the range 1 to 100 the middle is (1 + 100) / 2 = 50.5, and a linear curve gives
            // (50.5 - 1) / 99 = 0.5. The tolerance absorbs rounding.
            EXPECT_EQ(std::abs(x.ValueToPosition(50.5, true) - 0.5) < 1e-9, c.expected == 1) << c.attributes;
        }
        if (c.what == kScale)
        {
            EXPECT_EQ(x.IsLogScale(), c.expected == 1) << c.attributes;
        }
    }
    // Absent, the control's own count stays.
    x.SetDefaultPositionsCount(12);
    ASSERT_TRUE(Load("<V/>"));
    EXPECT_EQ(x.GetDefaultPositionsCount(), 12);
    // Detaches x before "info" goes out of scope.
    x.SetParamInfo(nullptr);
}

TEST_F(CParamControlElementsTest, AxesZoomAndTheirObjects)
{
    viewerStep = "xyz";
    // The references come before V, so they are known when V decides which zoom objects to
    // publish. x_zoom sets the zoom itself; y_max_zoom only changes the upper limit and leaves y
    // at 1.
    ASSERT_TRUE(Load("<P ref='pad.x_zoom'/><P ref='pad.y_zoom'/><V id='pad' x_zoom='2' y_max_zoom='4'/>"));
    EXPECT_DOUBLE_EQ(x.GetZoom(), 2.0);
    EXPECT_DOUBLE_EQ(y.GetZoom(), 1.0);
    auto* xZoom = ObjectAs<Obj::ICaptureParam>("pad.x_zoom");
    auto* yZoom = ObjectAs<Obj::ICaptureParam>("pad.y_zoom");
    ASSERT_NE(xZoom, nullptr);
    ASSERT_NE(yZoom, nullptr);
    EXPECT_DOUBLE_EQ(xZoom->GetInfo().GetMin(), 1.0);
    // x has no x_max_zoom, so this is the default limit, whereas the limit of 4 for y comes from
    // the skin.
    EXPECT_DOUBLE_EQ(xZoom->GetInfo().GetMax(), 10.0);
    EXPECT_DOUBLE_EQ(yZoom->GetInfo().GetMax(), 4.0);
    EXPECT_DOUBLE_EQ(xZoom->GetValue(), 2.0);
    // 3 lies within the limit of 4 and reaches the viewer through the object.
    yZoom->SetValue(3.0);
    EXPECT_DOUBLE_EQ(y.GetZoom(), 3.0);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("pad.z_zoom"), nullptr) << "not referenced";

    // The meter's value is read-only and follows the meter.
    viewerStep = "meter";
    // The same V element now acts on the meter, because the step is read at build time.
    ASSERT_TRUE(Load("<P ref='m.value'/><P ref='m.zoom'/><V id='m' zoom='3'/>"));
    EXPECT_DOUBLE_EQ(meter.GetZoom(), 3.0);
    EXPECT_NE(ObjectAs<Obj::ICaptureParam>("m.zoom"), nullptr);
    auto* meterValue = ObjectAs<Obj::IConstCaptureParam>("m.value");
    ASSERT_NE(meterValue, nullptr);
    // The const interface was found just above, so null here means that the object exists but
    // cannot be written.
    EXPECT_EQ(ObjectAs<Obj::ICaptureParam>("m.value"), nullptr) << "read-only";
    EXPECT_EQ(meterValue->GetInfo().GetType(), 2);
    EXPECT_DOUBLE_EQ(meterValue->GetValue(), meter.GetPosition());

    viewerStep = "curve";
    // One load covers both an attribute of the whole viewer and, with the x_ prefix, one of its x
    // axis.
    ASSERT_TRUE(Load("<P ref='c.orientation'/><V id='c' orientation='vertical' x_offset='0.5'/>"));
    EXPECT_TRUE(curve.IsVertical());
    EXPECT_DOUBLE_EQ(curve.GetXConfig().GetOffset(), 0.5);
    auto* orientation = ObjectAs<Obj::ICaptureParam>("c.orientation");
    ASSERT_NE(orientation, nullptr);
    // Vertical reads as 1 and horizontal as 0; writing 0 turns the viewer back.
    EXPECT_DOUBLE_EQ(orientation->GetValue(), 1.0);
    orientation->SetValue(0.0);
    EXPECT_FALSE(curve.IsVertical());
}

// Follows the knob's two published objects: "value", a writable view of the parameter scaled to 0
// to 1, and "capturing", a read-only flag that is up during a gesture.
TEST_F(CParamControlElementsTest, KnobValueAndCapturingObjects)
{
    // The range 0 to 100 differs from the 0 to 1 of the value object, so a missing conversion
    // between them would show.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' min='0' max='100' default='25'/></MODEL>"
                     "<P ref='k.value'/><P ref='k.capturing'/>"
                     "<IMAGE_PARAM_KNOB id='k' param_id='p' image='fine.png' images_count='101'"
                     " value.name='Knob value' capturing.name='ignored'/>"));
    auto* knob = Child<CGUIImageParamKnob>();
    ASSERT_NE(knob, nullptr);
    auto* param = ObjectAs<Obj::ICaptureParam>("p");
    auto* value = ObjectAs<Obj::ICaptureParam>("k.value");
    auto* capturing = ObjectAs<Obj::IConstCaptureParam>("k.capturing");
    ASSERT_NE(param, nullptr);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(capturing, nullptr);
    EXPECT_EQ(value->GetInfo().GetType(), 1);
    EXPECT_DOUBLE_EQ(value->GetInfo().GetMin(), 0.0);
    EXPECT_DOUBLE_EQ(value->GetInfo().GetMax(), 1.0);
    EXPECT_STREQ(value->GetInfo().GetName(), "Knob value");
    // Unlike the value object, this one does not take its name from the skin: capturing.name is
    // ignored and the identifier serves as the name.
    EXPECT_STREQ(capturing->GetInfo().GetName(), "k.capturing");
    param->SetValue(25.0);
    // 25 in 0 to 100 is 25 / 100 = 0.25, and in the other direction 0.5 becomes 50.
    EXPECT_DOUBLE_EQ(value->GetValue(), 0.25);
    value->SetValue(0.5);
    EXPECT_DOUBLE_EQ(param->GetValue(), 50.0);

    // A real drag: capturing reads 1 only between the press and the release, and
    // the skin counts one gesture.
    int changes = 0;
    Orvel::Tests::CCountingCommand onChange{[&] { ++changes; }};
    // The command is a local, so it has to be disconnected before the test ends.
    capturing->GetValueChangedEvent().Connect(&onChange);
    MoveOver(*knob, 8, 8);
    // Hovering alone starts no gesture; the press below does.
    EXPECT_DOUBLE_EQ(capturing->GetValue(), 0.0);
    Press();
    EXPECT_DOUBLE_EQ(capturing->GetValue(), 1.0);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 1);
    // From y = 8 to y = -2 the mouse travels 10 pixels up and leaves the 16 pixel knob. The drag
    // goes on outside it, and upward raises the value.
    MoveOver(*knob, 8, -2);
    EXPECT_GT(param->GetValue(), 50.0);
    Release();
    EXPECT_DOUBLE_EQ(capturing->GetValue(), 0.0);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 0);
    // One change from 0 to 1 at the press and one from 1 to 0 at the release; the move between
    // them adds none.
    EXPECT_EQ(changes, 2);
    capturing->GetValueChangedEvent().Disconnect(&onChange);
}

// The prefix belongs to the published identifiers, not to the attributes that describe them:
// "pad.x_value" takes its name from value.name, and x_value.name has no effect.
TEST_F(CParamControlElementsTest, AxisObjectsReadTheirDescriptionWithoutThePrefix)
{
    viewerStep = "pad";
    ASSERT_TRUE(Load("<P ref='pad.x_value'/><P ref='pad.x_capturing'/><P ref='pad.value'/>"
                     "<V id='pad' value.name='Horizontal' x_value.name='unread' capturing.name='unread'/>"));
    auto* value = ObjectAs<Obj::IConstCaptureParam>("pad.x_value");
    auto* capturing = ObjectAs<Obj::IConstCaptureParam>("pad.x_capturing");
    ASSERT_NE(value, nullptr);
    ASSERT_NE(capturing, nullptr);
    EXPECT_STREQ(value->GetInfo().GetName(), "Horizontal");
    // No name from the skin is used for the capturing object, so its full identifier, prefix
    // included, stands in.
    EXPECT_STREQ(capturing->GetInfo().GetName(), "pad.x_capturing");
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("pad.value"), nullptr) << "the axis publishes only prefixed objects";
}

// Each case loads a fresh knob, plays real input on the manual clock and reads the outcome from
// the parameter.
TEST_F(CParamControlElementsTest, KnobInputAttributes)
{
    // The default of 0.5 lies in the middle of the range, so a wheel step can show in both
    // directions and a reset is recognisable.
    const std::string model = "<MODEL><PARAM id='p' min='0' max='1' default='0.5'/></MODEL>";
    auto knobWith = [&](const std::string& attributes) -> CGUIImageParamKnob*
    {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this lambda returns the knob. The callers check the pointer instead.
        EXPECT_TRUE(Load(model + "<IMAGE_PARAM_KNOB param_id='p' image='strip.png' images_count='4' " + attributes +
                         "/>"))
            << attributes;
        return Child<CGUIImageParamKnob>();
    };
    int captures = 0;
    Orvel::Tests::CCountingCommand onCapture{[&] { ++captures; }};

    // Two wheel notches 100 ms apart: one gesture with the default delay, two with 0.
    struct SWheelCase
    {
        const char* attributes;
        int gestures;
        bool upward;
    };
    // The second notch comes 100 ms after the first. A delay of 200 ms is still running then, so
    // both join one gesture; with 0 the first has already ended. Only the text 'true' reverses the
    // wheel: with '1' the value still goes up.
    const SWheelCase wheelCases[] = {
        {"", 1, true},
        {"mouse_wheel_end_capture_delay_ms='0'", 2, true},
        {"mouse_wheel_end_capture_delay_ms='200' reverse_mouse_wheel='1'", 1, true},
        {"reverse_mouse_wheel='true'", 1, false},
    };
    for (const SWheelCase& c : wheelCases)
    {
        CGUIImageParamKnob* knob = knobWith(c.attributes);
        ASSERT_NE(knob, nullptr);
        auto* param = ObjectAs<Obj::ICaptureParam>("p");
        // Load replaces the objects, so the parameter is looked up and connected again for each
        // case.
        param->GetCaptureEvent().Connect(&onCapture);
        captures = 0;
        MoveOver(*knob, 8, 8);
        Wheel(1);
        clock.Advance(100);
        Wheel(1);
        // Lets the delay run out, so the gesture has ended before the parameter is checked for a
        // leftover capture.
        clock.Advance(1000);
        Pump();
        EXPECT_EQ(captures, c.gestures) << c.attributes;
        EXPECT_EQ(param->GetValue() > 0.5, c.upward) << c.attributes;
        EXPECT_FALSE(param->IsCaptured()) << c.attributes;
        // Has to happen before the next case, whose Load clears the parameter.
        param->GetCaptureEvent().Disconnect(&onCapture);
    }

    // Only the exact "ctrl" makes Control the reset modifier.
    struct SResetCase
    {
        const char* attributes;
        int modifier;
        bool resets;
    };
    // Alt (VK_MENU) is the default modifier. 'Ctrl' with a capital is not recognised, so Alt keeps
    // working and Control does nothing; 'ctrl' swaps the two roles.
    const SResetCase resetCases[] = {
        {"", WinUi::VK_MENU, true},
        {"reset_modifier_key='Ctrl'", WinUi::VK_MENU, true},
        {"reset_modifier_key='Ctrl'", WinUi::VK_CONTROL, false},
        {"reset_modifier_key='ctrl'", WinUi::VK_CONTROL, true},
        {"reset_modifier_key='ctrl'", WinUi::VK_MENU, false},
    };
    for (const SResetCase& c : resetCases)
    {
        CGUIImageParamKnob* knob = knobWith(c.attributes);
        ASSERT_NE(knob, nullptr);
        auto* param = ObjectAs<Obj::ICaptureParam>("p");
        // Moves the value away from the default of 0.5, otherwise a click that resets nothing
        // would look like a reset.
        param->SetValue(0.2);
        MoveOver(*knob, 8, 8);
        // The modifier is held down around the whole click and released before the next case, so
        // it cannot leak into that one.
        Key(c.modifier, true);
        Click();
        Key(c.modifier, false);
        // The exact comparison works because a reset puts back the default itself, and 0.5 has an
        // exact binary form.
        EXPECT_EQ(param->GetValue() == 0.5, c.resets) << c.attributes << " " << c.modifier;
    }

    // "0" switches the fine-edit dialog off; a double click then opens none.
    for (const char* attributes : {"", "fine_edit_dialog_enabled='0'"})
    {
        CGUIImageParamKnob* knob = knobWith(attributes);
        ASSERT_NE(knob, nullptr);
        MoveOver(*knob, 8, 8);
        // The manual clock stands still between the two clicks, so they count as a double click
        // however slowly the test runs.
        Press();
        Release();
        Press();
        Release();
        clock.Advance(1000);
        // The empty attribute text is the case with the default setting, the only one of the two
        // in which a dialog must exist.
        EXPECT_EQ(knob->GetMouseControl().GetFineEditDialog() != nullptr, std::string(attributes).empty())
            << attributes;
    }
}

TEST_F(CParamControlElementsTest, PixelRangesAndStripGeometry)
{
    struct SCase
    {
        const char* attributes;
        double range;
    };
    // 100 x 1.5 gives 150. The -1 is not used as a range, which would have given -1.5. 2000000000
    // x 4 is 8000000000, above INT_MAX, and is held at that limit.
    const SCase cases[] = {
        {"pixel_range='100' scaling='1.5'", 150.0},
        {"pixel_range='-1' scaling='1.5'", 60.0},
        // A large skin value times the scale stays in the int range.
        {"pixel_range='2000000000' scaling='4'", double(INT_MAX)},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(std::string("<MODEL><PARAM id='p'/></MODEL><IMAGE_PARAM_KNOB param_id='p' image='strip.png'"
                                     " images_count='4' width='50' height='70' ") +
                         c.attributes + "/>"))
            << c.attributes;
        auto* knob = Child<CGUIImageParamKnob>();
        ASSERT_NE(knob, nullptr);
        EXPECT_DOUBLE_EQ(knob->GetMouseControl().GetPixelRange(), c.range) << c.attributes;
    }

    // The knob keeps the size of one frame whatever "width" and "height" say.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL>"
                     "<IMAGE_PARAM_KNOB param_id='p' image='strip.png' images_count='4' width='50' height='70'/>"));
    // The strip is 16 x 64 with four frames one below another, so a frame is 64 / 4 = 16 pixels
    // high.
    EXPECT_EQ(Child<CGUIImageParamKnob>()->GetSize(), Core::C2DSize(16, 16));

    // A strip of no frames is read as one frame, with one warning.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><IMAGE_PARAM_KNOB param_id='p' image='strip.png' images_count='0'/>"));
    // With a count of 0 there would be no frame to take a size from.
    EXPECT_EQ(Child<CGUIImageParamKnob>()->GetKnobGraphics().GetImagesCount(), 1);
    EXPECT_EQ(CountLines(log, "IMAGE_PARAM_KNOB, images_count below 1, 1 is used"), 1);

    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><IMAGE_PARAM_SLIDER param_id='p' image='track.png'"
                     " image_selected='track.png' thumb_image='thumb.png'"
                     " image_scaling='2' margin_before='3' margin_after='2'/>"));
    auto* slider = Child<CSkinLinearParamSlider>();
    ASSERT_NE(slider, nullptr);
    // The margins are given in pixels of the unscaled image: 3 x 2 = 6 before and 2 x 2 = 4 after.
    EXPECT_EQ(slider->GetSliderGraphics().GetTrack().GetMarginBefore(), 6);
    EXPECT_EQ(slider->GetSliderGraphics().GetTrack().GetMarginAfter(), 4);
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL>"
                     "<IMAGE_PARAM_SLIDER param_id='p' image='track.png' thumb_image='thumb.png' v_center='10'/>"));
    slider = Child<CSkinLinearParamSlider>();
    ASSERT_NE(slider, nullptr);
    // v_center sets only y. The x centre falls back to the middle of the 41 pixel wide track,
    // column 20, with 20 columns on either side.
    EXPECT_DOUBLE_EQ(slider->GetSliderGraphics().GetTrackCenter().x, 20.0);
    EXPECT_DOUBLE_EQ(slider->GetSliderGraphics().GetTrackCenter().y, 10.0);
}

TEST_F(CParamControlElementsTest, ButtonObjectsAndBindings)
{
    // Without an id nothing is published; the loop object only when referenced.
    const std::string model = "<MODEL><PARAM id='p'/></MODEL>";
    // With an empty id the identifiers would come out as ".pushed" and ".loop". Both are
    // referenced, so it is the absent id that keeps them from being published. The loop attribute
    // still reaches the button.
    ASSERT_TRUE(Load(model + "<P ref='.pushed'/><P ref='.loop'/><IMAGE_PARAM_BUTTON param_id='p' image='strip.png' loop='0'/>"));
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>(".pushed"), nullptr);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>(".loop"), nullptr);
    EXPECT_FALSE(Child<CGUIImageParamButton>()->GetLoop());
    ASSERT_TRUE(Load(model + "<P ref='b.pushed'/><IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png'/>"));
    EXPECT_NE(ObjectAs<Obj::IConstCaptureParam>("b.pushed"), nullptr);
    // This button has an id, but nothing in the skin refers to "b.loop", so that object is not
    // created.
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("b.loop"), nullptr);
    ASSERT_TRUE(Load(model + "<P ref='b.loop'/><IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png' loop.comment='x'/>"));
    auto* loop = ObjectAs<Obj::ICaptureParam>("b.loop");
    ASSERT_NE(loop, nullptr);
    // Giving only a comment leaves the default name in place, and without a loop attribute the
    // button starts with looping on.
    EXPECT_STREQ(loop->GetInfo().GetName(), "Loop");
    EXPECT_DOUBLE_EQ(loop->GetValue(), 1.0);
    loop->SetValue(0.0);
    EXPECT_FALSE(Child<CGUIImageParamButton>()->GetLoop());

    // The switch binds its parameter.
    ASSERT_TRUE(Load(model + "<IMAGE_PARAM_TOGGLE_SWITCH param_id='p' image='strip.png'/>"));
    auto* toggle = Child<DataModel::GUIWidgets::CGUIImageParamToggleSwitch>();
    ASSERT_NE(toggle, nullptr);
    // Compares addresses: the switch must hold the very object that the skin publishes as "p".
    EXPECT_EQ(toggle->GetParamControl().GetControlledParam(), ObjectAs<Obj::ICaptureParam>("p"));

    // A knob bound to a push state is refused as a wrong object type.
    EXPECT_FALSE(Load(model + "<P ref='b.pushed'/><IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png'/>"
                      "<IMAGE_PARAM_KNOB param_id='b.pushed' image='strip.png'/>"));
    EXPECT_EQ(CountLines(log, "b.pushed: Unknown parameter identifier (wrong object type)."), 1);
    // The refused load still leaves its widgets: the button is child 0 and the knob child 1,
    // without a parameter. P adds no child.
    EXPECT_EQ(Child<CGUIImageParamKnob>(1)->GetParamControl().GetControlledParam(), nullptr);

    // "action" beats "action_id"; a button without either reports nothing.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><P ref='t1.Update'/><P ref='t2.Update'/>"
                     "<PARAM_TEXT id='t1' param_id='p'/><PARAM_TEXT id='t2' param_id='p'/>"
                     "<IMAGE_ACTION_BUTTON image='strip.png' action='t1.Update' action_id='t2.Update'/>"
                     "<IMAGE_ACTION_BUTTON image='strip.png'/>"));
    // The two text controls come first, which makes the first button child 2.
    auto* bound = Child<CGUIImageActionButton>(2);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetLeftActionControl().GetAction(), ObjectAs<Obj::IConstAction>("t1.Update"));
    // Covers the second button as well: having no action adds no line at either level.
    EXPECT_EQ(log.GetLevelCount(0) + log.GetLevelCount(1), 0);
}

TEST_F(CParamControlElementsTest, PadAxesBindingsWarningsAndObjects)
{
    using DataModel::GUIWidgets::CGUIInvisibleParamPad;
    using DataModel::GUIWidgets::CGUIParamMouseCoordinates;
    using DataModel::GUIWidgets::CGUIXYZoomSelector;
    using DataModel::GUIWidgets::CParamScratchPad;
    const std::string model = "<MODEL><PARAM id='p'/><PARAM id='q'/></MODEL>";
    // Load empties the log, so this counts only the lines of the latest load at levels 0 and 1.
    auto Problems = [this] { return log.GetLevelCount(0) + log.GetLevelCount(1); };

    // Which axes stay enabled, and the warning of a pad bound to nothing.
    struct SAxesCase
    {
        const char* pad;
        bool x, y, z;        // enabled
        const char* warning; // null: no line at all
    };
    // A click pad enables just the axes that have a parameter, and x_enabled='0' switches off even
    // a bound one. A scratch pad keeps x and y enabled without parameters and ties only z to its
    // binding. One bound axis, whichever it is, is enough to avoid the warning.
    const SAxesCase axesCases[] = {
        {"<XYZ_PARAM_CLICK_PAD x_param_id='p' y_param_id='q'/>", true, true, false, nullptr},
        {"<XYZ_PARAM_CLICK_PAD x_param_id='p' y_param_id='q' x_enabled='0'/>", false, true, false, nullptr},
        {"<XYZ_PARAM_CLICK_PAD/>", false, false, false, "XYZ_PARAM_CLICK_PAD, not connected to any parameter (x, y or z)"},
        {"<XYZ_PARAM_CLICK_PAD z_param_id='p'/>", false, false, true, nullptr},
        {"<XYZ_PARAM_SCRATCH_PAD y_param_id='q'/>", true, true, false, nullptr},
        {"<XYZ_PARAM_SCRATCH_PAD z_param_id='p'/>", true, true, true, nullptr},
        {"<XYZ_PARAM_SCRATCH_PAD/>", true, true, false,
         "XYZ_PARAM_SCRATCH_PAD, not connected to any parameter (x, y or z)"},
    };
    for (const SAxesCase& c : axesCases)
    {
        ASSERT_TRUE(Load(model + c.pad)) << c.pad;
        // These locals hide the fixture's viewers of the same names. They stay null if child 0 is
        // neither kind of pad, which the assertion below catches.
        Ctl::CParamControl *x = nullptr, *y = nullptr, *z = nullptr;
        if (auto* click = Child<CGUIInvisibleParamPad>())
        {
            x = &click->GetXControl(), y = &click->GetYControl(), z = &click->GetZControl();
            // Without z the wheel, "+" and "-" have no z range to step over.
            EXPECT_EQ(click->GetMouseControl().GetZPixelRange() != 0, c.z) << c.pad;
            EXPECT_EQ(click->GetKeyboardControl().GetZPixelRange() != 0, c.z) << c.pad;
        }
        else if (auto* scratch = Child<CParamScratchPad>())
            x = &scratch->GetXControl(), y = &scratch->GetYControl(), z = &scratch->GetZControl();
        ASSERT_NE(x, nullptr) << c.pad;
        EXPECT_EQ(x->IsEnabled(), c.x) << c.pad;
        EXPECT_EQ(y->IsEnabled(), c.y) << c.pad;
        EXPECT_EQ(z->IsEnabled(), c.z) << c.pad;
        if (c.warning != nullptr)
        {
            EXPECT_EQ(CountLines(log, c.warning), 1) << c.pad;
            // The expected warning must also be the only line, so the unbound pad is reported once
            // and not once per axis.
            EXPECT_EQ(Problems(), 1) << c.pad;
        }
        else
            EXPECT_EQ(Problems(), 0) << c.pad;
    }

    // A bound click pad reaches its parameters; its switches are objects of the skin.
    ASSERT_TRUE(Load(model + "<P ref='c.x_enabled'/><P ref='c.pushed'/>"
                             "<XYZ_PARAM_CLICK_PAD id='c' x_param_id='p' y_param_id='q' x_enabled='0'/>"));
    auto* click = Child<CGUIInvisibleParamPad>();
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->GetYControl().GetControlledParam(), ObjectAs<Obj::ICaptureParam>("q"));
    auto* xEnabled = ObjectAs<Obj::ICaptureParam>("c.x_enabled");
    ASSERT_NE(xEnabled, nullptr);
    EXPECT_DOUBLE_EQ(xEnabled->GetValue(), 0.0);
    // A write to the object reaches the pad's control directly, without another load.
    xEnabled->SetValue(1.0);
    EXPECT_TRUE(click->GetXControl().IsEnabled());
    EXPECT_NE(ObjectAs<Obj::IConstCaptureParam>("c.pushed"), nullptr);

    // The scratch pad's pixel ranges: the skin's value is scaled, a write is not.
    ASSERT_TRUE(Load(model + "<P ref='s.x_pixel_range'/>"
                             "<XYZ_PARAM_SCRATCH_PAD id='s' x_param_id='p' x_pixel_range='200' scaling='2'"
                             " x_pixel_range.comment='travel'/>"));
    auto* scratch = Child<CParamScratchPad>();
    ASSERT_NE(scratch, nullptr);
    // 200 x 2 = 400. The y range was not given and stays at its default of 40, which the scaling
    // of 2 does not touch.
    EXPECT_EQ(scratch->GetXPixelRange(), 400);
    EXPECT_EQ(scratch->GetYPixelRange(), 40);
    auto* range = ObjectAs<Obj::ICaptureParam>("s.x_pixel_range");
    ASSERT_NE(range, nullptr);
    // A comment alone does not name the object, so it carries its identifier.
    EXPECT_STREQ(range->GetInfo().GetName(), "s.x_pixel_range");
    EXPECT_DOUBLE_EQ(range->GetInfo().GetMax(), double(INT_MAX));
    EXPECT_DOUBLE_EQ(range->GetValue(), 400.0);
    // The object works in final pixels: 300 stays 300 and is not multiplied by the scaling of 2
    // again.
    range->SetValue(300.0);
    EXPECT_EQ(scratch->GetXPixelRange(), 300);
    // Only the x range was referenced, so y has a range but no object.
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("s.y_pixel_range"), nullptr);

    // The XY pad warns only without both identifiers.
    ASSERT_TRUE(Load(model + "<XY_PARAM_PAD/>"));
    EXPECT_EQ(CountLines(log, "XY_PARAM_PAD, not connected to any parameter (x or y)"), 1);
    // y alone is enough to silence the warning, and x simply stays without a parameter.
    ASSERT_TRUE(Load(model + "<XY_PARAM_PAD y_param_id='q'/>"));
    EXPECT_EQ(Problems(), 0);
    auto* coordinates = Child<CGUIParamMouseCoordinates>();
    ASSERT_NE(coordinates, nullptr);
    EXPECT_EQ(coordinates->GetYControl().GetControlledParam(), ObjectAs<Obj::ICaptureParam>("q"));
    EXPECT_EQ(coordinates->GetXControl().GetControlledParam(), nullptr);

    // The zoom pad binds its six parts, warns about none, and reads its colour only with "#".
    struct SColorCase
    {
        const char* attribute;
        Graphics::CColor color;
    };
    // The value without "#" is ignored, not reported, and leaves the default white, the same as no
    // attribute at all.
    const SColorCase colorCases[] = {
        {"", {255, 255, 255}}, {"color='FF0000'", {255, 255, 255}}, {"color='#FF0000'", {255, 0, 0}}};
    for (const SColorCase& c : colorCases)
    {
        ASSERT_TRUE(Load(model + "<XY_ZOOM_SELECT_PAD x_zoom_param_id='p' y_offset_param_id='q' " + c.attribute +
                         "/>"))
            << c.attribute;
        auto* zoom = Child<CGUIXYZoomSelector>();
        ASSERT_NE(zoom, nullptr);
        EXPECT_TRUE(zoom->GetSelectorGraphics().GetRectangle().GetColor() == c.color) << c.attribute;
        EXPECT_EQ(zoom->GetXZoomControl().GetControlledParam(), ObjectAs<Obj::ICaptureParam>("p"));
        EXPECT_EQ(zoom->GetYOffsetControl().GetControlledParam(), ObjectAs<Obj::ICaptureParam>("q"));
        // Just two of the six parts are bound in this skin; the others stay empty without a
        // message.
        EXPECT_EQ(zoom->GetXControl().GetControlledParam(), nullptr);
        EXPECT_EQ(Problems(), 0) << c.attribute;
    }
    ASSERT_TRUE(Load(model + "<XY_ZOOM_SELECT_PAD/>"));
    // Unlike the other pads, this one accepts having no parameter at all without a warning.
    EXPECT_EQ(Problems(), 0);
}

} // namespace
} // namespace Orvel::AppEngine::ParamControlElementsTesting
