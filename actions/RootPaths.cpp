/*
 * Cuts a separated folder list into normalised roots and resolves a relative path against such a
 * list. The index answered for a path counts in the vector as filled, after empty pieces were
 * dropped.
 */
#include "actions/RootPaths.h"

#include "core/CharString.h"
#include "core/FileSystem.h"
#include "core/Paths.h"

namespace Orvel::AppEngine
{

void SplitRootPaths(std::vector<std::string>& roots, const char* text, char separator)
{
    if (text == nullptr)
        return;
    const std::string all(text);
    std::size_t start = 0;
    // `<=` gives the last piece its turn even when it is empty. For "a;b" `start` goes 0, 2, 4 and
    // passes the size of 3.
    while (start <= all.size())
    {
        std::size_t end = all.find(separator, start);
        if (end == std::string::npos)
            end = all.size();
        Core::CCharString piece(all.substr(start, end - start).c_str());
        Core::NormalizePath(piece);
        if (piece.GetString()[0] != '\0')
            roots.emplace_back(piece.GetString());
        start = end + 1;
    }
}

int ResolvePathInRoots(const std::vector<std::string>& roots, std::string& path, bool mustExist, int preferred)
{
    {
        const Core::CCharString text(path.c_str());
        if (Core::IsAbsolutePath(text))
            return -1;
    }
    const int count = static_cast<int>(roots.size());
    auto tryRoot = [&](int index) {
        // Each try joins a fresh copy, so a root that fails leaves `path` relative for the next
        // one.
        Core::CCharString joined(path.c_str());
        Core::MakePathAbsolute(joined, roots[static_cast<std::size_t>(index)].c_str());
        if (mustExist && !System::PathExists(joined.GetString()))
            return false;
        path = joined.GetString();
        return true;
    };
    if (preferred >= 0 && preferred < count && tryRoot(preferred))
        return preferred;
    for (int index = 0; index < count; ++index)
        if (index != preferred && tryRoot(index))
            return index;
    return -1;
}

} // namespace Orvel::AppEngine
