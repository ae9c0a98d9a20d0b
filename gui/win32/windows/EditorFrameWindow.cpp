#include "gui/win32/windows/EditorFrameWindow.h"

#include "core/threads/EventProvider.h"
#include "gui/win32/messages/WindowHelpers.h"

namespace Orvel::GUI
{

CEditorFrameWindow::CEditorFrameWindow()
{
    SetCloseOnEscape(true);
}

void CEditorFrameWindow::SetTitleParts(const char* prefix, const char* suffix)
{
    const std::string newPrefix = prefix != nullptr ? prefix : "";
    const std::string newSuffix = suffix != nullptr ? suffix : "";
    if (newPrefix == m_prefix && newSuffix == m_suffix)
        return;
    m_prefix = newPrefix;
    m_suffix = newSuffix;
    UpdateTitle();
}

void CEditorFrameWindow::UpdateTitle()
{
    SetTitle((m_prefix + m_name + m_suffix).c_str());
}

void CEditorFrameWindow::FitToEditor()
{
    if (!IsCreated() || m_fitting)
        return;
    const Core::C2DSize wanted = GetEditorSize();
    if (wanted.width <= 0 || wanted.height <= 0)
        return;
    if (wanted == GetLogicalClientSize(GetHandle()))
        return;
    m_fitting = true;
    SetLogicalWindowClientSize(GetHandle(), wanted);
    // A window that grew (a larger zoom, say) stays on its monitor's work area.
    KeepWindowOnWorkArea(GetHandle());
    m_fitting = false;
}

bool CEditorFrameWindow::CreateForEditor(Core::IEventProvider& sizeChanged, WinUi::HWND parent, const char* name)
{
    const bool visible = IsVisible();
    SetVisible(false);
    StopFollowingEditor();
    m_followedSize = &sizeChanged;
    sizeChanged.AddListener(&m_sizeListener);
    SetTitle("Loading...");
    const bool created = Create(parent);
    m_name = name != nullptr ? name : kUnnamedEditor;
    UpdateTitle();
    SetVisible(visible);
    return created;
}

void CEditorFrameWindow::StopFollowingEditor()
{
    if (m_followedSize == nullptr)
        return;
    m_followedSize->Disconnect(&m_sizeListener);
    m_followedSize = nullptr;
}

void CEditorFrameWindow::ReleaseEditor()
{
    StopFollowingEditor();
    if (IsCreated())
        DestroyNative(); // the window's destruction closes the editor
    else
        CloseEditor();
}

} // namespace Orvel::GUI
