#pragma once

// A hosted VST 3 plug-in's parameters as the framework's writable capture
// parameters. The value is the plain value (the controller's
// normalizedParamToPlain of its normalised value); the position is the
// normalised value. The type follows the step count: 1 two-state, 0 real, N of
// 2 or more integer when the plain range (rounded) is N, else real. Name and
// unit come from the parameter's title and units; texts from the controller,
// falling back to the printed number.
//
// The collection keeps the last known normalised value of every parameter for
// the processor, which sends the ones that changed. A new value is compared
// with that value, the newest the host knows (a pending one included), never
// with the controller's: a value set and set back before the update thread
// runs ends at the last one. It reaches the controller at once on the thread
// the synchroniser allows, otherwise it waits as pending until
// ApplyPendingValues runs there (without allocating). The value-changed event
// fires once per change even when the plug-in echoes the value through
// performEdit while it is being set. When the plug-in's values change behind
// the host's back (a restored state, a program it loaded), ReadValues takes
// them from the controller.
//
// Read-only parameters (kIsReadOnly: meters, the block size and rate the
// plug-in was given) refuse every value the host sets; only the plug-in's own
// reports move them. Their description says "read_only", and hidden ones
// (kIsHidden) "hidden", so that lists a user picks from leave them out.
//
// Threads: the plug-in's reports, the processor and the user's gestures may
// come from different threads. An edit the plug-in reports from inside its
// processing (performEdit on the audio thread) runs no listener there: it is
// handed over (Hosting::CHostedParamReports), and its value-changed event and
// the served-report command fire on the host's report loop; so do the events
// of a block's output parameter changes. Elsewhere: the cache, the captured and pending flags are
// atomics. The plug-in's echo of a value the host is giving it is told by its
// thread (performEdit inside setParamNormalized) or, from its audio thread, by
// its value (the one the host announces); any other report, on any thread, is
// a change and fires, after a listener of an earlier change still running. Detach (before the plug-in goes) leaves
// every parameter answering 0, empty texts, and ignoring new values.

#include "core/threads/CriticalSection.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/description/ParamValueToText.h"
#include "hosting/common/HostedParamReports.h"
#include "hosting/common/HostedStateChanges.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "platform/vst3/VST3Controller.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orvel::System
{
class CMTEventProvider;
}

namespace Orvel::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Orvel::Audio::VST3Host
{

class CVST3HostParamAdapter;

// The processor's answer to two questions of the parameters: may a value go to
// the controller now (the calling thread is the update thread), and please give
// the pending values to the controller later (on that thread).
class IThreadUpdateNotifier
{
public:
    virtual bool IsUpdateThread() const = 0;
    // Marks an update as wanted; answers 1 when one was already wanted, else 0.
    virtual int RequestUpdate() = 0;
    virtual ~IThreadUpdateNotifier() = default;
};

// The description of one parameter, read from the controller at each call.
class CVST3ParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                              public virtual DataModel::Objects::IParamValueToText
{
public:
    explicit CVST3ParamInfoAdapter(const CVST3HostParamAdapter* owner);
    ~CVST3ParamInfoAdapter() override;
    CVST3ParamInfoAdapter(const CVST3ParamInfoAdapter&) = delete;
    CVST3ParamInfoAdapter& operator=(const CVST3ParamInfoAdapter&) = delete;

    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return m_name.c_str(); }
    // The metadata set (display name, unit, positions, default, "display_changed").
    const Runtime::IClonableNamedObjectsFactory* GetUserData() const override;
    Core::IEventProvider& GetChangedEvent() const override;
    // 0 two-state, 1 integer, 2 real.
    int GetType() const override;
    const char* GetUnit() const override { return m_unit.c_str(); }
    const DataModel::Objects::IParamValueToText& GetValueToText() const override { return *this; }
    const DataModel::Objects::IParamPositionMapper& GetPositionMapper() const override { return m_mapper; }
    // Plain values of 0, of the default and of 1; 0 without a controller.
    double GetMin() const override;
    double GetDefault() const override;
    double GetMax() const override;

    // The controller's text of the plain value; the printed number when it gives
    // none; null without a controller.
    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    // A converter on the same parameter, without metadata.
    DataModel::Objects::IParamValueToText* Clone() const override;

    // Name and unit from the owner's record.
    void ReadTexts();
    DataModel::Objects::CMTSharedMetadata* GetMetadata() const { return m_metadata.get(); }
    void SetMetadata(std::unique_ptr<DataModel::Objects::CMTSharedMetadata> metadata);

private:
    class CVST3PositionMapper : public DataModel::Objects::IParamPositionMapper
    {
    public:
        explicit CVST3PositionMapper(const CVST3HostParamAdapter* owner) : m_owner(owner) {}
        double ValueToPosition(double value) const override;
        double PositionToValue(double position) const override;
        IParamPositionMapper* Clone() const override { return new CVST3PositionMapper(m_owner); }

    private:
        const CVST3HostParamAdapter* m_owner;
    };

