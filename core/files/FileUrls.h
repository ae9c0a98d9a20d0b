#pragma once

// File URLs and the text/uri-list form in which desktop programs exchange file
// lists (dragged or copied files): one URL a line, lines ended by CR LF, lines
// starting with '#' being comments.

#include <string>
#include <vector>

namespace Orvel::System
{

// "file://" followed by the absolute path with every byte outside the
// unreserved characters and '/' percent-encoded (so also ',' and ' ').
std::string MakeFileUrl(const char* absolutePath);

// The local path of a file URL: "file:///p", "file://localhost/p" or "file:/p",
// percent-decoded. False for another scheme or host, a bad escape, or a path
// that is empty or holds a zero byte, raw or decoded.
bool ParseFileUrl(const std::string& url, std::string& path);

// The paths as a text/uri-list, each line ended by CR LF.
std::string MakeUriList(const std::vector<std::string>& absolutePaths);
// The local paths of a text/uri-list in order; comments, blank lines and URLs
// that are not local files are left out. Lines may end by CR LF or LF alone.
std::vector<std::string> ParseUriList(const std::string& text);

} // namespace Orvel::System
