#pragma once

// A hosted VST 2 effect behind IAudioPlugin: the module and the effect it
// created, the effect's description, programs, state record and bank files,
// its processor and (when it has one) its editor. The programs, the record
// and the files change the effect only through the processor
// (IVSTEffectChanges), so that no change meets a block. The host callback reaches
// the adapter through the effect's first host-reserved field; until the
// adapter is complete ("ready") the callback gives its not-ready answers.

#include "datamodel/description/FilterProductInfo.h"
#include "hosting/common/ModuleUtils.h"
#include "hosting/vst2/VSTAudioProcessor.h"
#include "hosting/vst2/VSTPresetFile.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/interfaces/PresetsManager.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::VSTHost
{

class CVSTEditorAdapter;

// One program of the effect as a preset; made current through `changes`.
class CVSTPreset : public virtual Plugin::IPreset
{
public:
    CVSTPreset(int index, AEffect* effect, IVSTEffectChanges& changes)
        : m_index(index), m_effect(effect), m_changes(&changes)
    {
    }

    // Asks the effect for the program's name (by index).
    const char* GetName() const override;
    // Makes the program current; false for an index past the effect's programs.
    bool Load() override;
    int GetIndex() const { return m_index; }

private:
    int m_index;
    AEffect* m_effect;
    IVSTEffectChanges* m_changes;
    mutable char m_name[97] = {};
};

class CVSTPluginAdapter : public virtual Plugin::IAudioPlugin, public virtual Plugin::IObjectStateLock
{
public:
    // Takes the module handle (freed at destruction) and the effect (closed at destruction).
    CVSTPluginAdapter(AEffect* effect, Hosting::ModuleHandle module, const char* fallbackName);
    ~CVSTPluginAdapter() override;
    CVSTPluginAdapter(const CVSTPluginAdapter&) = delete;
    CVSTPluginAdapter& operator=(const CVSTPluginAdapter&) = delete;

    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return m_productInfo; }
    const char* GetFormatName() const override { return "VST"; }
    Plugin::IAudioProcessor* GetAudioProcessor() override { return m_processor.get(); }
    Plugin::IPluginEditor* GetEditor() override;
    const Core::IConstVector<Plugin::IPreset>* GetFactoryPresets() override { return &m_presetList; }
    DataModel::IFileLoader* GetPresetFileLoader() override { return m_bankFile.get(); }
    DataModel::IFileSaver* GetPresetFileSaver() override { return m_bankFile.get(); }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    // Only effects that speak the maker's extensions offer a state lock.
    Plugin::IObjectStateLock* GetStateLock() override;
    Core::IEventProvider* GetParamsChangedEvent() override { return nullptr; }
    const Core::IConstCapture* GetEditCapture() override { return nullptr; }

    // The state record: version, bypassed, uniqueID, chunk or p0.., programNumber, programName.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // A record of another effect (its "uniqueID") is refused before anything is applied.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    void Lock() override;
    void Unlock() override;

    // The description with its category.
    const DSP::CFilterProductInfo& GetFilterProductInfo() const { return m_productInfo; }
    int GetVSTPluginUniqueID() const { return m_effect->uniqueID; }
    int GetStateVersion() const { return m_stateVersion; }
    int GetExtensionsVersion() const { return m_extensionsVersion; }
    AEffect* GetEffect() const { return m_effect; }
    CVSTAudioProcessor& GetVSTProcessor() { return *m_processor; }
    CVSTPresetFile& GetBankFile() { return *m_bankFile; }
    CVSTEditorAdapter* GetEditorAdapter() { return m_editor.get(); }
    bool IsReady() const { return m_ready.load(); }

private:
    class CPresetList : public virtual Core::IConstVector<Plugin::IPreset>
    {
    public:
        explicit CPresetList(const std::vector<CVSTPreset>& presets) : m_presets(presets) {}
        int GetCount() const override { return static_cast<int>(m_presets.size()); }
        const Plugin::IPreset& GetAt(int index) const override { return m_presets[static_cast<std::size_t>(index)]; }

    private:
        const std::vector<CVSTPreset>& m_presets;
    };

    void ReadDescription(const char* fallbackName);
    void NegotiateExtensions();
    intptr_t CallExtension(int option, int valueSize, void* pointer) const;

    std::atomic<bool> m_ready{false};
    DSP::CFilterProductInfo m_productInfo;
    Hosting::ModuleHandle m_module;
    AEffect* m_effect;
    std::unique_ptr<CVSTAudioProcessor> m_processor;
    std::unique_ptr<CVSTEditorAdapter> m_editor;
    int m_stateVersion = 2;
    std::vector<CVSTPreset> m_presets;
    CPresetList m_presetList{m_presets};
    std::unique_ptr<CVSTPresetFile> m_bankFile;
    int m_extensionsVersion = 0;
};

// Loads the module, calls its entry with the shell ID published (0 for an
// ordinary module) and builds the adapter; null when the module does not
// load, has no entry or the entry gives no effect (the module is freed again).
CVSTPluginAdapter* LoadVSTPlugin(const char* path, int shellPluginID);
// Whether the effect the module gives for that shell ID has that unique ID.
bool CheckVSTPluginUniqueID(const char* path, int uniqueID);

} // namespace Orvel::Audio::VSTHost
