// The begin handlers of the menu elements: POPUP_MENU, MENU_ITEM,
// MENU_SEPARATOR and FILE_SELECT_MENU, with the pop-up menu widget, the menu
// item connections and their check listeners (MenuElements.h).

#include "skinui/MenuElements.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "actions/DirectoryMenuBuilder.h"
#include "core/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/core/LightWidget.h"
#include "gui/core/WidgetInterfaces.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/WindowInterfaces.h"
#include "skin/SkinAttributes.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinWidgetOpenList.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;

// An absent attribute and an empty one both come back as "". Code that must tell them apart calls
// GetValue itself, as BeginFileSelectMenu does for "checked_param_id". The null test is needed
// because a std::string cannot be built from a null pointer.
std::string MenuAttributeText(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

// Attaches the pop-up menu widget to its owner when the skin's open list runs.
template <class Owner>
class CPopupMenuOpenCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    // Both are kept by reference and neither is owned, so the widget and its owner must still
    // exist when the open list runs this command.
    CPopupMenuOpenCommand(CPopupMenuWidget& widget, Owner& owner) : m_widget(widget), m_owner(owner) {}
    bool Execute() override
    {
        // The owner's static type picks the create method at compile time, and the branches not
        // taken are discarded. A type that is neither a light nor a native widget must therefore
        // be accepted by CreateInHost as a window.
        if constexpr (std::is_same_v<Owner, GUI::ILightWidget>)
            return m_widget.CreateInLightWidget(m_owner);
        else if constexpr (std::is_same_v<Owner, GUI::IWidget>)
            return m_widget.Create(m_owner);
        else
            return m_widget.CreateInHost(m_owner);
    }

private:
    CPopupMenuWidget& m_widget;
    Owner& m_owner;
};

// A command that scans a file menu's folders after the skin's objects are
// linked, so that the fixed items declared inside the menu are there.
class CDirectoryMenuScan : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CDirectoryMenuScan(CDirectoryMenuBuilder& builder) : m_builder(builder) {}
    bool Execute() override
    {
        // The command reports success whatever the scan finds, so the content of the folders
        // cannot fail the build through it.
        m_builder.Refresh();
        return true;
    }

private:
    CDirectoryMenuBuilder& m_builder;
};

} // namespace

// Pop-up menu widget ------------------------------------------------------------------------------

bool CPopupMenuWidget::CreateInHost(GUI::IWindow& host)
{
    m_parentWindow = &host;
    // Popup tries the native widget first, then the light container, then the window. A pointer
    // left over from an earlier owner of another kind could win over the new one, so the two
    // others are cleared here.
    m_parentWidget = nullptr;
    m_parentLightWidget = nullptr;
    return true;
}

bool CPopupMenuWidget::Create(const GUI::IWidget& parent)
{
    m_parentWindow = nullptr;
    // Only recorded: the menu is shown over it later, which needs it writable.
    m_parentWidget = const_cast<GUI::IWidget*>(&parent);
    m_parentLightWidget = nullptr;
    return true;
}

bool CPopupMenuWidget::CreateInLightWidget(GUI::IWidgetBase& lightParent)
{
    m_parentWindow = nullptr;
    m_parentWidget = nullptr;
    m_parentLightWidget = &lightParent;
    return true;
}

// Resolves the owner only now, since the create methods merely stored it. A native widget is used
// directly, a light container through its parent widget, and the window only when neither gave a
// widget. A widget that has no native handle yet shows nothing.
void CPopupMenuWidget::Popup()
{
    // The capture is taken before the menu opens and released after TrackForOwner returns, so the
    // chosen item's action falls inside it. No branch in between returns early, which keeps
    // Capture and Release paired.
    m_capture.Capture();
    const Core::C2DPoint point = GUI::GetMouseScreenPosition();
    GUI::IWidget* widget = m_parentWidget;
    if (widget == nullptr && m_parentLightWidget != nullptr)
        widget = m_parentLightWidget->GetParentWidget();
    if (widget != nullptr && widget->GetNativeHandle() != nullptr)
        m_menu.TrackForOwner(*widget, point);
    else if (widget == nullptr && m_parentWindow != nullptr && m_parentWindow->GetHandle() != nullptr)
        m_menu.TrackForOwner(*m_parentWindow, point);
    m_capture.Release();
}

