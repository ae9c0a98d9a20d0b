// The begin handlers of the plot elements: curve graphs, grids, rulers, colour
// scales and colour maps, each a plot widget bound to a curve, a surface or a
// parameter description, with a few drawer options published under its id.

#include <climits>
#include <cmath>
#include <string>

#include "core/base/NumericCast.h"
#include "datamodel/controls/FunctionViewers.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "gui/plots/ColorScale.h"
#include "gui/plots/CurveFrames.h"
#include "gui/plots/CurveGraph.h"
#include "gui/plots/CurveOverTimeColorMap.h"
#include "gui/plots/Grid.h"
#include "gui/plots/Ruler.h"
#include "gui/plots/SurfaceColorMap.h"
#include "gui/plots/XYCurvesGraph.h"
#include "skin/SkinAttributes.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/FontProperties.h"
#include "skinui/elements/ModelConnections.h"
#include "skinui/common/PlotObjects.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/common/SkinUIVocabularies.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
namespace Plots = DataModel::GUIWidgets;

// One published option of a plot drawer.
struct SPlotObject
{
    // This word does double duty: it looks up the sub id under which the option is published, and
    // it is the prefix for the description attributes read for it.
    const char* name;
    int type;                // 0 boolean, 1 integer
    // The texts are separated by semicolons in value order, so "Off;On" shows 0 as Off and 1 as
    // On.
    const char* valueTexts;  // null: none
    bool described;          // reads its description attributes below its name
    // It is called once while the option is being published, for the default value, and is then
    // handed to the published parameter. The handlers' lambdas hold the drawer by reference, so
    // the drawer has to outlive every later call.
    std::function<double()> get;
    std::function<void(double)> set; // empty: read-only, following the event
    // Entries are filled by position, so one that sets the flag after this member has to write out
    // a nullptr here, as the subdivision counts do.
    Core::IEventProvider* changed = nullptr;
    // This flag is tested before the described flag, which then has no effect.
    bool ranged = false;     // also "<name>.min", ".max" and ".default"
};

// The fallback goes in as the reader's default, and only red, green and blue are carried between
// the two colour types. Nothing is reported back, so a colour attribute cannot make a handler
// return false. Handlers chain calls by passing one result as the fallback of the next.
Graphics::CColor PlotColorAttribute(const Core::IConstNamedAttributes& attributes, const char* name,
                                    const Graphics::CColor& fallback)
{
    Skin::CColor colour;
    Skin::GetColorAttribute(colour, attributes, name, Skin::CColor{fallback.red, fallback.green, fallback.blue});
    return Graphics::CColor{colour.red, colour.green, colour.blue};
}

// The comparison is exact and case-sensitive, and a missing attribute matches no word. With
// orientation="Vertical" the test for "vertical" is false, so the element becomes horizontal. The
// null test has to come first, because a std::string must not be built from a null pointer.
bool PlotWordIs(const Core::IConstNamedAttributes& attributes, const char* name, const char* word)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr && std::string(value) == word;
}

// "fast" selects cairo's fast antialiasing (CAIRO_ANTIALIAS_FAST 4), anything
// else its best (CAIRO_ANTIALIAS_BEST 6).
int PlotAntiAliasMode(const Core::IConstNamedAttributes& attributes)
{
    return PlotWordIs(attributes, "anti_alias_mode", "fast") ? 4 : 6;
}

// Not-false rule: on unless the text is "false" or "0".
bool PlotSwitch(const Core::IConstNamedAttributes& attributes, const char* name)
{
    return !Skin::IsValueFalse(attributes, name);
}

// Drawer is deduced from both the object and the member pointer, and the two must agree. A getter
// that a drawer merely inherits would have the base class in its pointer type, and the call would
// not compile.
template <class Drawer>
SPlotObject PlotExtraPixels(const char* name, Drawer& drawer, double (Drawer::*get)() const,
                            Core::IEventProvider& changed)
{
    // The empty braces leave the setter empty, which is what sends the option down the read-only
    // branch when it is published. The getter pointer is copied into the lambda, while the drawer
    // is held by reference.
    return {name, 1, nullptr, false, [&drawer, get] { return (drawer.*get)(); }, {}, &changed};
}

} // namespace

