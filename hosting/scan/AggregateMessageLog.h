#pragma once

// A message log that hands every message, unchanged and in order, to each log
// of its list. The plug-in scan reports to it from the scan thread and from the
// thread that loads the modules, so it serialises the calls: the logs of the
// list then see one message at a time.

#include "core/objects/MessageLog.h"

#include <mutex>
#include <vector>

namespace Orvel::CoreUtilities
{

class CAggregateMessageLog : public virtual Core::IMessageLog
{
public:
    // The logs are not owned; a log is listed once however often it is added.
    void AddLog(Core::IMessageLog* log);
    void RemoveLog(Core::IMessageLog* log);

    void LogMessage(int level, const char* text, int detail) override;

private:
    std::mutex m_lock;
    std::vector<Core::IMessageLog*> m_logs;
};

} // namespace Orvel::CoreUtilities
