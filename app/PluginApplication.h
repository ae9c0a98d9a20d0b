#pragma once

// The standalone program as the application runner sees it: it owns the audio and
// MIDI engine, the product's plug-in (its DSP core inside a plug-in model), the
// editor window that shows the plug-in's editor, the preferences window and the
// menu bar with "Edit" (Undo, Redo, Audio/MIDI Preferences). Init builds and starts
// everything in order (splash, engine, preferences, menu, editor, settings, audio,
// first-run question); Exit writes the settings, stops audio and closes the windows;
// the destructor tears down in reverse order. GUI thread only.

#include "app/PluginEditorWindow.h"
#include "app/ProgramMain.h"
#include "core/threads/AsyncCommand.h"
#include "engine/AudioMIDIEngine.h"
#include "gui/core/application/Application.h"
#include "gui/core/application/Menu.h"
#include "gui/win32/system/ThreadInvokers.h"
#include "skin/factory/ActionWrappers.h"

#include <memory>
#include <string>

namespace Orvel::Audio::Plugin
{
class CAudioPluginFromCore;
class IPluginGUI;
class IPresetsManager;
} // namespace Orvel::Audio::Plugin

namespace Orvel::Serialization
{
class IHistoryManager;
}

namespace Orvel::App
{

class CPluginErrorDisplay;
class CPrefsWindow;

// The history's undo and redo as actions (enabled from the history, re-evaluated
// when it says its state changed).
class CHistoryActions
{
public:
    explicit CHistoryActions(Serialization::IHistoryManager& history) : m_history(history) {}

    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    Core::IEventProvider& GetUndoStateChangedEvent() const;
    Core::IEventProvider& GetRedoStateChangedEvent() const;

private:
    Serialization::IHistoryManager& m_history;
};

class CPluginApplication : public virtual GUI::IApplicationHandler
{
public:
    // Exit's code when the editor window could not be shown.
    static constexpr int kNoEditorExitCode = 4;

    // Builds the engine and the plug-in from the program's product functions.
    explicit CPluginApplication(const SProgramSetup& setup);
    ~CPluginApplication() override;
    CPluginApplication(const CPluginApplication&) = delete;
    CPluginApplication& operator=(const CPluginApplication&) = delete;

    // The start-up; false (after one line on standard error) only when the editor
    // window cannot be shown, which ends the program.
    bool Init(GUI::IApplication& application) override;
    // The shutdown; 0, or kNoEditorExitCode after a failed Init.
    int Exit() override;
    void Reserved() override {}
    void OpenDocument(const char* path) override { LoadDocument(path); }
    // A path ending in ".preset" (case-sensitive) is loaded as a preset in the context
    // "Init", through the editor as its own commands load presets; the answer is the
    // load's. Other paths are ignored (false). A preset that does not load leaves the
    // state as it was and says so as the editor's own loads do: one error box over the
    // editor (a path that names no file is not found, a file that is there is not a
    // preset file or another program's; the current preset, named, stays) and one line
    // on standard error.
    bool LoadDocument(const char* path);
    // The product's name.
    const char* GetApplicationName() const;

    Audio::Engine::CAudioMIDIEngine& GetEngine() { return m_engine; }
    Audio::Plugin::CAudioPluginFromCore& GetPlugin() { return *m_plugin; }
    CPluginEditorWindow& GetEditorWindow() { return m_editorWindow; }
    // Null before Init.
    CPrefsWindow* GetPrefsWindow() { return m_prefsWindow.get(); }
    GUI::IMenu* GetMenuBar() { return m_menuBar.get(); }
    // Whether the settings file was read at start-up, and whether the first-run
    // question was asked.
    bool WereSettingsRead() const { return m_settingsRead; }
    bool WasFirstRunQuestionAsked() const { return m_questionAsked; }
    bool HadSplash() const { return m_hadSplash; }

private:
    // Whether a command-line word names a preset (ends in ".preset", case-sensitive).
    static bool IsPresetArgument(const char* path);
    bool LoadPresetArgument(Audio::Plugin::IPresetsManager& presets, const char* path, char** refusal);
    void TakePresetArgumentsState(GUI::IApplication& application);
    void ShowEditor(GUI::IApplication& application);
    void AskFirstRunQuestion();
    // The engine lost its running device: a warning over the preferences when they
    // are open, else over the editor. Posted, so the engine's restart has ended.
    void OnDeviceLost();
    // One error box (and one line on standard error) when no setup can be saved.
    void SayUnwritableSettingsFolder();

    GUI::CMainThreadInvoker m_invoker;
    System::TAsyncCommand<CPluginApplication> m_deviceLostCommand{this, &CPluginApplication::OnDeviceLost,
                                                                  &m_invoker};
    std::unique_ptr<CPluginErrorDisplay> m_errorDisplay;
    Audio::IO::IAudioSystem& m_audioSystem;
    Audio::MIDIIO::IMIDISystem& m_midiSystem;
    Audio::Engine::CAudioMIDIEngine m_engine;
    Audio::Plugin::PluginFromCoreSettings m_record;
    std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> m_plugin;
    CPluginEditorWindow m_editorWindow;
    std::unique_ptr<CPrefsWindow> m_prefsWindow;
    std::unique_ptr<GUI::IMenu> m_menuBar;
    std::unique_ptr<CHistoryActions> m_history;
    std::unique_ptr<AppEngine::TActionWrapper<CHistoryActions>> m_undoAction;
    std::unique_ptr<AppEngine::TActionWrapper<CHistoryActions>> m_redoAction;
    std::unique_ptr<AppEngine::TActionWrapper<CPrefsWindow>> m_prefsAction;
    std::string m_jackClientName;
    bool m_settingsRead = false;
    bool m_questionAsked = false;
    bool m_hadSplash = false;
    bool m_editorShown = false;
};

} // namespace Orvel::App
