/*
 * Runs one plug-in scan behind a modal progress window. PluginsScanExec checks its arguments, sets
 * up the scanner and the file log and calls Run, which opens the window, starts the scanner and
 * stays in the modal loop until the scan completes or is cancelled. Messages pass through the
 * aggregate log to the file log and to the progress log; the latter just stores the newest text,
 * which a timer copies to the window. The scanner has to have ended before the logs it reports to
 * are taken apart.
 */
#include "hosting/scan/InteractivePluginsScanner.h"

#include "core/timers/TimerProvider.h"
#include "gui/dialogs/MiniProgressDialog.h"
#include "gui/support/FileMessageLog.h"
#include "hosting/vst2/VSTScanFormat.h"
#include "hosting/vst3/VST3ScanFormat.h"

#include <cstring>

namespace Orvel::Audio::PluginHost
{

namespace
{

constexpr int kScanProgressTimerMs = 10;
constexpr char kScanProgressTitle[] = "Scanning Plug-ins";

const VSTHost::CVSTScanFormat& ScanExecVST2Format()
{
    static const VSTHost::CVSTScanFormat format;
    return format;
}

const VST3Host::CVST3ScanFormat& ScanExecVST3Format()
{
    static const VST3Host::CVST3ScanFormat format;
    return format;
}

} // namespace

// The progress window's log -------------------------------------------------------------------------

void CInteractivePluginsScanner::CMiniProgressDialogMessageLog::LogMessage(int, const char* text, int detail)
{
    // Run's message about the window that did not open has detail 1, so it is dropped here and
    // reaches just the file log.
    if (detail != 0)
        return;
    m_lock.Lock();
    m_latest = text != nullptr ? text : "";
    m_lock.Unlock();
}

void CInteractivePluginsScanner::CMiniProgressDialogMessageLog::Attach()
{
    if (m_attached)
        return;
    m_dialog.GetTimerProvider().AddTimer(kScanProgressTimerMs, &m_timer);
    m_attached = true;
}

void CInteractivePluginsScanner::CMiniProgressDialogMessageLog::Detach()
{
    if (!m_attached)
        return;
    // m_timer is a member, so the provider is told not to delete it.
    m_dialog.GetTimerProvider().RemoveTimer(&m_timer, false);
    m_attached = false;
}

std::string CInteractivePluginsScanner::CMiniProgressDialogMessageLog::GetLatestText()
{
    m_lock.Lock();
    std::string text = m_latest;
    m_lock.Unlock();
    return text;
}

void CInteractivePluginsScanner::CMiniProgressDialogMessageLog::ShowLatest()
{
    // The text is copied so that the window is updated with the lock released and a logging thread
    // never waits for it.
    m_lock.Lock();
    const std::string text = m_latest;
    m_lock.Unlock();
    if (text != m_dialog.GetText())
        m_dialog.SetText(text.c_str());
}

// The scanner ----------------------------------------------------------------------------------------

CInteractivePluginsScanner::CInteractivePluginsScanner()
    : m_dialog(std::make_unique<GUI::Dialogs::CMiniProgressDialog>())
{
    m_scanner.SetFormats(&ScanExecVST2Format(), &ScanExecVST3Format());
    m_dialog->SetCancelCommand(&m_cancel, false);
    m_dialog->SetTitle(kScanProgressTitle);
    m_dialogLog = std::make_unique<CMiniProgressDialogMessageLog>(*m_dialog);
    m_log.AddLog(m_dialogLog.get());
}

CInteractivePluginsScanner::~CInteractivePluginsScanner()
{
    // The scan thread reports to m_log, so it must have ended before the logs are removed and
    // destroyed.
    m_scanner.Cancel();
    m_scanner.Wait();
    m_dialogLog->Detach();
    m_log.RemoveLog(m_dialogLog.get());
    SetFileLog("");
    m_dialog->DestroyNative();
}

void CInteractivePluginsScanner::SetFileLog(const char* path)
{
    if (m_fileLog)
    {
        // Unlisted before it is destroyed: RemoveLog takes the mutex that LogMessage holds, so no
        // message is still being written.
        m_log.RemoveLog(m_fileLog.get());
        m_fileLog.reset();
    }
    if (path == nullptr || *path == '\0')
        return;
    m_fileLog = std::make_unique<GUI::CFileMessageLog>(path);
    m_fileLog->SetFlushEachMessage(true);
    m_log.AddLog(m_fileLog.get());
}

void CInteractivePluginsScanner::CloseProgressWindow()
{
    m_dialogLog->Detach();
    m_dialog->DestroyNative();
}

void CInteractivePluginsScanner::Run()
{
    if (!m_dialog->Create(static_cast<WinUi::HWND>(nullptr)))
    {
        // Without a window the scan still runs, on this thread.
        m_log.LogMessage(1, "The scan's progress window could not be opened.", 1);
        if (m_scanner.Start(&m_log, nullptr, nullptr))
            m_scanner.Wait();
        return;
    }
    m_dialog->SetTitle(kScanProgressTitle);
    m_dialogLog->Attach();
    // A scan that did not start would never run m_completed, and the modal loop would have nothing
    // to end it but the user.
    if (!m_scanner.Start(&m_log, &m_dialog->GetThreadInvoker(), &m_completed))
    {
        CloseProgressWindow();
        return;
    }
    m_dialog->RunModal(true);
    // Cancelled from the window: the scan stops at its next check.
    m_scanner.Cancel();
    m_scanner.Wait();
    CloseProgressWindow();
}

} // namespace Orvel::Audio::PluginHost

namespace
{

// "<folder>/last-scan.log"; the separator only where the folder has none.
std::string ScanExecLogPath(const char* folder)
{
    // "out" and "out/" both give "out/last-scan.log"; an empty folder gives "last-scan.log",
    // relative to the current directory.
    std::string path = folder != nullptr ? folder : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + Orvel::Audio::PluginHost::kLastScanLogName;
}

} // namespace

extern "C" int PluginsScanExec(int argumentCount, const char** arguments)
{
    using namespace Orvel::Audio::PluginHost;
    // Three arguments are the least accepted, since arguments[2] is read below.
    if (argumentCount <= 2 || arguments == nullptr || arguments[1] == nullptr ||
        std::strcmp(arguments[1], kPluginsScanEntryName) != 0)
        return 0;
    const char* outputFolder = arguments[2] != nullptr ? arguments[2] : "";
    CInteractivePluginsScanner scanner;
    scanner.GetScanner().SetOutputFolder(outputFolder);
    if (argumentCount > 3)
        scanner.GetScanner().SetVSTPluginsPaths(arguments[3]);
    scanner.SetFileLog(ScanExecLogPath(outputFolder).c_str());
    scanner.Run();
    return 0;
}
