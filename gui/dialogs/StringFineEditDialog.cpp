#include "gui/dialogs/StringFineEditDialog.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Objects::ICaptureString& string)
    : CFineEditDialogBase(m_editBox), m_editBox(&string), m_string(string)
{
    // The box keeps its natural height (the native controls' default).
    m_editBox.SetSize({110, m_editBox.GetSize().height});
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
    CloseForDeletion();
}

void CGUISysStringFineEditDialog::SetEditWidth(int width)
{
    m_editBox.SetSize({width, m_editBox.GetSize().height});
}

bool CGUISysStringFineEditDialog::OnCreate(const IWindowCreateEvent& event)
{
    m_string.Capture();
    SetCloseOnEscape(true);
    bool created = BaseCreate(event) && LayOutAndFocus(m_editBox.GetStringControl().GetInfo().GetName());
    // A window that is not made never sends the destroy that would end the gesture.
    if (!created)
        m_string.Release();
    return created;
}

void CGUISysStringFineEditDialog::OnDestroy(const IEvent& event)
{
    BaseDestroy(event);
    m_string.Release();
}

} // namespace Orvel::DataModel::GUIWidgets
