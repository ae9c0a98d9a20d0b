// The element tables of the two passes: the pass 1 collectors that gather the
// identifiers a skin refers to, and the pass 2 end handlers with the depth
// records that bound what each end may pop.

#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModelExposure.h"
#include "skinui/handler/CustomWidgetParser.h"
#include "skinui/handler/SkinUICollectionItems.h"
#include "skinui/handler/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

namespace
{

using CBeginCommand = Core::TIArgReturnCommand<bool, const Core::IConstNamedAttributes&>;

// The begin of a pass 2 element: records the stack depths, then runs the
// element's own begin; without one the element is skipped as the parser
// skips an unknown tag.
class CRecordedBegin : public virtual CBeginCommand
{
public:
    // Takes ownership of begin, which may be null for an element that has no begin handler. The
    // element name is copied into a std::string, so the caller's pointer need not outlive this
    // call.
    CRecordedBegin(CSkinUIElementsHandler& handler, const char* element, CBeginCommand* begin)
        : m_handler(handler), m_element(element), m_begin(begin)
    {
    }
    bool Execute(const Core::IConstNamedAttributes& attributes) override
    {
        // The record is taken before the element's begin pushes anything, and also for a skipped
        // element. The matching CRecordedEnd runs either way, and the depths noted here are the
        // floors its pops stop at. Without a record for a skipped element, its end would measure
        // against the enclosing element's record and could take off entries that the enclosing
        // element still needs.
        m_handler.BeginElementLevels();
        if (m_begin)
            return m_begin->Execute(attributes);
        // The message needs both the parser's reporting switch and a log. For a GRID element
        // without a begin it would read "Skipping 'GRID': unknown tag".
        if (m_handler.GetParser().reportUnknownElements && m_handler.GetMessageLog() != nullptr)
        {
            const std::string line = "Skipping '" + m_element + "': unknown tag";
            m_handler.GetMessageLog()->LogMessage(2, line.c_str(), 0);
        }
        // Skipping counts as success, so an element without a begin does not report a failure of
        // its own.
        return true;
    }

private:
    CSkinUIElementsHandler& m_handler;
    const std::string m_element;
    const std::unique_ptr<CBeginCommand> m_begin;
};

// The end of a pass 2 element, the counterpart of CRecordedBegin: runs the element's own end, then
// drops the depth record that the begin took. The two must be registered together, because a
// record left over or missing would shift the floors of the elements around it.
class CRecordedEnd : public virtual Core::TIReturnCommand<bool>
{
public:
    CRecordedEnd(CSkinUIElementsHandler& handler, Core::TIReturnCommand<bool>* end)
        : m_handler(handler), m_end(end)
    {
    }
    bool Execute() override
    {
        // The end runs while the element's record is still the last one, since the pop methods
        // read their floors from it. Removing the record first would make them use the enclosing
        // element's lower floors. A null end counts as success.
        const bool result = m_end ? m_end->Execute() : true;
        m_handler.EndElementLevels();
        return result;
    }

private:
    CSkinUIElementsHandler& m_handler;
    const std::unique_ptr<Core::TIReturnCommand<bool>> m_end;
};

// A custom element's begin handler of one pass.
class CCustomBegin : public virtual CBeginCommand
{
public:
    // Handler and widget parser are held by reference and not owned, so both have to outlive this
    // command. The build flag is fixed here, which is why each pass registers a command of its
    // own.
    CCustomBegin(CSkinUIElementsHandler& handler, ICustomWidgetParser& parser, bool build)
        : m_handler(handler), m_parser(parser), m_build(build)
    {
    }
    bool Execute(const Core::IConstNamedAttributes& attributes) override
    {
        // Pass 1 goes to PreParseBegin and pass 2 to BuildBegin of the same widget parser, so one
        // object sees the element twice, with the handler passed along each time.
        return m_build ? m_parser.BuildBegin(m_handler, attributes)
                       : m_parser.PreParseBegin(m_handler, attributes);
    }

private:
    CSkinUIElementsHandler& m_handler;
    ICustomWidgetParser& m_parser;
    const bool m_build;
};

using Handler = CSkinUIElementsHandler;

// One row of the pass 1 table: an element name and the collector that RegisterPreParseHandlers
// binds to its begin. There is no column for an end, because the collectors gather identifiers and
// leave nothing on the stacks to take off again.
struct SPreParseRow
{
    const char* element;
    // Elements with the same identifier attributes share one collector. A new element whose
    // attributes differ needs its own collector, or the identifiers it refers to are not gathered
    // in pass 1.
    bool (Handler::*collect)(const Core::IConstNamedAttributes&);
};

// In the order of registration; pass 1 registers nothing for the layout
// elements, POPUP_MENU and MENU_SEPARATOR.
constexpr SPreParseRow kPreParseTable[] = {
    {"OVML_WIDGET", &Handler::PreLoadSubSkin},
    {"OVML_WINDOW", &Handler::PreLoadSubSkinWindow},
    {"IMAGE_GROUP_BOX", &Handler::CollectDragDropIds},
    {"WINDOW", &Handler::CollectDragDropIds},
    {"WIDGET", &Handler::CollectDragDropIds},
    {"svg", &Handler::CollectDragDropIds},
    {"IMAGE", &Handler::CollectDragDropIds},
    {"CANVAS", &Handler::CollectCanvasIds},
    {"TEXT", &Handler::CollectStringId},
    {"TEXT_FIELD", &Handler::CollectStringId},
    {"TEXT_EDIT_BOX", &Handler::CollectStringId},
    {"TOOLTIP", &Handler::CollectStringId},
    {"IMAGE_PARAM_BUTTON", &Handler::CollectParamId},
    {"IMAGE_PARAM_TOGGLE_SWITCH", &Handler::CollectParamId},
    {"INVISIBLE_PARAM_TOGGLE_SWITCH", &Handler::CollectParamId},
    {"IMAGE_PARAM_SLIDER", &Handler::CollectParamId},
    {"INVISIBLE_PARAM_SLIDER", &Handler::CollectParamId},
    {"IMAGE_PARAM_METER", &Handler::CollectParamId},
    {"IMAGE_PARAM_LINEAR_METER", &Handler::CollectParamId},
    {"IMAGE_PARAM_KNOB", &Handler::CollectParamId},
    {"INVISIBLE_PARAM_KNOB", &Handler::CollectParamId},
    {"IMAGE_PARAM_MENU_BUTTON", &Handler::CollectMenuButtonIds},
    {"INVISIBLE_PARAM_MENU_BUTTON", &Handler::CollectMenuButtonIds},
    {"INVISIBLE_PARAM_BUTTON", &Handler::CollectParamId},
    {"PARAM_TEXT", &Handler::CollectParamId},
    {"PARAM_TEXT_EDIT_BOX", &Handler::CollectParamId},
    {"PARAM_TEXT_CONTROL", &Handler::CollectParamId},
    {"PARAM_TOOLTIP", &Handler::CollectParamId},
    {"SYSTEM_PARAM_CHECKBOX", &Handler::CollectParamId},
    {"SYSTEM_PARAM_DROPDOWN_LIST", &Handler::CollectParamId},
    {"XYZ_PARAM_SCRATCH_PAD", &Handler::CollectXYZParamIds},
    {"XYZ_IMAGE_PARAM_JOYSTICK", &Handler::CollectXYZParamIds},
    {"XYZ_PARAM_CLICK_PAD", &Handler::CollectXYZParamIds},
    {"XY_PARAM_PAD", &Handler::CollectXYZParamIds},
    {"XY_ZOOM_SELECT_PAD", &Handler::CollectZoomPadIds},
    {"COLOR_SCALE", &Handler::CollectParamInfoId},
    {"RULER", &Handler::CollectParamInfoId},
    {"GRID", &Handler::CollectXYZParamInfoIds},
    {"GRID_3D", &Handler::CollectXYZParamInfoIds},
    {"CURVE_GRAPH", &Handler::CollectCurveId},
    {"XY_CURVES_GRAPH", &Handler::CollectXYCurveIds},
    {"CURVE_GRID", &Handler::CollectCurveId},
    {"CURVE_XSCALE", &Handler::CollectCurveId},
    {"CURVE_YSCALE", &Handler::CollectCurveId},
    {"CURVE_OVER_TIME_COLOR_MAP", &Handler::CollectCurveId},
    {"SURFACE_COLORMAP_2DPLOT", &Handler::CollectSurfaceId},
    {"COLOR_SURFACE_3D", &Handler::CollectSurfaceId},
    {"IMAGE_ACTION_BUTTON", &Handler::CollectActionIds},
    {"INVISIBLE_ACTION_BUTTON", &Handler::CollectActionIds},
    {"SYSTEM_ACTION_BUTTON", &Handler::CollectActionIds},
    {"MENU_ITEM", &Handler::CollectMenuItemIds},
    {"FILE_SELECT_MENU", &Handler::CollectFileMenuIds},
    {"XY_CURVES_3D", &Handler::CollectXYCurveIds},
    {"VIEW_3D", &Handler::CollectView3DIds},
    {"GL_OBJECT_3D", &Handler::CollectScriptRequirements},
};

// One row of the pass 2 table. The end decides how the element is registered: with an end, the
// begin and end are wrapped so that a depth record surrounds them; with none, the begin is bound
// directly.
struct SBuildRow
{
    const char* element;
    // Null differs from EndNoOp. TOOLTIP has EndNoOp, so it still gets a depth record around its
    // content, while LOAD_FONT and MENU_SEPARATOR have null and get neither an end nor a record.
    // The method chosen must match what the begin pushes: EndGeneric for a widget and its cell,
    // EndLayout for a cell alone, End3DObject for an entry of the 3D stack.
    bool (Handler::*end)(); // null: no end handler
    // A row may leave this out. If it has an end, the element is then registered with a null begin
    // and CRecordedBegin skips it.
    bool (Handler::*begin)(const Core::IConstNamedAttributes&) = nullptr;
};

// The user-interface elements of pass 2 in the order of the element table.
// Their begin handlers come with the element families; until one exists the
// element is skipped, its end still bounded by its own depth record.
constexpr SBuildRow kBuildTable[] = {
    {"LOAD_FONT", nullptr, &Handler::BeginLoadFont},
    {"COLUMN", &Handler::EndLayout, &Handler::BeginColumn},
    {"ROW", &Handler::EndLayout, &Handler::BeginRow},
    {"CELL", &Handler::EndLayout, &Handler::BeginCell},
    {"LAYER_STACK", &Handler::EndLayout, &Handler::BeginLayerStack},
    {"TABLE", &Handler::EndTable, &Handler::BeginTable},
    {"TABLE_ROW", &Handler::EndTableRow, &Handler::BeginTableRow},
    {"IMAGE_GROUP_BOX", &Handler::EndGeneric, &Handler::BeginImageGroupBox},
    {"WINDOW", &Handler::EndWindow, &Handler::BeginWindow},
    {"WIDGET", &Handler::EndGeneric, &Handler::BeginWidget},
    {"svg", &Handler::EndSvg, &Handler::BeginSvg},
    {"CANVAS", &Handler::EndGeneric, &Handler::BeginCanvas},
    {"OVML_WINDOW", &Handler::EndWindow, &Handler::BeginSubSkinWindow},
    {"OVML_WIDGET", &Handler::EndGeneric, &Handler::BeginSubSkin},
    {"TEXT", &Handler::EndGeneric, &Handler::BeginText},
    {"TEXT_FIELD", &Handler::EndGeneric, &Handler::BeginTextField},
    {"TEXT_EDIT_BOX", &Handler::EndGeneric, &Handler::BeginTextEditBox},
    {"IMAGE", &Handler::EndGeneric, &Handler::BeginImage},
    {"IMAGE_PARAM_BUTTON", &Handler::EndGeneric, &Handler::BeginImageParamButton},
    {"IMAGE_PARAM_TOGGLE_SWITCH", &Handler::EndGeneric, &Handler::BeginImageParamToggleSwitch},
    {"INVISIBLE_PARAM_TOGGLE_SWITCH", &Handler::EndGeneric, &Handler::BeginInvisibleParamToggleSwitch},
    {"IMAGE_PARAM_SLIDER", &Handler::EndGeneric, &Handler::BeginImageParamSlider},
    {"INVISIBLE_PARAM_SLIDER", &Handler::EndGeneric, &Handler::BeginInvisibleParamSlider},
    {"IMAGE_PARAM_METER", &Handler::EndGeneric, &Handler::BeginImageParamMeter},
    {"IMAGE_PARAM_LINEAR_METER", &Handler::EndGeneric, &Handler::BeginImageParamLinearMeter},
    {"IMAGE_PARAM_KNOB", &Handler::EndGeneric, &Handler::BeginImageParamKnob},
    {"INVISIBLE_PARAM_KNOB", &Handler::EndGeneric, &Handler::BeginInvisibleParamKnob},
    {"IMAGE_PARAM_MENU_BUTTON", &Handler::EndGeneric, &Handler::BeginImageParamMenuButton},
    {"INVISIBLE_PARAM_MENU_BUTTON", &Handler::EndGeneric, &Handler::BeginInvisibleParamMenuButton},
    {"XYZ_PARAM_SCRATCH_PAD", &Handler::EndGeneric, &Handler::BeginXYZParamScratchPad},
    {"XYZ_IMAGE_PARAM_JOYSTICK", &Handler::EndGeneric, &Handler::BeginXYZImageParamJoystick},
    {"XYZ_PARAM_CLICK_PAD", &Handler::EndGeneric, &Handler::BeginXYZParamClickPad},
    {"XY_PARAM_PAD", &Handler::EndGeneric, &Handler::BeginXYParamPad},
    {"XY_ZOOM_SELECT_PAD", &Handler::EndGeneric, &Handler::BeginXYZoomSelectPad},
    {"PARAM_TEXT", &Handler::EndGeneric, &Handler::BeginParamText},
    {"PARAM_TEXT_EDIT_BOX", &Handler::EndGeneric, &Handler::BeginParamTextEditBox},
    {"INVISIBLE_PARAM_BUTTON", &Handler::EndGeneric, &Handler::BeginInvisibleParamButton},
    {"PARAM_TEXT_CONTROL", &Handler::EndGeneric, &Handler::BeginParamTextControl},
    {"PARAM_TOOLTIP", &Handler::EndNoOp, &Handler::BeginParamTooltip},
    {"TOOLTIP", &Handler::EndNoOp, &Handler::BeginTooltip},
    {"RULER", &Handler::EndGeneric, &Handler::BeginRuler},
    {"COLOR_SCALE", &Handler::EndGeneric, &Handler::BeginColorScale},
    {"GRID", &Handler::EndGeneric, &Handler::BeginGrid},
    {"CURVE_GRAPH", &Handler::EndGeneric, &Handler::BeginCurveGraph},
    {"XY_CURVES_GRAPH", &Handler::EndGeneric, &Handler::BeginXYCurvesGraph},
    {"CURVE_GRID", &Handler::EndGeneric, &Handler::BeginCurveGrid},
    {"CURVE_XSCALE", &Handler::EndGeneric, &Handler::BeginCurveXScale},
    {"CURVE_YSCALE", &Handler::EndGeneric, &Handler::BeginCurveYScale},
    {"CURVE_OVER_TIME_COLOR_MAP", &Handler::EndGeneric, &Handler::BeginCurveOverTimeColorMap},
    {"SURFACE_COLORMAP_2DPLOT", &Handler::EndGeneric, &Handler::BeginSurfaceColorMap},
    {"IMAGE_ACTION_BUTTON", &Handler::EndGeneric, &Handler::BeginImageActionButton},
    {"INVISIBLE_ACTION_BUTTON", &Handler::EndGeneric, &Handler::BeginInvisibleActionButton},
    {"POPUP_MENU", &Handler::EndPopupMenu, &Handler::BeginPopupMenu},
    {"MENU_ITEM", &Handler::EndMenu, &Handler::BeginMenuItem},
    {"MENU_SEPARATOR", nullptr, &Handler::BeginMenuSeparator},
    {"FILE_SELECT_MENU", &Handler::EndMenu, &Handler::BeginFileSelectMenu},
    {"VIEW_3D", &Handler::EndView, &Handler::BeginView3D},
    {"XY_CURVES_3D", &Handler::End3DObject, &Handler::BeginXYCurves3D},
    {"COLOR_SURFACE_3D", &Handler::End3DObject, &Handler::BeginColorSurface3D},
    {"GRID_3D", &Handler::End3DObject, &Handler::BeginGrid3D},
    {"GL_OBJECT_3D", &Handler::End3DObject, &Handler::BeginGLObject3D},
    {"SYSTEM_PARAM_CHECKBOX", &Handler::EndGeneric, &Handler::BeginSystemParamCheckBox},
    {"SYSTEM_PARAM_DROPDOWN_LIST", &Handler::EndGeneric, &Handler::BeginSystemParamDropDownList},
    {"SYSTEM_ACTION_BUTTON", &Handler::EndGeneric, &Handler::BeginSystemActionButton},
};

} // namespace

