#pragma once

// The editor's settings window made of CPluginSettingsDialog: it shows the
// editor's copies (CPluginSettingsValues) in the dialog, runs it modally over
// the editor's window and hands the edited copies back. It is the window the
// editor opens when no other settings dialog factory was installed.
// GUI thread only.

#include "plugingui/settings/PluginSettingsWindows.h"

namespace Orvel::Audio::Plugin
{

class CPluginSettingsDialogAdapter : public IPluginSettingsDialog
{
public:
    // Builds the dialog over `values` and runs it: the remembered layout first,
    // then the requested page (0 "General", 1 the first input page, 2 the first
    // output page). The MIDI CC settings are edited in place; the skin file and
    // the optional values are written back after the dialog closed, and `layout`
    // receives the dialog's layout. False, with `values` and `layout` as they
    // were, when the window cannot be made.
    bool Run(WinGdi::HWND__* owner, CPluginSettingsValues& values, Serialization::CMemDataObject& layout) override;
};

// The factory the editor falls back on.
PluginSettingsDialogFactory MakeDefaultPluginSettingsDialogFactory();

} // namespace Orvel::Audio::Plugin
