/*
 * Finds user folders from the environment or the password database, and the files of loaded
 * modules from the dynamic linker and /proc. The folder functions hand their path to
 * StoreFolderPath, which decides success and stores the answer. The module functions fill a
 * ModuleInfo whose path is a new array, to be released with DeleteOwnedBuffer before the record is
 * filled again.
 */
#include "core/files/ShellFolders.h"

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/strings/CharString.h"
#include "core/files/Paths.h"
#include "core/strings/StringFunctions.h"

namespace Orvel::System
{
namespace
{

using Core::CCharString;

// The user's home folder: $HOME when absolute, else the password database.
std::string GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;

    // sysconf may answer -1 when it has no limit to suggest, so a default size is used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd record{};
    passwd* found = nullptr;
    // ERANGE means that the buffer was too small for the entry, so the call is repeated with twice
    // the room.
    while (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // A missing entry leaves found null without an error. The folder text lies in the local
    // buffer, so it is returned as a string copy.
    if (found && found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// The folder named by an environment variable holding an absolute path, else
// `fallback` under the home folder; "" when neither is known.
std::string GetUserFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    CCharString folder;
    if (value && value[0] == '/')
        folder = value;
    else
    {
        const std::string home = GetHomeFolder();
        if (home.empty())
            return {};
        folder = home.c_str();
        Core::AppendPathComponent(folder, fallback);
    }
    // Removes a trailing '/' that the variable may carry, so "/home/u/cfg/" is answered as
    // "/home/u/cfg".
    Core::NormalizePath(folder);
    return folder.GetString();
}

// The outcome of the creation is not used, because create_directories also answers false for a
// folder that already exists. The check afterwards decides, and it fails when a plain file has
// that name.
bool EnsureFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

bool StoreFolderPath(char** path, const std::string& folder, bool create)
{
    // An empty folder means that no home is known and is refused before anything is created.
    // Without `create` the path is answered even if the folder does not exist.
    const bool ok = !folder.empty() && (!create || EnsureFolder(folder));
    *path = Core::DuplicateString(ok ? folder.c_str() : "");
    return ok;
}

// Target of a symbolic link as a new array; null when it cannot be read.
char* ReadLink(const char* link)
{
    std::vector<char> buffer(256);
    for (;;)
    {
        const ssize_t length = readlink(link, buffer.data(), buffer.size());
        if (length < 0)
            return nullptr;
        // readlink adds no terminator and cuts a long target silently. A completely filled buffer
        // may therefore hold a cut target: 256 bytes in a buffer of 256 cause another try with
        // 512. A shorter result leaves room for the zero.
        if (static_cast<std::size_t>(length) < buffer.size())
        {
            buffer[static_cast<std::size_t>(length)] = 0;
            return Core::DuplicateString(buffer.data());
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The program's own link-map entry has an empty name (the kernel loaded it).
bool IsProgramLinkMap(const link_map* map)
{
    return !map || !map->l_name || map->l_name[0] == 0;
}

} // namespace

bool GetAppDataFolderPath(char** path)
{
    return StoreFolderPath(path, GetUserFolder("XDG_CONFIG_HOME", ".config"), true);
}

bool GetDocumentsFolderPath(char** path)
{
    return StoreFolderPath(path, GetUserFolder("XDG_DOCUMENTS_DIR", "Documents"), true);
}

bool GetDocumentsFolderPathNoCreate(char** path)
{
    return StoreFolderPath(path, GetUserFolder("XDG_DOCUMENTS_DIR", "Documents"), false);
}

bool GetProgramFilesFolderPath(char** path)
{
    return StoreFolderPath(path, "/usr/lib", false);
}

bool GetProgramFilesX86FolderPath(char** path)
{
    return StoreFolderPath(path, "/usr/lib32", false);
}

void GetProgramFiles64FolderPath(char** path)
{
    StoreFolderPath(path, "/usr/lib", false);
}

char* GetAbsolutePathName(const char* path)
{
    if (!path)
        return nullptr;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return nullptr;

    CCharString absolute(path);
    // MakePathAbsolute leaves ".." in the joined text: "../x" in "/home/u" gives "/home/u/../x",
    // which the second pass turns into "/home/x". A path that was absolute already is normalised
    // by the first call.
    if (Core::MakePathAbsolute(absolute, current.c_str()))
        Core::NormalizePath(absolute);
    return absolute.CloneAsArray();
}

bool GetModuleInfo(ModuleInfo* record, void* module)
{
    record->module = module;
    // Cleared before anything can fail, so that a false return never leaves an old pointer that
    // DeleteOwnedBuffer would delete.
    record->path = nullptr;
    if (!module)
        return GetProgramModuleInfo(record);

    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0)
        return false;
    // The name in the link map belongs to the dynamic linker, so the record gets its own copy. The
    // program's entry has no name, so its path is read from /proc instead.
    record->path = IsProgramLinkMap(map) ? ReadLink("/proc/self/exe") : Core::DuplicateString(map->l_name);
    return record->path != nullptr;
}

bool GetProgramModuleInfo(ModuleInfo* record)
{
    record->module = nullptr;
    record->path = ReadLink("/proc/self/exe");
    return record->path != nullptr;
}

bool GetModuleInfoForAddress(ModuleInfo* record, const void* address)
{
    if (!address)
        return GetProgramModuleInfo(record);

    record->module = nullptr;
    record->path = nullptr;
    Dl_info info{};
    link_map* map = nullptr;
    // dladdr1 answers 0 when no loaded object contains the address; the link map is then not set.
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return false;
    // An address inside the executable itself gives the same record as a null address, with a null
    // module.
    if (IsProgramLinkMap(map))
        return GetProgramModuleInfo(record);
    // This is a load address and not a dlopen handle, so it cannot be passed back to
    // GetModuleInfo.
    record->module = info.dli_fbase;
    record->path = Core::DuplicateString(map->l_name);
    return true;
}

const char* GetModuleRecordPath(const ModuleInfo* record)
{
    return record && record->path ? record->path : "";
}

const char* GetModuleFileNamePart(const ModuleInfo* record)
{
    const char* path = GetModuleRecordPath(record);
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void DeleteOwnedBuffer(ModuleInfo* record)
{
    if (!record)
        return;
    delete[] record->path;
    // Clearing the pointer makes a second call harmless, since delete[] of null does nothing.
    record->path = nullptr;
}

} // namespace Orvel::System
