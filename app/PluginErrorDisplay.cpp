/*
 * Shows plug-in load errors as message boxes and gathers report lines in one window that is reused
 * from report to report. The constructor and ShowReport share m_linesGiven, the count of reporter
 * lines already dealt with, so that a report adds just the lines past it.
 */
#include "app/PluginErrorDisplay.h"

#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/api/winui.h"

namespace Orvel::App
{

CPluginErrorDisplay::CPluginErrorDisplay(System::IThreadInvoker& guiInvoker) : m_invoker(guiInvoker)
{
    auto& reporter = Audio::PluginHost::ErrorReporter::GetInstance();
    // Lines reported before this display existed were shown (or logged) already.
    m_linesGiven = reporter.GetReportLines().size();
    // Installed only after the count is set; a report that met a count of zero would repeat the
    // old lines.
    reporter.SetDisplay(this);
}

CPluginErrorDisplay::~CPluginErrorDisplay()
{
    auto& reporter = Audio::PluginHost::ErrorReporter::GetInstance();
    // A display installed since then stays in place.
    if (reporter.GetDisplay() == this)
        reporter.SetDisplay(nullptr);
    m_report.DestroyNative();
}

void CPluginErrorDisplay::ShowErrorMessage(const char* title, const char* text)
{
    GUI::ShowErrorMessageBox(GUI::GetActivePopupWindow(), text, title);
}

void CPluginErrorDisplay::ShowReport(const char* title, const char* header, const std::vector<std::string>& lines)
{
    // The reporter hands every line shown so far; ours are those after the last display.
    const std::size_t first = m_linesGiven <= lines.size() ? m_linesGiven : 0;
    // With 3 lines given and 5 passed, indexes 3 and 4 are added; with only 2 passed, counting
    // starts over and both are added.
    for (std::size_t i = first; i < lines.size(); ++i)
        m_report.AddLine(lines[i].c_str());
    m_linesGiven = lines.size();
    m_report.SetTitle(title);
    m_report.SetMessage(header);
    if (m_report.GetHandle() == nullptr)
    {
        m_report.SetVisible(false);
        if (!m_report.Create(static_cast<WinUi::HWND>(nullptr)))
            return;
    }
    WinUi::HWND window = m_report.GetHandle();
    m_report.SetVisible(true);
    WinUi::SetWindowPos(window, WinUi::HWND_TOPMOST, 0, 0, 0, 0,
                        WinUi::SWP_NOMOVE | WinUi::SWP_NOSIZE | WinUi::SWP_SHOWWINDOW);
    WinUi::SetFocus(window);
}

} // namespace Orvel::App
