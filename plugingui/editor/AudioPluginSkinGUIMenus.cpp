// The editor's menus: the presets menu (folders as sub-menus, MIDI bank and
// program numbers, the program-change and navigation sub-menus, the preset
// commands), the main menu with the skins of the current preset, and the
// skin commands behind it. Menus are built at each opening on the GUI thread.

#include "plugingui/editor/AudioPluginSkinGUI.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/files/DirectoryWalker.h"
#include "core/system/Process.h"
#include "gui/win32/windows/Menus.h"
#include "platform/winui/api/winui.h"
#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/midi/MIDIController.h"
#include "plugin/settings/AudioPluginDefaultSettings.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "datamodel/description/FilterProductInfo.h"
#include "plugin/interfaces/PresetsManager.h"

namespace Orvel::Audio::Plugin
{

namespace
{

using CPresetEntryCommand = Core::TArgCommand<CAudioPluginSkinGUI, IPreset*>;
using CSkinEntryCommand = Core::TArgCommand<CAudioPluginSkinGUI, const char*>;
using CChannelEntryCommand = Core::TArgCommand<CAudioPluginSkinGUI, int>;

// An entry that runs `command` (owned) and shows `text`.
int AddMenuCommandEntry(GUI::IMenu& menu, const std::string& text, Core::ICommand* command)
{
    // Both true flags pass ownership on: the action owns the command and the menu owns the action,
    // so callers can pass a fresh object and forget it. The returned position is what
    // SetItemChecked and EnableItem expect.
    auto* action = new DataModel::Objects::CAction(command, true);
    action->GetWritableActionInfo().SetName(text.c_str());
    return menu.AddActionItem(action, true, nullptr);
}

// An entry that runs a member of the GUI.
int AddMenuMemberEntry(GUI::IMenu& menu, const char* text, CAudioPluginSkinGUI* gui,
                       void (CAudioPluginSkinGUI::*member)())
{
    return AddMenuCommandEntry(menu, text, new Core::TCommand<CAudioPluginSkinGUI>(gui, member));
}

// Runs the reveal of a file in the file browser.
class CRevealPresetCommand : public Core::ICommand
{
public:
    // The path is copied because BuildPresetsMenu passes a local string that is gone by the time
    // the user picks the entry.
    explicit CRevealPresetCommand(std::string path) : m_path(std::move(path)) {}
    void Execute() override { System::RevealInExplorer(m_path.c_str()); }

private:
    std::string m_path;
};

// Flips a boolean value.
class CToggleValueCommand : public Core::ICommand
{
public:
    // Holds a reference, not a copy, so the value must outlive the menu that owns this command.
    explicit CToggleValueCommand(Core::TIValue<bool>& value) : m_value(value) {}
    // Reads the value when the entry is run, not when the menu is built, so a change made in
    // between is still flipped correctly.
    void Execute() override { m_value.SetValue(!m_value.GetValue()); }

private:
    Core::TIValue<bool>& m_value;
};

// Turns a directory entry into a menu label: the text from the last dot on is dropped and a
// lower-case ASCII first letter is raised, so "blue.xml" gives "Blue" and "my.dark.xml" gives
// "My.dark". Other first characters stay as they are.
std::string SkinDisplayName(const std::string& entry)
{
    const std::size_t dot = entry.rfind('.');
    std::string name = dot == std::string::npos ? entry : entry.substr(0, dot);
    // An entry whose only dot comes first, such as ".xml", leaves an empty name, so the length is
    // tested before the first character is read.
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

} // namespace

// Skin folders ----------------------------------------------------------------------------------------

int ListSkinFolder(const std::string& folder, CSkinFolder& target, bool exploreSubFolders)
{
    // Counts the skins found here and in explored sub-folders. BuildMainMenu adds up these totals
    // to decide whether there is anything to append.
    int total = 0;
    System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kSortByTitle);
    for (walker.Rewind(); !walker.IsEnd(); walker.Next())
    {
        const std::string entry = walker.GetCurrentPath();
        // Adds a slash only when one is needed: "skins" and "skins/" both give "skins/blue.xml",
        // and an empty folder leaves the entry relative instead of rooting it at "/".
        const std::string path =
            folder.empty() || folder.back() == '/' ? folder + entry : folder + "/" + entry;
        const std::string name = SkinDisplayName(entry);
        if (walker.IsCurrentFolder())
        {
            // The entries "." and ".." must be skipped, since they would list this folder again or
            // its parent.
            if (!exploreSubFolders || entry == "." || entry == "..")
                continue;
            CSkinFolder sub(name.c_str());
            // Passing false stops the recursion after one level, so folders inside a sub-folder
            // are ignored.
            const int count = ListSkinFolder(path, sub, false);
            // A sub-menu is worth opening only for a real choice. A folder with two or more skins
            // becomes a sub-folder, one with a single skin becomes a plain item carrying the
            // folder's name and that skin's path, and an empty one leaves no trace.
            if (count >= 2)
                target.AddFolder(sub.GetName()) = sub;
            else if (count == 1)
                target.AddItem({name, sub.GetItems().GetAt(0).path});
            total += count;
            continue;
        }
        const std::size_t dot = entry.rfind('.');
        // The comparison is exact and looks at the last extension: "blue.xml" is listed, while
        // "blue.XML" and "blue.xml.bak" are not.
        if (dot != std::string::npos && entry.compare(dot, std::string::npos, ".xml") == 0)
        {
            target.AddItem({name, path});
            ++total;
        }
    }
    return total;
}

// Mirrors the tree into the menu, sub-folders before items, and returns the number of skins at all
// depths. The caller uses a zero result to leave out the separator after an empty tree.
int CAudioPluginSkinGUI::AppendSkinFolderTree(GUI::IMenu& menu, const CSkinFolder& folder)
{
    int count = 0;
    const auto& folders = folder.GetFolderCollection().GetVector();
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        // The sub-menu belongs to the parent menu once added; the raw pointer is then used only to
        // fill it.
        auto* sub = new GUI::CMenu(folders[i].GetName());
        menu.AddSubMenu(sub, true);
        count += AppendSkinFolderTree(*sub, folders[i]);
    }
    const auto& items = folder.GetItemCollection().GetVector();
    for (int i = 0; i < items.GetCount(); ++i)
    {
        // The path text belongs to the tree, which outlives the shown menu.
        AddMenuCommandEntry(menu, items[i].name,
                            new Core::TArgCommandWrapper<CSkinEntryCommand>(
                                CSkinEntryCommand(this, &CAudioPluginSkinGUI::LoadSkinForPresetEntry),
                                items[i].path.c_str(), 0));
        ++count;
    }
    return count;
}

