#include "gui/dialogs/ParamFineEditDialog.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/WidgetLayoutCell.h"

#include "datamodel/controls/ControlInterfaces.h"
#include "datamodel/persistence/MetadataItems.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& control)
    : m_eventsTarget(*this, &CWindow::GetEventsTarget()), m_editBox(nullptr, &GetThreadInvoker()),
      m_control(control)
{
    m_control.GetSecondaryChangedEvent().AddListener(&m_rebind);
    // The box keeps its natural height (the native controls' default).
    m_editBox.SetSize({110, m_editBox.GetSize().height});
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    m_queuedCloseGate.Close();
    m_control.GetSecondaryChangedEvent().Disconnect(&m_rebind);
    DisconnectListeners();
    // The window goes first, while the box and the events target still exist.
    DestroyNative();
}

bool CGUISysParamFineEditDialog::CreateStep(WinUi::HWND owner)
{
    return CreateToolWindow(owner);
}

bool CGUISysParamFineEditDialog::OnCreate(const IWindowCreateEvent& event)
{
    Rebind();
    SetCloseOnEscape(true);
    bool created = m_eventsTarget.BaseCreate(event) && LayOutAndFocus();
    // The gesture spans the window's life. A window that is not made never sends the
    // destroy that would end it, so a failed creation leaves no gesture open.
    m_control.Capture();
    if (!created)
    {
        m_editBox.GetParamTextControl().Disconnect();
        m_control.Release();
    }
    return created;
}

bool CGUISysParamFineEditDialog::LayOutAndFocus()
{
    DisconnectListeners();
    if (const Objects::IConstParamInfo* info = m_control.GetParamInfo())
    {
        CDisplayNameLookup name;
        InitDisplayNameLookup(name, info);
        SetTitle(GetDisplayNameOrName(name));
        DeleteHeldObject(name);
    }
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

void CGUISysParamFineEditDialog::OnDestroy(const IEvent& event)
{
    m_eventsTarget.BaseDestroy(event);
    m_editBox.GetParamTextControl().Disconnect();
    m_control.Release();
}

void CGUISysParamFineEditDialog::DisconnectListeners()
{
    m_editBox.GetFocusChangedEvent().Disconnect(&m_closeNow);
    m_editBox.GetEnterEvent().Disconnect(&m_closeNow);
    GetFocusChangedEvent().Disconnect(&m_closeLater);
}

void CGUISysParamFineEditDialog::Rebind()
{
    if (Objects::ICaptureParam* param = m_control.GetControlledParam())
        m_editBox.GetParamTextControl().Connect(*param);
    else
        m_editBox.GetParamTextControl().Disconnect();
}

void CGUISysParamFineEditDialog::CloseNow()
{
    DestroyNative();
}

void CGUISysParamFineEditDialog::CloseLater()
{
    if (HasFocus())
        return;
    // The post goes through the gate: the opener may delete this dialog before the queue
    // runs the close.
    m_queuedCloseGate.Post(GetThreadInvoker(), m_closeNow);
}

} // namespace Orvel::DataModel::GUIWidgets
