#pragma once

// One plug-in format as the scanner sees it: which entries of a plug-in folder
// are modules, which file stamps a module, where its list and information
// files go, and how its plug-ins are walked.
//
// A VST 2 module is a file ("X.so"). A VST 3 module is a folder ("X.vst3",
// the bundle) taken whole: it is not walked into, and its identity and stamp
// come from the binary that loads it, X.vst3/Contents/x86_64-linux/X.so (for a
// bundle linked under another name, the binary named after the bundle it
// leads to). The VST 3 format leaves only the walk over a module's plug-ins to
// the VST 3 hosting.

#include "core/files/VisitedFolders.h"
#include "hosting/common/PluginPropertyValueFactory.h"

#include <string>

namespace Orvel::Audio::Hosting
{

class IPluginScanFormat
{
public:
    // "VST" or "VST3": the scanner logs "Scanning <name> plug-ins".
    virtual const char* GetFormatName() const = 0;
    // The scan list's file name in the output folder ("scanned-vst.txt").
    virtual const char* GetListFileName() const = 0;
    // The folder below "Plugins" in the output folder that holds the information files ("VST").
    virtual const char* GetInfoFolderName() const = 0;
    // Appended to the plug-in name in an information file's name (" [VST]").
    virtual const char* GetNameSuffix() const = 0;
    // Whether the walk entry at `path` (a folder when `isFolder`) is a module.
    virtual bool IsModule(const char* path, bool isFolder) const = 0;
    // The file whose status stamps the module.
    virtual std::string GetStampPath(const char* modulePath) const = 0;
    // The module (as the scan list names it) that a plug-in's module path
    // belongs to: a path inside a bundle belongs to the bundle.
    virtual std::string GetListedModule(const char* modulePath) const = 0;
    // A new walk over the plug-ins of the module, owned by the caller; nothing
    // is loaded before its First.
    virtual IPluginFactoryIterator* CreateIterator(const char* modulePath) const = 0;
    virtual ~IPluginScanFormat() = default;
};

// The identity (device and inode) of the binary that loads the module at
// `modulePath`, a path inside a bundle taken to its bundle; without a format
// the path is the binary itself (links followed). False when it reaches none.
bool GetPluginModuleIdentity(const IPluginScanFormat* format, const std::string& modulePath,
                             Core::CFileIdentity& identity);

// Whether two module paths name one module: the same text, or paths that load
// one binary (a link, a linked folder, a bundle copied with hard links). The
// scanner and the information files both decide "same module" by it.
bool IsSamePluginModule(const IPluginScanFormat* format, const std::string& a, const std::string& b);

// The common rules: a module's name ends with "." and the extension (exactly,
// case-sensitive); a bundle format takes only folders, the others only files.
class CPluginScanFormat : public IPluginScanFormat
{
public:
    // Texts as the getters give them; `extension` without its dot.
    CPluginScanFormat(const char* formatName, const char* extension, const char* listFileName,
                      const char* infoFolderName, const char* nameSuffix, bool bundles);

    const char* GetFormatName() const override { return m_formatName.c_str(); }
    const char* GetListFileName() const override { return m_listFileName.c_str(); }
    const char* GetInfoFolderName() const override { return m_infoFolderName.c_str(); }
    const char* GetNameSuffix() const override { return m_nameSuffix.c_str(); }
    bool IsModule(const char* path, bool isFolder) const override;
    // The path itself; for a bundle "X.ext" the binary that loads it
    // (X.ext/Contents/x86_64-linux/X.so, or the one named after the bundle a
    // link leads to), else the first of these, which does not exist.
    std::string GetStampPath(const char* modulePath) const override;
    // The path itself; for a bundle format the path up to the last component
    // that names a bundle ("/p/X.vst3/Contents/x86_64-linux/X.so" gives "/p/X.vst3").
    std::string GetListedModule(const char* modulePath) const override;

private:
    std::string m_formatName;
    std::string m_extension;
    std::string m_listFileName;
    std::string m_infoFolderName;
    std::string m_nameSuffix;
    bool m_bundles;
};

// VST 3: "X.vst3" bundle folders, "scanned-vst3.txt", "Plugins/VST3", " [VST3]".
// The VST 3 hosting derives from it and walks a module's plug-ins.
class CVST3ScanFormatBase : public CPluginScanFormat
{
public:
    CVST3ScanFormatBase() : CPluginScanFormat("VST3", "vst3", "scanned-vst3.txt", "VST3", " [VST3]", true) {}
};

} // namespace Orvel::Audio::Hosting
