#pragma once

// A menu that mirrors folders on disk ("FILE_SELECT_MENU" of a skin, the
// preset menus of plug-in slots): every sub-folder becomes a sub-menu (before
// the files, empty ones included), every accepted file an item named by its
// title. Choosing an item selects the file: its path (relative to the first
// root folder holding it, '/'-separated, else the full path), its title, the
// root's index (-1 for none) and its position in the list go to the connected
// objects, each write one edit gesture. The selected file and the sub-menus
// around it are checked. The path string and the selection parameter can
// select from outside; a refresh keeps the selection when the file is still
// listed. Items the skin declares inside the menu are kept in a CFakeMenu and
// replayed before or after the folder content on each refresh.
//
// Folder links are followed, each folder once per listed folder (by device
// and inode), so that a link cycle ends. GUI thread only.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actions/FakeMenu.h"
#include "core/Command.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::Core
{
class IConstNamedAttributes;
class CVisitedFolders;
} // namespace Orvel::Core
namespace Orvel::DataModel::Objects
{
class CCaptureParam;
}

namespace Orvel::AppEngine
{

class CDirectoryMenuBuilder : public virtual Core::IDisconnect
{
public:
    // The menu is filled, not owned; it outlives the builder.
    explicit CDirectoryMenuBuilder(GUI::IMenu* menu);
    CDirectoryMenuBuilder(const CDirectoryMenuBuilder&) = delete;
    CDirectoryMenuBuilder& operator=(const CDirectoryMenuBuilder&) = delete;
    // Disconnects first, so no listener outlives the builder.
    ~CDirectoryMenuBuilder() override;

    // Reads "directories" (';' list of folders), "file_types" (';' list of
    // patterns: "*.ext" accepts that extension, compared case-sensitively;
    // "*.*" accepts every file; none given accepts every file) and
    // "root_path" (';' list). Called once, before the first refresh.
    void SetAttributes(const Core::IConstNamedAttributes& attributes);
    // The text that identifies a configuration: builders with equal keys list
    // the same files ("directories=[...]-filetypes=[...]-root_path=[...]").
    static void MakeKey(std::string& key, const Core::IConstNamedAttributes& attributes);

    // Lists the folders again and rebuilds the menu; keeps the selected file
    // selected (writing its new position only when it moved).
    void Refresh();
    // Selects file `index`; any other value selects nothing and clears the check marks.
    void Select(int index);

    // The builder follows the path string and the selection parameter; the
    // path string is read at once. Null disconnects. Not owned.
    void SetFilePathString(DataModel::Objects::ICaptureString* string);
    void SetSelectionParam(DataModel::Objects::CCaptureParam* param);
    void SetFileNameString(DataModel::Objects::ICaptureString* string) { m_fileNameString = string; }
    void SetRootPathIndexParam(DataModel::Objects::ICaptureParam* param) { m_rootIndexParam = param; }
    void Disconnect() override;

    int GetFileCount() const { return static_cast<int>(m_files.size()); }
    int GetCurrentIndex() const { return m_currentIndex; }
    GUI::IMenu& GetExtraItems() { return m_extraItems; }

    GUI::IMenu* menu;
    bool checkMarks = true;
    bool subItemsFirst = false;

private:
    using SParentChain = std::vector<std::pair<GUI::IMenu*, int>>;
    struct SFileRecord
    {
        std::string path;
        std::string name;
        int itemPosition = -1;
        GUI::IMenu* menu = nullptr;
        int rootIndex = -1;
        SParentChain parents;
    };

    void FillMenu(const std::string& folder, GUI::IMenu& target, SParentChain& parents,
                  Core::CVisitedFolders& visited);
    bool AcceptsFile(const std::string& path) const;
    int FindFile(const std::string& path, int rootIndex) const;
    int ReadRootIndex() const;
    void UpdateCheckMarks(int index);
    void SetItemCheckMarks(const SFileRecord& record, bool on);
    void OnSelectionParamChanged();
    void OnFilePathChanged();

    std::vector<std::string> m_folders;
    std::set<std::string> m_fileTypes; // with the dot; empty: every file
    std::vector<std::string> m_roots;
    CFakeMenu m_extraItems;
    Core::TCommand<CDirectoryMenuBuilder> m_selectionListener{
        this, &CDirectoryMenuBuilder::OnSelectionParamChanged};
    Core::TCommand<CDirectoryMenuBuilder> m_pathListener{this, &CDirectoryMenuBuilder::OnFilePathChanged};
    std::vector<SFileRecord> m_files;
    DataModel::Objects::ICaptureString* m_filePathString = nullptr;
    DataModel::Objects::ICaptureString* m_fileNameString = nullptr;
    DataModel::Objects::CCaptureParam* m_selectionParam = nullptr;
    DataModel::Objects::ICaptureParam* m_rootIndexParam = nullptr;
    int m_currentIndex = -1;
};

} // namespace Orvel::AppEngine
