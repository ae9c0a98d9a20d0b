/*
 * Builds a hosted plug-in from a component's setup and keeps the factory for it in the
 * process-wide registry. A creation request passes an identifier check, then a core, an optional
 * editor and a model are made in that order, since each later part reads the record the earlier
 * ones filled. The registration object owns the factory and ties its registry entry to its own
 * lifetime.
 */
#include "plugin/builtin/SharedAudioPluginFactory.h"

#include "datamodel/processing/Filter.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/builtin/SharedAudioPluginInternals.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "plugin/state/PluginState.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace Orvel::Audio::Plugin
{

void* CSharedAudioPluginFactory::CreateObject(const char* classId, const char* categoryId)
{
    if (!Runtime::Detail::SameId(classId, m_setup.classId.c_str()) ||
        !Runtime::Detail::SameId(categoryId, Runtime::kBuiltInPluginFactoryCategoryId))
        return nullptr;
    return CreatePlugin();
}

IAudioPlugin* CSharedAudioPluginFactory::CreatePlugin() const
{
    if (m_setup.createCore == nullptr || m_setup.package == nullptr)
        return nullptr;
    // The core has to exist first: productInfo points at what the core returns, and createEditor
    // receives this record with everything but gui filled in.
    PluginFromCoreSettings record;
    record.core = m_setup.createCore();
    if (record.core == nullptr)
        return nullptr;
    record.productInfo = &record.core->GetProductInfo();
    record.packageInfo = m_setup.package;
    record.modelOptions = m_setup.options;
    {
        // Only to look for the component's skin: no user folder is made for it.
        const CSharedAudioPluginFilePathsNoCreate paths(*m_setup.package);
        // With an error code, exists() reports a failed lookup as false instead of throwing, so an
        // unreadable path just means no editor.
        std::error_code error;
        if (m_setup.createEditor != nullptr && std::filesystem::exists(paths.GetFactorySkinFile(), error))
            record.gui = m_setup.createEditor(record);
    }
    auto model = std::make_unique<CSharedAudioPluginInternals>(record, "Builtin", m_setup.configFlags);
    // A hosted plug-in's state is saved with its host's and read from preset
    // documents; its own presets are the component's factory and user presets.
    CPluginState::Install(*model);
    return new CAudioPluginFromCore(std::move(model));
}

CSharedAudioPluginFactoryRegistration::CSharedAudioPluginFactoryRegistration(CSharedAudioPluginSetup setup)
    : m_factory(new CSharedAudioPluginFactory(std::move(setup)))
{
    if (!Runtime::RegisterObjectFactory(m_factory->GetSetup().classId.c_str(),
                                        Runtime::kBuiltInPluginFactoryCategoryId, m_factory))
    {
        // Resetting the pointer after the delete makes the destructor return early, so it doesn't
        // unregister an identifier this object never held.
        delete m_factory;
        m_factory = nullptr;
    }
}

CSharedAudioPluginFactoryRegistration::~CSharedAudioPluginFactoryRegistration()
{
    if (m_factory == nullptr)
        return;
    // Unregistering comes before the delete because the identifier is read from the factory
    // itself.
    Runtime::UnregisterObjectFactory(m_factory->GetSetup().classId.c_str(),
                                     Runtime::kBuiltInPluginFactoryCategoryId);
    delete m_factory;
}

} // namespace Orvel::Audio::Plugin
