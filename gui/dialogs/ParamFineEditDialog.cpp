#include "gui/dialogs/ParamFineEditDialog.h"

#include "datamodel/controls/ControlInterfaces.h"
#include "datamodel/persistence/MetadataItems.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& control)
    : CFineEditDialogBase(m_editBox), m_editBox(nullptr, &GetThreadInvoker()), m_control(control)
{
    m_control.GetSecondaryChangedEvent().AddListener(&m_rebind);
    // The box keeps its natural height (the native controls' default).
    m_editBox.SetSize({110, m_editBox.GetSize().height});
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    m_control.GetSecondaryChangedEvent().Disconnect(&m_rebind);
    CloseForDeletion();
}

bool CGUISysParamFineEditDialog::OnCreate(const IWindowCreateEvent& event)
{
    Rebind();
    SetCloseOnEscape(true);
    bool created = BaseCreate(event) && TitleLayOutAndFocus();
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

bool CGUISysParamFineEditDialog::TitleLayOutAndFocus()
{
    const Objects::IConstParamInfo* info = m_control.GetParamInfo();
    if (info == nullptr)
        return LayOutAndFocus(nullptr);
    CDisplayNameLookup name;
    InitDisplayNameLookup(name, info);
    const bool laidOut = LayOutAndFocus(GetDisplayNameOrName(name));
    DeleteHeldObject(name);
    return laidOut;
}

void CGUISysParamFineEditDialog::OnDestroy(const IEvent& event)
{
    BaseDestroy(event);
    m_editBox.GetParamTextControl().Disconnect();
    m_control.Release();
}

void CGUISysParamFineEditDialog::Rebind()
{
    if (Objects::ICaptureParam* param = m_control.GetControlledParam())
        m_editBox.GetParamTextControl().Connect(*param);
    else
        m_editBox.GetParamTextControl().Disconnect();
}

} // namespace Orvel::DataModel::GUIWidgets
