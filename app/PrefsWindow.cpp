#include "app/PrefsWindow.h"

#include "datamodel/description/PackageInfo.h"
#include "engine/AudioMIDIEngine.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/win32/system/ProgramFolders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Orvel::App
{

using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;
using Layout::EVAlign;

CPrefsWindow::CPrefsWindow(Audio::Engine::CAudioMIDIEngine* engine,
                           const Audio::Plugin::IPackageInfo* packageInfo,
                           const Audio::Plugin::IConstMIDICCMessage* source,
                           Audio::IO::IAudioSystem& audioSystem, Audio::MIDIIO::IMIDISystem& midiSystem)
    : m_engine(engine), m_events(*this, &CWindow::GetEventsTarget()),
      m_okCommand(this, &CPrefsWindow::OnOk, &GetThreadInvoker()), m_generalPane(engine, source, audioSystem),
      m_midiInputPane(engine, false, midiSystem), m_midiOutputPane(engine, true, midiSystem)
{
    GetDefaultButtonManager().AddButton(&m_okButton);
    m_okButton.GetClickedEvent().AddListener(&m_okCommand);
    SetCloseOnEscape(true);

    std::string maker = "Zentrik";
    if (packageInfo != nullptr && *packageInfo->GetManufacturer() != '\0')
        maker = packageInfo->GetManufacturer();
    char* folder = nullptr;
    GUI::GetUserDataFolder(maker.c_str(), &folder, true);
    m_settingsPath = std::string(folder != nullptr ? folder : "") + "/" +
                     Audio::Engine::CAudioMIDIEngine::kSettingsFileName;
    delete[] folder;
}

CPrefsWindow::~CPrefsWindow()
{
    GetDefaultButtonManager().RemoveAllButtons();
    m_okButton.GetClickedEvent().Disconnect(&m_okCommand);
    // The window goes first, while the panes and the events target still exist; its
    // destruction writes nothing once the object is going away.
    m_engine = nullptr;
    DestroyNative();
    m_root.reset();
}

bool CPrefsWindow::ReadSettings()
{
    if (m_engine == nullptr)
        return false;
    using Engine = Audio::Engine::CAudioMIDIEngine;
    const Engine::ESettingsFileStatus status = m_engine->LoadSettingsFile(m_settingsPath.c_str());
    std::error_code error;
    m_damagedKept =
        status == Engine::kSettingsUnreadable && std::filesystem::exists(GetDamagedSettingsPath(), error);
    return status == Engine::kSettingsOK;
}

std::string CPrefsWindow::GetDamagedSettingsPath() const
{
    return m_settingsPath + Audio::Engine::CAudioMIDIEngine::kDamagedSettingsSuffix;
}

bool CPrefsWindow::IsSettingsFolderWritable() const
{
    const std::filesystem::path folder = std::filesystem::path(m_settingsPath).parent_path();
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

void CPrefsWindow::WriteSettings()
{
    // A failed save keeps the previous file; the engine's log says why.
    if (m_engine == nullptr ||
        m_engine->SaveSettingsFile(m_settingsPath.c_str()) != Audio::Engine::CAudioMIDIEngine::kSettingsOK)
        return;
    ++m_saveCount;
}

void CPrefsWindow::Show()
{
    // PortAudio lists JACK's clients only when it starts: the window shows those that
    // run now as JACK lists them, and the sound goes on (a device that needs a new
    // listing is listed anew once it is chosen).
    if (m_engine != nullptr)
        m_generalPane.ShowDevicesThereAre();
    if (!IsCreated())
    {
        if (!Create(m_owner != nullptr && WinUi::IsWindow(m_owner) ? m_owner : static_cast<WinUi::HWND>(nullptr)))
            return;
        GUI::CenterWindowOnOwner(*this);
        SetVisible(true);
    }
    BringToFront();
}

bool CPrefsWindow::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    return m_window.OnCreated();
}

void CPrefsWindow::CEvents::OnDestroy(const GUI::IEvent& event)
{
    m_window.OnDestroyed();
    GUI::CWidgetEventsTarget::OnDestroy(event);
    m_window.WriteSettings();
}

bool CPrefsWindow::OnCreated()
{
    GUI::IWidget* client = GUI::GetOrMakeWindowContent(*this);
    SetTitle("Audio/MIDI Preferences");
    if (client == nullptr)
        return false;

    m_root = std::make_unique<GUI::CWidgetLayoutCell>(client, 4, 4, 4, ELayoutType::Vertical);
    m_root->SetAutoLayout(false, false);

    const int selected = m_tabs.GetSelectedTab();
    m_tabs.Create(*client);
    // The tab cell: room for the row of tab headers above the page stack, whose
    // margins keep the pages clear of the control's border.
    auto* tabCell = new GUI::CWidgetLayoutCell(&m_tabs, 5, 13, 0, ELayoutType::Vertical);
    tabCell->SetAutoWidth(true);
    tabCell->SetAutoHeight(true);
    m_root->AddChild(tabCell, CLayoutOptions(), 1);
    auto* spacer =
        new Layout::CGroupLayoutCell(Core::C2DSize(0, kTabHeaderRoom), 0, 0, 0, ELayoutType::Vertical);
    spacer->SetAutoWidth(false);
    spacer->SetAutoHeight(false);
    tabCell->AddChild(spacer, CLayoutOptions(), 1);
    auto* pages = new Layout::CGroupLayoutCell(Core::C2DSize(0, 0), 5, 0, 0, ELayoutType::Stack);
    pages->SetAutoWidth(true);
    pages->SetAutoHeight(true);
    tabCell->AddChild(pages, CLayoutOptions(), 1);

    CLayoutOptions fill;
    fill.SetWidth(1.0);
    fill.SetHeight(1.0);
    // The general pane decides the size: the MIDI panes fill what it leaves.
    AddPage(*pages, m_generalPane, "General", CLayoutOptions());
    AddPage(*pages, m_midiInputPane, "MIDI In", fill);
    AddPage(*pages, m_midiOutputPane, "MIDI Out", fill);
    m_tabs.SetCurrentTab(selected > 0 ? selected : 0);
    // The general pane decides the window's size: it is made now, whichever tab shows.
    if (!m_generalPane.IsCreated())
        m_generalPane.Create(m_tabs);
    m_tabs.ShowCurrentPage();

    m_okButton.Create(*client);
    m_okButton.SetCaption("Ok");
    CLayoutOptions rightAligned;
    rightAligned.SetHAlign(EHAlign::Right);
    rightAligned.SetVAlign(EVAlign::Center);
    m_root->AddChild(new GUI::CWidgetLayoutCell(&m_okButton, 0, 0, 0, ELayoutType::Vertical), rightAligned, 1);
    GetDefaultButtonManager().SetDefaultButton(&m_okButton);
    m_okButton.SetVisible(true);
    m_tabs.SetVisible(true);

    m_root->SetAutoWidth(true);
    m_root->SetAutoHeight(true);
    m_root->SetAutoLayout(true, true);
    const Core::C2DSize size = m_root->GetSize();
    if (size.width > 0 && size.height > 0)
        GUI::SetHandleClientSize(GetHandle(), size);
    return true;
}

void CPrefsWindow::AddPage(Layout::CGroupLayoutCell& pages, GUI::CWidget& page, const char* title,
                           const CLayoutOptions& options)
{
    auto* cell = new GUI::CWidgetLayoutCell(&page, 0, 0, 0, ELayoutType::Vertical);
    // The cell places and sizes the page; the tab control shows and hides it.
    cell->SetManagesVisibility(false);
    pages.AddChild(cell, options, 1);
    m_tabs.AddTab(&page, title, false);
}

void CPrefsWindow::OnDestroyed()
{
    m_root.reset();
    m_tabs.RemoveAllTabs();
    m_generalPane.DestroyNative();
    m_midiInputPane.DestroyNative();
    m_midiOutputPane.DestroyNative();
}

void CPrefsWindow::OnOk()
{
    m_okButton.SetFocus(true);
    DestroyNative();
}

} // namespace Orvel::App