// Registration -------------------------------------------------------------------------------

void CSkinUIElementsHandler::RegisterPreParse(const char* element, BeginMethod begin)
{
    // Bound without a depth record, unlike the pass 2 elements, as a collector has no end to
    // bound.
    BindBeginHandler(m_parser, element, *this, begin);
}

void CSkinUIElementsHandler::RegisterBuildElement(const char* element, CBeginCommand* begin,
                                                  Core::TIReturnCommand<bool>* end)
{
    // Both wrappers take over the commands passed in and delete them with themselves, so callers
    // hand over fresh objects and must not use one command for two elements. Either argument may
    // be null: the begin wrapper then skips the element and the end wrapper returns true.
    m_parser.RegisterBeginHandler(element, new CRecordedBegin(*this, element, begin));
    m_parser.RegisterEndHandler(element, new CRecordedEnd(*this, end));
}

void CSkinUIElementsHandler::RegisterPreParseHandlers()
{
    m_modelFactory.RegisterPreParseHandlers();
    for (const SPreParseRow& row : kPreParseTable)
        RegisterPreParse(row.element, row.collect);
    for (const SCustomParser& custom : m_customParsers)
    {
        // The false selects PreParseBegin. The command refers to the widget parser without owning
        // it; the entry in m_customParsers keeps track of who deletes it.
        m_parser.RegisterBeginHandler(custom.name.c_str(), new CCustomBegin(*this, *custom.parser, false));
        m_parser.RegisterEndHandler(custom.name.c_str(), nullptr);
    }
}

