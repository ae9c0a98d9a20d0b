#include "skin/factory/ActionWrappers.h"

#include "core/Process.h"

namespace Orvel::AppEngine
{

void COpenUrlFunctionWrapperCommand::Execute()
{
    if (m_url == nullptr)
        return;
    const char* url = m_url->GetValue();
    if (url != nullptr && url[0] != '\0')
        System::OpenWithShell(url, nullptr);
}

void COpenUrlFunctionWrapperCommand::Connect(DataModel::Objects::IConstCaptureString& url)
{
    m_url = &url;
}

void COpenUrlFunctionWrapperCommand::Disconnect()
{
    m_url = nullptr;
}

} // namespace Orvel::AppEngine
