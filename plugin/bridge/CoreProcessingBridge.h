#pragma once

// The plug-in model's side of processing: how the values of the model's input
// objects reach a DSP core block by block without the audio thread ever
// waiting for the GUI, how the core's outputs come back into the model's output
// objects, the CPU load meter, the published latency, and the maintenance that
// a 50 ms watchdog on the shared worker thread runs while no audio block
// arrives.
//
// Input parameters are the model's (index 0 is the model's own "Bypass", index
// i + 1 the core's parameter i); their value-changed events only mark them
// dirty. At the next block the audio thread tries the inputs lock and moves the
// marked values into the core's double-buffered input set, ramped per sample
// where the description's metadata carries "max_slope" / "min_slope" (units
// per second). When the lock is busy (a state is being applied under
// LockState) the block runs with the previous values and the changes follow
// later, all at once.
//
// Locks, in the order they are taken when several are held: the process lock
// (one whole block, initialisation, an idle tick; its flag says that audio
// processing runs), the inputs lock, the outputs lock. The audio thread only
// tries the inputs and outputs locks.
//
// The watchdog's timer and its rests are a class of their own
// (plugin/bridge/IdleWatchdog.h); what a tick looks at is RunIdleWatchdog's.
//
// The block path (BeginProcessTiming .. EndProcessTiming) allocates nothing.

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/timers/MessageLoop.h"
#include "core/timers/PreciseCPUWatch.h"
#include "datamodel/capture/base/Value.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/processing/FilterBypassManager.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/processing/ProcessingWake.h"
#include "plugin/bridge/IdleWatchdog.h"
#include "plugin/bridge/MTCaptureObjectFactories.h"
#include "plugin/bridge/ModelCallbacks.h"
#include "plugin/bridge/OutputDataSync.h"
#include "plugin/bridge/ParamsValues.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvel::Audio::DSP
{
class IFilter;
} // namespace Orvel::Audio::DSP

namespace Orvel::Audio::Plugin
{

using CMTInputStrings = TMTRefCountCaptureObjectFactories<const char*, DataModel::Objects::IConstStringInfo,
                                                          DataModel::Objects::CStringInfo>;
using CMTInputCurves =
    TMTRefCountCaptureObjectFactories<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                      DataModel::Objects::CCurveInfo>;
using CMTInputSurfaces =
    TMTRefCountCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo,
                                      DataModel::Objects::CSurfaceInfo>;
using CMTInputProperties = TMTRefCountCaptureObjectFactories<const DataModel::Objects::IDynamicPropertyValue&,
                                                             DataModel::Objects::IConstCustomPropertyInfo,
                                                             DataModel::Objects::CCustomPropertyInfo>;
using CMTOutputStrings =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo>;
using CMTOutputCurves =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstCurveInfo, DataModel::Objects::CCurveInfo>;
using CMTOutputSurfaces =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstSurfaceInfo, DataModel::Objects::CSurfaceInfo>;
using CMTOutputProperties = TConstMTCaptureObjectFactories<DataModel::Objects::IConstCustomPropertyInfo,
                                                           DataModel::Objects::CCustomPropertyInfo>;

// The worker thread that every plug-in model of the process shares for its timers.
class CSharedModelWorker
{
public:
    // The running loop; the first user starts it.
    static System::CMessageLoop& Acquire();
    // The last user stops and destroys it.
    static void Release();
    static int GetUserCount();
};

// The model's own parts of an initialisation, which the bridge runs with its
// process lock held: the preset reset (when the settings ask for it), then,
// under the inputs lock once the channel and bus counts are known and before
// the core's Init, the preparation of the custom property values for the new
// processing set-up.
class IInitProcessingSteps
{
public:
    virtual void ResetPresets() = 0;
    virtual void PrepareProperties(double sampleRate, const CAudioInitSettings& settings) = 0;
    virtual ~IInitProcessingSteps() = default;
};

class CCoreProcessingBridge
{
public:
    template <typename T>
    using TProcessingValue = Core::TValue<T, System::CMTEventProvider>;

    // The core is not owned and must outlive the bridge. Builds the model's
    // input and output objects over the core's descriptions, acquires the
    // shared worker thread and starts the idle watchdog.
    explicit CCoreProcessingBridge(DSP::IFilter& core);
    CCoreProcessingBridge(const CCoreProcessingBridge&) = delete;
    CCoreProcessingBridge& operator=(const CCoreProcessingBridge&) = delete;
    // Stops the watchdog (waiting for a tick in progress) and releases the worker.
    ~CCoreProcessingBridge();

