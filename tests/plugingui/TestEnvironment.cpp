// Fonts for the editor tests come from the graphics tests' own configuration, so
// that no skin depends on the machine's fonts.

#include "graphics/surface/CairoGdi.h"
#include "tests/common/TestFontConfig.h"

namespace
{

const bool g_configured = []
{
    Orvel::Tests::UseTestFontConfig(__FILE__, "../graphics/fonts.conf");
    Orvel::Graphics::EnsureCairoInitialised();
    return true;
}();

} // namespace