void CSkinUIElementsHandler::RegisterBuildHandlers()
{
    // The model's own handlers come first, then the table rows, COLLECTION and FOREACH, and last
    // the custom elements known at this moment. A custom parser added after this call is not
    // registered until the method runs again.
    m_modelFactory.RegisterParseHandlers();
    for (const SBuildRow& row : kBuildTable)
    {
        // A begin bound on this path must leave the stacks as it found them. With no end and no
        // depth record, anything it pushed would stay on top for the elements that follow it.
        if (row.end == nullptr)
        {
            // No end handler: nothing to pair, no depth record.
            if (row.begin != nullptr)
                BindBeginHandler(m_parser, row.element, *this, row.begin);
            continue;
        }
        // Stays null for a row without a begin. RegisterBuildElement accepts that, and the
        // element's end is still registered, so begin and end records keep pairing up.
        CBeginCommand* begin = nullptr;
        if (row.begin != nullptr)
            begin = new Core::TArgReturnCommand<Handler, bool, const Core::IConstNamedAttributes&>(this,
                                                                                                   row.begin);
        RegisterBuildElement(row.element, begin, new Core::TReturnCommand<Handler, bool>(this, row.end));
    }
    // COLLECTION and FOREACH are registered here and not through the table, and they share their
    // code: both begins go to ParseCollectionBegin and both ends to EndCollectionElement, with a
    // flag that tells them apart.
    RegisterBuildElement("COLLECTION",
                         new Core::TArgReturnCommand<Handler, bool, const Core::IConstNamedAttributes&>(
                             this, &Handler::BeginCollection),
                         new Core::TReturnCommand<Handler, bool>(this, &Handler::EndCollection));
    RegisterBuildElement("FOREACH",
                         new Core::TArgReturnCommand<Handler, bool, const Core::IConstNamedAttributes&>(
                             this, &Handler::BeginForEach),
                         new Core::TReturnCommand<Handler, bool>(this, &Handler::EndForEach));
    for (const SCustomParser& custom : m_customParsers)
    {
        // A custom element closes with EndGeneric, which takes off at most one widget level and
        // one layout level. A BuildBegin that pushes more than that would leave entries behind for
        // the following elements, while one that pushes less is covered by the depth record.
        RegisterBuildElement(custom.name.c_str(), new CCustomBegin(*this, *custom.parser, true),
                             new Core::TReturnCommand<Handler, bool>(this, &Handler::EndGeneric));
    }
}

