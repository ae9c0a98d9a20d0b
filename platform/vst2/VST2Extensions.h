#pragma once

// The maker's extensions between our host and effects that speak them: the
// effect answers the can-do text "hasZentrikExtensions" with this magic, and
// every extension call (effVendorSpecific) carries it as its index and expects
// it back. The option selects the operation. C and C++.

#define ORVEL_VST2_EXTENSIONS_MAGIC 0x5A6E7478 /* "Zntx" */

enum EVSTExtensionOption
{
    kVstExtGetVersion = 0,
    kVstExtHostSupport = 1,
    kVstExtBeginStateLock = 2,
    kVstExtEndStateLock = 3,
    kVstExtSetDisplayScale = 4,
    kVstExtGetBypass = 5
};

// The other host vendor's display extension: effVendorSpecific with this
// index (value = parameter index) converts values and texts; an answer of at
// least ORVEL_VST2_DISPLAY_EXTENSION_ANSWER means the effect took the request.
#define ORVEL_VST2_DISPLAY_EXTENSION_INDEX 7
#define ORVEL_VST2_DISPLAY_EXTENSION_ANSWER 0xBEEF
