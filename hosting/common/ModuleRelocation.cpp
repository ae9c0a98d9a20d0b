#include "hosting/common/ModuleRelocation.h"

#include "core/Paths.h"

#include <memory>

namespace Orvel::Audio::Hosting
{

namespace
{

std::string TakeRelocationText(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

bool IsModuleFile(const std::string& path)
{
    return System::PathExists(path.c_str()) && !System::IsDirectoryPath(path.c_str());
}

bool SearchModuleFolders(const std::vector<std::string>& folders, const char* fileName,
                         System::IFileSearchFilter* filter, std::string& found)
{
    for (const std::string& folder : folders)
    {
        char* hit = nullptr;
        if (System::FindFileRecursive(folder.c_str(), fileName, &hit, filter))
        {
            found = TakeRelocationText(hit);
            return true;
        }
        delete[] hit;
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
    if (!NameQualifies(name))
        return false;
    Core::CCharString path(folder);
    Core::AppendPathComponent(path, name);
    return CheckModule(path.GetString());
}

std::string FindMovedModule(const std::string& path, const std::vector<std::string>& folders,
                            CModuleRelocationCache& cache, CPluginFileChecker& checker)
{
    if (const std::optional<std::string> cached = cache.Find(path); cached && IsModuleFile(*cached))
        return *cached;
    const std::string fileName = TakeRelocationText(Core::GetPathFileName(path.c_str()));
    std::string found;
    if (fileName.empty() || (!SearchModuleFolders(folders, fileName.c_str(), nullptr, found) &&
                             !SearchModuleFolders(folders, nullptr, &checker, found)))
        return path;
    if (found != path)
        cache.Insert(path, found);
    return found;
}

} // namespace Orvel::Audio::Hosting
