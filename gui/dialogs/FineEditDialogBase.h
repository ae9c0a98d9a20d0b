#pragma once

// The window that the fine-edit dialogs share: a small closable tool window whose only
// content is one edit box, laid out to the box, with its text selected and the focus
// in it. It goes away as soon as the edit is over: Enter, Escape, or the focus leaving
// the box (at once) or the window (queued, so that a focus moving into the box does not
// close it). The queued close goes through a gate that the dialog closes before it is
// deleted, so the opener may delete the dialog while the close still waits. The derived
// dialog owns the box and holds its user gesture from creation to destruction. GUI
// thread only.

#include "datamodel/capture/base/PostedCommandGate.h"
#include "gui/core/WidgetEventsTarget.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/win32/Window.h"

namespace Orvel::DataModel::GUIWidgets
{

class CFineEditDialogBase : public GUI::CWindow
{
public:
    // A closable tool window owned by `owner`: not resizable, no minimise or maximise box.
    bool CreateStep(WinUi::HWND owner) override;
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_eventsTarget; }

protected:
    // The box belongs to the derived dialog and is only kept here; it is 110 pixels wide.
    explicit CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& box);
    ~CFineEditDialogBase() override;

    // The derived destructor calls this first, while its box and the events target still
    // exist: no queued close may run any more, and the window goes.
    void CloseForDeletion();

    // The native window is made or goes; the derived dialog begins or ends its gesture
    // and calls the base steps.
    virtual bool OnCreate(const GUI::IWindowCreateEvent& event) = 0;
    virtual void OnDestroy(const GUI::IEvent& event) = 0;
    bool BaseCreate(const GUI::IWindowCreateEvent& event) { return m_eventsTarget.BaseCreate(event); }
    void BaseDestroy(const GUI::IEvent& event) { m_eventsTarget.BaseDestroy(event); }

    // Titles the window (unless the title is null), makes the box its only content, selects the text, gives the box
    // the focus and arms the closes; false when the box cannot be made.
    bool LayOutAndFocus(const char* title);

private:
    class CEventsTarget : public GUI::CWidgetEventsTarget
    {
    public:
        CEventsTarget(CFineEditDialogBase& dialog, GUI::IWidgetEventsTarget* next)
            : CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override { return m_dialog.OnCreate(event); }
        void OnDestroy(const GUI::IEvent& event) override { m_dialog.OnDestroy(event); }
        bool BaseCreate(const GUI::IWindowCreateEvent& event) { return CWidgetEventsTarget::OnCreate(event); }
        void BaseDestroy(const GUI::IEvent& event) { CWidgetEventsTarget::OnDestroy(event); }

    private:
        CFineEditDialogBase& m_dialog;
    };

    void DisconnectListeners();
    void CloseNow();
    void CloseLater();

    CEventsTarget m_eventsTarget;
    GUI::Widgets::CTextEditBoxBase& m_box;
    Core::TCommand<CFineEditDialogBase> m_closeLater{this, &CFineEditDialogBase::CloseLater};
    Core::TCommand<CFineEditDialogBase> m_closeNow{this, &CFineEditDialogBase::CloseNow};
    // Closed first: a queued close must never reach a deleted dialog.
    CPostedCommandGate m_queuedCloseGate;
};

} // namespace Orvel::DataModel::GUIWidgets