// The read-only extra pixels follow the drawer's change event; the writable
// options fire the wrapper's own event after a write.
static bool PublishPlotObjects(CSkinModelFactory& factory, const Core::IConstNamedAttributes& attributes,
                               const std::function<std::string(const char*)>& referencedSubId,
                               std::initializer_list<SPlotObject> objects)
{
    // Each step below stands to the left of "&& result", so it still runs after an earlier one has
    // failed. One bad option makes the return value false but does not keep the remaining options
    // from being published.
    bool result = true;
    for (const SPlotObject& object : objects)
    {
        const std::string subId = referencedSubId(object.name);
        // An option the element gives no sub id for is simply not published. That is no failure,
        // and nothing has been allocated for it yet.
        if (subId.empty())
            continue;
        // A boolean gets the range 0 to 1, an integer 0 to INT_MAX, and the default is whatever
        // the getter returns at this moment. The drawer therefore has to be set up before its
        // options are published: with anti_alias="false" applied first, the getter gives 0.0 and
        // the default is off.
        Obj::CParamInfo info(object.type, 0.0, object.type == 0 ? 1.0 : INT_MAX, object.get(), subId.c_str(),
                             nullptr, nullptr,
                             object.valueTexts != nullptr ? new Obj::CEnumToText(object.valueTexts, 0, false)
                                                          : nullptr);
        // Attributes may refine the description built above. An entry with neither flag, such as
        // the extra pixels, keeps it unchanged.
        if (object.ranged)
            result = factory.ReadRangeAttributes(info, attributes, object.name) && result;
        else if (object.described)
            result = factory.ReadObjectInfoAttributesBelow(info, attributes, object.name) && result;
        // The callables are copied out of the entry, since the initializer list is gone once the
        // handler's call ends. The description is copied in before the object is added to the
        // model, so the attribute overrides are already in place when it is registered.
        auto* param = new CPlotValueParam(object.get, object.set, object.changed);
        param->GetWritableInfo().CopyFrom(info);
        // The cast decides which interface the model registers: the writable one only if there is
        // a setter, otherwise the const one. Both branches add the same kind of object, so a new
        // option becomes read-only just by leaving its setter empty.
        if (object.set)
            result = factory.GetModel().AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(param),
                                                  &factory.GetRequiredObjects(), 1) &&
                     result;
        else
            result = factory.GetModel().AddObject(subId.c_str(), static_cast<Obj::IConstCaptureParam*>(param),
                                                  &factory.GetRequiredObjects(), 1) &&
                     result;
    }
    return result;
}

