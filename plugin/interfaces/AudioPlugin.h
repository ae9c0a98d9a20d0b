#pragma once

// The one abstraction through which the engine, the host actions and the
// plug-in GUI see a loaded plug-in, whatever it is: a built-in DSP core
// ("Built-In"), a plug-in model seen from inside ("Wrapped"), a hosted VST 2
// ("VST") or VST 3 ("VST3") plug-in, or a wrapper that replaces only the
// processor of another plug-in.
//
// Ownership: the processor and everything either interface returns
// (descriptions, vectors, events, lock, editor) belong to the plug-in and live
// exactly as long as it; callers never free them. The pointer returned by
// IAudioPlugin::GetAudioProcessor is the same for the plug-in's whole life.
//
// Calling order of the processor: Init before the first Start and the first
// Process; Start and Stop bracket a run of Process calls; Reset may come
// between blocks; Init again when rate, block size or channel layout change.
// Getters, SetBypass, IsBypassed and SetParamValue may come at any time and
// from any thread: the parameter and string objects of built-in plug-ins are
// the thread-safe capture kind. Bypass and parameter values survive Stop,
// Start and Init.

#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "plugin/interfaces/AudioProcessRecords.h"
#include "serialization/DataStream.h"

namespace Orvel::Core
{
class IEventProvider;
} // namespace Orvel::Core

namespace Orvel::DataModel
{
class IFileLoader;
class IFileSaver;
} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{
class IConstProductInfo;
class IConstParamInfo;
class IConstStringInfo;
} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio::DSP
{
class IProcessInfo;
class IIOConfiguration;
} // namespace Orvel::Audio::DSP

namespace Orvel::Audio::Plugin
{

class IPluginEditor;
class IPreset;
class IPresetsManager;

// The lock of a plug-in's state: taken around a change of several steps
// (loading a preset, restoring a state) so that processing sees it as one.
class IObjectStateLock : public virtual Core::ILock
{
public:
    ~IObjectStateLock() override = default;
};

using CParamObject = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
using CStringObject = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using CParamObjects = Core::IVector<CParamObject>;
using CConstParamObjects = Core::IConstVector<CParamObject>;
using CStringObjects = Core::IVector<CStringObject>;
using CConstStringObjects = Core::IConstVector<CStringObject>;

class IAudioProcessor
{
public:
    // The I/O configurations the processor supports ("Main" and alternatives).
    virtual const DSP::IProcessInfo& GetProcessInfo() const = 0;
    // The configuration chosen by the last Init.
    virtual const DSP::IIOConfiguration& GetCurrentIOConfiguration() const = 0;
    // Samples of output after the input stops; -1 = infinite.
    virtual int GetTailSize() const = 0;
    // Processing delay in samples.
    virtual int GetLatency() const = 0;
    // Prepares processing at that rate (Hz) and setup.
    virtual void Init(double sampleRate, const CAudioInitSettings& settings) = 0;
    virtual void Start() = 0;
    // Reads the block's inputs and MIDI events, writes its outputs, may emit
    // MIDI into the block's output target. Audio thread.
    virtual void Process(CAudioProcessData& block) = 0;
    // Clears processing state (delay lines, envelopes); parameters stay.
    virtual void Reset() = 0;
    virtual void Stop() = 0;
    // Fires the bypass-changed event when the state actually changes.
    virtual void SetBypass(bool bypass) = 0;
    virtual bool IsBypassed() const = 0;
    // Fires after each change of the bypass state, whatever set it; may be null.
    virtual Core::IEventProvider* GetBypassChangedEvent() = 0;
    // The parameters, writable; GetConstParams returns the same object.
    virtual CParamObjects& GetParams() = 0;
    virtual const CConstParamObjects& GetConstParams() const = 0;
    // The input strings; null for hosted plug-ins. GetConstStrings returns the same object.
    virtual CStringObjects* GetStrings() = 0;
    virtual const CConstStringObjects* GetConstStrings() const = 0;
    // Index outside 0..count-1: ignored.
    virtual void SetParamValue(int index, double value) = 0;

    // Only the owning plug-in destroys its processor.
    virtual ~IAudioProcessor() = default;
};

class IAudioPlugin : public virtual Serialization::ISerializable
{
public:
    // Name, maker, version and identifiers of the plug-in.
    virtual const DataModel::Objects::IConstProductInfo& GetProductInfo() const = 0;
    // A constant: "Built-In", "Wrapped", "VST" or "VST3".
    virtual const char* GetFormatName() const = 0;
    // Never null; the same pointer on every call.
    virtual IAudioProcessor* GetAudioProcessor() = 0;
    // Null when the plug-in has no editor of its own.
    virtual IPluginEditor* GetEditor() = 0;
    // The presets that come with the plug-in; may be null.
    virtual const Core::IConstVector<IPreset>* GetFactoryPresets() = 0;
    // Read and write preset files in the plug-in's own format (VST banks and
    // programs, VST 3 preset files); null where presets are the framework's own files.
    virtual DataModel::IFileLoader* GetPresetFileLoader() = 0;
    virtual DataModel::IFileSaver* GetPresetFileSaver() = 0;
    // The plug-in model's presets manager; null for hosted plug-ins.
    virtual IPresetsManager* GetPresetsManager() = 0;
    // Taken around a state change of several steps; null when the plug-in offers none.
    virtual IObjectStateLock* GetStateLock() = 0;
    // Fires when any input object of the plug-in changes; may be null.
    virtual Core::IEventProvider* GetParamsChangedEvent() = 0;
    // Captured from the first begin of an edit gesture on an input object to the
    // last end of one; its capture and release events tell a host when editing
    // begins and ends. May be null.
    virtual const Core::IConstCapture* GetEditCapture() = 0;

    ~IAudioPlugin() override = default;
};

} // namespace Orvel::Audio::Plugin