// Presets menu ----------------------------------------------------------------------------------------------

int CAudioPluginSkinGUI::AppendPresetFolder(GUI::IMenu& menu, const Core::IFolder<int>& folder,
                                            const Core::IConstVector<IPreset>& presets, int bank, int program,
                                            int firstIndex, int currentIndex)
{
    std::string title = folder.GetName() != nullptr ? folder.GetName() : "";
    // A bank of -1 means that MIDI numbers are hidden. Otherwise the number is padded to three
    // digits, so bank 1 gives "001 - " before the folder name.
    if (bank != -1)
    {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%.3d - ", bank);
        title = prefix + title;
    }
    auto* sub = new GUI::CMenu(title.c_str());
    const int position = menu.AddSubMenu(sub, true);
    int count = 0;
    if (folder.GetFolders().GetCount() > 0 || folder.GetItems().GetCount() > 0)
        count = AppendPresetFolderContent(*sub, folder, presets, bank, program, firstIndex, currentIndex, false);
    else
        sub->EnableItem(sub->AddTextItem("(None)", nullptr), false);
    // Checks the folder that holds the current preset, so it can be found without opening each
    // sub-menu. With firstIndex 10 and count 5 the folder covers 10 to 14, and a current index of
    // 12 checks it. This relies on presets being numbered in the order they are appended; an empty
    // folder covers nothing.
    if (firstIndex <= currentIndex && currentIndex < firstIndex + count)
        menu.SetItemChecked(position, true);
    return count;
}

