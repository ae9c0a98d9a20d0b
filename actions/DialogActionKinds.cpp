/*
 * Offers the factories of the skin's dialog actions to the model factory, one call after another,
 * and folds the answers into a single flag.
 */
#include "actions/DialogActionKinds.h"

#include "actions/ColorDialogAction.h"
#include "actions/FileDialogActions.h"
#include "actions/MessageBoxAction.h"
#include "skin/factory/SkinModelFactory.h"

namespace Orvel::AppEngine::GUIActions
{

bool RegisterDialogActionFactories(CSkinModelFactory& factory)
{
    bool all = factory.RegisterBuiltInActionFactory("DisplayColorDialog",
                                                    new CLaunchColorDialogActionFactory(), true);
    // The call stands left of the && so that it runs even when the flag is already false. With the
    // operands swapped, one refused name would keep all later kinds from being registered.
    all = factory.RegisterBuiltInActionFactory("DisplayFileOpenDialog",
                                               new CLaunchFileOpenDialogActionFactory(), true) &&
          all;
    all = factory.RegisterBuiltInActionFactory("DisplayFileSaveDialog",
                                               new CLaunchFileSaveDialogActionFactory(), true) &&
          all;
    all = factory.RegisterBuiltInActionFactory("DisplayFolderSelectDialog",
                                               new CLaunchFolderSelectDialogActionFactory(), true) &&
          all;
    all =
        factory.RegisterBuiltInActionFactory("DisplayMessageBox", new CShowMessageBoxActionFactory(), true) &&
        all;
    return all;
}

} // namespace Orvel::AppEngine::GUIActions
