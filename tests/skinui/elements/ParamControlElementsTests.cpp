// The parameter controls of a skin on the memory backend with real input on the
// layer's manual clock: the viewer attributes of one or three axes and of curve
// viewers, the value and capturing objects of a control, the input attributes of
// the knob (wheel gestures, reset modifier, reversed wheel, fine-edit dialog, pixel
// range), the strip and slider geometry, the button's objects and the action
// button's binding, the invisible forms' sizes and input, the menu buttons' items, the
// meters' read-only binding and value objects and the joystick's axes, each built from a
// skin with images drawn by cairo.

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/controls/FunctionViewers.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/controls/params/ImageActionButton.h"
#include "gui/controls/params/ImageParamButton.h"
#include "gui/controls/pads/ImageParamJoystick.h"
#include "gui/controls/params/ImageParamKnob.h"
#include "gui/controls/params/ImageParamToggleSwitch.h"
#include "gui/controls/invisible/InvisibleParamPad.h"
#include "gui/controls/pads/MouseCoordinatesPad.h"
#include "gui/controls/invisible/ParamScratchPad.h"
#include "gui/controls/pads/XYZoomSelector.h"
#include "gui/controls/invisible/InvisibleParamControls.h"
#include "gui/controls/invisible/InvisibleParamDropDownList.h"
#include "gui/controls/params/ParamDropDownList.h"
#include "gui/controls/params/ParamMeters.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownListWidgetBase.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/controls/params/LinearParamSlider.h"
#include "gui/controls/text/GUIParamTextWidget.h"
#include "gui/controls/params/ParamTextControl.h"
#include "gui/widgets/ActionButton.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/Tooltip.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SkinUIFactory.h"
#include "graphics/surface/Font.h"
#include "graphics/surface/FontManager.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/gui/ParamControlHostFixture.h"
#include "tests/skinui/SkinUITestSupport.h"
#include "tests/common/WaitFor.h"

