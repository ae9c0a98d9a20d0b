#include "core/files/ProgramPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

std::string TakeProgramPath(char* owned)
{
    std::unique_ptr<char[]> holder(owned);
    return holder ? std::string(holder.get()) : std::string("<null>");
}

TEST(ProgramPaths, DataFolderSitsBesideTheProgram)
{
    struct Case
    {
        const char* program;
        const char* folder;
    } cases[] = {
        {"/opt/apps/Gritbox", "/opt/apps/Gritbox data"},
        {"/opt/apps//Gritbox.bin", "/opt/apps/Gritbox data"},
        {"\\opt\\apps\\Tidewell.x.y", "/opt/apps/Tidewell.x data"},
    };
    for (const Case& c : cases)
    {
        char* out = nullptr;
        Orvel::System::GetProgramDataFolderFor(c.program, &out);
        EXPECT_EQ(TakeProgramPath(out), c.folder) << c.program;
    }

    char* path = nullptr;
    Orvel::System::GetProgramPath(&path);
    std::string program = TakeProgramPath(path);
    char* title = nullptr;
    Orvel::System::GetProgramTitle(&title);
    char* folder = nullptr;
    Orvel::System::GetProgramDataFolder(&folder);
    EXPECT_EQ(TakeProgramPath(folder), program.substr(0, program.rfind('/') + 1) + TakeProgramPath(title) + " data");
}

} // namespace
