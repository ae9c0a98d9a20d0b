#pragma once

// ICustomPluginGUI: a plug-in editor that also takes the product's custom
// action factories and named objects for its skins (the face the product's
// GUI factory hands out).

#include "plugin/interfaces/PluginGUI.h"
#include "skin/factory/ActionFactoryRegistry.h"

namespace Orvel::Runtime
{
class IDynamicObject;
}

namespace Orvel::Audio::Plugin
{

class ICustomPluginGUI : public virtual IPluginGUI, public virtual AppEngine::ICustomAppModel
{
public:
    // Appends a named object that skins may use by that name; `ownership` as
    // the skin model's (1: the editor deletes it). Always true.
    virtual bool AddCustomObject(const char* name, Runtime::IDynamicObject* object, int ownership) = 0;
    ~ICustomPluginGUI() override = default;
};

} // namespace Orvel::Audio::Plugin