namespace Orvel::AppEngine
{
namespace
{

namespace fs = std::filesystem;
namespace Obj = DataModel::Objects;
namespace Ctl = DataModel::Controls;
using DataModel::GUIWidgets::CGUIImageActionButton;
using DataModel::GUIWidgets::CGUIImageParamButton;
using DataModel::GUIWidgets::CGUIImageParamKnob;
using DataModel::GUIWidgets::CGUIInvisibleParamButton;
using DataModel::GUIWidgets::CSkinLinearParamSlider;
using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// Types the keys into the next pop-up menu that opens, from a helper thread; false when
// no menu opened within the generous limit.
std::future<bool> TypeIntoNextSkinMenu(std::vector<int> keys)
{
    return std::async(std::launch::async,
                      [keys]
                      {
                          WinUi::HWND level = nullptr;
                          for (const Orvel::Tests::CDeadline limit; (level == nullptr) && !limit.Passed();)
                          {
                              level = WinUi::Testing::FindWindowByTitle("#OrvelMenu:0");
                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          }
                          if (level == nullptr)
                              return false;
                          WinUi::Testing::WaitUntilIdle(level, 2000);
                          for (int key : keys)
                          {
                              WinUi::Testing::KeyDown(key);
                              WinUi::Testing::KeyUp(key);
                          }
                          return true;
                      });
}

void WriteParamControlPng(const fs::path& path, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.3, 0.5, 0.7, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

class CParamControlElementsTest : public ParamControlTests::CParamControlHostTest
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    std::unique_ptr<CTestSkinHost> skinHost;
    std::unique_ptr<CSkinUIFactory> loader;
    fs::path folder = fs::temp_directory_path() /
                      ("orvel-controls-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // What each R element saw at its place: the level's shared tooltip and last native widget.
    std::vector<GUI::Widgets::CTooltipBase*> tooltips;
    std::vector<GUI::IWidget*> natives;
    // The viewers that the V element configures.
    Ctl::CParamViewerConfig x, y, z;
    Ctl::CCurveViewer curve;
    Ctl::CParamControl padAxis;
    Ctl::CBaseParamViewer meter;
    std::string viewerStep;

    void SetUp() override
    {
        CParamControlHostTest::SetUp();
        fs::create_directories(folder);
        WriteParamControlPng(folder / "strip.png", 16, 64); // four frames of 16 x 16
        WriteParamControlPng(folder / "fine.png", 16, 1616); // 101 frames
        WriteParamControlPng(folder / "track.png", 41, 100);
        WriteParamControlPng(folder / "thumb.png", 20, 10);
        skinHost = std::make_unique<CTestSkinHost>(&log, &window.GetTimerProvider());
        loader = std::make_unique<CSkinUIFactory>(&log, parser, *skinHost, nullptr, nullptr);
        // HOST makes the fixture's light root (hosted in the fixture's window) the
        // container of what it holds; P refers to the identifier in "ref"; V applies
        // the step named by the test to the test's own viewers.
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            handler.PushWidgetLevel({&window, host.get(), &root, nullptr}, {});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        // NOWIN: a level of the same host without a window.
        auto* noWindow = new CRecordingWidgetParser;
        noWindow->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            handler.PushWidgetLevel({nullptr, host.get(), &root, nullptr}, {});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("NOWIN", noWindow, true);
        auto* recorder = new CRecordingWidgetParser;
        recorder->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            tooltips.push_back(handler.GetCurrentSharedTooltip());
            natives.push_back(handler.GetCurrentInsertionPoints().lastNativeWidget);
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("R", recorder, true);
        loader->GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
        auto* viewerElement = new CRecordingWidgetParser;
        viewerElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            if (viewerStep == "xyz")
                return handler.ApplyXYZViewerAttributes(x, y, z, attributes, nullptr);
            if (viewerStep == "curve")
                return handler.ApplyCurveViewerAttributes(curve, attributes, nullptr);
            if (viewerStep == "meter")
                return handler.ApplyMeterAttributes(meter, attributes);
            if (viewerStep == "pad")
                return handler.ApplyParamControlAttributes(padAxis, attributes, "x_");
            return handler.ApplyParamViewerAttributes(x, attributes, nullptr);
        };
        loader->GetHandler().AddCustomWidgetParser("V", viewerElement, true);
    }
    void TearDown() override
    {
        skinHost->data.Clear();
        loader.reset();
        skinHost.reset();
        std::error_code error;
        fs::remove_all(folder, error);
        CParamControlHostTest::TearDown();
    }
    bool Load(const std::string& elements)
    {
        skinHost->data.Clear();
        log.Clear();
        tooltips.clear();
        natives.clear();
        const fs::path path = folder / "skin.ovml";
        std::ofstream(path) << "<SKIN><HOST>" << elements << "</HOST></SKIN>";
        const bool result = loader->LoadFromFile(path.c_str(), nullptr);
        Pump();
        return result;
    }
    template <class T>
    T* Child(std::size_t index = 0) const
    {
        return index < root.GetChildCount() ? dynamic_cast<T*>(root.GetChildAt(index)) : nullptr;
    }
    template <class T>
    T* ObjectAs(const char* id)
    {
        return Runtime::GetInterfaceAs<T>(skinHost->data.GetSkinModel().GetObjects()->GetObject(id));
    }
    // A point of a widget of the root, in the widget's own coordinates.
    void MoveOver(GUI::ILightWidget& widget, int dx, int dy)
    {
        const Core::C2DPoint at = widget.GetPosition();
        WinUi::Testing::MoveMouse(100 + at.x + dx, 100 + at.y + dy);
        Pump();
    }
};

TEST_F(CParamControlElementsTest, ViewerOptionsFromAttributes)
{
    Obj::CParamInfo info(2, 1.0, 100.0, 50.0, "Info");
    x.SetParamInfo(&info);
    // Each case checks what its attribute sets.
    enum EWhat
    {
        kCount,
        kCurve,
        kScale
    };
    struct SCase
    {
        const char* attributes;
        EWhat what;
        int expected; // the default count; 1 for a linear curve or a log scale
    };
    const SCase cases[] = {
        {"positions_count='-5'", kCount, 0}, {"positions_count='7'", kCount, 7},
        {"response_curve='Log'", kCurve, 1}, {"response_curve='log'", kCurve, 0},
        {"scale='log'", kScale, 1},          {"scale='linear'", kScale, 0},
    };
    for (const SCase& c : cases)
    {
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
    x.SetParamInfo(nullptr);
}

TEST_F(CParamControlElementsTest, AxesZoomAndTheirObjects)
{
    viewerStep = "xyz";
    ASSERT_TRUE(Load("<P ref='pad.x_zoom'/><P ref='pad.y_zoom'/><V id='pad' x_zoom='2' y_max_zoom='4'/>"));
    EXPECT_DOUBLE_EQ(x.GetZoom(), 2.0);
    EXPECT_DOUBLE_EQ(y.GetZoom(), 1.0);
    auto* xZoom = ObjectAs<Obj::ICaptureParam>("pad.x_zoom");
    auto* yZoom = ObjectAs<Obj::ICaptureParam>("pad.y_zoom");
    ASSERT_NE(xZoom, nullptr);
    ASSERT_NE(yZoom, nullptr);
    EXPECT_DOUBLE_EQ(xZoom->GetInfo().GetMin(), 1.0);
    EXPECT_DOUBLE_EQ(xZoom->GetInfo().GetMax(), 10.0);
    EXPECT_DOUBLE_EQ(yZoom->GetInfo().GetMax(), 4.0);
    EXPECT_DOUBLE_EQ(xZoom->GetValue(), 2.0);
    yZoom->SetValue(3.0);
    EXPECT_DOUBLE_EQ(y.GetZoom(), 3.0);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("pad.z_zoom"), nullptr) << "not referenced";

    // The meter's value is read-only and follows the meter.
    viewerStep = "meter";
    ASSERT_TRUE(Load("<P ref='m.value'/><P ref='m.zoom'/><V id='m' zoom='3'/>"));
    EXPECT_DOUBLE_EQ(meter.GetZoom(), 3.0);
    EXPECT_NE(ObjectAs<Obj::ICaptureParam>("m.zoom"), nullptr);
    auto* meterValue = ObjectAs<Obj::IConstCaptureParam>("m.value");
    ASSERT_NE(meterValue, nullptr);
    EXPECT_EQ(ObjectAs<Obj::ICaptureParam>("m.value"), nullptr) << "read-only";
    EXPECT_EQ(meterValue->GetInfo().GetType(), 2);
    EXPECT_DOUBLE_EQ(meterValue->GetValue(), meter.GetPosition());

    viewerStep = "curve";
    ASSERT_TRUE(Load("<P ref='c.orientation'/><V id='c' orientation='vertical' x_offset='0.5'/>"));
    EXPECT_TRUE(curve.IsVertical());
    EXPECT_DOUBLE_EQ(curve.GetXConfig().GetOffset(), 0.5);
    auto* orientation = ObjectAs<Obj::ICaptureParam>("c.orientation");
    ASSERT_NE(orientation, nullptr);
    EXPECT_DOUBLE_EQ(orientation->GetValue(), 1.0);
    orientation->SetValue(0.0);
    EXPECT_FALSE(curve.IsVertical());
}

TEST_F(CParamControlElementsTest, KnobValueAndCapturingObjects)
{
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
    EXPECT_STREQ(capturing->GetInfo().GetName(), "k.capturing");
    param->SetValue(25.0);
    EXPECT_DOUBLE_EQ(value->GetValue(), 0.25);
    value->SetValue(0.5);
    EXPECT_DOUBLE_EQ(param->GetValue(), 50.0);

    // A real drag: capturing reads 1 only between the press and the release, and
    // the skin counts one gesture.
    int changes = 0;
    OrvelTests::CCountingCommand onChange{[&] { ++changes; }};
    capturing->GetValueChangedEvent().Connect(&onChange);
    MoveOver(*knob, 8, 8);
    EXPECT_DOUBLE_EQ(capturing->GetValue(), 0.0);
    Press();
    EXPECT_DOUBLE_EQ(capturing->GetValue(), 1.0);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 1);
    MoveOver(*knob, 8, -2);
    EXPECT_GT(param->GetValue(), 50.0);
    Release();
    EXPECT_DOUBLE_EQ(capturing->GetValue(), 0.0);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 0);
    EXPECT_EQ(changes, 2);
    capturing->GetValueChangedEvent().Disconnect(&onChange);
}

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
    EXPECT_STREQ(capturing->GetInfo().GetName(), "pad.x_capturing");
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("pad.value"), nullptr) << "the axis publishes only prefixed objects";
}

