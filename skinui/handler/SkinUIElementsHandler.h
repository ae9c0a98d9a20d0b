#pragma once

// CSkinUIElementsHandler: what every element handler of a skin's user
// interface shares while one document is built: the model factory, the skin
// UI context of the host and the stacks that follow the nesting of the
// elements (layout cell, table, widget level, insertion point, font, font
// escapement, text colour, 3D object, menu, open list). Each stack's
// "current" value is its top, or the root state's value while it is empty;
// a snapshot of all current values (CHandlerState) lets a later build go on
// at the same place (collection items, sub-skins).
//
// Pass 1 (RegisterPreParseHandlers) collects the identifiers that the skin
// refers to; pass 2 (RegisterBuildHandlers) builds. In pass 2 every element
// with an end handler records the depth of each stack at its begin, and its
// end pops only down to those depths, so an element whose begin failed before
// it pushed never pops its parent's levels.
//
// GUI thread only; the stacks hold references that they do not own and are
// emptied after every build.

#include <deque>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/Command.h"
#include "core/base/Geometry.h"
#include "core/objects/NamedAttributes.h"
#include "graphics/drawing/DrawTypes.h"
#include "skin/factory/SkinModelFactory.h"

namespace Orvel::Core
{
class IMessageLog;
}
namespace Orvel::Graphics
{
class CResourcesManagerProxy;
class CSharedFont;
class CTextDrawer;
class I2DGraphics;
class I2DSize;
class IFontDescription;
class ISharedImageResource;
} // namespace Orvel::Graphics
namespace Orvel::GUI
{
class CCursor;
class IMenu;
class CGenericWindow;
class CPushableWidgetState;
class ICustomWidgetFactory;
class CWidgetLayoutCellBase;
class ILightWidget;
class IWidget;
class IWidgetBase;
class IWindow;
} // namespace Orvel::GUI
namespace Orvel::GUI::OpenGL
{
class I3DObject;
} // namespace Orvel::GUI::OpenGL
namespace Orvel::DataModel::GUIWidgets
{
class CDropDownListButtonAction;
class CParamKnobMouseControl;
class CPushableImageWidgetGraphics;
class CScratchPadMouseControl;
class CSkinParamDropDownUserControl;
} // namespace Orvel::DataModel::GUIWidgets
namespace Orvel::GUI::Widgets
{
class CTextEditBoxBase;
class CTooltipBase;
} // namespace Orvel::GUI::Widgets
namespace Orvel::DataModel::Controls
{
class CBaseParamViewer;
class CParamControl;
class CParamViewerConfig;
class ICurveViewer;
class IParamViewerConfig;
class IUpdate;
} // namespace Orvel::DataModel::Controls
namespace Orvel::Layout
{
enum class ELayoutType : int;
class CGroupLayoutCell;
class CTableLayoutCell;
class IGroupLayoutCell;
class ILayoutCell;
class ILayoutOptions;
} // namespace Orvel::Layout
namespace Orvel::Skin
{
class CSkinParser;
class CSkinParserContext;
} // namespace Orvel::Skin

namespace Orvel::AppEngine
{

class ICustomWidgetParser;
class ISkinUI;
class ISkinWidgetOpenList;
class CWindowController;
class CPopupMenuWidget;
struct SMenuItemNode;

class CSkinUIElementsHandler
{
public:
    // One level of widgets: the window, the native widget that hosts what
    // follows, the light container into which the next light widget goes and
    // the shared tooltip of that host.
    struct SWidgetEntry
    {
        GUI::IWindow* window = nullptr;
        GUI::IWidget* nativeWidget = nullptr;
        GUI::ILightWidget* lightContainer = nullptr;
        GUI::Widgets::CTooltipBase* sharedTooltip = nullptr;
        friend bool operator==(const SWidgetEntry&, const SWidgetEntry&) = default;
    };
    // The last children of each kind added at one level: the next sibling of
    // that kind goes after it, so that children keep document order also when
    // a collection adds items later. The fourth reference is carried along.
    struct SInsertionRecord
    {
        GUI::IWindow* lastWindow = nullptr;
        GUI::IWidget* lastNativeWidget = nullptr;
        GUI::ILightWidget* lastLightWidget = nullptr;
        const void* carried = nullptr;
        friend bool operator==(const SInsertionRecord&, const SInsertionRecord&) = default;
    };
    // The font of a text style with its size mode (1 character height, 0 cell).
    struct SFontEntry
    {
        std::shared_ptr<Graphics::CSharedFont> font;
        int sizeMode = 1;
    };

    // A snapshot of every current value. The default: null references, the
    // default shared font with weight 400, size mode 1, escapement 0, the
    // system window-text colour, light mode on.
    class CHandlerState
    {
    public:
        CHandlerState();

        Layout::ILayoutCell* layoutCell = nullptr;
        Layout::ILayoutCell* layoutCellInsertionPoint = nullptr;
        Layout::CTableLayoutCell* table = nullptr;
        Layout::ILayoutCell* tableInsertionPoint = nullptr;
        SWidgetEntry widget;
        SInsertionRecord insertion;
        GUI::OpenGL::I3DObject* container3D = nullptr;
        GUI::OpenGL::I3DObject* previous3DSibling = nullptr;
        ISkinWidgetOpenList* openList = nullptr;
        SFontEntry font;
        double fontEscapement = 0.0;
        Graphics::CColor textColor;
        bool lightMode = true;
    };

