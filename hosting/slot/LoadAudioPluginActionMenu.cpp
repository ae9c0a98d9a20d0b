// The plug-in slot's context menu: built from the slot's state at every run,
// shown at the pointer over the skin's window, discarded after the chosen
// command has run.

#include "hosting/slot/LoadAudioPluginActionMenu.h"

#include "core/base/Command.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/persistence/MetadataItems.h"
#include "actions/objects/ObjectFileActions.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/system/DisplayScale.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "hosting/common/PluginParamDescription.h"
#include "hosting/slot/LoadAudioPluginActionClipboard.h"
#include "plugin/interfaces/PresetsManager.h"
#include "pluginhost/ParamsMappingTable.h"
#include "serialization/ObjectClipboard.h"

#include <algorithm>
#include <string>

namespace Orvel::Audio::PluginHost
{

using DataModel::Objects::CAction;
using Slot = CLoadAudioPluginAction;

namespace
{

// Longer lists would make the menu slow to build and useless to browse; the
// parameters beyond are reached with learn mode.
constexpr int kSlotMenuMaxEntries = 8000;
// Lists longer than this are split into sub-menus: 45 entries make three groups of 20, 20 and 5,
// while 20 entries stay flat.
constexpr int kSlotMenuGroupSize = 20;
constexpr const char kVSTValueTypeId[] = "{37B3E375-2258-4189-8507-350088B68F4C}";
constexpr const char kVST3ValueTypeId[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

// Loads one of the plug-in's own presets.
class CSlotPresetCommand : public virtual Core::ICommand
{
public:
    // Holds a plain reference, so the preset has to outlive the command and the menu that contains
    // it.
    explicit CSlotPresetCommand(Plugin::IPreset& preset) : m_preset(preset) {}
    void Execute() override { m_preset.Load(); }

private:
    Plugin::IPreset& m_preset;
};

// The flag true goes with commands created for this one action. Commands that are members of the
// slot are wrapped with false further down, because the menu must not delete them.
CAction* MakeSlotMenuAction(Core::ICommand* command, const std::string& caption)
{
    auto* action = new CAction(command, true);
    action->GetWritableActionInfo().SetName(caption.c_str());
    return action;
}

CAction* MakeSlotVoidAction(Slot& slot, void (Slot::*member)(), const char* caption)
{
    return MakeSlotMenuAction(new Core::TCommand<Slot>(&slot, member), caption);
}

// Binds the argument when the menu is built, so that one slot method serves many items.
// OnAssignParameter gets the parameter's index this way, or -1 for the reset item.
CAction* MakeSlotIntAction(Slot& slot, void (Slot::*member)(int), int argument, const std::string& caption)
{
    using CArg = Core::TArgCommand<Slot, int>;
    return MakeSlotMenuAction(new Core::TArgCommandWrapper<CArg>(CArg(&slot, member), argument, 0), caption);
}

bool SlotValueAnswers(const DataModel::Objects::IDynamicPropertyValue& value, const char* typeId)
{
    return value.GetConstInterface(typeId) != nullptr;
}

} // namespace

// Groups ---------------------------------------------------------------------------------------

int CSlotMenuGroups::Add(DataModel::Objects::IConstAction* action)
{
    // A group size of 0 or less turns grouping off and adds the action straight to the menu.
    if (m_groupSize <= 0)
    {
        return m_menu.AddActionItem(action, true, nullptr);
    }
    // A full group is closed when the next entry arrives, not when it fills up. Exactly 20 entries
    // in groups of 20 thus leave no empty second group.
    if (m_group != nullptr && m_inGroup >= m_groupSize)
    {
        m_group = nullptr;
    }
    if (m_group == nullptr)
    {
        // The group is named after its first entry: one that starts with "Bass 1" is listed as
        // "Bass 1 ...".
        const std::string caption = std::string(action->GetActionInfo().GetName()) + " ...";
        m_group = new GUI::CMenu(caption.c_str());
        m_groupPosition = m_menu.AddSubMenu(m_group, true);
        m_inGroup = 0;
    }
    ++m_inGroup;
    // The position returned is relative to the group once there is one, so callers need GetGroup
    // to mark the item and GetGroupPosition to mark the sub-menu.
    return m_group->AddActionItem(action, true, nullptr);
}

// One run ----------------------------------------------------------------------------------------

Slot::CContextMenu::CContextMenu(Slot& slot) : m_slot(slot), m_popup(std::make_unique<GUI::CPopupMenu>()) {}

// Takes the slot's binding to the shared preset menu back at the end of the run. The body executes
// before the members are destroyed, so the popup still exists at that point.
Slot::CContextMenu::~CContextMenu()
{
    if (m_folderLent)
    {
        m_slot.BindSharedPresetMenu(false);
    }
}

Slot::CContextMenu::CFixedAction& Slot::CContextMenu::Fixed(void (Slot::*command)(), const char* caption)
{
    // Each action is a separate heap object, so the reference returned stays valid while later
    // calls make the vector grow. BuildContextMenu relies on this by keeping several of them at
    // once.
    m_fixed.push_back(std::make_unique<CFixedAction>(&m_slot, command));
    m_fixed.back()->GetWritableActionInfo().SetName(caption);
    return *m_fixed.back();
}

// Adds a menu that lives longer than this run, hence the false for ownership. A null menu leaves
// everything unbound, and the destructor then has nothing to undo.
void Slot::CContextMenu::LendFolderMenu(GUI::IMenu* menu)
{
    if (menu == nullptr)
    {
        return;
    }
    // The binding comes before the menu is added and its items are counted, and the flag makes the
    // destructor release it.
    m_slot.BindSharedPresetMenu(true);
    m_folderLent = true;
    const int position = m_popup->AddSubMenu(menu, false);
    // An empty folder menu stays visible but disabled.
    m_popup->EnableItem(position, menu->GetItemCount() > 0);
}

// The menu -------------------------------------------------------------------------------------

namespace
{

// The "Presets" sub-menu of a loaded plug-in.
GUI::CMenu* BuildSlotPresetsMenu(Slot& slot, Plugin::IAudioPlugin& plugin)
{
    // The caller passes this menu on to the popup as owned. It may come back empty, when the
    // plug-in handles no preset files and has no factory presets; the caller then disables it.
    auto* menu = new GUI::CMenu("Presets");
    const bool canLoad = plugin.GetPresetFileLoader() != nullptr;
    const bool canSave = plugin.GetPresetFileSaver() != nullptr;
    if (canLoad)
    {
        menu->AddActionItem(MakeSlotVoidAction(slot, &Slot::OnLoadPreset, "Load Preset..."), true, nullptr);
    }
    if (canSave)
    {
        menu->AddActionItem(MakeSlotVoidAction(slot, &Slot::OnSavePresetAs, "Save Preset As..."), true, nullptr);
    }
    const Core::IConstVector<Plugin::IPreset>* presets = plugin.GetFactoryPresets();
    // A plug-in without a preset list counts as zero, which also keeps the loop below from
    // touching the null pointer.
    const int count = presets != nullptr ? presets->GetCount() : 0;
    // The separator needs something on both sides: at least one file command above and one preset
    // below.
    if ((canLoad || canSave) && count > 0)
    {
        menu->AddSeparator();
    }
    CSlotMenuGroups groups(*menu, count > kSlotMenuGroupSize ? kSlotMenuGroupSize : 0);
    for (int i = 0; i < std::min(count, kSlotMenuMaxEntries); ++i)
    {
        // The plug-in hands its presets out read-only, yet loading one is what they
        // are listed for; the plug-in outlives the menu.
        auto& preset = const_cast<Plugin::IPreset&>(presets->GetAt(i));
        groups.Add(MakeSlotMenuAction(new CSlotPresetCommand(preset), preset.GetName()));
    }
    return menu;
}

// The "Params Map" sub-menu; `assigned` tells whether any parameter is mapped.
GUI::CMenu* BuildSlotParamsMenu(Slot& slot, const Plugin::CConstParamObjects& params,
                                const CParamsMappingTable* table, bool& assigned)
{
    const Slot::CBound& bound = slot.GetBound();
    const int slotIndex = slot.GetMappingIndex();
    const int count = params.GetCount();
    // Turns the mapping table around. The table lists parameters by row, whereas the menu needs
    // the row of each parameter; -1 stands for not mapped.
    std::vector<int> rows(static_cast<size_t>(count), -1);
    assigned = false;
    if (table != nullptr)
    {
        const auto& map = table->GetMap();
        for (size_t r = 0; r < map.size(); ++r)
        {
            for (const auto& record : map[r].params)
            {
                // Records of other slots share the table and are skipped. The range test drops
                // indexes that the current plug-in does not have, which would otherwise write
                // outside rows.
                if (record.pluginPropIndex == slotIndex && record.paramIndex >= 0 && record.paramIndex < count)
                {
                    int& row = rows[static_cast<size_t>(record.paramIndex)];
                    // The first row wins: a parameter mapped in rows 2 and 5 is shown with row 2.
                    if (row == -1)
                    {
                        row = static_cast<int>(r);
                    }
                    assigned = true;
                }
            }
        }
    }

    auto* menu = new GUI::CMenu("Params Map");
    menu->AddActionItem(MakeSlotVoidAction(slot, &Slot::OnMapAllParams, "Map All Params"), true, nullptr);
    const bool learning = slot.IsLearnModeOn();
    const int learn = menu->AddActionItem(
        MakeSlotVoidAction(slot, &Slot::OnToggleLearnMode, learning ? "Learn Mode (On)" : "Learn Mode (Off)"), true,
        nullptr);
    menu->SetItemChecked(learn, learning);
    // -1 is no parameter index; OnAssignParameter receives it for the reset of all assignments.
    menu->AddActionItem(MakeSlotIntAction(slot, &Slot::OnAssignParameter, -1, "Reset All Assignments"), true,
                        nullptr);
    menu->AddSeparator();

    CSlotMenuGroups groups(*menu, count > kSlotMenuGroupSize ? kSlotMenuGroupSize : 0);
    for (int i = 0; i < std::min(count, kSlotMenuMaxEntries); ++i)
    {
        const auto& info = params.GetAt(i).GetInfo();
        // What the plug-in keeps out of sight is not the user's to map; the others keep their indexes.
        if (Hosting::IsPluginParamHidden(info))
        {
            // Skipping does not renumber anything: i remains the plug-in's own index, which
            // OnAssignParameter and rows both use.
            continue;
        }
        std::string caption = info.GetName() != nullptr ? info.GetName() : "";
        DataModel::CDisplayNameLookup lookup;
        DataModel::InitDisplayNameLookup(lookup, &info);
        const char* display = DataModel::GetDisplayNameOrName(lookup);
        // The display name is added only when it differs, so "Cutoff" shown as "Filter Cutoff"
        // reads "Cutoff/Filter Cutoff", and equal names are not repeated.
        if (display != nullptr && caption != display)
        {
            caption += "/";
            caption += display;
        }
        // Comes after the caption has copied the display name, since that text may belong to the
        // object deleted here.
        DataModel::DeleteHeldObject(lookup);
        const int row = rows[static_cast<size_t>(i)];
        if (row != -1)
        {
            const auto r = static_cast<size_t>(row);
            // A row may lie beyond the bound parameters or have a null entry. The caption then
            // falls back to the zero-based row number, such as "Assign # 4", instead of the
            // parameter's name.
            if (r < bound.mappingParams.size() && bound.mappingParams[r] != nullptr)
            {
                caption += " (" + std::string(bound.mappingParams[r]->GetInfo().GetName()) + ")";
            }
            else
            {
                caption += " (Assign # " + std::to_string(row) + ")";
            }
        }
        const int position = groups.Add(MakeSlotIntAction(slot, &Slot::OnAssignParameter, i, caption));
        if (row != -1)
        {
            // Positions count within the menu that holds the item, so the mark goes to the group
            // when there is one and to the main sub-menu otherwise.
            GUI::IMenu* group = groups.GetGroup();
            (group != nullptr ? *group : static_cast<GUI::IMenu&>(*menu)).SetItemChecked(position, true);
            if (group != nullptr)
            {
                // The group's own entry is marked too, so that a mapped parameter can be found
                // without opening each group.
                menu->SetItemChecked(groups.GetGroupPosition(), true);
            }
        }
    }
    // Compares the full count, hidden parameters included, because the loop limit is also applied
    // to indexes and not to visible items.
    if (count > kSlotMenuMaxEntries)
    {
        menu->AddTextItem("More Params Available... Use learn!", nullptr);
    }
    return menu;
}

} // namespace

// Builds the popup from top to bottom: editor and bypass, commands of the loaded plug-in, loading
// and pasting, options, then the extra actions. The result owns the fixed actions that the popup
// refers to, so it must live as long as the popup is in use. Null means that the slot has no
// plug-in property or no sample rate bound.
std::unique_ptr<Slot::CContextMenu> Slot::BuildContextMenu()
{
    CBound& b = m_bound;
    if (b.constPluginProperty == nullptr || b.sampleRate == nullptr)
    {
        return nullptr;
    }
    const DataModel::Objects::IDynamicPropertyValue& value = b.constPluginProperty->GetValue();
    const auto* pluginValue = Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&value);
    // Two states steer the whole menu. set means that the property holds a plug-in value, even one
    // whose plug-in could not be had; loaded also needs an instance in both the slot and the
    // value, so plugin may be dereferenced wherever loaded is true.
    const bool set = pluginValue != nullptr;
    CPluginHolder* holder = pluginValue != nullptr ? pluginValue->GetPluginHolder() : nullptr;
    Plugin::IAudioPlugin* plugin = holder != nullptr ? holder->GetItem() : nullptr;
    const bool loaded = m_plugin != nullptr && m_plugin->GetItem() != nullptr && plugin != nullptr;

