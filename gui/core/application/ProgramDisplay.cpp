#include "gui/core/application/ProgramDisplay.h"

#include "platform/winui/queue/backend.h"

#include <string>

namespace Orvel::GUI
{

bool OpenProgramDisplay(const char* programName, std::FILE* errors)
{
    std::string reason;
    if (WinUi::UseX11Backend(&reason))
        return true;
    if (errors != nullptr)
    {
        // The reason is one line already; a line break inside it would split the message.
        for (char& c : reason)
            if (c == '\n' || c == '\r')
                c = ' ';
        std::fprintf(errors, "%s: %s\n", programName != nullptr ? programName : "program", reason.c_str());
        std::fflush(errors);
    }
    return false;
}

} // namespace Orvel::GUI
