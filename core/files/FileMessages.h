#pragma once

#include <string>

// One form for every message about a file, in a box and on stderr alike:
//
//   Could not load the preset file "/home/ann/Documents/Gritbox/Lead.preset": it is not a
//   preset file. The current preset stays.
//
// what could not be done and to which file (named by its full path, so that a mistyped
// folder shows too), what happened, and what the program does now. A relative path is
// named from the current folder.
namespace Orvel::Core
{

// `failed`: what could not be done, "load the preset file"; `happened`: why, "it is not a
// preset file"; `now`: what the program does instead, "The current preset stays" (a
// sentence; empty: none). Each without its closing full stop.
std::string FileMessage(const std::string& failed, const std::string& path, const std::string& happened,
                        const std::string& now);

// The path as a message names it: absolute and normalised, as written when it is empty.
std::string FullPathForMessage(const std::string& path);

} // namespace Orvel::Core