// Pass 1 collectors ------------------------------------------------------------------------------

void CSkinUIElementsHandler::AddReferenced(const Core::IConstNamedAttributes& attributes, const char* name)
{
    // For an attribute that holds a single identifier. The attributes and the name are both passed
    // on, so the model factory does the lookup itself.
    m_modelFactory.RegisterReferencedId(attributes, name);
}

void CSkinUIElementsHandler::AddReferencedList(const Core::IConstNamedAttributes& attributes,
                                               const char* name)
{
    // For an attribute that may hold several identifiers: the whole text goes to AddIdentifiers.
    // GetValue gives null for a missing attribute, and that null is passed on unchanged.
    m_modelFactory.AddIdentifiers(attributes.GetValue(name));
}

// The part that most other collectors call first, since drag and drop attributes can stand on
// nearly every kind of element. Like the other collectors here, it returns true whichever
// attributes are missing, so an absent identifier does not count as a failure.
bool CSkinUIElementsHandler::CollectDragDropIds(const Core::IConstNamedAttributes& attributes)
{
    AddReferencedList(attributes, "drag_source_ids");
    // The test is for presence and not for content: an empty drop_target_ids still enters the
    // branch. The two dropped_file attributes are read only for a drop target, so on an element
    // without drop_target_ids they are ignored, and the identifier "alive" is not requested
    // either.
    if (attributes.GetValue("drop_target_ids") != nullptr)
    {
        AddReferencedList(attributes, "drop_target_ids");
        m_modelFactory.AddIdentifiers("alive");
        AddReferencedList(attributes, "dropped_file_name_string_ids");
        AddReferencedList(attributes, "dropped_file_path_string_ids");
    }
    return true;
}