TEST_F(CParamControlElementsTest, KnobInputAttributes)
{
    const std::string model = "<MODEL><PARAM id='p' min='0' max='1' default='0.5'/></MODEL>";
    auto knobWith = [&](const std::string& attributes) -> CGUIImageParamKnob*
    {
        EXPECT_TRUE(Load(model + "<IMAGE_PARAM_KNOB param_id='p' image='strip.png' images_count='4' " + attributes +
                         "/>"))
            << attributes;
        return Child<CGUIImageParamKnob>();
    };
    int captures = 0;
    OrvelTests::CCountingCommand onCapture{[&] { ++captures; }};

    // Two wheel notches 100 ms apart: one gesture with the default delay, two with 0.
    struct SWheelCase
    {
        const char* attributes;
        int gestures;
        bool upward;
    };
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
        param->GetCaptureEvent().Connect(&onCapture);
        captures = 0;
        MoveOver(*knob, 8, 8);
        Wheel(1);
        clock.Advance(100);
        Wheel(1);
        clock.Advance(1000);
        Pump();
        EXPECT_EQ(captures, c.gestures) << c.attributes;
        EXPECT_EQ(param->GetValue() > 0.5, c.upward) << c.attributes;
        EXPECT_FALSE(param->IsCaptured()) << c.attributes;
        param->GetCaptureEvent().Disconnect(&onCapture);
    }

    // Only the exact "ctrl" makes Control the reset modifier.
    struct SResetCase
    {
        const char* attributes;
        int modifier;
        bool resets;
    };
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
        param->SetValue(0.2);
        MoveOver(*knob, 8, 8);
        Key(c.modifier, true);
        Click();
        Key(c.modifier, false);
        EXPECT_EQ(param->GetValue() == 0.5, c.resets) << c.attributes << " " << c.modifier;
    }

    // "0" switches the fine-edit dialog off; a double click then opens none.
    for (const char* attributes : {"", "fine_edit_dialog_enabled='0'"})
    {
        CGUIImageParamKnob* knob = knobWith(attributes);
        ASSERT_NE(knob, nullptr);
        MoveOver(*knob, 8, 8);
        Press();
        Release();
        Press();
        Release();
        clock.Advance(1000);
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
    EXPECT_EQ(Child<CGUIImageParamKnob>()->GetSize(), Core::C2DSize(16, 16));

    // A strip of no frames is read as one frame, with one warning.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><IMAGE_PARAM_KNOB param_id='p' image='strip.png' images_count='0'/>"));
    EXPECT_EQ(Child<CGUIImageParamKnob>()->GetKnobGraphics().GetImagesCount(), 1);
    EXPECT_EQ(CountLines(log, "IMAGE_PARAM_KNOB, images_count below 1, 1 is used"), 1);

    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><IMAGE_PARAM_SLIDER param_id='p' image='track.png'"
                     " image_selected='track.png' thumb_image='thumb.png'"
                     " image_scaling='2' margin_before='3' margin_after='2'/>"));
    auto* slider = Child<CSkinLinearParamSlider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetSliderGraphics().GetTrack().GetMarginBefore(), 6);
    EXPECT_EQ(slider->GetSliderGraphics().GetTrack().GetMarginAfter(), 4);
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL>"
                     "<IMAGE_PARAM_SLIDER param_id='p' image='track.png' thumb_image='thumb.png' v_center='10'/>"));
    slider = Child<CSkinLinearParamSlider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->GetSliderGraphics().GetTrackCenter().x, 20.0);
    EXPECT_DOUBLE_EQ(slider->GetSliderGraphics().GetTrackCenter().y, 10.0);
}

TEST_F(CParamControlElementsTest, ButtonObjectsAndBindings)
{
    // Without an id nothing is published; the loop object only when referenced.
    const std::string model = "<MODEL><PARAM id='p'/></MODEL>";
    ASSERT_TRUE(Load(model + "<P ref='.pushed'/><P ref='.loop'/><IMAGE_PARAM_BUTTON param_id='p' image='strip.png' loop='0'/>"));
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>(".pushed"), nullptr);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>(".loop"), nullptr);
    EXPECT_FALSE(Child<CGUIImageParamButton>()->GetLoop());
    ASSERT_TRUE(Load(model + "<P ref='b.pushed'/><IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png'/>"));
    EXPECT_NE(ObjectAs<Obj::IConstCaptureParam>("b.pushed"), nullptr);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("b.loop"), nullptr);
    ASSERT_TRUE(Load(model + "<P ref='b.loop'/><IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png' loop.comment='x'/>"));
    auto* loop = ObjectAs<Obj::ICaptureParam>("b.loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_STREQ(loop->GetInfo().GetName(), "Loop");
    EXPECT_DOUBLE_EQ(loop->GetValue(), 1.0);
    loop->SetValue(0.0);
    EXPECT_FALSE(Child<CGUIImageParamButton>()->GetLoop());

    // The switch binds its parameter.
    ASSERT_TRUE(Load(model + "<IMAGE_PARAM_TOGGLE_SWITCH param_id='p' image='strip.png'/>"));
    auto* toggle = Child<DataModel::GUIWidgets::CGUIImageParamToggleSwitch>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetParamControl().GetControlledParam(), ObjectAs<Obj::ICaptureParam>("p"));

    // A knob bound to a push state is refused as a wrong object type.
    EXPECT_FALSE(Load(model + "<P ref='b.pushed'/><IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png'/>"
                      "<IMAGE_PARAM_KNOB param_id='b.pushed' image='strip.png'/>"));
    EXPECT_EQ(CountLines(log, "b.pushed: Unknown parameter identifier (wrong object type)."), 1);
    EXPECT_EQ(Child<CGUIImageParamKnob>(1)->GetParamControl().GetControlledParam(), nullptr);

    // "action" beats "action_id"; a button without either reports nothing.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><P ref='t1.Update'/><P ref='t2.Update'/>"
                     "<PARAM_TEXT id='t1' param_id='p'/><PARAM_TEXT id='t2' param_id='p'/>"
                     "<IMAGE_ACTION_BUTTON image='strip.png' action='t1.Update' action_id='t2.Update'/>"
                     "<IMAGE_ACTION_BUTTON image='strip.png'/>"));
    auto* bound = Child<CGUIImageActionButton>(2);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetLeftActionControl().GetAction(), ObjectAs<Obj::IConstAction>("t1.Update"));
    EXPECT_EQ(log.GetLevelCount(0) + log.GetLevelCount(1), 0);
}