// The text style is pushed first because the current text colour serves as the fallback for the
// line colour further down. The drawer is then configured, its options are published from that
// state, and the widget is added last.
bool CSkinUIElementsHandler::BeginCurveGraph(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new Plots::CGUICurveViewer();
    ConnectToModelObject("curve_id", widget->GetBinding(), attributes);
    Plots::CCurveGraphics& drawer = widget->GetCurveGraphics();
    // From here on the result only collects failures. A failed step does not end the handler, so
    // the element is still built from whatever could be read.
    bool result = ApplyCurveViewerAttributes(widget->GetBinding(), attributes, nullptr);
    drawer.SetColor(PlotColorAttribute(attributes, "color", GetCurrentTextColor()));
    drawer.SetPenStyle(GetPenStyle(attributes, "pen_style"));
    // Exact words only: "Bargraph" is a line.
    drawer.SetGraphStyle(GetGraphStyle(attributes, "graph_style"));
    drawer.SetAntiAlias(PlotSwitch(attributes, "anti_alias"));
    drawer.SetAntiAliasMode(PlotAntiAliasMode(attributes));
    drawer.SetSampleRate(Skin::GetFloatValue(attributes, "sample_rate", 1.0f));
    // The width is written in unscaled units: 1.5 at a pixel scale factor of 2 is drawn 3.0 wide.
    drawer.SetLineWidth(Skin::GetDoubleValue(attributes, "line_width", 1.0) * GetPixelScaleFactor());
    drawer.SetHighDensityMode(Skin::GetBoolAttribute(attributes, "high_density_mode"));
    result = ApplyWidgetSize(drawer, attributes) && result;
    // This comes after the setters above, because the published defaults are read from the drawer.
    // A write to the anti-alias option is split at 0.5, so 0.4 turns it off and 0.5 turns it on.
    result = PublishPlotObjects(
                 m_modelFactory, attributes, [&](const char* name) { return ReferencedSubId(attributes, name); },
                 {PlotExtraPixels("x_extra_pixels", drawer, &Plots::CCurveGraphics::GetXExtraPixels,
                                  drawer.GetChangedEvent()),
                  PlotExtraPixels("y_extra_pixels", drawer, &Plots::CCurveGraphics::GetYExtraPixels,
                                  drawer.GetChangedEvent()),
                  {"anti_alias", 0, "Off;On", true, [&drawer] { return drawer.GetAntiAlias() ? 1.0 : 0.0; },
                   [&drawer](double v) { drawer.SetAntiAlias(v >= 0.5); }}}) &&
             result;
    // The call stands before "&& result" so that the widget is handed over even when an attribute
    // failed. With the operands swapped, a failure would skip the call and leave the new widget
    // without anyone to take it.
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

// The grid takes its axes from the curve viewer's configuration, unlike the plain grid below,
// which is bound to parameter descriptions. It reads no line widths and publishes only the extra
// pixels, not the subdivision counts.
bool CSkinUIElementsHandler::BeginCurveGrid(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new Plots::CGUICurveGridViewer();
    ConnectToModelObject("curve_id", widget->GetCurveViewer(), attributes);
    Plots::CGridGraphics& drawer = widget->GetGridGraphics();
    bool result = ApplyCurveViewerAttributes(widget->GetCurveViewer(), attributes, nullptr);
    const Graphics::CColor text = GetCurrentTextColor();
    // The origin lines fall back straight to the text colour, not to the grid's own colour. With
    // only color="..." given, the main and subdivision lines change and the origin lines keep the
    // text colour.
    drawer.SetOriginColor(PlotColorAttribute(attributes, "origin_color", text));
    drawer.SetOriginPenStyle(GetPenStyle(attributes, "origin_pen_style"));
    // Kept in a variable because the subdivision lines inherit it when they have no colour of
    // their own.
    const Graphics::CColor main = PlotColorAttribute(attributes, "color", text);
    drawer.SetColor(main);
    drawer.SetPenStyle(GetPenStyle(attributes, "pen_style"));
    drawer.SetSubdivColor(PlotColorAttribute(attributes, "subdiv_color", main));
    drawer.SetSubdivPenStyle(GetPenStyle(attributes, "subdiv_pen_style"));
    drawer.SetXSubdivCount(Skin::GetIntAttribute(attributes, "x_subdiv_count", 0));
    drawer.SetYSubdivCount(Skin::GetIntAttribute(attributes, "y_subdiv_count", 0));
    result = ApplyWidgetSize(drawer, attributes) && result;
    result = PublishPlotObjects(m_modelFactory, attributes, [&](const char* name) { return ReferencedSubId(attributes, name); },
                                {PlotExtraPixels("x_extra_pixels", drawer, &Plots::CGridGraphics::GetXExtraPixels,
                                                 drawer.GetChangedEvent()),
                                 PlotExtraPixels("y_extra_pixels", drawer, &Plots::CGridGraphics::GetYExtraPixels,
                                                 drawer.GetChangedEvent())}) &&
             result;
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

// Each axis is bound on its own, so a grid may have x lines, y lines or both. The subdivision
// counts can be changed at run time through the published options.
bool CSkinUIElementsHandler::BeginGrid(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new Plots::CGUIGrid();
    Plots::CGridGraphics& drawer = widget->GetGridGraphics();
    // An axis counts as bound when its attribute exists, even empty.
    const bool hasX = attributes.GetValue("x_param_info_id") != nullptr;
    const bool hasY = attributes.GetValue("y_param_info_id") != nullptr;
    // The prefix turns the lookup into "x_param_info_id", the same attribute that was tested
    // above, and also selects the viewer attributes meant for this axis.
    if (hasX)
    {
        BindParamInfo(widget->GetXConfig(), attributes, "x_");
        ApplyParamViewerAttributes(widget->GetXConfig(), attributes, "x_");
    }
    // Set in both cases, so an axis without a parameter description draws no lines whatever the
    // drawer's initial state is.
    drawer.SetShowXLines(hasX);
    if (hasY)
    {
        BindParamInfo(widget->GetYConfig(), attributes, "y_");
        ApplyParamViewerAttributes(widget->GetYConfig(), attributes, "y_");
    }
    drawer.SetShowYLines(hasY);
    // A grid without any axis only causes a warning: it is still configured, published and added,
    // and the result does not turn false because of it.
    if (!hasX && !hasY)
        LogElementWarning(", not connected to any parameter information (x or y)");

    const double scale = GetPixelScaleFactor();
    const Graphics::CColor main = PlotColorAttribute(attributes, "color", GetCurrentTextColor());
    // Kept unscaled because it is also the fallback for the origin and subdivision widths, which
    // are scaled where they are set. With a width of 2 and a scale of 1.5, all three become 3; a
    // fallback that was already scaled would give 4.5.
    const double width = Skin::GetDoubleValue(attributes, "line_width", 1.0);
    drawer.SetColor(main);
    drawer.SetPenStyle(GetPenStyle(attributes, "pen_style"));
    drawer.SetLineWidth(width * scale);
    // Here the origin colour falls back to the grid's main colour, whereas the curve grid falls
    // back to the text colour.
    drawer.SetOriginColor(PlotColorAttribute(attributes, "origin_color", main));
    drawer.SetOriginPenStyle(GetPenStyle(attributes, "origin_pen_style"));
    drawer.SetOriginLineWidth(Skin::GetDoubleValue(attributes, "origin_line_width", width) * scale);
    drawer.SetSubdivColor(PlotColorAttribute(attributes, "subdiv_color", main));
    drawer.SetSubdivPenStyle(GetPenStyle(attributes, "subdiv_pen_style"));
    drawer.SetSubdivLineWidth(Skin::GetDoubleValue(attributes, "subdiv_line_width", width) * scale);
    drawer.SetXSubdivCount(Skin::GetIntAttribute(attributes, "x_subdiv_count", 0));
    drawer.SetYSubdivCount(Skin::GetIntAttribute(attributes, "y_subdiv_count", 0));
    bool result = ApplyWidgetSize(drawer, attributes);
    // A written subdivision count is rounded to the nearest whole number, halves away from zero,
    // so 2.5 becomes 3. The saturating cast then keeps a long that does not fit into int at the
    // limit instead of letting it wrap.
    result = PublishPlotObjects(
                 m_modelFactory, attributes, [&](const char* name) { return ReferencedSubId(attributes, name); },
                 {PlotExtraPixels("x_extra_pixels", drawer, &Plots::CGridGraphics::GetXExtraPixels,
                                  drawer.GetChangedEvent()),
                  PlotExtraPixels("y_extra_pixels", drawer, &Plots::CGridGraphics::GetYExtraPixels,
                                  drawer.GetChangedEvent()),
                  {"x_subdiv_count", 1, nullptr, true, [&drawer] { return double(drawer.GetXSubdivCount()); },
                   [&drawer](double v) { drawer.SetXSubdivCount(Core::SaturatingCast<int>(std::lround(v))); },
                   nullptr, true},
                  {"y_subdiv_count", 1, nullptr, true, [&drawer] { return double(drawer.GetYSubdivCount()); },
                   [&drawer](double v) { drawer.SetYSubdivCount(Core::SaturatingCast<int>(std::lround(v))); },
                   nullptr, true}}) &&
             result;
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

// The steps depend on each other: the text attributes come before the alignment defaults, the font
// before the height fitting, and the fitting before the element's own size. The font properties
// are published last, after the widget has been added.
bool CSkinUIElementsHandler::BeginRuler(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new Plots::CGUIRuler(m_modelFactory.GetModel().GetThreadInvoker());
    Plots::CGUIRulerGraphics& ruler = widget->GetRulerGraphics();
    BindParamInfo(widget->GetConfig(), attributes, nullptr);
    bool result = ApplyParamViewerAttributes(widget->GetConfig(), attributes, nullptr);
    m_modelFactory.ReadParamDataToTextAttributes(ruler.GetLabelViewer().GetConverter(), attributes, nullptr);
    // The label drawer's font objects are published once below, through the
    // ruler, whose font setter also redraws the ruler.
    result = ApplyTextAttributes(ruler.GetTextDrawer(), attributes, false) && result;
    ruler.SetColor(PlotColorAttribute(attributes, "color", GetCurrentTextColor()));

    const bool vertical = PlotWordIs(attributes, "orientation", "vertical");
    ruler.SetOrientation(vertical ? Plots::CGUIRulerGraphics::kVertical : Plots::CGUIRulerGraphics::kHorizontal);
    // The format is read back after the text attributes were applied, so that only one field
    // changes. A horizontal ruler gets a default vertical alignment and a vertical ruler a default
    // horizontal one, each only if its attribute is absent. An alignment that is given stays as it
    // was read.
    Graphics::CTextFormat format = ruler.GetTextDrawer().GetTextFormat();
    if (!vertical && attributes.GetValue("text_v_align") == nullptr)
        format.verticalAlignment = 0;
    if (vertical && attributes.GetValue("text_h_align") == nullptr)
        format.horizontalAlignment = 2;
    ruler.GetTextDrawer().SetTextFormat(format);
    // The general margin is only the fallback for the one along the ruler, v_margin when vertical
    // and h_margin when horizontal. A margin of 3 with no h_margin at a scale of 1.5 gives 4.5,
    // which rounds to 5.
    const int margin = Skin::GetIntAttribute(attributes, "margin", 0);
    const int along = Skin::GetIntAttribute(attributes, vertical ? "v_margin" : "h_margin", margin);
    ruler.SetMargin(Core::SaturatingCast<int>(std::round(along * GetPixelScaleFactor())));
    // Centring looks at the alignment along the ruler's own direction, the opposite attribute from
    // the one given a default above.
    ruler.SetCentered(PlotWordIs(attributes, vertical ? "text_v_align" : "text_h_align", "center"));

    // The font has to be set before the height is fitted, since the fitted height depends on it.
    ruler.SetFont(*GetCurrentFont().font);
    // One line of text high, unless the element gives its own height.
    ruler.FitHeightToText();
    // Applied after the fitting, so that a height given by the element replaces the fitted one.
    result = ApplyWidgetSize(ruler, attributes) && result;
    result = AddLightWidget(widget, attributes, false, false, true, true, true) && result;
    // Publishing runs even if an earlier step failed, and its own failure also makes the result
    // false.
    return PublishFontProperties(m_modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes,
                                 ruler) &&
           result;
}

// Both curve scales share this body, and the flag picks the ruler class and the attribute names.
// No text attributes or font properties are handled here, unlike in the plain ruler.
bool CSkinUIElementsHandler::BeginCurveScale(const Core::IConstNamedAttributes& attributes, bool xScale)
{
    PushTextStyle(attributes, false);
    System::IThreadInvoker* invoker = m_modelFactory.GetModel().GetThreadInvoker();
    // The cast gives the conditional expression its base pointer type. The two ruler classes are
    // different types, so without it the two arms would have no common type.
    Plots::CGUICurveRulerBase* widget = xScale ? static_cast<Plots::CGUICurveRulerBase*>(
                                                     new Plots::CGUIXCurveRuler(nullptr, invoker))
                                               : new Plots::CGUIYCurveRuler(nullptr, invoker);
    bool result = ApplyCurveViewerAttributes(widget->GetCurveViewer(), attributes, nullptr);
    ConnectToModelObject("curve_id", widget->GetCurveViewer(), attributes);
    Plots::CGUIRulerGraphics& ruler = widget->GetRulerGraphics();
    const bool texts =
        m_modelFactory.ReadParamDataToTextAttributes(ruler.GetLabelViewer().GetConverter(), attributes, nullptr);
    // The text attributes are read for both scales, but only the x scale lets a failure there
    // reach the result.
    if (xScale)
        result = texts && result;
    ruler.SetColor(PlotColorAttribute(attributes, "color", GetCurrentTextColor()));
    // In pixels as written: the scales' margins are not scaled.
    ruler.SetMargin(Skin::GetIntAttribute(attributes, xScale ? "h_margin" : "v_margin", 0));
    // As in the ruler, the alignment along the scale decides: horizontal for x, vertical for y.
    ruler.SetCentered(PlotWordIs(attributes, xScale ? "text_h_align" : "text_v_align", "center"));
    ruler.SetFont(*GetCurrentFont().font);
    // The height is not fitted to the text beforehand, so the size comes from the element's
    // attributes or stays as the ruler has it.
    result = ApplyWidgetSize(ruler, attributes) && result;
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginCurveXScale(const Core::IConstNamedAttributes& attributes)
{
    return BeginCurveScale(attributes, true);
}

bool CSkinUIElementsHandler::BeginCurveYScale(const Core::IConstNamedAttributes& attributes)
{
    return BeginCurveScale(attributes, false);
}

// The scale is bound to a parameter description and publishes no drawer options. Its end colours
// default to black and white, not to the text colour as in the graphs.
bool CSkinUIElementsHandler::BeginColorScale(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new Plots::CGUIColorScaleViewer();
    BindParamInfo(widget->GetConfig(), attributes, nullptr);
    bool result = ApplyParamViewerAttributes(widget->GetConfig(), attributes, nullptr);
    Plots::CColorScaleGraphics& drawer = widget->GetScaleGraphics();
    drawer.SetLowColor(PlotColorAttribute(attributes, "low_color", Graphics::CColor{0, 0, 0}));
    drawer.SetHighColor(PlotColorAttribute(attributes, "high_color", Graphics::CColor{255, 255, 255}));
    drawer.SetOrientation(PlotWordIs(attributes, "orientation", "vertical") ? 1 : 0);
    result = ApplyWidgetSize(drawer, attributes) && result;
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginSurfaceColorMap(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new Plots::CGUISurfaceColorMap();
    DataModel::Controls::CSurfaceViewer& binding = widget->GetBinding();
    ConnectToModelObject("surface_id", binding, attributes);
    // One call covers all three axes, so a failure on any of them ends up in the same result.
    bool result = ApplyXYZViewerAttributes(binding.GetXConfig(), binding.GetYConfig(), binding.GetZConfig(),
                                           attributes, nullptr);
    Plots::CGUISurfaceColorMapDrawer& drawer = widget->GetDrawer();
    drawer.SetLowColor(PlotColorAttribute(attributes, "low_color", Graphics::CColor{0, 0, 0}));
    drawer.SetHighColor(PlotColorAttribute(attributes, "high_color", Graphics::CColor{255, 255, 255}));
    drawer.SetOrientation(PlotWordIs(attributes, "orientation", "vertical") ? 1 : 0);
    drawer.SetSampleRate(Skin::GetFloatValue(attributes, "sample_rate", 1.0f));
    result = ApplyWidgetSize(drawer, attributes) && result;
    // The extra pixels follow an event of their own here, not the general change event that the
    // curve graph and the grids pass.
    result = PublishPlotObjects(
                 m_modelFactory, attributes, [&](const char* name) { return ReferencedSubId(attributes, name); },
                 {PlotExtraPixels("x_extra_pixels", drawer, &Plots::CGUISurfaceColorMapDrawer::GetXExtraPixels,
                                  drawer.GetExtraPixelsEvent()),
                  PlotExtraPixels("y_extra_pixels", drawer, &Plots::CGUISurfaceColorMapDrawer::GetYExtraPixels,
                                  drawer.GetExtraPixelsEvent())}) &&
             result;
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

// The widget is built with the model's timer provider, which the other colour map does not need.
// It is bound to a single curve, so only two of the viewer's configurations are filled.
bool CSkinUIElementsHandler::BeginCurveOverTimeColorMap(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new Plots::CGUICurveOverTimeColorMap(m_modelFactory.GetModel().GetTimerProvider());
    DataModel::Controls::CCurveViewer& binding = widget->GetBinding();
    ConnectToModelObject("curve_id", binding, attributes);
    // The map lays the curve's positions along its y axis and shows the curve's
    // values as colours (its z): the viewer's x and y configurations.
    bool result = ApplyParamViewerAttributes(binding.GetXConfig(), attributes, "y_");
    // The viewer's y configuration takes the "z_" attributes, and the line above gives "y_" to its
    // x configuration. Matching the letters up would exchange positions and colours.
    result = ApplyParamViewerAttributes(binding.GetYConfig(), attributes, "z_") && result;
    Plots::CGUICurveOverTimeColorMapDrawer& drawer = widget->GetDrawer();
    drawer.SetLowColor(PlotColorAttribute(attributes, "low_color", Graphics::CColor{0, 0, 0}));
    drawer.SetHighColor(PlotColorAttribute(attributes, "high_color", Graphics::CColor{255, 255, 255}));
    drawer.SetOrientation(PlotWordIs(attributes, "orientation", "vertical") ? 1 : 0);
    // Given in milliseconds, so a map without the attribute covers 5 seconds.
    drawer.SetDuration(Skin::GetIntAttribute(attributes, "duration_ms", 5000));
    drawer.SetPaused(Skin::GetBoolAttribute(attributes, "paused"));
    drawer.SetSampleRate(Skin::GetFloatValue(attributes, "sample_rate", 1.0f));
    result = ApplyWidgetSize(drawer, attributes) && result;
    // The pause state read from the attributes becomes the option's default, since the getter is
    // asked only now. Later writes of 0.5 or more pause the map, and smaller ones let it run.
    result = PublishPlotObjects(
                 m_modelFactory, attributes, [&](const char* name) { return ReferencedSubId(attributes, name); },
                 {PlotExtraPixels("x_extra_pixels", drawer,
                                  &Plots::CGUICurveOverTimeColorMapDrawer::GetXExtraPixels,
                                  drawer.GetExtraPixelsEvent()),
                  PlotExtraPixels("y_extra_pixels", drawer,
                                  &Plots::CGUICurveOverTimeColorMapDrawer::GetYExtraPixels,
                                  drawer.GetExtraPixelsEvent()),
                  {"paused", 0, "running;paused", true, [&drawer] { return drawer.IsPaused() ? 1.0 : 0.0; },
                   [&drawer](double v) { drawer.SetPaused(v >= 0.5); }}}) &&
             result;
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::BeginXYCurvesGraph(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new Plots::CXYCurvesViewer();
    // The two curves use two prefix styles: "x_" and "y_" when connecting the curve ids, but
    // "x_curve." and "y_curve." for the viewer attributes below.
    ConnectToModelObject("curve_id", widget->GetXBinding(), attributes, "x_");
    ConnectToModelObject("curve_id", widget->GetYBinding(), attributes, "y_");
    bool result = ApplyCurveViewerAttributes(widget->GetXBinding(), attributes, "x_curve.");
    result = ApplyCurveViewerAttributes(widget->GetYBinding(), attributes, "y_curve.") && result;
    Plots::CXYCurvesGraphics& drawer = widget->GetCurvesGraphics();
    drawer.SetColor(PlotColorAttribute(attributes, "color", GetCurrentTextColor()));
    drawer.SetPenStyle(GetPenStyle(attributes, "pen_style"));
    // A missing attribute reaches the parser as a null pointer, so the parser also decides the
    // default style.
    drawer.SetGraphStyle(Plots::CXYCurvesGraphics::ParseGraphStyle(attributes.GetValue("graph_style")));
    drawer.SetAntiAlias(PlotSwitch(attributes, "anti_alias"));
    drawer.SetAntiAliasMode(PlotAntiAliasMode(attributes));
    drawer.SetLineWidth(Skin::GetDoubleValue(attributes, "line_width", 1.0) * GetPixelScaleFactor());
    drawer.SetPositionsCount(Skin::GetIntAttribute(attributes, "positions_count", 1024));
    result = ApplyWidgetSize(drawer, attributes) && result;
    // The graph style is published as an integer, so its description allows values up to INT_MAX,
    // but the setter knows just two styles: a write of 7 selects style 1. The positions count is
    // rounded and saturated like the grid's subdivision counts.
    result = PublishPlotObjects(
                 m_modelFactory, attributes, [&](const char* name) { return ReferencedSubId(attributes, name); },
                 {PlotExtraPixels("x_extra_pixels", drawer, &Plots::CXYCurvesGraphics::GetXExtraPixels,
                                  drawer.GetExtraPixelsEvent()),
                  PlotExtraPixels("y_extra_pixels", drawer, &Plots::CXYCurvesGraphics::GetYExtraPixels,
                                  drawer.GetExtraPixelsEvent()),
                  {"anti_alias", 0, "Off;On", true, [&drawer] { return drawer.GetAntiAlias() ? 1.0 : 0.0; },
                   [&drawer](double v) { drawer.SetAntiAlias(v >= 0.5); }},
                  {"graph_style", 1, Plots::CXYCurvesGraphics::kGraphStyleNames, true,
                   [&drawer] { return double(drawer.GetGraphStyle()); },
                   [&drawer](double v) { drawer.SetGraphStyle(v >= 0.5 ? 1 : 0); }},
                  {"positions_count", 1, nullptr, true, [&drawer] { return double(drawer.GetPositionsCount()); },
                   [&drawer](double v)
                   { drawer.SetPositionsCount(Core::SaturatingCast<int>(std::lround(v))); },
                   nullptr, true}}) &&
             result;
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

} // namespace Orvel::AppEngine