    // The depth of every stack, recorded at the begin of an element.
    struct SStackDepths
    {
        size_t layoutCells = 0, tables = 0, objects3D = 0, widgets = 0, insertions = 0, fonts = 0,
               escapements = 0, textColors = 0, menus = 0, openLists = 0;
    };

    // Nothing is owned but the model factory; the log, parser, skin UI and
    // resource provider outlive the handler. A parent skin UI (collection
    // items) replaces the own one where the enclosing skin must be reached.
    CSkinUIElementsHandler(Core::IMessageLog* log, Skin::CSkinParser& parser, ISkinUI& skinUI,
                           Graphics::CResourcesManagerProxy* resourceProvider, ISkinUI* parentSkinUI);
    CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
    CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;
    // Empties the stacks (deleting the pending post-open commands) and deletes
    // the custom widget parsers that it owns.
    ~CSkinUIElementsHandler();

    // Pass tables --------------------------------------------------------------------------

    void RegisterPreParseHandlers();
    void RegisterBuildHandlers();
    // The element name is registered at each later pass, after the built-in
    // ones (a custom name replaces a built-in element of the same name).
    bool AddCustomWidgetParser(const char* elementName, ICustomWidgetParser* parser, bool owned);
    // Every element of that name becomes a custom widget made by the factory
    // (deleted with the handler when owned); registered as above. False, and
    // an owned factory deleted, for a null name or factory.
    bool AddCustomWidgetFactory(const char* elementName, const GUI::ICustomWidgetFactory* factory, bool owned);

    // Build operations ---------------------------------------------------------------------

    // The handler's scale times the current cell's zoom, or the skin's zoom
    // without a current cell.
    double GetPixelScaleFactor() const;
    double GetCurrentWindowScaleFactor() const;
    // The scale of the text drawers: the current native widget's display when it
    // has its window, else the current window's or the host's, else the skin UI's.
    double GetCurrentTextScaleFactor() const;
    void SetRootShown(bool shown) { m_rootShown = shown; }
    bool GetRootShown() const { return m_rootShown; }
    // Off: Finish leaves the root cell's layout to whoever holds its changes
    // (a collection making several items lays the container out once).
    void SetRootLayoutNow(bool now) { m_rootLayoutNow = now; }
    // Adds the cell (may be null) to the current cell with default options
    // and pushes it; a cell without container (or in the root state's cell)
    // becomes a top-level cell of the skin.
    bool PushLayoutCell(Layout::ILayoutCell* cell, const Core::IConstNamedAttributes& attributes);
    // The element's scale ("scaling"), the "PIXEL_SCALE_FACTOR" define, and a
    // new font, text colour and escapement level.
    void PushTextStyle(const Core::IConstNamedAttributes& attributes, bool rootFont);
    // The placement of a light widget: in the current light container, or in
    // a native host of its own when there is none, light mode is off or the
    // element asks for "system_widget".
    bool AddLightWidget(GUI::ILightWidget* widget, const Core::IConstNamedAttributes& attributes,
                        bool mouseSensitive, bool autoSize, bool widthFromWidget, bool heightFromWidget,
                        bool registerWidget);
    // The host's cell records the current light container (its creator tag) and
    // the cell flag: whether the layout positions the host (a skin's own widget is
    // placed by its parent, not by the skin's layout).
    bool AddLightWidgetHost(GUI::IWidget* adapter, GUI::ILightWidget* widget,
                            const Core::IConstNamedAttributes& attributes, bool autoSize,
                            bool widthFromWidget, bool heightFromWidget, bool open, bool cellFlag);
    bool AddNativeWidget(GUI::IWidget* widget, const Core::IConstNamedAttributes& attributes, bool autoSize,
                         bool widthFromWidget, bool heightFromWidget, bool open, bool cellFlag);

    // Shared widget attributes (WidgetAttributes.cpp) ----------------------------------------

    // "cursor": a system cursor ("system::<name>") or a cursor file next to
    // the skin; null for the default cursor (a warning when it cannot be made).
    // A new cursor, owned by the caller.
    GUI::CCursor* ResolveCursor(const Core::IConstNamedAttributes& attributes);
    // Drawing mode of a light widget ("buffered", "anti_flicker", "blend_mode"),
    // then the common step with the widget's graphics as drag image.
    bool ApplyLightWidgetAttributes(GUI::ILightWidget& widget, const Core::IConstNamedAttributes& attributes,
                                    bool mouseSensitive);
    // Drawing mode of a native widget ("offscreen_type", "anti_flicker",
    // "buffered", "redraw_priority"), then the common step.
    bool ApplyNativeWidgetAttributes(GUI::IWidget& widget, const Core::IConstNamedAttributes& attributes,
                                     bool mouseSensitive);
    // Cursor, visibility, focus, mouse sensitivity, enabled state, opacity,
    // drag and drop, and the widget's input and state objects under its id.
    // False when an object could not be added (later groups are then skipped).
    bool ApplyWidgetAttributes(GUI::IWidgetBase& widget, const Core::IConstNamedAttributes& attributes,
                               bool mouseSensitive, Graphics::I2DGraphics* dragImage);
    // "width" and "height" (strict numbers, -1 keeps) times the pixel scale factor.
    bool ApplyWidgetSize(Graphics::I2DSize& size, const Core::IConstNamedAttributes& attributes);
    // As above; a missing dimension takes the widget's own, both are scaled.
    bool ApplyNativeWidgetSize(GUI::IWidget& widget, const Core::IConstNamedAttributes& attributes);

    // Image sources (ImageSource.cpp) -------------------------------------------------------------

