#include "hosting/windows/GenericPluginEditor.h"

#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugingui/editor/AudioPluginSkinGUI.h"

namespace Orvel::Audio::Hosting
{

CGenericPluginEditor::CGenericPluginEditor(Plugin::IAudioPlugin* plugin, double zoom)
    : m_skinGUI(std::make_unique<Plugin::CAudioPluginSkinGUI>()),
      m_editor(std::make_unique<Plugin::CPluginEditor>(*m_skinGUI))
{
    // The plug-in's state reaches the skin through timer proxies, as the plug-in's own
    // editor would not be there to drive it.
    m_skinGUI->SetStateExportFlag(true);
    m_skinGUI->SetHostZoom(zoom);
    m_skinGUI->SetHostZoomAlwaysFollowed(true);
    SetPlugin(plugin);
}

CGenericPluginEditor::~CGenericPluginEditor()
{
    m_skinGUI->SetConnections(nullptr);
    m_editor.reset();
    m_skinGUI.reset();
}

void CGenericPluginEditor::SetPlugin(Plugin::IAudioPlugin* plugin)
{
    if (plugin == m_plugin)
        return;
    m_plugin = plugin;
    if (plugin == nullptr)
    {
        m_skinGUI->SetConnections(nullptr);
        return;
    }
    Plugin::CGUIConnections connections;
    connections.productInfo = &plugin->GetProductInfo();
    if (Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor())
    {
        connections.processInfo = &processor->GetProcessInfo();
        // The GUI's controls move the parameters: the writable face of the same objects.
        connections.inputParams = &processor->GetParams();
    }
    // The GUI copies what it needs.
    m_skinGUI->SetConnections(&connections);
}

void CGenericPluginEditor::SetSkinFile(const char* path)
{
    // The GUI starts on its default skin and would keep taking it over any file set.
    m_skinGUI->SetUseDefaultSkin(false);
    m_skinGUI->SetSkinFile(path);
}

} // namespace Orvel::Audio::Hosting
