/*
 * Carries values between the plug-in's model and its DSP core. Input changes gather in m_inputSet
 * under m_inputsLock and reach the core with a block through PrepareCoreInputs, or without one
 * through FlushCoreInputs. SyncCoreOutputs brings private parameters and output objects back, and
 * notifies after releasing m_outputsLock. InitProcessing sizes and primes all this before the idle
 * side may act. While no blocks come, the idle watchdog on a shared worker loop feeds the core
 * through ProcessIdle, and rests when nothing is pending; m_processLock keeps blocks and idle
 * steps apart.
 */
#include "plugin/bridge/CoreProcessingBridge.h"

#include "core/objects/DynamicObject.h"
#include "core/threads/SingletonInstance.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/IOConfigurationFunctions.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/bridge/IdleWatchWake.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::IConstParamInfo;

namespace
{

constexpr double kBypassFadeMs = 10.0;

// Only makes the holder below a type of its own, apart from any other singleton of the same thread
// class.
struct CModelWorkerTag;
using CWorkerHolder =
    Core::TSingletonInstance<System::CMessageLoopThread, CModelWorkerTag, System::CCriticalSection>;

// A numeric metadata item of a description ("max_slope", "min_slope"), or 0.
double ReadMetadataNumber(const IConstParamInfo& info, const char* name)
{
    // Missing metadata, user data of another kind and a missing item all give 0, so a caller
    // cannot tell them from a stored 0.
    const auto* metadata = dynamic_cast<const DataModel::Objects::CMTSharedMetadata*>(info.GetUserData());
    if (metadata == nullptr)
        return 0.0;
    const auto* item =
        Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureParam>(metadata->GetItems().GetObject(name));
    return item != nullptr ? item->GetValue() : 0.0;
}

// A description copied into a thread-safe parameter, its metadata attached (not
// owned), the value at the default.
std::unique_ptr<CMTCaptureParam> MakeParam(const IConstParamInfo& info, Core::ILock* lock)
{
    auto param = std::make_unique<CMTCaptureParam>(lock);
    param->GetWritableInfo().CopyFromKeepingUserData(info);
    // The metadata still belongs to the core's description, which must therefore outlive the
    // parameter; the cast is there only because attaching takes a non-const pointer.
    param->GetWritableInfo().AttachUserData(
        const_cast<Runtime::IClonableNamedObjectsFactory*>(info.GetUserData()), false);
    param->SetValue(info.GetDefault());
    return param;
}

} // namespace

// Each Acquire needs one Release; a bridge pairs them in its constructor and destructor.
System::CMessageLoop& CSharedModelWorker::Acquire()
{
    return CWorkerHolder::Acquire();
}

void CSharedModelWorker::Release()
{
    CWorkerHolder::Release();
}

int CSharedModelWorker::GetUserCount()
{
    return CWorkerHolder::GetUserCount();
}