bool CSkinUIElementsHandler::CollectParamId(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    AddReferenced(attributes, "param_id");
    return true;
}

bool CSkinUIElementsHandler::CollectMenuButtonIds(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    AddReferenced(attributes, "param_id");
    AddReferenced(attributes, "display_param_info_id");
    return true;
}

bool CSkinUIElementsHandler::CollectParamInfoId(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    AddReferenced(attributes, "param_info_id");
    return true;
}

bool CSkinUIElementsHandler::CollectStringId(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    AddReferenced(attributes, "string_id");
    return true;
}

bool CSkinUIElementsHandler::CollectCurveId(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    AddReferenced(attributes, "curve_id");
    return true;
}

bool CSkinUIElementsHandler::CollectSurfaceId(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    AddReferenced(attributes, "surface_id");
    return true;
}

bool CSkinUIElementsHandler::CollectXYCurveIds(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    AddReferenced(attributes, "x_curve_id");
    AddReferenced(attributes, "y_curve_id");
    return true;
}

bool CSkinUIElementsHandler::CollectXYZParamIds(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    // All three names are tried even for elements that are flat by their name, such as
    // XY_PARAM_PAD, which shares this collector with the XYZ elements.
    for (const char* name : {"x_param_id", "y_param_id", "z_param_id"})
        AddReferenced(attributes, name);
    return true;
}