    // The model's input parameters (index 0 "Bypass"); not owned, they must
    // stay until DisconnectInputParams. Each core parameter gets a dirty mark.
    void ConnectInputParams(CParamObjects& params);
    void DisconnectInputParams();
    // Run by ProcessIdle when the outputs are due (the plug-in's copy of the
    // core's output parameters). The watchdog runs only once it is set.
    void SetOutputParamsCommand(Core::ICommand* command);
    // Stops the watchdog for good (closing); waits for a tick in progress.
    void StopIdleWatchdog();
    // True while the watchdog rests, without a timer: before initialisation, with
    // an idle core whose inputs are handed over and whose outputs stopped moving,
    // or while blocks come that leave the core at rest (NoteBlockRest). A change of
    // an input, an initialisation, a suspension, outputs a background job published
    // (DSP::NoteOutputsPublished) or a block that runs the core again wake it at once.
    bool IsIdleWatchdogResting() const { return m_watchdog.IsResting(); }
    // Arms the resting watchdog at its short period (any thread); nothing when it
    // is awake or stopped.
    void WakeIdleWatchdog() { m_watchdog.Wake(); }

    // Processing ---------------------------------------------------------------
    // `steps` (may be null) are run at their moments; see IInitProcessingSteps.
    void InitProcessing(double sampleRate, const CAudioInitSettings& config, IInitProcessingSteps* steps = nullptr);
    void BeginProcessTiming();
    // The core's input set for a block of `samples`, or null when the inputs
    // lock is busy or nothing changed. With explicit values, entry i + 1 is core
    // parameter i and an absent entry leaves the parameter alone.
    DSP::CFilterPropertiesVariations*
    PrepareCoreInputs(int samples, const Core::IConstValueVector<double>* values = nullptr);
    void EndProcessBlock(int samples);
    // Audio thread, after each block: whether the block left the core at rest (not
    // run: nothing could change what it produces). While blocks rest the watchdog
    // does not look for their end, since a host that stops then leaves nothing
    // moving to hand over; the first block that runs the core again wakes it,
    // without a lock. A bridge whose blocks never say so is watched as they come.
    void NoteBlockRest(bool rested) { m_watchdog.NoteBlockRest(rested); }
    // False when the outputs lock was busy (without blocking). With `moved`, sets
    // it when a private output or an output object changed.
    bool SyncCoreOutputs(bool block, bool* moved = nullptr);
    void EndProcessTiming(int samples);
    void FlushCoreInputs();
    // True when an output changed (what the next idle pass may find moving on).
    bool ProcessIdle();
    // One tick of the idle watchdog. While blocks come it looks every 0.75 s
    // whether they still do; once none came for 1.5 s it runs the core idle every
    // 50 ms while there is something to hand over, then rests without a timer
    // until woken.
    void RunIdleWatchdog();

    // A nested lock: every LockState takes the inputs lock (held until the
    // matching UnlockState); the outermost fires the state-change-begin event
    // before it takes the lock, the outermost UnlockState the end event once
    // the lock is free. Same thread for both.
    void LockState();
    void UnlockState();
    Core::IEventProvider& GetStateChangeBeginEvent() { return m_stateBegin; }
    Core::IEventProvider& GetStateChangeEndEvent() { return m_stateEnd; }

    // Marks -------------------------------------------------------------------------
    // Some input object other than a parameter changed.
    // Both note a processing wake, as the dirty marks do.
    void MarkInputObjectsChanged()
    {
        m_inputsChanged.store(1, std::memory_order_release);
        DSP::NoteProcessingWake();
        WakeIdleWatchdog();
    }
    // Send every input to the core with the next block.
    void ForceUpdate()
    {
        m_forcedUpdate.store(1, std::memory_order_release);
        DSP::NoteProcessingWake();
        WakeIdleWatchdog();
    }
    CInputParamsDirtyMarks& GetDirtyMarks() { return m_dirty; }

