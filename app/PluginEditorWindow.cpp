/*
 * Ties the life of a plug-in editor to that of a native window. SetEditor stores the pointer and
 * creates the window; creation reaches CEvents::OnCreate, which opens the editor inside it, and
 * destruction reaches OnDestroy, which closes it. Both look at m_editor, so it must be set before
 * the window is created.
 */
#include "app/PluginEditorWindow.h"

#include "core/threads/EventProvider.h"
#include "datamodel/description/FilterProductInfo.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "plugin/interfaces/PluginGUI.h"

namespace Orvel::App
{

CPluginEditorWindow::CPluginEditorWindow() : m_events(*this, &CWindow::GetEventsTarget())
{
}

CPluginEditorWindow::~CPluginEditorWindow()
{
    // Detached first, so that OnDestroy finds no editor when the window goes below, and while this
    // class's overrides still answer the base's virtual calls.
    DetachEditor();
    DestroyNative();
}

Core::C2DSize CPluginEditorWindow::GetEditorSize() const
{
    return m_editor != nullptr ? m_editor->GetWindowSize() : Core::C2DSize{};
}

void CPluginEditorWindow::CloseEditor()
{
    if (m_editor != nullptr)
        m_editor->Close();
}

void CPluginEditorWindow::DetachEditor()
{
    if (m_editor == nullptr)
        return;
    // Released while m_editor is still set, because CloseEditor does nothing once it is null.
    ReleaseEditor();
    m_editor = nullptr;
}

bool CPluginEditorWindow::SetEditor(Audio::Plugin::IPluginGUI* editor,
                                    const DataModel::Objects::IConstProductInfo* product, WinUi::HWND parent)
{
    DetachEditor();
    m_editor = editor;
    if (editor == nullptr)
        return false;
    m_parent = parent;
    return CreateForEditor(editor->GetSizeChangedEvent(), parent, product != nullptr ? product->GetName() : nullptr);
}

void CPluginEditorWindow::HandleMessage(GUI::INativeEvent& event)
{
    const WinUi::UINT message = event.GetMessageCode();
    CWindow::HandleMessage(event);
    // A menu bar set on the window afterwards takes its strip from the client area;
    // the window grows back around the editor instead.
    if ((message == WinUi::WM_MOVE || message == WinUi::WM_SIZE) && m_dpiDepth == 0)
        FitToEditor();
}

bool CPluginEditorWindow::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    m_window.m_editorOpen = false;
    if (m_window.m_editor != nullptr)
    {
        // The handle is known once creation reaches its events target.
        m_window.m_editorOpen = m_window.m_editor->Open(m_window.GetHandle(), nullptr);
        if (m_window.m_editorOpen)
            m_window.FitToEditor();
    }
    // True even when the editor refused to open: the window stays, and IsEditorOpen tells the
    // difference.
    return true;
}

void CPluginEditorWindow::CEvents::OnDestroy(const GUI::IEvent& event)
{
    // Close also runs after a failed Open. The pointer is kept, so a window created again opens
    // the same editor.
    if (m_window.m_editor != nullptr)
        m_window.m_editor->Close();
    m_window.m_editorOpen = false;
    GUI::CWidgetEventsTarget::OnDestroy(event);
}

} // namespace Orvel::App
