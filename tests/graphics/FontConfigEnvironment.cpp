// Points fontconfig at the tests' own configuration before anything initialises it,
// so font matches and metrics do not depend on the fonts of the machine.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{

std::string FontsConf()
{
    std::string path = __FILE__;
    path.erase(path.find_last_of('/') + 1);
    return path + "fonts.conf";
}

const bool g_configured = []
{
    const std::string conf = FontsConf();
    struct stat info;
    if (stat(conf.c_str(), &info) != 0)
    {
        // Without it every font result would depend on the machine's fonts.
        std::fprintf(stderr, "graphics tests: %s not found\n", conf.c_str());
        std::abort();
    }
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    return true;
}();

} // namespace
