#include "app/PluginApplication.h"

#include "app/PluginErrorDisplay.h"
#include "app/PrefsWindow.h"
#include "core/files/FileMessages.h"
#include "core/files/Paths.h"
#include "core/strings/CharString.h"
#include "datamodel/description/FilterProductInfo.h"
#include "gui/dialogs/SplashScreen.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/windows/Menus.h"
#include "gui/win32/system/ProgramFolders.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "hosting/actions/PluginActionFactories.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/interfaces/PluginGUI.h"
#include "plugin/state/PluginState.h"
#include "plugin/interfaces/PresetsManager.h"
#include "plugin/model/Presets.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace Orvel::App
{

using Audio::Plugin::CAudioPluginFromCore;
using Audio::Plugin::CAudioPluginInternals;

void CHistoryActions::Undo()
{
    m_history.Undo();
}

void CHistoryActions::Redo()
{
    m_history.Redo();
}

bool CHistoryActions::CanUndo() const
{
    return m_history.CanUndo();
}

bool CHistoryActions::CanRedo() const
{
    return m_history.CanRedo();
}

Core::IEventProvider& CHistoryActions::GetUndoStateChangedEvent() const
{
    return m_history.GetUndoStateChangedEvent();
}

Core::IEventProvider& CHistoryActions::GetRedoStateChangedEvent() const
{
    return m_history.GetRedoStateChangedEvent();
}

CPluginApplication::CPluginApplication(const SProgramSetup& setup)
    : m_audioSystem(setup.audioSystem != nullptr ? *setup.audioSystem : Audio::GetAudioSystem()),
      m_midiSystem(setup.midiSystem != nullptr ? *setup.midiSystem : Audio::GetMIDISystem()),
      m_engine(m_audioSystem, m_midiSystem),
      m_record(Audio::Plugin::BuildAudioPluginRecord(setup.product, &m_engine.GetEngineControl()))
{
    // The model's work for the GUI thread comes to this thread, the application's.
    m_invoker.AttachToCurrentThread();
    // Plug-ins that fail to load, and those missing from a preset, are shown on this thread.
    m_errorDisplay = std::make_unique<CPluginErrorDisplay>(m_invoker);
    // Skins of the program may declare plug-in slots and their helper actions.
    Audio::PluginHost::InstallPluginHostActionFactoriesHook();
    // The model owns the editor and hands it its connections; the editor window only
    // shows it, and lets go of it before the model goes.
    auto model = std::make_unique<CAudioPluginInternals>(m_record, "App", &m_invoker);
    m_record.gui = nullptr;
    Audio::Plugin::CPluginState::Install(*model);
    m_plugin = std::make_unique<CAudioPluginFromCore>(std::move(model));

    m_history = std::make_unique<CHistoryActions>(m_plugin->GetModel().GetHistory());
    m_undoAction = std::make_unique<AppEngine::TActionWrapper<CHistoryActions>>(
        m_history.get(), &CHistoryActions::Undo, &CHistoryActions::CanUndo,
        &CHistoryActions::GetUndoStateChangedEvent);
    m_undoAction->GetWritableActionInfo().SetName("Undo");
    m_redoAction = std::make_unique<AppEngine::TActionWrapper<CHistoryActions>>(
        m_history.get(), &CHistoryActions::Redo, &CHistoryActions::CanRedo,
        &CHistoryActions::GetRedoStateChangedEvent);
    m_redoAction->GetWritableActionInfo().SetName("Redo");
    // Escape belongs to the editor; the main window closes only by its close box.
    m_editorWindow.SetCloseOnEscape(false);
}

CPluginApplication::~CPluginApplication()
{
    m_engine.GetDeviceLostEvent().Disconnect(&m_deviceLostCommand);
    m_invoker.DiscardPending();
    m_prefsAction.reset();
    m_prefsWindow.reset();
    m_engine.AttachProcessor(nullptr);
    m_redoAction.reset();
    m_undoAction.reset();
    m_history.reset();
    m_editorWindow.SetEditor(nullptr, nullptr, nullptr);
    m_editorWindow.DestroyNative();
    m_plugin.reset();
    m_errorDisplay.reset();
}

const char* CPluginApplication::GetApplicationName() const
{
    return m_plugin->GetProductInfo().GetName();
}

bool CPluginApplication::Init(GUI::IApplication& application)
{
    GUI::Dialogs::CSplashScreen splash;
    {
        char* folder = nullptr;
        GUI::GetFactoryDataFolder(&folder);
        std::string path = folder != nullptr ? folder : "";
        delete[] folder;
        std::error_code error;
        if (!path.empty() && std::filesystem::is_directory(path, error))
        {
            Core::CCharString file(path.c_str());
            Core::AppendPathComponent(file, "Resources");
            Core::AppendPathComponent(file, "splash.png");
            m_hadSplash = splash.LoadImage(file.GetString(), 0.5);
        }
    }
    if (m_hadSplash)
    {
        splash.SetCornerText(m_plugin->GetProductInfo().GetVersion());
        splash.Create(static_cast<WinUi::HWND>(nullptr));
        splash.SetStatusText("Loading application...");
        splash.SetStatusText("Loading audio engine...");
    }

    m_engine.AttachProcessor(m_plugin->GetAudioProcessor());
    m_engine.Init();
    m_engine.GetDeviceLostEvent().Connect(&m_deviceLostCommand);

    m_prefsWindow = std::make_unique<CPrefsWindow>(
        &m_engine, m_plugin->GetModel().GetPackageInfo(),
        &m_plugin->GetModel().GetMIDIController().GetLastMIDIMessage(), m_audioSystem, m_midiSystem);
    m_prefsAction =
        std::make_unique<AppEngine::TActionWrapper<CPrefsWindow>>(m_prefsWindow.get(), &CPrefsWindow::Show);
    m_prefsAction->GetWritableActionInfo().SetName("Audio/MIDI Preferences");

    application.SetMainWindow(&m_editorWindow);
    application.SetQuitOnMainWindowClose(true);
    m_menuBar.reset(application.CreateMenu(nullptr, nullptr, 1));
    GUI::IMenu* edit = m_menuBar ? new GUI::CMenu("Edit") : nullptr;
    if (edit != nullptr)
    {
        edit->AddActionItem(m_undoAction.get(), false, "z");
        edit->AddActionItem(m_redoAction.get(), false, "Z");
        edit->AddActionItem(m_prefsAction.get(), false, "p");
        m_menuBar->AddSubMenu(edit, true);
    }
    m_editorWindow.SetVisible(false);
    if (!m_hadSplash)
        ShowEditor(application);

    m_settingsRead = m_prefsWindow->ReadSettings();
    TakePresetArgumentsState(application);
    if (m_hadSplash)
        splash.SetStatusText("Starting audio engine...");
    m_engine.OpenSession(false);
    m_engine.Start();
    if (m_hadSplash)
    {
        splash.SetStatusText("Loading user interface...");
        ShowEditor(application);
    }
    // The splash goes as soon as the editor shows; the first-run question then opens
    // over the editor, its owner.
    splash.DestroyNative();
    if (!m_editorShown)
    {
        std::fprintf(stderr, "%s: the editor window could not be opened\n", GetApplicationName());
        return false;
    }
    m_prefsWindow->SetOwner(m_editorWindow.GetHandle());
    if (!m_prefsWindow->IsSettingsFolderWritable())
        SayUnwritableSettingsFolder();
    if (!m_settingsRead)
        AskFirstRunQuestion();
    return true;
}

void CPluginApplication::ShowEditor(GUI::IApplication& application)
{
    m_editorShown =
        m_editorWindow.Open(m_plugin->GetModel().GetGUI(), m_plugin->GetProductInfo(), nullptr, 0) &&
        m_editorWindow.IsEditorOpen();
    if (!m_editorShown)
        return;
    // The menu bar before the window shows: it is centred and first shown at its whole
    // size, and keeps it when the first-run question (which runs before the message
    // loop) closes.
    if (m_menuBar)
        application.SetMainMenu(m_menuBar.get());
    GUI::CenterWindow(m_editorWindow);
    m_editorWindow.SetVisible(true);
}

void CPluginApplication::AskFirstRunQuestion()
{
    m_questionAsked = true;
    GUI::SCustomMessageBoxDescription box;
    box.owner = m_editorWindow.GetHandle();
    box.caption = "Configure Audio Interface?";
    std::string text = "The audio/MIDI interfaces have not been configured yet.\n";
    if (m_prefsWindow->WasDamagedFileKept())
    {
        text = Core::FileMessage("read the audio/MIDI setup file", m_prefsWindow->GetSettingsPath(),
                                 "it is no audio/MIDI setup, or it is damaged",
                                 "It was kept as \"" +
                                     Core::FullPathForMessage(m_prefsWindow->GetDamagedSettingsPath()) +
                                     "\", and the default setup replaces it") +
               "\n";
    }
    text += "Do you want to open the audio preferences to set them up now?";
    box.text = text.c_str();
    box.buttons[0] = "Ok";
    box.buttons[1] = "Cancel";
    box.buttonCount = 2;
    if (GUI::ShowCustomMessageBox(box) == 0)
        m_prefsWindow->Show();
}

void CPluginApplication::OnDeviceLost()
{
    const char* text = m_engine.GetDeviceLostText();
    if (text == nullptr || text[0] == '\0')
        return;
    WinUi::HWND owner = m_editorWindow.GetHandle();
    if (m_prefsWindow && m_prefsWindow->IsCreated() && WinUi::IsWindowVisible(m_prefsWindow->GetHandle()))
        owner = m_prefsWindow->GetHandle();
    // A copy: a second loss while the box is open replaces the engine's text.
    const std::string message = text;
    WinUi::MessageBoxA(owner, message.c_str(), "Audio Device Lost", WinUi::MB_OK | WinUi::MB_ICONWARNING);
}

void CPluginApplication::SayUnwritableSettingsFolder()
{
    const std::filesystem::path folder = std::filesystem::path(m_prefsWindow->GetSettingsPath()).parent_path();
    std::error_code error;
    const char* why = std::filesystem::is_directory(folder, error)
                          ? "the folder cannot be written"
                          : "the folder does not exist and cannot be made";
    const std::string text = Core::FileMessage("write to the settings folder", folder.string(), why,
                                               "The audio/MIDI setup of this run will not be kept");
    GUI::ShowFileErrorMessageBox(GUI::GetActivePopupWindow(), GetApplicationName(), text.c_str(),
                                 "Settings Folder");
}

int CPluginApplication::Exit()
{
    if (m_prefsWindow)
        m_prefsWindow->WriteSettings();
    m_engine.Stop();
    if (m_prefsWindow)
        m_prefsWindow->DestroyNative();
    m_editorWindow.DestroyNative();
    if (GUI::CApplication* application = GUI::GetApplication())
        application->SetMainMenu(nullptr);
    m_menuBar.reset();
    return m_editorShown ? 0 : kNoEditorExitCode;
}

bool CPluginApplication::LoadDocument(const char* path)
{
    if (!IsPresetArgument(path))
        return false;
    Audio::Plugin::IPresetsManager* presets = m_plugin->GetPresetsManager();
    if (presets == nullptr)
        return false;
    char* refusal = nullptr;
    if (LoadPresetArgument(*presets, path, &refusal))
        return true;
    // The state stays as it was; the user learns why the preset did not come, in the
    // words and the ways of the editor's own loads.
    const std::string text = refusal != nullptr ? refusal : "";
    delete[] refusal;
    if (m_editorShown)
        GUI::ShowFileErrorMessageBox(GUI::GetActivePopupWindow(), GetApplicationName(), text.c_str(),
                                     "Load Preset Error");
    else
        std::fprintf(stderr, "%s: %s\n", GetApplicationName(), text.c_str());
    return false;
}

// The presets on the command line open as documents once the editor shows, in order,
// each one that does not load said as it comes; their state goes in before the engine
// starts as well, so that the processing starts with their settings and not the default
// preset's (Tidewell would first listen on the default preset's port). That stops at the
// first one that does not load: its box names the preset that stays, which must be the
// current one then, and the presets after it load only once it was said.
void CPluginApplication::TakePresetArgumentsState(GUI::IApplication& application)
{
    Audio::Plugin::IPresetsManager* presets = m_plugin->GetPresetsManager();
    const Core::IConstValueVector<const char*>& arguments = application.GetArguments();
    for (int i = 1; presets != nullptr && i < arguments.GetCount(); ++i)
    {
        const char* path = arguments.GetAt(i);
        if (IsPresetArgument(path) && !presets->LoadPreset(path, "Init"))
            return;
    }
}

bool CPluginApplication::IsPresetArgument(const char* path)
{
    const char* dot = path != nullptr ? std::strrchr(path, '.') : nullptr;
    return dot != nullptr && std::strcmp(dot, ".preset") == 0;
}

// The editor loads it as its presets menu and "Load..." do, so that the preset starts
// unchanged; the manager alone changes the state under the editor, which then takes
// the load for an edit of the user's and marks the preset.
bool CPluginApplication::LoadPresetArgument(Audio::Plugin::IPresetsManager& presets, const char* path,
                                            char** refusal)
{
    if (auto* editor = dynamic_cast<Audio::Plugin::IPluginGUIPresetLoader*>(m_plugin->GetModel().GetGUI()))
        return editor->LoadPresetFromFile(path, "Init", refusal);
    return presets.TryLoadPreset(path, "Init", refusal);
}

} // namespace Orvel::App
