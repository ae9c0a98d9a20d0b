#pragma once

// A small dialog with one line of text that its owner updates while a long job runs,
// and a "Cancel" button when a cancel command is set. Cancel runs the command and
// leaves the window open (the owner decides when it closes); closing the window runs
// the command too. The line is 450 logical units wide at a text scale of 1 and as
// high as its text; the window follows the column of text and button, at least 200
// wide, centred on its owner and topmost. GUI thread only: other threads reach it
// through the window's timers or thread invoker.

#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/widgets/Button.h"
#include "gui/win32/windows/Window.h"

#include "core/base/Ownership.h"

namespace Orvel::GUI
{
class CWidgetLayoutCell;
}

namespace Orvel::GUI::Dialogs
{

class CMiniProgressDialog : public CWindow, public CWidgetEventsTarget
{
public:
    CMiniProgressDialog();
    ~CMiniProgressDialog() override;

    // Must come before the window is created for the button to appear. An owned
    // previous command is deleted unless it is the new one.
    void SetCancelCommand(Core::ICommand* command, bool owned);
    // The line of text (UTF-8).
    void SetText(const char* text);
    const char* GetText() { return m_text.GetText().GetValue(); }
    Widgets::CButton& GetCancelButton() { return m_cancelButton; }

    // A closable dialog with a system menu, updated at once.
    bool CreateStep(WinUi::HWND owner) override;
    IWidgetEventsTarget& GetEventsTarget() override { return *this; }
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnDestroy(const IEvent& event) override;

private:
    void OnCancelClicked();
    void RunCancelCommand();

    Core::TCommand<CMiniProgressDialog> m_cancelClickListener{this, &CMiniProgressDialog::OnCancelClicked};
    CWidgetLayoutCell* m_rootCell = nullptr; // owned
    LightWidgets::CTextLightWidget m_text{true, false};
    CLightWidgetAdapter m_textHost{&m_text, false};
    Widgets::CButton m_cancelButton;
    Core::TOwnership<Core::ICommand> m_cancelCommand{nullptr, true};
};

} // namespace Orvel::GUI::Dialogs
