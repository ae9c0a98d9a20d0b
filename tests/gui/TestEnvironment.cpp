// Fonts for the layer's tests come from the graphics tests' own configuration, so that
// text extents are the same on every machine; cairo's font caches are emptied at the
// end so that the leak checker sees only what the layer itself keeps.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

const bool g_configured = [] {
    std::string path = __FILE__;
    path.erase(path.find_last_of('/') + 1);
    setenv("FONTCONFIG_FILE", (path + "../graphics/fonts.conf").c_str(), 1);
    return true;
}();

class CCairoCaches : public ::testing::Environment
{
public:
    void TearDown() override { cairo_debug_reset_static_data(); }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new CCairoCaches);

} // namespace