// Check listener ---------------------------------------------------------------------------------------

CMenuItemCheckListener::CMenuItemCheckListener(Obj::IConstCaptureParam* param, GUI::IMenu* menu, int position)
    : m_param(param), m_menu(menu), m_position(position)
{
    if (m_param != nullptr)
        m_param->GetValueChangedEvent().Connect(this);
    // Sets the first mark from the present value. Without this call the item would keep the mark
    // it was created with until the parameter next reports a change.
    Execute();
}

void CMenuItemCheckListener::Execute()
{
    // Both pointers are null after Disconnect, so a call that arrives later does nothing.
    if (m_param == nullptr || m_menu == nullptr)
        return;
    const double value = m_param->GetValue();
    // NaN compares unequal to 0.0, so the second test alone would check the item for it. Values of
    // 1, 0.5 and -1 set the mark; 0 and NaN clear it.
    m_menu->SetItemChecked(m_position, !std::isnan(value) && value != 0.0);
}

void CMenuItemCheckListener::Disconnect()
{
    // The listener leaves the event while the parameter is still known. Clearing the pointers
    // afterwards makes a second call harmless, which matters because the destructor calls
    // Disconnect again.
    if (m_param != nullptr)
        m_param->GetValueChangedEvent().Disconnect(this);
    m_param = nullptr;
    m_menu = nullptr;
}

// Menu item connection -----------------------------------------------------------------------------------

CSkinUIElementsHandler::CMenuItemConnect::CMenuItemConnect(GUI::IMenu* popupMenu, SMenuItemNode* parent,
                                                           SMenuItemNode* node, CSkinModelFactory* factory)
    : m_popupMenu(popupMenu), m_parent(parent), m_node(node), m_factory(factory)
{
}

// Replaces all three texts, also with "" where an attribute is absent. A name given earlier
// through SetName is lost unless the attributes carry it too.
void CSkinUIElementsHandler::CMenuItemConnect::ReadAttributes(const Core::IConstNamedAttributes& attributes)
{
    m_name = MenuAttributeText(attributes, "name");
    m_actionId = MenuAttributeText(attributes, "action_id");
    m_checkedParamId = MenuAttributeText(attributes, "checked_param_id");
}

// Picks one kind of item in a fixed order: submenu, action, separator, plain text. The first that
// applies wins, so an item with nested items becomes a submenu and its action is not even looked
// up. A false result tells the linking stage that an action or a checked parameter could not be
// used.
bool CSkinUIElementsHandler::CMenuItemConnect::Execute()
{
    // The parent's command was queued before those of its children, so by now its run has filled
    // subMenu, unless that was set in advance.
    GUI::IMenu* target = m_parent != nullptr ? m_parent->subMenu : m_popupMenu;
    // A command with neither a menu nor a parent adds nothing and still succeeds. The command for
    // the fixed items of a file menu is of this kind.
    if (target == nullptr || m_factory == nullptr)
        return true;
    const Runtime::IAppObjectsDictionary& dictionary = m_factory->GetLookupDictionary();
    bool result = true;
    int position = -1;
    // The flag is set while the nested elements are parsed, which is over by the time this command
    // runs.
    if (m_node != nullptr && m_node->hasSubItems)
    {
        // A pre-made submenu was held by the node until now; the target owns it from now on.
        std::unique_ptr<GUI::IMenu> made = std::move(m_node->ownedSubMenu);
        // An ordinary item has no submenu yet, so one is made and its address is left in the node
        // for the children that run later. A file menu's node already has one, which the line
        // above moved into `made`.
        if (m_node->subMenu == nullptr)
        {
            made = std::make_unique<GUI::CMenu>(m_name.c_str());
            m_node->subMenu = made.get();
        }
        // Worked out before the call because release() empties `made`, and the order in which a
        // call's arguments are evaluated is not fixed. A submenu that the node only points to,
        // without holding it, is passed as not owned.
        const bool owned = made != nullptr;
        position = target->AddSubMenu(owned ? made.release() : m_node->subMenu, owned);
    }
    else if (!m_actionId.empty())
    {
        auto* action = GetTypedObject<Obj::IConstAction>(dictionary, m_actionId.c_str(), true);
        if (action != nullptr)
            position = target->AddActionItem(action, false, nullptr);
        else
        {
            // The item stays visible with this text while the false result reports the failure.
            // Its position is valid, so a check mark can still be connected below.
            position = target->AddTextItem("Action Not Found", nullptr);
            result = false;
        }
    }
    else if (m_separator)
        position = target->AddSeparator();
    else
        position = target->AddTextItem(m_name.c_str(), nullptr);

    // Applies to whichever kind of item was added, submenus included, because the mark needs only
    // the menu and the position.
    if (!m_checkedParamId.empty())
    {
        auto* param = GetTypedObject<Obj::IConstCaptureParam>(dictionary, m_checkedParamId.c_str(), true);
        if (param == nullptr || position < 0)
            return false;
        // The listener is handed to the model because it must go on following the parameter after
        // the link queue has deleted this command.
        m_factory->GetModel().AddConnection(new CMenuItemCheckListener(param, target, position), 1);
    }
    return result;
}

