#include "plugin/interfaces/PluginGUIConnections.h"

#include <cstring>

namespace Orvel::Audio::Plugin
{

void CGUIConnections::SetFormatName(const char* text)
{
    std::memset(m_formatName, 0, sizeof(m_formatName));
    if (text != nullptr)
        std::memcpy(m_formatName, text, strnlen(text, kFormatNameSize - 1));
}

CGUIConnections& CGUIConnections::operator=(const IPluginGUIConnections* other)
{
    if (other == this)
        return *this;
    if (other == nullptr)
    {
        CGUIConnections empty;
        return *this = empty;
    }
    SetFormatName(other->GetFormatName());
    productInfo = other->GetProductInfo();
    packageInfo = other->GetPackageInfo();
    processInfo = other->GetProcessInfo();
    ioConfigurationIndex = other->GetIOConfigurationIndex();
    connectedInputsCount = other->GetConnectedInputsCount();
    connectedOutputsCount = other->GetConnectedOutputsCount();
    inputBusesCount = other->GetInputBusesCount();
    outputBusesCount = other->GetOutputBusesCount();
    latency = other->GetLatency();
    sampleRate = other->GetSampleRate();
    maxBlockSize = other->GetMaxBlockSize();
    inputParams = other->GetInputParams();
    privateInputParams = other->GetPrivateInputParams();
    inputStrings = other->GetInputStrings();
    inputCurves = other->GetInputCurves();
    inputSurfaces = other->GetInputSurfaces();
    inputProperties = other->GetInputProperties();
    outputParams = other->GetOutputParams();
    privateOutputParams = other->GetPrivateOutputParams();
    outputStrings = other->GetOutputStrings();
    outputCurves = other->GetOutputCurves();
    outputSurfaces = other->GetOutputSurfaces();
    outputProperties = other->GetOutputProperties();
    midiController = other->GetMIDIController();
    midiControllerInfo = other->GetMIDIControllerInfo();
    useGlobalInputMappings = other->GetUseGlobalInputMappings();
    useGlobalOutputMappings = other->GetUseGlobalOutputMappings();
    programChangeChannel = other->GetProgramChangeChannel();
    cyclePresetsInBank = other->GetCyclePresetsInBank();
    serializable = other->GetSerializable();
    historyManager = other->GetHistoryManager();
    paramsChangedEvent = other->GetParamsChangedEvent();
    undoEvent = other->GetUndoEvent();
    defaultSettings = other->GetDefaultSettings();
    presetsManager = other->GetPresetsManager();
    dataPath = other->GetDataPath();
    globalModel = other->GetGlobalModel();
    customPropInitFactory = other->GetCustomPropInitFactory();
    dspStateFactory = other->GetDSPStateFactory();
    connectNotify = other->GetConnectNotify();
    engineControl = other->GetEngineControl();
    cpuMeter = other->GetCpuMeter();
    options = other->GetOptions();
    periodicCommand = other->GetPeriodicCommand();
    modelStateFactory = other->GetModelStateFactory();
    editorStateListener = other->GetEditorStateListener();
    return *this;
}

} // namespace Orvel::Audio::Plugin
