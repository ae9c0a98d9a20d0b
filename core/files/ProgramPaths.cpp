/*
 * Derives the program's title and data folder from the path of its executable. ProgramPath reads
 * and normalises that path afresh on each call, and DataFolderOf builds the folder name from its
 * parts.
 */
#include "core/files/ProgramPaths.h"

#include "core/strings/CharString.h"
#include "core/files/Paths.h"
#include "core/files/ShellFolders.h"
#include "core/strings/StringFunctions.h"

#include <memory>
#include <string>

namespace Orvel::System
{

namespace
{

// Takes over an array made with new[] and frees it once its text is copied; null becomes "".
std::string Owned(char* text)
{
    std::unique_ptr<char[]> holder(text);
    return holder != nullptr ? std::string(holder.get()) : std::string();
}

std::string ProgramPath()
{
    ModuleInfo info;
    std::string path;
    if (GetProgramModuleInfo(&info))
    {
        Core::CCharString normalised(GetModuleRecordPath(&info));
        Core::NormalizePath(normalised);
        path = normalised.GetString();
    }
    // Runs after the path has been copied out, since the record owns the text.
    DeleteOwnedBuffer(&info);
    return path;
}

std::string DataFolderOf(const std::string& programPath)
{
    // The directory keeps its trailing separator, so the parts join directly: "/opt/x/app.bin"
    // gives "/opt/x/" + "app" + " data".
    std::string directory = Owned(Core::GetPathDirectory(programPath.c_str()));
    std::string title = Owned(Core::GetPathFileTitle(programPath.c_str()));
    return directory + title + " data";
}

} // namespace

void GetProgramPath(char** out)
{
    *out = Core::DuplicateString(ProgramPath().c_str());
}

void GetProgramTitle(char** out)
{
    *out = Core::GetPathFileTitle(ProgramPath().c_str());
}

void GetProgramDataFolder(char** out)
{
    *out = Core::DuplicateString(DataFolderOf(ProgramPath()).c_str());
}

void GetProgramDataFolderFor(const char* programPath, char** out)
{
    Core::CCharString normalised(programPath != nullptr ? programPath : "");
    // Drops a trailing separator first; otherwise "/opt/app/" would give "/opt/app/app data"
    // instead of "/opt/app data".
    Core::NormalizePath(normalised);
    *out = Core::DuplicateString(DataFolderOf(normalised.GetString()).c_str());
}

} // namespace Orvel::System