    // The image named by the attribute made of the parts ("image", "_pushed"), with
    // its mask file ("_mask") unless the image carries its own alpha (.png, .svg),
    // at the pixel scale factor times "image_scaling"; and its mouse mask: a
    // "_mouse_mask" file, else the image's alpha. A missing state image falls back
    // to the file of a shorter attribute name with the missing parts inserted
    // before its extension, then to that file itself. Both results are new and
    // owned by the caller (null when none); true when an image was loaded.
    bool LoadImageSource(const Core::IConstNamedAttributes& attributes, std::initializer_list<const char*> parts,
                         Graphics::ISharedImageResource*& image, Graphics::ISharedImageResource*& mouseMask);
    // The file that the parts name (the last fixedParts are never dropped in the
    // search); empty when none is found.
    std::string FindImageFile(const Core::IConstNamedAttributes& attributes, const std::vector<std::string>& parts,
                              size_t fixedParts) const;

    // Shared element operations (SharedElementOperations.cpp) -----------------------------------

    // <id>.pushed (0 up, 1 down), read-only for the skin and following the state;
    // true without id, when not referenced, or when added.
    bool PublishPushState(GUI::CPushableWidgetState& state, const Core::IConstNamedAttributes& attributes);
    // The five look-state images of a pushable control ("image" for normal, then
    // "_disabled", "_hover", "_focus", "_pushed") by the image source rules, each
    // with its mouse mask; a state without an image keeps its slot empty. The drawer
    // then sizes itself to its images. Always true.
    bool LoadPushableStateImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& drawer,
                                 const Core::IConstNamedAttributes& attributes);
    // <id>.Update, an action named "Invalidate" that updates the viewer; always true.
    bool PublishViewerRefresh(DataModel::Controls::IUpdate& viewer, const Core::IConstNamedAttributes& attributes);
    // At the linking stage the configuration takes the description of the parameter
    // named by "<prefix>param_info_id" (nothing without one, unless `missingFails`:
    // then the empty identifier is looked up and reported); disconnecting the
    // skin unbinds it.
    void BindParamInfo(DataModel::Controls::CParamViewerConfig& config,
                       const Core::IConstNamedAttributes& attributes, const char* prefix, bool missingFails = false);
    // Compiles a render script of `engine` at the parser's place (nothing when only
    // the model is built: true with a null command); the command is owned by the
    // model. False, with a line naming `what` when the engine cannot compile.
    bool CompileRenderScript(IAppScriptEngine& engine, const char* source,
                             const Core::IConstNamedAttributes& attributes, const char* what, Core::ICommand*& render);
    // Made once and kept as long as the handler.
    const Graphics::IFontDescription& GetDefaultTooltipFont();

    // Parameter viewers and controls (ParamControlAttributes.cpp) --------------------------------

    // The viewer settings read from "<prefix>positions_count", "fixed_positions_count",
    // "response_curve", "reverse", "zoom", "offset", the positions zoom, "scale" and
    // "use_parameter_curve"; publishes <id>.<prefix>reverse when referenced.
    bool ApplyParamViewerOptions(DataModel::Controls::IParamViewerConfig& viewer,
                                 const Core::IConstNamedAttributes& attributes, const char* prefix);
    // The options, then <id>.<prefix>positions_count, zoom and offset when referenced.
    bool ApplyParamViewerAttributes(DataModel::Controls::IParamViewerConfig& viewer,
                                    const Core::IConstNamedAttributes& attributes, const char* prefix);
    // The viewer attributes, "<prefix>fine_ratio", and <id>.<prefix>value and
    // <id>.<prefix>capturing; the control's gestures count as gestures of the skin.
    bool ApplyParamControlAttributes(DataModel::Controls::CParamControl& control,
                                     const Core::IConstNamedAttributes& attributes, const char* prefix);
    // The viewer attributes without prefix and the read-only <id>.value of the meter.
    bool ApplyMeterAttributes(DataModel::Controls::CBaseParamViewer& meter,
                              const Core::IConstNamedAttributes& attributes);
    // The viewer attributes of three axes under "<prefix>x_", "<prefix>y_" and "<prefix>z_".
    bool ApplyXYZViewerAttributes(DataModel::Controls::IParamViewerConfig& x,
                                  DataModel::Controls::IParamViewerConfig& y,
                                  DataModel::Controls::IParamViewerConfig& z,
                                  const Core::IConstNamedAttributes& attributes, const char* prefix);
    // Both axes, "orientation" and <id>.<prefix>orientation.
    bool ApplyCurveViewerAttributes(DataModel::Controls::ICurveViewer& viewer,
                                    const Core::IConstNamedAttributes& attributes, const char* prefix);
    // "reset_modifier_key", "reverse_mouse_wheel" and "mouse_wheel_end_capture_delay_ms"
    // on a dragging control's mouse part.
    static void ApplyMouseInputAttributes(DataModel::GUIWidgets::CParamKnobMouseControl& mouse,
                                          const Core::IConstNamedAttributes& attributes);
    static void ApplyMouseInputAttributes(DataModel::GUIWidgets::CScratchPadMouseControl& mouse,
                                          const Core::IConstNamedAttributes& attributes);
    // Exactly "ctrl" gives Control (3), anything else Alt (0).
    static int ReadResetModifierKey(const Core::IConstNamedAttributes& attributes);
    // "<name>" (default -1) times the pixel scale factor, rounded half away from
    // zero and saturated to the int range; -1 stays -1.
    int ReadScaledPixelRange(const Core::IConstNamedAttributes& attributes, const char* name) const;
    // "images_count" (default 2); below 1 reads as 1 with a warning.
    int ReadImagesCount(const Core::IConstNamedAttributes& attributes) const;

