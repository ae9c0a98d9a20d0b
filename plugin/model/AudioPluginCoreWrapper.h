#pragma once

// A second face of a plug-in model that already runs as a "Built-In" plug-in:
// the same parameters, presets, state, lock and events, shown to code that
// works on hosted plug-ins ("Wrapped"), without processing audio itself. The
// model keeps processing through the plug-in made from its core; host actions
// can list, assign and learn the model's parameters through this wrapper.
//
// The wrapper keeps plain pointers to the model and to the model's input
// parameters: it must not outlive the model (the model releases the values
// that hold wrappers of itself when it closes).

#include "core/objects/TypeInfo.h"
#include "plugin/bridge/ModelObjectViews.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/model/AudioPluginInternals.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Orvel::Audio::Plugin
{

// A property value that can hold a plug-in given to it (the plug-in host's
// built-in plug-in value answers it); the model installs its own wrapper
// through it into the properties marked "self_plugin".
class IBuiltInPluginHolder
{
public:
    // Takes ownership of the plug-in (null: none) and holds it under the identifier (null: "").
    virtual void InstallPlugin(IAudioPlugin* plugin, const char* identifier) = 0;
    virtual ~IBuiltInPluginHolder() = default;
};

// Whether the property's metadata "self_plugin" is set: its value is the model
// itself, kept across resets to defaults.
bool IsSelfPluginProperty(const DataModel::Objects::IConstCustomPropertyInfo& info);

// The class identifier of the plug-in host's built-in plug-in value.
inline constexpr char kBuiltInPluginValueClassId[] = "{3E2902C6-FFDD-448D-8848-B2BE23C77690}";

class CAudioPluginCoreWrapper : public virtual IAudioPlugin, public virtual IObjectStateLock
{
public:
    // The processor: "Bypass" and the core's input parameters, shared with the
    // running plug-in's processor; processing calls do nothing.
    class CAudioProcessor : public virtual IAudioProcessor
    {
    public:
        // The model must be connected (its input parameters exist).
        explicit CAudioProcessor(CAudioPluginInternalsBase& model);
        CAudioProcessor(const CAudioProcessor&) = delete;
        CAudioProcessor& operator=(const CAudioProcessor&) = delete;
        ~CAudioProcessor() override;

        const DSP::IProcessInfo& GetProcessInfo() const override;
        const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
        int GetTailSize() const override;
        int GetLatency() const override;
        void Init(double, const CAudioInitSettings&) override {}
        void Start() override {}
        void Process(CAudioProcessData&) override {}
        void Reset() override {}
        void Stop() override {}
        void SetBypass(bool bypass) override;
        bool IsBypassed() const override { return m_bypassed.load(); }
        Core::IEventProvider* GetBypassChangedEvent() override { return &m_bypassChanged; }
        CParamObjects& GetParams() override { return m_inputs; }
        const CConstParamObjects& GetConstParams() const override { return m_inputs; }
        CStringObjects* GetStrings() override { return &m_stringsView; }
        const CConstStringObjects* GetConstStrings() const override { return &m_stringsView; }
        void SetParamValue(int index, double value) override;

    private:
        class CStringsView : public virtual CStringObjects, public virtual CConstStringObjects
        {
        public:
            explicit CStringsView(std::vector<std::unique_ptr<CInputStringView>>& items) : m_items(items) {}
            int GetCount() const override { return static_cast<int>(m_items.size()); }
            const CStringObject& GetAt(int index) const override
            {
                return *m_items[static_cast<std::size_t>(index)];
            }
            CStringObject& GetAt(int index) override { return *m_items[static_cast<std::size_t>(index)]; }

        private:
            std::vector<std::unique_ptr<CInputStringView>>& m_items;
        };

        void OnBypassParam();

        CAudioPluginInternalsBase& m_model;
        CParamObjects& m_inputs;
        std::atomic<bool> m_bypassed{false};
        System::CMTEventProvider m_bypassChanged;
        Core::TCommand<CAudioProcessor> m_bypassListener{this, &CAudioProcessor::OnBypassParam};
        std::vector<std::unique_ptr<CInputStringView>> m_strings;
        CStringsView m_stringsView{m_strings};
    };

    // The model is not owned and must be connected.
    explicit CAudioPluginCoreWrapper(CAudioPluginInternalsBase& model);
    CAudioPluginCoreWrapper(const CAudioPluginCoreWrapper&) = delete;
    CAudioPluginCoreWrapper& operator=(const CAudioPluginCoreWrapper&) = delete;
    ~CAudioPluginCoreWrapper() override = default;

    CAudioPluginInternalsBase& GetModel() { return m_model; }

    // IAudioPlugin
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    const char* GetFormatName() const override { return "Wrapped"; }
    IAudioProcessor* GetAudioProcessor() override { return &m_processor; }
    IPluginEditor* GetEditor() override { return nullptr; }
    const Core::IConstVector<IPreset>* GetFactoryPresets() override;
    DataModel::IFileLoader* GetPresetFileLoader() override { return nullptr; }
    DataModel::IFileSaver* GetPresetFileSaver() override { return nullptr; }
    IPresetsManager* GetPresetsManager() override { return m_model.GetPresetsManager(); }
    IObjectStateLock* GetStateLock() override { return this; }
    Core::IEventProvider* GetParamsChangedEvent() override { return &m_model.GetParamsChangedEvent(); }
    const Core::IConstCapture* GetEditCapture() override { return &m_model.GetEditCapture(); }
    bool Serialize(Serialization::IWriteDataStream& out) const override { return m_model.Serialize(out); }
    bool DeSerialize(const Serialization::IReadDataStream& in) override { return m_model.DeSerialize(in); }

    // IObjectStateLock: the model's nesting state lock.
    void Lock() override { m_model.LockState(); }
    void Unlock() override { m_model.UnlockState(); }

private:
    CAudioPluginInternalsBase& m_model;
    CAudioProcessor m_processor;
};

} // namespace Orvel::Audio::Plugin

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::Plugin::IBuiltInPluginHolder, "IBuiltInPluginHolder",
                        "{B7E3A0C1-5D2F-4E6B-9A81-3C4D5E6F7A31}");
