/*
 * Opens its text file lazily from LogMessage, appends one line per message, and closes it in the
 * destructor.
 */
#include "gui/support/FileMessageLog.h"

#include "core/files/FileSystem.h"
#include "core/files/Paths.h"

#include <memory>

namespace Orvel::GUI
{

CFileMessageLog::CFileMessageLog(const char* path) : m_path(path != nullptr ? path : "") {}

CFileMessageLog::~CFileMessageLog()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void CFileMessageLog::LogMessage(int, const char* text, int)
{
    // While no file is open, each message tries again; "w" empties an existing file.
    if (m_file == nullptr && !m_path.empty())
    {
        std::unique_ptr<char[]> folder(Core::GetPathDirectory(m_path.c_str()));
        // A bare file name has no folder to make.
        if (folder != nullptr && folder[0] != '\0')
            System::CreateFolderRecursive(folder.get());
        // Lines end with LF on this platform.
        m_file = std::fopen(m_path.c_str(), "w");
        m_unflushed = false;
    }
    if (m_file == nullptr)
        return;
    std::fprintf(m_file, "%s\n", text != nullptr ? text : "");
    m_unflushed = true;
    // Without this flush, lines may wait in the stdio buffer until the file is closed.
    if (m_flushEachMessage && m_unflushed)
    {
        std::fflush(m_file);
        m_unflushed = false;
    }
}

} // namespace Orvel::GUI
