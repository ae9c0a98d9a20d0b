#pragma once

// "OpenUrl": hands a web address, a document or a folder ("url", or the value
// of the string "url_string_id") to the desktop's opener, or to the program
// "application" ("application_string_id") with the target as its only
// argument; "explorer.exe" shows the target in the file manager. A relative
// target is looked up under the "root_path" folders, the one that
// "root_path_index_param_id" picks first; without root folders it goes as
// written, so web addresses pass unchanged. An empty target, or one starting
// with '-' (an opener would read it as an option), is refused and logged.
//
// "RemoveDirectory": deletes the folder "url" ("url_string_id"), looked up in
// "root_path". Not "recursive": only an empty folder, without asking.
// "recursive": everything in it after a Yes to "Confirm Directory Removal";
// links inside go as links. The root and the home folder (and the folders
// above it) are never deleted; with "root_path", neither is anything outside
// its folders (nor a root folder itself), and a relative path that no root
// folder holds is never looked up in the working directory. A deletion that fails while the folder is still
// there shows "Directory Removal Error".

#include <string>
#include <vector>

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine::GUIActions
{

class COpenURLAction : public CBaseCustomAction
{
public:
    // Reads the attributes; missing ones are empty.
    static COpenURLAction* Create(const Core::IConstNamedAttributes& attributes);

    // Looks up the named objects; a missing one is reported and left out. Always true.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    std::string m_target;
    std::string m_application;
    std::string m_targetStringId;
    std::string m_applicationStringId;
    std::string m_rootIndexParamId;
    std::vector<std::string> m_roots;
    DataModel::Objects::IConstCaptureString* m_targetString = nullptr;
    DataModel::Objects::IConstCaptureString* m_applicationString = nullptr;
    DataModel::Objects::IConstCaptureParam* m_rootIndexParam = nullptr;
    Core::IMessageLog* m_runLog = nullptr;
};

class CRemoveDirectoryAction : public CBaseCustomAction
{
public:
    static CRemoveDirectoryAction* Create(const Core::IConstNamedAttributes& attributes);

    // Always true; a missing string is reported.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override { m_folderString = nullptr; }
    void Execute() override;

private:
    std::string m_folder;
    std::string m_folderStringId;
    std::vector<std::string> m_roots;
    bool m_recursive = false;
    DataModel::Objects::IConstCaptureString* m_folderString = nullptr;
    Core::IMessageLog* m_runLog = nullptr;
};

class COpenURLActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new COpenURLActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override
    {
        return COpenURLAction::Create(attributes);
    }
};

class CRemoveDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CRemoveDirectoryActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override
    {
        return CRemoveDirectoryAction::Create(attributes);
    }
};

} // namespace Orvel::AppEngine::GUIActions