// Appends the sub-folders, then the folder's own presets, and calls AppendPresetFolder for each
// sub-folder, which calls back here for its content. The running program and firstIndex move on by
// what each sub-folder added. With banks set, each direct sub-folder gets its own bank; the nested
// calls pass false, so deeper folders share their parent's bank and continue its program numbers.
int CAudioPluginSkinGUI::AppendPresetFolderContent(GUI::IMenu& menu, const Core::IFolder<int>& folder,
                                                   const Core::IConstVector<IPreset>& presets, int bank,
                                                   int program, int firstIndex, int currentIndex, bool banks)
{
    int count = 0;
    const Core::IVector<Core::IFolder<int>>& folders = folder.GetFolders();
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        const int n = AppendPresetFolder(menu, folders.GetAt(i), presets, bank, program, firstIndex, currentIndex);
        program += n;
        firstIndex += n;
        if (banks && bank != -1)
        {
            // With a start at bank 1 and two folders, these take banks 1 and 2, and presets
            // outside any folder then begin at bank 3, program 0.
            ++bank;
            program = 0;
        }
        else
            count += n;
    }
    const Core::IVector<int>& items = folder.GetItems();
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const int index = items.GetAt(i);
        // A folder item is an index into the preset list. One outside the list is skipped and uses
        // up no program number.
        if (index < 0 || index >= presets.GetCount())
            continue;
        // The list gives const access, but the command bound to ApplyPreset takes a non-const
        // pointer. The entry keeps this pointer, so the preset must stay alive while the menu is
        // shown.
        IPreset* preset = const_cast<IPreset*>(&presets.GetAt(index));
        std::string text = preset->GetName() != nullptr ? preset->GetName() : "";
        // MIDI programs run from 0 to 127. The sixth preset of bank 1 reads "001/005 - " before
        // its name, while presets from the 129th on stay selectable but show no number.
        if (bank != -1 && program < 128)
        {
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "%.3d/%.3d - ", bank, program);
            text = prefix + text;
        }
        const int position = AddMenuCommandEntry(
            menu, text,
            new Core::TArgCommandWrapper<CPresetEntryCommand>(
                CPresetEntryCommand(this, &CAudioPluginSkinGUI::ApplyPreset), preset, 0));
        if (index == currentIndex)
            menu.SetItemChecked(position, true);
        ++program;
        ++count;
    }
    return count;
}

// The channel value also serves as the on/off switch: -1 disables program changes, 0 listens to
// all channels and 1 to 16 pick one. The entry matching the value at build time is checked.
void CAudioPluginSkinGUI::AppendProgramChangeMenu(GUI::IMenu& menu, Core::TIValue<int>& channelValue)
{
    const int channel = channelValue.GetValue();
    auto* sub = new GUI::CMenu("MIDI Program Change");
    menu.AddSubMenu(sub, true);
    for (int n = -1; n <= 16; ++n)
    {
        std::string text = n == -1 ? "Disabled" : n == 0 ? "All Channels" : "Channel " + std::to_string(n);
        const int position = AddMenuCommandEntry(
            *sub, text,
            new Core::TArgCommandWrapper<CChannelEntryCommand>(
                CChannelEntryCommand(this, &CAudioPluginSkinGUI::SetProgramChangeChannel), n, 0));
        if (n == channel)
            sub->SetItemChecked(position, true);
    }
    if (IMIDIController* controller = m_connections.GetMIDIController())
    {
        sub->AddSeparator();
        const int bankSelect =
            AddMenuMemberEntry(*sub, "Send Bank Select Events", this, &CAudioPluginSkinGUI::ToggleSendBankSelect);
        const int programChange = AddMenuMemberEntry(*sub, "Send Program Change Events", this,
                                                     &CAudioPluginSkinGUI::ToggleSendProgramChange);
        // With program changes disabled, both entries are greyed and shown unchecked, whatever the
        // controller has stored. The stored settings are not touched, so the checks return once a
        // channel is chosen.
        sub->SetItemChecked(bankSelect, controller->IsMIDIOutForBankSelectEnabled() && channel >= 0);
        sub->SetItemChecked(programChange, controller->IsMIDIOutForProgramChangeEnabled() && channel >= 0);
        sub->EnableItem(bankSelect, channel >= 0);
        sub->EnableItem(programChange, channel >= 0);
    }
}

