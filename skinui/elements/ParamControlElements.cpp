// The begin handlers of the controls that edit or show one parameter or run an
// action: the knob, the linear slider, the stepping button, the momentary switch,
// the action button and the menu button, drawn from images or invisible over a
// picture drawn by other elements; the image and linear meters; the joystick.

#include <cmath>
#include <string>

#include "core/base/NumericCast.h"
#include "datamodel/controls/ActionControl.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "graphics/resources/ImageResources.h"
#include "gui/controls/params/ImageActionButton.h"
#include "gui/controls/params/ImageParamButton.h"
#include "gui/controls/pads/ImageParamJoystick.h"
#include "gui/controls/params/ImageParamKnob.h"
#include "gui/controls/params/ImageParamToggleSwitch.h"
#include "gui/controls/invisible/InvisibleParamControls.h"
#include "gui/controls/invisible/InvisibleParamDropDownList.h"
#include "gui/controls/params/LinearParamSlider.h"
#include "gui/controls/params/ParamDropDownList.h"
#include "gui/controls/params/ParamMeters.h"
#include "skin/SkinAttributes.h"
#include "skin/model/SkinModel.h"
#include "skinui/elements/ModelConnections.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
namespace Ctl = DataModel::Controls;
namespace ControlWidgets = DataModel::GUIWidgets;

template <class TButton>
using TButtonLoopParam = DataModel::TCaptureValueWrapper<TButton, Obj::IConstParamInfo, Obj::CParamInfo, bool, bool>;

struct SParamControlStateSuffix
{
    int slot;
    const char* suffix;
};

// The normal image first: the other looks fall back to its file.
constexpr SParamControlStateSuffix kParamControlStripLooks[] = {
    {GUI::PushableWidget::kNormal, ""},      {GUI::PushableWidget::kDisabled, "_disabled"},
    {GUI::PushableWidget::kHover, "_hover"}, {GUI::PushableWidget::kFocus, "_focus"},
    {GUI::PushableWidget::kPushed, "_pushed"},
};

// The slider's four looks, by the widget's own look values.
constexpr SParamControlStateSuffix kParamControlSliderLooks[] = {
    {GUI::kWidgetStateNormal, ""},
    {GUI::kWidgetStateDisabled, "_disabled"},
    {GUI::kWidgetStateMouseOver, "_hover"},
    {GUI::kWidgetStateFocused, "_focus"},
};

// The meters' two looks: active, and inactive while disabled.
constexpr SParamControlStateSuffix kParamControlMeterLooks[] = {
    {GUI::InactiveWidget::kActive, ""},
    {GUI::InactiveWidget::kInactive, "_disabled"},
};

// The track's unselected and selected images and the thumb's, one per look, then the
// drawer's size from them: the slider's and the linear meter's drawers.
template <std::size_t N, typename LoadSource>
void LoadLinearGraphicsImages(DataModel::GUIWidgets::CParamLinearMeterGraphicsBase& graphics,
                              const SParamControlStateSuffix (&looks)[N], LoadSource loadSource)
{
    auto load = [&](Graphics::CImageCatalog& catalog, const char* name)
    {
        for (const SParamControlStateSuffix& look : looks)
        {
            Graphics::ISharedImageResource* image = nullptr;
            Graphics::ISharedImageResource* mask = nullptr;
            if (loadSource(name, look.suffix, image, mask))
                catalog.SetImage(look.slot, image, mask);
            else
                delete mask;
        }
    };
    load(graphics.GetTrack().GetUnselectedImages(), "image");
    load(graphics.GetTrack().GetSelectedImages(), "image_selected");
    load(graphics.GetThumb().GetCatalog(), "thumb_image");
    graphics.GetTrack().UpdateSize();
    graphics.GetThumb().UpdateSize();
    graphics.SetSize(graphics.GetNaturalSize());
}

// The joystick thumb's looks, by the slots of its drawer.
constexpr SParamControlStateSuffix kParamControlThumbLooks[] = {
    {1, ""}, {0, "_disabled"}, {3, "_hover"}, {2, "_focus"}, {4, "_pushed"},
};

bool ParamControlWordIs(const Core::IConstNamedAttributes& attributes, const char* name, const char* word)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr && std::string(value) == word;
}

} // namespace

