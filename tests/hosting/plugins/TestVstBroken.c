/* Broken modules for the host's tests: without TEST_VST_NO_ENTRY the entry
 * exists and returns null; with it the module exports no entry at all. */

#include "platform/vst2/VST2Interface.h"

#include <stddef.h>

#define TEST_VST_EXPORT __attribute__((visibility("default")))

TEST_VST_EXPORT int OrvelTestVstBrokenCalls = 0;

#ifdef TEST_VST_NO_ENTRY
TEST_VST_EXPORT AEffect* NotAnEntry(VSTHostCallbackProc host)
{
    (void)host;
    return NULL;
}
#else
TEST_VST_EXPORT AEffect* VSTPluginMain(VSTHostCallbackProc host)
{
    (void)host;
    OrvelTestVstBrokenCalls++;
    return NULL;
}
#endif
