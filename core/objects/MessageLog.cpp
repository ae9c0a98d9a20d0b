/*
 * Collects messages in a vector and answers counts and lookups by scanning or indexing it.
 */
#include "core/objects/MessageLog.h"

#include <algorithm>

namespace Orvel::CoreUtilities
{

void CMemMessageLog::LogMessage(int level, const char* text, int detail)
{
    // A negative detail wraps as well: -1 equals the threshold, is not greater, and is kept.
    if (static_cast<unsigned>(detail) > static_cast<unsigned>(m_detailThreshold))
        return;
    SMessage message;
    message.level = level;
    message.text.AssignString(text != nullptr ? text : "");
    message.detailThreshold = m_detailThreshold;
    m_messages.push_back(std::move(message));
}

void CMemMessageLog::RemoveLevel(int level)
{
    std::erase_if(m_messages, [level](const SMessage& message) { return message.level == level; });
}

void CMemMessageLog::Clear()
{
    m_messages.clear();
}

int CMemMessageLog::GetLevelCount(int level) const
{
    return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(),
                                          [level](const SMessage& message) { return message.level == level; }));
}

int CMemMessageLog::GetCount() const
{
    return static_cast<int>(m_messages.size());
}

int CMemMessageLog::GetLevel(int index) const
{
    return m_messages[static_cast<std::size_t>(index)].level;
}

const char* CMemMessageLog::GetText(int index) const
{
    // Points into the stored message, so copy the text before logging, removing or clearing: those
    // can move or destroy it.
    return m_messages[static_cast<std::size_t>(index)].text.GetString();
}

} // namespace Orvel::CoreUtilities
