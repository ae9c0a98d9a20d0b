// The begin handlers of the controls that edit one parameter or run an action: the
// image knob, linear slider, stepping button, momentary switch and action button,
// and the invisible stepping button laid over a picture drawn by other elements.

#include <cmath>
#include <string>

#include "core/NumericCast.h"
#include "datamodel/controls/ActionControl.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "graphics/ImageResources.h"
#include "gui/controls/ImageActionButton.h"
#include "gui/controls/ImageParamButton.h"
#include "gui/controls/ImageParamKnob.h"
#include "gui/controls/ImageParamToggleSwitch.h"
#include "gui/controls/InvisibleParamControls.h"
#include "gui/controls/LinearParamSlider.h"
#include "skin/SkinAttributes.h"
#include "skin/model/SkinModel.h"
#include "skinui/ModelConnections.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinUIElementsHandler.h"
#include "skinui/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
namespace ControlWidgets = DataModel::GUIWidgets;

// Presents a button's bool getter and setter as a parameter. PublishButtonLoop uses it for both
// kinds of stepping button.
template <class TButton>
using TButtonLoopParam = DataModel::TCaptureValueWrapper<TButton, Obj::IConstParamInfo, Obj::CParamInfo, bool, bool>;

// Joins a look's slot in the widget's graphics to the ending of its attribute name. The hover look
// of "image" is thus read with the ending "_hover", and the normal look has no ending.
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

// The match is exact and case-sensitive, and an absent attribute matches nothing. "Horizontal"
// with a capital therefore counts as not horizontal.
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
    // Mouse and keyboard can each open the dialog, so both are switched off together. Without the
    // attribute they keep their own defaults.
    if (Skin::IsValueFalse(attributes, "fine_edit_dialog_enabled"))
    {
        knob->GetMouseControl().fineEditEnabled = false;
        knob->GetKeyboardControl().fineEditEnabled = false;
    }
    ConnectToModelObject("param_id", knob->GetParamControl(), attributes);
    // The count and the orientation of the strip are set before the graphics are sized to one
    // frame further down, because a frame is a share of the whole strip.
    knob->GetKnobGraphics().SetImagesCount(ReadImagesCount(attributes));
    bool result = ApplyParamControlAttributes(knob->GetParamControl(), attributes, nullptr);
    // The call stands before && so that the keyboard setting is exposed even when the control's
    // attributes failed. The handlers below combine their results in the same order.
    result = m_modelFactory.ExposeEnabled(knob->GetKeyboardControl(), attributes, "default_keys_") && result;

    // A result of -1 means that no range is to be set, and the knob keeps its own.
    if (const int range = ReadScaledPixelRange(attributes, "pixel_range"); range != -1)
        knob->SetPixelRange(range);
    ApplyMouseInputAttributes(knob->GetMouseControl(), attributes);
    knob->SetHorizontal(ParamControlWordIs(attributes, "orientation", "horizontal"));
    // Only the word "horizontal" gives 0; another word or no attribute gives 1.
    knob->GetKnobGraphics().SetImageStripOrientation(ParamControlWordIs(attributes, "image_orientation", "horizontal") ? 0 : 1);

    for (const SParamControlStateSuffix& look : kParamControlStripLooks)
    {
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::ISharedImageResource* mask = nullptr;
        // On success the image and mask are handed to the graphics. On failure the look is passed
        // over without failing the element, and a mask that was read alone is deleted because
        // nothing takes it. Deleting a null mask does nothing.
        if (LoadImageSource(attributes, {"image", look.suffix}, image, mask))
            knob->GetKnobGraphics().SetImageStripImage(look.slot, image, mask);
        else
            delete mask;
    }
    // The knob's own size is one frame; "width" and "height" are its cell's only.
    knob->GetKnobGraphics().SizeImageStripGraphicsToFrame();
    // Published before the knob is added, and the && order below makes sure it is added even if
    // publishing failed.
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
    // The skin's own factor multiplies the pixel scale: a pixel scale of 2 with "image_scaling"
    // 0.5 leaves lengths unchanged. Margins and centres both use this product.
    const double imageScale = GetPixelScaleFactor() * Skin::GetDoubleValue(attributes, "image_scaling", 1.0);
    // Margins become whole pixels, with halves rounded away from zero: 3 at a scale of 1.5 is 4.5
    // and gives 5. The saturating cast is there because converting a double beyond the range of
    // int is undefined.
    auto scaledMargin = [&](const char* name)
    { return Core::SaturatingCast<int>(std::round(Skin::GetIntAttribute(attributes, name, 0) * imageScale)); };
    graphics.GetTrack().SetMarginBefore(scaledMargin("margin_before"));
    graphics.GetTrack().SetMarginAfter(scaledMargin("margin_after"));
    auto scaledCenter = [&](const char* name)
    {
        // -1 stands for a centre that was not given and must pass through unscaled: at a scale of
        // 2 it would become -2 and look like a real position. A given centre of 10 at 1.5 becomes
        // 15, and fractions are kept.
        const double value = Skin::GetDoubleValue(attributes, name, -1.0);
        return value == -1.0 ? -1.0 : value * imageScale;
    };
    graphics.SetTrackCenter(scaledCenter("h_center"), scaledCenter("v_center"));
    graphics.SetThumbCenter(scaledCenter("thumb_h_center"), scaledCenter("thumb_v_center"));

    // Fills one catalogue with the four looks. It runs three times, for the unselected track, the
    // selected track and the thumb, and differs only in the base name. A look that does not load
    // leaves its slot untouched.
    auto load = [&](Graphics::CImageCatalog& catalog, const char* name)
    {
        for (const SParamControlStateSuffix& look : kParamControlSliderLooks)
        {
            Graphics::ISharedImageResource* image = nullptr;
            Graphics::ISharedImageResource* mask = nullptr;
            if (LoadImageSource(attributes, {name, look.suffix}, image, mask))
                catalog.SetImage(look.slot, image, mask);
            else
                delete mask;
        }
    };
    load(graphics.GetTrack().GetUnselectedImages(), "image");
    load(graphics.GetTrack().GetSelectedImages(), "image_selected");
    load(graphics.GetThumb().GetCatalog(), "thumb_image");
    // The order matters. Track and thumb first take their sizes from the images just loaded, then
    // the whole takes its natural size, and the size attributes are applied last so that they can
    // override it.
    graphics.GetTrack().UpdateSize();
    graphics.GetThumb().UpdateSize();
    graphics.SetSize(graphics.GetNaturalSize());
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
    // Looping is on unless the attribute is false. It is set before PublishButtonLoop, which reads
    // it back as the default of the published parameter.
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
    // Comes after the loop because the size of a frame depends on the strips loaded there.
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
    // There is no image to take a size from, so the size comes from the attributes, and here a
    // failure to apply it fails the element.
    result = ApplyWidgetSize(*button->GetWidgetGraphics(), attributes) && result;
    result = PublishPushState(button->GetState(), attributes) && result;
    result = PublishButtonLoop(*button, attributes) && result;
    return AddLightWidget(button, attributes, true, true, true, true, true) && result;
}