bool CSkinUIElementsHandler::CollectXYZParamInfoIds(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    for (const char* name : {"x_param_info_id", "y_param_info_id", "z_param_info_id"})
        AddReferenced(attributes, name);
    return true;
}

bool CSkinUIElementsHandler::CollectZoomPadIds(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    // Six parameters belong to one zoom pad: position, zoom and offset, each for x and y. A
    // parameter left out of this list would not be gathered in pass 1 for this element.
    for (const char* name : {"x_param_id", "y_param_id", "x_zoom_param_id", "y_zoom_param_id",
                             "x_offset_param_id", "y_offset_param_id"})
        AddReferenced(attributes, name);
    return true;
}

bool CSkinUIElementsHandler::CollectActionIds(const Core::IConstNamedAttributes& attributes)
{
    CollectDragDropIds(attributes);
    for (const char* name : {"action_id", "action", "right_click_action_id"})
        AddReferenced(attributes, name);
    return true;
}

bool CSkinUIElementsHandler::CollectMenuItemIds(const Core::IConstNamedAttributes& attributes)
{
    // CollectActionIds already covers drag and drop and the three action attributes, so a menu
    // item adds only the parameter behind its check mark.
    CollectActionIds(attributes);
    AddReferenced(attributes, "checked_param_id");
    return true;
}

