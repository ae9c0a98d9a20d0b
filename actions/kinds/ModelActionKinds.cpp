// The model action kinds, registered with every skin model factory made while
// the process runs (the built-in table; a kind that the application registers
// under the same name replaces one of these for its skins).

#include "actions/model/LoadURLAction.h"
#include "actions/model/PCAnalyzeAction.h"
#include "actions/model/PCMapActions.h"
#include "actions/folders/ScanDirectoryAction.h"
#include "actions/model/SequenceAction.h"
#include "skin/factory/SkinModelFactory.h"

namespace Orvel::AppEngine
{

namespace
{

template <class Factory>
ICustomActionFactory* MakeModelActionFactory()
{
    return new Factory();
}

const CModelActionFactoryType g_sequenceKind("Sequence", &MakeModelActionFactory<CSequenceActionFactory>);
const CModelActionFactoryType g_pcAnalyzeKind("PCAnalyze", &MakeModelActionFactory<CPCAnalyzeActionFactory>);
const CModelActionFactoryType g_pcProjectKind("PCProject", &MakeModelActionFactory<CPCProjectActionFactory>);
const CModelActionFactoryType g_pcSynthesizeKind("PCSynthesize", &MakeModelActionFactory<CPCSynthesizeActionFactory>);
const CModelActionFactoryType g_scanDirectoryKind("ScanDirectory",
                                                  &MakeModelActionFactory<CScanDirectoryActionFactory>);
const CModelActionFactoryType g_loadUrlKind("LoadURL", &MakeModelActionFactory<CLoadURLActionFactory>);
const CModelActionFactoryType g_loadUrlOtherSpelling("LoadUrl", &MakeModelActionFactory<CLoadURLActionFactory>);

} // namespace

} // namespace Orvel::AppEngine
