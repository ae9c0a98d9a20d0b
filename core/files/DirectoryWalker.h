#pragma once

#include <dirent.h>

#include <vector>

#include "core/strings/CharString.h"
#include "core/base/Collections.h"

// Iterators over the entries of one folder (not its sub-folders). Both hand
// out entry names without the folder part, "." and ".." included; callers
// skip those. A missing or unreadable folder simply has no entries.
// A walker belongs to one thread at a time.
namespace Orvel::System
{

// Entries in the order the file system gives them. The open search holds a
// directory descriptor until the walk ends, End is called or the walker dies.
class CDirectoryWalker : public virtual Core::IConstValueIterator<const char*>
{
public:
    // `folder` with or without a trailing '/'; "" means the current folder.
    explicit CDirectoryWalker(const char* folder);
    CDirectoryWalker(const CDirectoryWalker&) = delete;
    CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;
    ~CDirectoryWalker() override;

    bool IsEnd() const override { return IsDone(); }
    // True when no search is open.
    bool IsDone() const { return m_search == nullptr; }
    void End() override;
    // Closes any open search and starts a new one.
    void First() override;
    void Next() override;
    // Valid until the next First, Next or End.
    const char* GetCurrent() const override;
    // A link to a folder counts as a folder.
    bool IsCurrentDirectory() const;

private:
    Core::CCharString m_folder;
    DIR* m_search = nullptr;
    dirent* m_entry = nullptr;
};

// True when name `a` sorts before name `b` by file title: the parts before the
// last dot of each are compared over the shorter of the two (byte order), and
// on a tie the name with the earlier last dot comes first ("song.preset"
// before "song 2.preset"). When either name has no dot the whole names are
// compared.
bool CompareNamesByTitle(const char* a, const char* b);

// Entries read in one pass at Rewind, then sorted.
class CSortedDirectoryWalker : public virtual Core::IConstValueIterator<const char*>
{
public:
    static constexpr int kSortByName = 0;  // byte order of the whole names (any mode but 1)
    static constexpr int kSortByTitle = 1; // CompareNamesByTitle

    // The walker has no entries until Rewind (or First).
    CSortedDirectoryWalker(const char* folder, int sortMode);

    bool IsEnd() const override;
    void End() override;
    void First() override { Rewind(); }
    // Reads the folder again, sorts its entries (a stable merge sort) and moves
    // to the first one.
    void Rewind();
    void Next() override;
    const char* GetCurrent() const override { return GetCurrentPath(); }
    // The current entry's name; valid until the next Rewind.
    const char* GetCurrentPath() const;
    // A link to a folder counts as a folder.
    bool IsCurrentFolder() const;

private:
    struct SEntry
    {
        Core::CCharString name;
        bool folder = false;
    };

    Core::CCharString m_folder;
    int m_sortMode = kSortByName;
    std::vector<SEntry> m_entries;
    std::size_t m_position = 0;
};

} // namespace Orvel::System
