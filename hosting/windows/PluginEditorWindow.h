#pragma once

// The top-level window that shows a hosted plug-in's editor. It draws nothing itself:
// it hands its native window to the editor, keeps its client area exactly the editor's
// size, idles the editor every 50 ms on the GUI thread, forwards key presses to the
// host skin's widget (so the skin's shortcuts work while the editor has the focus) and
// shows a title made of a prefix, the plug-in's name and a suffix. Escape closes it,
// which closes the editor; the editor stays attached until another one replaces it.
// The window never deletes the editor. GUI thread only.
//
// On X the editor opens in the native X window the layer gives this top-level (the
// editor adapters take it through the layer's native-window call on our handle). DPI
// contexts do not exist there (scale 1.0): the dpiUnaware flag of SetEditor changes
// nothing, and a DPI-change message only comes from a test or another program.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "gui/core/events/InputTargets.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/win32/windows/EditorFrameWindow.h"

#include <memory>

namespace Orvel::Audio::Plugin
{
class IPluginEditor;
}

namespace Orvel::DataModel::Objects
{
class IConstProductInfo;
}

namespace Orvel::GUI
{
class IWidget;
}

namespace Orvel::Audio::Hosting
{

class CPluginEditorWindow : public GUI::CEditorFrameWindow
{
public:
    static constexpr int kIdlePeriodMs = 50;
    // Forwards of one direction that may be in progress at once; a further one is a loop.
    static constexpr int kMaxNestedKeyForwards = 2;

    // `keyboardTarget` (not owned, may be null) receives the keys pressed in the editor.
    explicit CPluginEditorWindow(GUI::IWidget* keyboardTarget);
    // Closes the editor, stops the idle timer, then the frame window goes.
    ~CPluginEditorWindow() override;

    // Detaches the previous editor, attaches `editor` and creates the native window
    // under `parent` (may be null); the editor opens inside it. The name of
    // `nameSource` (or "Plug-In" without one) goes into the title. False for a null
    // editor (the window is then left without native window) or when the window
    // cannot be made. The visibility the window had before is kept.
    bool SetEditor(Plugin::IPluginEditor* editor, const DataModel::Objects::IConstProductInfo* nameSource,
                   WinUi::HWND parent, bool dpiUnaware);
    // The slot's entry: the owner widget's native window is the parent; an owner that
    // has no native window yet only detaches the previous editor.
    void AttachEditor(Plugin::IPluginEditor* editor, const DataModel::Objects::IConstProductInfo* nameSource,
                      GUI::IWidget* owner, bool dpiUnaware);
    Plugin::IPluginEditor* GetEditor() const { return m_editor; }
    // Fires each time the attached editor has opened in the native window and the
    // client area has taken its size (on X that is only once the window is shown, so
    // an owner that placed the window before places it again here).
    Core::IEventProvider& GetEditorOpenedEvent() { return m_editorOpened; }

    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_windowEvents; }
    GUI::IKeyboardTarget& GetKeyboardTarget() override { return m_keyEvents; }
    void HandleMessage(GUI::INativeEvent& event) override;

private:
    class CWindowEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CWindowEvents(CPluginEditorWindow& window, GUI::IWidgetEventsTarget* next);
        ~CWindowEvents() override;
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;
        void StopIdleTimer();

    private:
        void OnIdle();

        CPluginEditorWindow& m_window;
        std::unique_ptr<Core::TCommand<CWindowEvents>> m_idleTimer;
    };

    class CWindowKeyEvents : public GUI::CKeyboardTarget
    {
    public:
        CWindowKeyEvents(GUI::IWidget* target, GUI::IKeyboardTarget* next)
            : GUI::CKeyboardTarget(next), m_target(target)
        {
        }
        void OnKeyDown(const GUI::IKeyEvent& event) override;
        void OnKeyUp(const GUI::IKeyEvent& event) override;
        bool IsKeyHandled(const GUI::IKeyEvent& event) override;

    private:
        // False when the forward was dropped as part of a loop.
        bool Forward(const GUI::IKeyEvent& event, int& depth);

        GUI::IWidget* m_target;
        int m_keyDownDepth = 0;
        int m_keyUpDepth = 0;
    };

    Core::C2DSize GetEditorSize() const override;
    void CloseEditor() override;
    void DetachEditor();
    // The layer gives a top-level its X window only once it is shown: an editor that
    // could not open at creation (the window was hidden) opens when the window shows,
    // at the latest at the next idle tick.
    void OpenEditor();
    void HandleDpiChange(GUI::INativeEvent& event);

    Plugin::IPluginEditor* m_editor = nullptr;
    Core::CEventProvider m_editorOpened;
    CWindowEvents m_windowEvents;
    CWindowKeyEvents m_keyEvents;
    int m_dpiDepth = 0;
    bool m_editorOpen = false;
};

} // namespace Orvel::Audio::Hosting