    // The formats have to be registered before the clipboard is asked for them below.
    RegisterSlotClipboardFormats();
    auto run = std::make_unique<CContextMenu>(*this);
    GUI::CPopupMenu& popup = run->GetPopup();

    // The fixed actions, with the captions and enabled states of this run.
    CContextMenu::CFixedAction& editor =
        run->Fixed(&Slot::OnMoreInfo, set && !loaded ? "More Info" : (IsEditorShown() ? "Hide Editor" : "Show Editor"));
    editor.SetEnabled(set);
    CContextMenu::CFixedAction& bypass = run->Fixed(&Slot::ToggleBypass, "Bypass");
    bypass.SetEnabled(loaded);
    Serialization::CObjectClipboard clipboard(&GUI::GetSystemClipboard());
    const bool canPaste = clipboard.CanPaste(Runtime::TypeIdOf<IAudioPluginPropertyValue>(), "");
    CContextMenu::CFixedAction& paste = run->Fixed(&Slot::OnPaste, "Paste");
    paste.SetEnabled(canPaste);
    CContextMenu::CFixedAction& pasteWithMap = run->Fixed(&Slot::OnPasteWithMap, "Paste with Map");
    // Pasting with the map needs both the plug-in value and the parameter map on the clipboard; a
    // plug-in copied without its map enables plain "Paste" alone.
    pasteWithMap.SetEnabled(canPaste && clipboard.CanPaste(nullptr, "PluginParamsMap"));

