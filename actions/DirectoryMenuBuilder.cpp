/*
 * Turns folder trees into nested menus and keeps one file selected in step with the connected
 * model objects. Refresh empties the menu, lets FillMenu walk each folder and collect the files in
 * the flat list m_files, then looks the old path up again. A chosen item, the path string and the
 * selection parameter all lead to Select, which writes the objects and moves the check marks. The
 * index into m_files ties it together: menu items carry it in their commands, so list and menu
 * must be rebuilt together.
 */
#include "actions/DirectoryMenuBuilder.h"

#include <cmath>
#include <memory>

#include "core/CharString.h"
#include "core/DirectoryWalker.h"
#include "core/EventProvider.h"
#include "core/FolderList.h"
#include "core/NamedAttributes.h"
#include "core/Paths.h"
#include "core/VisitedFolders.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "gui/win32/Menus.h"

namespace Orvel::AppEngine
{

namespace
{

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::ICaptureString;

using SelectFileCommand = Core::TArgCommand<CDirectoryMenuBuilder, int>;

// The fields of a ';' list: none for an absent or empty text; two adjacent
// separators give an empty field.
std::vector<std::string> SplitMenuAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    std::vector<std::string> fields;
    const char* value = attributes.GetValue(name);
    if (value == nullptr || *value == '\0')
        return fields;
    const std::string text(value);
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find(';', start);
        // "a;;b" gives "a", "" and "b"; a ';' at the end adds one last empty field.
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// Brings list fields, paths found on disk and values of the path string into one form, so that
// they can be compared as plain text.
std::string NormalizedMenuPath(const std::string& path)
{
    Core::CCharString text(path.c_str());
    Core::NormalizePath(text);
    return text.GetString();
}

// "*.ext" reads as ".ext" (every "*." becomes ".").
std::string MenuFileTypeOf(const std::string& pattern)
{
    std::string type;
    for (std::size_t at = 0; at < pattern.size(); ++at)
    {
        // At the last character only one is left to compare, so a final '*' is kept: "*.*" becomes
        // ".*", the form that the callers test for as the wildcard.
        if (pattern.compare(at, 2, "*.") == 0)
        {
            type += '.';
            ++at;
        }
        else
        {
            type += pattern[at];
        }
    }
    return type;
}

// Takes ownership of the array and frees it with delete[] once the text is copied; null reads as
// an empty text.
std::string TakeMenuText(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

// Skips a null object, so every connected object of the builder is optional.
template <class Object, class Value>
void WriteMenuValueInGesture(Object* object, Value value)
{
    if (object == nullptr)
        return;
    object->Capture();
    object->SetValue(value);
    object->Release();
}

} // namespace

CDirectoryMenuBuilder::CDirectoryMenuBuilder(GUI::IMenu* menuToFill) : menu(menuToFill) {}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder()
{
    Disconnect();
}

void CDirectoryMenuBuilder::SetAttributes(const Core::IConstNamedAttributes& attributes)
{
    for (const std::string& field : SplitMenuAttribute(attributes, "directories"))
        m_folders.push_back(NormalizedMenuPath(field));
    for (const std::string& field : SplitMenuAttribute(attributes, "file_types"))
    {
        const std::string type = MenuFileTypeOf(field);
        if (type == ".*")
        {
            // One wildcard outweighs the whole list, including types read before it: the set is
            // left empty, which AcceptsFile takes as every file.
            m_fileTypes.clear();
            break;
        }
        m_fileTypes.insert(type);
    }
    Core::SplitFolderList(m_roots, attributes.GetValue("root_path"), ';');
}

void CDirectoryMenuBuilder::MakeKey(std::string& key, const Core::IConstNamedAttributes& attributes)
{
    key = "directories=[";
    for (const std::string& field : SplitMenuAttribute(attributes, "directories"))
        key += NormalizedMenuPath(field);
    key += "]-filetypes=[";
    std::string types;
    for (const std::string& field : SplitMenuAttribute(attributes, "file_types"))
    {
        const std::string type = MenuFileTypeOf(field);
        if (type == ".*")
        {
            // Follows SetAttributes: "*.ext;*.*" accepts every file just as an absent list does,
            // so both leave this part of the key empty.
            types.clear();
            break;
        }
        types += type;
    }
    key += types + "]-root_path=[";
    for (const std::string& field : SplitMenuAttribute(attributes, "root_path"))
        key += NormalizedMenuPath(field);
    key += "]";
}

// Remembers the selected file by path, because its index may belong to another file after the
// folders are read again.
void CDirectoryMenuBuilder::Refresh()
{
    std::string selected;
    if (m_currentIndex >= 0 && m_currentIndex < GetFileCount())
        selected = m_files[static_cast<std::size_t>(m_currentIndex)].path;
    else
        m_currentIndex = -1;
    // A connected path string outweighs the old record, so a path that was not listed before is
    // selected once its file appears.
    if (m_filePathString != nullptr)
    {
        const char* value = m_filePathString->GetValue();
        selected = NormalizedMenuPath(value != nullptr ? value : "");
    }

    if (menu != nullptr)
        menu->RemoveAllItems(false);
    // The extra items still point at positions in the menu that was just emptied. Unless these are
    // dropped, checking or enabling one before its next replay could change another item.
    m_extraItems.ForgetTargets();
    m_files.clear();
    if (subItemsFirst)
        m_extraItems.ReplayInto(menu);

    if (menu != nullptr)
    {
        for (const std::string& folder : m_folders)
        {
            // Each listed folder is walked on its own: listing one folder twice
            // shows it twice, while a link back up a tree ends there.
            Core::CVisitedFolders visited;
            if (folder.empty() || !visited.Enter(folder))
                continue;
            SParentChain parents;
            parents.reserve(10);
            FillMenu(folder, *menu, parents, visited);
        }
    }

    // Comes before the selection below, so that the index written there lies in the new range:
    // with five files the maximum is 4.
    if (m_selectionParam != nullptr)
        m_selectionParam->GetWritableInfo().SetMax(GetFileCount() - 1);

    const int found = FindFile(selected, ReadRootIndex());
    const int previous = m_currentIndex;
    // The new items carry no check marks yet. With the old index kept, UpdateCheckMarks would
    // return early for an unmoved file, or uncheck whatever file now stands at that index.
    m_currentIndex = -1;
    // A file that kept its place needs only its check marks. If a new file sorts in before it, 2
    // becomes 3 and Select writes the new position to the connected objects.
    if (found == previous)
        UpdateCheckMarks(found);
    else
        Select(found);

    if (!subItemsFirst)
        m_extraItems.ReplayInto(menu);
}

void CDirectoryMenuBuilder::FillMenu(const std::string& folder, GUI::IMenu& target, SParentChain& parents,
                                     Core::CVisitedFolders& visited)
{
    // Read once and kept, so that one pass can add the sub-menus and a second one the files below
    // them.
    std::vector<std::pair<std::string, bool>> entries;
    System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kSortByTitle);
    for (walker.First(); !walker.IsEnd(); walker.Next())
    {
        const std::string name = walker.GetCurrentPath();
        if (name != "." && name != "..")
            entries.emplace_back(name, walker.IsCurrentFolder());
    }

