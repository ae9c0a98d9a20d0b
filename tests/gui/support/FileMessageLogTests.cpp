/*
 * Exercises a log that writes the text of each message as one line of a file. The file and its
 * folders come into being with a message, not with the log object. Each test reads the file back
 * either after the log has gone out of scope or with flushing on, since otherwise lines may still
 * sit in a buffer.
 */
#include "gui/support/FileMessageLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
using Orvel::GUI::CFileMessageLog;
namespace fs = std::filesystem;

class FileMessageLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test runs going on at the same time out of each other's folder.
        m_folder = fs::temp_directory_path() / ("orvel-filelog-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static std::string Read(const fs::path& path)
    {
        // Binary mode keeps line endings as written, so the comparisons see the exact bytes.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
};

TEST_F(FileMessageLogTest, WritesOneLineEachInAFolderItMakes)
{
    fs::path path = m_folder / "deeper" / "scan.log";
    {
        CFileMessageLog log(path.c_str());
        log.LogMessage(0, "A", 0);
        log.LogMessage(2, "B", 7); // level and detail change nothing
    }
    EXPECT_EQ(Read(path), "A\nB\n");
}

TEST_F(FileMessageLogTest, MakesNoFileWithoutMessages)
{
    fs::path path = m_folder / "never.log";
    {
        CFileMessageLog log(path.c_str());
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(m_folder));
}

TEST_F(FileMessageLogTest, FlushEachMessageMakesLinesVisibleAtOnce)
{
    fs::path path = m_folder / "live.log";
    CFileMessageLog log(path.c_str());
    log.SetFlushEachMessage(true);
    log.LogMessage(1, "first", 0);
    EXPECT_EQ(Read(path), "first\n");
    // An existing file is replaced by a new log, not appended to.
    CFileMessageLog second(path.c_str());
    second.LogMessage(1, "again", 0);
    // Flushing is switched on only after "again" was logged; the flush of the next message carries
    // both lines out.
    second.SetFlushEachMessage(true);
    second.LogMessage(1, "more", 0);
    EXPECT_EQ(Read(path), "again\nmore\n");
}

TEST_F(FileMessageLogTest, UnopenableFilesDropMessagesAndRetry)
{
    fs::create_directories(m_folder);
    fs::path blocker = m_folder / "file";
    std::ofstream(blocker) << "x";
    CFileMessageLog log((blocker / "log.txt").c_str()); // a file is in the folder's way
    log.LogMessage(0, "lost", 0);
    // With the blocking file gone, the next message can create a folder of that name. The earlier
    // message was dropped, not queued.
    fs::remove(blocker);
    log.LogMessage(0, "kept", 0);
    log.SetFlushEachMessage(true);
    log.LogMessage(0, "too", 0);
    EXPECT_EQ(Read(blocker / "log.txt"), "kept\ntoo\n");
    CFileMessageLog empty("");
    empty.LogMessage(0, "nowhere", 0);
}

} // namespace