TEST_F(CParamControlElementsTest, PadAxesBindingsWarningsAndObjects)
{
    using DataModel::GUIWidgets::CGUIInvisibleParamPad;
    using DataModel::GUIWidgets::CGUIParamMouseCoordinates;
    using DataModel::GUIWidgets::CGUIXYZoomSelector;
    using DataModel::GUIWidgets::CParamScratchPad;
    const std::string model = "<MODEL><PARAM id='p'/><PARAM id='q'/></MODEL>";
    auto Problems = [this] { return log.GetLevelCount(0) + log.GetLevelCount(1); };

    // Which axes stay enabled, and the warning of a pad bound to nothing.
    struct SAxesCase
    {
        const char* pad;
        bool x, y, z;        // enabled
        const char* warning; // null: no line at all
    };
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
    xEnabled->SetValue(1.0);
    EXPECT_TRUE(click->GetXControl().IsEnabled());
    EXPECT_NE(ObjectAs<Obj::IConstCaptureParam>("c.pushed"), nullptr);

    // The scratch pad's pixel ranges: the skin's value is scaled, a write is not.
    ASSERT_TRUE(Load(model + "<P ref='s.x_pixel_range'/>"
                             "<XYZ_PARAM_SCRATCH_PAD id='s' x_param_id='p' x_pixel_range='200' scaling='2'"
                             " x_pixel_range.comment='travel'/>"));
    auto* scratch = Child<CParamScratchPad>();
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->GetXPixelRange(), 400);
    EXPECT_EQ(scratch->GetYPixelRange(), 40);
    auto* range = ObjectAs<Obj::ICaptureParam>("s.x_pixel_range");
    ASSERT_NE(range, nullptr);
    EXPECT_STREQ(range->GetInfo().GetName(), "s.x_pixel_range");
    EXPECT_DOUBLE_EQ(range->GetInfo().GetMax(), double(INT_MAX));
    EXPECT_DOUBLE_EQ(range->GetValue(), 400.0);
    range->SetValue(300.0);
    EXPECT_EQ(scratch->GetXPixelRange(), 300);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("s.y_pixel_range"), nullptr);

    // The XY pad warns only without both identifiers.
    ASSERT_TRUE(Load(model + "<XY_PARAM_PAD/>"));
    EXPECT_EQ(CountLines(log, "XY_PARAM_PAD, not connected to any parameter (x or y)"), 1);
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
        EXPECT_EQ(zoom->GetXControl().GetControlledParam(), nullptr);
        EXPECT_EQ(Problems(), 0) << c.attribute;
    }
    ASSERT_TRUE(Load(model + "<XY_ZOOM_SELECT_PAD/>"));
    EXPECT_EQ(Problems(), 0);
}

TEST_F(CParamControlElementsTest, InvisibleButtonStepsItsParameterAndPublishesItsObjects)
{
    const std::string model = "<MODEL><PARAM id='p' type='integer' min='0' max='2'/></MODEL>";
    // Without an id nothing is published; "width" and "height" size the surface.
    ASSERT_TRUE(Load(model + "<P ref='.pushed'/><P ref='.loop'/>"
                             "<INVISIBLE_PARAM_BUTTON param_id='p' width='30' height='12' loop='false'/>"));
    auto* button = Child<CGUIInvisibleParamButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>(".pushed"), nullptr);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>(".loop"), nullptr);
    EXPECT_EQ(button->GetWidgetGraphics()->GetSize().width, 30);
    EXPECT_EQ(button->GetWidgetGraphics()->GetSize().height, 12);
    auto* param = ObjectAs<Obj::ICaptureParam>("p");
    ASSERT_EQ(button->GetParamControl().GetControlledParam(), param);

    // Real clicks step the value; without loop the last position holds.
    const auto click = [&]
    {
        MoveOver(*button, 5, 5);
        Press();
        Release();
    };
    for (const double expected : {1.0, 2.0, 2.0})
    {
        click();
        EXPECT_DOUBLE_EQ(param->GetValue(), expected);
    }

    // With an id: the push state, and the loop object (on by default) when referenced,
    // its description read below "loop."; writing it switches the button.
    ASSERT_TRUE(Load(model + "<P ref='b.pushed'/><P ref='b.loop'/>"
                             "<INVISIBLE_PARAM_BUTTON id='b' param_id='p' width='20' height='20' loop.name='Wrap'/>"));
    button = Child<CGUIInvisibleParamButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_NE(ObjectAs<Obj::IConstCaptureParam>("b.pushed"), nullptr);
    auto* loop = ObjectAs<Obj::ICaptureParam>("b.loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_STREQ(loop->GetInfo().GetName(), "Wrap");
    EXPECT_DOUBLE_EQ(loop->GetValue(), 1.0);
    param = ObjectAs<Obj::ICaptureParam>("p");
    for (const double expected : {1.0, 2.0, 0.0})
    {
        click();
        EXPECT_DOUBLE_EQ(param->GetValue(), expected);
    }
    loop->SetValue(0.0);
    EXPECT_FALSE(button->GetLoop());

    // "default_keys_enabled" off and its object; a wrong binding is reported and left unbound.
    ASSERT_TRUE(Load(model + "<P ref='b.default_keys_enabled'/>"
                             "<INVISIBLE_PARAM_BUTTON id='b' param_id='p' default_keys_enabled='0'/>"));
    auto* keys = ObjectAs<Obj::ICaptureParam>("b.default_keys_enabled");
    ASSERT_NE(keys, nullptr);
    EXPECT_DOUBLE_EQ(keys->GetValue(), 0.0);
    EXPECT_FALSE(Child<CGUIInvisibleParamButton>()->GetUserControl().GetKeysEnable().IsEnabled());
    EXPECT_FALSE(Load(model + "<INVISIBLE_PARAM_BUTTON param_id='nothing'/>"));
    EXPECT_EQ(Child<CGUIInvisibleParamButton>()->GetParamControl().GetControlledParam(), nullptr);
}

TEST_F(CParamControlElementsTest, ParamTextControlColoursAndBindings)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL>"
                     "<PARAM_TEXT_CONTROL param_id='p' text_color='#102030' text_color_hover='#A0B0C0'/>"));
    auto* control = Child<DataModel::GUIWidgets::CGUIParamTextControl>();
    ASSERT_NE(control, nullptr);
    const Graphics::CColor normal{0x10, 0x20, 0x30}, hover{0xA0, 0xB0, 0xC0};
    const Graphics::CColor expected[] = {normal, normal, hover, hover, hover}; // by look 0 to 4
    for (int look = 0; look < 5; ++look)
        EXPECT_EQ(control->GetTextGraphics().GetStateTextColor(look), expected[look]) << look;

    // A read-only parameter: the text shows it, the edit side refuses it once.
    EXPECT_FALSE(Load("<MODEL><PARAM id='p'/></MODEL><P ref='b.pushed'/>"
                      "<IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png'/>"
                      "<PARAM_TEXT_CONTROL param_id='b.pushed'/>"));
    control = Child<DataModel::GUIWidgets::CGUIParamTextControl>(1);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetViewer().GetParam(), ObjectAs<Obj::IConstCaptureParam>("b.pushed"));
    EXPECT_EQ(control->GetParamControl().GetControlledParam(), nullptr);
    EXPECT_EQ(CountLines(log, "b.pushed: Unknown parameter identifier (wrong object type)."), 1);

    // <id>.Update is the viewer's refresh, named "Invalidate".
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' min='0' max='10'/></MODEL><P ref='t.Update'/>"
                     "<PARAM_TEXT id='t' param_id='p'/>"));
    auto* update = ObjectAs<Obj::IConstAction>("t.Update");
    ASSERT_NE(update, nullptr);
    EXPECT_STREQ(update->GetActionInfo().GetName(), "Invalidate");
    auto* text = Child<DataModel::GUIWidgets::CGUIParamTextWidget>();
    ASSERT_NE(text, nullptr);
    ObjectAs<Obj::ICaptureParam>("p")->SetValue(2.5);
    update->Execute();
    EXPECT_STREQ(text->GetViewer().GetValue(), "2.5");
}

