#pragma once

// Root folder lists ("root_path" attributes): ";"-separated folders in which
// an action looks up a relative path, in order.

#include <string>
#include <vector>

namespace Orvel::AppEngine
{

// Appends every piece of `text` between separators, normalised, skipping
// empty pieces (also pieces that normalise to nothing). A null text appends nothing.
void SplitRootPaths(std::vector<std::string>& roots, const char* text, char separator = ';');

// For a relative path: the preferred root (when its index is valid), then
// every other root in order, is joined with the path; the first joined path
// that exists (or, without `mustExist`, the first one) replaces the path and
// its root's index is answered. -1 with the path unchanged for an absolute
// path and when no root fits.
int ResolvePathInRoots(const std::vector<std::string>& roots, std::string& path, bool mustExist, int preferred = -1);

} // namespace Orvel::AppEngine
