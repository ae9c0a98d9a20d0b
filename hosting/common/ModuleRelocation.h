#pragma once

// Finding a plug-in module that is no longer where a preset says it is. A
// module moved into another folder of the plug-in folder lists is found by its
// file name; a renamed one (a version number added, "Bass.so" -> "Bas2.so") by
// a checker that compares names and then asks the module itself. Where a stale
// path led is remembered per format in a small cache, so that the next load of
// the same preset (other slots, undo, reloads) costs one look-up.

#include "core/files/FileSystem.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orvel::Audio::Hosting
{

// Pairs of texts, at most `capacity`; inserting past it drops the pair used
// least recently. Look-ups and insertions both count as uses. Thread-safe.
class CModuleRelocationCache
{
public:
    explicit CModuleRelocationCache(std::size_t capacity = 100) : m_capacity(capacity) {}

    std::optional<std::string> Find(const std::string& stalePath);
    void Insert(const std::string& stalePath, const std::string& foundPath);
    std::size_t GetSize() const;

private:
    using CEntries = std::list<std::pair<std::string, std::string>>;

    std::size_t m_capacity;
    mutable std::mutex m_mutex;
    CEntries m_entries; // most recently used first
    std::unordered_map<std::string, CEntries::iterator> m_index;
};

// A file that may hold the missing module: enough equal leading characters in
// the name and the same extension (both case-sensitive); then the format's own
// test of the module (`CheckModule`).
class CPluginFileChecker : public System::IFileSearchFilter
{
public:
    explicit CPluginFileChecker(const char* missingPath);

    bool AcceptsFile(const char* folder, const char* name) override;
    // The number of equal leading characters a candidate must exceed.
    std::size_t GetThreshold() const { return m_threshold; }
    // Whether the name alone qualifies.
    bool NameQualifies(const char* name) const;

protected:
    virtual bool CheckModule(const char* path) = 0;

private:
    std::string m_name;
    std::string m_extension;
    std::size_t m_threshold = 2;
};

// How a format keeps its modules: a file ("X.so"), or a bundle, a folder
// "X.vst3" that is one module (never searched inside; a plain file of that
// name is the older one-file form of a module).
enum class EModuleForm
{
    kFile,
    kBundle,
};

// Whether `path` names a module of that form: a file that is no folder; a bundle or a file.
bool IsModulePath(const std::string& path, EModuleForm form);

// Resolves `path` when it does not name a module: the cache, then a module of
// the same name under the folders (in order, each tree depth first), then the
// first module that `checker` accepts. Returns the found path (and caches it),
// or `path` unchanged when nothing is found. Folder link cycles end.
std::string FindMovedModule(const std::string& path, const std::vector<std::string>& folders,
                            CModuleRelocationCache& cache, CPluginFileChecker& checker,
                            EModuleForm form = EModuleForm::kFile);

} // namespace Orvel::Audio::Hosting
