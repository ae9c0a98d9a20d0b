#pragma once

// Points fontconfig at the graphics tests' own configuration before anything
// initialises it, so font matches and metrics do not depend on the machine's
// fonts. Call it from a static initialiser of the test program.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvel::Tests
{

// `relative` is taken from the folder of `sourceFile` (pass __FILE__). Built
// through ccache with a base folder, __FILE__ is relative to the build folder,
// which is where the test programs lie.
inline std::string FileBesideSource(const char* sourceFile, const char* relative)
{
    std::string path = sourceFile;
    path.erase(path.find_last_of('/') + 1);
    path += relative;
    struct stat info;
    if (path.front() == '/' || stat(path.c_str(), &info) == 0)
        return path;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder(self, length > 0 ? std::size_t(length) : 0);
    folder.erase(folder.find_last_of('/') + 1);
    return folder + path;
}

// `fontsConf` is the path of tests/graphics/fonts.conf relative to the caller's
// source. Aborts when it is missing: every font result would then depend on
// the machine.
inline void UseTestFontConfig(const char* sourceFile, const char* fontsConf)
{
    const std::string conf = FileBesideSource(sourceFile, fontsConf);
    char absolute[PATH_MAX] = {};
    if (realpath(conf.c_str(), absolute) == nullptr)
    {
        std::fprintf(stderr, "tests: %s not found\n", conf.c_str());
        std::abort();
    }
    // fontconfig reads a relative name against its own folder, not ours.
    setenv("FONTCONFIG_FILE", absolute, 1);
}

} // namespace Orvel::Tests
