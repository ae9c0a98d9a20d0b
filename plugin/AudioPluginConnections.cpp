// What the plug-in model hands to its editor, its skins and its model files.

#include "datamodel/processing/Filter.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/Presets.h"

namespace Orvel::Audio::Plugin
{

// The entries are pointers to this object's members and to objects of its core and bridge, so they
// hold only while those live.
void CAudioPluginInternalsBase::FillGUIConnections(CGUIConnections& connections)
{
    // Assigns the whole object, so it must come before the single entries; those skipped by the
    // conditions below keep what this leaves.
    connections = static_cast<const IPluginGUIConnections*>(nullptr);
    connections.SetFormatName(m_hostKind);
    connections.productInfo = &GetProductInfo();
    connections.packageInfo = nullptr;
    // The bridge is used only when there is a core; without one, the process information and
    // private parameters are not set here.
    if (m_core != nullptr)
    {
        connections.processInfo = &m_core->GetProcessInfo();
        m_privateOutputParamsView.SetSource(&m_bridge->GetPrivateOutputParams());
        connections.privateInputParams = &m_bridge->GetPrivateInputParams();
        connections.privateOutputParams = &m_privateOutputParamsView;
    }
    if (m_options.ioConfigurationChoice)
        connections.ioConfigurationIndex = &m_selectedIOConfig;
    connections.inputParams = m_inputParams;
    // The source is set even when it is null, so the view does not keep pointing at earlier
    // parameters; the view itself is handed out only when there are outputs.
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
    connections.defaultSettings = &m_staticSettings.GetDefaultSettings();
    connections.presetsManager = GetPresetsManager();
    connections.dataPath = &m_staticSettings.GetDataPath();
    connections.globalModel = &m_globalModel;
    connections.customPropInitFactory = &m_customPropInitFactory;
    if (m_hasCoreState)
        connections.dspStateFactory = this;
    connections.engineControl = m_engineControl;
    // Processing time is measured only when the product asks for it.
    if (m_options.cpuMeter)
        connections.cpuMeter = this;
}

} // namespace Orvel::Audio::Plugin
