#pragma once

// A DSP core as a plug-in ("Built-In"): the plug-in takes a plug-in model
// (which owns the core) and adds what a host needs: one thread-safe parameter
// object per parameter ("Bypass", the core's inputs, then the core's outputs),
// host-facing adapters of those objects, the mapping of the host's audio
// streams onto the core's channels, bypass, and the per-block processing order
// (MIDI, bypass, input changes, core processing, output synchronisation, MIDI
// output, CPU meter).
//
// A core at rest is not called: after a silent block that brought no MIDI and
// no input change, from which the core produced nothing and whose bypass
// manager kept nothing (running, steady, no dry history), the next such block
// only clears the outputs, for as long as the process's wake count
// (datamodel/processing/ProcessingWake.h) stays where it was when that block
// began. Such a block could only produce silence again: the core reported
// producing nothing, so every processor in it that runs on silence was past
// its tail, and what could change that (an input change of any plug-in model,
// hosted ones included, a state handed over, an initialisation, a reset,
// queued MIDI) moves the count. The block's other steps (MIDI output, output
// synchronisation, CPU meter) run as always. Offline blocks always reach the
// core.
//
// A host that brings fewer streams than the core has channels is served with
// substitutes: missing inputs read silence, outputs the host does not take are
// written to spare buffers sized for every output channel of the core.
//
// Process allocates nothing in the steady state: the MIDI events array reserves
// 4096 events, the stream maps and spare outputs are sized at Init (a spare
// output grows only for a block longer than the announced maximum).

#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/processing/AudioStream.h"
#include "plugin/bridge/ModelObjectViews.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/interfaces/PluginEditor.h"
#include "plugin/model/AudioPluginInternals.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvel::Audio::Plugin
{

// A host's view of one parameter object: everything forwards to the bound
// parameter, and its value-changed event follows the parameter's, except for
// values the host itself sets through SetValueFromHost (no echo to the host).
class CParamAdapter : public virtual CParamObject
{
public:
    CParamAdapter() = default;
    CParamAdapter(const CParamAdapter&) = delete;
    CParamAdapter& operator=(const CParamAdapter&) = delete;
    ~CParamAdapter() override { Bind(nullptr); }

    // Stops listening to the old parameter, listens to the new one (either may be null).
    void Bind(CParamObject* param);
    CParamObject* GetBound() const { return m_param; }
    // Sets the bound parameter without firing this adapter's event.
    virtual void SetValueFromHost(double value);

    double GetValue() const override { return m_param->GetValue(); }
    void SetValue(double value) override { m_param->SetValue(value); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_changed; }
    Core::IEventProvider& GetCaptureEvent() const override { return m_param->GetCaptureEvent(); }
    Core::IEventProvider& GetReleaseEvent() const override { return m_param->GetReleaseEvent(); }
    bool IsCaptured() const override { return m_param->IsCaptured(); }
    void Capture() override { m_param->Capture(); }
    void Release() override { m_param->Release(); }
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_param->GetInfo(); }
    const DataModel::Objects::IConstParamInfo& GetObjectInfo() const override
    {
        return m_param->GetObjectInfo();
    }
    const char* GetValueText() const override { return m_param->GetValueText(); }
    void SetValueFromText(const char* text) override { m_param->SetValueFromText(text); }

private:
    void OnParamChanged();

    CParamObject* m_param = nullptr;
    std::atomic<int> m_echoGuard{0};
    mutable System::CMTEventProvider m_changed;
    Core::TCommand<CParamAdapter> m_listener{this, &CParamAdapter::OnParamChanged};
};

