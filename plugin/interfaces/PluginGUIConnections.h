#pragma once

// What a plug-in hands to its editor and to the skins and model files built for
// it: the connection points. Every getter returns an object that stays the
// plug-in's (or the engine's), or null when the plug-in has no such thing; the
// caller never deletes what it gets and must stop using it when the plug-in
// disconnects.
//
// CGUIConnections is the plain record behind the interface: the plug-in model
// fills one and hands it to IPluginGUI::SetConnections; the editor copies it
// into a record of its own, so it never keeps a pointer to the plug-in's
// record. The record owns nothing.

#include "core/Collections.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

#include <cstdint>

namespace Orvel::Core
{
class ICommand;
class IEventProvider;
template <typename Arg>
class TIArgCommand;
} // namespace Orvel::Core

namespace Orvel::Serialization
{
class ISerializable;
class IHistoryManager;
} // namespace Orvel::Serialization

namespace Orvel::DataModel
{
class IConstObjectInfo;
} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{
class IConstProductInfo;
class ICustomPropertyInitFactory;
} // namespace Orvel::DataModel::Objects

namespace Orvel::AppEngine
{
class CModelState;
} // namespace Orvel::AppEngine

namespace Orvel::Audio::DSP
{
class IProcessInfo;
} // namespace Orvel::Audio::DSP

namespace Orvel::Audio::Plugin
{

class IPackageInfo;
class IMIDIController;
class IAudioPluginDataPath;
class IAudioPluginDefaultSettings;
class IPresetsManager;
class IAudioEngineControl;
class ICpuMeter;
class CAudioPluginModel;
class IPluginGUIConnections;

// The collections of a plug-in's DSP objects: a count and an item by index,
// each item the capture object with its own description. Inputs can be written;
// outputs are only read.
template <class Object>
using TInputObjects = Core::IVector<Object>;
template <class Object>
using TOutputObjects = Core::IConstVector<Object>;

using CInputParamCollection = TInputObjects<DataModel::Objects::ICaptureParam>;
using CInputStringCollection = TInputObjects<DataModel::Objects::ICaptureString>;
using CInputCurveCollection = TInputObjects<DataModel::Objects::ICaptureCurve>;
using CInputSurfaceCollection = TInputObjects<DataModel::Objects::ICaptureSurface>;
using CInputPropertyCollection = TInputObjects<DataModel::Objects::ICaptureCustomProperty>;
using COutputParamCollection = TOutputObjects<DataModel::Objects::IConstCaptureParam>;
using COutputStringCollection = TOutputObjects<DataModel::Objects::IConstCaptureString>;
using COutputCurveCollection = TOutputObjects<DataModel::Objects::IConstCaptureCurve>;
using COutputSurfaceCollection = TOutputObjects<DataModel::Objects::IConstCaptureSurface>;
using COutputPropertyCollection = TOutputObjects<DataModel::Objects::IConstCaptureCustomProperty>;

// A collection of writable objects seen as one of their read-only faces (a
// plug-in's output objects are written by the plug-in only). The source is not
// owned and may be set later; without one the view is empty.
template <class ConstObject, class Object>
class TConstObjectsView : public virtual TOutputObjects<ConstObject>
{
public:
    explicit TConstObjectsView(const Core::IConstVector<Object>* source = nullptr) : m_source(source) {}
    void SetSource(const Core::IConstVector<Object>* source) { m_source = source; }
    int GetCount() const override { return m_source != nullptr ? m_source->GetCount() : 0; }
    const ConstObject& GetAt(int index) const override { return m_source->GetAt(index); }

private:
    const Core::IConstVector<Object>* m_source;
};

// Told by the editor whether it is connected to the plug-in (the plug-in
// measures processing time only while an editor shows it).
class IConnectNotify
{
public:
    virtual void SetConnected(bool connected) = 0;
    virtual ~IConnectNotify() = default;
};

// Makes the custom property that mirrors the core's internal state object (the
// plug-in model is one; the connections hand it to the editor and model files).
class ICustomPropertyFactory
{
public:
    // A new property bound to the core and to the core state lock, owned by the caller.
    virtual DataModel::Objects::ICaptureCustomProperty* CreateCustomProperty() = 0;
    virtual ~ICustomPropertyFactory() = default;
};

// Told after the editor applied a saved skin state to its skin model.
class ISkinStateListener
{
public:
    virtual void OnSkinStateRestored(const IPluginGUIConnections& connections,
                                     const AppEngine::CModelState& state) = 0;
    virtual ~ISkinStateListener() = default;
};

// Options of the editor, copied as a whole.
struct CPluginGUIOptions
{
    // 0: the editor does not offer to save presets.
    std::int32_t presetSaving = 1;
    std::int32_t undoHistorySize = 128;
    // The main menu offers the skin choice; the about text names the skin, its
    // design and its comment.
    bool skinSelection = true;
    std::int32_t defaultPresetMode = 2;
    bool flag1 = false;
    bool flag2 = true;
    bool flag3 = false;
    bool flag4 = true;
    std::uint64_t reserved = 0;
    // May be null.
    ISkinStateListener* skinStateListener = nullptr;