void CAudioPluginSkinGUI::BuildPresetsMenu(GUI::IMenu& menu)
{
    IPresetsManager* manager = m_connections.GetPresetsManager();
    if (manager == nullptr)
        return;
    // Either pointer may be null, in which case the matching part of the menu is left out.
    Core::TIValue<bool>* cycleInBank = m_connections.GetCyclePresetsInBank();
    Core::TIValue<int>* channelValue = m_connections.GetProgramChangeChannel();
    const bool programChange = channelValue != nullptr && channelValue->GetValue() >= 0;

    // Refreshing comes before the lists, folders and current index are read, so that all of them
    // describe the same set of presets.
    manager->RefreshPresets();
    const Core::IConstVector<IPreset>& factory = manager->GetFactoryPresets();
    const Core::IConstVector<IPreset>& user = manager->GetUserPresets();
    if (factory.GetCount() == 0 && user.GetCount() == 0)
        menu.EnableItem(menu.AddTextItem("(None)", nullptr), false);
    // The manager numbers factory and user presets as one sequence, factory first, while each
    // folder tree uses indexes into its own list.
    int current = manager->GetCurrentPresetIndex();
    if (factory.GetCount() > 0)
    {
        const int bank = programChange ? 0 : -1;
        // A non-zero mode puts the factory presets straight into this menu; zero gathers them in
        // one sub-menu named after the factory folder. Either way they all share bank 0.
        if (m_connections.GetOptions().defaultPresetMode != 0)
            AppendPresetFolderContent(menu, manager->GetFactoryPresetsFolder(), factory, bank, 0, 0, current, false);
        else
            AppendPresetFolder(menu, manager->GetFactoryPresetsFolder(), factory, bank, 0, 0, current);
        // Converts the index for the user list: with 40 factory presets, 42 becomes 2. A current
        // factory preset gives a negative number, which matches no user entry.
        current -= factory.GetCount();
    }
    // User banks start at 1 even when there are no factory presets, as bank 0 is kept for those.
    // The final true gives each top-level user folder a bank of its own.
    AppendPresetFolderContent(menu, manager->GetUserPresetsFolder(), user, programChange ? 1 : -1, 0, 0, current,
                              true);
    menu.AddSeparator();

    bool subMenus = false;
    if (channelValue != nullptr)
    {
        AppendProgramChangeMenu(menu, *channelValue);
        subMenus = true;
    }
    if (cycleInBank != nullptr || m_triggerSetupActions[0] != nullptr || m_triggerSetupActions[1] != nullptr)
    {
        auto* navigation = new GUI::CMenu("Next/Previous Navigation");
        menu.AddSubMenu(navigation, true);
        if (cycleInBank != nullptr)
        {
            const int position = AddMenuCommandEntry(*navigation, "Next/Prev Preset Cycle In Current Bank",
                                                     new CToggleValueCommand(*cycleInBank));
            navigation->SetItemChecked(position, cycleInBank->GetValue());
            navigation->AddSeparator();
        }
        IMIDIController* controller = m_connections.GetMIDIController();
        for (int i = 0; i < 4; ++i)
        {
            if (m_triggerSetupActions[i] == nullptr)
                continue;
            // These actions are members of the GUI, so false keeps the menu from owning and
            // deleting them.
            const int position = navigation->AddActionItem(m_triggerSetupActions[i].get(), false, nullptr);
            if (controller != nullptr)
            {
                // The order must match m_triggerSetupActions, because the same index selects both:
                // next preset, previous preset, next bank, previous bank. The check mark shows
                // that a MIDI trigger is enabled for that action.
                const IMIDIActionTriggerSetting* triggers[4] = {
                    &controller->GetNextPresetTrigger(), &controller->GetPrevPresetTrigger(),
                    &controller->GetNextBankTrigger(), &controller->GetPrevBankTrigger()};
                navigation->SetItemChecked(position, triggers[i]->IsMIDIEnabled());
            }
        }
        subMenus = true;
    }
    // The separator above already closes the preset list, so a second one is added only when a
    // sub-menu stands between them.
    if (subMenus)
        menu.AddSeparator();

    // Without a serializable object there is no state to load, save or copy, so the menu ends
    // before the preset commands.
    if (m_connections.GetSerializable() == nullptr)
        return;
    // An empty path means there is no file to reveal, and the entry is left out.
    const std::string presetPath = GetPresetAbsolutePath();
    if (!presetPath.empty())
        AddMenuCommandEntry(menu, "Show in File Manager", new CRevealPresetCommand(presetPath));
    // The clipboard is looked at now, from the layer's own store or the
    // targets it already knows, so that building the menu never waits.
    m_pastePresetAction.SetEnabled(IsPastePresetEnabled());
    // From here on the same action objects are reused at each opening. They belong to the GUI,
    // hence the false, and keep their enabled state between menus.
    menu.AddActionItem(&m_loadPresetAction, false, nullptr);
    menu.AddActionItem(&m_revertPresetAction, false, nullptr);
    menu.AddActionItem(&m_savePresetAction, false, nullptr);
    menu.AddActionItem(&m_savePresetAsAction, false, nullptr);
    menu.AddSeparator();
    menu.AddActionItem(&m_copyPresetAction, false, nullptr);
    menu.AddActionItem(&m_pastePresetAction, false, nullptr);
    menu.AddSeparator();
    menu.AddActionItem(&m_saveAsUserDefaultAction, false, nullptr);
    menu.AddActionItem(&m_clearUserDefaultAction, false, nullptr);
}