    // Parameter control elements (ParamControlElements.cpp) ----------------------------------

    bool BeginImageParamKnob(const Core::IConstNamedAttributes& attributes);
    bool BeginImageParamSlider(const Core::IConstNamedAttributes& attributes);
    bool BeginImageParamButton(const Core::IConstNamedAttributes& attributes);
    bool BeginInvisibleParamButton(const Core::IConstNamedAttributes& attributes);
    bool BeginImageParamToggleSwitch(const Core::IConstNamedAttributes& attributes);
    bool BeginImageActionButton(const Core::IConstNamedAttributes& attributes);
    bool BeginInvisibleParamKnob(const Core::IConstNamedAttributes& attributes);
    bool BeginInvisibleParamSlider(const Core::IConstNamedAttributes& attributes);
    bool BeginInvisibleParamToggleSwitch(const Core::IConstNamedAttributes& attributes);
    bool BeginInvisibleActionButton(const Core::IConstNamedAttributes& attributes);
    bool BeginImageParamMenuButton(const Core::IConstNamedAttributes& attributes);
    bool BeginInvisibleParamMenuButton(const Core::IConstNamedAttributes& attributes);
    bool BeginImageParamMeter(const Core::IConstNamedAttributes& attributes);
    bool BeginImageParamLinearMeter(const Core::IConstNamedAttributes& attributes);
    bool BeginXYZImageParamJoystick(const Core::IConstNamedAttributes& attributes);
    // What both menu buttons read: the control attributes, the "default_keys_" switch,
    // the item texts' format, the wheel, "param_id" and the display description
    // ("display_param_info_id").
    bool ApplyMenuButtonAttributes(DataModel::GUIWidgets::CDropDownListButtonAction& menu,
                                   DataModel::GUIWidgets::CSkinParamDropDownUserControl& input,
                                   const Core::IConstNamedAttributes& attributes);

    // Pad elements (PadElements.cpp) ------------------------------------------------------------

    bool BeginXYParamPad(const Core::IConstNamedAttributes& attributes);
    bool BeginXYZParamClickPad(const Core::IConstNamedAttributes& attributes);
    bool BeginXYZParamScratchPad(const Core::IConstNamedAttributes& attributes);
    bool BeginXYZoomSelectPad(const Core::IConstNamedAttributes& attributes);
    // With the element's id, the button's loop flag as the boolean <id>."loop" when
    // the skin refers to it.
    template <class TButton>
    bool PublishButtonLoop(TButton& button, const Core::IConstNamedAttributes& attributes);

    // Parameter text and tooltip elements (ParamTextElements.cpp) ----------------------------

    bool BeginParamText(const Core::IConstNamedAttributes& attributes);
    bool BeginParamTextControl(const Core::IConstNamedAttributes& attributes);
    bool BeginParamTextEditBox(const Core::IConstNamedAttributes& attributes);
    bool BeginTooltip(const Core::IConstNamedAttributes& attributes);
    bool BeginParamTooltip(const Core::IConstNamedAttributes& attributes);

    // Plot elements (PlotElements.cpp) --------------------------------------------------------

    bool BeginCurveGraph(const Core::IConstNamedAttributes& attributes);
    bool BeginCurveGrid(const Core::IConstNamedAttributes& attributes);
    bool BeginGrid(const Core::IConstNamedAttributes& attributes);
    bool BeginRuler(const Core::IConstNamedAttributes& attributes);
    bool BeginCurveXScale(const Core::IConstNamedAttributes& attributes);
    bool BeginCurveYScale(const Core::IConstNamedAttributes& attributes);
    bool BeginColorScale(const Core::IConstNamedAttributes& attributes);
    bool BeginSurfaceColorMap(const Core::IConstNamedAttributes& attributes);
    bool BeginCurveOverTimeColorMap(const Core::IConstNamedAttributes& attributes);
    bool BeginXYCurvesGraph(const Core::IConstNamedAttributes& attributes);
    // What both curve scales share; xScale: CURVE_XSCALE.
    bool BeginCurveScale(const Core::IConstNamedAttributes& attributes, bool xScale);

    // 3-D elements (Elements3D.cpp) -------------------------------------------------------------

    // The viewer and its scene root; "Cannot instantiate a 3D viewer within another"
    // inside a view (after its text style level only).
    bool BeginView3D(const Core::IConstNamedAttributes& attributes);
    bool BeginColorSurface3D(const Core::IConstNamedAttributes& attributes);
    bool BeginGrid3D(const Core::IConstNamedAttributes& attributes);
    bool BeginXYCurves3D(const Core::IConstNamedAttributes& attributes);
    // Skipped with one line and true without a script engine (nothing pushed).
    bool BeginGLObject3D(const Core::IConstNamedAttributes& attributes);
    // "opacity", "visible", the three positions, and <id>.opacity and <id>.visible.
    bool Apply3DObjectAttributes(GUI::OpenGL::I3DObject& object, const Core::IConstNamedAttributes& attributes);
    // True inside a view; else "Cannot create 3D Object outside of a 3D Viewer".
    bool Require3DContainer();
    // Adds the object (owned by the container from then on) to the current 3-D
    // container after the previous sibling, pushes it and clears the sibling.
    void Add3DObject(GUI::OpenGL::I3DObject* object);

    // Menu elements (MenuElements.cpp) ---------------------------------------------------------

