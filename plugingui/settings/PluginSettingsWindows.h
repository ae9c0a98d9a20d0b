#pragma once

// What the editor hands to the plug-in settings dialog and takes back from
// it: the editor gathers copies of the settings into CPluginSettingsValues,
// the dialog edits them while it runs modally, and the editor applies them
// when the user confirmed. The dialog class implements IPluginSettingsDialog;
// the editor makes one per opening through the factory installed with
// SetPluginSettingsDialogFactory (or given to the editor itself). Without an
// installed factory it opens CPluginSettingsDialog through its adapter
// (PluginSettingsDialogAdapter.h).

#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugin/midi/MIDICCSetting.h"
#include "serialization/MemDataObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvel::WinGdi
{
struct HWND__;
}

namespace Orvel::Audio::Plugin
{

class IConstMIDICCMessage;

struct CPluginSettingsValues
{
    // The MIDI CC settings of the input and the output parameters (copies).
    std::vector<CMIDICCSetting> inputSettings;
    std::vector<CMIDICCSetting> outputSettings;
    // Present only in the window of the current preset.
    std::optional<bool> useGlobalSkin;
    std::optional<bool> useGlobalInputMappings;
    std::optional<bool> useGlobalOutputMappings;
    // Whether changes of input parameters are sent out as MIDI.
    std::optional<bool> sendMIDIForInputParams;
    // Present only in the global window.
    std::optional<double> outputRefreshRate;
    std::string skinFile;
    // The dialog offers the skin choice.
    bool skinSelection = true;
    // -1: the restored layout decides; 0 "General", 1 "Control Input", 2 "Control Output".
    int page = -1;
    std::string title;
    // The last MIDI CC message received, for MIDI learn (not owned).
    const IConstMIDICCMessage* ccSource = nullptr;
    // The plug-in's parameters (not owned; may be null).
    CInputParamCollection* params = nullptr;
    const COutputParamCollection* outputParams = nullptr;
};

class IPluginSettingsDialog
{
public:
    // Restores its layout from `layout` (empty the first time), runs modally
    // over `owner`, edits `values` and saves its layout into `layout` (cleared
    // before). True when the user confirmed.
    virtual bool Run(WinGdi::HWND__* owner, CPluginSettingsValues& values, Serialization::CMemDataObject& layout) = 0;
    virtual ~IPluginSettingsDialog() = default;
};

using PluginSettingsDialogFactory = std::function<std::unique_ptr<IPluginSettingsDialog>()>;

// The process-wide factory of settings dialogs. Installing an empty one puts
// the default back; Get never returns an empty factory.
void SetPluginSettingsDialogFactory(PluginSettingsDialogFactory factory);
PluginSettingsDialogFactory GetPluginSettingsDialogFactory();

} // namespace Orvel::Audio::Plugin
