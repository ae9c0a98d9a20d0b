#pragma once

// The editor of a hosted plug-in that has none of its own: a skin GUI of the framework
// that loads the skin the slot names and is connected to the plug-in's product
// information, I/O description and parameters, so that the skin's controls show and
// move them. The editor window reaches it as an IPluginEditor. GUI thread only.

#include "plugin/interfaces/PluginEditor.h"

#include <memory>

namespace Orvel::Audio::Plugin
{
class CAudioPluginSkinGUI;
class IAudioPlugin;
}

namespace Orvel::Audio::Hosting
{

class CGenericPluginEditor
{
public:
    // `zoom` is the host's scale (1.0 = 100 %); `plugin` may be null.
    CGenericPluginEditor(Plugin::IAudioPlugin* plugin, double zoom);
    // Disconnects the skin GUI, then the editor and the GUI go.
    ~CGenericPluginEditor();
    CGenericPluginEditor(const CGenericPluginEditor&) = delete;
    CGenericPluginEditor& operator=(const CGenericPluginEditor&) = delete;

    // Connects the skin GUI to the plug-in, or disconnects it for null; nothing when
    // the plug-in is the one already set.
    void SetPlugin(Plugin::IAudioPlugin* plugin);
    Plugin::IAudioPlugin* GetPlugin() const { return m_plugin; }
    // Valid as long as this record.
    Plugin::IPluginEditor* GetEditor() { return m_editor.get(); }
    // Loads that skin into the GUI.
    void SetSkinFile(const char* path);
    Plugin::CAudioPluginSkinGUI& GetSkinGUI() { return *m_skinGUI; }

private:
    std::unique_ptr<Plugin::CAudioPluginSkinGUI> m_skinGUI;
    std::unique_ptr<Plugin::CPluginEditor> m_editor;
    Plugin::IAudioPlugin* m_plugin = nullptr;
};

} // namespace Orvel::Audio::Hosting
