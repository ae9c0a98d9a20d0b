// What the plug-in model hands to its editor, its skins and its model files.

#include "datamodel/processing/Filter.h"
#include "plugin/bridge/ModelObjectViews.h"
#include "plugin/model/AudioPluginInternals.h"

namespace Orvel::Audio::Plugin
{

namespace
{

// The options the editor reads, in the order it knows them; the rest of the
// record's options belong to the model alone.
CPluginGUIOptions EditorOptions(const PluginModelOptions& options)
{
    CPluginGUIOptions editor;
    editor.presetSaving = options.flag1 ? 1 : 0;
    editor.undoHistorySize = static_cast<std::int32_t>(options.undoHistorySize);
    editor.skinSelection = options.presetSkins;
    editor.defaultPresetMode = static_cast<std::int32_t>(options.defaultPresetMode);
    editor.flag1 = options.cpuMeter;
    editor.flag2 = options.flag6;
    editor.flag3 = options.flag7;
    editor.flag4 = options.flag8;
    editor.reserved = options.reserved;
    return editor;
}

} // namespace

void CAudioPluginInternalsBase::FillGUIConnections(CGUIConnections& connections)
{
    connections = static_cast<const IPluginGUIConnections*>(nullptr);
    connections.SetFormatName(m_hostKind);
    connections.productInfo = &GetProductInfo();
    connections.packageInfo = m_packageInfo.get();
    if (m_core != nullptr)
    {
        connections.processInfo = &m_core->GetProcessInfo();
        m_privateOutputParamsView.SetSource(&m_bridge->GetPrivateOutputParams());
        connections.privateInputParams = &m_bridge->GetPrivateInputParams();
        connections.privateOutputParams = &m_privateOutputParamsView;
        if (m_objectViews == nullptr)
            m_objectViews = std::make_unique<CModelObjectViews>(*m_bridge);
        connections.inputStrings = &m_objectViews->inputStrings;
        connections.inputCurves = &m_objectViews->inputCurves;
        connections.inputSurfaces = &m_objectViews->inputSurfaces;
        connections.inputProperties = &m_objectViews->inputProperties;
        connections.outputStrings = &m_objectViews->outputStrings;
        connections.outputCurves = &m_objectViews->outputCurves;
        connections.outputSurfaces = &m_objectViews->outputSurfaces;
        connections.outputProperties = &m_objectViews->outputProperties;
    }
    // Kept current by processing set-up (rate, block size, channels and buses)
    // and after every block (latency); each fires its event on a change.
    connections.connectedInputsCount = &m_bridge->GetInputChannelsValue();
    connections.connectedOutputsCount = &m_bridge->GetOutputChannelsValue();
    connections.inputBusesCount = &m_bridge->GetInputBusesValue();
    connections.outputBusesCount = &m_bridge->GetOutputBusesValue();
    connections.latency = &m_bridge->GetLatencyValue();
    connections.sampleRate = &m_bridge->GetSampleRateValue();
    connections.maxBlockSize = &m_bridge->GetMaxBlockSizeValue();
    if (m_options.ioConfigurationChoice)
        connections.ioConfigurationIndex = &m_selectedIOConfig;
    connections.inputParams = m_inputParams;
    m_outputParamsView.SetSource(m_outputParams);
    if (m_outputParams != nullptr)
        connections.outputParams = &m_outputParamsView;
    connections.midiController = &m_midi;
    connections.midiControllerInfo = &m_midiInfo;
    connections.useGlobalInputMappings = &m_midiInputDefault;
    connections.useGlobalOutputMappings = &m_midiOutputDefault;
    connections.programChangeChannel = &m_programChangeChannel;
    connections.cyclePresetsInBank = &m_cyclePresetsInBank;
    connections.serializable = this;
    connections.historyManager = &m_history;
    connections.paramsChangedEvent = &m_paramsChanged;
    connections.undoEvent = &m_undoEvent;
    connections.defaultSettings = &m_staticSettings.GetDefaultSettings();
    connections.presetsManager = GetPresetsManager();
    connections.dataPath = &m_staticSettings.GetDataPath();
    connections.globalModel = &m_globalModel;
    connections.customPropInitFactory = &m_customPropInitFactory;
    if (m_hasCoreState)
        connections.dspStateFactory = this;
    connections.connectNotify = this;
    connections.engineControl = m_engineControl;
    // Processing time is measured only when the product asks for it.
    if (m_options.cpuMeter)
        connections.cpuMeter = this;
    connections.options = EditorOptions(m_options);
    connections.periodicCommand = &m_guiTick;
}

} // namespace Orvel::Audio::Plugin
