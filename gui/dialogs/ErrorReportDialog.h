#pragma once

// The error report window: a message line above a scrollable list of report lines, with
// "Copy" (the lines on the clipboard, each ended by a line feed) and "Close". It is
// resizable: the message stays at the top, the buttons at the bottom right, and the
// report takes the rest. Closing (Close, Escape or the close box) destroys the window
// and empties the report, so the same object can be filled and created again. The
// object outlives its window; its owner deletes it. GUI thread only.

#include "core/base/Command.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/dialogs/LogTextDrawer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/widgets/ScrollablePane.h"
#include "gui/win32/windows/Window.h"

#include <memory>

namespace Orvel::GUI
{
class CWidgetLayoutCell;
}

namespace Orvel::GUI::Dialogs
{

class CErrorReportDialog : public CWindow
{
public:
    // 500 x 300 at a text scale of 1 (the height grows by half as much as the width).
    CErrorReportDialog();
    ~CErrorReportDialog() override;

    void SetMessage(const char* text);
    // A null text is ignored.
    void AddLine(const char* text);
    CLogTextDrawer& GetReportDrawer() { return m_drawer; }
    LightWidgets::CTextLightWidget& GetMessageLabel() { return m_label; }
    CLightWidgetAdapter& GetLabelHost() { return m_labelHost; }
    CLightWidgetAdapter& GetReportHost() { return m_reportHost; }
    Widgets::CScrollablePane& GetReportPane() { return m_pane; }
    Widgets::CButton& GetCopyButton() { return m_copyButton; }
    Widgets::CButton& GetCloseButton() { return m_closeButton; }

    // A closable, resizable dialog with a system menu, painted at once.
    bool CreateStep(WinUi::HWND owner) override;
    IWidgetEventsTarget& GetEventsTarget() override { return m_eventsTarget; }

private:
    class CEventsTarget : public CWidgetEventsTarget
    {
    public:
        CEventsTarget(CErrorReportDialog& dialog, IWidgetEventsTarget* next)
            : CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        bool OnCreate(const IWindowCreateEvent& event) override;
        void OnDestroy(const IEvent& event) override;

    private:
        CErrorReportDialog& m_dialog;
    };

    bool LayOut();
    void OnClose() { DestroyNative(); }
    void OnCopy();

    CEventsTarget m_eventsTarget;
    Core::TCommand<CErrorReportDialog> m_closeListener{this, &CErrorReportDialog::OnClose};
    Core::TCommand<CErrorReportDialog> m_copyListener{this, &CErrorReportDialog::OnCopy};
    std::unique_ptr<CWidgetLayoutCell> m_root;
    LightWidgets::CTextLightWidget m_label{true, true};
    CLogTextDrawer m_drawer;
    LightWidgets::CGraphicsLightWidget m_reportView{&m_drawer, false};
    CLightWidgetAdapter m_reportHost{&m_reportView, false};
    CLightWidgetAdapter m_labelHost{&m_label, false};
    Widgets::CScrollablePane m_pane;
    Widgets::CButton m_closeButton;
    Widgets::CButton m_copyButton;
};

} // namespace Orvel::GUI::Dialogs
