#pragma once

// "DisplayFileOpenDialog", "DisplayFileSaveDialog" and
// "DisplayFolderSelectDialog": the system's file and folder pickers bound to
// model objects of the skin.
//
// The path string holds the current path, absolute or relative to one of the
// "root_path" folders ('/'-separated; '\' reads as '/'); the dialog opens on
// it where its folder exists (the folder that "root_path_index_param_id"
// picks is tried first), else in "default_path" or that root folder, created
// when missing. A chosen path is stored relative to the first root folder
// that holds it, with that folder's index (-1 and the absolute path when none
// does); the file name string gets the chosen name without extension, the
// result parameter 1 when a file was chosen and 0 otherwise. A cancelled
// folder dialog changes nothing.

#include <string>
#include <vector>

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::GUI::Dialogs
{
class CFileDialog;
class CFileSaveDialog;
} // namespace Orvel::GUI::Dialogs

namespace Orvel::AppEngine::GUIActions
{

// The first ';' field of a file type list with every "*." removed
// ("*.preset;*.xml" gives "preset", "*" stays "*"); "" for an empty list.
std::string GetDefaultExtensionOfFileTypes(const char* fileTypes);

// The set-up shared by every file dialog of the GUI actions (paths, objects).
// The folder the dialog opens in, created when missing (a failed creation
// still opens the dialog, wherever the system puts it); nothing for "".
void SetFileDialogInitialFolder(GUI::Dialogs::CFileDialog& dialog, const std::string& folder);
// The default extension of a save dialog from its file types; a wildcard is
// no extension ("x" must not become "x.*").
void SetFileDialogDefaultExtension(GUI::Dialogs::CFileSaveDialog& dialog, const std::string& fileTypes);
// Gives the dialog its title and the file types as its one filter and runs
// it without owner: the chosen path, "" when none was chosen.
std::string RunFileDialog(GUI::Dialogs::CFileDialog& dialog, const std::string& title,
                          const std::string& fileTypes);

class CLaunchFileDialogAction : public CBaseCustomAction
{
public:
    // Settings, made once by the factory. Folders come normalised.
    void SetOpenBundles(bool open) { m_openBundles = open; }
    void SetTitle(const char* title) { m_title = title != nullptr ? title : ""; }
    void SetRootFolders(std::vector<std::string> folders) { m_rootFolders = std::move(folders); }
    void SetDefaultFolder(const char* folder) { m_defaultFolder = folder != nullptr ? folder : ""; }
    void SetFileNameStringId(const char* id) { m_fileNameStringId = id != nullptr ? id : ""; }
    void SetResultParamId(const char* id) { m_resultParamId = id != nullptr ? id : ""; }
    void SetRootIndexParamId(const char* id) { m_rootIndexParamId = id != nullptr ? id : ""; }
    const std::string& GetFileTypes() const { return m_fileTypes; }

    // True unless a named object is missing or of the wrong type.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;

protected:
    CLaunchFileDialogAction(const char* filePathStringId, const char* fileTypes);

    // Prepares the dialog from the connected objects, shows it (no owner)
    // and stores the choice.
    void ShowDialog(GUI::Dialogs::CFileDialog& dialog);

    bool m_mustExist = false;

private:
    // The root folder that the root index parameter picks, -1 for none.
    int GetPreferredRootIndex() const;
    // The initial folder and file of the dialog from the path string.
    void PrepareInitialPath(GUI::Dialogs::CFileDialog& dialog, int preferred, const std::string& defaultName);
    void StoreChoice(const char* chosen);

    bool m_openBundles = true; // kept; bundles are no folder kind of this system
    std::string m_title;
    std::vector<std::string> m_rootFolders;
    std::string m_defaultFolder;
    std::string m_fileNameStringId;
    std::string m_resultParamId;
    std::string m_rootIndexParamId;
    DataModel::Objects::ICaptureString* m_filePathString = nullptr;
    DataModel::Objects::ICaptureString* m_fileNameString = nullptr;
    DataModel::Objects::ICaptureParam* m_resultParam = nullptr;
    DataModel::Objects::ICaptureParam* m_rootIndexParam = nullptr;
    std::string m_filePathStringId;
    std::string m_fileTypes;
};

class CLaunchFileOpenDialogAction : public CLaunchFileDialogAction
{
public:
    CLaunchFileOpenDialogAction(const char* filePathStringId, const char* fileTypes)
        : CLaunchFileDialogAction(filePathStringId, fileTypes)
    {
    }
    // Only existing files can be chosen.
    void Execute() override;
};

class CLaunchFileSaveDialogAction : public CLaunchFileDialogAction
{
public:
    CLaunchFileSaveDialogAction(const char* filePathStringId, const char* fileTypes)
        : CLaunchFileDialogAction(filePathStringId, fileTypes)
    {
    }
    // Also derives the default extension from the file types.
    bool Connect(IAppModelConnect& model) override;
    // Proposes the default extension; asks before replacing a file.
    void Execute() override;
    const std::string& GetDefaultExtension() const { return m_defaultExtension; }

private:
    std::string m_defaultExtension;
};

class CLaunchFolderSelectDialogAction : public CBaseCustomAction
{
public:
    CLaunchFolderSelectDialogAction(const char* filePathStringId, std::vector<std::string> rootFolders);

    // True when no string is named or it was found.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override { m_filePathString = nullptr; }
    void Execute() override;

private:
    std::vector<std::string> m_rootFolders;
    DataModel::Objects::ICaptureString* m_filePathString = nullptr;
    std::string m_filePathStringId;
};

// Reads the attributes shared by the open and save kinds ("file_types"
// defaults to "*"); never answers null.
class CLaunchFileDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;

protected:
    // A new open or save action with those two texts.
    virtual CLaunchFileDialogAction* CreateDialogAction(const Core::IConstNamedAttributes& attributes,
                                                        const char* filePathStringId,
                                                        const char* fileTypes) = 0;
};

class CLaunchFileOpenDialogActionFactory : public CLaunchFileDialogActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchFileOpenDialogActionFactory(); }

protected:
    CLaunchFileDialogAction* CreateDialogAction(const Core::IConstNamedAttributes& attributes,
                                                const char* filePathStringId, const char* fileTypes) override;
};

class CLaunchFileSaveDialogActionFactory : public CLaunchFileDialogActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchFileSaveDialogActionFactory(); }

protected:
    CLaunchFileDialogAction* CreateDialogAction(const Core::IConstNamedAttributes& attributes,
                                                const char* filePathStringId, const char* fileTypes) override;
};

class CLaunchFolderSelectDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchFolderSelectDialogActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine::GUIActions
