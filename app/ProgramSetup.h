#pragma once

// A program's setup from the few things that set one program apart: its DSP core,
// its product identity, its options and its JACK client name. Both programs show
// the skin editor over the factory skin of their data folder ("Skins/default.xml").

#include "app/ProgramExports.h"
#include "app/ProgramMain.h"
#include "datamodel/description/ProductIdentity.h"
#include "plugingui/editor/PluginGUIFactory.h"

namespace Orvel::App
{

// The product and package descriptions are made once per identity and live for
// the whole process, as the plug-in record expects of them.
template <const Audio::DSP::CProductIdentity& (*Identity)()>
SProgramSetup MakeProgramSetup(Audio::DSP::IFilter* (*createFilter)(),
                               Audio::Plugin::PluginModelOptions& (*getOptions)(Audio::Plugin::PluginModelOptions&),
                               const char* jackClientName)
{
    SProgramSetup setup;
    setup.product.createProductFilter = createFilter;
    setup.product.createProductGUI = &Audio::Plugin::CreatePluginSkinGUI;
    setup.product.getGlobalProductInfo = []() -> const Audio::DSP::IConstFilterProductInfo* {
        static const Audio::DSP::CFilterProductInfo info = Audio::DSP::MakeProductInfo(Identity());
        return &info;
    };
    setup.product.getGlobalPackageInfo = []() -> const Audio::Plugin::IPackageInfo* {
        static const Audio::Plugin::CPackageInfo info = Audio::DSP::MakePackageInfo(Identity());
        return &info;
    };
    setup.product.getOutputRefreshRate = &Audio::Plugin::GetProductOutputRefreshRate;
    setup.product.getProductOptions = getOptions;
    setup.jackClientName = jackClientName;
    setup.exports = kProgramExports;
    setup.exportCount = kProgramExportCount;
    return setup;
}

} // namespace Orvel::App
