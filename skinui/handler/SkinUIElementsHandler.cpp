// The stacks of the element handler and the placement operations that the
// begin handlers call.

#include "skinui/handler/SkinUIElementsHandler.h"

#include <cmath>

#include "actions/kinds/GUIActionKinds.h"
#include "core/strings/CharString.h"
#include "core/objects/MessageLog.h"
#include "graphics/surface/FontManager.h"
#include "gui/core/light/LightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/layout/LayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/win32/messages/WindowInterfaces.h"
#include "platform/winui/api/winui.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skinui/handler/CustomWidgetParser.h"
#include "skinui/common/SkinUI.h"
#include "skinui/common/SkinWidgetOpenList.h"

namespace Orvel::AppEngine
{

namespace
{

// A COLORREF keeps red in its lowest byte, then green, then blue. The value 0x00FF8000 gives red
// 0x00, green 0x80 and blue 0xFF; reading the bytes in the usual RGB order would swap red and
// blue.
Graphics::CColor SystemWindowTextColor()
{
    const WinUi::COLORREF color = WinUi::GetSysColor(WinUi::COLOR_WINDOWTEXT);
    return Graphics::CColor{static_cast<std::uint8_t>(color & 0xFF),
                            static_cast<std::uint8_t>((color >> 8) & 0xFF),
                            static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

std::shared_ptr<Graphics::CSharedFont> MakeDefaultFont()
{
    auto font = std::make_shared<Graphics::CSharedFont>(Graphics::GetFontManager(),
                                                        Graphics::GetDefaultSystemFont().GetDescription());
    font->GetDescription().SetWeight(400);
    return font;
}

// std::lround rounds halves away from zero, so 12.5 becomes 13 and -12.5 becomes -13. A plain cast
// would cut off the fraction and give 12 and -12.
int RoundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

// A root state needs a real font from the start: PushTextStyle copies the current font without a
// null test, and while m_fonts is empty the current font is this one.
CSkinUIElementsHandler::CHandlerState::CHandlerState()
    : font{MakeDefaultFont(), 1}, textColor(SystemWindowTextColor())
{
}

CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, Skin::CSkinParser& parser,
                                               ISkinUI& skinUI,
                                               Graphics::CResourcesManagerProxy* resourceProvider,
                                               ISkinUI* parentSkinUI)
    : m_parser(parser), m_log(log), m_resourceProvider(resourceProvider),
      m_modelFactory(log, parser, skinUI.GetSkinModel(), nullptr), m_skinUI(skinUI),
      m_parentSkinUI(parentSkinUI)
{
    // Done before any handler can run, so that the model of a sub-skin is tied to its parent's
    // model from the first parsed element on. Without a parent skin UI the model stands alone.
    if (m_parentSkinUI != nullptr)
        m_modelFactory.SetParentModel(&m_parentSkinUI->GetSkinModel());
    if (auto* capture = dynamic_cast<Core::ICapture*>(&skinUI))
        m_modelFactory.SetGUICaptureSource(capture);
    ResetStacks();
    // Before any parsing: a skin's ACTION elements may name these kinds.
    GUIActions::RegisterGUIActionFactories(m_modelFactory);
    // Fills the parser with the pass 2 handlers already at construction. Custom parsers come in
    // later through AddCustomWidgetParser, so their elements are not part of this first
    // registration.
    RegisterBuildHandlers();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler()
{
    ResetStacks();
    // Only parsers marked as owned are deleted; the others stay with whoever added them. The
    // wrappers made by RegisterCustomWidget are added as owned and therefore go here.
    for (const SCustomParser& custom : m_customParsers)
    {
        if (custom.owned)
            delete custom.parser;
    }
}

void CSkinUIElementsHandler::Log(int level, const char* text) const
{
    if (m_log != nullptr)
        m_log->LogMessage(level, text, 0);
}

bool CSkinUIElementsHandler::AddCustomWidgetParser(const char* elementName, ICustomWidgetParser* parser,
                                                   bool owned)
{
    // Ownership passes with the call and not with its success: an owned parser is deleted here
    // when the name is null, so the caller must not use it after a false result. Deleting a null
    // parser does nothing.
    if (elementName == nullptr || parser == nullptr)
    {
        if (owned)
            delete parser;
        return false;
    }
    // Only stores the entry. The parser learns of the element when RegisterPreParseHandlers or
    // RegisterBuildHandlers runs next.
    m_customParsers.push_back({elementName, parser, owned});
    return true;
}

bool CSkinUIElementsHandler::RegisterCustomWidget(const char* elementName, const GUI::ICustomWidgetFactory* factory,
                                                  bool owned)
{
    if (elementName == nullptr || factory == nullptr)
    {
        if (owned)
            delete factory;
        return false;
    }
    // There are two separate ownerships: the wrapper made here is owned by this handler, while the
    // caller's owned flag for the factory travels into the wrapper.
    return AddCustomWidgetParser(elementName, new CCustomWidgetParser(factory, owned, elementName), true);
}

// Current values ---------------------------------------------------------------------------

Layout::ILayoutCell* CSkinUIElementsHandler::GetCurrentLayoutCell() const
{
    // The root state stands in only while the stack is empty. A null entry on top is returned as
    // null and is not looked through: AddWindow pushes such an entry so that the cells in the
    // window start a tree of their own and are not added to the cell around the window.
    return m_layoutCells.empty() ? m_rootState.layoutCell : m_layoutCells.back();
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable() const
{
    return m_tables.empty() ? m_rootState.table : m_tables.back();
}

GUI::OpenGL::I3DObject* CSkinUIElementsHandler::GetCurrent3DContainer() const
{
    return m_objects3D.empty() ? m_rootState.container3D : m_objects3D.back();
}

GUI::IWindow* CSkinUIElementsHandler::GetCurrentWindow() const
{
    return m_widgets.empty() ? m_rootState.widget.window : m_widgets.back().window;
}

GUI::IWidget* CSkinUIElementsHandler::GetCurrentNativeWidget() const
{
    return m_widgets.empty() ? m_rootState.widget.nativeWidget : m_widgets.back().nativeWidget;
}

GUI::ILightWidget* CSkinUIElementsHandler::GetCurrentLightContainer() const
{
    // A level describes its place completely, so a null member here is an answer and not a gap to
    // fill from the level below. After AddNativeWidget the light container is null, and
    // AddLightWidget then puts a light child into an adapter instead of into an outer light
    // widget.
    return m_widgets.empty() ? m_rootState.widget.lightContainer : m_widgets.back().lightContainer;
}

GUI::Widgets::CTooltipBase* CSkinUIElementsHandler::GetCurrentSharedTooltip() const
{
    return m_widgets.empty() ? m_rootState.widget.sharedTooltip : m_widgets.back().sharedTooltip;
}

const CSkinUIElementsHandler::SInsertionRecord& CSkinUIElementsHandler::GetCurrentInsertionPoints() const
{
    return m_insertions.empty() ? m_rootState.insertion : m_insertions.back();
}

const CSkinUIElementsHandler::SFontEntry& CSkinUIElementsHandler::GetCurrentFont() const
{
    return m_fonts.empty() ? m_rootState.font : m_fonts.back();
}

double CSkinUIElementsHandler::GetCurrentFontEscapement() const
{
    return m_escapements.empty() ? m_rootState.fontEscapement : m_escapements.back();
}

Graphics::CColor CSkinUIElementsHandler::GetCurrentTextColor() const
{
    return m_textColors.empty() ? m_rootState.textColor : m_textColors.back();
}

void* CSkinUIElementsHandler::GetCurrentMenu() const
{
    // Menus have no entry in the root state, so outside of a menu the result is null.
    return m_menus.empty() ? nullptr : m_menus.back();
}

ISkinWidgetOpenList* CSkinUIElementsHandler::GetCurrentOpenList() const
{
    // There are three cases. A list on top of the stack wins; with an empty stack the root state's
    // list is used if there is one; otherwise the skin UI's own list. A null entry on top
    // therefore leads directly to the skin UI's list and passes over the root state's. The result
    // is not null in any of them.
    if (!m_openLists.empty() && m_openLists.back() != nullptr)
        return m_openLists.back();
    if (m_openLists.empty() && m_rootState.openList != nullptr)
        return m_rootState.openList;
    return &m_skinUI.GetOpenList();
}

CSkinUIElementsHandler::SStackDepths CSkinUIElementsHandler::GetStackDepths() const
{
    // Each stack that an element's end pops needs its size noted here. A new stack without a field
    // in this record would have no floor for its pops.
    SStackDepths depths;
    depths.layoutCells = m_layoutCells.size();
    depths.tables = m_tables.size();
    depths.objects3D = m_objects3D.size();
    depths.widgets = m_widgets.size();
    depths.insertions = m_insertions.size();
    depths.fonts = m_fonts.size();
    depths.escapements = m_escapements.size();
    depths.textColors = m_textColors.size();
    depths.menus = m_menus.size();
    depths.openLists = m_openLists.size();
    return depths;
}

// Scale factors ----------------------------------------------------------------------------

// A cell's own zoom is relative to its parent's, and the skin's zoom sits on the top-level
// cells: what an element inside nested cells draws (its images, its explicit font sizes)
// scales with the product along the way, as its cell's layout does.
double CSkinUIElementsHandler::GetPixelScaleFactor() const
{
    // With a scaling of 1.5 on the element and a global cell zoom of 2 the factor is 3. Without a
    // current cell, as directly inside a window, there is no cell zoom to ask for yet and the
    // skin's zoom is used instead.
    if (Layout::ILayoutCell* cell = GetCurrentLayoutCell())
        return m_scale * cell->GetGlobalZoom();
    return m_scale * m_skinUI.GetZoom();
}

double CSkinUIElementsHandler::GetCurrentWindowScaleFactor() const
{
    // The nearest window is asked first, then the root widget, then the host widget, and the skin
    // UI last. Each must already be created to be asked for its scale, so during a build, when
    // windows are still waiting to open, the answer often comes from a later step.
    if (GUI::IWindow* window = GetCurrentWindow(); window != nullptr && window->IsCreated())
        return window->GetScale();
    if (GUI::IWidget* widget = m_rootState.widget.nativeWidget; widget != nullptr && widget->IsCreated())
        return widget->GetScale();
    if (m_hostWidget != nullptr && m_hostWidget->IsCreated())
        return m_hostWidget->GetScale();
    return m_skinUI.GetWindowScaleFactor();
}

// Depth records ----------------------------------------------------------------------------

void CSkinUIElementsHandler::BeginElementLevels()
{
    // Records nest as the elements do: the last one belongs to the innermost open element, and the
    // pop methods read only that one.
    m_elementDepths.push_back(GetStackDepths());
}

void CSkinUIElementsHandler::EndElementLevels()
{
    if (!m_elementDepths.empty())
        m_elementDepths.pop_back();
}

// Layout and text style ---------------------------------------------------------------------

bool CSkinUIElementsHandler::PushLayoutCell(Layout::ILayoutCell* cell,
                                            const Core::IConstNamedAttributes& attributes)
{
    Layout::ILayoutCell* container = GetCurrentLayoutCell();
    bool result = true;
    if (container != nullptr && cell != nullptr)
    {
        // A container that is not a group cannot take children; options stays null and the result
        // is false. The cell is pushed further down all the same, so the element's end finds the
        // entry it expects.
        auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(container);
        Layout::ILayoutOptions* options =
            group != nullptr ? group->AddChild(cell, Layout::CLayoutOptions(), 1) : nullptr;
        result = options != nullptr && ApplyLayoutOptions(options, attributes);
    }
    if (cell != nullptr && (container == nullptr || container == m_rootState.layoutCell))
        m_skinUI.AddTopLevelCell(cell);
    // Children of the root cell are remembered, since the root cell belongs to the surroundings of
    // this build. Finish switches automatic layout on for them if the root cell already has it.
    if (cell != nullptr && container != nullptr && container == m_rootState.layoutCell)
        m_rootChildCells.push_back(cell);
    if (cell != nullptr && container == nullptr)
    {
        // Only a cell without a container takes in the skin's zoom: a cell zoom of 1.5 and a skin
        // zoom of 2 give 3. Nested cells inherit it through their parents' zoom, and multiplying
        // there as well would apply it once per level.
        cell->SetZoom(cell->GetZoom() * m_skinUI.GetZoom());
        m_topLevelCells.push_back(cell);
    }
    // Pushed even when the cell is null or could not be attached. Each call adds exactly one
    // entry, which PopLayoutLevel relies on.
    m_layoutCells.push_back(cell);
    return result;
}

void CSkinUIElementsHandler::PushTextStyle(const Core::IConstNamedAttributes& attributes, bool rootFont)
{
    // Reset first, so that the scaling of an earlier element does not carry over. If the attribute
    // is missing or its formula fails, the scale stays 1.
    m_scale = 1.0;
    double scaling = 1.0;
    if (attributes.GetValue("scaling") != nullptr &&
        m_parser.GetNumberOrFormula(attributes, "scaling", scaling))
        m_scale = scaling;

    Core::CCharString factor;
    // Seventeen significant digits are enough to read the same double back from the text, so
    // formulas that use PIXEL_SCALE_FACTOR work with the exact factor. The factor depends on the
    // current cell, so a cell of the same element must be pushed before this call to count.
    factor.Format("%.17g", GetPixelScaleFactor());
    m_parser.SetDefine("PIXEL_SCALE_FACTOR", factor.GetString());

    // This reference can point into m_fonts and must not be used after the push_back below, which
    // may move the entries. The new level gets a font object of its own, made from the current
    // one, so replacing its description leaves the enclosing entry's pointer alone.
    const SFontEntry& current = GetCurrentFont();
    SFontEntry font{std::make_shared<Graphics::CSharedFont>(*current.font), current.sizeMode};
    if (rootFont)
        font.font->SetDescription(Graphics::GetDefaultSystemFont().GetDescription());
    Graphics::IFontDescription& description = font.font->GetDescription();
    if (rootFont)
    {
        description.SetHeight(RoundHalfAway(description.GetHeight() * GetPixelScaleFactor()),
                              description.GetHeightUnit());
    }
    if (m_scale != 1.0)
        description.SetHeight(RoundHalfAway(description.GetHeight() * m_scale), description.GetHeightUnit());
    ApplyFontAttributes(font, attributes);
    m_fonts.push_back(std::move(font));

    const Graphics::CColor base = rootFont ? SystemWindowTextColor() : GetCurrentTextColor();
    Skin::CColor color{base.red, base.green, base.blue};
    Skin::GetColorAttribute(color, attributes, "text_color", color);
    m_textColors.push_back(Graphics::CColor{color.red, color.green, color.blue});

    // One entry goes on each of the three style stacks per call, with the enclosing escapement as
    // the default here. PopLayoutLevel and EndTableRow take the three off together, so a path that
    // pushed only some of them would put the stacks out of step.
    m_escapements.push_back(Skin::GetDoubleValue(attributes, "font_escapement", GetCurrentFontEscapement()));
}

// Widget levels ------------------------------------------------------------------------------

bool CSkinUIElementsHandler::AddLightWidget(GUI::ILightWidget* widget,
                                            const Core::IConstNamedAttributes& attributes,
                                            bool mouseSensitive, bool autoSize, bool widthFromWidget,
                                            bool heightFromWidget, bool registerWidget)
{
    if (widget == nullptr)
        return false;
    // A light widget needs a light parent to be drawn in. Without one, outside light mode, or when
    // the element asks for system_widget, it is wrapped in an adapter that acts as a native
    // widget, and the level is then pushed by AddLightWidgetHost.
    if (GetCurrentLightContainer() == nullptr || !m_rootState.lightMode ||
        Skin::GetBoolAttribute(attributes, "system_widget"))
    {
        auto* adapter = new GUI::CLightWidgetAdapter(widget, registerWidget);
        m_skinUI.AddNativeWidget(adapter);
        const bool applied = ApplyNativeWidgetAttributes(*adapter, attributes, true);
        // The host call is the left operand, so it runs even when the attributes failed to apply.
        // With the operands swapped, a bad attribute would leave the widget without a cell and
        // without a level.
        return AddLightWidgetHost(adapter, widget, attributes, autoSize, widthFromWidget, heightFromWidget,
                                  true, true) &&
               applied;
    }
    bool applied = ApplyLightWidgetAttributes(*widget, attributes, mouseSensitive);
    // The cell is made first for the same reason: an earlier failure must only turn the result
    // false, not leave out the cell.
    applied =
        MakeWidgetLayoutCell(widget, attributes, autoSize, widthFromWidget, heightFromWidget) != nullptr &&
        applied;
    // Copied and not held by reference, because the push_back on m_insertions below may move the
    // entries. The record still belongs to the parent here, so lastLightWidget is the sibling that
    // the new widget is placed by.
    const SInsertionRecord record = GetCurrentInsertionPoints();
    GetCurrentLightContainer()->AddChild(widget, 0, record.lastLightWidget);
    if (registerWidget)
        m_skinUI.AddLightWidget(widget);
    m_widgets.push_back({GetCurrentWindow(), GetCurrentNativeWidget(), widget, GetCurrentSharedTooltip()});
    // The new level has no light children yet, hence the null. The last window and native widget
    // are carried on, because a light widget lives in the same window and native widget as its
    // parent; PopWidgetLevel passes any newer values back.
    m_insertions.push_back({record.lastWindow, record.lastNativeWidget, nullptr, record.carried});
    return applied;
}

void CSkinUIElementsHandler::RecordHostCell(GUI::IWidget* widget, bool cellFlag)
{
    // The cell made for the widget is the current one now, attached even when a
    // later step of its making failed.
    auto* cell = dynamic_cast<GUI::CWidgetLayoutCell*>(GetCurrentLayoutCell());
    if (cell == nullptr || cell->GetWidget() != widget)
        return;
    // Must run before the widget's own level is pushed: the tag is the light container around the
    // widget, and after the push it would be the widget's own.
    cell->SetCreatorTag(GetCurrentLightContainer());
    cell->SetPositionsWidget(cellFlag);
}

bool CSkinUIElementsHandler::AddLightWidgetHost(GUI::IWidget* adapter, GUI::ILightWidget* widget,
                                                const Core::IConstNamedAttributes& attributes, bool autoSize,
                                                bool widthFromWidget, bool heightFromWidget, bool open,
                                                bool cellFlag)
{
    const bool made =
        MakeWidgetLayoutCell(adapter, attributes, autoSize, widthFromWidget, heightFromWidget) != nullptr;
    RecordHostCell(adapter, cellFlag);
    // Also before the push below, since PostOpenWidget takes the parent and the previous sibling
    // from the current level. Afterwards the adapter would be asked to open inside itself.
    if (open && !adapter->IsCreated())
        PostOpenWidget(adapter);
    const SInsertionRecord record = GetCurrentInsertionPoints();
    m_widgets.push_back({GetCurrentWindow(), adapter, widget, nullptr});
    m_insertions.push_back({record.lastWindow, nullptr, nullptr, record.carried});
    return made;
}

bool CSkinUIElementsHandler::AddNativeWidget(GUI::IWidget* widget,
                                             const Core::IConstNamedAttributes& attributes, bool autoSize,
                                             bool widthFromWidget, bool heightFromWidget, bool open,
                                             bool cellFlag)
{
    const bool made =
        MakeWidgetLayoutCell(widget, attributes, autoSize, widthFromWidget, heightFromWidget) != nullptr;
    RecordHostCell(widget, cellFlag);
    // A widget that exists already is neither opened again nor added to the skin UI; it only gets
    // its cell and its level. The widget itself must not be null.
    if (!widget->IsCreated())
    {
        if (open)
            PostOpenWidget(widget);
        m_skinUI.AddNativeWidget(widget);
    }
    const SInsertionRecord record = GetCurrentInsertionPoints();
    m_widgets.push_back({GetCurrentWindow(), widget, nullptr, nullptr});
    m_insertions.push_back({record.lastWindow, nullptr, nullptr, record.carried});
    return made;
}

bool CSkinUIElementsHandler::AddWindow(GUI::IWindow* window, const Core::IConstNamedAttributes& attributes)
{
    if (window == nullptr)
        return false;
    if (!ApplyWindowAttributes(window, attributes))
    {
        // The controller that the model keeps still refers to the window: the
        // skin UI deletes it after the model.
        m_skinUI.AddWindow(window);
        return false;
    }
    // The null cell cuts the window's content off from the layout around the window, so the first
    // cell inside becomes a top-level cell with the skin's zoom. It is also the entry that the
    // second PopLayoutLevel of EndWindow takes off.
    PushLayoutCell(nullptr, attributes);
    if (!window->IsCreated())
    {
        PostOpenWindow(window);
        m_skinUI.AddWindow(window);
    }
    m_widgets.push_back({window, nullptr, nullptr, nullptr});
    // An empty record, as nothing inside the window has a sibling yet and the siblings outside do
    // not matter for it.
    m_insertions.push_back({});
    return true;
}

void CSkinUIElementsHandler::PushWidgetLevel(const SWidgetEntry& entry, const SInsertionRecord& record)
{
    m_widgets.push_back(entry);
    m_insertions.push_back(record);
}

void CSkinUIElementsHandler::PopLayoutLevel()
{
    // The cell and the three style entries of an element go together. Each stack is bounded by its
    // own depth, so an element that pushed a cell but no text style loses only the cell.
    PopBounded(m_fonts, &SStackDepths::fonts);
    PopBounded(m_escapements, &SStackDepths::escapements);
    PopBounded(m_textColors, &SStackDepths::textColors);
    PopBounded(m_layoutCells, &SStackDepths::layoutCells);
}

void CSkinUIElementsHandler::PopWidgetLevel()
{
    const size_t widgetFloor = m_elementDepths.empty() ? 0 : m_elementDepths.back().widgets;
    const size_t insertionFloor = m_elementDepths.empty() ? 0 : m_elementDepths.back().insertions;
    // Nothing was pushed on this stack since the element began, so there is no level to close and
    // the parent's record must not change.
    if (m_widgets.size() <= widgetFloor)
        return;
    // Copied before the pop, since the values are still needed to tell the parent level what was
    // closed.
    const SWidgetEntry closed = m_widgets.back();
    m_widgets.pop_back();
    if (m_insertions.size() <= insertionFloor)
        return;
    const SInsertionRecord own = m_insertions.back();
    m_insertions.pop_back();
    // With no record left there is no parent to inform. After SetRootState one record lies at the
    // bottom for the root, so top-level elements of such a build do report to it.
    if (m_insertions.empty())
        return;
    SInsertionRecord& parent = m_insertions.back();
    const SWidgetEntry& parentLevel = m_widgets.empty() ? m_rootState.widget : m_widgets.back();

    if (closed.nativeWidget != nullptr)
    {
        // A different native widget was a child of the parent level and becomes its last sibling.
        // The same one means a light level was closed, and then a native widget opened inside it
        // is passed up: if a light panel in widget A held native B, the next native widget in A is
        // placed after B.
        if (closed.nativeWidget != parentLevel.nativeWidget)
            parent.lastNativeWidget = closed.nativeWidget;
        else if (own.lastNativeWidget != nullptr)
            parent.lastNativeWidget = own.lastNativeWidget;
        if (closed.lightContainer != nullptr && closed.lightContainer != parentLevel.lightContainer)
            parent.lastLightWidget = closed.lightContainer;
        // A tooltip set on a light level moves up within the same native widget, so later siblings
        // can share it. It stops where the native widget changes and is not written into the root
        // state.
        if (!m_widgets.empty() && closed.sharedTooltip != nullptr &&
            closed.nativeWidget == parentLevel.nativeWidget)
            m_widgets.back().sharedTooltip = closed.sharedTooltip;
    }
    if (closed.window != nullptr)
    {
        // The same rule as for native widgets: a new window becomes the parent's last window, and
        // otherwise the last window opened inside the closed level is passed on.
        if (closed.window != parentLevel.window)
            parent.lastWindow = closed.window;
        else if (own.lastWindow != nullptr)
            parent.lastWindow = own.lastWindow;
    }
}

void CSkinUIElementsHandler::Pop3DObject()
{
    const size_t floor = m_elementDepths.empty() ? 0 : m_elementDepths.back().objects3D;
    if (m_objects3D.size() <= floor)
        return;
    // The closed object becomes the sibling that the next 3D object follows. This is done only for
    // an object that this element pushed, so a failed begin leaves the previous sibling as it was.
    m_previous3DSibling = m_objects3D.back();
    m_objects3D.pop_back();
}

void CSkinUIElementsHandler::PushTable(Layout::CTableLayoutCell* table)
{
    m_tables.push_back(table);
}

void CSkinUIElementsHandler::PopTable()
{
    PopBounded(m_tables, &SStackDepths::tables);
}

void CSkinUIElementsHandler::Push3DObject(GUI::OpenGL::I3DObject* object)
{
    m_objects3D.push_back(object);
}

void CSkinUIElementsHandler::PushMenu(void* menuParent)
{
    m_menus.push_back(menuParent);
}

void CSkinUIElementsHandler::PopMenu()
{
    PopBounded(m_menus, &SStackDepths::menus);
}

void CSkinUIElementsHandler::PushOpenList(ISkinWidgetOpenList* list)
{
    m_openLists.push_back(list);
}

void CSkinUIElementsHandler::PopOpenList()
{
    PopBounded(m_openLists, &SStackDepths::openLists);
}

// Open commands ------------------------------------------------------------------------------

void CSkinUIElementsHandler::PostOpenWindow(GUI::IWindow* window)
{
    ISkinWidgetOpenList* list = GetCurrentOpenList();
    // In a model-only run nothing is opened, so no command is queued.
    if (IsModelOnly() || list == nullptr || window == nullptr)
        return;
    // The owner is the innermost thing the level offers: light container, then native widget, then
    // window. If the level has none of them, no command is added and the window is not opened from
    // here.
    if (GUI::ILightWidget* light = GetCurrentLightContainer())
        list->AddCommand(new TOpenWindowCommand<GUI::ILightWidget>(window, light));
    else if (GUI::IWidget* native = GetCurrentNativeWidget())
        list->AddCommand(new TOpenWindowCommand<GUI::IWidget>(window, native));
    else if (GUI::IWindow* owner = GetCurrentWindow())
        list->AddCommand(new TOpenWindowCommand<GUI::IWindow>(window, owner));
}

void CSkinUIElementsHandler::PostOpenWidget(GUI::IWidget* widget)
{
    ISkinWidgetOpenList* list = GetCurrentOpenList();
    if (IsModelOnly() || list == nullptr || widget == nullptr)
        return;
    // The previous native sibling is read now, while the parent level is current, and stored in
    // the command. When the command runs later the stacks have moved on and could no longer tell
    // the order.
    GUI::IWidget* previous = GetCurrentInsertionPoints().lastNativeWidget;
    if (GUI::ILightWidget* light = GetCurrentLightContainer())
        list->AddCommand(new TOpenWidgetCommand<GUI::ILightWidget>(widget, light, previous));
    else if (GUI::IWidget* native = GetCurrentNativeWidget())
        list->AddCommand(new TOpenWidgetCommand<GUI::IWidget>(widget, native, previous));
    else if (GUI::IWindow* owner = GetCurrentWindow())
        list->AddCommand(new TOpenWidgetCommand<GUI::IWindow>(widget, owner, previous));
}

void CSkinUIElementsHandler::AddPostOpenCommand(Core::TIReturnCommand<bool>* command)
{
    // The command is kept until Finish runs it or ResetStacks drops it, so the caller must not
    // delete it. Null is ignored.
    if (command != nullptr)
        m_postOpenCommands.emplace_back(command);
}

// States -----------------------------------------------------------------------------------

void CSkinUIElementsHandler::GetCurrentState(CHandlerState& state) const
{
    state.layoutCell = GetCurrentLayoutCell();
    auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(state.layoutCell);
    // A cell alone does not say where in it the element stands, so the current child of the group
    // and of the table are noted too. SetRootState puts them back, and content built later lands
    // at that place instead of at the end.
    state.layoutCellInsertionPoint = group != nullptr ? group->GetCurrentChild() : nullptr;
    state.table = GetCurrentTable();
    state.tableInsertionPoint = state.table != nullptr ? state.table->GetCurrentChild() : nullptr;
    state.widget = {GetCurrentWindow(), GetCurrentNativeWidget(), GetCurrentLightContainer(), nullptr};
    state.insertion = GetCurrentInsertionPoints();
    state.container3D = GetCurrent3DContainer();
    state.previous3DSibling = m_previous3DSibling;
    state.openList = IsModelOnly() ? nullptr : GetCurrentOpenList();
    state.font = GetCurrentFont();
    state.fontEscapement = 0.0;
    state.textColor = GetCurrentTextColor();
    state.lightMode = m_rootState.lightMode;
}

void CSkinUIElementsHandler::SetRootState(const CHandlerState& state)
{
    // Call this after a reset and before the build: ResetStacks would clear the insertion record
    // pushed below, and the containers' current children set here are where the build begins to
    // insert.
    m_rootState = state;
    if (auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(state.layoutCell))
        group->SetCurrentChild(state.layoutCellInsertionPoint);
    if (state.table != nullptr)
        state.table->SetCurrentChild(state.tableInsertionPoint);
    // The record is pushed as a real entry as well as kept in m_rootState. PopWidgetLevel can then
    // update it when a top-level element closes, and GetStateAfterBuild reads the result from it.
    // This makes m_insertions one entry longer than m_widgets.
    m_insertions.push_back(state.insertion);
    m_previous3DSibling = state.previous3DSibling;
}

void CSkinUIElementsHandler::GetStateAfterBuild(CHandlerState& state) const
{
    // Starts from the root state and refreshes only what a build moves on: the sibling records and
    // the current children of the containers. Passing the result to SetRootState lets the next
    // build continue right behind this one, provided the elements of this build are all closed.
    state = m_rootState;
    state.insertion = GetCurrentInsertionPoints();
    state.previous3DSibling = m_previous3DSibling;
    auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(state.layoutCell);
    state.layoutCellInsertionPoint = group != nullptr ? group->GetCurrentChild() : nullptr;
    state.tableInsertionPoint = state.table != nullptr ? state.table->GetCurrentChild() : nullptr;
}

void CSkinUIElementsHandler::ResetStacks()
{
    m_layoutCells.clear();
    m_tables.clear();
    m_widgets.clear();
    m_insertions.clear();
    m_textColors.clear();
    m_fonts.clear();
    m_menus.clear();
    m_currentPopupMenu = nullptr;
    m_popupMenuLevels = 0;
    m_escapements.clear();
    m_objects3D.clear();
    m_openLists.clear();
    // The depth records go together with the stacks they measure. An old record would hold floors
    // higher than the emptied stacks, and the ends of the next build would then pop nothing.
    m_elementDepths.clear();
    m_postOpenCommands.clear();
    m_topLevelCells.clear();
    m_rootChildCells.clear();
    m_modelFactory.Reset();
}

void CSkinUIElementsHandler::Reset()
{
    // The root state is replaced first, because ResetStacks leaves it and the previous 3D sibling
    // as they are. Afterwards nothing refers to the place of the last build.
    m_rootState = CHandlerState();
    m_previous3DSibling = m_rootState.previous3DSibling;
    ResetStacks();
}

// The end of a build ----------------------------------------------------------------------------

bool CSkinUIElementsHandler::Finish()
{
    m_hostWidget = nullptr;
    // Queued links are resolved before the post-open commands run, so the commands find the
    // objects connected. A failure is remembered in the result but does not stop the steps below.
    bool result = m_modelFactory.LinkQueuedObjects();
    const bool widgets = !IsModelOnly();

    if (widgets)
    {
        // The root cell sits in a widget that may be hidden, so it counts as displayed only if
        // that widget is shown or if there is none. The top-level cells of this build have no such
        // outer widget and are marked as displayed.
        if (Layout::ILayoutCell* root = m_rootState.layoutCell)
            root->SetParentDisplayed(m_rootState.widget.nativeWidget == nullptr ||
                                     m_rootState.widget.nativeWidget->IsShown());
        for (Layout::ILayoutCell* cell : m_topLevelCells)
            cell->SetParentDisplayed(true);
    }

    Log(2, "Executing Post Open Commands");
    // Execute stands on the left so that each command runs even after one has failed. With results
    // true, false, true all three run and the build reports false; with the operands swapped the
    // third would be left out.
    for (const auto& command : m_postOpenCommands)
        result = command->Execute() && result;
    m_postOpenCommands.clear();

    if (widgets)
    {
        // From here on the layout is live: a display, size or scaling that a link,
        // a script or a control changes later lays the tree out again at once,
        // instead of only marking it dirty for a layout that never comes.
        Layout::ILayoutCell* root = m_rootState.layoutCell;
        if (root != nullptr)
        {
            root->SetDisplay(m_rootShown);
            if (m_rootLayoutNow)
                root->UpdateLayout();
            else
                root->InvalidateLayout();
            // The cells a sub-skin added to a container of a live skin go live with
            // it. In a skin still being built its own end switches the whole tree
            // on, and so does the end of a batch of collection items, so that the
            // items' widgets opening meanwhile do not lay the container out each.
            if (root->GetAutoLayout())
                for (Layout::ILayoutCell* cell : m_rootChildCells)
                    cell->SetAutoLayout(true, false);
        }
        for (Layout::ILayoutCell* cell : m_topLevelCells)
        {
            // If the root cell is in the list too, it keeps the display and layout treatment it
            // got above; a second SetDisplay(true) would undo a hidden root. Automatic layout is
            // switched on last, after the cell has been laid out once.
            if (cell != root)
            {
                cell->SetDisplay(true);
                cell->UpdateLayout();
            }
            cell->SetAutoLayout(true, false);
        }
        // These lists describe this build only. Left filled, they would make a later Finish show
        // and lay out the same cells again.
        m_topLevelCells.clear();
        m_rootChildCells.clear();
        if (!m_openLists.empty())
            m_openLists.pop_back();
    }

    Log(2, "Building widgets...");
    if (widgets)
        m_skinUI.SetParentOpenList(m_rootState.openList);
    // False means that a link or a post-open command failed; the layout steps do not affect the
    // result.
    return result;
}

} // namespace Orvel::AppEngine
