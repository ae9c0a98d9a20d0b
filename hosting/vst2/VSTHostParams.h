#pragma once

// A hosted VST 2 effect's parameters as the framework's writable capture
// parameters: value 0..1 (the effect's own normalised value), real type,
// name and unit from the effect, texts from the effect's display (or its
// display extension), gestures and changes reported through the host
// callback so that a gesture in our controls reaches the host exactly as one
// made in the effect's editor.
//
// The default of each parameter is the value the effect held right after it
// was opened (VST 2 has no default query): a state that lacks the parameter
// restores it.
//
// Threads: the effect may report changes and gestures from any thread; the
// events are thread-safe providers. A report from inside the effect's
// processing (processReplacing on the audio thread) runs no listener there:
// it is handed over (Hosting::CHostedParamReports) and its event fires on
// the host's report loop, once for a value the host did not know yet. An effect need not stand setParameter
// while it processes: a gate (the processor) says whether a value may go to
// the effect now; otherwise it waits, without allocating, until the audio
// thread applies it at the top of its next block, or a change of the
// effect's state on another thread takes or leaves the gate
// (ApplyPendingValues).
//
// A load (a preset, a bank, a program, the state record, a chunk) changes
// many values behind the parameters' backs, and an effect may report some,
// all or none of them. Between BeginLoad and EndLoad, on the loading thread,
// the effect's reports wait; EndLoad reads every value back and compares it
// with the one the host knew as the load began, and NotifyLoadChanges then
// fires value-changed once for each that differs, none for the others. A load
// holds the effect (the processor's lock) from BeginLoad to EndLoad.

#include "datamodel/description/ParamInfo.h"
#include "hosting/common/HostedParamReports.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "platform/vst2/VST2Interface.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::System
{
class CMTEventProvider;
}

namespace Orvel::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Orvel::Audio::VSTHost
{

using Platform::VST2::AEffect;
using Platform::VST2::VSTHostCallbackProc;

// The processor's answer to "may setParameter be called now, on this thread?".
class IVSTParamGate
{
public:
    // True: the caller may call into the effect now and owes one CloseDirect.
    // With `wait`, waits for a block in progress instead of answering false.
    virtual bool OpenDirect(bool wait) = 0;
    virtual void CloseDirect() = 0;
    virtual ~IVSTParamGate() = default;
};

class CVSTHostParamAdapter : public virtual Plugin::CParamObject
{
public:
    CVSTHostParamAdapter();
    ~CVSTHostParamAdapter() override;
    CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
    CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;

    // Reads name, unit and label of parameter `index`; with metadata, builds
    // the mirrored description objects in the description's metadata.
    void Setup(AEffect* effect, VSTHostCallbackProc host, int index, bool displayExtension, bool withMetadata);

    // The value waiting for the audio thread, else the effect's.
    double GetValue() const override;
    // Nothing when the parameter already holds the value (as float);
    // otherwise gives it to the effect (now or through the audio thread) and
    // reports the change through the host callback.
    void SetValue(double value) override;
    // The effect's display text and label; the percent text when it gives none.
    const char* GetValueText() const override;
    // The effect parses the text when it can (and the change is reported as
    // one of ours); else the number, in percent.
    void SetValueFromText(const char* text) override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    const DataModel::Objects::IConstParamInfo& GetObjectInfo() const override { return m_info; }
    Core::IEventProvider& GetValueChangedEvent() const override;
    Core::IEventProvider& GetCaptureEvent() const override;
    Core::IEventProvider& GetReleaseEvent() const override;
    bool IsCaptured() const override { return m_captured.load(); }
    void Capture() override;
    void Release() override;

    // From the host callback: the effect's own gestures and changes.
    void OnBeginEdit();
    void OnEndEdit();
    void OnValueChanged();
    // Sets the effect's value without comparing or notifying.
    void SetValueSilently(double value);
    // Gives a waiting value to the effect; no allocation.
    void ApplyPending();
    void SetGate(IVSTParamGate* gate, std::atomic<bool>* anyPending);
    // The collection whose loads hold this parameter's reports back.
    void SetCollection(const void* collection) { m_collection = collection; }
    // Fires value-changed (a change a load made).
    void NotifyValueChanged();
    // On the host's report loop: fires value-changed unless the host told the value already.
    void TakeHandedOverReport();
    // Where reports from the audio thread go (null: fired where they come).
    void SetReports(Hosting::CHostedParamReports* reports) { m_reports = reports; }
    // Re-reads the description into the mirrored objects, then fires "display_changed".
    void RefreshInfo();

