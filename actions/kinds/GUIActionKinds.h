#pragma once

// The GUI action kinds: the ACTION types that need a window, a dialog or the
// clipboard. The skin UI element handler registers them with the model
// factory of every skin it builds, before the skin is parsed; a kind that the
// skin's host registers under the same name hides one of them.

#include <span>

#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine
{

class CSkinModelFactory;

namespace GUIActions
{

struct SGUIActionKind
{
    const char* typeName;
    // A new, default-constructed factory; the caller owns it.
    ICustomActionFactory* (*make)();
};

// The fourteen kinds in the order of their registration.
std::span<const SGUIActionKind> GetGUIActionKinds();

// Registers a new owned factory of every kind, in order, among the model
// factory's built-in factories. True when every kind was taken; a name that
// was registered before keeps its factory and the new one is deleted.
bool RegisterGUIActionFactories(CSkinModelFactory& factory);

} // namespace GUIActions

} // namespace Orvel::AppEngine