    // Remains -1 when the bypass item is not added, for example when the property is bound for
    // reading only. The check mark further down tests for that.
    int bypassPosition = -1;
    const bool hasProperty = b.pluginProperty != nullptr;
    if (set && hasProperty)
    {
        popup.AddActionItem(&editor, false, nullptr);
        // Relocating is offered for a value whose plug-in is not loaded, and the interface that
        // the value answers to selects the matching command.
        if (!loaded)
        {
            if (SlotValueAnswers(value, kVSTValueTypeId))
            {
                popup.AddActionItem(&run->Fixed(&Slot::RelocateVSTPlugin, "Relocate..."), false, nullptr);
            }
            if (SlotValueAnswers(value, kVST3ValueTypeId))
            {
                popup.AddActionItem(&run->Fixed(&Slot::RelocateVST3Plugin, "Relocate..."), false, nullptr);
            }
        }
        bypassPosition = popup.AddActionItem(&bypass, false, nullptr);
    }
    if (loaded)
    {
        GUI::CMenu* presets = BuildSlotPresetsMenu(*this, *plugin);
        const bool presetsUsable = presets->GetItemCount() > 0;
        popup.EnableItem(popup.AddSubMenu(presets, true), presetsUsable);
        // Cutting needs the writable property, because it changes the slot. Copying just reads, so
        // it depends on the configuration switch instead.
        if (hasProperty)
        {
            popup.AddActionItem(&run->Fixed(&Slot::CutPlugin, "Cut"), false, nullptr);
        }
        if (m_config.enableCopyPaste)
        {
            popup.AddActionItem(&run->Fixed(&Slot::CopyPlugin, "Copy"), false, nullptr);
        }
        if (Core::ICommand* saveAs = GetPresetSaveDialogAction())
        {
            // The command belongs to the slot and is wrapped with false, while the wrapper itself
            // is new and goes to the popup with true.
            auto* action = new CAction(saveAs, false);
            action->GetWritableActionInfo().SetName("Save As...");
            popup.AddActionItem(action, true, nullptr);
        }
        if (b.showEditor != nullptr)
        {
            popup.AddActionItem(&run->Fixed(&Slot::OnCenterEditor, "Center Editor"), false, nullptr);
        }
        // The capture has no other way in: offered where the plug-in's own files are.
        auto* capture = new CAction(&m_impulseCapture, false);
        capture->GetWritableActionInfo().SetName("Capture As Impulse");
        popup.AddActionItem(capture, true, nullptr);
    }
    // Everything in this block replaces or removes the slot's content, so it needs the writable
    // property. An empty slot gets these items too, which is how its first plug-in is loaded.
    if (hasProperty)
    {
        if (set)
        {
            popup.AddSeparator();
        }
        run->LendFolderMenu(GetSharedPresetMenu());
        popup.AddActionItem(&run->Fixed(&Slot::OnLoadVST, "Load VST..."), false, nullptr);
        popup.AddActionItem(&run->Fixed(&Slot::OnLoadVST3, "Load VST3..."), false, nullptr);
        if (m_config.enableCopyPaste)
        {
            popup.AddActionItem(&paste, false, nullptr);
            if (b.mappingProperty != nullptr)
            {
                popup.AddActionItem(&pasteWithMap, false, nullptr);
            }
        }
        if (set)
        {
            popup.AddActionItem(&run->Fixed(&Slot::RemovePlugin, "Remove Plug-in"), false, nullptr);
        }
        if (!m_config.scannerOutputPath.empty())
        {
            auto* scan = new CAction(&m_scanAction, false);
            scan->GetWritableActionInfo().SetName("Scan Plug-Ins...");
            popup.AddActionItem(scan, true, nullptr);
        }
    }
    popup.AddSeparator();