// A view of owned parameters through their capture interface.
template <class Object>
class CCoreProcessingBridge::TParamsView : public virtual CParamObjects, public virtual CConstParamObjects
{
public:
    // Keeps a reference to the vector, not a copy: the bridge builds its views while the vectors
    // are still empty, and parameters added later show through them.
    explicit TParamsView(std::vector<std::unique_ptr<CMTCaptureParam>>& params) : m_params(params) {}
    int GetCount() const override { return static_cast<int>(m_params.size()); }
    // The index is not checked and must lie between 0 and GetCount() - 1.
    const Object& GetAt(int index) const override { return *m_params[static_cast<std::size_t>(index)]; }
    Object& GetAt(int index) override { return *m_params[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<CMTCaptureParam>>& m_params;
};

// The core is borrowed: it must stay alive until ReleaseCore or the destructor. Input objects
// share m_inputsLock and output objects m_outputsLock, so holding one of these locks freezes that
// whole side.
CCoreProcessingBridge::CCoreProcessingBridge(DSP::IFilter& core)
    : m_core(&core), m_dirty(core.GetInputParams().GetCount()),
      m_privateInputsViewHolder(std::make_unique<TParamsView<CParamObject>>(m_privateInputs)),
      m_privateOutputsViewHolder(std::make_unique<TParamsView<CParamObject>>(m_privateOutputs)),
      m_privateInputsView(*m_privateInputsViewHolder), m_privateOutputsView(*m_privateOutputsViewHolder),
      m_inputStrings(core.GetInputStrings(), &m_inputsLock),
      m_inputCurves(core.GetInputCurves(), &m_inputsLock),
      m_inputSurfaces(core.GetInputSurfaces(), &m_inputsLock),
      m_inputProperties(core.GetInputProperties(), &m_inputsLock),
      m_outputStrings(core.GetOutputStrings(), core.GetOutputStringsValues(), &m_outputsLock),
      m_outputCurves(core.GetOutputCurves(), core.GetOutputCurvesValues(), &m_outputsLock),
      m_outputSurfaces(core.GetOutputSurfaces(), core.GetOutputSurfacesValues(), &m_outputsLock),
      m_outputProperties(core.GetOutputProperties(), core.GetOutputPropertiesValues(), &m_outputsLock),
      m_maxSlopes(core.GetInputParams().GetCount()), m_minSlopes(core.GetInputParams().GetCount())
{
    for (int i = 0; i < core.GetPrivateInputParams().GetCount(); ++i)
        m_privateInputs.push_back(MakeParam(core.GetPrivateInputParams().GetAt(i), &m_inputsLock));
    for (int i = 0; i < core.GetPrivateOutputParams().GetCount(); ++i)
        m_privateOutputs.push_back(MakeParam(core.GetPrivateOutputParams().GetAt(i), &m_privateOutputsLock));
    // Not a number: the first sync compares every copy.
    m_privateOutputsSynced.assign(m_privateOutputs.size(), std::numeric_limits<double>::quiet_NaN());
    // One mark per output object, set while the copies are rebound under the lock and used up by
    // the notifications after it.
    m_stringMarks.assign(static_cast<std::size_t>(m_outputStrings.GetCount()), 0);
    m_curveMarks.assign(static_cast<std::size_t>(m_outputCurves.GetCount()), 0);
    m_surfaceMarks.assign(static_cast<std::size_t>(m_outputSurfaces.GetCount()), 0);
    m_propertyMarks.assign(static_cast<std::size_t>(m_outputProperties.GetCount()), 0);

    const int count = core.GetInputParams().GetCount();
    m_targets.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m_targets[static_cast<std::size_t>(i)] = core.GetInputParams().GetAt(i).GetDefault();
    m_inputSet.InitFromFilter(core, 1);
    // The end record starts at the defaults as well, so the first collection finds as changed only
    // the parameters that differ from them.
    for (int i = 0; i < count; ++i)
        m_inputSet.GetEndRecord().GetParamsValues().SetAt(i, m_targets[static_cast<std::size_t>(i)]);

    m_inputChannels.SetValue(core.GetProcessInfo().GetInputs().GetCount());
    m_outputChannels.SetValue(core.GetProcessInfo().GetOutputs().GetCount());

    m_worker = &CSharedModelWorker::Acquire();
    // Outputs a core's background job publishes later wake a resting watchdog.
    CIdleWatchWake::Add(*this, *m_worker);
    // No timer until there is a core to watch: initialisation wakes the watchdog.
    m_watchdog.Start(*m_worker);
    // Connected last, when the watchdog has a loop to run on; from here on a changed input
    // parameter can wake it.
    m_dirty.SetWakeCommand(&m_watchdog.GetWakeCommand());
}

CCoreProcessingBridge::~CCoreProcessingBridge()
{
    // The watchdog goes first so that no idle step meets half-released state, and the worker last
    // because the watchdog runs on it. After ReleaseCore, the first three steps run a second time,
    // so they must stand being repeated.
    StopIdleWatchdog();
    DisconnectInputParams();
    DSP::ReleaseFilterSlotValueRefs(m_inputSet);
    m_worker = nullptr;
    CSharedModelWorker::Release();
}

void CCoreProcessingBridge::StopIdleWatchdog()
{
    // The sources of wakes are cut before the watchdog is stopped; otherwise a late input or
    // background job could wake it again.
    m_dirty.SetWakeCommand(nullptr);
    if (m_worker != nullptr)
        CIdleWatchWake::Remove(*this, *m_worker);
    m_watchdog.Stop();
}

void CCoreProcessingBridge::SetOutputParamsCommand(Core::ICommand* command)
{
    // Stored before the wake, because NeedsIdleWatch looks at the command: with a null command the
    // idle side does nothing.
    m_outputParamsCommand.store(command);
    WakeIdleWatchdog();
}

// Tells whether the timer must go on: there must be an initialised core and a command to run, and
// also blocks under way, outputs that moved in the last idle step, or something still to hand
// over.
bool CCoreProcessingBridge::NeedsIdleWatch() const
{
    return m_core != nullptr && m_initialised.load() && m_outputParamsCommand.load() != nullptr &&
           (m_processLock.GetValue() || m_outputsMoved || HasPendingHandOver());
}

// Covers both directions: an output sync that found its lock taken, and inputs or a forced update
// that the core has not received yet.
bool CCoreProcessingBridge::HasPendingHandOver() const
{
    return m_outputRetry.load() || m_dirty.HasChanged() || m_inputsChanged.load(std::memory_order_acquire) != 0 ||
           m_forcedUpdate.load(std::memory_order_acquire) != 0;
}

void CCoreProcessingBridge::ConnectInputParams(CParamObjects& params)
{
    DisconnectInputParams();
    m_params = &params;
    // The model's parameter 0 is not one of the core's, so the two numberings differ by one: a
    // change of model parameter 3 marks core parameter 2. The parameters must live until
    // DisconnectInputParams, as the callbacks are tied to them.
    for (int i = 1; i < params.GetCount(); ++i)
        m_paramCallbacks.push_back(
            std::make_unique<InputParamChangedCallback>(m_dirty, params.GetAt(i), i - 1));
}

void CCoreProcessingBridge::DisconnectInputParams()
{
    // The callbacks go before the pointer is cleared, so no change is reported for parameters the
    // bridge has let go.
    m_paramCallbacks.clear();
    m_params = nullptr;
}

bool CCoreProcessingBridge::HasInputObjects() const
{
    return m_inputStrings.GetCount() + m_inputCurves.GetCount() + m_inputSurfaces.GetCount() +
               m_inputProperties.GetCount() >
           0;
}

// Input side ------------------------------------------------------------------------------

template <class Collection, class Values>
bool CCoreProcessingBridge::CollectObjects(Collection& objects, Values& next, int group)
{
    // Runs with m_inputsLock held, the lock the objects themselves were given, so no item is
    // replaced between reading it and clearing its changed flag.
    bool changed = false;
    Core::IVector<Core::IDirty>& flags = m_inputSet.GetEndRecord().GetChanged(group);
    for (int i = 0; i < objects.GetCount() && i < next.GetCount(); ++i)
    {
        auto& element = objects.GetElement(i);
        if (!element.IsChanged())
            continue;
        auto item = element.GetCurrentItem();
        // An element without an item leaves the former value in the set, but is still flagged for
        // the core.
        if (item.Get() != nullptr)
            next.SetAt(i, *item.Get());
        flags.GetAt(i).SetDirty();
        element.TakeChanged();
        changed = true;
    }
    return changed;
}

// Returns the input set when the core has something to receive, else null. When values are given,
// they replace the model's parameters and are numbered like them, with core parameter i at i + 1.
// Callers already hold m_inputsLock and it is taken again below, so it must remain a lock that one
// thread can take twice.
DSP::CFilterPropertiesVariations*
CCoreProcessingBridge::CollectInputChanges(const Core::IConstValueVector<double>* values)
{
    // The exchange takes the request, so one forced update is served once. It is kept apart in
    // forced because changed picks up other reasons further on.
    bool changed = m_forcedUpdate.exchange(0) != 0;
    const bool forced = changed;
    const bool inputsChanged = m_inputsChanged.load(std::memory_order_acquire) != 0 || m_dirty.TakeChanged();
    changed = changed || inputsChanged;
    DSP::CFilterProperties& next = m_inputSet.GetEndRecord();
    Core::IValueVector<double>& nextParams = next.GetParamsValues();
    Core::IVector<Core::IDirty>& paramFlags = next.GetChanged(DSP::kInputParams);

    if (!m_firstPushDone || inputsChanged || forced || values != nullptr)
    {
        // Cleared before the values are read: a change that comes during the reading raises it
        // again and is found by the next collection.
        m_inputsChanged.store(0, std::memory_order_release);
        Core::CLockGuard guard(m_inputsLock);
        const int count = nextParams.GetCount();
        for (int i = 0; i < count; ++i)
        {
            double value = 0.0;
            if (values != nullptr)
            {
                // With 5 values given, core parameters 0 to 3 take values 1 to 4, and any further
                // ones keep what they had.
                if (i + 1 >= values->GetCount())
                    continue;
                value = values->GetAt(i + 1);
            }
            else
            {
                // The mark is taken before the value is read, so a write in between marks the
                // parameter again and is not lost.
                const bool dirty = m_dirty.TakeDirty(i);
                if (!dirty && m_firstPushDone && !forced)
                    continue;
                if (m_params == nullptr || i + 1 >= m_params->GetCount())
                    continue;
                value = m_params->GetAt(i + 1).GetValue();
            }
            // Remembered apart from the set, whose end values can stop short of the target when a
            // slope limit stretches a ramp over several blocks.
            m_targets[static_cast<std::size_t>(i)] = value;
            // Only a value that really differs is flagged, so setting a parameter to what the core
            // already has does not cause a push by itself.
            if (value != nextParams.GetAt(i))
            {
                nextParams.SetAt(i, value);
                paramFlags.GetAt(i).SetDirty();
                changed = true;
            }
        }
        Core::IValueVector<double>& privateValues = next.GetPrivateParamsValues();
        for (int i = 0; i < privateValues.GetCount() && i < static_cast<int>(m_privateInputs.size()); ++i)
        {
            const double value = m_privateInputs[static_cast<std::size_t>(i)]->GetValue();
            if (value != privateValues.GetAt(i))
            {
                privateValues.SetAt(i, value);
                next.GetChanged(DSP::kPrivateInputParams).GetAt(i).SetDirty();
            }
        }
        if (HasInputObjects())
        {
            // The call stands to the left of the || so that it runs even when changed is already
            // true; the other way round, these objects would be skipped.
            changed = CollectObjects(m_inputStrings, next.GetStringsValues(), DSP::kInputStrings) || changed;
            changed = CollectObjects(m_inputCurves, next.GetCurvesValues(), DSP::kInputCurves) || changed;
            changed =
                CollectObjects(m_inputSurfaces, next.GetSurfacesValues(), DSP::kInputSurfaces) || changed;
            changed = CollectObjects(m_inputProperties, next.GetPropertiesValues(), DSP::kInputProperties) ||
                      changed;
        }
    }

    // The last ramp did not reach its targets. They are put back as end values, and the set is
    // returned even without new input, so that the next block carries the ramp on.
    if (m_ramping)
    {
        for (int i = 0; i < nextParams.GetCount(); ++i)
        {
            const double target = m_targets[static_cast<std::size_t>(i)];
            if (target != nextParams.GetAt(i))
            {
                nextParams.SetAt(i, target);
                paramFlags.GetAt(i).SetDirty();
            }
        }
        changed = true;
        m_ramping = false;
    }

    // Until the core has received a first set, every input of every group is flagged, changed or
    // not. The callers set m_firstPushDone once they hand the set over.
    if (!m_firstPushDone)
    {
        for (int group = 0; group < DSP::kInputGroupCount; ++group)
        {
            Core::IVector<Core::IDirty>& flags = next.GetChanged(group);
            for (int i = 0; i < flags.GetCount(); ++i)
                flags.GetAt(i).SetDirty();
        }
        return &m_inputSet;
    }
    return changed ? &m_inputSet : nullptr;
}

DSP::CFilterPropertiesVariations*
CCoreProcessingBridge::PrepareCoreInputs(int samples, const Core::IConstValueVector<double>* values)
{
    // A block does not wait for a thread that holds the inputs. It gets no set and runs on with
    // the former inputs; nothing is lost, as no change mark has been taken yet.
    if (!m_inputsLock.TryLock())
        return nullptr;
    DSP::CFilterPropertiesVariations* set = CollectInputChanges(values);
    if (set != nullptr)
    {
        // Before any sample has been processed there is no sounding value to ramp from, so the
        // first set is committed without ramps.
        if (m_samplesSeen)
        {
            DSP::ClearFilterInputsChangedFlags(set->GetStartRecord());
            m_ramping = set->ComputeRamps(samples, &m_maxSlopes, &m_minSlopes);
        }
        else
            set->CommitBlock(false);
        // The core has now received a complete set; later blocks carry changes only.
        m_firstPushDone = true;
    }
    m_inputsLock.Unlock();
    // Blocks of zero samples do not count: inputs that come with them still take effect without a
    // ramp.
    if (samples > 0)
        m_samplesSeen = true;
    return set;
}

// Hands changes over without a block and without ramps, giving the core the end values directly.
// InitProcessing and the watchdog call it with m_processLock held, so that it does not run beside
// a block.
void CCoreProcessingBridge::FlushCoreInputs()
{
    if (m_core == nullptr)
        return;
    DSP::CFilterPropertiesVariations* set = nullptr;
    {
        Core::CLockGuard guard(m_inputsLock);
        set = CollectInputChanges(nullptr);
        if (set != nullptr)
        {
            m_firstPushDone = true;
            m_core->UpdateInputs(*set->GetEndValues());
        }
    }
    // Committed only after the core has read the end values and their flags.
    if (set != nullptr)
        set->CommitBlock(true);
}

// Output side -------------------------------------------------------------------------------

template <class Collection>
void CCoreProcessingBridge::NotifyMarked(Collection& objects, std::vector<unsigned char>& marks)
{
    // The mark is cleared before the listener is called, so a sync started from inside the
    // notification does not report the same change twice.
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (std::exchange(marks[i], 0) != 0)
            objects.GetElement(static_cast<int>(i)).NotifyValueChanged();
}

namespace
{

// Rebinds every output copy whose core flag is set; marks it for notification.
template <class Collection, class Values>
void RebindFlagged(Collection& objects, Core::IVector<Core::IDirty>& coreFlags, const Values& values,
                   std::vector<unsigned char>& marks)
{
    using Kind = TFactoryKind<typename Collection::T>;
    // Runs under m_outputsLock, since readers of a copy follow its pointer into the core's values.
    // The loop stops at the shortest of the three collections.
    for (int i = 0; i < objects.GetCount() && i < coreFlags.GetCount() && i < values.GetCount(); ++i)
    {
        if (!coreFlags.GetAt(i).IsDirty())
            continue;
        coreFlags.GetAt(i).Clear();
        objects.GetElement(i).Bind(Kind::ToPointer(values.GetAt(i)));
        marks[static_cast<std::size_t>(i)] = 1;
    }
}

} // namespace

// Returns false only when block is false and m_outputsLock was taken; the caller must then try
// again later. moved is only ever set to true, so the caller starts it at false.
bool CCoreProcessingBridge::SyncCoreOutputs(bool block, bool* moved)
{
    if (m_core == nullptr)
        return true;
    const Core::IConstValueVector<double>& privateValues = m_core->GetPrivateOutputParamsValues();
    for (int i = 0; i < privateValues.GetCount() && i < static_cast<int>(m_privateOutputs.size()); ++i)
    {
        // Only this sync sets the copies, whose ranges never change: a core value
        // equal to the one handed over last time leaves its copy as it is. The
        // values sit side by side, while each copy is an object of its own that a
        // refresh on the audio thread would otherwise fetch into the cache.
        const auto index = static_cast<std::size_t>(i);
        const double value = privateValues.GetAt(i);
        if (value == m_privateOutputsSynced[index])
            continue;
        m_privateOutputsSynced[index] = value;
        if (moved != nullptr)
            *moved = true;
        // A value equal to the copy's would change nothing that anyone hears (the
        // copies are published read-only, so nobody listens to their set events);
        // a set takes the store's lock and runs its events.
        DataModel::Objects::CMTCaptureParam& copy = *m_privateOutputs[index];
        if (value != copy.GetValue())
            copy.SetValue(value);
    }

    // A core without output objects needs neither the lock nor the update.
    if (m_outputStrings.GetCount() + m_outputCurves.GetCount() + m_outputSurfaces.GetCount() +
            m_outputProperties.GetCount() ==
        0)
        return true;
    if (block)
        m_outputsLock.Lock();
    else if (!m_outputsLock.TryLock())
        return false;
    // The core may replace its objects here while copies still point at the old ones, so the
    // update and the rebinding share one hold of the lock.
    const bool updated = m_core->UpdateOutputObjects();
    if (updated && moved != nullptr)
        *moved = true;

    if (updated)
    {
        RebindFlagged(m_outputStrings, m_core->GetOutputStringsChanged(), m_core->GetOutputStringsValues(),
                      m_stringMarks);
        RebindFlagged(m_outputCurves, m_core->GetOutputCurvesChanged(), m_core->GetOutputCurvesValues(),
                      m_curveMarks);
        RebindFlagged(m_outputSurfaces, m_core->GetOutputSurfacesChanged(), m_core->GetOutputSurfacesValues(),
                      m_surfaceMarks);
        RebindFlagged(m_outputProperties, m_core->GetOutputPropertiesChanged(),
                      m_core->GetOutputPropertiesValues(), m_propertyMarks);
    }
    m_outputsLock.Unlock();
    // Listeners are told after the lock is released, so they can read the outputs, or wait for a
    // thread that does, without blocking this one.
    if (updated)
    {
        NotifyMarked(m_outputStrings, m_stringMarks);
        NotifyMarked(m_outputCurves, m_curveMarks);
        NotifyMarked(m_outputSurfaces, m_surfaceMarks);
        NotifyMarked(m_outputProperties, m_propertyMarks);
    }
    return true;
}

// Initialisation --------------------------------------------------------------------------

void CCoreProcessingBridge::ReadSlopes(double sampleRate)
{
    const DSP::CParamInfos& infos = m_core->GetInputParams();
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        m_maxSlopes.SetAt(i, 0.0);
        m_minSlopes.SetAt(i, 0.0);
        // Without a sample rate both limits stay 0.
        if (sampleRate <= 0.0)
            continue;
        const double maxSlope = ReadMetadataNumber(infos.GetAt(i), "max_slope");
        if (maxSlope != 0.0)
        {
            // The metadata counts per second and the ramps per sample: a max_slope of 480 at 48000
            // Hz becomes 0.01.
            m_maxSlopes.SetAt(i, maxSlope / sampleRate);
            m_minSlopes.SetAt(i, maxSlope / sampleRate);
        }
        // Read after max_slope because it replaces the lower limit set there; a description with
        // only max_slope keeps that one.
        const double minSlope = ReadMetadataNumber(infos.GetAt(i), "min_slope");
        if (minSlope != 0.0)
            m_minSlopes.SetAt(i, -minSlope / sampleRate);
    }
}

void CCoreProcessingBridge::InitProcessing(double sampleRate, const CAudioInitSettings& config,
                                           IInitProcessingSteps* steps)
{
    if (m_core == nullptr)
        return;
    // Held to the end, so neither a block nor an idle step, which only tries the lock, meets the
    // core half set up.
    Core::CLockGuard processGuard(m_processLock);
    // Counts as a sign of life: the watchdog starts its take-over time afresh instead of treating
    // a long initialisation as stopped processing.
    m_processed.store(true);
    m_watchdog.ForgetBlockRest();
    m_processLock.SetValue(true);
    StartWatch();

    m_sampleRate.SetValue(sampleRate);
    // A negative size means that none is given and becomes 0, both here and in the core's
    // configuration.
    m_maxBlockSize.SetValue(config.maxBlockSize < 0 ? 0.0 : static_cast<double>(config.maxBlockSize));
    const int variations = config.inputSetSizing > 0 ? config.inputSetSizing : 1;
    {
        Core::CLockGuard inputsGuard(m_inputsLock);
        // Resized under the lock because other threads may be writing inputs meanwhile.
        m_inputSet.ResizeFor(*m_core, variations);
    }
    m_outputSync.SetSampleRate(sampleRate, false);
    if (config.loadInitialPreset && steps != nullptr)
        steps->ResetPresets();

    m_initSettings = config;
    // The kept settings drop the request for the initial preset, which has been served just above
    // and belongs to this call alone.
    m_initSettings.loadInitialPreset = false;
    const DSP::IIOConfiguration& configuration =
        DSP::GetIOConfiguration(m_core->GetProcessInfo(), m_initSettings.ioConfigurationIndex);
    // A negative channel count means the configuration's own: -1 with a two-channel input
    // configuration gives 2. The core itself is passed the count as the caller gave it.
    const int inputs = m_initSettings.inputChannels < 0 ? configuration.GetInputs().GetCount()
                                                        : m_initSettings.inputChannels;
    const int outputs = m_initSettings.outputChannels < 0 ? configuration.GetOutputs().GetCount()
                                                          : m_initSettings.outputChannels;
    m_inputChannels.SetValue(inputs);
    m_outputChannels.SetValue(outputs);
    m_inputBuses.SetValue(DSP::GetInputBusCountForChannels(configuration, inputs));
    m_outputBuses.SetValue(DSP::GetOutputBusCountForChannels(configuration, outputs));
    if (steps != nullptr)
    {
        // The core's Init finds its custom property values prepared for the new set-up.
        Core::CLockGuard inputsGuard(m_inputsLock);
        steps->PrepareProperties(sampleRate, m_initSettings);
    }

    DSP::CFilterInitConfig coreConfig;
    coreConfig.maxBlockSize = m_initSettings.maxBlockSize < 0 ? 0 : m_initSettings.maxBlockSize;
    coreConfig.maxVariations = variations;
    coreConfig.ioConfigurationIndex = m_initSettings.ioConfigurationIndex;
    coreConfig.inputChannels = m_initSettings.inputChannels;
    coreConfig.outputChannels = m_initSettings.outputChannels;
    coreConfig.offline = m_initSettings.offline;
    {
        Core::CLockGuard outputsGuard(m_outputsLock);
        // The output copies point into values that Init may rebuild, so readers are kept out until
        // it returns.
        m_core->Init(sampleRate, coreConfig);
    }
    ReadSlopes(sampleRate);

    m_bypass.Init(m_core, sampleRate, coreConfig.maxBlockSize);
    m_bypass.SetFadeTime(kBypassFadeMs);

    // Makes the core start from a clean sheet: the next hand-over is complete, and no ramp begins
    // at values from before the initialisation.
    m_firstPushDone = false;
    m_samplesSeen = false;
    m_ramping = false;
    // The order matters: the core gets its full inputs, resets with them in place, and only then
    // computes the outputs that are copied back.
    FlushCoreInputs();
    m_core->Reset();
    m_core->UpdateOutputParams();
    SyncCoreOutputs(true);
    // Set only when the first outputs are in place, since the idle side takes the flag as leave to
    // use the core.
    m_initialised.store(true);

    StopWatch();
    PublishLatency();
    m_processed.store(true);
    DSP::NoteProcessingWake();
    // Comes last, when everything NeedsIdleWatch looks at has its new value.
    WakeIdleWatchdog();
}

// Timing ------------------------------------------------------------------------------------

void CCoreProcessingBridge::StartWatch()
{
    // The counter is read only while metering is on and something is connected, so an unused meter
    // costs a block two flag reads.
    if (m_cpuMetering.load() && m_connected.load())
    {
        m_watchStart = System::CPreciseCPUWatch::ReadCounter();
        m_watchRunning = true;
    }
}

void CCoreProcessingBridge::StopWatch()
{
    if (m_watchRunning)
    {
        m_watchStop = System::CPreciseCPUWatch::ReadCounter();
        m_watchRunning = false;
    }
}

void CCoreProcessingBridge::PublishLatency()
{
    if (m_core != nullptr)
        m_latency.SetValue(m_core->GetLatency());
}

void CCoreProcessingBridge::BeginProcessTiming()
{
    // The lock stays held until EndProcessTiming, so the two calls must come in pairs around each
    // block.
    m_processLock.Lock();
    m_processed.store(true);
    StartWatch();
}

void CCoreProcessingBridge::EndProcessBlock(int samples)
{
    // A core with its own pacing counts its samples itself.
    if (samples > 0 && (m_core == nullptr || m_core->GetOutputDataSync() == nullptr))
        m_outputSync.AddSamples(samples);
}

// The core's own pacing wins when it has one. After ReleaseCore the bridge's own counter is used,
// so the result is valid either way.
DSP::IOutputDataSync& CCoreProcessingBridge::GetOutputDataSync()
{
    if (m_core != nullptr)
        if (DSP::IOutputDataSync* own = m_core->GetOutputDataSync())
            return *own;
    return m_outputSync;
}

void CCoreProcessingBridge::SetOutputRefreshRate(double hz, bool modelsToo)
{
    DSP::IOutputDataSync& used = GetOutputDataSync();
    used.SetRefreshRate(hz);
    // Comparing the addresses keeps the bridge's counter from being set twice when the core has
    // none of its own.
    if (modelsToo && &used != &m_outputSync)
        m_outputSync.SetRefreshRate(hz);
}

void CCoreProcessingBridge::UpdateMeter(int samples)
{
    const double rate = m_sampleRate.GetValue();
    if (samples <= 0 || !m_connected.load() || rate == 0.0)
        return;
    // The cost of reading the counter is taken off. For a very short block this can go below zero,
    // which counts as no time.
    const std::int64_t counts = m_watchStop - m_watchStart - m_watch.GetOverhead();
    const double elapsed =
        static_cast<double>(counts > 0 ? counts : 0) / static_cast<double>(m_watch.GetFrequency());
    const double blocksPerSecond = rate / static_cast<double>(samples);
    // The load is the share of a block's playing time spent computing it: 480 samples at 48000 Hz
    // are 100 blocks a second, so 2.5 ms of work gives 0.25.
    const double load = blocksPerSecond * elapsed;
    // Chosen so that an old load fades to a tenth in 1.5 seconds whatever the block size: at 100
    // blocks a second the factor is about 0.985, and 150 such steps multiply to 0.1.
    const double decay = std::exp(std::log(10.0) / (blocksPerSecond * -1.5));
    m_averageLoad.store(decay * (m_averageLoad.load() - load) + load);
    const double magnitude = std::fabs(load);
    double peak = m_peakLoad.load();
    // A new peak is taken at once and restarts the hold, which lasts about two seconds: 200 blocks
    // at 100 blocks a second.
    if (magnitude > peak)
    {
        peak = magnitude;
        m_peakHold = 0;
    }
    else if (m_peakHold < static_cast<int>(2.0 * blocksPerSecond))
        ++m_peakHold;
    else
    {
        const double release = std::pow(10.0, -static_cast<double>(static_cast<int>(6.0 * blocksPerSecond)));
        peak = release * (peak - magnitude) + magnitude;
    }
    // Above 1 the block took longer to compute than to play. The flag is only raised here, so one
    // late block stays visible until someone else clears it.
    if (magnitude > 1.0)
        m_overload.store(true);
    // Subnormal numbers slow down the arithmetic on many processors, so a vanishing peak is cut to
    // zero.
    if (std::fpclassify(peak) == FP_SUBNORMAL)
        peak = 0.0;
    m_peakLoad.store(peak);
}

void CCoreProcessingBridge::EndProcessTiming(int samples)
{
    if (m_cpuMetering.load())
    {
        StopWatch();
        UpdateMeter(samples);
    }
    PublishLatency();
    m_processLock.Unlock();
    // Marked again at the end, so that a block which itself took long does not look like missing
    // blocks to the watchdog.
    m_processed.store(true);
}

// Must run while the core still exists: it lets go of each reference into it. The watchdog stops
// first, as its idle step uses the core; clearing m_core last turns later calls that test it into
// no-ops.
void CCoreProcessingBridge::ReleaseCore()
{
    StopIdleWatchdog();
    DisconnectInputParams();
    {
        Core::CLockGuard guard(m_inputsLock);
        DSP::ReleaseFilterSlotValueRefs(m_inputSet);
    }
    // The output copies point into the core's values.
    {
        Core::CLockGuard guard(m_outputsLock);
        for (int i = 0; i < m_outputStrings.GetCount(); ++i)
            m_outputStrings.GetElement(i).Bind(nullptr);
        for (int i = 0; i < m_outputCurves.GetCount(); ++i)
            m_outputCurves.GetElement(i).Bind(nullptr);
        for (int i = 0; i < m_outputSurfaces.GetCount(); ++i)
            m_outputSurfaces.GetElement(i).Bind(nullptr);
        for (int i = 0; i < m_outputProperties.GetCount(); ++i)
            m_outputProperties.GetElement(i).Bind(nullptr);
    }
    m_core = nullptr;
}

void CCoreProcessingBridge::Suspend(bool suspended, System::CCriticalSection* coreStateLock)
{
    if (m_core == nullptr)
        return;
    m_processed.store(true);
    {
        Core::CLockGuard processGuard(m_processLock);
        m_watchdog.ForgetBlockRest();
        m_processLock.SetValue(true);
        StartWatch();
        {
            // Locks are taken in the order process, outputs, core state. Code that needs several
            // of them must keep this order, or two threads could wait for each other. The state
            // lock is optional.
            Core::CLockGuard outputsGuard(m_outputsLock);
            if (coreStateLock != nullptr)
                coreStateLock->Lock();
            m_core->SetSuspended(suspended);
            if (coreStateLock != nullptr)
                coreStateLock->Unlock();
        }
        StopWatch();
        PublishLatency();
    }
    m_processed.store(true);
    // As after an initialisation, resting watchers are woken once the new state stands and the
    // process lock is free.
    DSP::NoteProcessingWake();
    WakeIdleWatchdog();
}

// Idle ---------------------------------------------------------------------------------------

bool CCoreProcessingBridge::ProcessIdle()
{
    if (m_core == nullptr)
        return false;
    // Inputs go first, so that the outputs refreshed below already answer to them.
    FlushCoreInputs();
    bool moved = false;
    DSP::IOutputDataSync& sync = GetOutputDataSync();
    if (sync.IsSyncDue())
    {
        sync.ResetCounter(false);
        m_core->UpdateOutputParams();
        const Core::IConstValueVector<double>& outputs = m_core->GetOutputParamsValues();
        // New entries start as not a number, so the first real value of each output counts as
        // movement.
        m_idleOutputs.resize(static_cast<std::size_t>(outputs.GetCount()), std::numeric_limits<double>::quiet_NaN());
        for (int i = 0; i < outputs.GetCount(); ++i)
        {
            const double value = outputs.GetAt(i);
            double& seen = m_idleOutputs[static_cast<std::size_t>(i)];
            // Not a number differs even from itself; without the second test, an output stuck at
            // it would count as moving forever and the watchdog would never rest.
            if (value != seen && !(std::isnan(value) && std::isnan(seen)))
                moved = true;
            seen = value;
        }
        // Runs after UpdateOutputParams, so the command finds the core's fresh values.
        if (Core::ICommand* command = m_outputParamsCommand.load())
            command->Execute();
        m_outputRetry.store(!SyncCoreOutputs(false, &moved));
    }
    // A sync that found the lock taken is tried again here and in each later idle step, even when
    // no refresh is due, so the last outputs before a rest still arrive.
    if (m_outputRetry.load())
        m_outputRetry.store(!SyncCoreOutputs(false, &moved));
    PublishLatency();
    return moved;
}

void CCoreProcessingBridge::RunIdleWatchdog()
{
    if (!m_watchdog.IsRunning())
        return;
    const std::int64_t now = System::CPreciseCPUWatch::ReadCounter();
    const auto elapsedMs = [&](std::int64_t since)
    { return static_cast<double>(now - since) * 1000.0 / static_cast<double>(m_watch.GetFrequency()); };
    if (m_core != nullptr && m_initialised.load() && m_outputParamsCommand.load() != nullptr)
    {
        // A block, an initialisation or a suspension came since the last look: only the time is
        // noted, and the take-over time counts from here.
        if (m_processed.exchange(false))
            m_lastBlockSeen = now;
        else if (m_processLock.GetValue() && elapsedMs(m_lastBlockSeen) >= CIdleWatchdog::kTakeOverMs &&
                 m_processLock.TryLock())
        {
            // No block for the whole take-over time: processing has stopped.
            m_processLock.SetValue(false);
            m_processLock.Unlock();
        }
        if (!m_processLock.GetValue() && m_processLock.TryLock())
        {
            // Looked at again under the lock, because a block or an initialisation may have begun
            // between the first test and TryLock.
            if (!m_processLock.GetValue())
            {
                // Stands in for 50 ms of blocks, 2400 samples at 48000 Hz, so that output
                // refreshes go on falling due without any audio.
                EndProcessBlock(static_cast<int>(m_sampleRate.GetValue() * 0.05));
                m_outputsMoved = ProcessIdle();
            }
            m_processLock.Unlock();
        }
    }
    if (m_processLock.GetValue())
    {
        // Blocks come (or came until lately): only their end is to be noticed, and
        // not even that while they leave the core at rest with nothing to hand over.
        if (m_watchdog.BlocksRest() && !HasPendingHandOver())
            RestOnRestingBlocks();
        else
            m_watchdog.Time(CIdleWatchdog::kTakeOverMs / 2);
        return;
    }
    if (NeedsIdleWatch())
    {
        m_watchdog.Time(CIdleWatchdog::kPeriodMs);
        return;
    }
    // Nothing to hand over and nothing moving: no timer until a change wakes it (an
    // input, a forced update, initialisation, a suspension, outputs a background job
    // published). Resting is set after the timer went, and what may have come
    // meanwhile is looked at again, so that a wake is never lost between the two.
    m_watchdog.Rest();
    // Asks the same question as before the rest; a change that came in between finds its answer
    // here.
    if (NeedsIdleWatch())
        m_watchdog.Wake();
}

void CCoreProcessingBridge::RestOnRestingBlocks()
{
    // The rest is entered first and the conditions are tested after it, so a change that arrives
    // between the caller's test and the rest still wakes the watchdog.
    m_watchdog.RestOnBlocks();
    if (!m_watchdog.BlocksRest() || HasPendingHandOver())
        m_watchdog.Wake();
}

// State lock ---------------------------------------------------------------------------------

// The inputs lock is always taken before the users lock (a nested lock too),
// so two threads changing states one after the other never wait on each other
// in opposite orders.
void CCoreProcessingBridge::LockState()
{
    bool first = false;
    {
        Core::CLockGuard guard(m_usersLock);
        // The users lock guards only the count and is released at once, so nobody waits for the
        // event or the inputs lock while holding it. Nested calls raise the count, and only the
        // first announces the state change.
        first = m_stateLocks++ == 0;
    }
    // Those told may wait for threads that write inputs: before the inputs lock.
    if (first)
        m_stateBegin.Notify();
    m_inputsLock.Lock();
}

void CCoreProcessingBridge::UnlockState()
{
    bool last = false;
    {
        Core::CLockGuard guard(m_usersLock);
        // An unlock without a matching lock is ignored and leaves m_inputsLock alone.
        if (m_stateLocks == 0)
            return;
        last = --m_stateLocks == 0;
    }
    m_inputsLock.Unlock();
    // Announced by the outermost unlock alone, after m_inputsLock has been released, so that
    // listeners may take it.
    if (last)
        m_stateEnd.Notify();
}

} // namespace Orvel::Audio::Plugin
