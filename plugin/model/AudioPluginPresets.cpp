// The model's presets: its own presets manager, built with the model, behind
// its IPresetsManager face, and the hooks through which its life reaches them.

#include "plugin/model/AudioPluginInternals.h"
#include "plugin/model/Presets.h"

#include <utility>

namespace Orvel::Audio::Plugin
{

namespace
{

// The hooks over the model's own presets manager.
class COwnPresetHooks : public virtual IModelPresetsService
{
public:
    // The manager is held by reference, so these hooks must be destroyed before it.
    explicit COwnPresetHooks(CPresetsManager& presets) : m_presets(presets) {}
    void LoadInitialPreset() override { m_presets.LoadInitialPreset(); }
    // Resetting takes the same path as the first load. The hooks drop the result that
    // CAudioPluginInternalsBase::LoadInitialPreset hands back.
    void ResetPresets() override { m_presets.LoadInitialPreset(); }
    void RunPendingProgramChanges() override { m_presets.RunPendingProgramChanges(); }

private:
    CPresetsManager& m_presets;
};

} // namespace

// The manager comes first because the hooks bind to it. The forwarders below dereference
// m_presetsManager unchecked, so this has to run before them.
void CAudioPluginInternalsBase::BuildPresets()
{
    m_presetsManager = std::make_unique<CPresetsManager>(*this);
    m_presets = std::make_unique<COwnPresetHooks>(*m_presetsManager);
}

// Tears down in the reverse order of BuildPresets: the default hooks refer to the manager, so they
// go while it still exists. After this the forwarders must not be called.
void CAudioPluginInternalsBase::ReleasePresets()
{
    {
        Core::CLockGuard guard(m_presetsServiceLock);
        m_presets.reset();
    }
    m_presetsManager.reset();
}

// Swaps in another hook object; null brings back the default hooks, which needs a live manager.
// The replacement is built before the lock is taken, so the lock covers just the pointer swap.
void CAudioPluginInternalsBase::SetPresetsService(std::unique_ptr<IModelPresetsService> service)
{
    if (service == nullptr)
        service = std::make_unique<COwnPresetHooks>(*m_presetsManager);
    // Declared outside the locked block so that the old service is destroyed after the guard has
    // released the lock; its destructor does not run under m_presetsServiceLock.
    std::unique_ptr<IModelPresetsService> previous;
    {
        Core::CLockGuard guard(m_presetsServiceLock);
        previous = std::exchange(m_presets, std::move(service));
    }
}

// Goes straight to the manager, as do the forwarders that follow, so a service set through
// SetPresetsService changes the hooks but not what these methods answer or do.
const Core::IConstVector<IPreset>& CAudioPluginInternalsBase::GetFactoryPresets() const
{
    return m_presetsManager->GetFactoryPresets();
}

const Core::IFolder<int>& CAudioPluginInternalsBase::GetFactoryPresetsFolder() const
{
    return m_presetsManager->GetFactoryPresetsFolder();
}

const Core::IConstVector<IPreset>& CAudioPluginInternalsBase::GetUserPresets() const
{
    return m_presetsManager->GetUserPresets();
}

const Core::IFolder<int>& CAudioPluginInternalsBase::GetUserPresetsFolder() const
{
    return m_presetsManager->GetUserPresetsFolder();
}

void CAudioPluginInternalsBase::RefreshPresets()
{
    m_presetsManager->RefreshPresets();
}

char* CAudioPluginInternalsBase::GetCurrentPresetName() const
{
    return m_presetsManager->GetCurrentPresetName();
}

char* CAudioPluginInternalsBase::GetCurrentPresetPath() const
{
    return m_presetsManager->GetCurrentPresetPath();
}

int CAudioPluginInternalsBase::GetCurrentPresetIndex() const
{
    return m_presetsManager->GetCurrentPresetIndex();
}

void CAudioPluginInternalsBase::LoadPreviousPreset()
{
    m_presetsManager->LoadPreviousPreset();
}

void CAudioPluginInternalsBase::LoadNextPreset()
{
    m_presetsManager->LoadNextPreset();
}

void CAudioPluginInternalsBase::SetCurrentPresetPath(const char* path)
{
    m_presetsManager->SetCurrentPresetPath(path);
}

bool CAudioPluginInternalsBase::SavePreset(const char* path, const char* context)
{
    return m_presetsManager->SavePreset(path, context);
}

bool CAudioPluginInternalsBase::LoadPreset(const char* path, const char* context)
{
    return m_presetsManager->LoadPreset(path, context);
}

bool CAudioPluginInternalsBase::TryLoadPreset(const char* path, const char* context, char** refusal)
{
    return m_presetsManager->TryLoadPreset(path, context, refusal);
}

bool CAudioPluginInternalsBase::SaveAsUserDefault()
{
    return m_presetsManager->SaveAsUserDefault();
}

bool CAudioPluginInternalsBase::LoadInitialPreset()
{
    return m_presetsManager->LoadInitialPreset();
}

void CAudioPluginInternalsBase::ClearUserDefault()
{
    m_presetsManager->ClearUserDefault();
}

} // namespace Orvel::Audio::Plugin
