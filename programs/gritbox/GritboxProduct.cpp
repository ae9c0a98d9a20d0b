// Gritbox's product record: the amplifier chain as the plug-in's DSP core.

#include "programs/gritbox/GritboxProduct.h"

#include "app/ProgramMain.h"
#include "datamodel/description/ProductIdentity.h"
#include "plugingui/PluginGUIFactory.h"
#include "products/gritbox/Gritbox.h"

namespace
{

using namespace Orvel;

Audio::DSP::IFilter* CreateFilter()
{
    return new PluginsFilters::CGritbox();
}

// The editor: the skin editor, which shows the factory skin of the program's data
// folder ("Skins/default.xml").
Audio::Plugin::IPluginGUI* CreateGUI()
{
    return Audio::Plugin::CreatePluginSkinGUI();
}

const Audio::DSP::IConstFilterProductInfo* ProductInfo()
{
    static const Audio::DSP::CFilterProductInfo info = Audio::DSP::MakeProductInfo(Audio::DSP::GetGritboxIdentity());
    return &info;
}

const Audio::Plugin::IPackageInfo* PackageInfo()
{
    static const Audio::Plugin::CPackageInfo info = Audio::DSP::MakePackageInfo(Audio::DSP::GetGritboxIdentity());
    return &info;
}

} // namespace

Orvel::App::SProgramSetup MakeGritboxSetup()
{
    Orvel::App::SProgramSetup setup;
    setup.product.createProductFilter = &CreateFilter;
    setup.product.createProductGUI = &CreateGUI;
    setup.product.getGlobalProductInfo = &ProductInfo;
    setup.product.getGlobalPackageInfo = &PackageInfo;
    setup.product.getOutputRefreshRate = &Orvel::Audio::Plugin::GetProductOutputRefreshRate;
    setup.product.getProductOptions = &Orvel::Audio::Plugin::GetGritboxProductOptions;
    setup.jackClientName = "Gritbox";
    return setup;
}