// Begin handlers
// ----------------------------------------------------------------------------------------------

CPopupMenuWidget* CSkinUIElementsHandler::MakePopupMenuWidget()
{
    // The model gets the widget at once. The open command, the published action and the menu item
    // commands only point at it or its menu.
    auto* widget = new CPopupMenuWidget;
    m_modelFactory.GetModel().AddConnection(widget, 1);
    // The open list attaches it to the innermost current owner.
    if (!IsModelOnly() && GetCurrentOpenList() != nullptr)
    {
        Core::TIReturnCommand<bool>* open = nullptr;
        // The first owner found wins, so a light container is preferred to a native widget, and
        // that to the window. With none of them no command is queued, the widget keeps no owner,
        // and Popup shows nothing.
        if (GUI::ILightWidget* light = GetCurrentLightContainer())
            open = new CPopupMenuOpenCommand<GUI::ILightWidget>(*widget, *light);
        else if (GUI::IWidget* native = GetCurrentNativeWidget())
            open = new CPopupMenuOpenCommand<GUI::IWidget>(*widget, *native);
        else if (GUI::IWindow* window = GetCurrentWindow())
            open = new CPopupMenuOpenCommand<GUI::IWindow>(*widget, *window);
        if (open != nullptr)
            GetCurrentOpenList()->AddCommand(open);
    }
    // An open menu is a gesture of the skin.
    m_skinUI.AddCaptureSource(widget->GetCapture());
    return widget;
}

bool CSkinUIElementsHandler::PublishPopupAction(CPopupMenuWidget& widget,
                                                const Core::IConstNamedAttributes& attributes)
{
    const std::string subId = ReferencedSubId(attributes, "Popup");
    // The skin does not refer to this action, so there is nothing to publish, and that is a
    // success.
    if (subId.empty())
        return true;
    auto* action =
        new Obj::CAction(new Core::TCommand<CPopupMenuWidget>(&widget, &CPopupMenuWidget::Popup), true);
    action->GetWritableActionInfo().SetName(MenuAttributeText(attributes, "name").c_str());
    // Published as IConstAction, the interface under which CMenuItemConnect looks up an
    // "action_id", so that a menu item can also name this action.
    return m_modelFactory.GetModel().AddObject(subId.c_str(), static_cast<Obj::IConstAction*>(action),
                                               &m_modelFactory.GetRequiredObjects(), 1);
}

bool CSkinUIElementsHandler::PublishItemSelected(GUI::IMenu& menu,
                                                 const Core::IConstNamedAttributes& attributes)
{
    const std::string subId = ReferencedSubId(attributes, "item_selected");
    if (subId.empty())
        return true;
    // The event is part of the menu and not a new object like the action above, so it can be used
    // only as long as the menu exists.
    return m_modelFactory.GetModel().AddObject(subId.c_str(), &menu.GetItemChosenEvent(),
                                               &m_modelFactory.GetRequiredObjects(), 0);
}

bool CSkinUIElementsHandler::BeginPopupMenu(const Core::IConstNamedAttributes& attributes)
{
    // Counted even when the element is refused below, because its end is counted too. An outer
    // menu gives 1 and a nested one 2, which is refused. The nested end goes back to 1 and leaves
    // the outer menu current, and the outer end reaches 0 and clears it.
    ++m_popupMenuLevels;
    if (m_currentPopupMenu != nullptr || m_popupMenuLevels > 1)
    {
        Log(0, "Cannot instantiate a popup menu within another");
        return false;
    }
    CPopupMenuWidget* widget = MakePopupMenuWidget();
    m_currentPopupMenu = widget;
    // The result is kept in a variable so that the event is still published when publishing the
    // action fails.
    const bool popup = PublishPopupAction(*widget, attributes);
    return PublishItemSelected(widget->GetMenu(), attributes) && popup;
}

