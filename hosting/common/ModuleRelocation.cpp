/*
 * Resolves a stale module path through a cache, then a search by exact file name, then a search by
 * similar name. Both searches share one recursive folder walk, which takes either a file name or a
 * filter. The cache pairs a list in order of use with an index of iterators into it, both guarded
 * by one mutex. A hit is checked on disk again before it is used.
 */
#include "hosting/common/ModuleRelocation.h"

#include "core/files/DirectoryWalker.h"
#include "core/files/Paths.h"

#include <sys/stat.h>

#include <set>
#include <utility>

#include <memory>

namespace Orvel::Audio::Hosting
{

namespace
{

// Takes ownership of an array the path helpers return and frees it after copying; null gives an
// empty string.
std::string TakeRelocationText(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

// Depth first over `folder`: files are modules; with the bundle form, so is a
// folder whose extension is the bundle's, and it is not entered.
bool FindRelocatedModuleIn(const std::string& folder, const char* fileName, System::IFileSearchFilter* filter,
                           EModuleForm form, const std::string& bundleExtension,
                           std::set<std::pair<dev_t, ino_t>>& visited, std::string& found)
{
    struct stat status;
    // stat follows links, so a linked folder has its target's device and inode. A folder already
    // in the set is not walked again, which ends cycles; one that cannot be read counts as holding
    // nothing.
    if (stat(folder.c_str(), &status) != 0 || !visited.emplace(status.st_dev, status.st_ino).second)
        return false;
    System::CDirectoryWalker walker(folder.c_str());
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const std::string name = walker.GetCurrent();
        if (name == "." || name == "..")
            continue;
        Core::CCharString joined(folder.c_str());
        Core::AppendPathComponent(joined, name.c_str());
        bool candidate = !walker.IsCurrentDirectory();
        if (walker.IsCurrentDirectory())
        {
            // A folder that is not a candidate is descended into at once, before the remaining
            // entries of this one.
            candidate = form == EModuleForm::kBundle &&
                        TakeRelocationText(Core::GetPathExtension(name.c_str())) == bundleExtension;
            if (!candidate)
            {
                if (FindRelocatedModuleIn(joined.GetString(), fileName, filter, form, bundleExtension, visited,
                                          found))
                    return true;
                continue;
            }
        }
        // With a filter the file name is ignored, so callers pass one or the other.
        const bool match = filter != nullptr ? filter->AcceptsFile(folder.c_str(), name.c_str())
                                             : fileName != nullptr && name == fileName;
        if (match)
        {
            found = joined.GetString();
            return true;
        }
    }
    return false;
}

bool SearchModuleFolders(const std::vector<std::string>& folders, const char* fileName,
                         System::IFileSearchFilter* filter, EModuleForm form, const std::string& bundleExtension,
                         std::string& found)
{
    for (const std::string& folder : folders)
    {
        // A fresh set for each listed folder: a tree reached from an earlier one is walked again
        // here.
        std::set<std::pair<dev_t, ino_t>> visited;
        if (FindRelocatedModuleIn(folder, fileName, filter, form, bundleExtension, visited, found))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> CModuleRelocationCache::Find(const std::string& stalePath)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_index.find(stalePath);
    if (it == m_index.end())
        return std::nullopt;
    // Moves the entry to the front without copying it. Splicing keeps list iterators valid, so the
    // index needs no update.
    m_entries.splice(m_entries.begin(), m_entries, it->second);
    return it->second->second;
}

void CModuleRelocationCache::Insert(const std::string& stalePath, const std::string& foundPath)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_index.find(stalePath);
    if (it != m_index.end())
    {
        it->second->second = foundPath;
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return;
    }
    m_entries.emplace_front(stalePath, foundPath);
    m_index.emplace(stalePath, m_entries.begin());
    while (m_entries.size() > m_capacity)
    {
        // The index goes first, because its key is read from the entry about to be removed.
        m_index.erase(m_entries.back().first);
        m_entries.pop_back();
    }
}

std::size_t CModuleRelocationCache::GetSize() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

CPluginFileChecker::CPluginFileChecker(const char* missingPath)
    : m_name(TakeRelocationText(Core::GetPathFileName(missingPath))),
      m_extension(TakeRelocationText(Core::GetPathExtension(missingPath)))
{
    // Half the name's length without its extension, but at least 2. "Bass.so" gives 2, so
    // "Bas2.so" qualifies with 3 equal characters; eight characters before ".so" give 4, so 5 must
    // match.
    const std::size_t half = (m_name.size() - m_extension.size()) / 2;
    m_threshold = half < 3 ? 2 : half;
}

bool CPluginFileChecker::NameQualifies(const char* name) const
{
    if (name == nullptr)
        return false;
    std::size_t same = 0;
    while (same < m_name.size() && name[same] != '\0' && name[same] == m_name[same])
        ++same;
    if (same <= m_threshold)
        return false;
    return TakeRelocationText(Core::GetPathExtension(name)) == m_extension;
}

bool CPluginFileChecker::AcceptsFile(const char* folder, const char* name)
{
    // The name is tested first, so CheckModule runs only for files that could plausibly be the
    // missing one.
    if (!NameQualifies(name))
        return false;
    Core::CCharString path(folder);
    Core::AppendPathComponent(path, name);
    return CheckModule(path.GetString());
}

bool IsModulePath(const std::string& path, EModuleForm form)
{
    if (!System::PathExists(path.c_str()))
        return false;
    return form == EModuleForm::kBundle || !System::IsDirectoryPath(path.c_str());
}

std::string FindMovedModule(const std::string& path, const std::vector<std::string>& folders,
                            CModuleRelocationCache& cache, CPluginFileChecker& checker, EModuleForm form)
{
    // The remembered module may have moved again since. In that case the search below runs, and
    // its result replaces the old entry.
    if (const std::optional<std::string> cached = cache.Find(path); cached && IsModulePath(*cached, form))
        return *cached;
    const std::string fileName = TakeRelocationText(Core::GetPathFileName(path.c_str()));
    const std::string extension = TakeRelocationText(Core::GetPathExtension(path.c_str()));
    std::string found;
    // The exact name is tried in every folder before the checker is asked at all, so a module of
    // the same name in the last folder wins over a renamed one in the first. A failed search is
    // not cached and is repeated on the next call.
    if (fileName.empty() ||
        (!SearchModuleFolders(folders, fileName.c_str(), nullptr, form, extension, found) &&
         !SearchModuleFolders(folders, nullptr, &checker, form, extension, found)))
        return path;
    // A path that leads to itself is no relocation and would only take up room in the cache.
    if (found != path)
        cache.Insert(path, found);
    return found;
}

} // namespace Orvel::Audio::Hosting
