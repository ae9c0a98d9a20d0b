/*
 * Decides by name and kind what is a module, and maps module paths to the one file that identifies
 * and stamps them. GetListedModule first takes a path inside a bundle back to the bundle, then
 * GetStampPath leads to its binary. GetPluginModuleIdentity chains the two and reads the file's
 * identity, on which IsSamePluginModule rests.
 */
#include "hosting/common/PluginScanFormat.h"

#include "platform/vst3/VST3Module.h"

namespace Orvel::Audio::Hosting
{

namespace
{

// The last component of the path, trailing '/' skipped.
std::string ScanEntryName(const char* path)
{
    std::string name = path != nullptr ? path : "";
    // The size test keeps "/" whole and avoids calling back() on an empty string.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

bool GetPluginModuleIdentity(const IPluginScanFormat* format, const std::string& modulePath,
                             Core::CFileIdentity& identity)
{
    if (format == nullptr)
        return Core::GetFileIdentity(modulePath, identity);
    return Core::GetFileIdentity(format->GetStampPath(format->GetListedModule(modulePath.c_str()).c_str()),
                                 identity);
}

bool IsSamePluginModule(const IPluginScanFormat* format, const std::string& a, const std::string& b)
{
    // Equal texts match without touching the disk, even when the file is gone. Different texts
    // match only if both identities can be read, so two missing files are never taken for one
    // module.
    if (a == b)
        return true;
    Core::CFileIdentity first;
    Core::CFileIdentity second;
    return GetPluginModuleIdentity(format, a, first) && GetPluginModuleIdentity(format, b, second) &&
           first == second;
}

CPluginScanFormat::CPluginScanFormat(const char* formatName, const char* extension, const char* listFileName,
                                     const char* infoFolderName, const char* nameSuffix, bool bundles)
    : m_formatName(formatName), m_extension(extension), m_listFileName(listFileName),
      m_infoFolderName(infoFolderName), m_nameSuffix(nameSuffix), m_bundles(bundles)
{
}

bool CPluginScanFormat::IsModule(const char* path, bool isFolder) const
{
    if (isFolder != m_bundles)
        return false;
    const std::string name = ScanEntryName(path);
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, m_extension) == 0;
}

std::string CPluginScanFormat::GetStampPath(const char* modulePath) const
{
    std::string path = modulePath != nullptr ? modulePath : "";
    if (!m_bundles)
        return path;
    // The binary that loads the bundle (a bundle linked under another name holds one of its own name)...
    std::string binary = Platform::VST3::GetVST3ModuleBinaryPath(path.c_str());
    if (!binary.empty())
        return binary;
    // ... else where it would be, which is no file.
    const std::string name = ScanEntryName(modulePath);
    const std::size_t dot = name.rfind('.');
    // Trailing slashes go so that "/p/X.vst3/" and "/p/X.vst3" give the same path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path + "/" + Platform::VST3::kVST3BundleArchitectureFolder + "/" + name.substr(0, dot) + ".so";
}

std::string CPluginScanFormat::GetListedModule(const char* modulePath) const
{
    std::string path = modulePath != nullptr ? modulePath : "";
    if (!m_bundles)
        return path;
    const std::string ending = "." + m_extension;
    // Goes through the components from the last to the first, so the innermost bundle wins. For
    // "/p/X.vst3/Contents" the first round rejects "Contents" and moves the end to the slash
    // before it; the second accepts "X.vst3" and returns "/p/X.vst3".
    for (std::size_t end = path.size(); end > 0;)
    {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        // The strict comparison asks for at least one character before the ending; an empty
        // component after a trailing slash fails it too.
        if (end - start > ending.size() && path.compare(end - ending.size(), ending.size(), ending) == 0)
            return path.substr(0, end);
        if (slash == std::string::npos)
            break;
        end = slash;
    }
    return path;
}

} // namespace Orvel::Audio::Hosting