TEST_F(CParamControlElementsTest, TooltipsShareOneControlPerLevel)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/><STRING id='s' default='from a string'/></MODEL>"
                     "<WIDGET width='50' height='50'><TOOLTIP text='a'/><TOOLTIP text='b'/>"
                     "<PARAM_TOOLTIP param_id='p'/><TOOLTIP string_id='s'/><R/>"
                     "<WIDGET width='20' height='20'><TOOLTIP text='c'/><R/></WIDGET>"
                     "<TOOLTIP text='d' shared='false' tip_style='balloon'/><R/><TOOLTIP text='e'/><R/></WIDGET>"
                     "<WIDGET width='50' height='50'><TOOLTIP tip_style='Balloon' shared='0'/><R/><TOOLTIP/><R/></WIDGET>"));
    ASSERT_EQ(tooltips.size(), 6u);
    ASSERT_NE(tooltips[0], nullptr);
    EXPECT_EQ(tooltips[1], tooltips[0]) << "a child widget's tooltip joins its parent's";
    ASSERT_NE(tooltips[2], nullptr);
    EXPECT_NE(tooltips[2], tooltips[0]) << "\"shared\" \"false\" makes a tooltip of its own";
    EXPECT_EQ(tooltips[3], tooltips[2]) << "which later tooltips of the level share";
    EXPECT_NE(tooltips[4], tooltips[2]);
    EXPECT_EQ(tooltips[5], tooltips[4]);
    EXPECT_EQ(tooltips[2]->GetBalloon(), 1);
    EXPECT_EQ(tooltips[4]->GetBalloon(), 0) << "the comparison is exact";
    // Opening makes each tooltip's own tool; the shared ones hold the others.
    skinHost->data.GetOpenList().SetArmed(true);
    ASSERT_TRUE(skinHost->data.GetOpenList().Execute());
    EXPECT_EQ(tooltips[0]->GetAreaCount(), 5u); // a, b, the parameter's and the string's text, c on the child
    EXPECT_EQ(tooltips[2]->GetAreaCount(), 2u); // d and e on the same widget
    EXPECT_EQ(tooltips[4]->GetAreaCount(), 2u);
}

TEST_F(CParamControlElementsTest, NativeControls)
{
    const std::string actions = "<MODEL><PARAM id='p'/></MODEL><P ref='t1.Update'/><P ref='t2.Update'/>"
                                "<PARAM_TEXT id='t1' param_id='p'/><PARAM_TEXT id='t2' param_id='p'/>";
    // Of two default buttons in one window the later wins.
    ASSERT_TRUE(Load(actions + "<SYSTEM_ACTION_BUTTON action_id='t1.Update' default_button='true'/>"
                               "<SYSTEM_ACTION_BUTTON action_id='t2.Update' default_button='1'/>"
                               "<SYSTEM_ACTION_BUTTON action_id='t2.Update'/>"));
    auto* chosen = dynamic_cast<DataModel::GUIWidgets::CGUISysActionButton*>(
        window.GetDefaultButtonManager().GetDefaultButton());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetActionControl().GetAction(), ObjectAs<Obj::IConstAction>("t2.Update"));
    // Unloading the skin takes its buttons out of the window's manager.
    skinHost->data.Clear();
    EXPECT_EQ(window.GetDefaultButtonManager().GetDefaultButton(), nullptr);

    // Outside any window the button keeps its own default state.
    ASSERT_TRUE(Load(actions + "<NOWIN><SYSTEM_ACTION_BUTTON action='t1.Update' default_button='true'/><R/></NOWIN>"));
    ASSERT_EQ(natives.size(), 1u);
    auto* alone = dynamic_cast<DataModel::GUIWidgets::CGUISysActionButton*>(natives[0]);
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->IsDefault());
    EXPECT_EQ(window.GetDefaultButtonManager().GetDefaultButton(), nullptr);

    // "button_style" is true only for "true" or "1".
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' type='boolean'/></MODEL>"
                     "<SYSTEM_PARAM_CHECKBOX param_id='p' button_style='yes'/><R/>"
                     "<SYSTEM_PARAM_CHECKBOX param_id='p' button_style='1'/><R/>"));
    ASSERT_EQ(natives.size(), 2u);
    auto* plain = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(natives[0]);
    auto* pushLike = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(natives[1]);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(pushLike, nullptr);
    EXPECT_FALSE(plain->IsPushLike());
    EXPECT_TRUE(pushLike->IsPushLike());
    EXPECT_NE(plain->GetParamControl().GetControlledParam(), nullptr);

    // The edit box edits its parameter as text.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><PARAM_TEXT_EDIT_BOX param_id='p'/><R/>"));
    ASSERT_EQ(natives.size(), 1u);
    auto* box = dynamic_cast<DataModel::GUIWidgets::CGUISysParamTextEditBox*>(natives[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParamTextControl().GetControlledParam(), ObjectAs<Obj::ICaptureParam>("p"));

    // Font objects exist only for referenced identifiers.
    ASSERT_TRUE(Load(actions + "<P ref='s.font_size'/><P ref='d.font_weight'/>"
                               "<SYSTEM_ACTION_BUTTON id='s' action_id='t1.Update' font_size='20'/>"
                               "<SYSTEM_PARAM_DROPDOWN_LIST id='d' param_id='p'/>"));
    auto* size = ObjectAs<Obj::ICaptureParam>("s.font_size");
    ASSERT_NE(size, nullptr);
    EXPECT_DOUBLE_EQ(size->GetValue(), 20.0);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("s.font_weight"), nullptr);
    EXPECT_NE(ObjectAs<Obj::IConstCaptureParam>("d.font_weight"), nullptr);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("d.font_size"), nullptr);
}

