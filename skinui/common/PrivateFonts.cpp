/*
 * Keeps a use count for each font path beside fontconfig's process-wide list of application fonts.
 * Adding and removing change the count and the list under one lock, so that the two stay in step.
 * Paths are compared as text, so a file must be removed under the same spelling it was added with.
 */
#include "skinui/common/PrivateFonts.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <string>

namespace Orvel::AppEngine
{

namespace
{

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, int>& Counts()
{
    static std::map<std::string, int> counts;
    return counts;
}

bool AddToFontconfig(const std::string& path)
{
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

} // namespace

bool AddPrivateFontFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    const std::lock_guard guard(Lock());
    auto it = Counts().find(path);
    if (it != Counts().end())
    {
        ++it->second;
        return true;
    }
    if (!AddToFontconfig(path))
        return false;
    // Counted only after fontconfig accepted the file, so a refused path can be tried again.
    Counts().emplace(path, 1);
    return true;
}

void RemovePrivateFontFile(const char* path)
{
    if (path == nullptr)
        return;
    const std::lock_guard guard(Lock());
    auto it = Counts().find(path);
    if (it == Counts().end())
        return;
    // After two adds, the first removal leaves 1 and stops here; the second reaches 0 and goes on.
    if (--it->second > 0)
        return;
    // Erased before the loop below, which would otherwise add the dropped file again.
    Counts().erase(it);
    // fontconfig drops application fonts only all together: the files still
    // in use are added again.
    FcConfigAppFontClear(nullptr);
    for (const auto& [kept, count] : Counts())
        AddToFontconfig(kept);
}

int GetPrivateFontFileCount(const char* path)
{
    if (path == nullptr)
        return 0;
    const std::lock_guard guard(Lock());
    const auto it = Counts().find(path);
    return it != Counts().end() ? it->second : 0;
}

} // namespace Orvel::AppEngine
