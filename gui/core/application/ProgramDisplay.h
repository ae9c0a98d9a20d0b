#pragma once

// The first step of a GUI program: the X display for its GUI thread. A program started
// without a display says so in one line and exits with kNoDisplayExitCode instead of
// failing later at its first window.

#include <cstdio>

namespace Orvel::GUI
{

constexpr int kNoDisplayExitCode = 3;

// Opens the display named by DISPLAY for the calling thread, which becomes the GUI
// thread. Without one, writes "<program>: <reason>" as one line to `errors` and
// answers false.
bool OpenProgramDisplay(const char* programName, std::FILE* errors = stderr);

} // namespace Orvel::GUI
