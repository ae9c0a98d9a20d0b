#pragma once

// A small top-level window with one edit box bound to a string object, for editing a
// text in place. It sizes itself to the box, selects the whole text, and goes away as
// soon as the edit is over: Enter, Escape, or the focus leaving the box or the window.
// While its window exists it holds one user gesture on the string (from creation to
// destruction), so everything typed in between is one edit. The dialog object
// outlives its window; the opener keeps and deletes it, also while a close that the
// window's focus loss queued is still waiting (the queued close then does nothing).
// GUI thread only.

#include "datamodel/capture/PostedCommandGate.h"
#include "gui/core/WidgetEventsTarget.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/win32/Window.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysStringFineEditDialog : public GUI::CWindow
{
public:
    // The string is not owned and must outlive the dialog's window. The edit box is
    // 110 pixels wide.
    explicit CGUISysStringFineEditDialog(Objects::ICaptureString& string);
    ~CGUISysStringFineEditDialog() override;

    // The box keeps its height.
    void SetEditWidth(int width);
    CGUISysStringEditBox& GetEditBox() { return m_editBox; }

    // A closable tool window owned by `owner`.
    bool CreateStep(WinUi::HWND owner) override;
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_eventsTarget; }

private:
    class CEventsTarget : public GUI::CWidgetEventsTarget
    {
    public:
        CEventsTarget(CGUISysStringFineEditDialog& dialog, GUI::IWidgetEventsTarget* next)
            : CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override { return m_dialog.OnCreate(event); }
        void OnDestroy(const GUI::IEvent& event) override { m_dialog.OnDestroy(event); }
        bool BaseCreate(const GUI::IWindowCreateEvent& event) { return CWidgetEventsTarget::OnCreate(event); }
        void BaseDestroy(const GUI::IEvent& event) { CWidgetEventsTarget::OnDestroy(event); }

    private:
        CGUISysStringFineEditDialog& m_dialog;
    };

    bool OnCreate(const GUI::IWindowCreateEvent& event);
    bool LayOutAndFocus();
    void OnDestroy(const GUI::IEvent& event);
    void DisconnectListeners();
    void CloseNow();
    void CloseLater();

    CEventsTarget m_eventsTarget;
    CGUISysStringEditBox m_editBox;
    Core::TCommand<CGUISysStringFineEditDialog> m_closeLater{this, &CGUISysStringFineEditDialog::CloseLater};
    Core::TCommand<CGUISysStringFineEditDialog> m_closeNow{this, &CGUISysStringFineEditDialog::CloseNow};
    // Closed first in the destructor: a queued close must never reach a deleted dialog.
    CPostedCommandGate m_queuedCloseGate;
    Objects::ICaptureString& m_string;
};

} // namespace Orvel::DataModel::GUIWidgets
