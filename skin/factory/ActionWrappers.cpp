/*
 * Reads the connected string at each run, puts its text through System::CheckDesktopTarget and
 * hands it to System::OpenWithShell only when no refusal comes back; without a connected string a
 * run does nothing.
 */
#include "skin/factory/ActionWrappers.h"

#include <string>

#include "core/objects/MessageLog.h"
#include "core/system/Process.h"

namespace Orvel::AppEngine
{

void COpenUrlFunctionWrapperCommand::Execute()
{
    if (m_url == nullptr)
        return;
    const char* url = m_url->GetValue();
    if (const char* refusal = System::CheckDesktopTarget(url))
    {
        if (m_log != nullptr)
        {
            // A null text is logged as an empty one, since a std::string must not be built from
            // null.
            const std::string text =
                std::string("OpenUrl: refused '") + (url != nullptr ? url : "") + "' (" + refusal + ").";
            m_log->LogMessage(1, text.c_str(), 0);
        }
        return;
    }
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
