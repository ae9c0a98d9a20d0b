#pragma once

// The plug-in scan as it runs in a child process of the program: a small
// progress window titled "Scanning Plug-ins" shows the latest message while
// the scanner of hosting/common works on its own thread, and every message
// goes to "last-scan.log" in the output folder. A module that crashes the
// process takes only the child down; the parent starts the child again and
// the scanner's lists let it resume after that module.
//
// The child runs without a display: its windows live on the windowing
// layer's in-memory backend, where the modal loop, the timers and the
// invoker work as they do on screen.

#include "hosting/common/PluginScanner.h"
#include "hosting/scan/AggregateMessageLog.h"

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"

#include <memory>
#include <string>

namespace Orvel::GUI
{
class CFileMessageLog;
}
namespace Orvel::GUI::Dialogs
{
class CMiniProgressDialog;
}

namespace Orvel::Audio::PluginHost
{

// The name of the program's entry that runs a scan, and the file of its log.
inline constexpr char kPluginsScanEntryName[] = "PluginsScanExec";
inline constexpr char kLastScanLogName[] = "last-scan.log";

class CInteractivePluginsScanner
{
public:
    // Shows the latest message of detail 0 in the progress window; any thread
    // may log, the window is updated by a 10 ms timer on its own thread.
    class CMiniProgressDialogMessageLog : public virtual Core::IMessageLog
    {
    public:
        explicit CMiniProgressDialogMessageLog(GUI::Dialogs::CMiniProgressDialog& dialog) : m_dialog(dialog) {}
        void LogMessage(int level, const char* text, int detail) override;
        // Starts and stops the window's timer (the window must exist).
        void Attach();
        void Detach();
        std::string GetLatestText();

    private:
        void ShowLatest();

        GUI::Dialogs::CMiniProgressDialog& m_dialog;
        System::CCriticalSection m_lock;
        std::string m_latest;
        bool m_attached = false;
        Core::TCommand<CMiniProgressDialogMessageLog> m_timer{this, &CMiniProgressDialogMessageLog::ShowLatest};
    };

    CInteractivePluginsScanner();
    ~CInteractivePluginsScanner();
    CInteractivePluginsScanner(const CInteractivePluginsScanner&) = delete;
    CInteractivePluginsScanner& operator=(const CInteractivePluginsScanner&) = delete;

    Hosting::CPluginsScanner& GetScanner() { return m_scanner; }
    // The log the scan reports to: the progress window and the file log.
    Core::IMessageLog& GetLog() { return m_log; }
    CMiniProgressDialogMessageLog& GetProgressLog() { return *m_dialogLog; }
    // Replaces the file log; "" for none. The file is made, replacing an older
    // one, when the first message arrives, and is flushed after every message.
    void SetFileLog(const char* path);
    // Shows the window, scans, and returns when the scan has ended (the window
    // closes then) or was cancelled from the window.
    void Run();

private:
    void CloseProgressWindow();

    Hosting::CPluginsScanner m_scanner{""};
    std::unique_ptr<GUI::Dialogs::CMiniProgressDialog> m_dialog;
    CoreUtilities::CAggregateMessageLog m_log;
    std::unique_ptr<CMiniProgressDialogMessageLog> m_dialogLog;
    std::unique_ptr<GUI::CFileMessageLog> m_fileLog;
    Core::TCommand<Hosting::CPluginsScanner> m_cancel{&m_scanner, &Hosting::CPluginsScanner::Cancel};
    Core::TCommand<CInteractivePluginsScanner> m_completed{this, &CInteractivePluginsScanner::CloseProgressWindow};
};

} // namespace Orvel::Audio::PluginHost

// The program's entry of a scan (an entry of its fixed table, run by the
// switch "--Quillet"): arguments[1] must be "PluginsScanExec", arguments[2] is
// the output folder, arguments[3] (optional) the ';'-separated VST 2 folders;
// arguments[0] is ignored. Anything else does nothing. Always answers 0, so
// only a crash or a signal gives the parent another exit code.
extern "C" int PluginsScanExec(int argumentCount, const char** arguments);
