// Points fontconfig at the tests' own configuration before anything initialises it,
// so font matches and metrics do not depend on the fonts of the machine.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Next to this source. Built through ccache with a base folder, __FILE__ is relative
// to the build folder, which is where the test program lies.
std::string FontsConf()
{
    std::string path = __FILE__;
    path.erase(path.find_last_of('/') + 1);
    path += "fonts.conf";
    if (path.front() == '/' || Exists(path))
        return path;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder(self, length > 0 ? std::size_t(length) : 0);
    folder.erase(folder.find_last_of('/') + 1);
    return folder + path;
}

const bool g_configured = []
{
    const std::string conf = FontsConf();
    if (!Exists(conf))
    {
        // Without it every font result would depend on the machine's fonts.
        std::fprintf(stderr, "graphics tests: %s not found\n", conf.c_str());
        std::abort();
    }
    // fontconfig reads a relative name against its own folder, not ours.
    char absolute[PATH_MAX] = {};
    setenv("FONTCONFIG_FILE", realpath(conf.c_str(), absolute) != nullptr ? absolute : conf.c_str(), 1);
    return true;
}();

} // namespace
