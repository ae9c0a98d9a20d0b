#pragma once

// The fixed table of the programs' own entries, reached with "--Quillet <name>":
// the plug-in scan that a program runs in a child copy of itself.

#include "app/ProgramMain.h"

namespace Orvel::App
{

extern const SProgramExport kProgramExports[];
extern const int kProgramExportCount;

} // namespace Orvel::App
