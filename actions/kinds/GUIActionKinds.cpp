/*
 * Holds a fixed table that pairs action type names with functions that make their factories.
 * GetGUIActionKinds exposes the table as a span, and RegisterGUIActionFactories walks it in order,
 * making one new factory per row and handing it to the model factory.
 */
#include "actions/kinds/GUIActionKinds.h"

#include <array>

#include "actions/dialogs/ColorDialogAction.h"
#include "actions/dialogs/FileDialogActions.h"
#include "actions/dialogs/MessageBoxAction.h"
#include "actions/objects/ObjectClipboardActions.h"
#include "actions/objects/ObjectFileActions.h"
#include "actions/folders/OpenDirectoryAction.h"
#include "actions/dialogs/ShellActions.h"
#include "skin/factory/SkinModelFactory.h"

namespace Orvel::AppEngine::GUIActions
{

namespace
{

// Gives every factory class a maker of the same plain function type, so that one table can hold
// them all.
template <class Factory>
ICustomActionFactory* MakeGUIActionFactory()
{
    return new Factory();
}

// The size is part of the type: a fifteenth row does not compile until it is raised, while a
// missing row would leave null pointers that the registration loop would call.
const std::array<SGUIActionKind, 14> g_guiActionKinds{{
    {"DisplayColorDialog", &MakeGUIActionFactory<CLaunchColorDialogActionFactory>},
    {"DisplayFileOpenDialog", &MakeGUIActionFactory<CLaunchFileOpenDialogActionFactory>},
    {"DisplayFileSaveDialog", &MakeGUIActionFactory<CLaunchFileSaveDialogActionFactory>},
    {"DisplayFolderSelectDialog", &MakeGUIActionFactory<CLaunchFolderSelectDialogActionFactory>},
    {"DisplayMessageBox", &MakeGUIActionFactory<CShowMessageBoxActionFactory>},
    {"OpenUrl", &MakeGUIActionFactory<COpenURLActionFactory>},
    {"OpenDirectory", &MakeGUIActionFactory<COpenDirectoryActionFactory>},
    {"RemoveDirectory", &MakeGUIActionFactory<CRemoveDirectoryActionFactory>},
    {"DisplayObjectLoadDialog", &MakeGUIActionFactory<CLaunchObjectLoadDialogActionFactory>},
    {"DisplayObjectSaveDialog", &MakeGUIActionFactory<CLaunchObjectSaveDialogActionFactory>},
    {"CopyObject", &MakeGUIActionFactory<CCopyObjectActionFactory>},
    {"PasteObject", &MakeGUIActionFactory<CPasteObjectActionFactory>},
    {"LoadObject", &MakeGUIActionFactory<CLoadObjectActionFactory>},
    {"SaveObject", &MakeGUIActionFactory<CSaveObjectActionFactory>},
}};

} // namespace

std::span<const SGUIActionKind> GetGUIActionKinds()
{
    return g_guiActionKinds;
}

bool RegisterGUIActionFactories(CSkinModelFactory& factory)
{
    bool all = true;
    // The call stands left of && so that the remaining kinds are still registered after one is
    // refused.
    for (const SGUIActionKind& kind : g_guiActionKinds)
        all = factory.RegisterBuiltInActionFactory(kind.typeName, kind.make(), true, true) && all;
    return all;
}

} // namespace Orvel::AppEngine::GUIActions
