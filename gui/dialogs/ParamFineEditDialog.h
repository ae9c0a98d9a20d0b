#pragma once

// A small top-level window with one edit box bound to the parameter of a parameter
// control, in which the user types an exact value. It opens with the value's text
// selected and goes away as soon as the edit is over: Enter (after the box committed
// the text), Escape, or the focus leaving the box or the window. While its window
// exists it holds one user gesture on the control (from creation to destruction), so
// the typed value is one undo step. A text the parameter cannot take changes nothing.
// The dialog object outlives its window; the opener keeps and deletes it. GUI thread
// only.

#include "gui/dialogs/FineEditDialogBase.h"
#include "gui/widgets/TextEditBox.h"

namespace Orvel::DataModel::Controls
{
class IParamControl;
}

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysParamFineEditDialog : public CFineEditDialogBase
{
public:
    // The control is not owned and must outlive the dialog. The box follows the
    // control's binding changes; it is 110 pixels wide.
    explicit CGUISysParamFineEditDialog(Controls::IParamControl& control);
    ~CGUISysParamFineEditDialog() override;

    CGUISysParamTextEditBox& GetEditBox() { return m_editBox; }

private:
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;
    bool TitleLayOutAndFocus();
    void Rebind();

    CGUISysParamTextEditBox m_editBox;
    Core::TCommand<CGUISysParamFineEditDialog> m_rebind{this, &CGUISysParamFineEditDialog::Rebind};
    Controls::IParamControl& m_control;
};

} // namespace Orvel::DataModel::GUIWidgets
