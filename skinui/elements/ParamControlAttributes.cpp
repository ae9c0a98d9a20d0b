// The attributes of parameter viewers and controls: the viewer settings of one
// axis (with an optional axis prefix), the objects a control publishes about its
// value, zoom and gesture, the meter's and the curve viewer's own, and the input
// attributes that the dragging controls share.

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "core/base/NumericCast.h"
#include "core/base/Ownership.h"
#include "datamodel/controls/FunctionViewers.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "gui/controls/input/ParamKnobInput.h"
#include "gui/controls/input/ScratchPadInput.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/model/ModelServices.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
namespace Ctl = DataModel::Controls;

using CViewerIntParam = DataModel::TCaptureValueWrapper<Ctl::IParamViewerConfig, Obj::IConstParamInfo,
                                                        Obj::CParamInfo, int, int>;
using CViewerDoubleParam = DataModel::TCaptureValueWrapper<Ctl::IParamViewerConfig, Obj::IConstParamInfo,
                                                           Obj::CParamInfo, double, double>;
using CControlValueParam = DataModel::TCaptureValueWrapper<Ctl::IParamControl, Obj::IConstParamInfo,
                                                           Obj::CParamInfo, double, double>;
using CMeterValueParam =
    DataModel::TConstCaptureValueWrapper<Ctl::IParamViewer, Obj::IConstParamInfo, Obj::CParamInfo, double>;
using CCurveOrientationParam = DataModel::TCaptureValueWrapper<Ctl::ICurveViewer, Obj::IConstParamInfo,
                                                               Obj::CParamInfo, bool, bool>;
using CControlCapturingParam =
    DataModel::TConstCaptureValueWrapper<Core::IConstCapture, Obj::IConstParamInfo, Obj::CParamInfo, bool>;

// A null prefix means an axis without one: null and "zoom" give "zoom", "x_" and "zoom" give
// "x_zoom". Null has to be replaced first, since a std::string must not be built from a null
// pointer.
std::string ParamViewerAttributeName(const char* prefix, const char* name)
{
    return std::string(prefix != nullptr ? prefix : "") + name;
}

// Only the exact word: "1" or "yes" leave the wheel as it is.
bool ParamInputWheelReversed(const Core::IConstNamedAttributes& attributes)
{
    const char* reverse = attributes.GetValue("reverse_mouse_wheel");
    return reverse != nullptr && std::string(reverse) == "true";
}

// Without the attribute the shared default delay for wheel gestures applies.
int ParamInputWheelEndDelay(const Core::IConstNamedAttributes& attributes)
{
    return Skin::GetIntAttribute(attributes, "mouse_wheel_end_capture_delay_ms",
                                 DataModel::GUIWidgets::kWheelGestureEndDelayMs);
}

// The published description starts its range at 0, so a negative count from the viewer is shown as
// 0 and its default stays within the range.
int CurrentPositionsCount(Ctl::IParamViewerConfig& viewer)
{
    const int count = viewer.GetUnzoomedPositionsCount();
    return count < 0 ? 0 : count;
}

} // namespace

