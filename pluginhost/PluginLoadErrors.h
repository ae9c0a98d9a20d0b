#pragma once

// Telling the user that a plug-in could not be loaded: the message for a
// module or plug-in that fails to load, and the report of the plug-ins that
// were missing while a state or preset was read, collected process-wide and
// shown together, sorted and without repeats.
//
// Showing is left to a display that the GUI installs (a message box and the
// report window, each on the thread of the display's invoker); without one the
// texts are only collected and logged.

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"

#include <string>
#include <vector>

namespace Orvel::System
{
class IThreadInvoker;
} // namespace Orvel::System

namespace Orvel::Core
{
class IMessageLog;
} // namespace Orvel::Core

namespace Orvel::Audio::PluginHost
{

// Where load errors and the missing plug-ins report are shown.
class IPluginErrorDisplay
{
public:
    // The thread the report is shown on.
    virtual System::IThreadInvoker& GetInvoker() = 0;
    // A modal error message box kept above other windows (calling thread).
    virtual void ShowErrorMessage(const char* title, const char* text) = 0;
    // Shows the report window (top-most, focused) with its whole text.
    virtual void ShowReport(const char* title, const char* header, const std::vector<std::string>& lines) = 0;
    virtual ~IPluginErrorDisplay() = default;
};

// The message shown for a plug-in that does not load.
std::string FormatPluginLoadError(const char* name, const char* formatName);
inline constexpr char kPluginLoadErrorTitle[] = "Error Loading the Plug-In";
// Shows the message through the installed display, if any.
void ShowPluginLoadError(const char* name, const char* formatName);

// The report's entry for a plug-in: "name (file.ext)", the file alone without a
// name, the name alone without a path.
std::string FormatMissingPluginEntry(const char* name, const char* path);
// Adds the plug-in to the missing plug-ins report; any thread.
void ReportMissingPlugin(const char* name, const char* path);

class ErrorReporter : public virtual Core::ICommand
{
public:
    // The process-wide reporter, made on first use.
    static ErrorReporter& GetInstance();

    // The display (not owned; null: none) and a log for every entry (null: none).
    void SetDisplay(IPluginErrorDisplay* display);
    IPluginErrorDisplay* GetDisplay();
    void SetMessageLog(Core::IMessageLog* log);
    // Writes to that log (level: 0 error, 1 warning, 2 information); nothing without one.
    void LogMessage(int level, const char* text);

    // Collects the text and posts a display of the collected entries; only the
    // last display of a burst shows them, so one burst gives one report.
    void AddEntry(const char* text);
    // The display command.
    void Execute() override;

    const std::string& GetTitle() const { return m_title; }
    const char* GetHeader() const { return "Some plug-ins are missing and could not be loaded:"; }
    // Every line shown so far, in the order shown.
    std::vector<std::string> GetReportLines();

    ErrorReporter();
    ErrorReporter(const ErrorReporter&) = delete;
    ErrorReporter& operator=(const ErrorReporter&) = delete;

private:
    System::CCriticalSection m_lock;
    IPluginErrorDisplay* m_display = nullptr;
    Core::IMessageLog* m_log = nullptr;
    std::string m_title;
    int m_pending = 0;
    std::vector<std::string> m_entries;
    std::vector<std::string> m_lines;
};

} // namespace Orvel::Audio::PluginHost