// Main menu -------------------------------------------------------------------------------------------------------

CAudioPluginSkinGUI::CMainMenuActions::CMainMenuActions(CAudioPluginSkinGUI& gui)
    : chooseCommand(&gui, &CAudioPluginSkinGUI::ChooseSkinForPreset),
      saveAsGlobalCommand(&gui, &CAudioPluginSkinGUI::SaveAsGlobalSkin),
      useGlobalCommand(&gui, &CAudioPluginSkinGUI::UseGlobalSkin), choose(&chooseCommand),
      saveAsGlobal(&saveAsGlobalCommand), useGlobal(&useGlobalCommand)
{
    choose.GetWritableActionInfo().SetName("Load...");
    saveAsGlobal.GetWritableActionInfo().SetName("Save As Global Skin");
    useGlobal.GetWritableActionInfo().SetName("Use Global Skin");
    // Both commands make sense only while the preset has a skin of its own. When it already
    // follows the global skin they are greyed. The state is taken once, so these actions have to
    // be made anew for each opening.
    const bool own = !gui.GetUseDefaultSkin();
    useGlobal.SetEnabled(own);
    saveAsGlobal.SetEnabled(own);
}

// Needs actions that outlive the menu, since the skin entries point into them without owning them.
void CAudioPluginSkinGUI::BuildMainMenu(GUI::IMenu& menu, CMainMenuActions& actions)
{
    if (m_connections.GetPresetsManager() != nullptr)
    {
        auto* presets = new GUI::CMenu("Presets");
        menu.AddSubMenu(presets, true);
        BuildPresetsMenu(*presets);
        menu.AddSeparator();
    }
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    if (m_connections.GetOptions().skinSelection)
    {
        auto* skins = new GUI::CMenu("Preset Skin");
        menu.AddSubMenu(skins, true);
        if (paths != nullptr)
        {
            // The trees live on the menu's owner, as long as the menu is shown.
            m_menuSkinFolders[0] = CSkinFolder();
            // Clearing both trees drops the skins of the previous opening. Menu entries hold raw
            // pointers to the path texts inside, so the trees must not be changed while such a
            // menu is still in use.
            m_menuSkinFolders[1] = CSkinFolder();
            // Each tree is listed in full before any entry is made from it, so later additions
            // cannot move a text that an entry already points to. Only the user folder is searched
            // for sub-folders.
            const int factoryCount = ListSkinFolder(paths->GetFactorySkinsFolder(), m_menuSkinFolders[0], false);
            const int userCount = ListSkinFolder(paths->GetUserSkinsFolder(), m_menuSkinFolders[1], true);
            if (factoryCount + userCount > 0)
                for (const CSkinFolder& folder : m_menuSkinFolders)
                    if (AppendSkinFolderTree(*skins, folder) > 0)
                        skins->AddSeparator();
        }
        const int useGlobal = skins->AddActionItem(&actions.useGlobal, false, nullptr);
        skins->SetItemChecked(useGlobal, GetUseDefaultSkin());
        skins->AddActionItem(&actions.choose, false, nullptr);
        skins->AddSeparator();
        skins->AddActionItem(&actions.saveAsGlobal, false, nullptr);
        menu.AddSeparator();
    }
    if (m_undoAction != nullptr)
        menu.AddActionItem(m_undoAction.get(), false, nullptr);
    if (m_redoAction != nullptr)
        menu.AddActionItem(m_redoAction.get(), false, nullptr);
    menu.AddSeparator();
    menu.AddActionItem(&m_presetSettingsAction, false, nullptr);
    menu.AddActionItem(&m_globalSettingsAction, false, nullptr);
    menu.AddSeparator();
    // Passing an error code makes the file tests below return false on failure instead of
    // throwing, so an unreadable path just hides its entry.
    std::error_code error;
    if (paths != nullptr && paths->GetManualFile() != nullptr &&
        std::filesystem::is_regular_file(paths->GetManualFile(), error))
        menu.AddActionItem(&m_userManualAction, false, nullptr);
    const DataModel::Objects::IConstProductInfo* product = m_connections.GetProductInfo();
    // The update entry depends on an exact match of the manufacturer name; a missing product or
    // name leaves it out.
    if (product != nullptr && product->GetManufacturer() != nullptr &&
        std::string(product->GetManufacturer()) == "Zentrik")
    {
        menu.AddActionItem(&m_checkForUpdatesAction, false, nullptr);
        menu.AddSeparator();
    }
    if (paths != nullptr && paths->GetLegalFolder() != nullptr &&
        std::filesystem::is_directory(paths->GetLegalFolder(), error))
        menu.AddActionItem(&m_legalInformationAction, false, nullptr);
    menu.AddActionItem(&m_aboutAction, false, nullptr);
}