// Writes the settings into the viewer without publishing their values, apart from the reverse
// state. Most settings are written even when the attribute is missing, so a call resets them to
// the defaults given here, such as zoom 1.0 and offset 0.0. The positions count is the exception.
// The result can become false only through the reverse state.
bool CSkinUIElementsHandler::ApplyParamViewerOptions(Ctl::IParamViewerConfig& viewer,
                                                     const Core::IConstNamedAttributes& attributes,
                                                     const char* prefix)
{
    const std::string positions = ParamViewerAttributeName(prefix, "positions_count");
    // -1 marks a missing attribute, in which case the viewer keeps the count it already has. An
    // explicit -1 is therefore treated as missing too, while another negative value such as -5
    // becomes 0.
    if (const int count = Skin::GetIntAttribute(attributes, positions.c_str(), -1); count != -1)
    {
        const int given = count < 0 ? 0 : count;
        // Both the default and the current count are set, so the two agree from the start.
        viewer.SetDefaultPositionsCount(given);
        viewer.SetPositionsCount(given);
    }
    viewer.SetFixedPositionsCount(
        Skin::GetBoolAttribute(attributes, ParamViewerAttributeName(prefix, "fixed_positions_count").c_str()));
    viewer.SetResponseCurve(static_cast<int>(
        Skin::GetResponseCurveAttribute(attributes, ParamViewerAttributeName(prefix, "response_curve").c_str())));

    bool result = true;
    // Not every viewer configuration has to support reversing. One that does not is passed over,
    // and this counts as success.
    if (auto* reverse = dynamic_cast<DataModel::IReverse*>(&viewer))
        result = m_modelFactory.ExposeReverse(*reverse, attributes, prefix);

    viewer.SetZoom(Skin::GetDoubleValue(attributes, ParamViewerAttributeName(prefix, "zoom").c_str(), 1.0));
    viewer.SetOffset(Skin::GetDoubleValue(attributes, ParamViewerAttributeName(prefix, "offset").c_str(), 0.0));
    viewer.SetPositionsZoomEnabled(
        Skin::GetBoolAttribute(attributes, ParamViewerAttributeName(prefix, "enable_positions_zoom").c_str()));
    viewer.SetPositionsZoomBaseFactor(
        Skin::GetIntAttribute(attributes, ParamViewerAttributeName(prefix, "positions_zoom_base_factor").c_str(), 1));
    viewer.SetMaxPositionsZoom(
        Skin::GetIntAttribute(attributes, ParamViewerAttributeName(prefix, "max_positions_zoom").c_str(), -1));
    const std::string scale = ParamViewerAttributeName(prefix, "scale");
    // The presence test makes a missing attribute give a scale that is not logarithmic, whatever
    // the comparison returns for it. Values other than "log" give the same.
    viewer.SetLogScale(Skin::IsValueEqual(attributes, scale.c_str(), "log") &&
                       attributes.GetValue(scale.c_str()) != nullptr);
    // The test is negated, so the parameter's curve is used unless the attribute reads as false.
    viewer.SetUseParameterCurve(
        !Skin::IsValueFalse(attributes, ParamViewerAttributeName(prefix, "use_parameter_curve").c_str()));
    return result;
}

// Applies the plain settings, then publishes the positions count, zoom and offset as model objects
// where the skin references them. The settings must come first, because each description takes the
// viewer's current value as its default.
bool CSkinUIElementsHandler::ApplyParamViewerAttributes(Ctl::IParamViewerConfig& viewer,
                                                        const Core::IConstNamedAttributes& attributes,
                                                        const char* prefix)
{
    bool result = ApplyParamViewerOptions(viewer, attributes, prefix);
    ISkinModel& model = m_modelFactory.GetModel();
    // Shared by the three blocks below; the wrapper parameter is generic because the count is an
    // int and the other two are doubles. The description is copied in before the object is added,
    // so the model receives it complete. AddObject is evaluated before the old result, so one
    // failure does not keep later objects from being added.
    auto publish = [&](const std::string& subId, Obj::CParamInfo& info, auto* wrapper)
    {
        wrapper->GetWritableInfo().CopyFrom(info);
        result = model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper),
                                 &m_modelFactory.GetRequiredObjects(), 1) &&
                 result;
    };

    const std::string positions = ParamViewerAttributeName(prefix, "positions_count");
    if (const std::string subId = ReferencedSubId(attributes, positions.c_str()); !subId.empty())
    {
        // The range is open upwards to INT_MAX until ReadRangeAttributes has applied what the skin
        // says about it.
        Obj::CParamInfo info(1, 0.0, INT_MAX, CurrentPositionsCount(viewer), subId.c_str());
        result = m_modelFactory.ReadRangeAttributes(info, attributes, positions.c_str()) && result;
        // The object reads the unzoomed count but writes through SetPositionsCount, so its value
        // is not the count that a positions zoom produces.
        publish(subId, info,
                new CViewerIntParam(&viewer, &Ctl::IParamViewerConfig::GetUnzoomedPositionsCount,
                                    &Ctl::IParamViewerConfig::SetPositionsCount, &viewer.GetChangedEvent()));
    }
    const std::string zoom = ParamViewerAttributeName(prefix, "zoom");
    if (const std::string subId = ReferencedSubId(attributes, zoom.c_str()); !subId.empty())
    {
        // The upper limit is looked up only when the zoom is published, and it is 10 unless the
        // skin gives "max_zoom". It limits the description of the object; the number set earlier
        // through SetZoom is not checked against it.
        const double maxZoom = Skin::GetDoubleValue(attributes, ParamViewerAttributeName(prefix, "max_zoom").c_str(), 10.0);
        Obj::CParamInfo info(2, 1.0, maxZoom, viewer.GetZoom(), subId.c_str());
        result = m_modelFactory.ReadRangeAttributes(info, attributes, zoom.c_str()) && result;
        // Zoom and offset each announce changes through their own event, whereas the positions
        // count relies on the viewer's general one.
        publish(subId, info,
                new CViewerDoubleParam(&viewer, &Ctl::IParamViewerConfig::GetZoom,
                                       &Ctl::IParamViewerConfig::SetZoom, &viewer.GetZoomChangedEvent()));
    }
    const std::string offset = ParamViewerAttributeName(prefix, "offset");
    if (const std::string subId = ReferencedSubId(attributes, offset.c_str()); !subId.empty())
    {
        // The offset is described as running from 0.0 to 1.0, and unlike the count and the zoom it
        // does not go through ReadRangeAttributes.
        Obj::CParamInfo info(2, 0.0, 1.0, viewer.GetOffset(), subId.c_str());
        result = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, offset.c_str()) && result;
        publish(subId, info,
                new CViewerDoubleParam(&viewer, &Ctl::IParamViewerConfig::GetOffset,
                                       &Ctl::IParamViewerConfig::SetOffset, &viewer.GetOffsetChangedEvent()));
    }
    return result;
}