// Publishes the button's looping as a parameter when the skin refers to it, and otherwise succeeds
// without making anything. TButton must offer GetLoop and SetLoop on a bool.
template <class TButton>
bool CSkinUIElementsHandler::PublishButtonLoop(TButton& button, const Core::IConstNamedAttributes& attributes)
{
    const std::string subId = ReferencedSubId(attributes, "loop");
    if (subId.empty())
        return true;
    // The default is the state the button has now, so "loop" set to false gives 0.0 and a button
    // that loops gives 1.0.
    Obj::CParamInfo info(0, 0.0, 1.0, button.GetLoop() ? 1.0 : 0.0, "Loop", nullptr, nullptr,
                         new Obj::CEnumToText("false;true", 0, false));
    // The skin may adjust the description here, so this must come before CopyFrom passes it to the
    // wrapper.
    bool result = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, "loop");
    // The wrapper keeps no value of its own: it reads and writes through the button's methods, so
    // it depends on the button still being there.
    auto* wrapper = new TButtonLoopParam<TButton>(&button, &TButton::GetLoop, &TButton::SetLoop);
    wrapper->GetWritableInfo().CopyFrom(info);
    // Published as ICaptureParam, the type that parameter bindings such as
    // "root_path_index_param_id" look up.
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
    // Coming after the control's attributes makes no difference to the binding, which is only
    // queued here and made at the linking stage.
    ConnectToModelObject("param_id", toggle->GetParamControl(), attributes);
    // The switch loads one picture for each state and not a strip of frames, so no image count or
    // strip orientation is read.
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
    // The right button has a single attribute name. The shorter spelling "action" is accepted only
    // for "action_id", both in the test above and in ConnectToModelObject.
    if (attributes.GetValue("right_click_action_id") != nullptr)
        ConnectToModelObject("right_click_action_id", button->GetRightActionControl(), attributes);
    LoadPushableStateImages(button->GetImageGraphics(), attributes);
    bool result = PublishPushState(button->GetState(), attributes);
    button->GetUserControl().SetExecuteOnPress(Skin::GetBoolAttribute(attributes, "execute_on_mouse_down"));
    result = m_modelFactory.ExposeEnabled(button->GetUserControl().GetKeysEnable(), attributes, "default_keys_") &&
             result;
    result = AddLightWidget(button, attributes, true, false, true, true, true) && result;
    // This and the capture registration run even when adding the widget failed, since the result
    // is returned only at the end.
    button->FollowLeftAction();
    m_skinUI.AddCaptureSource(button->GetLeftActionControl());
    return result;
}

} // namespace Orvel::AppEngine
