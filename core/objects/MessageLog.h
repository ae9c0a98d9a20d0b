#pragma once

// Message logs: the sinks to which long operations (skin loading, plug-in scans)
// report what happened.

#include <vector>

#include "core/strings/CharString.h"

namespace Orvel::Core
{

class IMessageLog
{
public:
    // level: 0 error, 1 warning, 2 information. text: UTF-8, copied if kept (null
    // reads as ""). detail: 0 for messages meant for the user, larger values for
    // finer detail that some logs leave out.
    virtual void LogMessage(int level, const char* text, int detail) = 0;
    virtual ~IMessageLog() = default;
};

} // namespace Orvel::Core

namespace Orvel::CoreUtilities
{

// Keeps every message in memory, in arrival order, so that the caller can count
// errors afterwards. Belongs to one thread.
class CMemMessageLog : public virtual Core::IMessageLog
{
public:
    // Every detail value is kept.
    void LogMessage(int level, const char* text, int detail) override;

    // Removes every message of the level; the others keep their order.
    virtual void RemoveLevel(int level);
    virtual void Clear();
    virtual int GetLevelCount(int level) const;
    virtual int GetCount() const;

    // The message at index (0 <= index < GetCount()), oldest first.
    int GetLevel(int index) const;
    const char* GetText(int index) const;

private:
    struct SMessage
    {
        int level = 0;
        Core::CCharString text;
        int detailThreshold = -1;
    };

    // Compared as unsigned: -1 lets every detail through.
    const int m_detailThreshold = -1;
    std::vector<SMessage> m_messages;
};

} // namespace Orvel::CoreUtilities