// Sets up a control as a viewer first, then adds what only a control has: the fine ratio, its
// place in the skin's gesture counting, and the objects for its value and its capture state. The
// order of the two capture sources around these objects has to be kept.
bool CSkinUIElementsHandler::ApplyParamControlAttributes(Ctl::CParamControl& control,
                                                         const Core::IConstNamedAttributes& attributes,
                                                         const char* prefix)
{
    // The viewer's outcome is kept apart and joined in at the return, so a failure there does not
    // stop the control from being registered and its objects from being published.
    const bool viewer = ApplyParamViewerAttributes(control, attributes, prefix);
    control.SetFineRatio(Skin::GetIntAttribute(attributes, ParamViewerAttributeName(prefix, "fine_ratio").c_str(), 10));

    // The control's gestures are gestures of the skin: its begin is counted before
    // the objects that may start one exist, its end after.
    m_skinUI.AddCaptureBeginSource(control);
    bool objects = true;
    ISkinModel& model = m_modelFactory.GetModel();
    if (const std::string subId = ReferencedSubId(attributes, ParamViewerAttributeName(prefix, "value").c_str());
        !subId.empty())
    {
        // Only the texts of the value's description are read: its range is the
        // control's normalised travel.
        Obj::CParamInfo info(1, 0.0, 1.0, control.GetPosition(), subId.c_str());
        objects = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, "value") && objects;
        // The getter comes from the viewer interface and the setter from the control interface,
        // and both act on the same control. The control is also passed as the wrapper's capture
        // arguments, so the object uses the control's own capture and not a separate one.
        auto* wrapper =
            new CControlValueParam(&control, &Ctl::IParamViewer::GetPosition, &Ctl::IParamControl::SetPosition,
                                   &control.GetPositionChangedEvent(), &control, &control);
        wrapper->GetWritableInfo().CopyFrom(info);
        objects = model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper),
                                  &m_modelFactory.GetRequiredObjects(), 1) &&
                  objects;
    }
    if (const std::string subId = ReferencedSubId(attributes, ParamViewerAttributeName(prefix, "capturing").c_str());
        !subId.empty())
    {
        // A flag described as a number: 0.0 while nothing is captured, which is also the default,
        // and 1.0 during a gesture.
        Obj::CParamInfo info(0, 0.0, 1.0, 0.0, subId.c_str());
        objects = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, "capturing") && objects;
        // The name is set after the attributes were read, so the object is always called by its
        // sub-identifier, whatever the reading put there. Moving this line up would let the
        // attributes win.
        info.SetName(subId.c_str());
        // One event for both ends of a gesture; the model owns it and unhooks it
        // when it disconnects.
        auto* changed = new CEventProviderMux(control.GetCaptureEvent(), control.GetReleaseEvent());
        model.AddConnection(changed, 1);
        Core::IConstCapture& capture = control;
        // The constant wrapper has a getter but no setter, so a skin can watch the gesture through
        // this object but not start or end one by writing to it.
        auto* wrapper = new CControlCapturingParam(&capture, &Core::IConstCapture::IsCaptured, changed, &capture);
        wrapper->GetWritableInfo().CopyFrom(info);
        objects = model.AddObject(subId.c_str(), static_cast<Obj::IConstCaptureParam*>(wrapper),
                                  &m_modelFactory.GetRequiredObjects(), 1) &&
                  objects;
    }
    // Reached on every path, even when the skin references neither object. A return added between
    // the begin source and this line would leave a control whose gestures are counted at their
    // begin but not at their end.
    m_skinUI.AddCaptureEndSource(control);
    return viewer && objects;
}