// The fonts of the native controls as their catalogue entries: size (double),
// style and weight (int) and face (text), all writable with the wrapper's own
// event (a native control's font has no change event), each followed after the
// control's font changed directly.
TEST_F(CParamControlElementsTest, NativeControlFontCatalogueEntries)
{
    using DataModel::Testing::EWrapperKind;
    using DataModel::Testing::EWrapperProvider;
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><P ref='t.Update'/><PARAM_TEXT id='t' param_id='p'/>"
                     "<P ref='s.font_size;s.font_style;s.font_weight;s.font_face;d.font_size;d.font_style;"
                     "d.font_weight;d.font_face;e.font_size;e.font_style;e.font_weight;e.font_face'/>"
                     "<SYSTEM_ACTION_BUTTON id='s' action_id='t.Update'/><R/>"
                     "<SYSTEM_PARAM_DROPDOWN_LIST id='d' param_id='p'/><R/>"
                     "<PARAM_TEXT_EDIT_BOX id='e' param_id='p'/><R/>"));
    ASSERT_EQ(natives.size(), 3u);
    auto* button = dynamic_cast<GUI::Widgets::CButton*>(natives[0]);
    auto* list = dynamic_cast<GUI::Widgets::CDropDownListWidgetBase*>(natives[1]);
    auto* box = dynamic_cast<GUI::Widgets::CTextEditBoxBase*>(natives[2]);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(box, nullptr);
    using FChange = std::function<void(Graphics::IFontDescription&)>;
    auto changer = [](auto* owner)
    {
        return [owner](const FChange& change)
        {
            const Graphics::IFont* font = owner->GetFont();
            std::unique_ptr<Graphics::IFont> copy(
                (font != nullptr ? *font : Graphics::GetDefaultSystemFont()).Clone());
            change(copy->GetDescription());
            owner->SetFont(*copy);
        };
    };
    const std::pair<std::string, std::function<void(const FChange&)>> owners[] = {
        {"s", changer(button)}, {"d", changer(list)}, {"e", changer(box)}};
    std::list<std::string> ids;
    for (const auto& [prefix, change] : owners)
    {
        auto id = [&](const char* word) { return ids.emplace_back(prefix + word).c_str(); };
        const DataModel::Testing::SCatalogueEntry entries[] = {
            {id(".font_size"), EWrapperKind::Param, true, EWrapperProvider::Own,
             [&] { change([](Graphics::IFontDescription& d) { d.SetHeight(23, d.GetHeightUnit()); }); },
             [] { return 23.0; }},
            {id(".font_style"), EWrapperKind::Param, true, EWrapperProvider::Own,
             [&] { change([](Graphics::IFontDescription& d) { d.SetItalic(true); }); }, [] { return 1.0; }},
            {id(".font_weight"), EWrapperKind::Param, true, EWrapperProvider::Own,
             [&] { change([](Graphics::IFontDescription& d) { d.SetWeight(800); }); }, [] { return 1.0; }},
            {id(".font_face"), EWrapperKind::String, true, EWrapperProvider::Own,
             [&] { change([](Graphics::IFontDescription& d) { d.SetFaceName("Serif"); }); }, [] { return 5.0; }},
        };
        for (const DataModel::Testing::SCatalogueEntry& entry : entries)
            DataModel::Testing::CheckCatalogueEntry(
                skinHost->data.GetSkinModel().GetObjects()->GetObject(entry.id), entry);
    }
}

TEST_F(CParamControlElementsTest, InvisibleFormsTakeTheirSizeAndBindTheirParameter)
{
    namespace W = DataModel::GUIWidgets;
    using Bound = std::function<Obj::ICaptureParam*(GUI::ILightWidget*)>;
    struct SCase
    {
        const char* element;
        Bound bound;
    };
    const SCase cases[] = {
        {"INVISIBLE_PARAM_KNOB",
         [](GUI::ILightWidget* w)
         { return dynamic_cast<W::CGUIInvisibleParamKnob&>(*w).GetParamControl().GetControlledParam(); }},
        {"INVISIBLE_PARAM_SLIDER",
         [](GUI::ILightWidget* w)
         { return dynamic_cast<W::CGUIInvisibleParamLinearSlider&>(*w).GetParamControl().GetControlledParam(); }},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH",
         [](GUI::ILightWidget* w)
         { return dynamic_cast<W::CGUIInvisibleParamToggleSwitch&>(*w).GetParamControl().GetControlledParam(); }},
        {"INVISIBLE_PARAM_MENU_BUTTON",
         [](GUI::ILightWidget* w)
         { return dynamic_cast<W::CGUIInvisibleParamDropDownList&>(*w).GetParamControl().GetControlledParam(); }},
    };
    for (const SCase& c : cases)
    {
        // The size is given in skin pixels and scaled.
        ASSERT_TRUE(Load(std::string("<MODEL><PARAM id='p'/></MODEL><P ref='c.default_keys_enabled'/><") + c.element +
                         " id='c' param_id='p' width='30' height='20' scaling='1.5' default_keys_enabled='0'/>"))
            << c.element;
        auto* widget = Child<GUI::ILightWidget>();
        ASSERT_NE(widget, nullptr) << c.element;
        EXPECT_EQ(widget->GetSize(), Core::C2DSize(45, 30)) << c.element;
        EXPECT_EQ(c.bound(widget), ObjectAs<Obj::ICaptureParam>("p")) << c.element;
        auto* keys = ObjectAs<Obj::ICaptureParam>("c.default_keys_enabled");
        ASSERT_NE(keys, nullptr) << c.element;
        EXPECT_DOUBLE_EQ(keys->GetValue(), 0.0) << c.element;
    }

    // The slider's drag range is its length unless the skin gives one.
    for (const auto& [attributes, range] : {std::pair{"", 30.0}, std::pair{"pixel_range='100'", 150.0}})
    {
        ASSERT_TRUE(Load(std::string("<MODEL><PARAM id='p'/></MODEL><INVISIBLE_PARAM_SLIDER param_id='p' width='30'"
                                     " height='20' scaling='1.5' ") +
                         attributes + "/>"));
        EXPECT_DOUBLE_EQ(Child<W::CGUIInvisibleParamLinearSlider>()->GetMouseControl().GetPixelRange(), range)
            << attributes;
    }

    // A drag over the invisible knob moves the parameter as one gesture of the skin.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' min='0' max='1' default='0.5'/></MODEL>"
                     "<INVISIBLE_PARAM_KNOB param_id='p' width='20' height='20' pixel_range='100'/>"));
    auto* knob = Child<W::CGUIInvisibleParamKnob>();
    ASSERT_NE(knob, nullptr);
    auto* param = ObjectAs<Obj::ICaptureParam>("p");
    MoveOver(*knob, 10, 10);
    Press();
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 1);
    MoveOver(*knob, 10, -15);
    EXPECT_NEAR(param->GetValue(), 0.75, 1e-9);
    Release();
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 0);
}

