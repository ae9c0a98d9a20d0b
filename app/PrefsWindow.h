#pragma once

// The "Audio/MIDI Preferences" window: tabs "General", "MIDI In" and "MIDI Out" and an
// "Ok" button. Every control acts on the engine at once; the window keeps no copy. It
// owns the path of "audio-midi-setup.xml" (<settings folder>/<maker>/<program title>/)
// and writes the file each time its native window is destroyed (Ok, Escape, the close
// box, the application's exit). It is destroyed, never hidden, on closing; Show
// creates it again with fresh device lists. GUI thread only.

#include "app/GeneralPrefsPane.h"
#include "app/MIDIDevicesSelectPane.h"
#include "core/threads/AsyncCommand.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TabWidget.h"
#include "gui/win32/windows/Window.h"

#include <memory>
#include <string>

namespace Orvel::Audio::Plugin
{
class IPackageInfo;
class IConstMIDICCMessage;
} // namespace Orvel::Audio::Plugin

namespace Orvel::GUI
{
class CWidget;
class CWidgetLayoutCell;
} // namespace Orvel::GUI

namespace Orvel::Layout
{
class CLayoutOptions;
class CGroupLayoutCell;
} // namespace Orvel::Layout

namespace Orvel::App
{

class CPrefsWindow : public GUI::CWindow
{
public:
    // A caption with a close box, no minimise, maximise or sizing border, dialog class.
    static constexpr int kWindowFlags = 0x21;
    // The height kept above the pages for the row of tab headers.
    static constexpr int kTabHeaderRoom = 20;

    // The engine is not owned. The package's maker names the settings folder
    // ("Zentrik" without package); `source` (may be null) is the plug-in's last MIDI
    // message. The catalogues are the ones the panes list.
    CPrefsWindow(Audio::Engine::CAudioMIDIEngine* engine, const Audio::Plugin::IPackageInfo* packageInfo,
                 const Audio::Plugin::IConstMIDICCMessage* source,
                 Audio::IO::IAudioSystem& audioSystem = Audio::GetAudioSystem(),
                 Audio::MIDIIO::IMIDISystem& midiSystem = Audio::GetMIDISystem());
    // Writes nothing.
    ~CPrefsWindow() override;

    // Reads the settings file into the engine; false when it is missing, unreadable
    // or rejected. An unreadable file is kept beside it (GetDamagedSettingsPath).
    bool ReadSettings();
    // Whether the last ReadSettings found a damaged file and moved it aside.
    bool WasDamagedFileKept() const { return m_damagedKept; }
    std::string GetDamagedSettingsPath() const;
    // Whether the settings folder exists (it is made at construction) and may be
    // written to; when not, no setup survives the run.
    bool IsSettingsFolderWritable() const;
    // Writes the engine's settings; the old file stays when writing or saving fails,
    // which the engine's log reports in one line.
    void WriteSettings();
    // Creates, centres and shows the window when it does not exist; brings it forward
    // in every case.
    void Show();
    // The window the preferences belong to (null: none), taken at the next creation:
    // a desktop keeps the window above its owner and centres it there.
    void SetOwner(WinUi::HWND owner) { m_owner = owner; }

    const std::string& GetSettingsPath() const { return m_settingsPath; }
    // Successful saves so far.
    int GetSaveCount() const { return m_saveCount; }
    GUI::Widgets::CTabWidget& GetTabs() { return m_tabs; }
    GUI::Widgets::CButton& GetOkButton() { return m_okButton; }
    CGeneralPrefsPane& GetGeneralPane() { return m_generalPane; }
    CMIDIDevicesSelectPane& GetMIDIInputPane() { return m_midiInputPane; }
    CMIDIDevicesSelectPane& GetMIDIOutputPane() { return m_midiOutputPane; }

    bool CreateStep(WinUi::HWND owner) override { return CreateAsDialog(owner, kWindowFlags); }
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CPrefsWindow& window, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_window(window)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CPrefsWindow& m_window;
    };

    bool OnCreated();
    void OnDestroyed();
    // One tab: the page's cell (the page's own size) in the page stack.
    void AddPage(Layout::CGroupLayoutCell& pages, GUI::CWidget& page, const char* title,
                 const Layout::CLayoutOptions& options);
    void OnOk();

    Audio::Engine::CAudioMIDIEngine* m_engine;
    std::string m_settingsPath;
    std::unique_ptr<GUI::CWidgetLayoutCell> m_root;
    CEvents m_events;
    System::TAsyncCommand<CPrefsWindow> m_okCommand;
    GUI::Widgets::CButton m_okButton;
    GUI::Widgets::CTabWidget m_tabs;
    CGeneralPrefsPane m_generalPane;
    CMIDIDevicesSelectPane m_midiInputPane;
    CMIDIDevicesSelectPane m_midiOutputPane;
    int m_saveCount = 0;
    bool m_damagedKept = false;
    WinUi::HWND m_owner = nullptr;
};

} // namespace Orvel::App
