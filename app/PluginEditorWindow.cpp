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
    // The editor's keys are the editor's: Escape must not close the program's main
    // window, so the application switches this off again; a hosted editor keeps it.
    SetCloseOnEscape(true);
}

CPluginEditorWindow::~CPluginEditorWindow()
{
    DetachEditor();
    DestroyNative();
}

void CPluginEditorWindow::DetachEditor()
{
    if (m_editor == nullptr)
        return;
    m_editor->GetSizeChangedEvent().Disconnect(&m_sizeListener);
    if (IsCreated())
        DestroyNative(); // the window's destruction closes the editor
    else
        m_editor->Close();
    m_editor = nullptr;
}

bool CPluginEditorWindow::SetEditor(Audio::Plugin::IPluginGUI* editor,
                                    const DataModel::Objects::IConstProductInfo* product, WinUi::HWND parent)
{
    DetachEditor();
    m_editor = editor;
    if (editor == nullptr)
        return false;
    const bool visible = IsVisible();
    SetVisible(false);
    editor->GetSizeChangedEvent().AddListener(&m_sizeListener);
    SetTitle("Loading...");
    m_parent = parent;
    const bool created = Create(parent);
    const char* name = product != nullptr ? product->GetName() : nullptr;
    m_name = name != nullptr ? name : "Plug-In";
    UpdateTitle();
    SetVisible(visible);
    return created;
}

void CPluginEditorWindow::SetTitleParts(const char* prefix, const char* suffix)
{
    const std::string newPrefix = prefix != nullptr ? prefix : "";
    const std::string newSuffix = suffix != nullptr ? suffix : "";
    if (newPrefix == m_prefix && newSuffix == m_suffix)
        return;
    m_prefix = newPrefix;
    m_suffix = newSuffix;
    UpdateTitle();
}

void CPluginEditorWindow::UpdateTitle()
{
    SetTitle((m_prefix + m_name + m_suffix).c_str());
}

void CPluginEditorWindow::FitToEditor()
{
    if (!IsCreated() || m_editor == nullptr)
        return;
    const Core::C2DSize wanted = m_editor->GetWindowSize();
    if (wanted.width <= 0 || wanted.height <= 0)
        return;
    const Core::C2DSize client = GUI::GetLogicalClientSize(GetHandle());
    if (client == wanted || m_fitting)
        return;
    // The frame and the menu bar are added around the editor's size: a menu bar that
    // comes or goes grows or shrinks the window, never the editor's area.
    m_fitting = true;
    GUI::SetLogicalWindowClientSize(GetHandle(), wanted);
    m_fitting = false;
}

bool CPluginEditorWindow::CreateStep(WinUi::HWND owner)
{
    return CreateWithFlags(owner, kFrameFlags);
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
    return true;
}

void CPluginEditorWindow::CEvents::OnDestroy(const GUI::IEvent& event)
{
    if (m_window.m_editor != nullptr)
        m_window.m_editor->Close();
    m_window.m_editorOpen = false;
    GUI::CWidgetEventsTarget::OnDestroy(event);
}

} // namespace Orvel::App