    bool operator==(const CPluginGUIOptions&) const = default;
};

class IPluginGUIConnections
{
public:
    // Descriptions ----------------------------------------------------------------
    virtual const DataModel::Objects::IConstProductInfo* GetProductInfo() const = 0;
    virtual const IPackageInfo* GetPackageInfo() const = 0;
    // The I/O configurations of the plug-in's processor (main and alternatives).
    virtual const DSP::IProcessInfo* GetProcessInfo() const = 0;
    // The text the plug-in was created with: its format ("App" in the standalone
    // application, "SelfBuiltin" for a plug-in hosted by its own product).
    // Never null; zero-terminated, at most 255 characters.
    virtual const char* GetFormatName() const = 0;

    // Processing values -------------------------------------------------------------
    // The selected I/O configuration, -1 meaning automatic; null when the plug-in
    // offers no choice.
    virtual Core::TIValue<int>* GetIOConfigurationIndex() const = 0;
    virtual Core::TIConstValue<int>* GetConnectedInputsCount() const = 0;
    virtual Core::TIConstValue<int>* GetConnectedOutputsCount() const = 0;
    virtual Core::TIConstValue<int>* GetInputBusesCount() const = 0;
    virtual Core::TIConstValue<int>* GetOutputBusesCount() const = 0;
    // In samples.
    virtual Core::TIConstValue<int>* GetLatency() const = 0;
    virtual Core::TIConstValue<double>* GetSampleRate() const = 0;
    virtual Core::TIConstValue<double>* GetMaxBlockSize() const = 0;

    // The DSP objects ----------------------------------------------------------------
    virtual CInputParamCollection* GetInputParams() const = 0;
    virtual CInputParamCollection* GetPrivateInputParams() const = 0;
    virtual CInputStringCollection* GetInputStrings() const = 0;
    virtual CInputCurveCollection* GetInputCurves() const = 0;
    virtual CInputSurfaceCollection* GetInputSurfaces() const = 0;
    virtual CInputPropertyCollection* GetInputProperties() const = 0;
    virtual const COutputParamCollection* GetOutputParams() const = 0;
    virtual const COutputParamCollection* GetPrivateOutputParams() const = 0;
    virtual const COutputStringCollection* GetOutputStrings() const = 0;
    virtual const COutputCurveCollection* GetOutputCurves() const = 0;
    virtual const COutputSurfaceCollection* GetOutputSurfaces() const = 0;
    virtual const COutputPropertyCollection* GetOutputProperties() const = 0;

    // MIDI ------------------------------------------------------------------------------
    virtual IMIDIController* GetMIDIController() const = 0;
    // The controller as a model object; its user data is the controller's metadata.
    virtual const DataModel::IConstObjectInfo* GetMIDIControllerInfo() const = 0;
    virtual Core::TIValue<bool>* GetUseGlobalInputMappings() const = 0;
    virtual Core::TIValue<bool>* GetUseGlobalOutputMappings() const = 0;
    // -1 disabled, 0 every channel, 1 to 16 one channel.
    virtual Core::TIValue<int>* GetProgramChangeChannel() const = 0;
    // Next and previous preset stay within the current bank.
    virtual Core::TIValue<bool>* GetCyclePresetsInBank() const = 0;

    // Services ----------------------------------------------------------------------------
    // The plug-in's whole state, for copy and paste.
    virtual Serialization::ISerializable* GetSerializable() const = 0;
    virtual Serialization::IHistoryManager* GetHistoryManager() const = 0;
    // Fires after every change of an input object or parameter (any thread).
    virtual Core::IEventProvider* GetParamsChangedEvent() const = 0;
    // Fires after every change that belongs in the undo history (any thread):
    // the editor records an undo step from it and redraws what it shows.
    virtual Core::IEventProvider* GetUndoEvent() const = 0;
    virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
    virtual IPresetsManager* GetPresetsManager() const = 0;
    virtual const IAudioPluginDataPath* GetDataPath() const = 0;
    // The product's global, shared and instance skin models.
    virtual CAudioPluginModel* GetGlobalModel() const = 0;
    virtual DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropInitFactory() const = 0;
    // Makes the property that mirrors the DSP core's internal state; null when
    // the core has none.
    virtual ICustomPropertyFactory* GetDSPStateFactory() const = 0;
    virtual IConnectNotify* GetConnectNotify() const = 0;
    // The hosting application's audio engine; null inside a plug-in host.
    virtual IAudioEngineControl* GetEngineControl() const = 0;
    // Null unless the plug-in measures its processing time.
    virtual ICpuMeter* GetCpuMeter() const = 0;

