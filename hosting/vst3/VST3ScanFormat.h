#pragma once

// VST 3 as the plug-in scanner sees it: "X.vst3" bundles taken whole, their
// audio-module classes walked by loading the bundle.

#include "hosting/common/PluginScanFormat.h"

namespace Orvel::Audio::VST3Host
{

class CVST3ScanFormat : public Hosting::CVST3ScanFormatBase
{
public:
    Hosting::IPluginFactoryIterator* CreateIterator(const char* modulePath) const override;
};

} // namespace Orvel::Audio::VST3Host