// A meter takes its attributes without a prefix and publishes its value for reading only, since it
// shows a parameter and does not edit it.
bool CSkinUIElementsHandler::ApplyMeterAttributes(Ctl::CBaseParamViewer& meter,
                                                  const Core::IConstNamedAttributes& attributes)
{
    bool result = ApplyParamViewerAttributes(meter, attributes, nullptr);
    if (const std::string subId = ReferencedSubId(attributes, "value"); !subId.empty())
    {
        // The meter's own capture state: a gesture on its parameter shows through.
        auto* wrapper = new CMeterValueParam(&meter, &Ctl::IParamViewer::GetPosition,
                                             &meter.GetPositionChangedEvent(),
                                             static_cast<const Core::IConstCapture*>(&meter));
        // The description is built in code alone: a range from 0.0 to 1.0, the present position as
        // default and the sub-identifier as name. No further attributes are read for it, unlike
        // the value of a control.
        wrapper->GetWritableInfo().CopyFrom(Obj::CParamInfo(2, 0.0, 1.0, meter.GetPosition(), subId.c_str()));
        result = m_modelFactory.GetModel().AddObject(subId.c_str(), static_cast<Obj::IConstCaptureParam*>(wrapper),
                                                     &m_modelFactory.GetRequiredObjects(), 1) &&
                 result;
    }
    return result;
}

// Prefixes are chained: with "a_" the x axis reads names such as "a_x_zoom", and with a null
// prefix it reads "x_zoom". The joined prefix is a temporary that ends with the statement, so the
// callee must not keep the pointer.
bool CSkinUIElementsHandler::ApplyXYZViewerAttributes(Ctl::IParamViewerConfig& x, Ctl::IParamViewerConfig& y,
                                                      Ctl::IParamViewerConfig& z,
                                                      const Core::IConstNamedAttributes& attributes,
                                                      const char* prefix)
{
    bool result = ApplyParamViewerAttributes(x, attributes, ParamViewerAttributeName(prefix, "x_").c_str());
    result = ApplyParamViewerAttributes(y, attributes, ParamViewerAttributeName(prefix, "y_").c_str()) && result;
    // The call comes first here too, so z is configured even when x or y failed.
    return ApplyParamViewerAttributes(z, attributes, ParamViewerAttributeName(prefix, "z_").c_str()) && result;
}

// The two axes are configured as viewers under their own prefixes, then the orientation is set
// and, if referenced, published. It is set first because its description reads the viewer's state
// for the default.
bool CSkinUIElementsHandler::ApplyCurveViewerAttributes(Ctl::ICurveViewer& viewer,
                                                        const Core::IConstNamedAttributes& attributes,
                                                        const char* prefix)
{
    bool result = ApplyParamViewerAttributes(viewer.GetXConfig(), attributes, ParamViewerAttributeName(prefix, "x_").c_str());
    result = ApplyParamViewerAttributes(viewer.GetYConfig(), attributes, ParamViewerAttributeName(prefix, "y_").c_str()) &&
             result;
    // A missing attribute leads to horizontal, as does any value that does not compare equal to
    // "vertical".
    viewer.SetVertical(Skin::IsValueEqual(attributes, "orientation", "vertical") &&
                       attributes.GetValue("orientation") != nullptr);
    const std::string orientation = ParamViewerAttributeName(prefix, "orientation");
    if (const std::string subId = ReferencedSubId(attributes, orientation.c_str()); !subId.empty())
    {
        // The order of the texts has to match the numbers: "horizontal" is position 0 and goes
        // with false, "vertical" is position 1 and goes with true. A vertical viewer therefore
        // starts with a default of 1.0.
        Obj::CParamInfo info(0, 0.0, 1.0, viewer.IsVertical() ? 1.0 : 0.0, subId.c_str(), nullptr, nullptr,
                             new Obj::CEnumToText("horizontal;vertical", 0, false));
        result = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, orientation.c_str()) && result;
        auto* wrapper = new CCurveOrientationParam(&viewer, &Ctl::ICurveViewer::IsVertical,
                                                   &Ctl::ICurveViewer::SetVertical);
        wrapper->GetWritableInfo().CopyFrom(info);
        result = m_modelFactory.GetModel().AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper),
                                                     &m_modelFactory.GetRequiredObjects(), 1) &&
                 result;
    }
    return result;
}