    // A menu item added when the objects are linked (MenuElements.h).
    class CMenuItemConnect;
    // "Cannot instantiate a popup menu within another" inside an open one.
    bool BeginPopupMenu(const Core::IConstNamedAttributes& attributes);
    // Both: "Cannot instantiate a menu item outside of a menu" outside any menu.
    bool BeginMenuItem(const Core::IConstNamedAttributes& attributes);
    bool BeginMenuSeparator(const Core::IConstNamedAttributes& attributes);
    // A pop-up of its own when standalone, else a submenu of the open menu.
    bool BeginFileSelectMenu(const Core::IConstNamedAttributes& attributes);
    // The open POPUP_MENU's widget, null outside one.
    CPopupMenuWidget* GetCurrentPopupMenu() const { return m_currentPopupMenu; }

    // Native control elements (NativeControlElements.cpp) -------------------------------------

    bool BeginSystemActionButton(const Core::IConstNamedAttributes& attributes);
    bool BeginSystemParamCheckBox(const Core::IConstNamedAttributes& attributes);
    bool BeginSystemParamDropDownList(const Core::IConstNamedAttributes& attributes);

    // Model bindings (ModelConnections.h) ------------------------------------------------------

    // Queues the binding of the target (a TIConnect<Source> with an IDisconnect face)
    // to the object named by "<prefix><attributeName>" (for "action_id":
    // "<prefix>action" first); it is made at the next linking stage, which reports
    // an unknown or unfit identifier. The target's disconnection is registered with
    // the skin UI at once, also without the attribute.
    template <class Target>
    void ConnectToModelObject(const char* attributeName, Target& target,
                              const Core::IConstNamedAttributes& attributes, const char* prefix = nullptr);

    // Text style (TextStyle.cpp) -------------------------------------------------------------------

    // Face, size (absolute, "+n"/"-n" relative, "n%" of the current size; the size
    // mode "character" or "cell"), weight, decoration, style and quality.
    void ApplyFontAttributes(SFontEntry& entry, const Core::IConstNamedAttributes& attributes);
    // The drawer's font, colours, transform, fit and format from the current text
    // style and the element; publishes its font and colour objects under the id.
    // Without publishFont the font objects are left to the caller, which publishes
    // them through an owner that redraws more than the drawer.
    bool ApplyTextAttributes(Graphics::CTextDrawer& drawer, const Core::IConstNamedAttributes& attributes,
                             bool publishFont = true);
    // "width" and "height" in skin pixels; an absent width means no word break and
    // a width that follows the text.
    void ApplyTextSize(Graphics::CTextDrawer& drawer, const Core::IConstNamedAttributes& attributes,
                       bool& widthGiven, bool& heightGiven);
    // Colours, edges, alignment, selection, font and typing mode of a native edit
    // box, its native widget attributes and size; attaches it and publishes its font.
    bool ApplyEditBoxAttributes(GUI::Widgets::CTextEditBoxBase& box, const Core::IConstNamedAttributes& attributes);

    // Layout attributes (LayoutAttributes.cpp) ---------------------------------------------------

    // Internal alignment, display, offsets, "scaling" (a number or a formula;
    // an invalid or non-finite one fails), minimum and maximum sizes, and the
    // cell's objects under the element's id.
    bool ApplyGroupCellAttributes(Layout::IGroupLayoutCell& cell,
                                  const Core::IConstNamedAttributes& attributes);
    // The above, then reflow, flip, spacing flex and their objects.
    bool ApplyGroupLayoutAttributes(Layout::CGroupLayoutCell& cell,
                                    const Core::IConstNamedAttributes& attributes);
    // A child's alignment, position, relative size ("<n>%") and flex share,
    // and their objects; null options: nothing, true.
    bool ApplyLayoutOptions(Layout::ILayoutOptions* options, const Core::IConstNamedAttributes& attributes);
    // The cell of a widget element: made from "layout_type", the margins and
    // "spacing", sized by the flags, given the group attributes, attached with
    // PushLayoutCell and with <id>.visible published. Null when a later step
    // failed (the cell is attached all the same).
    Layout::ILayoutCell* MakeWidgetLayoutCell(GUI::ILightWidget* widget,
                                              const Core::IConstNamedAttributes& attributes, bool autoSize,
                                              bool widthFromWidget, bool heightFromWidget);
    Layout::ILayoutCell* MakeWidgetLayoutCell(GUI::IWidget* widget,
                                              const Core::IConstNamedAttributes& attributes, bool autoSize,
                                              bool widthFromWidget, bool heightFromWidget);

    // The window's controller from the window attributes (its open list becomes
    // the current one unless the build is model-only), a level without container
    // and the queued opening of the window, which the skin UI keeps. False when
    // the window's objects could not be published: no level is pushed then.
    bool AddWindow(GUI::IWindow* window, const Core::IConstNamedAttributes& attributes);

    // Windows (WindowElements.cpp) ---------------------------------------------------------------

