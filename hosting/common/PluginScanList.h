#pragma once

// What a plug-in scan remembers between runs: one line per module file, its
// path, a TAB and its stamp (size, status-change time and last write time),
// LF-terminated. A module whose stamp has not changed is not loaded again.
//
// Reading is forgiving, since the file may be cut short by a crash: a line
// without TAB has an empty stamp (its module then counts as unchanged for
// good), fields after the second are ignored, a CR before the LF belongs to
// the stamp, the last line may lack its LF, and a line of 1 GiB or more ends
// the reading.

#include <cstdio>
#include <map>
#include <string>

namespace Orvel::Audio::Hosting
{

// The stamp of a file: "size-ctime-mtime" in seconds since 1970, each a signed
// decimal integer. False (and `stamp` empty) when the file's status cannot be read.
bool ComputeFileStamp(const char* path, std::string& stamp);

// Module paths and their stamps, in byte order of the paths; the first entry
// of a path wins.
class CScannedList
{
public:
    using CEntries = std::map<std::string, std::string>;

    // Adds the lines of the file; false when it cannot be opened.
    bool Load(const char* path);
    // Adds the lines read from an open stream, up to its end.
    void Read(std::FILE* file);
    // An empty or null path is not added.
    void Add(const char* path, const char* stamp);
    // False for a path not listed (or null); true when either stamp is empty
    // or both are equal.
    bool IsUnchanged(const char* path, const char* stamp) const;
    bool Contains(const char* path) const { return IsUnchanged(path, nullptr); }

    const CEntries& GetEntries() const { return m_entries; }
    std::size_t GetCount() const { return m_entries.size(); }

private:
    CEntries m_entries;
};

// The list file being written; every line is flushed at once, so that a
// module that crashes the scan is already listed when the scan starts again.
class ListFileWriter
{
public:
    ListFileWriter() = default;
    ListFileWriter(const ListFileWriter&) = delete;
    ListFileWriter& operator=(const ListFileWriter&) = delete;
    ~ListFileWriter() { Close(); }

    // Creates or truncates the file; false when it cannot be.
    bool Open(const char* path);
    bool IsOpen() const { return m_file != nullptr; }
    void Close();
    // Writes "path TAB stamp LF" and flushes; false without an open file or
    // when a write fails.
    bool WriteEntry(const char* path, const char* stamp);

private:
    std::FILE* m_file = nullptr;
};

} // namespace Orvel::Audio::Hosting
