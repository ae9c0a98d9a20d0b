#pragma once

// Well-known folders, the absolute form of a path and the records of loaded
// modules (the program and its shared libraries). Paths are UTF-8 with '/'.
namespace Orvel::System
{

// Shell folders. Each stores in *path a new array that the caller frees with
// delete[] in every case (it holds "" on failure), without a trailing '/'.
//
// $XDG_CONFIG_HOME when it holds an absolute path, else ~/.config; created
// (with its parents) when missing. False when no home folder is known or the
// folder cannot be created.
bool GetAppDataFolderPath(char** path);
// $XDG_DOCUMENTS_DIR when it holds an absolute path, else ~/Documents; created
// when missing, as above.
bool GetDocumentsFolderPath(char** path);
// The same folder's path without creating it (for readers that only name it).
bool GetDocumentsFolderPathNoCreate(char** path);
// "/usr/lib"; never created.
bool GetProgramFilesFolderPath(char** path);
// "/usr/lib32"; never created.
bool GetProgramFilesX86FolderPath(char** path);
// "/usr/lib", as GetProgramFilesFolderPath.
void GetProgramFiles64FolderPath(char** path);

// The absolute, normalised form of `path` as a new array (delete[] by the
// caller): a relative path is joined to the current folder. Text only: the
// path need not exist and links are not resolved. "" names the current
// folder. Null for a null path or when the current folder is unknown.
char* GetAbsolutePathName(const char* path);

// A loaded module and its path.
struct ModuleInfo
{
    // Null for the program itself; otherwise the handle given to GetModuleInfo
    // (a dlopen handle), or the load address of the module found by
    // GetModuleInfoForAddress.
    void* module = nullptr;
    // Full path, owned (new[]); null when unknown. Free with DeleteOwnedBuffer.
    char* path = nullptr;
};

// Fills the record for a dlopen handle (null: the program). The previous path
// of the record is not freed. False when the path cannot be read (path null).
bool GetModuleInfo(ModuleInfo* record, void* module);
// The program's own executable (/proc/self/exe).
bool GetProgramModuleInfo(ModuleInfo* record);
// The module whose mapped image contains `address`; null means the program.
// False (path null) when no loaded module contains the address.
bool GetModuleInfoForAddress(ModuleInfo* record, const void* address);

// The full path; "" when there is none. Points into the record.
const char* GetModuleRecordPath(const ModuleInfo* record);
// The text after the last '/' of the path; the whole path when it has none;
// "" when it ends with '/' or there is no path. Points into the record.
const char* GetModuleFileNamePart(const ModuleInfo* record);
// Deletes the path and clears the pointer.
void DeleteOwnedBuffer(ModuleInfo* record);

} // namespace Orvel::System
