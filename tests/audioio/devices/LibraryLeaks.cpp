// PortMidi keeps the default device names it reads at start-up in strings
// that it never frees (one set per Pm_Initialize). The leak checker of the
// sanitizer build is told about them here, so that it still reports ours.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:find_default_device\n";
}
