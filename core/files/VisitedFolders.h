#pragma once

// What makes a file itself whatever path reaches it, and the folders a walk
// has entered by it: a walk that follows folder links asks before entering
// one, so that a link back up the tree is entered once and the walk ends.

#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>

namespace Orvel::Core
{

// A file's device and inode: two paths reach the same file (through links,
// hard links or a mount seen twice) exactly when their identities are equal.
using CFileIdentity = std::pair<unsigned long long, unsigned long long>;

// The identity of what `path` reaches after its links, and whether that is a
// folder; false when it reaches nothing (missing, a dangling link, a link
// loop, a parent folder that cannot be searched).
inline bool GetFileIdentity(const std::string& path, CFileIdentity& identity, bool* isFolder = nullptr)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    identity = {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    if (isFolder != nullptr)
        *isFolder = S_ISDIR(info.st_mode);
    return true;
}

class CVisitedFolders
{
public:
    // True the first time the folder (after links) is met; false when it was
    // entered before or cannot be examined.
    bool Enter(const std::string& path)
    {
        CFileIdentity identity;
        bool folder = false;
        if (!GetFileIdentity(path, identity, &folder) || !folder)
            return false;
        return m_entered.insert(identity).second;
    }

private:
    std::set<CFileIdentity> m_entered;
};

} // namespace Orvel::Core
