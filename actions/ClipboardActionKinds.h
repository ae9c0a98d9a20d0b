#pragma once

// The GUI action kinds that copy and paste model objects through the desktop
// clipboard: "CopyObject" and "PasteObject". The skin UI element handler
// registers them with each skin model it builds.

namespace Orvel::AppEngine
{

class ICustomAppModel;

namespace GUIActions
{

// Registers one new factory per kind (owned by the model's registry). True
// when every kind was registered; a kind the application registered before
// under the same name stays and gives false.
bool RegisterClipboardActionKinds(ICustomAppModel& model);

} // namespace GUIActions

} // namespace Orvel::AppEngine
