#pragma once

// The choice dialog: a label, a drop-down list of texts and "Ok" and "Cancel", run as
// a modal dialog. The first item is selected when the window opens; Ok (or Enter) gives
// the list's selection, Cancel, Escape and the close box give no choice. Items are
// added before the window is created. GUI thread only.

#include "core/base/Command.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownList.h"
#include "gui/win32/windows/Window.h"

#include <string>
#include <vector>

namespace Orvel::GUI::Dialogs
{

class CDropDownDialog : public CWindow
{
public:
    CDropDownDialog();
    ~CDropDownDialog() override;

    void SetLabel(const char* text);
    // A copy of the text; null is kept as an empty item.
    void AddItem(const char* text);
    // Runs the created window modally (its owner disabled meanwhile). True when the
    // user accepted; *selectedIndex is the chosen item then, -1 for none (an empty list,
    // or the dialog refused). Returns false and -1 at once without a window.
    bool RunModal(int* selectedIndex);
    using CWindowBase::RunModal;

    LightWidgets::CTextLightWidget& GetLabel() { return m_label; }
    Widgets::CDropDownList& GetList() { return m_list; }
    Widgets::CButton& GetOkButton() { return m_okButton; }
    Widgets::CButton& GetCancelButton() { return m_cancelButton; }

    // A closable, captioned dialog of fixed size.
    bool CreateStep(WinUi::HWND owner) override;
    IWidgetEventsTarget& GetEventsTarget() override { return m_eventsTarget; }

private:
    class CEventsTarget : public CWidgetEventsTarget
    {
    public:
        CEventsTarget(CDropDownDialog& dialog, IWidgetEventsTarget* next)
            : CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        bool OnCreate(const IWindowCreateEvent&) override { return m_dialog.LayOut(); }

    private:
        CDropDownDialog& m_dialog;
    };

    bool LayOut();
    void OnOk() { Finish(true); }
    void OnCancel() { Finish(false); }
    void Finish(bool accepted);

    CEventsTarget m_eventsTarget;
    Core::TCommand<CDropDownDialog> m_okListener{this, &CDropDownDialog::OnOk};
    Core::TCommand<CDropDownDialog> m_cancelListener{this, &CDropDownDialog::OnCancel};
    bool m_listening = false;
    LightWidgets::CTextLightWidget m_label{true, true};
    CLightWidgetAdapter m_labelHost{&m_label, false};
    Widgets::CDropDownList m_list;
    Widgets::CButton m_okButton;
    Widgets::CButton m_cancelButton;
    bool m_accepted = false;
    std::vector<std::string> m_items;
    int m_longestItemLength = 0;
    int m_selectedIndex = -1;
};

} // namespace Orvel::GUI::Dialogs
