// Tidewell's product record: the 32-channel network receiver as the plug-in's DSP core.

#include "programs/tidewell/TidewellProduct.h"

#include "app/ProgramSetup.h"
#include "products/tidewell/NetworkReceiverFilter.h"

namespace
{

Orvel::Audio::DSP::IFilter* CreateFilter()
{
    using namespace Orvel;
    return new PluginsFilters::CNetworkReceiverFilter(Audio::Plugin::kTidewellReceiverChannels);
}

} // namespace

Orvel::App::SProgramSetup MakeTidewellSetup()
{
    return Orvel::App::MakeProgramSetup<&Orvel::Audio::DSP::GetTidewellIdentity>(
        &CreateFilter, &Orvel::Audio::Plugin::GetTidewellProductOptions, "Tidewell");
}
