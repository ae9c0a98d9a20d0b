#include "gui/dialogs/FineEditDialogBase.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/WidgetLayoutCell.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CFineEditDialogBase::CFineEditDialogBase(Widgets::CTextEditBoxBase& box)
    : m_eventsTarget(*this, &CWindow::GetEventsTarget()), m_box(box)
{
}

CFineEditDialogBase::~CFineEditDialogBase()
{
    m_queuedCloseGate.Close();
}

void CFineEditDialogBase::CloseForDeletion()
{
    m_queuedCloseGate.Close();
    DisconnectListeners();
    DestroyNative();
}

bool CFineEditDialogBase::CreateStep(WinUi::HWND owner)
{
    // A captionless tool pop-up: on a desktop the box opens over the control as a
    // pop-up does, undecorated and outside the window manager's placement, and goes
    // when the focus leaves it.
    return CreateNative(owner, kWindowClosable | kWindowToolWindow);
}

bool CFineEditDialogBase::LayOutAndFocus(const char* title)
{
    DisconnectListeners();
    if (title != nullptr)
        SetTitle(title);
    IWidget* content = GetOrMakeWindowContent(*this);
    if (content == nullptr)
        return false;
    {
        CWidgetLayoutCell root(content, 0, 0, 2, Layout::ELayoutType::Horizontal);
        root.SetAutoWidth(true);
        root.SetAutoHeight(true);
        if (!m_box.Create(*content))
            return false;
        m_box.SelectAll();
        CWidgetLayoutCell boxCell(&m_box, 0, 0, 0, Layout::ELayoutType::Vertical);
        root.AddChild(&boxCell, Layout::CLayoutOptions(), 0);
        root.UpdateLayout();
        root.RemoveAllChildren();
    }
    m_box.SetFocus(true);
    m_box.GetFocusChangedEvent().Connect(&m_closeNow);
    m_box.GetEnterEvent().Connect(&m_closeNow);
    GetFocusChangedEvent().Connect(&m_closeLater);
    return true;
}

void CFineEditDialogBase::DisconnectListeners()
{
    m_box.GetFocusChangedEvent().Disconnect(&m_closeNow);
    m_box.GetEnterEvent().Disconnect(&m_closeNow);
    GetFocusChangedEvent().Disconnect(&m_closeLater);
}

void CFineEditDialogBase::CloseNow()
{
    DestroyNative();
}

void CFineEditDialogBase::CloseLater()
{
    if (HasFocus())
        return;
    // The post goes through the gate: the opener may delete this dialog before the queue
    // runs the close.
    m_queuedCloseGate.Post(GetThreadInvoker(), m_closeNow);
}

} // namespace Orvel::DataModel::GUIWidgets
