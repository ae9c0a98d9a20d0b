#pragma once

// The top-level window that shows a plug-in's editor: it hands its native window to
// the editor (IPluginGUI::Open), keeps its client area exactly the editor's size,
// follows the editor's size changes and shows a title made of a prefix, the product's
// name and a suffix. Escape closes it (the framework window's close-on-Escape), which
// closes the editor; the editor stays attached until another one replaces it. The
// window never deletes the editor. GUI thread only.

#include "core/base/Command.h"
#include "gui/win32/windows/Window.h"

#include <string>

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

class CPluginEditorWindow : public GUI::CWindow
{
public:
    // A frame window: caption, system menu, close and minimise boxes, no sizing border.
    static constexpr int kFrameFlags = 0x223;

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

    // The title is refreshed only when a part changed.
    void SetTitlePrefix(const char* prefix) { SetTitleParts(prefix, m_suffix.c_str()); }
    void SetTitleParts(const char* prefix, const char* suffix);
    // Sizes the client area to the editor (nothing without both); the window's outer
    // size takes the menu bar, if any, on top.
    void FitToEditor();
    // Whether the editor's Open succeeded at the last creation.
    bool IsEditorOpen() const { return m_editorOpen; }

    bool CreateStep(WinUi::HWND owner) override;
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

    void DetachEditor();
    void UpdateTitle();
    void OnEditorSizeChanged() { FitToEditor(); }

    Audio::Plugin::IPluginGUI* m_editor = nullptr;
    Core::TCommand<CPluginEditorWindow> m_sizeListener{this, &CPluginEditorWindow::OnEditorSizeChanged};
    CEvents m_events;
    std::string m_prefix;
    std::string m_suffix;
    std::string m_name;
    WinUi::HWND m_parent = nullptr;
    bool m_editorOpen = false;
    int m_dpiDepth = 0;
    // Set while FitToEditor resizes the window: its own WM_SIZE is not answered.
    bool m_fitting = false;
};

} // namespace Orvel::App
