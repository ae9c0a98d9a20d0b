#pragma once

// The entry of both programs: either one of the program's own entries, named on the
// command line after "--Quillet" (a program starts a copy of itself that way for a
// plug-in scan), or the standalone application. The entries come from a fixed table
// that the program hands in; a command line can never reach any other function.

#include "datamodel/description/PluginFromCoreSettings.h"

namespace Orvel::GUI
{
class IApplicationHandler;
}

namespace Orvel::Audio::IO
{
class IAudioSystem;
}

namespace Orvel::Audio::MIDIIO
{
class IMIDISystem;
}

namespace Orvel::App
{

// An entry of the program's table: called with the program path, the entry's name
// and the words after it; its result is the exit code.
using ProgramEntry = int (*)(int argc, char** argv);

struct SProgramExport
{
    const char* name;
    ProgramEntry entry;
};

// What one program is made of: its product functions and its table of entries.
struct SProgramSetup
{
    Audio::Plugin::CProductFunctions product;
    const SProgramExport* exports = nullptr;
    int exportCount = 0;
    // The JACK client name; the application name when null.
    const char* jackClientName = nullptr;
    // The audio and MIDI catalogues; null: the process-wide ones.
    Audio::IO::IAudioSystem* audioSystem = nullptr;
    Audio::MIDIIO::IMIDISystem* midiSystem = nullptr;
};

// The entry of the table whose name equals `name` byte for byte; null for null, an
// empty name or a name outside the table.
ProgramEntry FindOwnExport(const SProgramSetup& setup, const char* name);

// The process's exit code. With "--Quillet <name> ..." and a name of the table, the
// entry runs with (argc - 1, program path, name, ...) and nothing else is touched.
// Otherwise the application runs: without a display, one line on standard error and
// GUI::kNoDisplayExitCode. SIGINT, SIGTERM and SIGHUP end the message loop in order
// (a second signal exits at once).
int ProgramMain(int argc, char** argv, const SProgramSetup& setup);

// What both programs add to the lower layers before their application starts
// (idempotent): ALSA's complaints held while devices are probed, the network audio
// sub-system appended to the device catalogues (with its "Network MIDI" ports) and
// its skinned settings dialog as the device's control panel, and the plug-in file
// loaders in every chain slot built from then on. ProgramMain calls it.
void InstallProgramServices();

// The application of the program set up by the running ProgramMain (null without
// one, or when it cannot be made).
GUI::IApplicationHandler* CreatePluginApplication();
// Null is ignored.
void DestroyPluginApplication(GUI::IApplicationHandler* handler);

} // namespace Orvel::App
