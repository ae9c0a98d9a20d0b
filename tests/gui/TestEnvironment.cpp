// Fonts for the layer's tests come from the graphics tests' own configuration, so that
// text extents are the same on every machine. cairo's font caches are emptied at exit by
// the graphics layer, after the process-wide fonts (the default system font) that hold
// cairo font faces are gone, so that the leak checker sees only what the layer itself
// keeps; emptying them any earlier aborts under those live faces.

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
