/*
 * Builds the program's folder paths as std::string values and hands them out as new char arrays.
 * The per-user getters choose a base, either settings or documents, and pass it to MakeFolderPath,
 * which appends the components and creates the folders on request. The program data getters
 * forward to the System functions instead. Nothing is cached here, so environment variables and
 * the program path are looked up again for each request.
 */
#include "gui/win32/system/ProgramFolders.h"

#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/Paths.h"
#include "core/files/ProgramPaths.h"
#include "core/files/ShellFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Orvel::GUI
{

namespace
{

char* Copy(const std::string& text)
{
    // The extra byte holds the terminating null: "abc" takes 4 bytes.
    auto* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

std::string Owned(char* text)
{
    // Takes over an array made with new[], so it is freed even if building the string throws; null
    // becomes an empty string.
    std::unique_ptr<char[]> holder(text);
    return holder != nullptr ? std::string(holder.get()) : std::string();
}

std::string ProgramPath()
{
    char* path = nullptr;
    System::GetProgramPath(&path);
    return Owned(path);
}

std::string ProgramTitle()
{
    return Owned(Core::GetPathFileTitle(ProgramPath().c_str()));
}

// Creates the folder and its missing parents with the mode (settings: 0700); an
// existing folder is left as it is.
void CreateFolderWithParents(const std::string& folder, mode_t mode)
{
    if (folder.empty() || System::IsDirectoryPath(folder.c_str()))
        return;
    // Parents come first, because mkdir makes one level only. For "/a/b/c" the calls go down to
    // "/a", where the slash at index 0 ends the recursion, then create "/a", "/a/b" and "/a/b/c"
    // in turn.
    std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        CreateFolderWithParents(folder.substr(0, slash), mode);
    if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        return;
}

std::string HomeFolder()
{
    // A relative or empty HOME is passed over in favour of the user database, since the folders
    // must not depend on the working directory.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

// The settings folder's path; MakeFolderPath makes it (mode 0700) when asked.
std::string SettingsFolder()
{
    // Only an absolute value counts; otherwise ".config" under the home folder is used, or an
    // empty string when no home is known.
    if (const char* value = std::getenv("XDG_CONFIG_HOME"); value != nullptr && value[0] == '/')
        return value;
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

std::string DocumentsFolder(bool create)
{
    char* path = nullptr;
    if (create)
        System::GetDocumentsFolderPath(&path);
    else
        System::GetDocumentsFolderPathNoCreate(&path);
    return Owned(path);
}

} // namespace

void GetProgramPath(char** out)
{
    *out = Copy(ProgramPath());
}

void GetProgramDataFolder(char** out)
{
    System::GetProgramDataFolder(out);
}

void GetFactoryDataFolder(char** out)
{
    GetProgramDataFolder(out);
}

void GetProgramDataFolderFor(const char* programPath, char** out)
{
    System::GetProgramDataFolderFor(programPath, out);
}

void MakeFolderPath(const char* base, const char* subFolder, const char* name, char** out, bool create)
{
    Core::CCharString path(base != nullptr ? base : "");
    if (create)
        CreateFolderWithParents(path.GetString(), 0700);
    if (subFolder != nullptr && subFolder[0] != '\0')
    {
        Core::AppendPathComponent(path, subFolder);
        if (create)
            CreateFolderWithParents(path.GetString(), 0700);
    }
    Core::AppendPathComponent(path, name);
    if (create)
        CreateFolderWithParents(path.GetString(), 0700);
    *out = Copy(path.GetString());
}

void GetUserDataFolder(const char* makerFolder, char** out, bool create)
{
    // The temporary strings live until the call returns, so their c_str() pointers stay valid
    // throughout MakeFolderPath.
    MakeFolderPath(SettingsFolder().c_str(), makerFolder, ProgramTitle().c_str(), out, create);
}

void GetUserDocumentsFolder(const char* makerFolder, char** out, bool create)
{
    MakeFolderPath(DocumentsFolder(create).c_str(), makerFolder, ProgramTitle().c_str(), out, create);
}

void GetDocumentsSubFolder(const char* subFolder, const char* name, char** out, bool create)
{
    MakeFolderPath(DocumentsFolder(create).c_str(), subFolder, name, out, create);
}

} // namespace Orvel::GUI