bool CSkinUIElementsHandler::EndPopupMenu()
{
    // Also the end of a refused nested one: only the outermost end closes the menu.
    if (m_popupMenuLevels > 0 && --m_popupMenuLevels == 0)
        m_currentPopupMenu = nullptr;
    return true;
}

CSkinUIElementsHandler::CMenuItemConnect*
CSkinUIElementsHandler::QueueMenuItem(const Core::IConstNamedAttributes* attributes, bool separator)
{
    // The cast relies on PushMenu being given SMenuItemNode pointers, as both calls in this file
    // do.
    auto* parent = static_cast<SMenuItemNode*>(GetCurrentMenu());
    if (m_currentPopupMenu == nullptr && parent == nullptr)
    {
        Log(0, "Cannot instantiate a menu item outside of a menu");
        return nullptr;
    }
    // Done at parse time so that the parent's command finds the flag when it runs. A separator
    // counts as well: an item that holds just a separator becomes a submenu.
    if (parent != nullptr)
        parent->hasSubItems = true;
    auto* node = new SMenuItemNode;
    AdoptOwned(m_modelFactory.GetModel(), node);
    auto* connect = new CMenuItemConnect(parent == nullptr ? &m_currentPopupMenu->GetMenu() : nullptr, parent,
                                         node, &m_modelFactory);
    // A separator passes no attributes. Its action stays empty, and that lets Execute reach the
    // separator branch.
    if (attributes != nullptr)
        connect->ReadAttributes(*attributes);
    connect->SetSeparator(separator);
    // Commands are queued in the order of the elements. An enclosing item thus comes before the
    // items inside it, which need its submenu, and the items of one menu keep their order.
    m_modelFactory.AddLinkCommand(connect);
    return connect;
}

bool CSkinUIElementsHandler::BeginMenuItem(const Core::IConstNamedAttributes& attributes)
{
    CMenuItemConnect* connect = QueueMenuItem(&attributes, false);
    if (connect == nullptr)
        return false;
    // The node is pushed and not the command, because the node lives as long as the model while
    // the command is deleted after its run.
    PushMenu(connect->GetNode());
    return true;
}

bool CSkinUIElementsHandler::BeginMenuSeparator(const Core::IConstNamedAttributes&)
{
    // Nothing is pushed on the menu stack, so a separator never becomes the parent of another
    // item.
    return QueueMenuItem(nullptr, true) != nullptr;
}