    for (const auto& [name, isFolder] : entries)
    {
        if (!isFolder)
            continue;
        Core::CCharString path(folder.c_str());
        Core::AppendPathComponent(path, name.c_str());
        // Asked before the sub-menu is created, so a folder that was already listed leaves no
        // empty entry behind.
        if (!visited.Enter(path.GetString()))
            continue; // reached before through a link: listed there
        auto* subMenu = new GUI::CMenu(name.c_str());
        parents.emplace_back(&target, -1);
        // The chain must hold this position before the recursion, because each file found below
        // copies it. A file in A/B gets two entries: the outer menu with A's position, then A's
        // menu with B's position.
        parents.back().second = target.AddSubMenu(subMenu, true);
        FillMenu(path.GetString(), *subMenu, parents, visited);
        parents.pop_back();
    }

    for (const auto& [name, isFolder] : entries)
    {
        if (isFolder)
            continue;
        Core::CCharString joined(folder.c_str());
        Core::AppendPathComponent(joined, name.c_str());
        std::string path = NormalizedMenuPath(joined.GetString());
        if (!AcceptsFile(path))
            continue;
        SFileRecord record;
        record.name = TakeMenuText(Core::GetPathFileTitle(path.c_str()));
        // A file with an empty title has nothing to show as an item; it is left out and takes no
        // index.
        if (record.name.empty())
            continue;
        record.rootIndex = Core::FindContainingFolderIndex(m_roots, path);
        record.path = path;
        // The place the record gets when it is pushed below. The item's command carries this
        // number, so nothing may be skipped from here on and m_files must not be reordered later.
        const int index = GetFileCount();
        auto* action = new DataModel::Objects::CAction(
            new Core::TArgCommandWrapper<SelectFileCommand>(
                SelectFileCommand(this, &CDirectoryMenuBuilder::Select), index, 0),
            true);
        action->GetWritableActionInfo().SetName(record.name.c_str());
        record.itemPosition = target.AddActionItem(action, true, nullptr);
        record.menu = &target;
        record.parents = parents;
        m_files.push_back(std::move(record));
    }
}

bool CDirectoryMenuBuilder::AcceptsFile(const std::string& path) const
{
    if (m_fileTypes.empty())
        return true;
    return m_fileTypes.count(TakeMenuText(Core::GetPathExtension(path.c_str()))) != 0;
}

// Prefers the entry under the given root folder and falls back to any root. The second call passes
// -1 and so cannot recurse again; among several matches the first one wins.
int CDirectoryMenuBuilder::FindFile(const std::string& path, int rootIndex) const
{
    for (int index = 0; index < GetFileCount(); ++index)
    {
        const SFileRecord& record = m_files[static_cast<std::size_t>(index)];
        if (record.path == path && (rootIndex == -1 || record.rootIndex == rootIndex))
            return index;
    }
    return rootIndex != -1 ? FindFile(path, -1) : -1;
}

int CDirectoryMenuBuilder::ReadRootIndex() const
{
    return m_rootIndexParam != nullptr ? Core::FolderIndexFromValue(m_rootIndexParam->GetValue()) : -1;
}

void CDirectoryMenuBuilder::Select(int index)
{
    if (index >= 0 && index < GetFileCount())
    {
        // Copied: a write may re-enter the builder (its own path listener).
        const SFileRecord record = m_files[static_cast<std::size_t>(index)];
        // The root index goes before the path: the path write can reach OnFilePathChanged, which
        // reads the root index to choose between equal paths.
        WriteMenuValueInGesture(m_rootIndexParam, static_cast<double>(record.rootIndex));
        WriteMenuValueInGesture(m_filePathString, record.path.c_str());
        WriteMenuValueInGesture(m_fileNameString, record.name.c_str());
        if (CCaptureParam* selection = m_selectionParam)
        {
            m_selectionParam = nullptr; // its listener must not take this write for an outside selection
            WriteMenuValueInGesture(selection, static_cast<double>(index));
            m_selectionParam = selection;
        }
    }
    // Also reached with an index outside the list: nothing is written then and only the check
    // marks are cleared.
    UpdateCheckMarks(index);
}

void CDirectoryMenuBuilder::UpdateCheckMarks(int index)
{
    if (!checkMarks || index == m_currentIndex)
        return;
    // The old marks go off before the new ones go on. Two files can share the sub-menus around
    // them, and the reverse order would leave the shared ones unchecked.
    if (m_currentIndex >= 0 && m_currentIndex < GetFileCount())
        SetItemCheckMarks(m_files[static_cast<std::size_t>(m_currentIndex)], false);
    if (index >= 0 && index < GetFileCount())
        SetItemCheckMarks(m_files[static_cast<std::size_t>(index)], true);
    m_currentIndex = index;
}

void CDirectoryMenuBuilder::SetItemCheckMarks(const SFileRecord& record, bool on)
{
    if (record.menu == nullptr || record.itemPosition < 0)
        return;
    record.menu->SetItemChecked(record.itemPosition, on);
    // Every sub-menu on the way to the file is marked too, so the selection can be followed from
    // the outermost menu.
    for (const auto& [parent, position] : record.parents)
        if (parent != nullptr && position >= 0)
            parent->SetItemChecked(position, on);
}

void CDirectoryMenuBuilder::SetFilePathString(ICaptureString* string)
{
    if (m_filePathString != nullptr)
        m_filePathString->GetValueChangedEvent().Disconnect(&m_pathListener);
    m_filePathString = string;
    if (m_filePathString != nullptr)
    {
        // The current path is taken over before the listener is connected, so what Select writes
        // to the string here does not come back as a change.
        OnFilePathChanged();
        m_filePathString->GetValueChangedEvent().Connect(&m_pathListener);
    }
}

void CDirectoryMenuBuilder::SetSelectionParam(CCaptureParam* param)
{
    if (m_selectionParam != nullptr)
        m_selectionParam->GetValueChangedEvent().Disconnect(&m_selectionListener);
    m_selectionParam = param;
    // Unlike the path string, the parameter is not read on connection; it selects only from its
    // next change on.
    if (m_selectionParam != nullptr)
        m_selectionParam->GetValueChangedEvent().Connect(&m_selectionListener);
}

// Uses the setters for the two objects that carry listeners; the other two only need their
// pointers dropped. The setters accept null, so a second call, as from the destructor, does no
// harm.
void CDirectoryMenuBuilder::Disconnect()
{
    SetFilePathString(nullptr);
    m_fileNameString = nullptr;
    SetSelectionParam(nullptr);
    m_rootIndexParam = nullptr;
}

void CDirectoryMenuBuilder::OnFilePathChanged()
{
    if (m_filePathString == nullptr)
        return;
    const char* value = m_filePathString->GetValue();
    const std::string path = NormalizedMenuPath(value != nullptr ? value : "");
    // A path that is already selected changes nothing. One that is not listed gives -1, which
    // clears the check marks and leaves the string as it is.
    if (m_currentIndex < 0 || m_currentIndex >= GetFileCount() ||
        m_files[static_cast<std::size_t>(m_currentIndex)].path != path)
        Select(FindFile(path, ReadRootIndex()));
}

void CDirectoryMenuBuilder::OnSelectionParamChanged()
{
    if (m_selectionParam == nullptr)
        return;
    // Fractions are cut: 2.9 selects file 2, and -0.5 becomes negative zero, which passes the test
    // below and selects file 0. NaN would pass both range comparisons, so the finite test must
    // keep it from the cast to int.
    const double value = std::trunc(m_selectionParam->GetValue());
    if (!std::isfinite(value) || value < 0 || value >= GetFileCount())
        return;
    Select(static_cast<int>(value));
    // Listeners of the menu hear of this selection as they would of a chosen item, provided the
    // event can be notified from outside.
    if (menu != nullptr)
        if (auto* notify = dynamic_cast<Core::INotify*>(&menu->GetItemChosenEvent()))
            notify->Notify();
}

} // namespace Orvel::AppEngine