bool CSkinUIElementsHandler::BeginImageParamKnob(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* knob = new ControlWidgets::CGUIImageParamKnob(nullptr, m_modelFactory.GetModel().GetTimerProvider());
    if (Skin::IsValueFalse(attributes, "fine_edit_dialog_enabled"))
    {
        knob->GetMouseControl().fineEditEnabled = false;
        knob->GetKeyboardControl().fineEditEnabled = false;
    }
    ConnectToModelObject("param_id", knob->GetParamControl(), attributes);
    knob->GetKnobGraphics().SetImagesCount(ReadImagesCount(attributes));
    bool result = ApplyParamControlAttributes(knob->GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ExposeEnabled(knob->GetKeyboardControl(), attributes, "default_keys_") && result;

    if (const int range = ReadScaledPixelRange(attributes, "pixel_range"); range != -1)
        knob->SetPixelRange(range);
    ApplyMouseInputAttributes(knob->GetMouseControl(), attributes);
    knob->SetHorizontal(ParamControlWordIs(attributes, "orientation", "horizontal"));
    knob->GetKnobGraphics().SetImageStripOrientation(ParamControlWordIs(attributes, "image_orientation", "horizontal") ? 0 : 1);

    for (const SParamControlStateSuffix& look : kParamControlStripLooks)
    {
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::ISharedImageResource* mask = nullptr;
        if (LoadImageSource(attributes, {"image", look.suffix}, image, mask))
            knob->GetKnobGraphics().SetImageStripImage(look.slot, image, mask);
        else
            delete mask;
    }
    // The knob's own size is one frame; "width" and "height" are its cell's only.
    knob->GetKnobGraphics().SizeImageStripGraphicsToFrame();
    result = PublishPushState(knob->GetState(), attributes) && result;
    return AddLightWidget(knob, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginImageParamSlider(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* slider = new ControlWidgets::CSkinLinearParamSlider(nullptr, m_modelFactory.GetModel().GetTimerProvider());
    if (Skin::IsValueFalse(attributes, "fine_edit_dialog_enabled"))
    {
        slider->GetMouseControl().fineEditEnabled = false;
        slider->GetKeyboardControl().fineEditEnabled = false;
    }
    ConnectToModelObject("param_id", slider->GetParamControl(), attributes);
    slider->SetHorizontal(ParamControlWordIs(attributes, "orientation", "horizontal"));
    ApplyMouseInputAttributes(slider->GetMouseControl(), attributes);
    bool result = m_modelFactory.ExposeEnabled(slider->GetKeyboardControl(), attributes, "default_keys_");
    // "positions_count" reaches the drawer through the control it follows.
    result = ApplyParamControlAttributes(slider->GetParamControl(), attributes, nullptr) && result;

    ControlWidgets::CSkinParamLinearSliderGraphics& graphics = slider->GetSliderGraphics();
    const double imageScale = GetPixelScaleFactor() * Skin::GetDoubleValue(attributes, "image_scaling", 1.0);
    auto scaledMargin = [&](const char* name)
    { return Core::SaturatingCast<int>(std::round(Skin::GetIntAttribute(attributes, name, 0) * imageScale)); };
    graphics.GetTrack().SetMarginBefore(scaledMargin("margin_before"));
    graphics.GetTrack().SetMarginAfter(scaledMargin("margin_after"));
    auto scaledCenter = [&](const char* name)
    {
        const double value = Skin::GetDoubleValue(attributes, name, -1.0);
        return value == -1.0 ? -1.0 : value * imageScale;
    };
    graphics.SetTrackCenter(scaledCenter("h_center"), scaledCenter("v_center"));
    graphics.SetThumbCenter(scaledCenter("thumb_h_center"), scaledCenter("thumb_v_center"));

    LoadLinearGraphicsImages(graphics, kParamControlSliderLooks,
                             [&](const char* name, const char* suffix, Graphics::ISharedImageResource*& image,
                                 Graphics::ISharedImageResource*& mask)
                             { return LoadImageSource(attributes, {name, suffix}, image, mask); });
    ApplyWidgetSize(graphics, attributes);

    if (const int range = ReadScaledPixelRange(attributes, "pixel_range"); range != -1)
        slider->SetPixelRange(range);
    result = PublishPushState(slider->GetState(), attributes) && result;
    return AddLightWidget(slider, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginImageParamButton(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new ControlWidgets::CGUIImageParamButton(nullptr);
    ConnectToModelObject("param_id", button->GetParamControl(), attributes);
    button->GetKnobGraphics().SetImagesCount(ReadImagesCount(attributes));
    button->GetKnobGraphics().SetImageStripOrientation(
        ParamControlWordIs(attributes, "image_orientation", "horizontal") ? 0 : 1);
    button->SetLoop(!Skin::IsValueFalse(attributes, "loop"));
    button->GetUserControl().SetResetModifierKey(ReadResetModifierKey(attributes));
    bool result = ApplyParamControlAttributes(button->GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ExposeEnabled(button->GetUserControl().GetKeysEnable(), attributes, "default_keys_") &&
             result;

    for (const SParamControlStateSuffix& look : kParamControlStripLooks)
    {
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::ISharedImageResource* mask = nullptr;
        if (LoadImageSource(attributes, {"image", look.suffix}, image, mask))
            button->GetKnobGraphics().SetImageStripImage(look.slot, image, mask);
        else
            delete mask;
    }
    button->GetKnobGraphics().SizeImageStripGraphicsToFrame();

    result = PublishPushState(button->GetState(), attributes) && result;
    result = PublishButtonLoop(*button, attributes) && result;
    return AddLightWidget(button, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginInvisibleParamButton(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new ControlWidgets::CGUIInvisibleParamButton();
    ConnectToModelObject("param_id", button->GetParamControl(), attributes);
    button->SetLoop(!Skin::IsValueFalse(attributes, "loop"));
    bool result = ApplyParamControlAttributes(button->GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ExposeEnabled(button->GetUserControl().GetKeysEnable(), attributes, "default_keys_") &&
             result;
    result = ApplyWidgetSize(*button->GetWidgetGraphics(), attributes) && result;
    result = PublishPushState(button->GetState(), attributes) && result;
    result = PublishButtonLoop(*button, attributes) && result;
    return AddLightWidget(button, attributes, true, true, true, true, true) && result;
}

template <class TButton>
bool CSkinUIElementsHandler::PublishButtonLoop(TButton& button, const Core::IConstNamedAttributes& attributes)
{
    const std::string subId = ReferencedSubId(attributes, "loop");
    if (subId.empty())
        return true;
    Obj::CParamInfo info(0, 0.0, 1.0, button.GetLoop() ? 1.0 : 0.0, "Loop", nullptr, nullptr,
                         new Obj::CEnumToText("false;true", 0, false));
    bool result = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, "loop");
    auto* wrapper = new TButtonLoopParam<TButton>(&button, &TButton::GetLoop, &TButton::SetLoop);
    wrapper->GetWritableInfo().CopyFrom(info);
    return m_modelFactory.GetModel().AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper),
                                               &m_modelFactory.GetRequiredObjects(), 1) &&
           result;
}

bool CSkinUIElementsHandler::BeginImageParamToggleSwitch(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* toggle = new ControlWidgets::CGUIImageParamToggleSwitch(nullptr);
    bool result = ApplyParamControlAttributes(toggle->GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ExposeEnabled(toggle->GetUserControl().GetKeysEnable(), attributes, "default_keys_") &&
             result;
    ConnectToModelObject("param_id", toggle->GetParamControl(), attributes);
    LoadPushableStateImages(toggle->GetImageGraphics(), attributes);
    result = PublishPushState(toggle->GetState(), attributes) && result;
    return AddLightWidget(toggle, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginImageActionButton(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new ControlWidgets::CGUIImageActionButton(nullptr, nullptr);
    // Only a named action is bound: a button without one reports nothing.
    if (attributes.GetValue("action_id") != nullptr || attributes.GetValue("action") != nullptr)
        ConnectToModelObject("action_id", button->GetLeftActionControl(), attributes);
    if (attributes.GetValue("right_click_action_id") != nullptr)
        ConnectToModelObject("right_click_action_id", button->GetRightActionControl(), attributes);
    LoadPushableStateImages(button->GetImageGraphics(), attributes);
    bool result = PublishPushState(button->GetState(), attributes);
    button->GetUserControl().SetExecuteOnPress(Skin::GetBoolAttribute(attributes, "execute_on_mouse_down"));
    result = m_modelFactory.ExposeEnabled(button->GetUserControl().GetKeysEnable(), attributes, "default_keys_") &&
             result;
    result = AddLightWidget(button, attributes, true, false, true, true, true) && result;
    button->FollowLeftAction();
    m_skinUI.AddCaptureSource(button->GetLeftActionControl());
    return result;
}

bool CSkinUIElementsHandler::BeginInvisibleParamKnob(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* knob = new ControlWidgets::CGUIInvisibleParamKnob(m_modelFactory.GetModel().GetTimerProvider());
    if (Skin::IsValueFalse(attributes, "fine_edit_dialog_enabled"))
        knob->SetFineEditDialogEnabled(false);
    ConnectToModelObject("param_id", knob->GetParamControl(), attributes);
    bool result = ApplyParamControlAttributes(knob->GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ExposeEnabled(knob->GetKeyboardControl(), attributes, "default_keys_") && result;
    if (const int range = ReadScaledPixelRange(attributes, "pixel_range"); range != -1)
        knob->SetPixelRange(range);
    ApplyMouseInputAttributes(knob->GetMouseControl(), attributes);
    knob->SetHorizontal(ParamControlWordIs(attributes, "orientation", "horizontal"));
    result = ApplyWidgetSize(*knob->GetWidgetGraphics(), attributes) && result;
    result = PublishPushState(knob->GetState(), attributes) && result;
    return AddLightWidget(knob, attributes, true, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginInvisibleParamSlider(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* slider = new ControlWidgets::CGUIInvisibleParamLinearSlider(m_modelFactory.GetModel().GetTimerProvider());
    if (Skin::IsValueFalse(attributes, "fine_edit_dialog_enabled"))
        slider->SetFineEditDialogEnabled(false);
    ConnectToModelObject("param_id", slider->GetParamControl(), attributes);
    slider->SetHorizontal(ParamControlWordIs(attributes, "orientation", "horizontal"));
    ApplyMouseInputAttributes(slider->GetMouseControl(), attributes);
    bool result = ApplyParamControlAttributes(slider->GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ExposeEnabled(slider->GetKeyboardControl(), attributes, "default_keys_") && result;
    result = ApplyWidgetSize(*slider->GetWidgetGraphics(), attributes) && result;
    // After the size, which sets the range to the slider's length: a skin's own range wins.
    if (const int range = ReadScaledPixelRange(attributes, "pixel_range"); range != -1)
        slider->SetPixelRange(range);
    result = PublishPushState(slider->GetState(), attributes) && result;
    return AddLightWidget(slider, attributes, true, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginInvisibleParamToggleSwitch(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* toggle = new ControlWidgets::CGUIInvisibleParamToggleSwitch();
    bool result = ApplyParamControlAttributes(toggle->GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ExposeEnabled(toggle->GetUserControl().GetKeysEnable(), attributes, "default_keys_") &&
             result;
    ConnectToModelObject("param_id", toggle->GetParamControl(), attributes);
    result = ApplyWidgetSize(*toggle->GetWidgetGraphics(), attributes) && result;
    result = PublishPushState(toggle->GetState(), attributes) && result;
    return AddLightWidget(toggle, attributes, true, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginInvisibleActionButton(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new ControlWidgets::CGUIInvisibleActionButton();
    // As the image form: only a named action is bound.
    if (attributes.GetValue("action_id") != nullptr || attributes.GetValue("action") != nullptr)
        ConnectToModelObject("action_id", button->GetActionControl(), attributes);
    if (attributes.GetValue("right_click_action_id") != nullptr)
        ConnectToModelObject("right_click_action_id", button->GetRightClickActionControl(), attributes);
    bool result = ApplyWidgetSize(*button->GetWidgetGraphics(), attributes);
    result = PublishPushState(button->GetState(), attributes) && result;
    button->SetExecuteOnMouseDown(Skin::GetBoolAttribute(attributes, "execute_on_mouse_down"));
    result = m_modelFactory.ExposeEnabled(button->GetUserControl().GetKeysEnable(), attributes, "default_keys_") &&
             result;
    result = AddLightWidget(button, attributes, true, true, true, true, true) && result;
    // The widget follows its action's enabled state by itself.
    m_skinUI.AddCaptureSource(button->GetActionControl());
    return result;
}

bool CSkinUIElementsHandler::ApplyMenuButtonAttributes(ControlWidgets::CDropDownListButtonAction& menu,
                                                       ControlWidgets::CSkinParamDropDownUserControl& input,
                                                       const Core::IConstNamedAttributes& attributes)
{
    bool result = ApplyParamControlAttributes(menu.GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ExposeEnabled(input.GetKeysEnable(), attributes, "default_keys_") && result;
    result = m_modelFactory.ReadParamDataToTextAttributes(menu.GetItemTextViewer().GetConverter(), attributes,
                                                          nullptr) &&
             result;
    // Reversed unless the attribute gives another word than "true": the wheel
    // then runs down the list as it turns down.
    input.SetReverseMouseWheel(attributes.GetValue("reverse_mouse_wheel") == nullptr ||
                               ParamControlWordIs(attributes, "reverse_mouse_wheel", "true"));
    input.SetWheelEndDelay(Skin::GetIntAttribute(attributes, "mouse_wheel_end_capture_delay_ms", 200));
    ConnectToModelObject("param_id", menu.GetParamControl(), attributes);
    if (attributes.GetValue("display_param_info_id") != nullptr)
    {
        result = ApplyParamViewerOptions(menu.GetDisplayConfig(), attributes, nullptr) && result;
        BindParamInfo(menu.GetDisplayConfig(), attributes, "display_");
    }
    return result;
}

bool CSkinUIElementsHandler::BeginImageParamMenuButton(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    ISkinModel& model = m_modelFactory.GetModel();
    auto* menu =
        new ControlWidgets::CGUIImageParamDropDownList(nullptr, model.GetTimerProvider(), model.GetThreadInvoker());
    bool result = ApplyMenuButtonAttributes(menu->GetMenuAction(), menu->GetDropDownUserControl(), attributes);
    LoadPushableStateImages(menu->GetImageGraphics(), attributes);
    result = PublishPushState(menu->GetState(), attributes) && result;
    return AddLightWidget(menu, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginInvisibleParamMenuButton(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    ISkinModel& model = m_modelFactory.GetModel();
    auto* menu = new ControlWidgets::CGUIInvisibleParamDropDownList(nullptr, model.GetTimerProvider(),
                                                                    model.GetThreadInvoker());
    bool result = ApplyMenuButtonAttributes(menu->GetMenuAction(), menu->GetDropDownUserControl(), attributes);
    result = ApplyWidgetSize(*menu->GetWidgetGraphics(), attributes) && result;
    result = PublishPushState(menu->GetState(), attributes) && result;
    return AddLightWidget(menu, attributes, true, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginImageParamMeter(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* meter = new ControlWidgets::CGUIImageParamMeter();
    ConnectToModelObject("param_id", meter->GetViewer(), attributes);
    ControlWidgets::CGUIImageParamMeterGraphics& graphics = meter->GetMeterGraphics();
    graphics.SetImagesCount(ReadImagesCount(attributes));
    graphics.SetImageStripOrientation(ParamControlWordIs(attributes, "image_orientation", "horizontal") ? 0 : 1);
    const bool result = ApplyMeterAttributes(meter->GetViewer(), attributes);
    for (const SParamControlStateSuffix& look : kParamControlMeterLooks)
    {
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::ISharedImageResource* mask = nullptr;
        if (LoadImageSource(attributes, {"image", look.suffix}, image, mask))
            graphics.SetImageStripImage(look.slot, image, mask);
        else
            delete mask;
    }
    graphics.SizeImageStripGraphicsToFrame();
    return AddLightWidget(meter, attributes, false, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginImageParamLinearMeter(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* meter = new ControlWidgets::CGUIImageParamLinearMeter();
    ConnectToModelObject("param_id", meter->GetViewer(), attributes);
    ControlWidgets::CGUIImageParamLinearMeterGraphics& graphics = meter->GetMeterGraphics();
    graphics.GetTrack().SetHorizontal(ParamControlWordIs(attributes, "orientation", "horizontal"));
    bool result = ApplyMeterAttributes(meter->GetViewer(), attributes);
    auto scaledMargin = [&](const char* name)
    {
        return Core::SaturatingCast<int>(
            std::round(Skin::GetIntAttribute(attributes, name, 0) * GetPixelScaleFactor()));
    };
    graphics.GetTrack().SetMarginBefore(scaledMargin("margin_before"));
    graphics.GetTrack().SetMarginAfter(scaledMargin("margin_after"));

    LoadLinearGraphicsImages(graphics, kParamControlMeterLooks,
                             [&](const char* name, const char* suffix, Graphics::ISharedImageResource*& image,
                                 Graphics::ISharedImageResource*& mask)
                             { return LoadImageSource(attributes, {name, suffix}, image, mask); });
    result = ApplyWidgetSize(graphics, attributes) && result;
    return AddLightWidget(meter, attributes, false, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginXYZImageParamJoystick(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* joystick = new ControlWidgets::CGUIImageParamJoystick(nullptr, nullptr, nullptr,
                                                                m_modelFactory.GetModel().GetTimerProvider());
    struct SJoystickAxis
    {
        const char* prefix;
        Ctl::CParamControl& control;
    };
    const SJoystickAxis axes[] = {
        {"x_", joystick->GetXControl()}, {"y_", joystick->GetYControl()}, {"z_", joystick->GetZControl()}};
    bool result = true;
    bool anyAxis = false;
    for (const SJoystickAxis& axis : axes)
    {
        if (attributes.GetValue((std::string(axis.prefix) + "param_id").c_str()) == nullptr)
        {
            axis.control.SetEnabled(false);
            continue;
        }
        anyAxis = true;
        ConnectToModelObject("param_id", axis.control, attributes, axis.prefix);
        result = m_modelFactory.ExposeEnabled(axis.control, attributes, axis.prefix) && result;
    }
    if (attributes.GetValue("z_param_id") == nullptr)
    {
        // Without z the wheel, "+", "-" and the fine-edit dialog have nothing to edit.
        joystick->GetMouseControl().SetZPixelRange(0);
        joystick->GetKeyboardControl().SetZPixelRange(0);
        joystick->SetZFineEditEnabled(false);
    }

    ControlWidgets::CScratchPadMouseControl& mouse = joystick->GetMouseControl();
    mouse.SetResetModifierKey(ReadResetModifierKey(attributes));
    mouse.SetReverseMouseWheel(ParamControlWordIs(attributes, "reverse_mouse_wheel", "true"));
    mouse.SetWheelEndDelay(Skin::GetIntAttribute(attributes, "mouse_wheel_end_capture_delay_ms", 200));
    result = m_modelFactory.ExposeEnabled(joystick->GetKeyboardControl(), attributes, "default_keys_") && result;
    if (!anyAxis)
        LogElementWarning(", not connected to any parameter (x, y or z)");
    for (const SJoystickAxis& axis : axes)
        result = ApplyParamControlAttributes(axis.control, attributes, axis.prefix) && result;

    ControlWidgets::CImageJoystickGraphics& graphics = joystick->GetJoystickGraphics();
    for (const SParamControlStateSuffix& look : kParamControlThumbLooks)
    {
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::ISharedImageResource* mask = nullptr;
        if (LoadImageSource(attributes, {"thumb_image", look.suffix}, image, mask))
            graphics.SetThumbImage(look.slot, image, mask);
        else
            delete mask;
    }
    const int margin = Skin::GetIntAttribute(attributes, "margin", 0);
    auto scaledMargin = [&](const char* name)
    {
        return Core::SaturatingCast<int>(
            std::round(Skin::GetIntAttribute(attributes, name, margin) * GetPixelScaleFactor()));
    };
    graphics.SetHMargin(scaledMargin("h_margin"));
    graphics.SetVMargin(scaledMargin("v_margin"));
    // The thumb's hit box is in image pixels: not scaled.
    graphics.SetThumbSize(Core::C2DSize(Skin::GetIntAttribute(attributes, "thumb_width", -1),
                                        Skin::GetIntAttribute(attributes, "thumb_height", -1)));
    result = ApplyWidgetSize(graphics, attributes) && result;
    result = PublishPushState(joystick->GetState(), attributes) && result;
    return AddLightWidget(joystick, attributes, true, true, true, true, true) && result;
}

} // namespace Orvel::AppEngine
