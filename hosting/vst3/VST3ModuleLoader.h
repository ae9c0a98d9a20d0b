#pragma once

// Loading a VST 3 module and reaching its factory. On Linux a module is a
// bundle "X.vst3" whose binary is "Contents/x86_64-linux/X.so"; the binary's
// "ModuleEntry" (given the module's handle) runs when the first handle of
// ours is taken, and its "ModuleExit" before the last one of ours is freed.
// The load-count table of ModuleUtils tells both, so entries and exits stay
// balanced however often a module is loaded beside other users of it (a
// module opened by someone else is still entered once for us).
//
// Threads: loading and unloading run on the GUI thread; one process-wide
// lock keeps the count check and the entry or exit call together.

#include "hosting/common/ModuleUtils.h"
#include "platform/vst3/VST3Base.h"

namespace Orvel::Audio::VST3Host
{

// Loads the bundle or module file at the UTF-8 path and enters it; null when
// it does not load or its entry answers false (the module is freed again, not exited).
Hosting::ModuleHandle LoadVST3Module(const char* path);
// Exits the module when this is our last handle of it, then frees the handle.
void UnloadVST3Module(Hosting::ModuleHandle module);
// The module's factory with one reference, or null ("GetPluginFactory"
// missing or answering null).
Platform::VST3::IPluginFactory* GetVST3ModuleFactory(Hosting::ModuleHandle module);

// The category number of a class's sub-category text ("Fx|Dynamics" is
// dynamics): the first row of the table whose pattern starts the text.
int GetVST3CategoryNumber(const char* subCategories);

} // namespace Orvel::Audio::VST3Host
