#pragma once

// Calling a VST 2 module's entry. Entries run under one process-wide lock,
// shared by loading and shell walks, so the shell ID published for the
// entry's host-callback question "current ID" belongs to exactly one call.

#include "hosting/common/ModuleUtils.h"
#include "platform/vst2/VST2Interface.h"

#include <mutex>

namespace Orvel::Audio::VSTHost
{

std::recursive_mutex& GetVSTLoaderLock();
// The shell ID published for the entry being called; 0 outside a load.
int GetCurrentVSTShellID();

// "VSTPluginMain", else "main", each only when it lies inside the module; null when neither.
Platform::VST2::VSTPluginMainProc FindVSTEntry(Hosting::ModuleHandle module);
// Calls the entry with our host callback under the loader lock, with
// `shellID` published for the call (0: nothing published).
Platform::VST2::AEffect* CallVSTEntry(Platform::VST2::VSTPluginMainProc entry, int shellID);

// The host callback handed to every module entry.
intptr_t VSTHostCallback(Platform::VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                         void* pointer, float option);

} // namespace Orvel::Audio::VSTHost
