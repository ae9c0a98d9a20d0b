/*
 * Finds what a dialog action needs from its surroundings: the actions that frame an edit and the
 * widget the dialog belongs to. Fill overwrites all three pointers and Clear drops them.
 */
#include "actions/DialogCaptureLookup.h"

#include "core/DynamicObject.h"
#include "datamodel/capture/links/Action.h"
#include "gui/core/WidgetInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine::GUIActions
{

bool CDialogCaptureLookup::Fill(IAppModelConnect& model)
{
    namespace Obj = DataModel::Objects;
    beginCapture = Runtime::GetInterfaceAs<Obj::IConstAction>(model.GetObject("gui.BeginCapture"));
    endCapture = Runtime::GetInterfaceAs<Obj::IConstAction>(model.GetObject("gui.EndCapture"));
    widget = nullptr;
    if (Runtime::IDynamicObject* holder = model.GetObject("orvelUI.widget"))
        widget = Runtime::GetInterfaceAs<GUI::IWidget>(holder);
    // Nothing found still counts as success, so the user of the lookup must test the capture
    // actions before running them.
    return true;
}

void CDialogCaptureLookup::Clear()
{
    widget = nullptr;
    beginCapture = nullptr;
    endCapture = nullptr;
}

} // namespace Orvel::AppEngine::GUIActions
