// The begin handlers of the pads, which edit two or three parameters at once: the
// mouse-coordinates pad, the click pad, the scratch pad and the zoom selector.

#include <climits>
#include <string>

#include "datamodel/controls/ParamControl.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/controls/invisible/InvisibleParamPad.h"
#include "gui/controls/pads/MouseCoordinatesPad.h"
#include "gui/controls/invisible/ParamScratchPad.h"
#include "gui/controls/pads/XYZoomSelector.h"
#include "skin/SkinAttributes.h"
#include "skin/model/SkinModel.h"
#include "skinui/elements/ModelConnections.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
namespace PadWidgets = DataModel::GUIWidgets;

using CPadPixelRangeParam =
    DataModel::TCaptureValueWrapper<PadWidgets::CParamScratchPad, Obj::IConstParamInfo, Obj::CParamInfo, int, int>;

// Pairs the prefix of an axis with the control it configures, so that one loop can bind and set up
// all axes of a pad. The control is held by reference, so a list of these is usable only while the
// pad exists.
struct SPadAxis
{
    const char* prefix; // of the identifier attribute and of the axis' control attributes
    DataModel::Controls::CParamControl& control;
};

// Tests for presence only, so an attribute with an empty value counts as given whenever GetValue
// returns a pointer for it. Prefix "x_zoom_" and name "param_id" look up "x_zoom_param_id". The
// joined string is a temporary that lasts until the comparison is done.
bool PadHasAttribute(const Core::IConstNamedAttributes& attributes, const char* prefix, const char* name)
{
    return attributes.GetValue((std::string(prefix) + name).c_str()) != nullptr;
}

// One bound axis is enough. The handlers use the answer for a warning only, so a pad without any
// parameter is still built.
bool PadHasAnyAxisId(const Core::IConstNamedAttributes& attributes, std::initializer_list<SPadAxis> axes)
{
    for (const SPadAxis& axis : axes)
        if (PadHasAttribute(attributes, axis.prefix, "param_id"))
            return true;
    return false;
}

} // namespace

bool CSkinUIElementsHandler::BeginXYParamPad(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* pad = new PadWidgets::CGUIParamMouseCoordinates;
    // The array behind a named initializer_list lives as long as the list itself, so the loops
    // further down can use it again. It must not be returned or stored beyond this function.
    const std::initializer_list<SPadAxis> axes = {{"x_", pad->GetXControl()}, {"y_", pad->GetYControl()}};
    for (const SPadAxis& axis : axes)
        if (PadHasAttribute(attributes, axis.prefix, "param_id"))
            ConnectToModelObject("param_id", axis.control, attributes, axis.prefix);
    if (!PadHasAnyAxisId(attributes, axes))
        LogElementWarning(", not connected to any parameter (x or y)");
    bool result = true;
    // The call stands before "&& result" so that the second axis is still set up when the first
    // one failed. With the operands swapped, a failure on x would skip y altogether.
    for (const SPadAxis& axis : axes)
        result = ApplyParamControlAttributes(axis.control, attributes, axis.prefix) && result;
    result = ApplyWidgetSize(*pad->GetWidgetGraphics(), attributes) && result;
    // The pad is handed over last, when its axes and size are set. An earlier failure does not
    // prevent this; it only turns the returned value to false.
    return AddLightWidget(pad, attributes, true, true, true, true, true) && result;
}

// Unlike the other pads here, this one switches off every axis that has no identifier, and it
// publishes an enabled state only for the axes that have one.
bool CSkinUIElementsHandler::BeginXYZParamClickPad(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* pad = new PadWidgets::CGUIInvisibleParamPad(m_modelFactory.GetModel().GetTimerProvider());
    const std::initializer_list<SPadAxis> axes = {
        {"x_", pad->GetXControl()}, {"y_", pad->GetYControl()}, {"z_", pad->GetZControl()}};
    bool result = true;
    for (const SPadAxis& axis : axes)
    {
        if (PadHasAttribute(attributes, axis.prefix, "param_id"))
        {
            // The prefix is passed along with the bare name "param_id", so the y axis is bound
            // through "y_param_id", the same attribute that the test above looked for.
            ConnectToModelObject("param_id", axis.control, attributes, axis.prefix);
            result = m_modelFactory.ExposeEnabled(axis.control, attributes, axis.prefix) && result;
        }
        else
            axis.control.SetEnabled(false);
    }
    // Without z the wheel, "+" and "-" start no z gesture and no dialog opens.
    if (!PadHasAttribute(attributes, "z_", "param_id"))
    {
        pad->GetMouseControl().SetZPixelRange(0);
        pad->GetKeyboardControl().SetZPixelRange(0);
        pad->SetFineEditDialogEnabled(false);
    }
    ApplyMouseInputAttributes(pad->GetMouseControl(), attributes);
    // Keyboard input has an enabled state of its own under the prefix "default_keys_", apart from
    // the enabled states of the axes.
    result = m_modelFactory.ExposeEnabled(pad->GetKeyboardControl(), attributes, "default_keys_") && result;
    if (!PadHasAnyAxisId(attributes, axes))
        LogElementWarning(", not connected to any parameter (x, y or z)");
    // This runs for the disabled axes as well, so a skin can still reference objects such as
    // "z_value" of an axis without a parameter.
    for (const SPadAxis& axis : axes)
        result = ApplyParamControlAttributes(axis.control, attributes, axis.prefix) && result;
    result = ApplyWidgetSize(*pad->GetWidgetGraphics(), attributes) && result;
    result = PublishPushState(pad->GetState(), attributes) && result;
    return AddLightWidget(pad, attributes, true, true, true, true, true) && result;
}

