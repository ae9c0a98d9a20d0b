/* A VST 2 module that takes down the process that loads it, as a faulty
 * plug-in does: its entry aborts. Only plug-in scans in a child process may
 * load it. */

#include "platform/vst2/VST2Interface.h"

#include <stdlib.h>

#define TEST_VST_EXPORT __attribute__((visibility("default")))

TEST_VST_EXPORT AEffect* VSTPluginMain(VSTHostCallbackProc host)
{
    (void)host;
    abort();
}
