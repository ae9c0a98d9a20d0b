#pragma once

// Where the plug-in load errors and the missing plug-ins report of the hosted
// plug-ins are shown in the standalone program: an error message box over the
// active window, and one report window for the whole process, shown on the
// GUI thread. Installed on the process's reporter for the life of the object.

#include "gui/dialogs/ErrorReportDialog.h"
#include "pluginhost/PluginLoadErrors.h"

#include <cstddef>

namespace Orvel::App
{

class CPluginErrorDisplay : public Audio::PluginHost::IPluginErrorDisplay
{
public:
    // `guiInvoker` runs commands on the GUI thread and outlives the display.
    // Installs the display on ErrorReporter::GetInstance.
    explicit CPluginErrorDisplay(System::IThreadInvoker& guiInvoker);
    // Uninstalls it and closes the report window. GUI thread.
    ~CPluginErrorDisplay() override;
    CPluginErrorDisplay(const CPluginErrorDisplay&) = delete;
    CPluginErrorDisplay& operator=(const CPluginErrorDisplay&) = delete;

    System::IThreadInvoker& GetInvoker() override { return m_invoker; }
    // A modal error box (OK, kept above other windows) owned by the active
    // window's last pop-up; on the calling thread.
    void ShowErrorMessage(const char* title, const char* text) override;
    // GUI thread (the reporter runs it through GetInvoker): the report window,
    // made on first use without a parent, takes the lines not shown yet, then
    // is shown above all other windows with the keyboard focus. Lines of earlier
    // displays stay until the window is closed, which empties it.
    void ShowReport(const char* title, const char* header, const std::vector<std::string>& lines) override;

    GUI::Dialogs::CErrorReportDialog& GetReportWindow() { return m_report; }

private:
    System::IThreadInvoker& m_invoker;
    GUI::Dialogs::CErrorReportDialog m_report;
    std::size_t m_linesGiven = 0;
};

} // namespace Orvel::App
