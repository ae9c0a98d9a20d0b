#pragma once

// Folder lists: ";"-separated folders ("root_path" attributes of skin actions,
// plug-in search paths) in which a relative path is looked up, in order.

#include <string>
#include <vector>

namespace Orvel::Core
{

// Appends every piece of `text` between separators, normalised, skipping
// empty pieces (also pieces that normalise to nothing). A null text appends nothing.
void SplitFolderList(std::vector<std::string>& folders, const char* text, char separator = ';');

// For a relative path: the preferred folder (when its index is valid), then
// every other folder in order, is joined with the path; the first joined path
// that exists (or, without `mustExist`, the first one) replaces the path and
// its folder's index is answered. -1 with the path unchanged for an absolute
// path and when no folder fits.
int ResolvePathInFolderList(const std::vector<std::string>& folders, std::string& path, bool mustExist,
                            int preferred = -1);

// The index of the first folder under which the path lies, the path then
// being made relative to it ('/'-separated, normalised); -1 with the path
// unchanged when no folder contains it. A folder does not contain itself.
int FindContainingFolderIndex(const std::vector<std::string>& folders, std::string& path);

// The folder at the index, or the first one when the index is out of range;
// null for an empty list.
const char* GetFolderListEntry(const std::vector<std::string>& folders, int index);

} // namespace Orvel::Core
