/*
 * Turns the messages collected in a memory log into one report, either a message box or a text
 * file. Both functions look at the level counts in the same order: errors (level 0) first, then
 * warnings (1) if shown, and otherwise success, which is added to the memory log itself. The box
 * text is built by shared helpers that choose prefixes and limit the list, while the file gets its
 * lines straight from the log.
 */
#include "gui/support/LoadReport.h"

#include <string>

#include "core/files/FileMessages.h"
#include "core/objects/MessageLog.h"
#include "gui/support/FileMessageLog.h"

namespace Orvel::GUI
{

namespace
{

// A skin file is named by its full path, as every message about a file names it.
std::string NameOf(const char* path, const char* fallback)
{
    // The fallback is used bare; a real path is quoted, and either result fits into the middle of
    // a heading sentence.
    if (path == nullptr || path[0] == '\0')
        return fallback;
    return "the skin file \"" + Core::FullPathForMessage(path) + "\"";
}

const char* PrefixOf(int level, bool showWarnings, bool showInfo)
{
    // Errors have a prefix whatever the flags say. Null tells the caller to leave the message out,
    // and levels other than 0 and 1 count as information.
    if (level == 0)
        return "error: ";
    if (level == 1)
        return showWarnings ? "warning: " : nullptr;
    return showInfo ? "info: " : nullptr;
}

// Up to kLoadReportMaxLines listed messages, each on a new line after "- ";
// when the limit is reached and any message still follows, a closing line.
// `infoPrefix` false lists information without its prefix (the information box).
void AppendMessages(std::string& text, const CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo,
                    int onlyLevel, bool infoPrefix)
{
    int listed = 0;
    for (int i = 0; i < log.GetCount(); ++i)
    {
        const int level = log.GetLevel(i);
        // Tested before the filters, so with 100 lines listed a 101st message ends the list even
        // if it would have been left out.
        if (listed == kLoadReportMaxLines)
        {
            text += "\nToo many messages emitted, stopping now.";
            return;
        }
        // A negative onlyLevel lets every level through to the prefix test.
        if (onlyLevel >= 0 && level != onlyLevel)
            continue;
        const char* prefix = PrefixOf(level, showWarnings, showInfo);
        if (prefix == nullptr)
            continue;
        text += "\n- ";
        if (level != 2 || infoPrefix)
            text += prefix;
        text += log.GetText(i);
        ++listed;
    }
}

} // namespace

int ShowLoadReport(CoreUtilities::CMemMessageLog& log, WinUi::HWND owner, bool showWarnings, bool showInfo,
                   const char* skinPath)
{
    const std::string name = NameOf(skinPath, "the skin");
    std::string text;
    if (log.GetLevelCount(0) > 0)
    {
        text = "There were errors while loading " + name + ":";
        // Warnings and information are listed along with the errors, in log order, if their flags
        // are on.
        AppendMessages(text, log, showWarnings, showInfo, -1, true);
        return WinUi::MessageBoxA(owner, text.c_str(), "OVML Loading Error", WinUi::MB_OK | WinUi::MB_ICONERROR);
    }
    if (showWarnings && log.GetLevelCount(1) > 0)
    {
        text = "There were warnings while loading " + name + ":";
        AppendMessages(text, log, showWarnings, showInfo, -1, true);
        return WinUi::MessageBoxA(owner, text.c_str(), "OVML Warning", WinUi::MB_OK | WinUi::MB_ICONWARNING);
    }
    // Logged before the information count is read, so this line can itself appear in the box
    // below.
    log.LogMessage(2, "Skin loading successful", 0);
    if (showInfo && log.GetLevelCount(2) > 0)
    {
        text = "Information logged while loading " + name + ":";
        AppendMessages(text, log, false, true, 2, false);
        return WinUi::MessageBoxA(owner, text.c_str(), "OVML Info", WinUi::MB_OK | WinUi::MB_ICONINFORMATION);
    }
    return 0;
}

bool WriteLoadReport(CoreUtilities::CMemMessageLog& log, const char* logFilePath, bool showWarnings,
                     bool showInfo, const char* skinPath)
{
    if (logFilePath == nullptr || logFilePath[0] == '\0')
        return false;
    CFileMessageLog file(logFilePath);
    // Each line is flushed as it is written, so it does not wait for the file log to be closed.
    file.SetFlushEachMessage(true);
    // The file keeps everything of the shown levels: no limit and no prefixes.
    const auto writeLevels = [&](bool warnings, bool infos)
    {
        for (int i = 0; i < log.GetCount(); ++i)
        {
            const int level = log.GetLevel(i);
            if (level == 0 || (level == 1 && warnings) || (level == 2 && infos))
                file.LogMessage(level, log.GetText(i), 0);
        }
    };
    if (log.GetLevelCount(0) > 0)
    {
        file.LogMessage(0, ("There were errors while loading " + NameOf(skinPath, "the OVML file") + ":").c_str(), 0);
        writeLevels(true, true);
        return true;
    }
    if (showWarnings && log.GetLevelCount(1) > 0)
    {
        file.LogMessage(1, ("There were warnings while loading " + NameOf(skinPath, "the skin") + ":").c_str(), 0);
        writeLevels(true, true);
        return true;
    }
    // This goes to the memory log and reaches the file only through writeLevels. With showInfo off
    // nothing is written, so no file is made, yet the answer is still true.
    log.LogMessage(2, "Skin loading successful", 0);
    if (showInfo)
        writeLevels(false, true);
    return true;
}

} // namespace Orvel::GUI
