/*
 * Adds the copy and paste factories to a model's action registry and reports both results as one.
 */
#include "actions/ClipboardActionKinds.h"

#include "actions/ObjectClipboardActions.h"
#include "skin/factory/ActionFactoryRegistry.h"

namespace Orvel::AppEngine::GUIActions
{

bool RegisterClipboardActionKinds(ICustomAppModel& model)
{
    // Stored before they are combined, so a refused first kind cannot keep the second from being
    // registered.
    const bool copy = model.RegisterActionFactory("CopyObject", new CCopyObjectActionFactory(), true);
    const bool paste = model.RegisterActionFactory("PasteObject", new CPasteObjectActionFactory(), true);
    return copy && paste;
}

} // namespace Orvel::AppEngine::GUIActions
