#pragma once

// Plug-in models of built-in components that a product hosts inside its own
// signal chain. All models of one component (same package and component
// names) share one static settings object: the first one made creates it, the
// last one destroyed destroys it, so a component's "global.pref" is read once
// per lifetime of that shared object.

#include "plugin/model/AudioPluginInternals.h"

#include <string>

namespace Orvel::Audio::Plugin
{

// Which file layout a component's shared settings use; the key does not
// include them, so the first model of a component decides.
enum ESharedConfigFlags : int
{
    kSharedConfigExternal = 2,      // CSharedExternalAudioPluginFilePaths
    kSharedConfigNoUserFolders = 4, // CSharedAudioPluginFilePathsNoCreate
};

// Holds one use of the shared settings of a component, keyed "package/component"
// ("" without a package description).
class CSharedAudioPluginConfigHolder
{
public:
    CSharedAudioPluginConfigHolder(const IPackageInfo* package, int flags);
    ~CSharedAudioPluginConfigHolder();
    CSharedAudioPluginConfigHolder(const CSharedAudioPluginConfigHolder&) = delete;
    CSharedAudioPluginConfigHolder& operator=(const CSharedAudioPluginConfigHolder&) = delete;

    CAudioPluginInternalsBase::IStaticSettings& GetSharedSettings() { return *m_settings; }
    const std::string& GetConfigKey() const { return m_key; }

    // Uses of the configuration under that key now; 0 when there is none.
    static int GetUseCount(const std::string& key);

private:
    std::string m_key;
    CAudioPluginInternalsBase::IStaticSettings* m_settings = nullptr;
};

// The model of one built-in component instance. The holder is built first and
// released last, so the model never outlives the settings it uses.
class CSharedAudioPluginInternals : public CSharedAudioPluginConfigHolder, public CAudioPluginInternalsBase
{
public:
    CSharedAudioPluginInternals(const PluginFromCoreSettings& record, const char* hostKind, int flags,
                                System::IThreadInvoker* guiInvoker = nullptr);
    ~CSharedAudioPluginInternals() override;
};

} // namespace Orvel::Audio::Plugin