class CAudioPluginFromCore : public virtual IAudioPlugin,
                             public virtual IAudioProcessor,
                             public virtual IObjectStateLock
{
public:
    // Takes ownership of the model; builds the parameters, connects them to the
    // model and loads the model's initial preset.
    explicit CAudioPluginFromCore(std::unique_ptr<CAudioPluginInternalsBase> model);
    CAudioPluginFromCore(const CAudioPluginFromCore&) = delete;
    CAudioPluginFromCore& operator=(const CAudioPluginFromCore&) = delete;
    // Stops listening, closes the model, unbinds the adapters, then deletes the model.
    ~CAudioPluginFromCore() override;

    CAudioPluginInternalsBase& GetModel() { return *m_model; }
    // The model's MIDI controller (the standalone application edits it).
    IMIDIController& GetMIDIController() { return m_model->GetMIDIController(); }

    // IAudioPlugin
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    const char* GetFormatName() const override { return "Built-In"; }
    IAudioProcessor* GetAudioProcessor() override { return this; }
    // Over the model's editor; null when the plug-in has none.
    IPluginEditor* GetEditor() override { return m_editor.get(); }
    const Core::IConstVector<IPreset>* GetFactoryPresets() override;
    DataModel::IFileLoader* GetPresetFileLoader() override { return nullptr; }
    DataModel::IFileSaver* GetPresetFileSaver() override { return nullptr; }
    IPresetsManager* GetPresetsManager() override { return m_model->GetPresetsManager(); }
    IObjectStateLock* GetStateLock() override { return this; }
    Core::IEventProvider* GetParamsChangedEvent() override { return &m_model->GetParamsChangedEvent(); }
    const Core::IConstCapture* GetEditCapture() override { return &m_model->GetEditCapture(); }
    bool Serialize(Serialization::IWriteDataStream& out) const override { return m_model->Serialize(out); }
    bool DeSerialize(const Serialization::IReadDataStream& in) override { return m_model->DeSerialize(in); }

    // IObjectStateLock: the model's nesting state lock.
    void Lock() override { m_model->LockState(); }
    void Unlock() override { m_model->UnlockState(); }

    // IAudioProcessor
    const DSP::IProcessInfo& GetProcessInfo() const override;
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
    int GetTailSize() const override;
    int GetLatency() const override { return m_model->GetBridge().GetLatency(); }
    void Init(double sampleRate, const CAudioInitSettings& settings) override;
    void Start() override;
    void Process(CAudioProcessData& block) override;
    void Reset() override;
    void Stop() override { m_model->SetSuspended(true); }
    void SetBypass(bool bypass) override;
    bool IsBypassed() const override { return m_bypassed.load(); }
    Core::IEventProvider* GetBypassChangedEvent() override { return &m_bypassChanged; }
    CParamObjects& GetParams() override { return m_adaptersView; }
    const CConstParamObjects& GetConstParams() const override { return m_adaptersView; }
    CStringObjects* GetStrings() override { return &m_stringsView; }
    const CConstStringObjects* GetConstStrings() const override { return &m_stringsView; }
    void SetParamValue(int index, double value) override;

    // The plug-in's own parameter objects: inputs (model numbering) and core outputs.
    CParamObjects& GetInputParams() { return m_inputsView; }
    CParamObjects& GetOutputParams() { return m_outputsView; }

private:
    template <class Object>
    class TView : public virtual CParamObjects, public virtual CConstParamObjects
    {
    public:
        TView(std::vector<std::unique_ptr<Object>>& items, int start, int count)
            : m_items(items), m_start(start), m_count(count)
        {
        }
        int GetCount() const override { return m_count; }
        const CParamObject& GetAt(int index) const override
        {
            return *m_items[static_cast<std::size_t>(m_start + index)];
        }
        CParamObject& GetAt(int index) override
        {
            return *m_items[static_cast<std::size_t>(m_start + index)];
        }

    private:
        std::vector<std::unique_ptr<Object>>& m_items;
        int m_start;
        int m_count;
    };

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

    // What a silent block must find again to skip the core: the process's wake
    // count and the bypass switch as the last processed block began, which left
    // the core producing nothing (see Process).
    struct SRestKey
    {
        bool valid = false;
        std::uint64_t wakes = 0;
        bool bypassed = false;
        bool operator==(const SRestKey&) const = default;
    };

    void OnBypassParam();
    void Remap();
    // Hands the block to the bypass manager, unless the core is at rest (then
    // true); keeps the key when the block leaves it at rest.
    bool RunCore(DSP::CAudioBlock& block, bool silent, bool quiet, const SRestKey& key);
    void CopyOutputParams();
    void MapInputs(const CAudioProcessData& block);
    void MapOutputs(const CAudioProcessData& block);

    std::unique_ptr<CAudioPluginInternalsBase> m_model;
    System::CCriticalSection m_outputParamsLock;
    int m_inputCount;
    int m_outputCount;
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> m_params;
    std::vector<std::unique_ptr<CParamAdapter>> m_adapters;
    TView<DataModel::Objects::CMTCaptureParam> m_inputsView;
    TView<DataModel::Objects::CMTCaptureParam> m_outputsView;
    TView<CParamAdapter> m_adaptersView;
    std::vector<std::unique_ptr<CInputStringView>> m_strings;
    CStringsView m_stringsView{m_strings};

    DSP::CAudioStreamsMapper m_inputMap;
    DSP::CAudioStreamsMapper m_outputMap;
    DSP::CDynamicAudioStreams m_spareOutputs;
    DSP::CEmptyStreams m_silence;
    CAudioInitSettings m_settings;

    std::atomic<bool> m_bypassed{false};
    SRestKey m_rest; // audio thread
    System::CMTEventProvider m_bypassChanged;
    Core::TCommand<CAudioPluginFromCore> m_bypassCommand{this, &CAudioPluginFromCore::OnBypassParam};
    Core::TCommand<CAudioPluginFromCore> m_remapCommand{this, &CAudioPluginFromCore::Remap};
    Core::TCommand<CAudioPluginFromCore> m_outputCopyCommand{this, &CAudioPluginFromCore::CopyOutputParams};

    std::vector<MIDI::CMIDIEvent> m_midiEvents;
    class CEventsView;
    std::unique_ptr<CEventsView> m_midiEventsView;
    MIDI::CMIDIEvent m_lastMessage;
    std::unique_ptr<CPluginEditor> m_editor;
};

} // namespace Orvel::Audio::Plugin
