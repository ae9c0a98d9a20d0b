#pragma once

// A small top-level window with one edit box bound to the parameter of a parameter
// control, in which the user types an exact value. It opens with the value's text
// selected and goes away as soon as the edit is over: Enter (after the box committed
// the text), Escape, or the focus leaving the box or the window. While its window
// exists it holds one user gesture on the control (from creation to destruction), so
// the typed value is one undo step. A text the parameter cannot take changes nothing.
// The dialog object outlives its window; the opener keeps and deletes it. GUI thread
// only.

#include "datamodel/capture/PostedCommandGate.h"
#include "gui/core/WidgetEventsTarget.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/win32/Window.h"

namespace Orvel::DataModel::Controls
{
class IParamControl;
}

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysParamFineEditDialog : public GUI::CWindow
{
public:
    // The control is not owned and must outlive the dialog. The box follows the
    // control's binding changes; it is 110 pixels wide.
    explicit CGUISysParamFineEditDialog(Controls::IParamControl& control);
    ~CGUISysParamFineEditDialog() override;

    CGUISysParamTextEditBox& GetEditBox() { return m_editBox; }

    // A closable tool window owned by `owner`: not resizable, no minimise or maximise box.
    bool CreateStep(WinUi::HWND owner) override;
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_eventsTarget; }

private:
    class CEventsTarget : public GUI::CWidgetEventsTarget
    {
    public:
        CEventsTarget(CGUISysParamFineEditDialog& dialog, GUI::IWidgetEventsTarget* next)
            : CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override { return m_dialog.OnCreate(event); }
        void OnDestroy(const GUI::IEvent& event) override { m_dialog.OnDestroy(event); }
        bool BaseCreate(const GUI::IWindowCreateEvent& event) { return CWidgetEventsTarget::OnCreate(event); }
        void BaseDestroy(const GUI::IEvent& event) { CWidgetEventsTarget::OnDestroy(event); }

    private:
        CGUISysParamFineEditDialog& m_dialog;
    };

    bool OnCreate(const GUI::IWindowCreateEvent& event);
    bool LayOutAndFocus();
    void OnDestroy(const GUI::IEvent& event);
    void DisconnectListeners();
    void Rebind();
    void CloseNow();
    void CloseLater();

    CEventsTarget m_eventsTarget;
    CGUISysParamTextEditBox m_editBox;
    Core::TCommand<CGUISysParamFineEditDialog> m_closeLater{this, &CGUISysParamFineEditDialog::CloseLater};
    Core::TCommand<CGUISysParamFineEditDialog> m_closeNow{this, &CGUISysParamFineEditDialog::CloseNow};
    Core::TCommand<CGUISysParamFineEditDialog> m_rebind{this, &CGUISysParamFineEditDialog::Rebind};
    // Closed first in the destructor: a queued close must never reach a deleted dialog.
    CPostedCommandGate m_queuedCloseGate;
    Controls::IParamControl& m_control;
};

} // namespace Orvel::DataModel::GUIWidgets
