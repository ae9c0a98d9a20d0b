#pragma once

// The folders of the program's file layout, computed from the program file: the file
// itself, the factory data folder beside it and the per-user folders under the
// user's settings ($XDG_CONFIG_HOME, default ~/.config) and documents folders. Every
// answer is a new array that the caller frees with delete[] ("" on failure).

namespace Orvel::GUI
{

// The normalised path of the running program.
void GetProgramPath(char** out);
// "<program folder>/<program title> data" (the title loses only its last extension).
void GetProgramDataFolder(char** out);
// The same folder; the name the plug-in file layout uses.
void GetFactoryDataFolder(char** out);
// base, then subFolder (unless null or empty), then name, joined with '/'. With
// create, each of the three folders is made when missing: the base with its parents,
// the settings folders with mode 0700. Failures are ignored (the path is still
// answered).
void MakeFolderPath(const char* base, const char* subFolder, const char* name, char** out, bool create);
// <settings folder>/<makerFolder>/<program title>.
void GetUserDataFolder(const char* makerFolder, char** out, bool create);
// <documents folder>/<makerFolder>/<program title>.
void GetUserDocumentsFolder(const char* makerFolder, char** out, bool create);
// <documents folder>/<subFolder>/<name>.
void GetDocumentsSubFolder(const char* subFolder, const char* name, char** out, bool create);

// The same layout for a given program file, for callers that name another program.
void GetProgramDataFolderFor(const char* programPath, char** out);

} // namespace Orvel::GUI
