/*
 * Gives the scanner a new class iterator for a module path, keeping no pointer to it.
 */
#include "hosting/vst3/VST3ScanFormat.h"

#include "hosting/vst3/VST3PluginIterator.h"

namespace Orvel::Audio::VST3Host
{

Hosting::IPluginFactoryIterator* CVST3ScanFormat::CreateIterator(const char* modulePath) const
{
    return new CVST3PluginIterator(modulePath);
}

} // namespace Orvel::Audio::VST3Host