bool CSkinUIElementsHandler::CollectFileMenuIds(const Core::IConstNamedAttributes& attributes)
{
    // Unlike most collectors, this one does not look at the drag and drop attributes; it gathers
    // just the two string identifiers.
    AddReferenced(attributes, "file_path_string_id");
    AddReferenced(attributes, "file_name_string_id");
    return true;
}

bool CSkinUIElementsHandler::CollectViewpointIds(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // Without an id there is no prefix to build the names from, and without persistent_viewpoint
    // the names are not needed. Both cases return true, as nothing has failed.
    if (id == nullptr || id[0] == '\0' || !Skin::GetBoolAttribute(attributes, "persistent_viewpoint"))
        return true;
    // The six names are derived from the id and not read from attributes. A view with the id "cam"
    // and persistent_viewpoint set requires "cam.transform.tx", "cam.transform.ty" and so on to
    // "cam.transform.rz". They go straight to the required objects, without passing through
    // AddIdentifiers.
    for (const char* name : {".transform.tx", ".transform.ty", ".transform.tz", ".transform.rx",
                             ".transform.ry", ".transform.rz"})
        m_modelFactory.GetRequiredObjects().AddName((std::string(id) + name).c_str());
    return true;
}

bool CSkinUIElementsHandler::CollectScriptRequirements(const Core::IConstNamedAttributes& attributes)
{
    // The underscore keeps the name clear of the C++20 keyword requires.
    const char* requires_ = attributes.GetValue("requires");
    m_modelFactory.AddIdentifiers(requires_);
    // The same text is added twice on purpose: the first call uses the factory's default target,
    // this one names the exposed objects as the target. Dropping either would leave the
    // identifiers in one set but not in the other.
    m_modelFactory.AddIdentifiers(requires_, &m_modelFactory.GetExposedObjects());
    return true;
}

bool CSkinUIElementsHandler::CollectCanvasIds(const Core::IConstNamedAttributes& attributes)
{
    CollectScriptRequirements(attributes);
    return CollectDragDropIds(attributes);
}

bool CSkinUIElementsHandler::CollectView3DIds(const Core::IConstNamedAttributes& attributes)
{
    // The result of the viewpoint step is not needed, as it is true on each of its paths; the drag
    // and drop identifiers are collected whether or not the viewpoint is persistent.
    CollectViewpointIds(attributes);
    return CollectDragDropIds(attributes);
}

Core::CNamedAttributes
CSkinUIElementsHandler::MakeWindowContentAttributes(const Core::IConstNamedAttributes& attributes)
{
    // Works on a copy, so the element's own attributes stay as they are for the window itself.
    Core::CNamedAttributes content(attributes);
    // Window and content must not answer to the same id, so an id "main" becomes "main.content"
    // for the content. A missing or empty id is left alone, because a bare ".content" would be the
    // same for each unnamed window.
    if (const char* id = attributes.GetValue("id"); id != nullptr && id[0] != '\0')
        content.SetValue("id", (std::string(id) + ".content").c_str());
    // These five are taken out of the copy so that they are not applied a second time to the
    // content. With an opacity of 0.5 on both, for example, the content would be dimmed once by
    // the window and once by itself.
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        content.RemoveValue(name);
    // Set after the copy, so it overrides whatever value the element gave for mouse_sensitive.
    content.SetValue("mouse_sensitive", "true");
    return content;
}

bool CSkinUIElementsHandler::PreLoadSubSkinWindow(const Core::IConstNamedAttributes& attributes)
{
    // A sub-skin in a window is preloaded as the content of that window, so it goes through
    // PreLoadSubSkin with the derived attributes, including the id that ends in ".content".
    const Core::CNamedAttributes content = MakeWindowContentAttributes(attributes);
    return PreLoadSubSkin(content);
}

// Pass 2 end handlers ------------------------------------------------------------------------------