    // The creation flags from the style attributes (cleared first); "background_color"
    // also sets the window's background colour.
    static bool ApplyWindowStyle(GUI::CGenericWindow& window, const Core::IConstNamedAttributes& attributes);
    // Makes the window's controller (kept by the skin model), applies "visible",
    // "modal", "enabled", "opacity", "title", the positions and
    // "reset_position_on_close", queues the controller's command in the current
    // open list, pushes the controller's list and publishes the window's objects.
    bool ApplyWindowAttributes(GUI::IWindow* window, const Core::IConstNamedAttributes& attributes);
    // "opacity"-like values: "<n>%" is a percentage (default 100), else a
    // fraction (default 1); clamped to [0, 1], NaN as 0.
    static double ReadOpacity(const Core::IConstNamedAttributes& attributes, const char* name);
    // One widget level as it is, for hosts that place their own root level.
    void PushWidgetLevel(const SWidgetEntry& entry, const SInsertionRecord& record);
    void PopLayoutLevel();
    void PopWidgetLevel();
    void Pop3DObject();
    void PushTable(Layout::CTableLayoutCell* table);
    void PopTable();
    void Push3DObject(GUI::OpenGL::I3DObject* object);
    void PushMenu(void* menuParent);
    void PopMenu();
    void PushOpenList(ISkinWidgetOpenList* list);
    void PopOpenList();
    // Queue the opening of a window or a native widget in the current open list.
    void PostOpenWindow(GUI::IWindow* window);
    void PostOpenWidget(GUI::IWidget* widget);
    // Owned; run once by Finish.
    void AddPostOpenCommand(Core::TIReturnCommand<bool>* command);
    void GetCurrentState(CHandlerState& state) const;
    void SetRootState(const CHandlerState& state);
    void GetStateAfterBuild(CHandlerState& state) const;
    const CHandlerState& GetRootState() const { return m_rootState; }
    // The SKIN element's own root: its light mode and the cell that it attached.
    void SetRootLightMode(bool lightMode) { m_rootState.lightMode = lightMode; }
    void SetRootLayoutCell(Layout::ILayoutCell* cell) { m_rootState.layoutCell = cell; }
    // Empties every stack, deletes the pending post-open commands and resets
    // the model factory.
    void ResetStacks();
    // Back to a default root state, then ResetStacks.
    void Reset();
    // The end of the build: links, post-open commands, shows the top-level cells.
    bool Finish();

    // Current values ------------------------------------------------------------------------

    Layout::ILayoutCell* GetCurrentLayoutCell() const;
    Layout::CTableLayoutCell* GetCurrentTable() const;
    GUI::OpenGL::I3DObject* GetCurrent3DContainer() const;
    GUI::IWindow* GetCurrentWindow() const;
    GUI::IWidget* GetCurrentNativeWidget() const;
    GUI::ILightWidget* GetCurrentLightContainer() const;
    GUI::Widgets::CTooltipBase* GetCurrentSharedTooltip() const;
    const SInsertionRecord& GetCurrentInsertionPoints() const;
    const SFontEntry& GetCurrentFont() const;
    double GetCurrentFontEscapement() const;
    Graphics::CColor GetCurrentTextColor() const;
    void* GetCurrentMenu() const;
    ISkinWidgetOpenList* GetCurrentOpenList() const;
    GUI::OpenGL::I3DObject* GetPrevious3DSibling() const { return m_previous3DSibling; }
    SStackDepths GetStackDepths() const;

    // Shared state ---------------------------------------------------------------------------

    CSkinModelFactory& GetModelFactory() { return m_modelFactory; }
    ISkinUI& GetSkinUI() { return m_skinUI; }
    ISkinUI* GetParentSkinUI() const { return m_parentSkinUI; }
    Skin::CSkinParser& GetParser() { return m_parser; }
    Core::IMessageLog* GetMessageLog() const { return m_log; }
    Graphics::CResourcesManagerProxy* GetResourceProvider() const { return m_resourceProvider; }
    double GetScale() const { return m_scale; }
    void SetTopLevelSkin(bool topLevel) { m_topLevelSkin = topLevel; }
    bool IsTopLevelSkin() const { return m_topLevelSkin; }
    void SetHostWidget(GUI::IWidget* widget) { m_hostWidget = widget; }
    GUI::IWidget* GetHostWidget() const { return m_hostWidget; }
    bool IsModelOnly() const { return m_modelFactory.IsModelOnly(); }
    // The normalised path of the document being read ("" for a text): a
    // sub-skin's chain of enclosing skins ends with it.
    void SetDocumentPath(const char* path) { m_documentPath = path != nullptr ? path : ""; }
    const std::string& GetDocumentPath() const { return m_documentPath; }
    // The host's own elements, as sub-skins take them over (not owned).
    std::vector<std::pair<std::string, ICustomWidgetParser*>> GetCustomWidgetParsers() const;
    // The parser context of a sub-skin element: the import flags of its
    // attributes, the chain of enclosing skins with this document, one level
    // deeper. Owned by the caller.
    Skin::CSkinParserContext* MakeSubSkinContext(const Core::IConstNamedAttributes& attributes) const;

    // Pass 1 collectors (begin handlers of the pre-parse) ----------------------------------

