// The load report of a memory log: which box shows what, the name taken from
// the path, and the lines a log file receives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "gui/support/LoadReport.h"
#include "platform/winui/testing.h"

namespace
{

using Orvel::CoreUtilities::CMemMessageLog;

// Level 0 is an error, 1 a warning and 2 information, as the labels in the expected boxes show.
struct SMessage
{
    int level;
    const char* text;
};

TEST(LoadReport, BoxesByWhatWasLogged)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    struct SCase
    {
        std::vector<SMessage> messages;
        bool showWarnings;
        bool showInfo;
        const char* path;
        const char* box; // what the headless box writes; "" for none
        bool successLine;
    };
    // Errors are listed whatever the flags say, and the worst kind that is listed sets the title.
    // Messages keep the order of the log. The success line is added when there is neither an error
    // nor a warning to show: the third row has a shown warning and gets none, the fourth hides the
    // same warning and gets it. A null path reads as "the skin".
    const SCase cases[] = {
        {{{1, "w"}, {0, "e"}, {2, "i"}}, false, false, "/skins/a/main.ovml",
         "OVML Loading Error: There were errors while loading main.ovml:\n- error: e\n", false},
        {{{1, "w"}, {0, "e"}, {2, "i"}}, true, true, nullptr,
         "OVML Loading Error: There were errors while loading the skin:\n- warning: w\n- error: e\n- info: i\n",
         false},
        {{{1, "w"}, {2, "i"}}, true, false, nullptr,
         "OVML Warning: There were warnings while loading the skin:\n- warning: w\n", false},
        {{{1, "w"}, {2, "i"}}, false, true, nullptr,
         // The success line is information of the log too.
         "OVML Info: Information logged while loading the skin:\n- info: i\n- info: Skin loading successful\n",
         true},
        {{{2, "i"}}, true, false, nullptr, "", true},
    };
    for (const SCase& row : cases)
    {
        // Needs a new log for each row, since the report may append the success line to it.
        CMemMessageLog log;
        for (const SMessage& message : row.messages)
            log.LogMessage(message.level, message.text, 0);
        ::testing::internal::CaptureStderr();
        Orvel::GUI::ShowLoadReport(log, nullptr, row.showWarnings, row.showInfo, row.path);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.box);
        // Reads the last message after the report has run; every row logs at least one message, so
        // the index is not negative.
        const bool recorded = std::string(log.GetText(log.GetCount() - 1)) == "Skin loading successful";
        EXPECT_EQ(recorded, row.successLine) << row.box;
    }
}

TEST(LoadReport, FileListsTheReportLineByLine)
{
    // The process id keeps test runs at the same time apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("load-report-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Nothing here creates "sub", so writing the report has to create it.
    const std::string path = (folder / "sub" / "load.log").string();
    CMemMessageLog log;
    log.LogMessage(1, "w", 0);
    log.LogMessage(0, "e", 0);
    ASSERT_TRUE(Orvel::GUI::WriteLoadReport(log, path.c_str(), false, false, "/x/y.ovml"));
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    // The file has the heading and the bare texts, without the labels of the box. The warning is
    // missing because showWarnings is false.
    EXPECT_EQ(lines, (std::vector<std::string>{"There were errors while loading y.ovml", "e"}));
    // An empty path is reported as a failure.
    EXPECT_FALSE(Orvel::GUI::WriteLoadReport(log, "", false, false, nullptr));
    std::filesystem::remove_all(folder);
}

} // namespace
