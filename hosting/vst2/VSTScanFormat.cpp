/*
 * Each call allocates a new iterator for the given module path and keeps no pointer to it.
 */
#include "hosting/vst2/VSTScanFormat.h"

#include "hosting/vst2/VSTPluginIterator.h"

namespace Orvel::Audio::VSTHost
{

Hosting::IPluginFactoryIterator* CVSTScanFormat::CreateIterator(const char* modulePath) const
{
    return new CVSTPluginIterator(modulePath);
}

} // namespace Orvel::Audio::VSTHost
