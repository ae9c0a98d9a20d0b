#include "gui/dialogs/StringFineEditDialog.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/WidgetLayoutCell.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Objects::ICaptureString& string)
    : m_eventsTarget(*this, &CWindow::GetEventsTarget()), m_editBox(&string), m_string(string)
{
    // The box keeps its natural height (the native controls' default).
    m_editBox.SetSize({110, m_editBox.GetSize().height});
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
    m_queuedCloseGate.Close();
    DisconnectListeners();
    // The window goes first, while the box and the events target still exist.
    DestroyNative();
}

void CGUISysStringFineEditDialog::SetEditWidth(int width)
{
    m_editBox.SetSize({width, m_editBox.GetSize().height});
}

bool CGUISysStringFineEditDialog::CreateStep(WinUi::HWND owner)
{
    return CreateToolWindow(owner);
}

bool CGUISysStringFineEditDialog::OnCreate(const IWindowCreateEvent& event)
{
    m_string.Capture();
    SetCloseOnEscape(true);
    bool created = m_eventsTarget.BaseCreate(event) && LayOutAndFocus();
    // A window that is not made never sends the destroy that would end the gesture.
    if (!created)
        m_string.Release();
    return created;
}

bool CGUISysStringFineEditDialog::LayOutAndFocus()
{
    DisconnectListeners();
    SetTitle(m_editBox.GetStringControl().GetInfo().GetName());
    IWidget* content = GetOrMakeWindowContent(*this);
    if (content == nullptr)
        return false;
    {
        CWidgetLayoutCell root(content, 0, 0, 2, Layout::ELayoutType::Horizontal);
        root.SetAutoWidth(true);
        root.SetAutoHeight(true);
        if (!m_editBox.Create(*content))
            return false;
        m_editBox.SelectAll();
        CWidgetLayoutCell boxCell(&m_editBox, 0, 0, 0, Layout::ELayoutType::Vertical);
        root.AddChild(&boxCell, Layout::CLayoutOptions(), 0);
        root.UpdateLayout();
        root.RemoveAllChildren();
    }
    m_editBox.SetFocus(true);
    m_editBox.GetFocusChangedEvent().Connect(&m_closeNow);
    m_editBox.GetEnterEvent().Connect(&m_closeNow);
    GetFocusChangedEvent().Connect(&m_closeLater);
    return true;
}

void CGUISysStringFineEditDialog::OnDestroy(const IEvent& event)
{
    m_eventsTarget.BaseDestroy(event);
    m_string.Release();
}

void CGUISysStringFineEditDialog::DisconnectListeners()
{
    m_editBox.GetFocusChangedEvent().Disconnect(&m_closeNow);
    m_editBox.GetEnterEvent().Disconnect(&m_closeNow);
    GetFocusChangedEvent().Disconnect(&m_closeLater);
}

void CGUISysStringFineEditDialog::CloseNow()
{
    DestroyNative();
}

void CGUISysStringFineEditDialog::CloseLater()
{
    if (HasFocus())
        return;
    // The post goes through the gate: the opener may delete this dialog before the queue
    // runs the close.
    m_queuedCloseGate.Post(GetThreadInvoker(), m_closeNow);
}

} // namespace Orvel::DataModel::GUIWidgets
