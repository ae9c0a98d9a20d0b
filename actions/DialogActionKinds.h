#pragma once

// The dialog kinds of the skin's UI: "DisplayColorDialog",
// "DisplayFileOpenDialog", "DisplayFileSaveDialog",
// "DisplayFolderSelectDialog" and "DisplayMessageBox". The skin UI registers
// them with the model factory of each skin it loads.

namespace Orvel::AppEngine
{

class CSkinModelFactory;

namespace GUIActions
{

// Registers one owned factory per kind among the factory's built-in action
// factories (a kind that the application registers replaces it); true when
// every kind was taken (false when a name was registered already).
bool RegisterDialogActionFactories(CSkinModelFactory& factory);

} // namespace GUIActions

} // namespace Orvel::AppEngine
