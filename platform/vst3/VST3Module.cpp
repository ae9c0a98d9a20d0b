#include "platform/vst3/VST3Module.h"

#include <sys/stat.h>

#include <cstdlib>

namespace Orvel::Platform::VST3
{

namespace
{

// `bundle`/Contents/x86_64-linux/X.so for the bundle folder name "X.vst3" of
// `named`; empty when no such file is there.
std::string BundleBinaryNamedAfter(const std::string& bundle, const std::string& named)
{
    const size_t slash = named.find_last_of('/');
    std::string stem = named.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem.resize(dot);
    std::string binary = bundle + "/" + kVST3BundleArchitectureFolder + "/" + stem + ".so";
    struct stat info = {};
    if (stat(binary.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return binary;
}

} // namespace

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
    std::string binary = BundleBinaryNamedAfter(bundle, bundle);
    if (!binary.empty())
        return binary;
    // A bundle linked under another name holds the binary of its own name.
    char* real = realpath(bundle.c_str(), nullptr);
    if (real == nullptr)
        return {};
    binary = BundleBinaryNamedAfter(bundle, real);
    std::free(real);
    return binary;
}

} // namespace Orvel::Platform::VST3
