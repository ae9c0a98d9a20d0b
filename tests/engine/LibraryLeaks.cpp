// The engine tests open the process-wide PortMidi catalogue: the same library
// leak suppressions as the device tests.
#include "../audioio/devices/LibraryLeaks.cpp"
