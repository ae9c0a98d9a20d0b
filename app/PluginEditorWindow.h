#pragma once

// The top-level window that shows a plug-in's editor: it hands its native window to
// the editor (IPluginGUI::Open), keeps its client area exactly the editor's size,
// follows the editor's size changes and shows a title made of a prefix, the product's
// name and a suffix. Escape closes it (the frame's close-on-Escape), which closes the
// editor: the editor's keys are the editor's, so Escape must not close the program's
// main window and the application switches this off again. The editor stays attached
// until another one replaces it. The window never deletes the editor. GUI thread only.

#include "gui/win32/windows/EditorFrameWindow.h"

namespace Orvel::Audio::Plugin
{
class IPluginGUI;
}

namespace Orvel::DataModel::Objects
{
class IConstProductInfo;
}

namespace Orvel::App
{

class CPluginEditorWindow : public GUI::CEditorFrameWindow
{
public:
    CPluginEditorWindow();
    // Closes the editor and destroys the native window.
    ~CPluginEditorWindow() override;

    // Detaches the previous editor, attaches `editor` and creates the native window
    // under `parent` (may be null); the editor opens inside it. The product's name
    // (or "Plug-In" without product) goes into the title. False for a null editor
    // (the window then has no native window) or when the window cannot be made. The
    // window's visibility is the one it had before.
    bool SetEditor(Audio::Plugin::IPluginGUI* editor, const DataModel::Objects::IConstProductInfo* product,
                   WinUi::HWND parent);
    // The form the standalone application uses; flags are reserved.
    bool Open(Audio::Plugin::IPluginGUI* editor, const DataModel::Objects::IConstProductInfo& product,
              WinUi::HWND parent, int flags)
    {
        (void)flags;
        return SetEditor(editor, &product, parent);
    }
    Audio::Plugin::IPluginGUI* GetEditor() const { return m_editor; }

    // Whether the editor's Open succeeded at the last creation.
    bool IsEditorOpen() const { return m_editorOpen; }

    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }
    void HandleMessage(GUI::INativeEvent& event) override;

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CPluginEditorWindow& window, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_window(window)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CPluginEditorWindow& m_window;
    };

    Core::C2DSize GetEditorSize() const override;
    void CloseEditor() override;
    void DetachEditor();

    Audio::Plugin::IPluginGUI* m_editor = nullptr;
    CEvents m_events;
    WinUi::HWND m_parent = nullptr;
    bool m_editorOpen = false;
    int m_dpiDepth = 0;
};

} // namespace Orvel::App
