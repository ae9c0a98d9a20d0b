#pragma once

// One plug-in of a module, as the loaders of plug-in files see it: its name,
// and copies of itself. A factory of the VST 2 or VST 3 model values makes
// the property value that loads that plug-in; the iterators over a module's
// plug-ins hand out factories they own.

#include "core/Collections.h"

namespace Orvel::Audio::Hosting
{

class IAudioPluginPropertyValueFactory
{
public:
    // The plug-in's name (UTF-8); lives as long as the factory.
    virtual const char* GetName() const = 0;
    // A new copy owned by the caller.
    virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
    virtual ~IAudioPluginPropertyValueFactory() = default;
};

using IPluginFactoryIterator = Core::IConstIterator<IAudioPluginPropertyValueFactory>;

} // namespace Orvel::Audio::Hosting
