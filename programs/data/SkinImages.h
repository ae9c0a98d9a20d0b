#pragma once

// The images of the programs' factory skins, drawn with cairo at build time to the sizes
// that the skin files (kept beside each program's sources) give them.

#include <filesystem>
#include <string>

// Draws every image of the program's default skin into its skins folder; false when
// the program is unknown or a file cannot be written.
bool DrawDefaultSkinImages(const std::string& program, const std::filesystem::path& folder);
