/*
 * Builds the table FindOwnExport searches, holding the plug-in scan's entry.
 */
#include "app/ProgramExports.h"

#include "hosting/scan/InteractivePluginsScanner.h"

namespace Orvel::App
{

namespace
{

// Adapts the type: char** does not convert to const char** implicitly.
int RunPluginsScanEntry(int argc, char** argv)
{
    return PluginsScanExec(argc, const_cast<const char**>(argv));
}

} // namespace

const SProgramExport kProgramExports[] = {{Audio::PluginHost::kPluginsScanEntryName, &RunPluginsScanEntry}};
const int kProgramExportCount = static_cast<int>(sizeof(kProgramExports) / sizeof(kProgramExports[0]));

} // namespace Orvel::App
