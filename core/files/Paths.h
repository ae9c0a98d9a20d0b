#pragma once

#include "core/strings/CharString.h"

// Path arithmetic on text only; nothing here touches the file system.
// '/' is the separator. '\\' is accepted on input and read as '/', so paths
// written on Windows (in skins and presets) still work; normalisation and the
// joining functions write '/'. A path is absolute when it starts with a
// separator. Comparisons are case-sensitive.
namespace Orvel::Core
{

// Reads '\\' as '/', collapses repeated separators, drops "." components and
// trailing separators and resolves ".." against the nearest earlier real
// component. The root is kept ("//a//b/" gives "/a/b", "/" stays "/") and
// never climbed above ("/a/../../x" gives "/x"); a relative path keeps the
// ".." it cannot resolve ("a/../../b" gives "../b"). A path that reduces to
// nothing gives "".
void NormalizePath(TDynamicVector<char>& path);

bool IsAbsolutePath(const TDynamicVector<char>& path);

// Normalises the path; when it is relative, puts the normalised base and a
// separator in front of it (no separator after an empty base or one ending in
// '/') and returns true. Returns false, leaving the path normalised, when it
// is absolute already. The joined result is not normalised again.
bool MakePathAbsolute(TDynamicVector<char>& path, const char* base);

// Normalises the path and, when it lies below the normalised base, keeps only
// the part after the base and its separator and returns true. The path of the
// base folder itself becomes "" and gives false; any other path stays
// normalised and gives false, as does a null or empty base.
bool MakePathRelative(TDynamicVector<char>& path, const char* base);

// Normalises the path and replaces it by its parent: "/a/b" gives "/a", "/a"
// gives "/", "/" stays "/". Where the parent cannot be named the path climbs:
// "a" gives "a/..", "" gives "..", "../x" gives ".." and then "../..".
void MakeParentPath(TDynamicVector<char>& path);

// Appends '/' unless the path is empty or ends with a separator, then the name
// (null counts as "").
void AppendPathComponent(TDynamicVector<char>& path, const char* name);
// Appends '/' unless the path is empty or ends with a separator.
void AppendPathSeparator(TDynamicVector<char>& path);
// Removes trailing separators, keeping the first character of a path made only
// of separators (the root).
void TrimTrailingSeparators(TDynamicVector<char>& path);
// Turns every '\\' into '/' (for texts shown to scripts and written to files).
void ToForwardSlashes(TDynamicVector<char>& path);
// Inserts the text before the last dot of the last component; no change when
// that component has no dot.
void InsertBeforeExtension(TDynamicVector<char>& path, const char* text);

// The functions below return a new array that the caller frees with delete[];
// a null path counts as "".

// The last component's text from its last dot on, dot included ("x.tar.gz"
// gives ".gz"); "" when the last component has no dot ("/a.b/c" gives "").
char* GetPathExtension(const char* path);
// The last non-empty component (trailing separators skipped); the whole text
// without separators; "" when the path is only separators.
char* GetPathFileName(const char* path);
// The file name up to, not including, its last dot; the whole file name when
// it has no dot ("x.tar.gz" gives "x.tar").
char* GetPathFileTitle(const char* path);
// The text up to and including the last separator, as written; "" without one.
char* GetPathDirectory(const char* path);

// Replaces each of \ / " * ? < > : | in the name, in place, by the replacement
// character; a replacement of '\0' cuts the name at the first of them. Returns
// false when the name is null or empty, or afterwards holds only replacement
// characters (or nothing); true otherwise.
bool SanitizeFileName(char* name, char replacement);

} // namespace Orvel::Core