    const CVST3HostParamAdapter* m_owner;
    std::string m_name;
    std::string m_unit;
    CVST3PositionMapper m_mapper;
    std::unique_ptr<Core::CEventProvider> m_changed;
    std::unique_ptr<DataModel::Objects::CMTSharedMetadata> m_metadata;
};

class CVST3HostParamAdapter : public virtual Plugin::CParamObject
{
public:
    CVST3HostParamAdapter();
    ~CVST3HostParamAdapter() override;
    CVST3HostParamAdapter(const CVST3HostParamAdapter&) = delete;
    CVST3HostParamAdapter& operator=(const CVST3HostParamAdapter&) = delete;

    // Reads parameter `index` (a failed read leaves an empty record); with
    // metadata, builds the mirrored description objects.
    void Setup(Platform::VST3::IEditController* controller, int index, std::atomic<double>* cacheSlot,
               bool withMetadata);

    // The plain value (of a pending value while there is one); 0 without a controller.
    double GetValue() const override;
    // Plain value: nothing without a controller, else SetNormalizedValue(normalised, notify).
    void SetValue(double value) override;
    // The value's text and the unit.
    const char* GetValueText() const override;
    // Parsed by the controller, clamped to the range, then SetValue.
    void SetValueFromText(const char* text) override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    const DataModel::Objects::IConstParamInfo& GetObjectInfo() const override { return m_info; }
    Core::IEventProvider& GetValueChangedEvent() const override;
    Core::IEventProvider& GetCaptureEvent() const override;
    Core::IEventProvider& GetReleaseEvent() const override;
    bool IsCaptured() const override { return m_captured.load() != 0; }
    // 0 -> 1 fires the capture event; 1 -> 0 the release event; nothing else.
    void Capture() override;
    void Release() override;

    // False, and nothing reaches the plug-in, without a controller or for a
    // read-only parameter. Nothing to do (true) when the host's value is that
    // one already (NaN on either side included) and, on the update thread, the
    // controller holds it too. Otherwise caches it and gives it to the
    // controller now or as pending; with `notify`, fires value-changed once.
    bool SetNormalizedValue(double normalized, bool notify);
    bool SetPlainValueSilently(double plain);
    // A value the plug-in's processing reported (read-only ones included): cached,
    // given to the controller as above; value-changed fired with `notify`.
    void TakePluginOutput(double normalized, bool notify = true);
    // The plug-in reported a new value: fires value-changed unless this adapter
    // is setting it right now.
    void OnPluginEdit();
    // On the host's report loop: fires value-changed (true) unless the host
    // told the cached value already.
    bool OnHandedOverEdit();
    void SetAnnounced(double normalized) { m_announced.store(normalized); }
    // Takes the controller's value into the cache; a pending value of the host
    // keeps its place unless `overPending` (it is then dropped). True when a
    // value was read (into `value`); `changed` when the cached one changed.
    bool ReadValue(bool overPending, double& value, bool& changed);
    bool IsReadOnly() const { return (m_record.flags & Platform::VST3::ParameterInfo::kIsReadOnly) != 0; }
    bool IsHidden() const { return (m_record.flags & Platform::VST3::ParameterInfo::kIsHidden) != 0; }
    // Gives a pending value to the controller; no allocation.
    void ApplyPending();
    // Re-reads the description into the mirrored objects, then fires "display_changed".
    void RefreshInfo();
    void SetSynchroniser(IThreadUpdateNotifier* synchroniser) { m_synchroniser.store(synchroniser); }
    void Detach();

    Platform::VST3::ParamID GetId() const { return m_record.id; }
    const Platform::VST3::ParameterInfo& GetRecord() const { return m_record; }
    Platform::VST3::IEditController* GetController() const { return m_controller.load(); }
    int GetParamType() const;
    // The texts of the record, as UTF-8.
    std::string GetTitle() const;
    std::string GetUnits() const;
    const CVST3ParamInfoAdapter& GetDescription() const { return m_info; }

private:
    void FireValueChanged();
    bool StoreNormalizedValue(double normalized, bool notify);

    int m_index = 0;
    Platform::VST3::ParameterInfo m_record{};
    std::atomic<Platform::VST3::IEditController*> m_controller{nullptr};
    std::atomic<std::atomic<double>*> m_cache{nullptr};
    std::atomic<IThreadUpdateNotifier*> m_synchroniser{nullptr};
    std::unique_ptr<System::CMTEventProvider> m_valueChanged;
    std::unique_ptr<System::CMTEventProvider> m_captureEvent;
    std::unique_ptr<System::CMTEventProvider> m_releaseEvent;
    std::atomic<int> m_captured{0};
    std::atomic<int> m_pending{0};
    // The cached value as value-changed last fired (or as the parameter was read first).
    std::atomic<double> m_announced{0.0};
    Core::IEventProvider* m_displayChanged = nullptr; // owned by the metadata
    CVST3ParamInfoAdapter m_info;
};

