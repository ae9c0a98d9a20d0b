#pragma once

// A message log that writes each message as one line ("message\n") of a text file.
// The file is made (with its folder) only when the first message arrives, so a run
// without messages leaves no file. One thread at a time.

#include "core/objects/MessageLog.h"

#include <cstdio>
#include <string>

namespace Orvel::GUI
{

class CFileMessageLog : public virtual Core::IMessageLog
{
public:
    // UTF-8 path; an empty path accepts messages and discards them.
    explicit CFileMessageLog(const char* path);
    // Closes the file, which brings every line to the disk.
    ~CFileMessageLog() override;
    CFileMessageLog(const CFileMessageLog&) = delete;
    CFileMessageLog& operator=(const CFileMessageLog&) = delete;

    void SetFlushEachMessage(bool flush) { m_flushEachMessage = flush; }

    // The level and detail do not change the line. A file that cannot be opened
    // drops the message; the next message tries again. Write errors are ignored.
    void LogMessage(int level, const char* text, int detail) override;

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
    bool m_unflushed = false;
    bool m_flushEachMessage = false;
};

} // namespace Orvel::GUI