TEST_F(CParamControlElementsTest, InvisibleActionButtonRunsItsActions)
{
    namespace W = DataModel::GUIWidgets;
    // ACT publishes an action under its "id" that counts its runs in `left` or `right`.
    OrvelTests::CCountingCommand left, right;
    auto* actionElement = new CRecordingWidgetParser;
    actionElement->onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
    {
        const std::string id = attributes.GetValue("id");
        auto* action = new Obj::CAction(id == "left" ? &left : &right, false);
        return handler.GetModelFactory().GetModel().AddObject(id.c_str(), static_cast<Obj::IConstAction*>(action),
                                                              &handler.GetModelFactory().GetRequiredObjects(), 1);
    };
    loader->GetHandler().AddCustomWidgetParser("ACT", actionElement, true);
    const std::string actions = "<P ref='left'/><P ref='right'/><ACT id='left'/><ACT id='right'/>";

    // "action" beats "action_id"; the right click runs the second action.
    ASSERT_TRUE(Load(actions + "<INVISIBLE_ACTION_BUTTON width='20' height='10'/>"
                               "<INVISIBLE_ACTION_BUTTON action='left' action_id='right'"
                               " right_click_action_id='right' width='20' height='10'/>"));
    EXPECT_EQ(log.GetLevelCount(0) + log.GetLevelCount(1), 0) << "the button without an action reports nothing";
    auto* button = Child<W::CGUIInvisibleActionButton>(1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetSize(), Core::C2DSize(20, 10));
    MoveOver(*button, 5, 5);
    Press();
    EXPECT_EQ(left.GetCount(), 0) << "runs at the release";
    Release();
    EXPECT_EQ(left.GetCount(), 1);
    EXPECT_EQ(right.GetCount(), 0);
    Click(1);
    EXPECT_EQ(right.GetCount(), 1);
    EXPECT_EQ(left.GetCount(), 1);

    // "execute_on_mouse_down" runs it at the press.
    left.Reset();
    ASSERT_TRUE(Load(actions + "<INVISIBLE_ACTION_BUTTON action_id='left' execute_on_mouse_down='1'"
                               " width='20' height='10'/>"));
    button = Child<W::CGUIInvisibleActionButton>();
    ASSERT_NE(button, nullptr);
    MoveOver(*button, 5, 5);
    Press();
    EXPECT_EQ(left.GetCount(), 1);
    Release();
    EXPECT_EQ(left.GetCount(), 1);
}

TEST_F(CParamControlElementsTest, MenuButtonsListThePositionsWithTheSkinsTexts)
{
    namespace W = DataModel::GUIWidgets;
    const std::string model = "<MODEL><PARAM id='p' min='0' max='1' default='0'/>"
                              "<PARAM id='d' min='0' max='100'/></MODEL>";
    struct SCase
    {
        const char* element;
        std::vector<std::string> items;
    };
    const SCase cases[] = {
        {"<IMAGE_PARAM_MENU_BUTTON param_id='p' image='strip.png' positions_count='3' content='[{value}]'/>",
         {"[0.0]", "[0.5]", "[1.0]"}},
        // The display description makes the texts; the choice still sets the parameter.
        {"<INVISIBLE_PARAM_MENU_BUTTON param_id='p' display_param_info_id='d.info' width='20' height='20'"
         " positions_count='3'/>",
         {"0.0", "50.0", "100.0"}},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(model + c.element)) << c.element;
        auto* widget = Child<GUI::ILightWidget>();
        ASSERT_NE(widget, nullptr);
        W::CDropDownListButtonAction* menu = nullptr;
        if (auto* image = dynamic_cast<W::CGUIImageParamDropDownList*>(widget))
            menu = &image->GetMenuAction();
        if (auto* invisible = dynamic_cast<W::CGUIInvisibleParamDropDownList*>(widget))
            menu = &invisible->GetMenuAction();
        ASSERT_NE(menu, nullptr) << c.element;
        MoveOver(*widget, 5, 5);
        auto typed = TypeIntoNextSkinMenu({WinUi::VK_DOWN, WinUi::VK_DOWN, WinUi::VK_RETURN});
        Click();
        ASSERT_TRUE(typed.get()) << c.element;
        EXPECT_EQ(menu->GetLastItemTexts(), c.items) << c.element;
        EXPECT_DOUBLE_EQ(ObjectAs<Obj::ICaptureParam>("p")->GetValue(), 0.5) << c.element;
        EXPECT_EQ(skinHost->data.GetCaptureCount(), 0) << c.element;
    }

    // Reversed when the attribute is absent or reads "true"; any other word runs
    // the wheel the other way.
    for (const auto& [attributes, reversed] :
         {std::pair{"", true}, std::pair{"reverse_mouse_wheel='true'", true},
          std::pair{"reverse_mouse_wheel='1'", false}, std::pair{"reverse_mouse_wheel='false'", false}})
    {
        ASSERT_TRUE(Load(model + "<IMAGE_PARAM_MENU_BUTTON param_id='p' image='strip.png' " + attributes + "/>"));
        EXPECT_EQ(Child<W::CGUIImageParamDropDownList>()->GetDropDownUserControl().GetReverseMouseWheel(), reversed)
            << attributes;
    }
}

