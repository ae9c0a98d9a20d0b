#pragma once

// The report of a load (a skin, a model) that collected its messages in a
// memory log: shown in a message box over a window, or written to a log file.
// With errors the box is "OVML Loading Error" and lists up to 100 messages,
// one per line ("- error: ...", "- warning: ..." when warnings are shown,
// "- info: ..." when information is shown), then "Too many messages
// emitted, stopping now." when more remain; without errors but with shown
// warnings it is "OVML Warning"; otherwise the log records "Skin loading
// successful" and, with shown information, an "OVML Info" box lists the
// information messages without prefix ("- text").
// GUI thread (the box is modal).

#include "platform/winui/api/winui.h"

namespace Orvel::CoreUtilities
{
class CMemMessageLog;
}

namespace Orvel::GUI
{

// The most messages a report lists.
constexpr int kLoadReportMaxLines = 100;

// The name shown is the last component of the path, else "the skin". Answers
// the box's answer, or 0 when no box was shown.
int ShowLoadReport(CoreUtilities::CMemMessageLog& log, WinUi::HWND owner, bool showWarnings, bool showInfo,
                   const char* skinPath);
// The same report, line by line, through a file message log at `logFilePath`
// (the file is made with its first line): a heading ending in ":" and every
// message of the shown levels, without limit or prefix; the name is "the OVML
// file" for errors without a path. False for an empty log file path.
bool WriteLoadReport(CoreUtilities::CMemMessageLog& log, const char* logFilePath, bool showWarnings,
                     bool showInfo, const char* skinPath);

} // namespace Orvel::GUI
