// The one form of a message about a file: what could not be done to the file, named by
// its full path, what happened, and what the program does now.

#include "core/files/FileMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using Orvel::Core::FileMessage;

TEST(FileMessages, NameTheFileByItsFullPathSayWhatHappenedAndWhatTheProgramDoesNow)
{
    const std::string here = std::filesystem::current_path().string();
    struct SCase
    {
        const char* path;
        const char* happened;
        const char* now;
        std::string said;
    } cases[] = {
        {"/home/ann/Lead.preset", "the file was not found", "The current preset stays",
         "Could not load the preset file \"/home/ann/Lead.preset\": the file was not found. The current preset "
         "stays."},
        // Relative and untidy paths are named from the current folder, tidied.
        {"presets/../Lead.preset", "it is not a preset file, or it is damaged", "The current preset stays",
         "Could not load the preset file \"" + here +
             "/Lead.preset\": it is not a preset file, or it is damaged. The current preset stays."},
        {"/a//b/./c.preset", "the file was not found", "",
         "Could not load the preset file \"/a/b/c.preset\": the file was not found."},
        {"", "no file was named", "The current preset stays",
         "Could not load the preset file \"\": no file was named. The current preset stays."},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FileMessage("load the preset file", c.path, c.happened, c.now), c.said) << c.path;
}

} // namespace
