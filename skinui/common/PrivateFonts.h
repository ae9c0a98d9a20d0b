#pragma once

// Font files that skins load for themselves (LOAD_FONT), offered to every
// text of the process through fontconfig's application fonts. A file may be
// loaded by several live skins: each successful add counts, and the file
// leaves fontconfig only when its count falls to 0. Any thread (one lock).

namespace Orvel::AppEngine
{

// True when the file was added (or is already in use and counted once more);
// false when fontconfig refused it, which counts nothing.
bool AddPrivateFontFile(const char* path);
// Undoes one successful add; a path that was never added, or whose adds
// failed, is left alone. At count 0 the file leaves fontconfig.
void RemovePrivateFontFile(const char* path);
// How many adds of the path are in force (0 when none).
int GetPrivateFontFileCount(const char* path);

} // namespace Orvel::AppEngine
