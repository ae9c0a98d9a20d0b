// The load report of a memory log: which box shows what, the name taken from
// the path, and the lines a log file receives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "gui/support/LoadReport.h"
#include "platform/winui/queue/testing.h"

namespace
{

using Orvel::CoreUtilities::CMemMessageLog;

struct SMessage
{
    // 0 is an error, 1 a warning and 2 information; a negative level stands for no message in
    // Many.
    int level;
    std::string text;
};

// `count` messages of the level, texts "m0", "m1"..., then `extra` when given.
std::vector<SMessage> Many(int level, int count, SMessage extra = {-1, ""})
{
    std::vector<SMessage> messages;
    for (int i = 0; i < count; ++i)
        messages.push_back({level, "m" + std::to_string(i)});
    // The default extra has level -1 and is skipped. Level 0 has to pass, as it is a real level.
    if (extra.level >= 0)
        messages.push_back(extra);
    return messages;
}

// Each entry begins with its line break instead of ending with one, so the result fits straight
// after a heading's colon and the caller adds the last break. Listed("error: ", 2) gives "\n-
// error: m0\n- error: m1".
std::string Listed(const char* prefix, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\n- " + std::string(prefix) + "m" + std::to_string(i);
    return text;
}

TEST(LoadReport, BoxesByWhatWasLogged)
{
    // On this backend a message box goes to stderr as "title: text", which is what the loop
    // captures.
    Orvel::WinUi::Testing::UseMemoryBackend();
    struct SCase
    {
        std::vector<SMessage> messages;
        bool showWarnings;
        bool showInfo;
        const char* path;
        std::string box; // what the headless box writes; "" for none
        bool successLine;
    };
    // Errors take precedence over warnings, and warnings over information. The flags only choose
    // which lesser messages are listed beside them. The three long rows mark the limit of 100
    // entries: 150 errors give 100 lines and the closing line, exactly 100 give no closing line,
    // and 100 errors with a hidden warning give it again.
    const SCase cases[] = {
        {{{1, "w"}, {0, "e"}, {2, "i"}}, false, false, "/skins/a/main.ovml",
         "OVML Loading Error: There were errors while loading the skin file \"/skins/a/main.ovml\":\n- error: e\n", false},
        {{{1, "w"}, {0, "e"}, {2, "i"}}, true, true, nullptr,
         "OVML Loading Error: There were errors while loading the skin:\n- warning: w\n- error: e\n- info: i\n",
         false},
        {{{1, "w"}, {2, "i"}}, true, false, nullptr,
         "OVML Warning: There were warnings while loading the skin:\n- warning: w\n", false},
        {{{1, "w"}, {2, "i"}}, false, true, nullptr,
         // The success line is information of the log too.
         "OVML Info: Information logged while loading the skin:\n- i\n- Skin loading successful\n", true},
        {{{2, "i"}}, true, false, nullptr, "", true},
        // Warnings the caller does not want shown count as a success.
        {{{1, "w"}}, false, false, "", "", true},
        {Many(0, 150), false, false, "/skins/s.ovml",
         "OVML Loading Error: There were errors while loading the skin file \"/skins/s.ovml\":" + Listed("error: ", 100) +
             "\nToo many messages emitted, stopping now.\n",
         false},
        {Many(0, 100), false, false, "/skins/s.ovml",
         "OVML Loading Error: There were errors while loading the skin file \"/skins/s.ovml\":" + Listed("error: ", 100) + "\n", false},
        // The closing line also counts messages that would not be listed.
        {Many(0, 100, {1, "w"}), false, false, "/skins/s.ovml",
         "OVML Loading Error: There were errors while loading the skin file \"/skins/s.ovml\":" + Listed("error: ", 100) +
             "\nToo many messages emitted, stopping now.\n",
         false},
    };
    for (const SCase& row : cases)
    {
        // Each row needs a fresh log, because ShowLoadReport may append the success line to the
        // log it is given.
        CMemMessageLog log;
        for (const SMessage& message : row.messages)
            log.LogMessage(message.level, message.text.c_str(), 0);
        ::testing::internal::CaptureStderr();
        Orvel::GUI::ShowLoadReport(log, nullptr, row.showWarnings, row.showInfo, row.path);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.box);
        // The success line, when there is one, is the last entry. Every row logs at least one
        // message, so the index is never -1.
        const bool recorded = std::string(log.GetText(log.GetCount() - 1)) == "Skin loading successful";
        EXPECT_EQ(recorded, row.successLine) << row.box;
    }
}

std::vector<std::string> ReadReportLines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    // getline strips the line breaks, so these checks do not notice whether the last line ends
    // with one.
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

TEST(LoadReport, FileListsTheReportLineByLine)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("load-report-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Only the outer folder is created here; WriteLoadReport has to make "sub" itself.
    const std::string path = (folder / "sub" / "load.log").string();
    CMemMessageLog log;
    log.LogMessage(1, "w", 0);
    log.LogMessage(0, "e", 0);
    log.LogMessage(2, "i", 0);
    // Both flags are off, yet the warning and the information are expected, in logging order and
    // without the level prefixes the box uses.
    ASSERT_TRUE(Orvel::GUI::WriteLoadReport(log, path.c_str(), false, false, "/x/y.ovml"));
    // With errors the file keeps every message, whatever the flags say.
    EXPECT_EQ(ReadReportLines(path), (std::vector<std::string>{"There were errors while loading the skin file \"/x/y.ovml\":", "w", "e", "i"}));

    struct SCase
    {
        std::vector<SMessage> messages;
        bool showWarnings;
        bool showInfo;
        const char* skinPath;
        std::vector<std::string> lines;
    };
    // An empty path and a null path give different headings. When warnings are shown, information
    // is written even with its flag off; when only information is shown, the warning is left out,
    // no heading is written and the success line follows.
    const SCase cases[] = {
        {{{0, "e"}}, false, false, "", {"There were errors while loading the OVML file:", "e"}},
        {{{1, "w"}, {2, "i"}}, true, false, nullptr, {"There were warnings while loading the skin:", "w", "i"}},
        {{{1, "w"}, {2, "i"}}, false, true, nullptr, {"i", "Skin loading successful"}},
    };
    for (const SCase& row : cases)
    {
        // Removing the previous file makes sure that the lines read back come from this row alone.
        std::filesystem::remove(path);
        CMemMessageLog caseLog;
        for (const SMessage& message : row.messages)
            caseLog.LogMessage(message.level, message.text.c_str(), 0);
        ASSERT_TRUE(Orvel::GUI::WriteLoadReport(caseLog, path.c_str(), row.showWarnings, row.showInfo, row.skinPath));
        EXPECT_EQ(ReadReportLines(path), row.lines) << row.lines.front();
    }
    // 150 errors all reach the file: it has no limit.
    CMemMessageLog many;
    for (const SMessage& message : Many(0, 150))
        many.LogMessage(message.level, message.text.c_str(), 0);
    std::filesystem::remove(path);
    ASSERT_TRUE(Orvel::GUI::WriteLoadReport(many, path.c_str(), false, false, "s.ovml"));
    // One heading plus 150 messages.
    EXPECT_EQ(ReadReportLines(path).size(), 151u);
    // An empty path is reported as a failure through the return value.
    EXPECT_FALSE(Orvel::GUI::WriteLoadReport(log, "", false, false, nullptr));
    std::filesystem::remove_all(folder);
}

} // namespace
