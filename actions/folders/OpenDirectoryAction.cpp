/*
 * Shows a folder in the platform's file manager. Create copies the attributes into a new action,
 * Connect may find a string object that supplies the path, and Execute normalises the path,
 * resolves it against the root folders and shows it.
 */
#include "actions/folders/OpenDirectoryAction.h"

#include "core/files/FolderList.h"
#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "core/system/Process.h"

namespace Orvel::AppEngine::GUIActions
{

COpenDirectoryAction* COpenDirectoryAction::Create(const Core::IConstNamedAttributes& attributes)
{
    auto* action = new COpenDirectoryAction();
    if (const char* url = attributes.GetValue("url"))
        action->m_url = url;
    if (const char* id = attributes.GetValue("url_string_id"))
        action->m_urlStringId = id;
    Core::SplitFolderList(action->m_roots, attributes.GetValue("root_path"));
    return action;
}

bool COpenDirectoryAction::Connect(IAppModelConnect& model)
{
    m_urlString = nullptr;
    if (!m_urlStringId.empty())
        m_urlString = GetAppModelObject<DataModel::Objects::IConstCaptureString>(model, m_urlStringId.c_str(),
                                                                                 GetMessageLog(), "string");
    // A string that is not found does not fail the connection: Execute then uses the "url" text.
    return true;
}

void COpenDirectoryAction::Execute()
{
    if (m_urlString != nullptr)
    {
        const char* value = m_urlString->GetValue();
        // A connected string replaces m_url on each run, and its null value counts as empty text.
        m_url = value != nullptr ? value : "";
    }
    Core::CCharString normalized(m_url.c_str());
    Core::NormalizePath(normalized);
    std::string path = normalized.GetString();
    if (path.empty())
        return;
    Core::ResolvePathInFolderList(m_roots, path, true);
    System::ShowPathInFileManager(path.c_str());
}

} // namespace Orvel::AppEngine::GUIActions