    bool CollectDragDropIds(const Core::IConstNamedAttributes& attributes);
    bool CollectParamId(const Core::IConstNamedAttributes& attributes);
    bool CollectMenuButtonIds(const Core::IConstNamedAttributes& attributes);
    bool CollectParamInfoId(const Core::IConstNamedAttributes& attributes);
    bool CollectStringId(const Core::IConstNamedAttributes& attributes);
    bool CollectCurveId(const Core::IConstNamedAttributes& attributes);
    bool CollectSurfaceId(const Core::IConstNamedAttributes& attributes);
    bool CollectXYCurveIds(const Core::IConstNamedAttributes& attributes);
    bool CollectXYZParamIds(const Core::IConstNamedAttributes& attributes);
    bool CollectXYZParamInfoIds(const Core::IConstNamedAttributes& attributes);
    bool CollectZoomPadIds(const Core::IConstNamedAttributes& attributes);
    bool CollectActionIds(const Core::IConstNamedAttributes& attributes);
    bool CollectMenuItemIds(const Core::IConstNamedAttributes& attributes);
    bool CollectFileMenuIds(const Core::IConstNamedAttributes& attributes);
    bool CollectViewpointIds(const Core::IConstNamedAttributes& attributes);
    bool CollectScriptRequirements(const Core::IConstNamedAttributes& attributes);
    bool CollectCanvasIds(const Core::IConstNamedAttributes& attributes);
    bool CollectView3DIds(const Core::IConstNamedAttributes& attributes);
    bool PreLoadSubSkin(const Core::IConstNamedAttributes& attributes);
    bool PreLoadSubSkinWindow(const Core::IConstNamedAttributes& attributes);
    // The attributes of a window's content element: "id" becomes "<id>.content",
    // the placement attributes go, "mouse_sensitive" is "true".
    static Core::CNamedAttributes MakeWindowContentAttributes(const Core::IConstNamedAttributes& attributes);

    // Pass 2 end handlers --------------------------------------------------------------------

    // Pass 2 begin handlers of the containers (ContainerElements.cpp) ------------------------

    bool BeginCell(const Core::IConstNamedAttributes& attributes);
    bool BeginColumn(const Core::IConstNamedAttributes& attributes);
    bool BeginRow(const Core::IConstNamedAttributes& attributes);
    bool BeginLayerStack(const Core::IConstNamedAttributes& attributes);
    bool BeginTable(const Core::IConstNamedAttributes& attributes);
    // "Cannot TABLE_ROW element outside a TABLE element." without a table.
    bool BeginTableRow(const Core::IConstNamedAttributes& attributes);
    bool BeginWidget(const Core::IConstNamedAttributes& attributes);
    // Nine images from "image" and its suffixes; "stretch" stretches edges and centre.
    bool BeginImageGroupBox(const Core::IConstNamedAttributes& attributes);
    // A generic window that hides on close, with a WIDGET as its content.
    bool BeginWindow(const Core::IConstNamedAttributes& attributes);
    // OVML_WIDGET (SubSkinElements.cpp): a WIDGET container with a sub-skin in it.
    bool BeginSubSkin(const Core::IConstNamedAttributes& attributes);
    // OVML_WINDOW: as WINDOW, with a sub-skin as the content (its objects are "<id>.content.*").
    bool BeginSubSkinWindow(const Core::IConstNamedAttributes& attributes);

    // Pass 2 begin handlers of text, image, font and canvas elements (TextElements.cpp).
    bool BeginText(const Core::IConstNamedAttributes& attributes);
    bool BeginTextField(const Core::IConstNamedAttributes& attributes);
    bool BeginTextEditBox(const Core::IConstNamedAttributes& attributes);
    bool BeginImage(const Core::IConstNamedAttributes& attributes);
    // Without a script engine the canvas is skipped with one line and the build goes on.
    bool BeginCanvas(const Core::IConstNamedAttributes& attributes);
    // Adds the file to the process's fonts, counted for this skin (Clear gives it back).
    bool BeginLoadFont(const Core::IConstNamedAttributes& attributes);
    // svg (SvgElement.cpp): the begin records the inline markup, the end shows it.
    bool BeginSvg(const Core::IConstNamedAttributes& attributes);
    bool EndSvg();

    bool EndGeneric();
    bool EndLayout();
    bool EndTable();
    bool EndTableRow();
    bool EndWindow();
    bool EndPopupMenu();
    bool EndMenu();
    bool End3DObject();
    bool EndView();
    bool EndNoOp() { return true; }
    bool BeginCollection(const Core::IConstNamedAttributes& attributes);
    bool BeginForEach(const Core::IConstNamedAttributes& attributes);
    bool EndCollection();
    bool EndForEach();
    // How many COLLECTION and FOREACH elements the user-interface table closed.
    int GetCollectionEndCount() const { return m_collectionEnds; }

    // Registers an element of pass 2 with the depth record around its begin
    // (null: none yet, the element is skipped) and its end (both owned).
    void RegisterBuildElement(const char* element,
                              Core::TIArgReturnCommand<bool, const Core::IConstNamedAttributes&>* begin,
                              Core::TIReturnCommand<bool>* end);

    // Depth records of pass 2: the begin of an element with an end handler
    // records the depths; its end pops only down to them.
    void BeginElementLevels();
    void EndElementLevels();

private:
    template <class T>
    using TStack = std::deque<T>;
    using EndMethod = bool (CSkinUIElementsHandler::*)();
    using BeginMethod = bool (CSkinUIElementsHandler::*)(const Core::IConstNamedAttributes&);
    struct SCustomParser
    {
        std::string name;
        ICustomWidgetParser* parser;
        bool owned;
    };

