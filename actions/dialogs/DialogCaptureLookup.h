#pragma once

// What a dialog action needs of the skin's UI around a dialog: the skin's own
// widget (the dialog's owner) and the UI's capture actions that frame the
// dialog's edits as one undo step ("gui.BeginCapture", "gui.EndCapture").
// Filled when the action connects; each part may be absent.

namespace Orvel::GUI
{
class IWidget;
}
namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::AppEngine
{

class IAppModelConnect;

namespace GUIActions
{

struct CDialogCaptureLookup
{
    // Looks the three objects up through the connector; always true, a
    // missing one stays null (the recording connector of the pre-parse pass
    // thereby learns all three names).
    bool Fill(IAppModelConnect& model);
    void Clear();

    // Not owned; null when absent.
    GUI::IWidget* widget = nullptr;
    DataModel::Objects::IConstAction* beginCapture = nullptr;
    DataModel::Objects::IConstAction* endCapture = nullptr;
};

} // namespace GUIActions

} // namespace Orvel::AppEngine