Core::C2DPoint CAudioPluginSkinGUI::MenuPosition() const
{
    // Starts at zero, so the menu still gets a defined position if the cursor cannot be read.
    WinUi::POINT point{};
    WinUi::GetCursorPos(&point);
    return {point.x, point.y};
}

void CAudioPluginSkinGUI::TrackMenu(GUI::CPopupMenu& menu)
{
    // Counts the menus being tracked. A command or message handled during tracking may open
    // another menu, and the count tells the inner one that an outer menu is still alive.
    ++m_menuDepth;
    menu.TrackForOwner(*static_cast<GUI::IWidget*>(m_skinWidget.get()), MenuPosition());
    --m_menuDepth;
}

void CAudioPluginSkinGUI::OpenMainMenu()
{
    {
        // Declared before the menu so that it is destroyed after it, because the menu holds
        // pointers to these actions.
        CMainMenuActions actions(*this);
        GUI::CPopupMenu menu;
        BuildMainMenu(menu, actions);
        TrackMenu(menu);
    }
    // The inner block has destroyed the menu by now, so nothing in it can still refer to a retired
    // action. If this call was nested in another menu the depth is above zero, and the clearing is
    // left to the outermost one.
    if (m_menuDepth == 0)
        m_retiredActions.clear();
}

void CAudioPluginSkinGUI::OpenPresetsMenu()
{
    {
        GUI::CPopupMenu menu;
        BuildPresetsMenu(menu);
        TrackMenu(menu);
    }
    // Same rule as in OpenMainMenu: clear after this menu is destroyed, and only when no other is
    // being tracked.
    if (m_menuDepth == 0)
        m_retiredActions.clear();
}

// Skin commands -------------------------------------------------------------------------------------------------

void CAudioPluginSkinGUI::MarkChangedSincePresetLoaded()
{
    SetModified(true);
}

// Gives the preset its own skin file; a null path is stored as empty text. The result is true only
// if the skin was loaded and a history manager saved the new state.
bool CAudioPluginSkinGUI::LoadSkinForPreset(const char* path)
{
    {
        // The lock covers just the two fields, which must change together, and is released before
        // the skin is loaded.
        Core::CLockGuard guard(m_lock);
        m_skinFile = path != nullptr ? path : "";
        m_useDefaultSkin = false;
    }
    if (!LoadSkinWithFallback(false))
        return false;
    MarkChangedSincePresetLoaded();
    if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
    {
        history->SaveState();
        return true;
    }
    return false;
}