// The result is the key code that the mouse controls expect in SetResetModifierKey. Only the exact
// lower-case "ctrl" gives 3; a missing attribute and other spellings such as "Ctrl" give 0.
int CSkinUIElementsHandler::ReadResetModifierKey(const Core::IConstNamedAttributes& attributes)
{
    // Alt stays the default: skins rely on it, although window managers that move
    // windows on Alt+drag take the click first ("ctrl" avoids that).
    const char* value = attributes.GetValue("reset_modifier_key");
    return value != nullptr && std::string(value) == "ctrl" ? 3 : 0;
}

// Two overloads apply the same three settings, because the mouse controls are separate types and
// this one takes the delay as a field and not through a setter. A new shared input attribute has
// to be added to both.
void CSkinUIElementsHandler::ApplyMouseInputAttributes(DataModel::GUIWidgets::CParamKnobMouseControl& mouse,
                                                       const Core::IConstNamedAttributes& attributes)
{
    mouse.SetResetModifierKey(ReadResetModifierKey(attributes));
    mouse.SetReverseMouseWheel(ParamInputWheelReversed(attributes));
    mouse.wheelEndDelay = ParamInputWheelEndDelay(attributes);
}

void CSkinUIElementsHandler::ApplyMouseInputAttributes(DataModel::GUIWidgets::CScratchPadMouseControl& mouse,
                                                       const Core::IConstNamedAttributes& attributes)
{
    mouse.SetResetModifierKey(ReadResetModifierKey(attributes));
    mouse.SetReverseMouseWheel(ParamInputWheelReversed(attributes));
    mouse.SetWheelEndDelay(ParamInputWheelEndDelay(attributes));
}

// Turns a pixel range of the skin into pixels at the current scale, or returns -1 when the
// attribute is missing. For example, 25 at a factor of 1.25 is 31.25 and becomes 31. Halves round
// away from zero, so 2.5 becomes 3.
int CSkinUIElementsHandler::ReadScaledPixelRange(const Core::IConstNamedAttributes& attributes,
                                                 const char* name) const
{
    // The marker must leave before the scaling: at a factor of 2 it would turn into -2, and a
    // caller that compares with -1 would take it for a real range.
    const int range = Skin::GetIntAttribute(attributes, name, -1);
    if (range == -1)
        return -1;
    // A large skin value times the scale must not leave the int range.
    return Core::SaturatingCast<int>(std::round(static_cast<double>(range) * GetPixelScaleFactor()));
}

// A missing attribute counts as two images and gives no warning. A given 0 or negative number is
// reported and replaced by 1, so callers can rely on a result of at least 1.
int CSkinUIElementsHandler::ReadImagesCount(const Core::IConstNamedAttributes& attributes) const
{
    const int count = Skin::GetIntAttribute(attributes, "images_count", 2);
    if (count >= 1)
        return count;
    // A strip of no frames would divide by zero where frames are picked.
    LogElementWarning(", images_count below 1, 1 is used");
    return 1;
}

// The parser's message prefix comes first and the text continues it, which is why callers pass
// texts that begin with a comma.
void CSkinUIElementsHandler::LogElementWarning(const char* text) const
{
    Log(1, (std::string(m_parser.GetMessagePrefix()) + text).c_str());
}

} // namespace Orvel::AppEngine
