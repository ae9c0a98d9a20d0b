#pragma once

// One plug-in of a module, as the loaders of plug-in files see it: its name,
// and copies of itself. A factory of the VST 2 or VST 3 model values makes
// the property value that loads that plug-in; the iterators over a module's
// plug-ins hand out factories they own.

#include "core/base/Collections.h"
#include "pluginhost/AudioPluginPropertyValue.h"

namespace Orvel::Audio::Hosting
{

class IAudioPluginPropertyValueFactory
{
public:
    // The texts (UTF-8) live as long as the factory: the module's vendor, the
    // plug-in's name, its identifier as text, the module file.
    virtual const char* GetVendor() const = 0;
    virtual const char* GetName() const = 0;
    virtual const char* GetId() const = 0;
    virtual const char* GetModulePath() const = 0;
    // A new value of this plug-in owned by the caller, or null. With `loadNow`
    // the plug-in is created (null when it cannot be); without, the value only
    // takes the module path, identifier and name.
    virtual PluginHost::IAudioPluginPropertyValue* CreateValue(bool loadNow) const = 0;
    // A new copy owned by the caller.
    virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
    virtual ~IAudioPluginPropertyValueFactory() = default;
};

using IPluginFactoryIterator = Core::IConstIterator<IAudioPluginPropertyValueFactory>;

} // namespace Orvel::Audio::Hosting