    const COptionMarks marks = GetOptionMarks();
    if (loaded)
    {
        // Without a mapping index the slot cannot be told apart in the table, whose records are
        // matched by that index, so the sub-menu is left out.
        if (b.mappingProperty != nullptr && m_config.mappingIndex != -1 && pluginValue != nullptr)
        {
            bool assigned = false;
            const auto* table = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&b.mappingProperty->GetValue());
            const Plugin::CConstParamObjects& params = plugin->GetAudioProcessor()->GetConstParams();
            GUI::CMenu* paramsMenu = BuildSlotParamsMenu(*this, params, table, assigned);
            const int position = popup.AddSubMenu(paramsMenu, true);
            popup.EnableItem(position, params.GetCount() > 0);
            // The mark on the closed sub-menu shows that at least one parameter of this slot is
            // mapped.
            popup.SetItemChecked(position, assigned);
        }
        AppendOptionItems(popup, GetMIDIRoutingItems());
        if (hasProperty)
        {
            popup.AddActionItem(&run->Fixed(&Slot::EditAudioIO, "Audio I/O..."), false, nullptr);
        }
        AppendOptionItems(popup, GetOversamplingItems());
        if (marks.offersSuspendOnSilence)
        {
            const int position = popup.AddActionItem(
                &run->Fixed(&Slot::ToggleSuspendOnSilence, "Suspend On Silence"), false, nullptr);
            popup.SetItemChecked(position, marks.suspendOnSilence);
        }
        popup.AddSeparator();
        // The mark is set here and not where the item was added, because the option marks are read
        // later than that.
        if (bypassPosition != -1)
        {
            popup.SetItemChecked(bypassPosition, pluginValue != nullptr && marks.bypassed);
        }
        if (b.name != nullptr && b.customName != nullptr)
        {
            popup.AddActionItem(&run->Fixed(&Slot::RenamePlugin, "Rename..."), false, nullptr);
        }
        // A color takes all three component parameters; with one missing the item is not offered.
        if (b.color[0] != nullptr && b.color[1] != nullptr && b.color[2] != nullptr)
        {
            popup.AddActionItem(&run->Fixed(&Slot::OnSelectColor, "Select Color..."), false, nullptr);
        }
    }
    // Stands outside the loaded block, so undo tracking can also be switched for an empty slot.
    if (m_config.trackUndo)
    {
        const int position = popup.AddActionItem(&run->Fixed(&Slot::ToggleTrackUndo, "Track Undo"), false, nullptr);
        popup.SetItemChecked(position, m_tracking);
    }
    // The editor scaling option follows the thread's DPI awareness, which this
    // desktop never has: the layer draws at one scale, so the item stays hidden.
    if (loaded && hasProperty && GUI::IsThreadDpiAware() && marks.offersAutoScale)
    {
        popup.AddSeparator();
        const int position = popup.AddActionItem(
            &run->Fixed(&Slot::ToggleAutoScaleEditor, "Auto Scale Plugin Window"), false, nullptr);
        popup.SetItemChecked(position, marks.autoScale);
    }
    // extraActions and extraChecked run side by side by index. A null action makes a separator but
    // still uses up its index, so the later pairs stay aligned.
    for (size_t i = 0; i < b.extraActions.size(); ++i)
    {
        const DataModel::Objects::IConstAction* action = b.extraActions[i];
        if (action == nullptr)
        {
            popup.AddSeparator();
            continue;
        }
        const int position =
            popup.AddActionItem(const_cast<DataModel::Objects::IConstAction*>(action), false, nullptr);
        // The list of check parameters may be shorter than the list of actions; actions beyond its
        // end get no mark.
        const DataModel::Objects::IConstCaptureParam* checked = i < b.extraChecked.size() ? b.extraChecked[i] : nullptr;
        if (checked != nullptr)
        {
            // Compares with the parameter's minimum rather than zero: a value of 0 is unchecked in
            // the range 0 to 1 but checked in the range -1 to 1.
            popup.SetItemChecked(position, checked->GetValue() > checked->GetInfo().GetMin());
        }
    }
    return run;
}

// Builds the menu anew for every run. The local run object lives to the end of the method, so its
// destructor unbinds the shared preset menu after tracking has ended and the lock is released.
void Slot::Execute()
{
    std::unique_ptr<CContextMenu> run = BuildContextMenu();
    if (run == nullptr || m_bound.widget == nullptr)
    {
        return;
    }
    const Core::C2DPoint point = GUI::GetCursorPosUnaware();
    // Stored before the menu opens, so that a command chosen from it can already use the point.
    SetMenuPosition(point);
    // The host lock is optional, and when there is one it is held for the whole tracking call.
    if (m_hostLock != nullptr)
    {
        m_hostLock->Lock();
    }
    run->GetPopup().TrackForOwner(*m_bound.widget, point);
    if (m_hostLock != nullptr)
    {
        m_hostLock->Unlock();
    }
}

} // namespace Orvel::Audio::PluginHost
