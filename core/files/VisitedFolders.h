#pragma once

// The folders a walk has entered, by device and inode: a walk that follows
// folder links asks before entering one, so that a link back up the tree is
// entered once and the walk ends.

#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>

namespace Orvel::Core
{

class CVisitedFolders
{
public:
    // True the first time the folder (after links) is met; false when it was
    // entered before or cannot be examined.
    bool Enter(const std::string& path)
    {
        struct stat info
        {
        };
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        return m_entered
            .emplace(static_cast<unsigned long long>(info.st_dev),
                     static_cast<unsigned long long>(info.st_ino))
            .second;
    }

private:
    std::set<std::pair<unsigned long long, unsigned long long>> m_entered;
};

} // namespace Orvel::Core