TEST_F(CParamControlElementsTest, MetersFollowTheirParameterReadOnly)
{
    namespace W = DataModel::GUIWidgets;
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' min='0' max='100'/></MODEL><P ref='m.value'/><P ref='l.value'/>"
                     "<IMAGE_PARAM_METER id='m' param_id='p' image='strip.png' images_count='4'/>"
                     "<IMAGE_PARAM_LINEAR_METER id='l' param_id='p' orientation='horizontal' image='track.png'"
                     " thumb_image='thumb.png' margin_before='3' margin_after='2'/>"));
    auto* meter = Child<W::CGUIImageParamMeter>(0);
    auto* linear = Child<W::CGUIImageParamLinearMeter>(1);
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(meter->GetSize(), Core::C2DSize(16, 16)) << "one frame of four";
    EXPECT_EQ(meter->GetMeterGraphics().GetImagesCount(), 4);
    EXPECT_TRUE(linear->GetMeterGraphics().GetTrack().IsHorizontal());
    EXPECT_EQ(linear->GetMeterGraphics().GetTrack().GetMarginBefore(), 3);
    EXPECT_EQ(linear->GetMeterGraphics().GetTrack().GetMarginAfter(), 2);
    EXPECT_EQ(linear->GetSize(), linear->GetMeterGraphics().GetNaturalSize());
    // The image meter has a position per frame: 25 shows the nearest of 0, 1/3, 2/3 and 1.
    for (const auto& [id, position] : {std::pair{"m.value", 1.0 / 3.0}, std::pair{"l.value", 0.25}})
    {
        auto* value = ObjectAs<Obj::IConstCaptureParam>(id);
        ASSERT_NE(value, nullptr) << id;
        EXPECT_EQ(ObjectAs<Obj::ICaptureParam>(id), nullptr) << id << " is read-only";
        ObjectAs<Obj::ICaptureParam>("p")->SetValue(25.0);
        EXPECT_DOUBLE_EQ(value->GetValue(), position) << id;
    }
    // The value reports the meter's own gesture state, not one of its own.
    using SViewer = std::pair<const char*, const Core::IConstCapture*>;
    for (const auto& [id, viewer] : {SViewer{"m.value", &meter->GetViewer()}, SViewer{"l.value", &linear->GetViewer()}})
    {
        auto* value = ObjectAs<Obj::IConstCaptureParam>(id);
        EXPECT_EQ(&value->GetCaptureEvent(), &viewer->GetCaptureEvent()) << id;
        EXPECT_EQ(&value->GetReleaseEvent(), &viewer->GetReleaseEvent()) << id;
        EXPECT_EQ(value->IsCaptured(), viewer->IsCaptured()) << id;
    }
    // Meters let the mouse through to what lies beneath.
    EXPECT_FALSE(meter->GetMouseSensitive());
    EXPECT_FALSE(linear->GetMouseSensitive());

    // A read-only object is fine for a meter, where a control refuses it.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><P ref='b.pushed'/>"
                     "<IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png'/>"
                     "<IMAGE_PARAM_METER param_id='b.pushed' image='strip.png' scaling='2' images_count='0'/>"
                     "<IMAGE_PARAM_LINEAR_METER param_id='b.pushed' image='track.png' margin_before='3'"
                     " scaling='2'/>"));
    meter = Child<W::CGUIImageParamMeter>(1);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetViewer().GetParam(), ObjectAs<Obj::IConstCaptureParam>("b.pushed"));
    EXPECT_EQ(meter->GetMeterGraphics().GetImagesCount(), 1);
    EXPECT_EQ(CountLines(log, "IMAGE_PARAM_METER, images_count below 1, 1 is used"), 1);
    linear = Child<W::CGUIImageParamLinearMeter>(2);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->GetMeterGraphics().GetTrack().GetMarginBefore(), 6) << "scaled";
    EXPECT_FALSE(linear->GetMeterGraphics().GetTrack().IsHorizontal());
}

TEST_F(CParamControlElementsTest, JoystickBindsTheAxesItIsGiven)
{
    namespace W = DataModel::GUIWidgets;
    const std::string model = "<MODEL><PARAM id='px'/><PARAM id='py' min='0' max='100'/><PARAM id='pz'/></MODEL>";
    const char* warning = "XYZ_IMAGE_PARAM_JOYSTICK, not connected to any parameter (x, y or z)";
    struct SCase
    {
        const char* attributes;
        bool x, y, z; // enabled axes
        double zRange; // of the mouse part
        int warnings;
    };
    const SCase cases[] = {
        {"x_param_id='px'", true, false, false, 0.0, 0},
        {"y_param_id='py' z_param_id='pz'", false, true, true, 40.0, 0},
        {"x_param_id='px' y_param_id='py' z_param_id='pz' x_enabled='0'", false, true, true, 40.0, 0},
        {"", false, false, false, 0.0, 1},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(model + "<XYZ_IMAGE_PARAM_JOYSTICK thumb_image='thumb.png' width='100' height='80' " +
                         c.attributes + "/>"))
            << c.attributes;
        auto* joystick = Child<W::CGUIImageParamJoystick>();
        ASSERT_NE(joystick, nullptr) << c.attributes;
        EXPECT_EQ(joystick->GetXControl().IsEnabled(), c.x) << c.attributes;
        EXPECT_EQ(joystick->GetYControl().IsEnabled(), c.y) << c.attributes;
        EXPECT_EQ(joystick->GetZControl().IsEnabled(), c.z) << c.attributes;
        EXPECT_DOUBLE_EQ(joystick->GetMouseControl().GetZPixelRange(), c.zRange) << c.attributes;
        // A double click on the thumb opens z's fine-edit dialog only when z is bound.
        // The 20 x 10 thumb sits centred on the bottom-left corner: its right half is inside.
        const Core::C2DPoint thumb = joystick->GetJoystickGraphics().GetThumbPosition();
        MoveOver(*joystick, thumb.x + 15, thumb.y + 2);
        Press();
        Release();
        Press();
        Release();
        clock.Advance(1000);
        EXPECT_EQ(joystick->GetMouseControl().GetFineEditDialog() != nullptr, c.zRange != 0.0) << c.attributes;
        EXPECT_EQ(CountLines(log, warning), c.warnings) << c.attributes;
        EXPECT_EQ(log.GetLevelCount(0), 0) << c.attributes;
    }

    // Each bound axis has its own objects; the thumb's box and the margins.
    ASSERT_TRUE(Load(model + "<P ref='j.x_enabled'/><P ref='j.y_value'/>"
                             "<XYZ_IMAGE_PARAM_JOYSTICK id='j' x_param_id='px' y_param_id='py' thumb_image='thumb.png'"
                             " width='100' height='80' margin='3' v_margin='5' thumb_width='7'/>"));
    auto* joystick = Child<W::CGUIImageParamJoystick>();
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->GetJoystickGraphics().GetHMargin(), 3);
    EXPECT_EQ(joystick->GetJoystickGraphics().GetVMargin(), 5);
    EXPECT_EQ(joystick->GetJoystickGraphics().GetThumbSizeInUse(), Core::C2DSize(7, 10));
    EXPECT_EQ(joystick->GetSize(), Core::C2DSize(100, 80));
    auto* xEnabled = ObjectAs<Obj::ICaptureParam>("j.x_enabled");
    ASSERT_NE(xEnabled, nullptr);
    xEnabled->SetValue(0.0);
    EXPECT_FALSE(joystick->GetXControl().IsEnabled());
    auto* yValue = ObjectAs<Obj::ICaptureParam>("j.y_value");
    ASSERT_NE(yValue, nullptr);
    ObjectAs<Obj::ICaptureParam>("py")->SetValue(25.0);
    EXPECT_DOUBLE_EQ(yValue->GetValue(), 0.25);
}

} // namespace
} // namespace Orvel::AppEngine
