/*
 * Gives a model the factories for loading and saving objects, with and without a dialog, and for
 * the shell actions. The outcome is one flag, which does not tell which kind was refused.
 */
#include "actions/FileActionKinds.h"

#include "actions/ObjectFileActions.h"
#include "actions/ShellActions.h"
#include "skin/factory/ActionFactoryRegistry.h"

namespace Orvel::AppEngine::GUIActions
{

bool RegisterFileActionKinds(ICustomAppModel& model)
{
    bool registered = model.RegisterActionFactory("LoadObject", new CLoadObjectActionFactory(), true);
    // The flag is tested after the call, here and below, so that a name already in use does not
    // stop the remaining kinds from being registered.
    registered =
        model.RegisterActionFactory("SaveObject", new CSaveObjectActionFactory(), true) && registered;
    registered = model.RegisterActionFactory("DisplayObjectLoadDialog",
                                             new CLaunchObjectLoadDialogActionFactory(), true) &&
                 registered;
    registered = model.RegisterActionFactory("DisplayObjectSaveDialog",
                                             new CLaunchObjectSaveDialogActionFactory(), true) &&
                 registered;
    registered = model.RegisterActionFactory("OpenUrl", new COpenURLActionFactory(), true) && registered;
    registered = model.RegisterActionFactory("RemoveDirectory", new CRemoveDirectoryActionFactory(), true) &&
                 registered;
    return registered;
}

} // namespace Orvel::AppEngine::GUIActions
