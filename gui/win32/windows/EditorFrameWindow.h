#pragma once

// The top-level frame around another component's editor (a plug-in's editor, say).
// It draws nothing itself: its title is a prefix, the editor's name and a suffix, its
// client area takes the editor's size and follows the editor's size changes. The
// concrete window holds the editor, says how big it wants to be and how to close it.
// GUI thread only.

#include "core/base/Command.h"
#include "core/base/Geometry.h"
#include "gui/win32/windows/Window.h"

#include <string>

namespace Orvel::Core
{
class IEventProvider;
}

namespace Orvel::GUI
{

class CEditorFrameWindow : public CWindow
{
public:
    // Overlapped frame with system menu, close and minimise boxes, no maximise box, no
    // sizing border, own background colour.
    static constexpr int kEditorFrameFlags = 0x223;
    // The title's middle part for an editor that brings no name.
    static constexpr const char* kUnnamedEditor = "Plug-In";

    // The native title changes only when a part really changed.
    void SetTitlePrefix(const char* prefix) { SetTitleParts(prefix, m_suffix.c_str()); }
    void SetTitleParts(const char* prefix, const char* suffix);
    // Sizes the client area to the editor (a menu bar, if any, adds to the outer size);
    // nothing without native window, for an editor without a size, while the sizes
    // agree, or from inside its own resize.
    void FitToEditor();

    bool CreateStep(WinUi::HWND owner) override { return CreateNative(owner, kEditorFrameFlags); }

protected:
    // Escape closes the window, which closes the editor.
    CEditorFrameWindow();

    // The attached editor's wanted client size; a size of zero without editor.
    virtual Core::C2DSize GetEditorSize() const = 0;
    // Closes the attached editor while there is no native window to close it.
    virtual void CloseEditor() = 0;

    // For a newly attached editor: follows its size changes and creates the native
    // window under `parent` (may be null), hidden meanwhile and titled "Loading...",
    // then titled with `name` (null: kUnnamedEditor). The visibility the window had
    // before is kept. False when the window cannot be made.
    bool CreateForEditor(Core::IEventProvider& sizeChanged, WinUi::HWND parent, const char* name);
    // Stops following the editor's size; nothing when no editor is followed.
    void StopFollowingEditor();
    // Stops following and closes the editor: through the native window's destruction
    // when there is one (its events close the editor), else with CloseEditor.
    void ReleaseEditor();

private:
    void UpdateTitle();

    Core::TCommand<CEditorFrameWindow> m_sizeListener{this, &CEditorFrameWindow::FitToEditor};
    Core::IEventProvider* m_followedSize = nullptr;
    std::string m_prefix;
    std::string m_suffix;
    std::string m_name;
    // Set while FitToEditor resizes the window: the messages of that resize do not
    // start another one.
    bool m_fitting = false;
};

} // namespace Orvel::GUI
