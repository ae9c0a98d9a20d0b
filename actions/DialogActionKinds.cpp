#include "actions/DialogActionKinds.h"

#include "actions/ColorDialogAction.h"
#include "actions/MessageBoxAction.h"
#include "skin/factory/SkinModelFactory.h"

namespace Orvel::AppEngine::GUIActions
{

bool RegisterDialogActionFactories(CSkinModelFactory& factory)
{
    bool all = factory.RegisterBuiltInActionFactory("DisplayColorDialog", new CLaunchColorDialogActionFactory(), true);
    all = factory.RegisterBuiltInActionFactory("DisplayMessageBox", new CShowMessageBoxActionFactory(), true) && all;
    return all;
}

} // namespace Orvel::AppEngine::GUIActions