    // Switches and readings -----------------------------------------------------------
    void SetCpuMetering(bool on) { m_cpuMetering.store(on); }
    void SetConnected(bool connected) { m_connected.store(connected); }
    double GetAverageLoad() const { return m_averageLoad.load(); }
    double GetPeakLoad() const { return m_peakLoad.load(); }
    bool IsOverloaded() const { return m_overload.load(); }
    int GetLatency() const { return m_latency.GetValue(); }
    double GetSampleRate() const { return m_sampleRate.GetValue(); }
    double GetMaxBlockSize() const { return m_maxBlockSize.GetValue(); }
    int GetInputChannelCount() const { return m_inputChannels.GetValue(); }
    int GetOutputChannelCount() const { return m_outputChannels.GetValue(); }
    int GetInputBusCount() const { return m_inputBuses.GetValue(); }
    int GetOutputBusCount() const { return m_outputBuses.GetValue(); }
    // The same readings as values with change events, for whoever follows them
    // (an editor, a skin). Initialisation sets all but the latency; the latency
    // is published after every block, idle tick and suspension. The events fire
    // on the thread that made the change (the audio thread included), and only
    // on a real change.
    Core::TIConstValue<double>& GetSampleRateValue() { return m_sampleRate; }
    Core::TIConstValue<double>& GetMaxBlockSizeValue() { return m_maxBlockSize; }
    Core::TIConstValue<int>& GetInputChannelsValue() { return m_inputChannels; }
    Core::TIConstValue<int>& GetOutputChannelsValue() { return m_outputChannels; }
    Core::TIConstValue<int>& GetInputBusesValue() { return m_inputBuses; }
    Core::TIConstValue<int>& GetOutputBusesValue() { return m_outputBuses; }
    Core::TIConstValue<int>& GetLatencyValue() { return m_latency; }
    bool IsInitialised() const { return m_initialised.load(); }
    bool IsProcessingRunning() const { return m_processLock.GetValue(); }
    // Set by the plug-in from SyncCoreOutputs; retried by the next idle tick.
    void SetOutputSyncPending(bool pending) { m_outputRetry.store(pending); }
    bool IsOutputSyncPending() const { return m_outputRetry.load(); }
    // The core's per-sample slope limits (0: none), from the last initialisation.
    const DSP::CParamsValues& GetMaxSlopes() const { return m_maxSlopes; }
    const DSP::CParamsValues& GetMinSlopes() const { return m_minSlopes; }

    // Parts -----------------------------------------------------------------------------
    // Null after ReleaseCore.
    DSP::IFilter* GetCore() { return m_core; }
    // The core is about to go (closing): nothing reaches it any more. The
    // caller holds the process lock and has stopped the watchdog.
    void ReleaseCore();
    // Suspends or resumes the core under the process and outputs locks (and the
    // core state lock when given), then publishes its latency. The process
    // lock's flag is set either way: the engine drives the processor again.
    void Suspend(bool suspended, System::CCriticalSection* coreStateLock);
    // The pacing in use gets the rate; with modelsToo the model's own gets it as well.
    void SetOutputRefreshRate(double hz, bool modelsToo);
    // The core's own pacing when it reports one, else the model's.
    DSP::IOutputDataSync& GetOutputDataSync();
    // The model's own pacing, whichever is in use.
    DSP::COutputDataSync& GetModelOutputDataSync() { return m_outputSync; }
    DSP::CFilterBypassManager& GetBypassManager() { return m_bypass; }
    CLockableBool& GetProcessLock() { return m_processLock; }
    System::CCriticalSection& GetInputsLock() { return m_inputsLock; }
    System::CCriticalSection& GetOutputsLock() { return m_outputsLock; }
    // The stored initialisation record (its preset flag cleared).
    const CAudioInitSettings& GetInitSettings() const { return m_initSettings; }

    CParamObjects& GetPrivateInputParams() { return m_privateInputsView; }
    CConstParamObjects& GetPrivateOutputParams() { return m_privateOutputsView; }
    CMTInputStrings& GetInputStrings() { return m_inputStrings; }
    CMTInputCurves& GetInputCurves() { return m_inputCurves; }
    CMTInputSurfaces& GetInputSurfaces() { return m_inputSurfaces; }
    CMTInputProperties& GetInputProperties() { return m_inputProperties; }
    CMTOutputStrings& GetOutputStrings() { return m_outputStrings; }
    CMTOutputCurves& GetOutputCurves() { return m_outputCurves; }
    CMTOutputSurfaces& GetOutputSurfaces() { return m_outputSurfaces; }
    CMTOutputProperties& GetOutputProperties() { return m_outputProperties; }
    // The core has input strings, curves, surfaces or custom properties.
    bool HasInputObjects() const;

private:
    template <class Object>
    class TParamsView;

