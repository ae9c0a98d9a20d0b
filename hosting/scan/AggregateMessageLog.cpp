/*
 * Keeps a list of borrowed log pointers under one mutex and forwards each message to them in list
 * order.
 */
#include "hosting/scan/AggregateMessageLog.h"

#include <algorithm>

namespace Orvel::CoreUtilities
{

void CAggregateMessageLog::AddLog(Core::IMessageLog* log)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (log != nullptr && std::find(m_logs.begin(), m_logs.end(), log) == m_logs.end())
        m_logs.push_back(log);
}

void CAggregateMessageLog::RemoveLog(Core::IMessageLog* log)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_logs.erase(std::remove(m_logs.begin(), m_logs.end(), log), m_logs.end());
}

void CAggregateMessageLog::LogMessage(int level, const char* text, int detail)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // The mutex is held during these calls and is not recursive, so a listed log must not call
    // back into this object.
    for (Core::IMessageLog* log : m_logs)
        log->LogMessage(level, text, detail);
}

} // namespace Orvel::CoreUtilities
