#pragma once

// One audio-module class of a VST 3 module behind IAudioPlugin: the module
// loaded and entered, the component initialised with our host application, its
// edit controller (the component itself, or a separate instance made and
// connected here), the processor, the factory presets from the controller's
// program list, the state record ("version", "bypassed", "chunk",
// "controllerChunk"), the preset files, and the plug-in's edit gestures as one
// capture of the host model. A plug-in that offers the maker's extensions gets
// the host's state locks.
//
// An adapter exists only fully connected: Load gives one whose component is
// initialised, or null (everything obtained released, the module unloaded).
//
// Threads: Load, destruction, the editor, presets and the state record run on
// the GUI thread (the processor attaches its update invoker to it). Gestures
// and state changes come from the plug-in on any thread; the tick from the
// processor's message-loop thread.

#include "datamodel/description/FilterProductInfo.h"
#include "hosting/common/ModuleUtils.h"
#include "hosting/vst3/VST3AudioProcessor.h"
#include "hosting/vst3/VST3ComponentHandler.h"
#include "hosting/vst3/VST3EditGestures.h"
#include "hosting/vst3/VST3EditorAdapter.h"
#include "hosting/vst3/VST3Extensions.h"
#include "hosting/vst3/VST3HostApplication.h"
#include "hosting/vst3/VST3PresetFile.h"
#include "platform/vst3/VST3ClassID.h"
#include "platform/vst3/VST3Controller.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/interfaces/PresetsManager.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::VST3Host
{

// One program of the controller's program list, sent as a value of its
// program-change parameter.
class CVST3Preset : public virtual Plugin::IPreset
{
public:
    CVST3Preset() = default;
    CVST3Preset(Platform::VST3::ParamID id, double value, std::string name);

    const char* GetName() const override { return m_name.c_str(); }
    // The controller takes the value, then the host parameters and the
    // processor hear of it as an edit of the plug-in; false when the preset has
    // no parameter or the adapter is gone.
    bool Load() override;

    Platform::VST3::ParamID GetParamId() const { return static_cast<Platform::VST3::ParamID>(m_id); }
    double GetValue() const { return m_value; }
    // Set by the adapter once its controller and parameters exist; cleared before they go.
    void Bind(Platform::VST3::IEditController* controller, Platform::VST3::IComponentHandler* handler,
              CVST3HostParamsAdapter* params);

private:
    Platform::VST3::int32 m_id = -1;
    double m_value = 0;
    Platform::VST3::IEditController* m_controller = nullptr;
    Platform::VST3::IComponentHandler* m_handler = nullptr;
    CVST3HostParamsAdapter* m_params = nullptr;
    std::string m_name;
};

class CVST3PluginAdapter : public virtual Plugin::IAudioPlugin, public virtual Plugin::IObjectStateLock
{
public:
    // The adapter of class `classId` of the bundle or module file at the
    // UTF-8 path; null on any failure (nothing stays loaded).
    static CVST3PluginAdapter* Load(const char* modulePath, const Platform::VST3::CVST3ClassID& classId);
    // Whether the module's factory lists a class with that identifier (the
    // module is loaded and unloaded around the check).
    static bool ModuleHasClass(const char* modulePath, const Platform::VST3::CVST3ClassID& classId);

    ~CVST3PluginAdapter() override;
    CVST3PluginAdapter(const CVST3PluginAdapter&) = delete;
    CVST3PluginAdapter& operator=(const CVST3PluginAdapter&) = delete;

    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return m_productInfo; }
    const char* GetFormatName() const override { return "VST3"; }
    Plugin::IAudioProcessor* GetAudioProcessor() override { return m_processor.get(); }
    // Null until the plug-in's view is hosted in an editor adapter.
    Plugin::IPluginEditor* GetEditor() override;
    const Core::IConstVector<Plugin::IPreset>* GetFactoryPresets() override { return &m_presetList; }
    DataModel::IFileLoader* GetPresetFileLoader() override { return &m_presetFile; }
    DataModel::IFileSaver* GetPresetFileSaver() override { return &m_presetFile; }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    // Only plug-ins with the maker's extensions offer the state lock.
    Plugin::IObjectStateLock* GetStateLock() override;
    Core::IEventProvider* GetParamsChangedEvent() override { return &m_gestures.GetStateChangedEvent(); }
    const Core::IConstCapture* GetEditCapture() override { return &m_gestures.GetCapture(); }

    // "version" (1), "bypassed", "chunk" (the component state) and, with a
    // controller that keeps a state of its own, "controllerChunk"; false when
    // the component or the controller refuses its state.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Inside one gesture: the bypass state, the component state (also given to
    // the controller) and the controller state; an empty chunk is not applied.
    // The host parameters then take the plug-in's restored values.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // A host-side state change of several steps: one gesture, and the
    // plug-in is told when its extension version is 1 or more.
    void Lock() override;
    void Unlock() override;

    // From the component handler (any thread) and the processor's tick.
    void BeginGesture() { m_gestures.BeginGesture(); }
    void EndGesture() { m_gestures.EndGesture(); }
    void NotifyStateChanged() { m_gestures.NotifyStateChanged(); }
    void OnProcessorTick() { m_gestures.OnTick(); }

    const DSP::CFilterProductInfo& GetFilterProductInfo() const { return m_productInfo; }
    const Platform::VST3::CVST3ClassID& GetClassId() const { return m_classId; }
    CVST3AudioProcessor& GetVST3Processor() { return *m_processor; }
    CVST3PresetFile& GetPresetFile() { return m_presetFile; }
    Platform::VST3::IComponent* GetComponent() const { return m_component.Get(); }
    // The component itself, a separate controller, or null.
    Platform::VST3::IEditController* GetController() const { return m_controller.Get(); }
    bool OwnsController() const { return m_controllerInitialised; }
    int GetExtensionVersion() const { return m_extensionVersion; }

private:
    CVST3PluginAdapter(Platform::VST3::IComponent* component, Platform::VST3::IAudioProcessor* processor,
                       std::unique_ptr<CVST3HostApplication> host, Platform::VST3::IPluginFactory* factory,
                       const Platform::VST3::CVST3ClassID& classId, Hosting::ModuleHandle module,
                       const DSP::CFilterProductInfo& productInfo);

    class CPresetList : public virtual Core::IConstVector<Plugin::IPreset>
    {
    public:
        explicit CPresetList(const std::vector<CVST3Preset>& presets) : m_presets(presets) {}
        int GetCount() const override { return static_cast<int>(m_presets.size()); }
        const Plugin::IPreset& GetAt(int index) const override { return m_presets[static_cast<std::size_t>(index)]; }

    private:
        const std::vector<CVST3Preset>& m_presets;
    };

    void FindController();
    void BuildPresets();
    int CallExtension(int code, void* data, int size);
    // A preset file gave the plug-in a state.
    void OnPresetRestored() { m_processor->TakeRestoredValues(); }

    DSP::CFilterProductInfo m_productInfo;
    Hosting::ModuleHandle m_module;
    Platform::VST3::TVST3Ptr<Platform::VST3::IComponent> m_component;
    Platform::VST3::TVST3Ptr<Platform::VST3::IEditController> m_controller;
    bool m_controllerInitialised = false;
    Platform::VST3::TVST3Ptr<Platform::VST3::IPluginFactory> m_factory;
    std::unique_ptr<CVST3HostApplication> m_host;
    Platform::VST3::CVST3ClassID m_classId;
    std::vector<CVST3Preset> m_presets;
    CPresetList m_presetList{m_presets};
    CVST3PresetFile m_presetFile;
    Platform::VST3::TVST3Ptr<IZentrikExtensions> m_extensions;
    int m_extensionVersion = 0;
    CVST3EditGestures m_gestures;
    // An edit the plug-in reported from its processing, served on the host's side.
    Core::TCommand<CVST3EditGestures> m_reportServed{&m_gestures, &CVST3EditGestures::NotifyStateChanged};
    std::unique_ptr<CVST3AudioProcessor> m_processor;
    Platform::VST3::TVST3Ptr<CVST3ComponentHandler> m_handler;
    // Made on the first GetEditor; shut down before the handler is detached.
    Platform::VST3::TVST3Ptr<CVST3EditorAdapter> m_editor;
    Core::TCommand<CVST3PluginAdapter> m_tickCommand{this, &CVST3PluginAdapter::OnProcessorTick};
    Core::TCommand<CVST3PluginAdapter> m_presetRestored{this, &CVST3PluginAdapter::OnPresetRestored};
};

// The sub-category text's category number (see GetVST3CategoryNumber) and
// the description of a class from the factory's records; category 13 when no
// record names the class.
DSP::CFilterProductInfo ReadVST3ClassDescription(Platform::VST3::IPluginFactory* factory,
                                                 const Platform::VST3::CVST3ClassID& classId);

} // namespace Orvel::Audio::VST3Host