    DSP::CFilterPropertiesVariations* CollectInputChanges(const Core::IConstValueVector<double>* values);
    template <class Collection, class Values>
    bool CollectObjects(Collection& objects, Values& next, int group);
    template <class Collection>
    static void NotifyMarked(Collection& objects, std::vector<unsigned char>& marks);
    void ReadSlopes(double sampleRate);
    void UpdateMeter(int samples);
    // Whether the watchdog has anything to look after (see IsIdleWatchdogResting).
    bool NeedsIdleWatch() const;
    // An input or output change waiting to be handed over.
    bool HasPendingHandOver() const;
    // Rests while blocks come and leave the core at rest, until NoteBlockRest or a change wakes it.
    void RestOnRestingBlocks();
    void StartWatch();
    void StopWatch();
    void PublishLatency();

    DSP::IFilter* m_core;
    CLockableBool m_processLock;
    System::CCriticalSection m_inputsLock;
    System::CCriticalSection m_outputsLock;
    System::CCriticalSection m_privateOutputsLock;
    System::CCriticalSection m_usersLock;
    int m_stateLocks = 0;
    System::CMTEventProvider m_stateBegin;
    System::CMTEventProvider m_stateEnd;

    CParamObjects* m_params = nullptr;
    CInputParamsDirtyMarks m_dirty;
    std::vector<std::unique_ptr<InputParamChangedCallback>> m_paramCallbacks;
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> m_privateInputs;
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> m_privateOutputs;
    // The core's private output values that the last syncs handed to the copies.
    std::vector<double> m_privateOutputsSynced;
    std::unique_ptr<TParamsView<CParamObject>> m_privateInputsViewHolder;
    std::unique_ptr<TParamsView<CParamObject>> m_privateOutputsViewHolder;
    CParamObjects& m_privateInputsView;
    CConstParamObjects& m_privateOutputsView;

    CMTInputStrings m_inputStrings;
    CMTInputCurves m_inputCurves;
    CMTInputSurfaces m_inputSurfaces;
    CMTInputProperties m_inputProperties;
    CMTOutputStrings m_outputStrings;
    CMTOutputCurves m_outputCurves;
    CMTOutputSurfaces m_outputSurfaces;
    CMTOutputProperties m_outputProperties;
    // Output copies to notify after the outputs lock is released (sized once).
    std::vector<unsigned char> m_stringMarks, m_curveMarks, m_surfaceMarks, m_propertyMarks;

    DSP::CFilterPropertiesVariations m_inputSet;
    std::vector<double> m_targets;
    DSP::CParamsValues m_maxSlopes;
    DSP::CParamsValues m_minSlopes;
    bool m_ramping = false;
    bool m_firstPushDone = false;
    bool m_samplesSeen = false;
    std::atomic<unsigned char> m_forcedUpdate{0};
    std::atomic<unsigned char> m_inputsChanged{0};

    DSP::CFilterBypassManager m_bypass;
    DSP::COutputDataSync m_outputSync;
    CAudioInitSettings m_initSettings;
    // Written at construction and then under the process lock only; read from any thread.
    TProcessingValue<double> m_sampleRate{0.0};
    TProcessingValue<double> m_maxBlockSize{0.0};
    TProcessingValue<int> m_inputChannels{0};
    TProcessingValue<int> m_outputChannels{0};
    TProcessingValue<int> m_inputBuses{0};
    TProcessingValue<int> m_outputBuses{0};
    TProcessingValue<int> m_latency{0};

    System::CPreciseCPUWatch m_watch;
    std::int64_t m_watchStart = 0;
    std::int64_t m_watchStop = 0;
    bool m_watchRunning = false;
    std::atomic<bool> m_cpuMetering{false};
    std::atomic<bool> m_connected{false};
    std::atomic<double> m_averageLoad{0.0};
    std::atomic<double> m_peakLoad{0.0};
    int m_peakHold = 0;
    std::atomic<bool> m_overload{false};

    std::atomic<bool> m_processed{false};
    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_outputRetry{false};
    std::atomic<Core::ICommand*> m_outputParamsCommand{nullptr};
    // Whether the last idle pass handed over any changed output, and the output
    // parameters' values it saw (worker thread).
    bool m_outputsMoved = false;
    std::vector<double> m_idleOutputs;
    // When the watchdog last saw a block (worker thread).
    std::int64_t m_lastBlockSeen = 0;

    System::CMessageLoop* m_worker = nullptr;
    Core::TCommand<CCoreProcessingBridge> m_watchdogTick{this, &CCoreProcessingBridge::RunIdleWatchdog};
    CIdleWatchdog m_watchdog{m_watchdogTick};
};

} // namespace Orvel::Audio::Plugin
