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
// processing (processReplacing), or from the audio thread between blocks
// (a bypass it sets), runs no listener there:
// it is handed over (Hosting::CHostedParamReports) and its event fires on
// the host's report loop, once for a value the host did not know yet; so do
// its gestures' begins and ends (in their order) and a new display, which
// re-reads every description there.
// An effect need not stand setParameter while it processes: a gate (the
// processor) says whether a value may go to the effect now; otherwise it
// waits, without allocating, until the audio thread applies it at the top of
// its next block, or a change of the effect's state on another thread takes
// or leaves the gate (ApplyPendingValues).
//
// A change of the effect's state (a preset, a bank, a program, the state
// record, a chunk) moves many values behind the parameters' backs: the
// collection's Hosting::CStateChangeReport tells each moved value once, after
// the change; the effect's own reports on the changing thread meanwhile wait
// for it. A change holds the effect (the processor's lock) from Begin to End.

#include "datamodel/description/ParamInfo.h"
#include "hosting/common/HostedParamReports.h"
#include "hosting/common/HostedStateChanges.h"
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
    // Whether the calling thread is the one that runs the blocks (between them too).
    virtual bool IsAudioThread() const = 0;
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
    // The state changes whose comparison tells this parameter's changes.
    void SetStateChanges(const Hosting::CStateChangeReport* changes) { m_stateChanges = changes; }
    // Fires value-changed (a change a state change made).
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
    const Hosting::CStateChangeReport* m_stateChanges = nullptr;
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
class CVSTHostParamsAdapter : public virtual Plugin::CParamObjects,
                              private Hosting::IHostedReportTarget,
                              private Hosting::IReportedValues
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
    // The changes of the effect's state and what they moved.
    Hosting::CStateChangeReport& GetStateChanges() { return m_stateChanges; }
    // Every parameter asks `gate` (may be null: always now) before setParameter.
    void SetGate(IVSTParamGate* gate);
    // Gives every waiting value to the effect; no allocation.
    void ApplyPendingValues();
    // The effect's reports from its audio thread, on their way to the host's side.
    Hosting::CHostedParamReports& GetReports() { return m_reports; }
    // From the host callback, any thread: the effect's gesture on a parameter
    // (audioMasterBeginEdit or audioMasterEndEdit) and its new display. From the
    // audio thread (inside a block or between blocks) they are handed over and
    // run on the report loop, in the order they came, an end after the values
    // reported before it.
    void OnEffectGesture(int opcode, int index);
    void OnUpdateDisplay();

private:
    bool OnAudioThread() const;
    void TakeHandedOverReport(int index) override;
    void TakeHandedOverCall(int code, int argument) override;
    double ReadReportedValue(int index) const override { return m_params[index].GetValue(); }
    void NotifyReportedChange(int index) override { m_params[index].NotifyValueChanged(); }

    std::atomic<bool> m_anyPending{false};
    std::atomic<IVSTParamGate*> m_gate{nullptr};
    int m_count = 0;
    std::unique_ptr<CVSTHostParamAdapter[]> m_params;
    // Last: it stops serving before the parameters go.
    Hosting::CHostedParamReports m_reports;
    Hosting::CStateChangeReport m_stateChanges;
};

} // namespace Orvel::Audio::VSTHost