bool CSkinUIElementsHandler::EndGeneric()
{
    // Each pop stops at the element's own depth record. Say the enclosing element left one entry
    // in m_widgets and this element's begin failed before it pushed: the record holds 1, the size
    // is still 1, and PopWidgetLevel returns without touching the outer entry. So this end suits a
    // begin that got only part of the way.
    PopWidgetLevel();
    PopLayoutLevel();
    return true;
}

bool CSkinUIElementsHandler::EndLayout()
{
    PopLayoutLevel();
    return true;
}

bool CSkinUIElementsHandler::EndTable()
{
    // A table sits on two stacks, as the current table and as an ordinary layout cell with its
    // text style, so both have to be closed here.
    PopTable();
    PopLayoutLevel();
    return true;
}

bool CSkinUIElementsHandler::EndTableRow()
{
    // Only the text style is taken off. A row puts no cell of its own on the layout stack, so
    // PopLayoutLevel is not used here: its pop of m_layoutCells is not part of what a row has to
    // undo.
    PopBounded(m_fonts, &SStackDepths::fonts);
    PopBounded(m_escapements, &SStackDepths::escapements);
    PopBounded(m_textColors, &SStackDepths::textColors);
    return true;
}

bool CSkinUIElementsHandler::EndWindow()
{
    // The open list is popped under the same condition in which widgets are built at all; a
    // model-only run has no list of this window to take off.
    if (!IsModelOnly())
        PopOpenList();
    // Two rounds, because a window stands for two nested levels: first its content widget, then
    // the window itself. The first round reports the content to the window's level, the second
    // reports the window to the level around it, which makes it the last window there. If the
    // begin pushed only one level, the depth record stops the second round.
    PopWidgetLevel();
    PopLayoutLevel();
    PopWidgetLevel();
    PopLayoutLevel();
    return true;
}

bool CSkinUIElementsHandler::EndMenu()
{
    PopMenu();
    return true;
}

bool CSkinUIElementsHandler::End3DObject()
{
    Pop3DObject();
    return true;
}

bool CSkinUIElementsHandler::EndView()
{
    // The view is both a container on the 3D stack and a widget with a cell. Its 3D entry goes
    // first, then the widget level and the layout level as in EndGeneric.
    Pop3DObject();
    PopWidgetLevel();
    PopLayoutLevel();
    return true;
}

// Collections --------------------------------------------------------------------------------------

bool CSkinUIElementsHandler::BeginCollection(const Core::IConstNamedAttributes& attributes)
{
    return m_modelFactory.ParseCollectionBegin(attributes, false);
}

bool CSkinUIElementsHandler::BeginForEach(const Core::IConstNamedAttributes& attributes)
{
    return m_modelFactory.ParseCollectionBegin(attributes, true);
}

bool CSkinUIElementsHandler::EndCollectionElement(bool forEach)
{
    // Each item is built later from the recorded content, resuming from a
    // snapshot of the place where the element stands.
    ++m_collectionEnds;
    CHandlerState snapshot;
    GetCurrentState(snapshot);
    // In a sub-skin the items are given to the parent skin UI as their owner, otherwise to the
    // handler's own.
    ISkinUI& owner = m_parentSkinUI != nullptr ? *m_parentSkinUI : m_skinUI;
    // The callback captures snapshot and owner by reference. It is valid only during this
    // ParseCollectionEnd call and must not be stored for later; what the items need afterwards has
    // to be handed to the factory while it runs.
    return m_modelFactory.ParseCollectionEnd(
        forEach,
        [&](Skin::IParsedTemplate* content, Skin::CSkinParserContext* context)
        {
            auto* factory =
                new CSkinUICollectionItemFactory(owner, content, m_resourceProvider, snapshot, context, true);
            // Items may contain the same custom elements and custom actions as the skin around
            // them, so the factory gets both registries. The owned flag is not passed along with
            // the parser: this handler's destructor still deletes the parsers that are marked as
            // owned.
            for (const SCustomParser& custom : m_customParsers)
                factory->AddCustomWidgetParser(custom.name.c_str(), custom.parser);
            factory->GetCustomActionFactories().CopyRegistryEntries(
                m_modelFactory.GetCustomActionFactories());
            return factory;
        });
}

bool CSkinUIElementsHandler::EndCollection()
{
    return EndCollectionElement(false);
}

bool CSkinUIElementsHandler::EndForEach()
{
    return EndCollectionElement(true);
}

} // namespace Orvel::AppEngine
