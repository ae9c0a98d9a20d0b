/*
 * Handles lists of folders as vectors of strings and translates between full paths and an index
 * into such a list. The two lookups try the preferred folder first and then the others in list
 * order, rewriting `path` only on success. An index of -1 means no folder applied, and
 * GetFolderListEntry turns it into the first entry.
 */
#include "core/files/FolderList.h"

#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/Paths.h"

#include <cmath>

namespace Orvel::Core
{

void SplitFolderList(std::vector<std::string>& folders, const char* text, char separator)
{
    if (text == nullptr)
        return;
    const std::string all(text);
    std::size_t start = 0;
    // Pieces are appended to what `folders` already holds, and empty ones are dropped: "a;;b"
    // split at ';' adds "a" and "b". The loop ends because start becomes size + 1 after the last
    // piece.
    while (start <= all.size())
    {
        std::size_t end = all.find(separator, start);
        if (end == std::string::npos)
            end = all.size();
        CCharString piece(all.substr(start, end - start).c_str());
        NormalizePath(piece);
        if (piece.GetString()[0] != '\0')
            folders.emplace_back(piece.GetString());
        start = end + 1;
    }
}

int ResolvePathInFolderList(const std::vector<std::string>& folders, std::string& path, bool mustExist,
                            int preferred)
{
    {
        const CCharString text(path.c_str());
        // An absolute path needs no folder, so it gives -1 unchanged, the same answer as when
        // nothing was found.
        if (IsAbsolutePath(text))
            return -1;
    }
    const int count = static_cast<int>(folders.size());
    auto tryFolder = [&](int index)
    {
        // Each try joins a fresh copy, so a folder that fails leaves `path` as it was for the next
        // one.
        CCharString joined(path.c_str());
        MakePathAbsolute(joined, folders[static_cast<std::size_t>(index)].c_str());
        if (mustExist && !System::PathExists(joined.GetString()))
            return false;
        path = joined.GetString();
        return true;
    };
    // Without mustExist the first folder tried is taken: the preferred one if it is in range,
    // otherwise index 0.
    if (preferred >= 0 && preferred < count && tryFolder(preferred))
        return preferred;
    for (int index = 0; index < count; ++index)
        if (index != preferred && tryFolder(index))
            return index;
    return -1;
}

int FindFileInFolderList(const std::vector<std::string>& folders, std::string& path, int preferred,
                         System::IFileSearchFilter* filter)
{
    std::string name;
    {
        // Only the file name is searched for; the folder part of `path` is ignored. The array
        // belongs to this function and is freed here.
        char* last = GetPathFileName(path.c_str());
        if (last != nullptr)
            name = last;
        delete[] last;
    }
    if (name.empty())
        return -1;
    const int count = static_cast<int>(folders.size());
    auto searchFolder = [&](int index)
    {
        char* found = nullptr;
        if (!System::FindFileRecursive(folders[static_cast<std::size_t>(index)].c_str(), name.c_str(), &found,
                                       filter))
            return false;
        path = found;
        delete[] found;
        return true;
    };
    if (preferred >= 0 && preferred < count && searchFolder(preferred))
        return preferred;
    for (int index = 0; index < count; ++index)
        if (index != preferred && searchFolder(index))
            return index;
    return -1;
}

int FindContainingFolderIndex(const std::vector<std::string>& folders, std::string& path)
{
    const int count = static_cast<int>(folders.size());
    // The first folder in list order that contains the path wins, so a parent listed before its
    // sub-folder takes the sub-folder's files.
    for (int index = 0; index < count; ++index)
    {
        // MakePathRelative normalises its argument even when it answers false:
        // work on a copy so that a path no folder contains stays as given.
        CCharString candidate(path.c_str());
        const bool inside = MakePathRelative(candidate, folders[static_cast<std::size_t>(index)].c_str());
        // The folder itself counts as contained: MakePathRelative leaves it empty.
        const bool itself = !inside && !path.empty() && candidate.GetString()[0] == '\0';
        if (inside || itself)
        {
            path = candidate.GetString();
            return index;
        }
    }
    return -1;
}

int FolderIndexFromValue(double value)
{
    const double index = std::trunc(value);
    // Infinity and NaN give -1, and the bound keeps the cast within int, where an out-of-range
    // conversion would be undefined. Truncation goes towards zero: 2.9 gives 2 and -0.5 gives 0.
    return std::isfinite(index) && std::fabs(index) < 1e9 ? static_cast<int>(index) : -1;
}

const char* GetFolderListEntry(const std::vector<std::string>& folders, int index)
{
    if (folders.empty())
        return nullptr;
    // An index out of range, -1 included, falls back to the first folder. The pointer returned
    // belongs to the vector and lasts only while that entry is unchanged.
    if (index < 0 || static_cast<std::size_t>(index) >= folders.size())
        index = 0;
    return folders[static_cast<std::size_t>(index)].c_str();
}

} // namespace Orvel::Core
