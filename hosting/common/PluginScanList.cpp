/*
 * Reads and writes the list of scanned modules and makes the stamps that show whether a module
 * file changed. Load passes the stream to Read, which cuts it into lines whose path and stamp go
 * into the map through Add; IsUnchanged then compares against that map. ListFileWriter produces
 * the same line layout. Opening it truncates the file, so an old list must be loaded first.
 */
#include "hosting/common/PluginScanList.h"

#include <sys/stat.h>

#include <cstring>

namespace Orvel::Audio::Hosting
{

namespace
{

// Bounds the memory that a file without line ends can take; the line that reaches the limit is
// dropped with all that follows it.
constexpr std::size_t kScanListLineLimit = std::size_t(1) << 30;

// Adds one line (without its LF) to the list: path, TAB, stamp, further fields ignored.
void AddScanListLine(CScannedList& list, const std::string& line)
{
    const std::size_t tab = line.find('\t');
    std::string path = line.substr(0, tab);
    std::string stamp;
    if (tab != std::string::npos)
    {
        const std::size_t next = line.find('\t', tab + 1);
        // For "/p/a.so", TAB, "10-5-6", TAB, "x" the tabs are at 7 and 14, so the stamp is the 14
        // - 7 - 1 = 6 characters from position 8.
        stamp = line.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1);
    }
    // A path with a NUL byte names no file (the system stops at it): skipped.
    if (path.find('\0') != std::string::npos)
        return;
    list.Add(path.c_str(), stamp.c_str());
}

} // namespace

bool ComputeFileStamp(const char* path, std::string& stamp)
{
    stamp.clear();
    struct stat status{};
    // stat follows links, so a link gets the stamp of its target.
    if (path == nullptr || ::stat(path, &status) != 0)
        return false;
    stamp = std::to_string(static_cast<long long>(status.st_size)) + "-" +
            std::to_string(static_cast<long long>(status.st_ctime)) + "-" +
            std::to_string(static_cast<long long>(status.st_mtime));
    return true;
}

bool CScannedList::Load(const char* path)
{
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return false;
    Read(file);
    std::fclose(file);
    return true;
}

void CScannedList::Read(std::FILE* file)
{
    std::string line;
    line.reserve(512);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        const char* at = buffer;
        const char* end = buffer + got;
        while (at < end)
        {
            const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* stop = lf != nullptr ? lf : end;
            // A line may span several buffers: without an LF its start stays in `line` and the
            // next read continues it.
            line.append(at, stop);
            if (line.size() >= kScanListLineLimit)
                return;
            if (lf == nullptr)
                break;
            AddScanListLine(*this, line);
            line.clear();
            at = lf + 1;
        }
    }
    if (!line.empty())
        AddScanListLine(*this, line);
}

void CScannedList::Add(const char* path, const char* stamp)
{
    if (path == nullptr || *path == '\0')
        return;
    // emplace leaves an existing entry alone, so loading a second file adds paths but replaces no
    // stamp.
    m_entries.emplace(path, stamp != nullptr ? stamp : "");
}

bool CScannedList::IsUnchanged(const char* path, const char* stamp) const
{
    if (path == nullptr)
        return false;
    const auto found = m_entries.find(path);
    if (found == m_entries.end())
        return false;
    // Contains relies on this: it passes a null stamp, so being listed is enough.
    if (stamp == nullptr || *stamp == '\0' || found->second.empty())
        return true;
    return found->second == stamp;
}

bool ListFileWriter::Open(const char* path)
{
    Close();
    m_file = path != nullptr ? std::fopen(path, "wb") : nullptr;
    return m_file != nullptr;
}

void ListFileWriter::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
}

bool ListFileWriter::WriteEntry(const char* path, const char* stamp)
{
    if (m_file == nullptr || path == nullptr)
        return false;
    const bool written = std::fputs(path, m_file) >= 0 && std::fputc('\t', m_file) != EOF &&
                         std::fputs(stamp != nullptr ? stamp : "", m_file) >= 0 && std::fputc('\n', m_file) != EOF;
    // The flush runs even after a failed write. It hands the line to the system, where it outlives
    // a crash of this process.
    return std::fflush(m_file) == 0 && written;
}

} // namespace Orvel::Audio::Hosting