void CAudioPluginSkinGUI::ChooseSkinForPreset()
{
    // Kept so that a cancelled or failed choice can be undone below.
    std::string previousFile;
    bool previousDefault = false;
    {
        Core::CLockGuard guard(m_lock);
        previousFile = m_skinFile;
        previousDefault = m_useDefaultSkin;
        m_useDefaultSkin = false;
    }
    bool loaded = ChooseSkinFile();
    if (!loaded)
    {
        bool reload = false;
        {
            Core::CLockGuard guard(m_lock);
            // A different name here means that the attempt replaced the file before failing, so
            // the old skin has to be put back and loaded again. If the name is unchanged, nothing
            // needs reloading.
            reload = m_skinFile != previousFile;
            if (reload)
                m_skinFile = previousFile;
        }
        loaded = reload && LoadSkinWithFallback(false);
        if (!loaded)
        {
            Core::CLockGuard guard(m_lock);
            // Nothing was loaded, so the earlier flag returns and the preset gets neither a
            // modified mark nor a history step.
            m_useDefaultSkin = previousDefault;
            return;
        }
    }
    {
        Core::CLockGuard guard(m_lock);
        m_useDefaultSkin = false;
    }
    MarkChangedSincePresetLoaded();
    RecordHistoryStep();
}

void CAudioPluginSkinGUI::SetGlobalSkinFile(const char* path)
{
    if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings())
    {
        // Setting changes the value in the settings object and Save then stores it, so the order
        // matters. Without default settings the call does nothing.
        settings->SetSkinFile(path);
        settings->Save();
    }
}

void CAudioPluginSkinGUI::UseGlobalSkin()
{
    std::string previous;
    // Fetched before the lock is taken, so that this call does not run while m_lock is held.
    std::string file = GetDefaultSkinFile();
    {
        Core::CLockGuard guard(m_lock);
        if (m_useDefaultSkin)
            return;
        m_useDefaultSkin = true;
        previous = m_skinFile;
        m_skinFile = file;
    }
    // When the global file is the one already in use, only the flag changes: there is no reload,
    // modified mark or history step.
    if (file == previous)
        return;
    LoadSkinWithFallback(false);
    MarkChangedSincePresetLoaded();
    RecordHistoryStep();
}

void CAudioPluginSkinGUI::SaveAsGlobalSkin()
{
    IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
    if (settings == nullptr)
        return;
    // The flag has to be read here, before the block below sets it to true.
    SetModified(!GetUseDefaultSkin());
    std::string file;
    {
        Core::CLockGuard guard(m_lock);
        m_useDefaultSkin = true;
        // Copied under the lock so that the settings can be compared and saved without holding it.
        file = m_skinFile;
    }
    // GetSkinFile hands back an array that the caller must free. It may stay null, which counts as
    // an empty name, and delete[] accepts null.
    char* global = nullptr;
    settings->GetSkinFile(global);
    const std::string current = global != nullptr ? global : "";
    delete[] global;
    // Saving is skipped when the global skin is already this file.
    if (current != file)
    {
        settings->SetSkinFile(file.c_str());
        settings->Save();
    }
}

// Program change --------------------------------------------------------------------------------------------------

void CAudioPluginSkinGUI::SetProgramChangeChannel(int channel)
{
    // Takes the values offered by AppendProgramChangeMenu, -1 to 16, and stores them unchecked.
    if (Core::TIValue<int>* value = m_connections.GetProgramChangeChannel())
        value->SetValue(channel);
    // Only the standalone program keeps the choice as its default.
    if (std::string(m_connections.GetFormatName()) == "App")
        if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings())
        {
            settings->SetProgramChangeChannel(channel);
            settings->Save();
        }
}

void CAudioPluginSkinGUI::ToggleSendBankSelect()
{
    // Asks for the controller again when the entry is run, since the one seen while building the
    // menu may no longer be there.
    if (IMIDIController* controller = m_connections.GetMIDIController())
        controller->SetMIDIOutForBankSelectEnabled(!controller->IsMIDIOutForBankSelectEnabled());
}

void CAudioPluginSkinGUI::ToggleSendProgramChange()
{
    if (IMIDIController* controller = m_connections.GetMIDIController())
        controller->SetMIDIOutForProgramChangeEnabled(!controller->IsMIDIOutForProgramChangeEnabled());
}

} // namespace Orvel::Audio::Plugin
