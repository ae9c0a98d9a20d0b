#include "platform/vst3/VST3Module.h"

#include <sys/stat.h>

namespace Orvel::Platform::VST3
{

std::string GetVST3ModuleBinaryPath(const char* path)
{
    if (path == nullptr || *path == '\0')
        return {};
    std::string bundle(path);
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    struct stat info = {};
    if (stat(bundle.c_str(), &info) != 0)
        return {};
    if (S_ISREG(info.st_mode))
        return bundle;
    if (!S_ISDIR(info.st_mode))
        return {};
    const size_t slash = bundle.find_last_of('/');
    std::string stem = bundle.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem.resize(dot);
    std::string binary = bundle + "/" + kVST3BundleArchitectureFolder + "/" + stem + ".so";
    if (stat(binary.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return binary;
}

} // namespace Orvel::Platform::VST3
