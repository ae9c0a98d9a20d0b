// Fonts for the layer's tests come from the graphics tests' own configuration, so that
// text extents are the same on every machine; cairo's font caches are emptied at the
// end so that the leak checker sees only what the layer itself keeps.

#include "tests/common/TestFontConfig.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace
{

const bool g_configured = [] {
    Orvel::Tests::UseTestFontConfig(__FILE__, "../../graphics/fonts.conf");
    return true;
}();

class CCairoCaches : public ::testing::Environment
{
public:
    void TearDown() override { cairo_debug_reset_static_data(); }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new CCairoCaches);

} // namespace
