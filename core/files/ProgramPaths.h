#pragma once

// The running program's file and the factory data folder beside it:
// "<program folder>/<program title> data", where the title is the program's
// file name without its last extension. Answers are new arrays that the caller
// frees with delete[] ("" when the program's path cannot be read).

namespace Orvel::System
{

// The normalised path of the running program.
void GetProgramPath(char** out);
// The program's file name without its last extension.
void GetProgramTitle(char** out);
// The data folder of the running program, without a trailing '/'.
void GetProgramDataFolder(char** out);
// The data folder of the given program file (normalised first).
void GetProgramDataFolderFor(const char* programPath, char** out);

} // namespace Orvel::System
