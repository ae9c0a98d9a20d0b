#pragma once

// Where the binary of a VST 3 module lies. A module is a bundle folder
// "X.vst3" holding "Contents/x86_64-linux/X.so"; a plain "X.vst3" file (the
// older single-file form) is the binary itself.

#include <string>

namespace Orvel::Platform::VST3
{

// The folder of binaries for this machine inside a bundle.
inline constexpr const char* kVST3BundleArchitectureFolder = "Contents/x86_64-linux";

// The binary to load for the UTF-8 path of a bundle or module file (a trailing
// "/" is ignored); empty when the path names neither. A bundle reached by a
// link under another name holds the binary named after the bundle the link
// leads to: that one is taken when none is named after the path as written.
std::string GetVST3ModuleBinaryPath(const char* path);

} // namespace Orvel::Platform::VST3
