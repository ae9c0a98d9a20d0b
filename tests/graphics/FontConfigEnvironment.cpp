// Points fontconfig at the tests' own configuration before anything initialises it,
// so font matches and metrics do not depend on the fonts of the machine.

#include "tests/common/TestFontConfig.h"

namespace
{

const bool g_configured = []
{
    Orvel::Tests::UseTestFontConfig(__FILE__, "fonts.conf");
    return true;
}();

} // namespace
