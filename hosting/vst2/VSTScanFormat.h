#pragma once

// VST 2 for the plug-in scanner: "*.so" module files, "scanned-vst.txt",
// information files under "Plugins/VST" named "<name> [VST].plgnfo", the
// effects of a module walked by CVSTPluginIterator.

#include "hosting/common/PluginScanFormat.h"

namespace Orvel::Audio::VSTHost
{

class CVSTScanFormat : public Hosting::CPluginScanFormat
{
public:
    CVSTScanFormat() : CPluginScanFormat("VST", "so", "scanned-vst.txt", "VST", " [VST]", false) {}

    Hosting::IPluginFactoryIterator* CreateIterator(const char* modulePath) const override;
};

} // namespace Orvel::Audio::VSTHost
