#pragma once

// The file layout the plug-in fuzz targets run against: fixed factory paths
// and no documents folder, so that a run creates no folders.

#include "plugin/settings/AudioPluginFilePaths.h"

namespace Orvel::Fuzzing
{

class CFixedPluginPaths : public Audio::Plugin::CAudioPluginFilePathsBase
{
public:
    CFixedPluginPaths()
    {
        SetFactoryPaths("/opt/Gritbox data");
        m_productKey = "Zentrik_Gritbox_";
    }
};

} // namespace Orvel::Fuzzing
