// A GUI program started without a display: one clear line, then a non-zero exit.

#include "gui/core/application/ProgramDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace Orvel::GUI;

// What a program's main does first.
int ProgramMain()
{
    // The call has already printed the reason when it returns false, so main only has to pass the
    // exit code on.
    if (!OpenProgramDisplay("Gritbox"))
        return kNoDisplayExitCode;
    return 0;
}

TEST(ProgramDisplay, WithoutADisplayTheProgramSaysSoInOneLineAndExitsNonZero)
{
    // In this style the child process runs the test binary afresh up to the statement, so no
    // display or thread of the parent carries over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* display; // null: unset
        const char* line;
    } cases[] = {
        {":9999",
         "^Gritbox: cannot open the X display \":9999\" \\(is DISPLAY set and the X server running\\?\\)\n$"},
        {nullptr, "^Gritbox: no X display: DISPLAY is not set\n$"},
        {"", "^Gritbox: no X display: DISPLAY is not set\n$"},
    };
    for (const Case& c : cases)
    {
        // The environment changes in the child alone. The pattern is matched against its stderr,
        // with ^ and $ so that text before or after the line fails.
        EXPECT_EXIT(
            {
                if (c.display != nullptr)
                    setenv("DISPLAY", c.display, 1);
                else
                    unsetenv("DISPLAY");
                std::exit(ProgramMain());
            },
            ::testing::ExitedWithCode(kNoDisplayExitCode), c.line)
            << (c.display != nullptr ? c.display : "(unset)");
    }
}

TEST(ProgramDisplay, TheReasonGoesToTheGivenStream)
{
    // In a child process: a display opened earlier by this process would be reused.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 7 stands for both conditions, display refused and exactly one line written; a
    // failed tmpfile gives 1. The file's text is copied to stderr, where the pattern can see it.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":9998", 1);
            std::FILE* out = std::tmpfile();
            bool opened = out == nullptr || OpenProgramDisplay("Tidewell", out);
            std::string line;
            if (out != nullptr)
            {
                // Writing left the position at the end of the file.
                std::rewind(out);
                char text[256] = {};
                line.assign(text, std::fread(text, 1, sizeof text - 1, out));
            }
            std::fprintf(stderr, "%s", line.c_str());
            bool oneLine = !line.empty() && line.find('\n') == line.size() - 1;
            std::exit(!opened && oneLine ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "^Tidewell: cannot open the X display \":9998\"");
}

} // namespace
