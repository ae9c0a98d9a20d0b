/*
 * Describes the distortion filter to the shared built-in plug-in factory and registers it once per
 * process. A setup record gathers the identifier, the package names, the function that makes each
 * plug-in's filter and the model options; the first registration call consumes it, and later calls
 * only report the outcome.
 */
#include "products/gritbox/FraymaxPlugin.h"

#include "plugin/builtin/SharedAudioPluginFactory.h"
#include "products/gritbox/FraymaxFilter.h"

namespace Orvel::PluginsFilters
{

namespace
{

Audio::DSP::IFilter* CreateCore()
{
    return new CFraymax(2, false);
}

Audio::Plugin::CSharedAudioPluginSetup FraymaxSetup()
{
    Audio::Plugin::CSharedAudioPluginSetup setup;
    setup.classId = kFraymaxPluginId;
    setup.package = &FraymaxPackage();
    setup.createCore = &CreateCore;
    setup.configFlags = 0;
    Audio::Plugin::PluginModelOptions& options = setup.options;
    options.flag1 = true;
    options.undoHistorySize = 0;
    options.presetSkins = true;
    options.defaultPresetMode = 2;
    options.cpuMeter = false;
    options.flag6 = true;
    options.flag7 = false;
    options.flag8 = true;
    options.flag9 = options.flag10 = options.flag11 = options.flag12 = false;
    options.ioConfigurationChoice = false;
    options.reserved = 0;
    setup.createEditor = nullptr; // the component brings no editor
    return setup;
}

} // namespace

const Audio::Plugin::IPackageInfo& FraymaxPackage()
{
    static const Audio::Plugin::CPackageInfo package("Zentrik", "Zentrik's Pentrel", "Zentrik's Fraymax");
    return package;
}

const char* RegisterFraymaxPlugin()
{
    // Constructed on the first call only: a refused registration is not tried again, however often
    // the function is called.
    static const Audio::Plugin::CSharedAudioPluginFactoryRegistration registration(FraymaxSetup());
    return registration.GetFactory() != nullptr ? kFraymaxPluginId : nullptr;
}

} // namespace Orvel::PluginsFilters