    void RegisterPreParse(const char* element, BeginMethod begin);
    // The begin (null: none yet) and end of an element of pass 2, wrapped in
    // the depth record.
    void RegisterBuild(const char* element,
                       Core::TIArgReturnCommand<bool, const Core::IConstNamedAttributes&>* begin,
                       EndMethod end);
    bool EndCollectionElement(bool forEach);
    void AddReferenced(const Core::IConstNamedAttributes& attributes, const char* name);
    void AddReferencedList(const Core::IConstNamedAttributes& attributes, const char* name);
    template <class T>
    void PopBounded(TStack<T>& stack, size_t SStackDepths::*depth);
    void Log(int level, const char* text) const;
    // The parser's message prefix of the current element followed by the text.
    void LogElementWarning(const char* text) const;
    // A tooltip over the current light container showing the source (owned by the
    // tooltip): a tool of the level's shared tooltip, or a new tooltip control.
    void AddTooltipTool(Core::TIConstValue<const char*>* source, const Core::IConstNamedAttributes& attributes);
    // The identifier "<id>.<name>" when the element has an id and the skin
    // references it; else empty.
    std::string ReferencedSubId(const Core::IConstNamedAttributes& attributes, const char* name) const;
    // Which dimensions of a widget element the container decides: relative ones
    // ("<n>%"), and with a flex the main axis of the current row or column (both
    // in a layer stack).
    struct SLayoutShares
    {
        bool width = false;
        bool height = false;
    };
    SLayoutShares LayoutSharesOf(const Core::IConstNamedAttributes& attributes) const;
    Layout::ILayoutCell* FinishWidgetLayoutCell(GUI::CWidgetLayoutCellBase* cell,
                                                const Core::IConstNamedAttributes& attributes, bool autoSize,
                                                bool widthFromWidget, bool heightFromWidget,
                                                Core::C2DSize widgetSize);
    bool BeginGroup(const Core::IConstNamedAttributes& attributes, Layout::ELayoutType type);
    void RecordHostCell(GUI::IWidget* widget, bool cellFlag);
    bool PublishInputObjects(GUI::IWidgetBase& widget, const Core::IConstNamedAttributes& attributes);
    // The drag source or drop target of a widget, owned by the skin model and
    // registered as a capture source, with its enabled flag and state objects.
    // Each queues the binding to its model objects (DragDropConnect.h).
    bool MakeDragSource(GUI::IWidgetBase& widget, const Core::IConstNamedAttributes& attributes, bool hasId,
                        Graphics::I2DGraphics* dragImage);
    bool MakeDropTarget(GUI::IWidgetBase& widget, const Core::IConstNamedAttributes& attributes, bool hasId);
    bool PublishWindowObjects(CWindowController& controller, const Core::IConstNamedAttributes& attributes);
    bool PublishKeyObjects(GUI::IWidgetBase& widget, const Core::IConstNamedAttributes& attributes,
                           bool released);
    // Menus: a pop-up menu widget owned by the model, queued in the open list and
    // counted as a capture source; ".Popup" and ".item_selected" when referenced;
    // an item's connection queued under the open menu (null: logged, none).
    CPopupMenuWidget* MakePopupMenuWidget();
    bool PublishPopupAction(CPopupMenuWidget& widget, const Core::IConstNamedAttributes& attributes);
    bool PublishItemSelected(GUI::IMenu& menu, const Core::IConstNamedAttributes& attributes);
    CMenuItemConnect* QueueMenuItem(const Core::IConstNamedAttributes* attributes, bool separator);

    bool m_topLevelSkin = false;
    double m_scale = 1.0;
    Skin::CSkinParser& m_parser;
    TStack<Layout::ILayoutCell*> m_layoutCells;
    TStack<Layout::CTableLayoutCell*> m_tables;
    TStack<GUI::OpenGL::I3DObject*> m_objects3D;
    TStack<SWidgetEntry> m_widgets;
    TStack<SInsertionRecord> m_insertions;
    GUI::OpenGL::I3DObject* m_previous3DSibling = nullptr;
    TStack<SFontEntry> m_fonts;
    TStack<double> m_escapements;
    TStack<Graphics::CColor> m_textColors;
    TStack<void*> m_menus;
    // The open POPUP_MENU, and how many POPUP_MENU elements are open (a refused
    // nested one too, so that only the outermost end closes the menu).
    CPopupMenuWidget* m_currentPopupMenu = nullptr;
    int m_popupMenuLevels = 0;
    TStack<ISkinWidgetOpenList*> m_openLists;
    // One record per element of pass 2 that is open and has an end handler.
    std::vector<SStackDepths> m_elementDepths;
    Core::IMessageLog* const m_log;
    Graphics::CResourcesManagerProxy* const m_resourceProvider;
    CSkinModelFactory m_modelFactory;
    ISkinUI& m_skinUI;
    ISkinUI* const m_parentSkinUI;
    bool m_rootShown = true;
    bool m_rootLayoutNow = true;
    CHandlerState m_rootState;
    GUI::IWidget* m_hostWidget = nullptr;
    std::vector<SCustomParser> m_customParsers;
    std::list<std::unique_ptr<Core::TIReturnCommand<bool>>> m_postOpenCommands;
    std::list<Layout::ILayoutCell*> m_topLevelCells;
    // The cells a sub-build (sub-skin, collection item) added to the container of
    // its root state: they join that container's live layout when the build ends.
    std::list<Layout::ILayoutCell*> m_rootChildCells;
    int m_collectionEnds = 0;
    std::string m_documentPath;
    std::shared_ptr<Graphics::CSharedFont> m_tooltipFont;
};

// Defined here: the element table's end handlers use it from another source,
// where an optimised build would find no instance of it.
template <class T>
void CSkinUIElementsHandler::PopBounded(TStack<T>& stack, size_t SStackDepths::*depth)
{
    // The open element's record bounds what its end may take; outside an
    // element (hosts driving the stacks directly) only emptiness does.
    const size_t floor = m_elementDepths.empty() ? 0 : m_elementDepths.back().*depth;
    if (stack.size() > floor)
        stack.pop_back();
}

} // namespace Orvel::AppEngine