    // The editor --------------------------------------------------------------------------
    virtual CPluginGUIOptions GetOptions() const = 0;
    // Run by the editor every 100 ms on its window's timer while connected.
    virtual Core::ICommand* GetPeriodicCommand() const = 0;
    // Makes the objects that hold temporary skin states.
    virtual ICustomPropertyFactory* GetModelStateFactory() const = 0;
    // Told true when the editor's window has been created, false when it is destroyed.
    virtual Core::TIArgCommand<bool>* GetEditorStateListener() const = 0;

    virtual ~IPluginGUIConnections() = default;
};

// The record: plain pointers, all null at first, and the format text.
class CGUIConnections : public virtual IPluginGUIConnections
{
public:
    static constexpr int kFormatNameSize = 256;

    CGUIConnections() = default;
    CGUIConnections(const CGUIConnections& other) { *this = &other; }
    CGUIConnections& operator=(const CGUIConnections& other)
    {
        *this = static_cast<const IPluginGUIConnections*>(&other);
        return *this;
    }
    // Takes every connection point of the record given; with null, every
    // pointer becomes null, the format text empty and the options their
    // initial values.
    CGUIConnections& operator=(const IPluginGUIConnections* other);

    // Cuts the text to 255 characters; null empties it.
    void SetFormatName(const char* text);

    const DataModel::Objects::IConstProductInfo* GetProductInfo() const override { return productInfo; }
    const IPackageInfo* GetPackageInfo() const override { return packageInfo; }
    const DSP::IProcessInfo* GetProcessInfo() const override { return processInfo; }
    const char* GetFormatName() const override { return m_formatName; }
    Core::TIValue<int>* GetIOConfigurationIndex() const override { return ioConfigurationIndex; }
    Core::TIConstValue<int>* GetConnectedInputsCount() const override { return connectedInputsCount; }
    Core::TIConstValue<int>* GetConnectedOutputsCount() const override { return connectedOutputsCount; }
    Core::TIConstValue<int>* GetInputBusesCount() const override { return inputBusesCount; }
    Core::TIConstValue<int>* GetOutputBusesCount() const override { return outputBusesCount; }
    Core::TIConstValue<int>* GetLatency() const override { return latency; }
    Core::TIConstValue<double>* GetSampleRate() const override { return sampleRate; }
    Core::TIConstValue<double>* GetMaxBlockSize() const override { return maxBlockSize; }
    CInputParamCollection* GetInputParams() const override { return inputParams; }
    CInputParamCollection* GetPrivateInputParams() const override { return privateInputParams; }
    CInputStringCollection* GetInputStrings() const override { return inputStrings; }
    CInputCurveCollection* GetInputCurves() const override { return inputCurves; }
    CInputSurfaceCollection* GetInputSurfaces() const override { return inputSurfaces; }
    CInputPropertyCollection* GetInputProperties() const override { return inputProperties; }
    const COutputParamCollection* GetOutputParams() const override { return outputParams; }
    const COutputParamCollection* GetPrivateOutputParams() const override { return privateOutputParams; }
    const COutputStringCollection* GetOutputStrings() const override { return outputStrings; }
    const COutputCurveCollection* GetOutputCurves() const override { return outputCurves; }
    const COutputSurfaceCollection* GetOutputSurfaces() const override { return outputSurfaces; }
    const COutputPropertyCollection* GetOutputProperties() const override { return outputProperties; }
    IMIDIController* GetMIDIController() const override { return midiController; }
    const DataModel::IConstObjectInfo* GetMIDIControllerInfo() const override { return midiControllerInfo; }
    Core::TIValue<bool>* GetUseGlobalInputMappings() const override { return useGlobalInputMappings; }
    Core::TIValue<bool>* GetUseGlobalOutputMappings() const override { return useGlobalOutputMappings; }
    Core::TIValue<int>* GetProgramChangeChannel() const override { return programChangeChannel; }
    Core::TIValue<bool>* GetCyclePresetsInBank() const override { return cyclePresetsInBank; }
    Serialization::ISerializable* GetSerializable() const override { return serializable; }
    Serialization::IHistoryManager* GetHistoryManager() const override { return historyManager; }
    Core::IEventProvider* GetParamsChangedEvent() const override { return paramsChangedEvent; }
    Core::IEventProvider* GetUndoEvent() const override { return undoEvent; }
    IAudioPluginDefaultSettings* GetDefaultSettings() const override { return defaultSettings; }
    IPresetsManager* GetPresetsManager() const override { return presetsManager; }
    const IAudioPluginDataPath* GetDataPath() const override { return dataPath; }
    CAudioPluginModel* GetGlobalModel() const override { return globalModel; }
    DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropInitFactory() const override
    {
        return customPropInitFactory;
    }
    ICustomPropertyFactory* GetDSPStateFactory() const override { return dspStateFactory; }
    IConnectNotify* GetConnectNotify() const override { return connectNotify; }
    IAudioEngineControl* GetEngineControl() const override { return engineControl; }
    ICpuMeter* GetCpuMeter() const override { return cpuMeter; }
    CPluginGUIOptions GetOptions() const override { return options; }
    Core::ICommand* GetPeriodicCommand() const override { return periodicCommand; }
    ICustomPropertyFactory* GetModelStateFactory() const override { return modelStateFactory; }
    Core::TIArgCommand<bool>* GetEditorStateListener() const override { return editorStateListener; }