// Works in two forms. Outside a menu it makes its own pop-up widget with a Popup action; inside
// one it becomes a submenu of the enclosing menu. Either way `menu` is what the builder fills, and
// the nested elements go to a separate list of fixed items.
bool CSkinUIElementsHandler::BeginFileSelectMenu(const Core::IConstNamedAttributes& attributes)
{
    ISkinModel& model = m_modelFactory.GetModel();
    ISkinModelExposure* required = &m_modelFactory.GetRequiredObjects();
    const Runtime::IAppObjectsDictionary& dictionary = m_modelFactory.GetLookupDictionary();
    auto* parent = static_cast<SMenuItemNode*>(GetCurrentMenu());
    bool result = true;

    GUI::IMenu* menu = nullptr;
    if (m_currentPopupMenu == nullptr && parent == nullptr)
    {
        CPopupMenuWidget* widget = MakePopupMenuWidget();
        menu = &widget->GetMenu();
        result = PublishPopupAction(*widget, attributes);
    }
    else
    {
        if (parent != nullptr)
            parent->hasSubItems = true;
        auto* node = new SMenuItemNode;
        AdoptOwned(model, node);
        // Set here and not left to nested elements, so that the item becomes a submenu even when
        // the element is empty.
        node->hasSubItems = true;
        // Made now and not at the linking stage, because the builder below needs the menu's
        // address. The node holds it until the item's command hands it to the target menu.
        node->ownedSubMenu = std::make_unique<GUI::CMenu>(MenuAttributeText(attributes, "name").c_str());
        node->subMenu = node->ownedSubMenu.get();
        menu = node->subMenu;
        auto* connect = new CMenuItemConnect(parent == nullptr ? &m_currentPopupMenu->GetMenu() : nullptr,
                                             parent, node, &m_modelFactory);
        connect->SetName(attributes.GetValue("name"));
        // Only the check mark of the submenu's item: the menu has no action of its own.
        Core::CNamedAttributes checked;
        if (const char* id = attributes.GetValue("checked_param_id"))
            checked.SetValue("checked_param_id", id);
        // The name is copied too, since ReadAttributes would otherwise replace it with "".
        checked.SetValue("name", MenuAttributeText(attributes, "name").c_str());
        connect->ReadAttributes(checked);
        m_modelFactory.AddLinkCommand(connect);
    }

    auto* builder = new CDirectoryMenuBuilder(menu);
    // The model gets the builder before the commands and actions below are made, all of which keep
    // a plain pointer to it.
    model.AddConnection(builder, 1);
    builder->SetAttributes(attributes);
    // Only the word "true": "1" keeps the fixed items after the files.
    builder->subItemsFirst = MenuAttributeText(attributes, "show_subitems_before") == "true";

    // Pairs an attribute with the setter that receives the object it names, so one loop can queue
    // both string bindings.
    struct SStringBinding
    {
        const char* attribute;
        void (CDirectoryMenuBuilder::*set)(Obj::ICaptureString*);
    };
    for (const SStringBinding& binding :
         {SStringBinding{"file_path_string_id", &CDirectoryMenuBuilder::SetFilePathString},
          SStringBinding{"file_name_string_id", &CDirectoryMenuBuilder::SetFileNameString}})
    {
        // An absent attribute queues nothing, so an optional string cannot fail the linking. The
        // lookup is deferred because the named object may be declared later in the skin.
        if (const char* id = attributes.GetValue(binding.attribute))
            m_modelFactory.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, Obj::ICaptureString>(
                dictionary, builder, binding.set, id));
    }
    if (const char* id = attributes.GetValue("root_path_index_param_id"))
        m_modelFactory.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, Obj::ICaptureParam>(
            dictionary, builder, &CDirectoryMenuBuilder::SetRootPathIndexParam, id));

    if (const std::string subId = ReferencedSubId(attributes, "Refresh"); !subId.empty())
    {
        auto* action = new Obj::CAction(
            new Core::TCommand<CDirectoryMenuBuilder>(builder, &CDirectoryMenuBuilder::Refresh), true);
        action->GetWritableActionInfo().SetName("Refresh");
        // AddObject stands on the left of && so that it runs even after an earlier failure. The
        // same order is used for the other objects published here.
        result =
            model.AddObject(subId.c_str(), static_cast<Obj::IConstAction*>(action), required, 1) && result;
    }
    if (const std::string subId = ReferencedSubId(attributes, "selected_file_index"); !subId.empty())
    {
        auto* selection = new Obj::CCaptureParam;
        selection->GetWritableInfo().CopyFrom(Obj::CParamInfo(1, -1.0, -1.0, -1.0, "Selection"));
        selection->SetValue(-1.0);
        result = model.AddObject(subId.c_str(), selection, required, 1) && result;
        // The builder is given this parameter only when the skin refers to "selected_file_index".
        builder->SetSelectionParam(selection);
    }
    result = PublishItemSelected(*menu, attributes) && result;

    // The items declared inside become the fixed items of the builder's menu.
    auto* fixed = new SMenuItemNode;
    AdoptOwned(model, fixed);
    fixed->hasSubItems = true;
    // The node points at the builder's own list without holding it in ownedSubMenu, so the node
    // does not delete it. As the pointer is set already, nested items have their target as soon as
    // they are linked.
    fixed->subMenu = &builder->GetExtraItems();
    auto* own = new CMenuItemConnect(nullptr, nullptr, fixed, &m_modelFactory);
    m_modelFactory.AddLinkCommand(own);
    PushMenu(fixed);

    // Scans unless the attribute is false. In that case no scan is queued here, and the published
    // Refresh action remains as a way to run one.
    if (!Skin::IsValueFalse(attributes, "scan_on_load"))
        m_modelFactory.AddPostBuildCommand(new CDirectoryMenuScan(*builder));
    return result;
}

} // namespace Orvel::AppEngine
