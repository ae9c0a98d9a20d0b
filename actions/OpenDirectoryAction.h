#pragma once

// "OpenDirectory": opens a folder in the desktop's file manager, or shows a
// file there inside its folder. The path is "url", or the value of the string
// "url_string_id" at each run; a relative path is looked up under the folders
// of "root_path" in order (the first where it exists).

#include <string>
#include <vector>

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine::GUIActions
{

class COpenDirectoryAction : public CBaseCustomAction
{
public:
    // Reads "url", "url_string_id" and "root_path"; missing ones are empty.
    static COpenDirectoryAction* Create(const Core::IConstNamedAttributes& attributes);

    // Looks the string up when "url_string_id" is given (a missing one is
    // reported and "url" is used). Always true.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override { m_urlString = nullptr; }
    void Execute() override;

private:
    std::string m_url;
    std::string m_urlStringId;
    DataModel::Objects::IConstCaptureString* m_urlString = nullptr;
    std::vector<std::string> m_roots;
};

class COpenDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new COpenDirectoryActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override
    {
        return COpenDirectoryAction::Create(attributes);
    }
};

} // namespace Orvel::AppEngine::GUIActions
