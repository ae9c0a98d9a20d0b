#pragma once

// The run-time factory of a built-in component that a product hosts as a
// plug-in inside its own signal chain. Each plug-in it makes gets a new DSP
// core, a plug-in model of the "Builtin" kind that shares the component's
// settings with the component's other instances (the key is the package name
// and the component name), and the plug-in face made from that model.
//
// The factory answers exactly one pair: its own class identifier in the
// category of built-in plug-ins ("{E900AD5C-B0A3-480f-A963-328411029EE6}"),
// as an IAudioPlugin. CSharedAudioPluginFactoryRegistration puts one factory
// into the process-wide registry for the life of the process.
//
// Threads: CreateObject may run on any thread; the plug-in models of one
// component are built one at a time by their callers.

#include "core/objects/ObjectsFactory.h"
#include "datamodel/description/PluginFromCoreSettings.h"

#include <string>

namespace Orvel::Audio::Plugin
{

class IAudioPlugin;

struct CSharedAudioPluginSetup
{
    // The identifier the component is registered and created under.
    std::string classId;
    // Names the component's files and shared settings; must outlive the factory.
    const IPackageInfo* package = nullptr;
    // A new core for each plug-in; owned by the plug-in model.
    DSP::IFilter* (*createCore)() = nullptr;
    // Layout flags of the shared settings (ESharedConfigFlags).
    int configFlags = 0;
    PluginModelOptions options;
    // Asked for an editor only when the component's default skin exists; may be
    // null or give null (no editor).
    IPluginGUI* (*createEditor)(const PluginFromCoreSettings& record) = nullptr;
};

class CSharedAudioPluginFactory final : public virtual Runtime::IObjectFactory
{
public:
    explicit CSharedAudioPluginFactory(CSharedAudioPluginSetup setup) : m_setup(std::move(setup)) {}

    const CSharedAudioPluginSetup& GetSetup() const { return m_setup; }

    // A new plug-in as IAudioPlugin* when classId is this factory's and
    // categoryId the built-in plug-in category; null otherwise.
    void* CreateObject(const char* classId, const char* categoryId) override;
    // A new plug-in of the component, owned by the caller.
    IAudioPlugin* CreatePlugin() const;

private:
    CSharedAudioPluginSetup m_setup;
};

// Registers a new factory in the process-wide registry under its class
// identifier and the built-in plug-in category; when the registry refuses it,
// it is deleted and no factory exists. The destructor unregisters and deletes it.
class CSharedAudioPluginFactoryRegistration
{
public:
    explicit CSharedAudioPluginFactoryRegistration(CSharedAudioPluginSetup setup);
    ~CSharedAudioPluginFactoryRegistration();
    CSharedAudioPluginFactoryRegistration(const CSharedAudioPluginFactoryRegistration&) = delete;
    CSharedAudioPluginFactoryRegistration& operator=(const CSharedAudioPluginFactoryRegistration&) = delete;

    // Null when the registry refused the factory.
    CSharedAudioPluginFactory* GetFactory() const { return m_factory; }

private:
    CSharedAudioPluginFactory* m_factory = nullptr;
};

} // namespace Orvel::Audio::Plugin