    // The fields, filled by the plug-in model.
    const DataModel::Objects::IConstProductInfo* productInfo = nullptr;
    const IPackageInfo* packageInfo = nullptr;
    const DSP::IProcessInfo* processInfo = nullptr;
    Core::TIValue<int>* ioConfigurationIndex = nullptr;
    Core::TIConstValue<int>* connectedInputsCount = nullptr;
    Core::TIConstValue<int>* connectedOutputsCount = nullptr;
    Core::TIConstValue<int>* inputBusesCount = nullptr;
    Core::TIConstValue<int>* outputBusesCount = nullptr;
    Core::TIConstValue<int>* latency = nullptr;
    Core::TIConstValue<double>* sampleRate = nullptr;
    Core::TIConstValue<double>* maxBlockSize = nullptr;
    CInputParamCollection* inputParams = nullptr;
    CInputParamCollection* privateInputParams = nullptr;
    CInputStringCollection* inputStrings = nullptr;
    CInputCurveCollection* inputCurves = nullptr;
    CInputSurfaceCollection* inputSurfaces = nullptr;
    CInputPropertyCollection* inputProperties = nullptr;
    const COutputParamCollection* outputParams = nullptr;
    const COutputParamCollection* privateOutputParams = nullptr;
    const COutputStringCollection* outputStrings = nullptr;
    const COutputCurveCollection* outputCurves = nullptr;
    const COutputSurfaceCollection* outputSurfaces = nullptr;
    const COutputPropertyCollection* outputProperties = nullptr;
    IMIDIController* midiController = nullptr;
    const DataModel::IConstObjectInfo* midiControllerInfo = nullptr;
    Core::TIValue<bool>* useGlobalInputMappings = nullptr;
    Core::TIValue<bool>* useGlobalOutputMappings = nullptr;
    Core::TIValue<int>* programChangeChannel = nullptr;
    Core::TIValue<bool>* cyclePresetsInBank = nullptr;
    Serialization::ISerializable* serializable = nullptr;
    Serialization::IHistoryManager* historyManager = nullptr;
    Core::IEventProvider* paramsChangedEvent = nullptr;
    Core::IEventProvider* undoEvent = nullptr;
    IAudioPluginDefaultSettings* defaultSettings = nullptr;
    IPresetsManager* presetsManager = nullptr;
    const IAudioPluginDataPath* dataPath = nullptr;
    CAudioPluginModel* globalModel = nullptr;
    DataModel::Objects::ICustomPropertyInitFactory* customPropInitFactory = nullptr;
    ICustomPropertyFactory* dspStateFactory = nullptr;
    IConnectNotify* connectNotify = nullptr;
    IAudioEngineControl* engineControl = nullptr;
    ICpuMeter* cpuMeter = nullptr;
    CPluginGUIOptions options;
    Core::ICommand* periodicCommand = nullptr;
    ICustomPropertyFactory* modelStateFactory = nullptr;
    Core::TIArgCommand<bool>* editorStateListener = nullptr;

private:
    char m_formatName[kFormatNameSize] = {};
};

} // namespace Orvel::Audio::Plugin
