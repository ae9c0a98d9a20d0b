#pragma once

// Folder lists: ";"-separated folders ("root_path" attributes of skin actions,
// plug-in search paths) in which a relative path is looked up, in order.

#include <string>
#include <vector>

namespace Orvel::System
{
class IFileSearchFilter;
}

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

// Looks for the file named by the path's last component anywhere under a
// folder (each tree depth first): the preferred folder (when its index is
// valid) first, then every other folder in order. With a filter, the first
// file the filter accepts is taken instead of the name. On success the path
// becomes the found file and its folder's index is answered; -1 with the path
// unchanged when the path has no file name or no folder holds a match.
int FindFileInFolderList(const std::vector<std::string>& folders, std::string& path, int preferred = -1,
                         System::IFileSearchFilter* filter = nullptr);

// The index of the first folder under which the path lies, the path then
// being made relative to it ('/'-separated, normalised); -1 with the path
// unchanged when no folder contains it. A path equal to a folder is contained
// in it and becomes empty.
int FindContainingFolderIndex(const std::vector<std::string>& folders, std::string& path);

// The folder index that a parameter value picks: the value truncated toward
// zero; -1 for a value that is not finite or does not fit an int.
int FolderIndexFromValue(double value);

// The folder at the index, or the first one when the index is out of range;
// null for an empty list.
const char* GetFolderListEntry(const std::vector<std::string>& folders, int index);

} // namespace Orvel::Core