    // The converters of the description.
    bool ValueToText(double value, std::string& text) const;
    bool TextToValue(const char* text, double& value) const;
    bool HasEffect() const { return m_effect != nullptr; }
    bool IsPercentMode() const { return m_percent; }
    DataModel::Objects::CMTSharedMetadata* GetMetadata() const { return m_metadata; }

private:
    void ReadDescription();
    std::string ReadEffectText(int opcode, std::size_t bufferSize) const;
    // setParameter now when the gate allows, else the value waits.
    void GiveToEffect(float value);
    void CallSetParameter(float value);

    AEffect* m_effect = nullptr;
    VSTHostCallbackProc m_host = nullptr;
    const void* m_collection = nullptr;
    int m_index = 0;
    bool m_displayExtension = false;
    bool m_percent = true;
    std::string m_name;
    std::string m_unit;
    std::string m_label;
    DataModel::Objects::CParamInfo m_info;
    DataModel::Objects::CMTSharedMetadata* m_metadata = nullptr; // owned by m_info
    Core::IEventProvider* m_displayChanged = nullptr;             // owned by m_metadata
    std::unique_ptr<System::CMTEventProvider> m_valueChanged;
    std::unique_ptr<System::CMTEventProvider> m_captureEvent;
    std::unique_ptr<System::CMTEventProvider> m_releaseEvent;
    std::atomic<bool> m_captured{false};
    std::atomic<IVSTParamGate*> m_gate{nullptr};
    std::atomic<bool>* m_anyPending = nullptr;
    std::atomic<bool> m_pending{false};
    std::atomic<float> m_pendingValue{0.0f};
    Hosting::CHostedParamReports* m_reports = nullptr;
    // The value as value-changed last fired (or as the effect was opened).
    std::atomic<float> m_announced{0.0f};
    void Announce();
};

// The collection: one adapter per parameter of the effect, made once.
class CVSTHostParamsAdapter : public virtual Plugin::CParamObjects, private Hosting::IHostedReportTarget
{
public:
    // A negative parameter count counts as none.
    CVSTHostParamsAdapter(AEffect* effect, VSTHostCallbackProc host, bool displayExtension);

    int GetCount() const override { return m_count; }
    // No bounds check: the caller keeps to the count.
    Plugin::CParamObject& GetAt(int index) override { return m_params[index]; }
    const Plugin::CParamObject& GetAt(int index) const override { return m_params[index]; }
    CVSTHostParamAdapter& GetAdapter(int index) { return m_params[index]; }

    // The effect changed its parameters' descriptions.
    void RefreshInfos();
    // A load begins on this thread: the values the host knows now are kept,
    // and the effect's reports on this thread wait. No allocation.
    void BeginLoad();
    // The load is done (the effect still held): the indexes of the values it changed.
    std::vector<int> EndLoad();
    // Fires value-changed for each of them; on the loading thread, once the effect is free.
    void NotifyLoadChanges(const std::vector<int>& changed);
    // Every parameter asks `gate` (may be null: always now) before setParameter.
    void SetGate(IVSTParamGate* gate);
    // Gives every waiting value to the effect; no allocation.
    void ApplyPendingValues();
    // The effect's reports from its audio thread, on their way to the host's side.
    Hosting::CHostedParamReports& GetReports() { return m_reports; }

private:
    void TakeHandedOverReport(int index) override;

    std::atomic<bool> m_anyPending{false};
    int m_count = 0;
    std::unique_ptr<CVSTHostParamAdapter[]> m_params;
    // The values as the load in progress began (one load at a time: it holds the effect).
    std::unique_ptr<float[]> m_valuesBeforeLoad;
    // Last: it stops serving before the parameters go.
    Hosting::CHostedParamReports m_reports;
};

} // namespace Orvel::Audio::VSTHost
