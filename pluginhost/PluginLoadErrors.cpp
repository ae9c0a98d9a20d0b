/*
 * Builds the texts for plug-ins that fail to load and gathers the names of missing ones into one
 * growing report. A load error goes straight to the installed display on the calling thread. A
 * missing plug-in passes from ReportMissingPlugin to AddEntry, which stores it and posts the
 * reporter itself as a command; Execute then moves the stored entries into the report lines. One
 * lock guards the display, the log, the entries and the counter that ties each AddEntry to one
 * Execute.
 */
#include "pluginhost/PluginLoadErrors.h"

#include "core/objects/MessageLog.h"
#include "core/files/Paths.h"
#include "core/files/ProgramPaths.h"
#include "core/threads/ThreadInvoker.h"

#include <algorithm>
#include <memory>

namespace Orvel::Audio::PluginHost
{

namespace
{

std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

std::string FormatPluginLoadError(const char* name, const char* formatName)
{
    return "Could not load \"" + Text(name) + "\"\n\nPlease check that this is a compatible 64-bit Intel " +
           Text(formatName) + " plug-in.";
}

void ShowPluginLoadError(const char* name, const char* formatName)
{
    ErrorReporter& reporter = ErrorReporter::GetInstance();
    const std::string text = FormatPluginLoadError(name, formatName);
    // GetDisplay has released the reporter's lock by now, so an open modal box does not hold up
    // threads that report entries.
    if (IPluginErrorDisplay* display = reporter.GetDisplay())
        display->ShowErrorMessage(kPluginLoadErrorTitle, text.c_str());
}

std::string FormatMissingPluginEntry(const char* name, const char* path)
{
    std::string file;
    if (path != nullptr && *path != 0)
    {
        // The returned array belongs to the caller and is freed here after the copy.
        const std::unique_ptr<char[]> owned(Core::GetPathFileName(path));
        file = owned.get();
    }
    const std::string plugin = Text(name);
    // With neither name nor path the entry is an empty string.
    if (plugin.empty())
        return file;
    if (file.empty())
        return plugin;
    return plugin + " (" + file + ")";
}

void ReportMissingPlugin(const char* name, const char* path)
{
    ErrorReporter::GetInstance().AddEntry(FormatMissingPluginEntry(name, path).c_str());
}

ErrorReporter& ErrorReporter::GetInstance()
{
    // Never destroyed: a report may still come in during static teardown.
    static auto* reporter = new ErrorReporter;
    return *reporter;
}

ErrorReporter::ErrorReporter()
{
    char* title = nullptr;
    System::GetProgramTitle(&title);
    const std::unique_ptr<char[]> owned(title);
    m_title = Text(title) + " Missing Plug-Ins Report";
}

void ErrorReporter::SetDisplay(IPluginErrorDisplay* display)
{
    Core::CLockGuard guard(m_lock);
    m_display = display;
}

IPluginErrorDisplay* ErrorReporter::GetDisplay()
{
    Core::CLockGuard guard(m_lock);
    return m_display;
}

void ErrorReporter::SetMessageLog(Core::IMessageLog* log)
{
    Core::CLockGuard guard(m_lock);
    m_log = log;
}

void ErrorReporter::LogMessage(int level, const char* text)
{
    Core::CLockGuard guard(m_lock);
    if (m_log != nullptr)
        m_log->LogMessage(level, text, 0);
}

void ErrorReporter::AddEntry(const char* text)
{
    System::IThreadInvoker* invoker = nullptr;
    {
        Core::CLockGuard guard(m_lock);
        // Each count is matched by one Execute, posted or called directly below; one left over
        // would keep every later report from showing.
        ++m_pending;
        m_entries.push_back(Text(text));
        if (m_log != nullptr)
            m_log->LogMessage(1, ("Missing plug-in: " + m_entries.back()).c_str(), 0);
        if (m_display != nullptr)
            invoker = &m_display->GetInvoker();
    }
    // Without a display (or when the post fails) the entries are gathered at once.
    if (invoker == nullptr || !invoker->Post(this, false))
        Execute();
}

void ErrorReporter::Execute()
{
    Core::CLockGuard guard(m_lock);
    // With three entries added before the first command runs, the count goes 3, 2, 1, 0 and only
    // the third run passes.
    if (--m_pending != 0 || m_entries.empty())
        return;
    // std::unique drops adjacent repeats only, hence the sort. Repeats are removed within one
    // batch, not against lines already reported.
    std::sort(m_entries.begin(), m_entries.end());
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end()), m_entries.end());
    m_lines.insert(m_lines.end(), m_entries.begin(), m_entries.end());
    m_entries.clear();
    // The display is read again, as it may have changed since the post; the lines are kept even
    // without one.
    if (m_display != nullptr)
        m_display->ShowReport(m_title.c_str(), GetHeader(), m_lines);
}

std::vector<std::string> ErrorReporter::GetReportLines()
{
    // The copy is made under the lock, so the caller can read it while Execute appends more.
    Core::CLockGuard guard(m_lock);
    return m_lines;
}

} // namespace Orvel::Audio::PluginHost
