// Gritbox's product record: the amplifier chain as the plug-in's DSP core.

#include "programs/gritbox/GritboxProduct.h"

#include "app/ProgramSetup.h"
#include "products/gritbox/Gritbox.h"

namespace
{

Orvel::Audio::DSP::IFilter* CreateFilter()
{
    using namespace Orvel;
    return new PluginsFilters::CGritbox();
}

} // namespace

Orvel::App::SProgramSetup MakeGritboxSetup()
{
    return Orvel::App::MakeProgramSetup<&Orvel::Audio::DSP::GetGritboxIdentity>(
        &CreateFilter, &Orvel::Audio::Plugin::GetGritboxProductOptions, "Gritbox");
}