// The collection: one adapter per parameter of the controller, made once; it
// exposes the parameters up to the last automatable one.
class CVST3HostParamsAdapter : public virtual Plugin::CParamObjects,
                               private Hosting::IHostedReportTarget,
                               private Hosting::IReportedValues
{
public:
    // Takes a reference of the controller; null gives an empty collection.
    explicit CVST3HostParamsAdapter(Platform::VST3::IEditController* controller);
    ~CVST3HostParamsAdapter() override;

    // Up to and including the last parameter with kCanAutomate; 0 when none.
    int GetCount() const override { return m_exposed; }
    // No bounds check: the caller keeps to the count.
    Plugin::CParamObject& GetAt(int index) override { return m_params[index]; }
    const Plugin::CParamObject& GetAt(int index) const override { return m_params[index]; }
    CVST3HostParamAdapter& GetAdapter(int index) { return m_params[index]; }

    // Every parameter, exposed or not.
    int GetParameterCount() const { return m_total; }
    // -1 when absent. The editable form knows only the automatable ones.
    int IndexOfId(Platform::VST3::ParamID id) const;
    int IndexOfEditableId(Platform::VST3::ParamID id) const;
    Platform::VST3::ParamID GetParamId(int index) const { return m_params[index].GetId(); }
    // The last known normalised value, for the processor (any thread).
    double GetCurrentValue(int index) const { return m_values[index].load(std::memory_order_relaxed); }

    // The plug-in's controller reported a new value (performEdit). True when
    // the report was handed over to the host's side (the caller then leaves
    // the rest of the report to the served-report command).
    bool OnPerformEdit(Platform::VST3::ParamID id, double normalized);
    // A value of the plug-in's output parameter changes (read-only ones included),
    // taken as the adapter's TakePluginOutput; from inside a block its event
    // fires on the report loop.
    void TakePluginOutput(int index, double normalized);
    // Run on the report loop after each handed-over report's event (not owned; null for none).
    void SetReportServedCommand(Core::ICommand* command) { m_reportServed.store(command); }
    Hosting::CHostedParamReports& GetReports() { return *m_reports; }
    // Takes the calls handed over with GetReports().HandOverCall on the report
    // loop (not owned; null for none): the component handler's own.
    void SetHandedOverCallTarget(Hosting::IHostedReportTarget* target) { m_callTarget.store(target); }
    Hosting::CHostedParamReports& GetOutputReports() { return *m_outputReports; }
    // The plug-in changed its values without reporting each (a restart with
    // kParamValuesChanged, a program it loaded): every parameter without a
    // pending value takes the controller's, and value-changed fires for the
    // exposed ones that moved. The processor sends the changed ones on.
    void ReadValues();
    // A change of the plug-in's state (Hosting::CStateChangeReport), ended:
    // the cache is what the host knows, and a state goes to the controller
    // only, so the report reads the cache, takes the controller's values into
    // it (over pending ones with `overPending`) and compares. One such read at
    // a time, whichever thread asks. Leaving the change fires value-changed
    // once for each moved value (exposed ones only): leave it once the
    // plug-in is free.
    std::unique_ptr<Hosting::CStateChangeScope> ReadMovedValues(bool overPending);
    // Fires value-changed of the parameter at that index when it is exposed.
    void NotifyValueChanged(int index);
    // Gives every pending value to the controller; no allocation.
    void ApplyPendingValues();
    void SetSynchroniser(IThreadUpdateNotifier* synchroniser);
    // The plug-in renamed its parameters (restart with kParamTitlesChanged).
    void RefreshInfos();
    // Forgets the controller (released here), the cache and the synchroniser;
    // no handed-over report is served after it.
    void Detach();

private:
    void TakeHandedOverReport(int index) override;
    void TakeHandedOverCall(int code, int argument) override;
    double ReadReportedValue(int index) const override { return GetCurrentValue(index); }
    void NotifyReportedChange(int index) override { NotifyValueChanged(index); }

    Platform::VST3::TVST3Ptr<Platform::VST3::IEditController> m_controller;
    int m_total = 0;
    int m_exposed = 0;
    std::unique_ptr<CVST3HostParamAdapter[]> m_params;
    std::unique_ptr<std::atomic<double>[]> m_values;
    std::unordered_map<Platform::VST3::ParamID, int> m_indexes;
    std::unordered_map<Platform::VST3::ParamID, int> m_editableIndexes;
    std::atomic<Core::ICommand*> m_reportServed{nullptr};
    std::atomic<Hosting::IHostedReportTarget*> m_callTarget{nullptr};
    // The output changes' events on the report loop: value-changed only.
    class COutputReports : public Hosting::IHostedReportTarget
    {
    public:
        explicit COutputReports(CVST3HostParamsAdapter& owner) : m_owner(owner) {}
        void TakeHandedOverReport(int index) override { m_owner.m_params[index].OnHandedOverEdit(); }

    private:
        CVST3HostParamsAdapter& m_owner;
    };
    COutputReports m_outputTarget{*this};
    // Last: they stop serving before the parameters go.
    std::unique_ptr<Hosting::CHostedParamReports> m_reports;
    std::unique_ptr<Hosting::CHostedParamReports> m_outputReports;
    std::unique_ptr<Hosting::CStateChangeReport> m_stateChanges;
    System::CCriticalSection m_stateChangesLock; // Begin to End of m_stateChanges
};

} // namespace Orvel::Audio::VST3Host