// The pad is bound and configured like the click pad, and in addition each axis has a pixel range
// that the skin can set as a number, publish as an object, or both.
bool CSkinUIElementsHandler::BeginXYZParamScratchPad(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* pad = new PadWidgets::CParamScratchPad(nullptr, nullptr, nullptr,
                                                 m_modelFactory.GetModel().GetTimerProvider());
    const std::initializer_list<SPadAxis> axes = {
        {"x_", pad->GetXControl()}, {"y_", pad->GetYControl()}, {"z_", pad->GetZControl()}};
    for (const SPadAxis& axis : axes)
        if (PadHasAttribute(attributes, axis.prefix, "param_id"))
            ConnectToModelObject("param_id", axis.control, attributes, axis.prefix);
    // Only z is switched off when absent: x and y stay free for a skin to bind later.
    if (!PadHasAttribute(attributes, "z_", "param_id"))
    {
        pad->GetZControl().SetEnabled(false);
        pad->SetFineEditEnabled(false);
    }
    ApplyMouseInputAttributes(pad->GetMouseControl(), attributes);
    bool result = m_modelFactory.ExposeEnabled(pad->GetKeyboardControl(), attributes, "default_keys_");
    if (!PadHasAnyAxisId(attributes, axes))
        LogElementWarning(", not connected to any parameter (x, y or z)");
    for (const SPadAxis& axis : axes)
        result = ApplyParamControlAttributes(axis.control, attributes, axis.prefix) && result;

    // Each row ties an attribute to the setter and getter of one axis. The same member pointers
    // serve the direct call in the loop and the published wrapper, so both reach the same value of
    // the pad.
    struct SPixelRange
    {
        const char* name;
        void (PadWidgets::CParamScratchPad::*set)(int);
        int (PadWidgets::CParamScratchPad::*get)() const;
    };
    const SPixelRange ranges[] = {
        {"x_pixel_range", &PadWidgets::CParamScratchPad::SetXPixelRange,
         &PadWidgets::CParamScratchPad::GetXPixelRange},
        {"y_pixel_range", &PadWidgets::CParamScratchPad::SetYPixelRange,
         &PadWidgets::CParamScratchPad::GetYPixelRange},
        {"z_pixel_range", &PadWidgets::CParamScratchPad::SetZPixelRange,
         &PadWidgets::CParamScratchPad::GetZPixelRange},
    };
    for (const SPixelRange& range : ranges)
    {
        // -1 stands for a missing attribute and leaves the pad's own range alone. A value of 200
        // at a scale factor of 1.5 calls the setter with 300.
        if (const int pixels = ReadScaledPixelRange(attributes, range.name); pixels != -1)
            (pad->*range.set)(pixels);
        // This comes after the setter because the description below takes the pad's current range
        // as its default: with the 200 scaled to 300 above, the getter is asked once 300 has been
        // set.
        const std::string subId = ReferencedSubId(attributes, range.name);
        if (subId.empty())
            continue;
        // Writes are pixels as they are: the scale applies to the skin's value only.
        Obj::CParamInfo info(1, 0.0, INT_MAX, (pad->*range.get)(), subId.c_str());
        result = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, range.name) && result;
        // The wrapper keeps a plain pointer to the pad and calls it for reads and writes, so it
        // must not be used once the pad is gone.
        auto* wrapper = new CPadPixelRangeParam(pad, range.get, range.set);
        wrapper->GetWritableInfo().CopyFrom(info);
        result = m_modelFactory.GetModel().AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper),
                                                     &m_modelFactory.GetRequiredObjects(), 1) &&
                 result;
    }
    result = PublishPushState(pad->GetState(), attributes) && result;
    result = ApplyWidgetSize(*pad->GetWidgetGraphics(), attributes) && result;
    return AddLightWidget(pad, attributes, true, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginXYZoomSelectPad(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* pad = new PadWidgets::CGUIXYZoomSelector;
    // The prefixes overlap with names of the plain axes but do not collide. The zoom setting of
    // the "x_" axis is read from "x_zoom", while the zoom axis is bound by "x_zoom_param_id" and
    // has its own zoom setting in "x_zoom_zoom".
    const std::initializer_list<SPadAxis> axes = {
        {"x_", pad->GetXControl()},           {"y_", pad->GetYControl()},
        {"x_zoom_", pad->GetXZoomControl()},     {"y_zoom_", pad->GetYZoomControl()},
        {"x_offset_", pad->GetXOffsetControl()}, {"y_offset_", pad->GetYOffsetControl()}};
    for (const SPadAxis& axis : axes)
        if (PadHasAttribute(attributes, axis.prefix, "param_id"))
            ConnectToModelObject("param_id", axis.control, attributes, axis.prefix);
    Skin::CColor color;
    // The selector rectangle is white unless the skin gives a colour. The channels are then copied
    // one by one, because the skin and the graphics code have separate colour types.
    Skin::GetColorAttribute(color, attributes, "color", Skin::CColor{255, 255, 255});
    pad->GetSelectorGraphics().GetRectangle().SetColor(Graphics::CColor{color.red, color.green, color.blue});
    // Only the reset modifier is read for this pad; the wheel attributes that the click pad and
    // the scratch pad accept are not applied here.
    pad->GetMouseControl().SetResetModifierKey(ReadResetModifierKey(attributes));
    bool result = true;
    for (const SPadAxis& axis : axes)
        result = ApplyParamControlAttributes(axis.control, attributes, axis.prefix) && result;
    result = ApplyWidgetSize(*pad->GetWidgetGraphics(), attributes) && result;
    return AddLightWidget(pad, attributes, true, true, true, true, true) && result;
}

} // namespace Orvel::AppEngine
