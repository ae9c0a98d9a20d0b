#include "hosting/common/PluginScanner.h"

#include "core/files/DirectoryWalker.h"
#include "core/files/FileSystem.h"
#include "core/files/FolderList.h"
#include "core/objects/MessageLog.h"
#include "core/files/Paths.h"
#include "core/files/ShellFolders.h"
#include "core/threads/SyncEvents.h"
#include "core/threads/Thread.h"
#include "core/threads/ThreadInvoker.h"
#include "core/files/VisitedFolders.h"
#include "hosting/common/PluginFolders.h"
#include "hosting/common/PluginInfoFiles.h"
#include "hosting/common/PluginScanFormat.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <thread>

namespace Orvel::Audio::Hosting
{

namespace
{

bool IsScanDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

std::string JoinScanPath(const std::string& folder, const char* name)
{
    Core::CCharString path(folder.c_str());
    Core::AppendPathComponent(path, name);
    return path.GetString();
}

std::string AbsoluteScanPath(const char* path)
{
    char* absolute = System::GetAbsolutePathName(path);
    std::string result = absolute != nullptr ? absolute : "";
    delete[] absolute;
    return result;
}

// Visits every entry of `folder` (path, name, whether a folder) while the scan
// runs, in byte order of the names; a folder already visited (a link loop, a
// folder reached before by another path) is skipped whole.
template <class Visit>
void ForEachScanEntry(const std::string& folder, const std::atomic<bool>& running, Core::CVisitedFolders& visited,
                      Visit&& visit)
{
    if (!visited.Enter(folder))
        return;
    System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kSortByName);
    for (walker.First(); !walker.IsEnd() && running.load(); walker.Next())
    {
        const char* name = walker.GetCurrentPath();
        if (!IsScanDotEntry(name))
            visit(JoinScanPath(folder, name), name, walker.IsCurrentFolder());
    }
}

bool PathExists(const std::string& path)
{
    Core::CFileIdentity identity;
    return Core::GetFileIdentity(path, identity);
}

class CSilentScanLog : public Core::IMessageLog
{
public:
    void LogMessage(int, const char*, int) override {}
};

// One format's walk over all its search folders: every folder entered once
// and every module file taken once, by the first path that reaches it.
class CPluginWalk
{
public:
    CPluginWalk(const IPluginScanFormat& format, SFoundPlugins& found, ListFileWriter& writer,
                const CScannedList& oldList, Core::IMessageLog& log, const std::atomic<bool>& running)
        : m_format(format), m_found(found), m_writer(writer), m_oldList(oldList), m_log(log),
          m_running(running)
    {
        // What each remembered path reaches now: a module remembered under two
        // paths was described twice, so its descriptions are made afresh.
        for (const auto& entry : oldList.GetEntries())
        {
            Core::CFileIdentity identity;
            if (GetPluginModuleIdentity(&m_format, entry.first, identity))
                ++m_rememberedPaths[identity];
        }
    }

    void Walk(const std::string& folder)
    {
        ForEachScanEntry(folder, m_running, m_visited,
                         [this](const std::string& path, const char*, bool isFolder)
                         {
                             if (m_format.IsModule(path.c_str(), isFolder))
                                 AddModule(path);
                             else if (isFolder)
                                 Walk(path);
                             else if (m_format.IsModule(path.c_str(), true) && !PathExists(path))
                                 // A link to nothing in a bundle's place: no folder, so no module.
                                 m_log.LogMessage(2, ("Skipping " + path + " (no such file)").c_str(), 1);
                         });
    }

private:
    void AddModule(const std::string& path)
    {
        Core::CFileIdentity identity;
        if (!Core::GetFileIdentity(path, identity))
        {
            // A dangling link or a link loop: nothing to load, now or later.
            m_log.LogMessage(2, ("Skipping " + path + " (no such file)").c_str(), 1);
            return;
        }
        // A module is the binary that loads it: a bundle reached by two
        // paths, or copied with hard links, holds the same one.
        const std::string binary = m_format.GetStampPath(path.c_str());
        if (!GetPluginModuleIdentity(&m_format, path, identity))
        {
            // Nothing to load either; not listed, so found once the binary is there.
            m_log.LogMessage(2, ("Skipping " + path + " (no module binary " + binary + ")").c_str(), 1);
            return;
        }
        const auto [first, added] = m_taken.emplace(identity, path);
        if (!added)
        {
            m_log.LogMessage(2, ("Skipping " + path + " (the same module as " + first->second + ")").c_str(),
                             1);
            return;
        }
        std::string stamp;
        ComputeFileStamp(binary.c_str(), stamp);
        const auto remembered = m_rememberedPaths.find(identity);
        const bool rememberedOnce = remembered == m_rememberedPaths.end() || remembered->second == 1;
        if (rememberedOnce && m_oldList.IsUnchanged(path.c_str(), stamp.c_str()))
        {
            // An unchanged module keeps its old line: a list line without a
            // stamp keeps its module skipped for good.
            m_writer.WriteEntry(path.c_str(), stamp.c_str());
            m_found.unchanged.Add(path.c_str(), stamp.c_str());
            m_log.LogMessage(2, ("Skipping " + path + " (unchanged)").c_str(), 1);
        }
        else
        {
            m_found.changed.Add(path.c_str(), stamp.c_str());
            m_log.LogMessage(2, ("Found New: " + path).c_str(), 0);
        }
    }

    const IPluginScanFormat& m_format;
    SFoundPlugins& m_found;
    ListFileWriter& m_writer;
    const CScannedList& m_oldList;
    Core::IMessageLog& m_log;
    const std::atomic<bool>& m_running;
    Core::CVisitedFolders m_visited;
    std::map<Core::CFileIdentity, std::string> m_taken;
    std::map<Core::CFileIdentity, int> m_rememberedPaths;
};

// One information file read back: the module it names (as the list would)
// and its plug-in's identifier.
struct SReadInfo
{
    std::string file;
    std::string module;
    std::string id;
};

void ReadInfosIn(PlugDataLoader& loader, const std::string& folder, const IPluginScanFormat* format,
                 const std::atomic<bool>& running, Core::CVisitedFolders& visited,
                 std::vector<SReadInfo>& infos)
{
    ForEachScanEntry(folder, running, visited, [&](const std::string& path, const char* name, bool isFolder) {
        if (isFolder)
        {
            ReadInfosIn(loader, path, format, running, visited, infos);
            return;
        }
        const char* dot = std::strrchr(name, '.');
        if (dot == nullptr || std::strcmp(dot, ".plgnfo") != 0)
            return;
        std::unique_ptr<IAudioPluginPropertyValueFactory> factory(loader.LoadPluginInfo(path.c_str()));
        if (!factory)
            return;
        std::string module = AbsoluteScanPath(factory->GetModulePath());
        if (format != nullptr)
            module = format->GetListedModule(module.c_str());
        infos.push_back({path, module, factory->GetId()});
    });
}

// Which descriptions are of a listed module: those that name a listed path;
// those that name its path relative to the plug-in folders, as older scans
// wrote them, which reads back as the first folder's module of that name; and
// those that name another path to the binary of one (the same module by a
// path no longer taken) while the listed path has no description of that
// plug-in of its own, which the old one stands for until the module is loaded
// again. A module is known by its path or its binary, never by its name alone.
class CListedModuleDescriptions
{
public:
    CListedModuleDescriptions(const CScannedList& list, const IPluginScanFormat* format,
                              const std::vector<std::string>& folders, const std::vector<SReadInfo>& infos)
        : m_list(list), m_format(format), m_folders(folders)
    {
        if (format == nullptr)
            return;
        for (const auto& entry : list.GetEntries())
        {
            Core::CFileIdentity identity;
            if (GetPluginModuleIdentity(format, entry.first, identity))
                m_listedBinaries.insert(identity);
        }
        for (const SReadInfo& info : infos)
        {
            Core::CFileIdentity identity;
            if (list.Contains(info.module.c_str()) && GetPluginModuleIdentity(format, info.module, identity))
                m_described.emplace(identity, info.id);
        }
    }

    bool DescribesListedModule(const SReadInfo& info) const
    {
        if (m_list.Contains(info.module.c_str()) || MayNameListedModuleByName(info.module))
            return true;
        Core::CFileIdentity identity;
        return m_format != nullptr && GetPluginModuleIdentity(m_format, info.module, identity) &&
               m_listedBinaries.count(identity) != 0 && m_described.count({identity, info.id}) == 0;
    }

private:
    // Whether `module`, read back from a name relative to the folders, may
    // stand for a listed module of that name in a later folder: it is there,
    // in the first folder that holds that name (a name that none holds reads
    // back as it was written, and a whole path is the module itself).
    bool MayNameListedModuleByName(const std::string& module) const
    {
        if (!PathExists(module))
            return false;
        for (std::size_t at = 0; at < m_folders.size(); ++at)
        {
            const std::string& folder = m_folders[at];
            if (module.size() <= folder.size() + 1 || module.compare(0, folder.size(), folder) != 0 ||
                module[folder.size()] != '/')
                continue;
            const std::string name = module.substr(folder.size());
            for (std::size_t earlier = 0; earlier < at; ++earlier)
                if (PathExists(m_folders[earlier] + name))
                    return false;
            for (std::size_t later = at + 1; later < m_folders.size(); ++later)
                if (m_list.Contains((m_folders[later] + name).c_str()))
                    return true;
            return false;
        }
        return false;
    }

    const CScannedList& m_list;
    const IPluginScanFormat* m_format;
    const std::vector<std::string>& m_folders;
    std::set<Core::CFileIdentity> m_listedBinaries;
    // The plug-ins that listed paths describe, by their binary and identifier.
    std::set<std::pair<Core::CFileIdentity, std::string>> m_described;
};

// What every command of one module's scan shares; lives on the scan thread's
// stack until the module's event is signalled.
struct SModuleScan
{
    const IPluginScanFormat& format;
    PlugDataSaver& saver;
    Core::IMessageLog& log;
    System::IThreadInvoker* invoker;
    const std::atomic<bool>& running;
    std::string path;
    // Shared with the commands of the module, so that the last one may signal
    // it after the scan thread, woken, has let go of its own copy.
    std::shared_ptr<System::CWaitableEvent> done = std::make_shared<System::CWaitableEvent>();
};

// One plug-in of the module; hands the walk on to the next one, or finishes
// the module. Deleted without having run (an invoker that drops it), it still
// frees the walk and signals the module's end.
class CPluginItemCommand : public Core::ICommand
{
public:
    CPluginItemCommand(SModuleScan& scan, IPluginFactoryIterator* iterator)
        : m_scan(scan), m_done(scan.done), m_iterator(iterator)
    {
    }
    ~CPluginItemCommand() override
    {
        if (!m_handedOver)
            Finish();
    }
    CPluginItemCommand(const CPluginItemCommand&) = delete;
    CPluginItemCommand& operator=(const CPluginItemCommand&) = delete;

    void Execute() override
    {
        m_handedOver = true;
        if (m_iterator == nullptr)
            return;
        try
        {
            if (!m_iterator->IsEnd() && m_scan.running.load())
            {
                const IAudioPluginPropertyValueFactory& factory = m_iterator->GetCurrent();
                m_scan.log.LogMessage(2, (std::string("Adding ") + factory.GetName()).c_str(), 0);
                m_scan.saver.Execute(factory);
                m_iterator->Next();
            }
            if (m_scan.running.load() && !m_iterator->IsEnd())
            {
                auto* next = new CPluginItemCommand(m_scan, m_iterator);
                m_iterator = nullptr;
                if (m_scan.invoker != nullptr)
                {
                    // An owned command belongs to the invoker once handed over: one it
                    // refuses is deleted at once, which ends the module (see the destructor).
                    m_scan.invoker->Post(next, true);
                }
                else
                {
                    next->Execute();
                    delete next;
                }
                return;
            }
        }
        catch (...)
        {
        }
        Finish();
    }

private:
    void Finish()
    {
        delete m_iterator;
        m_iterator = nullptr;
        m_done->Set();
    }

    SModuleScan& m_scan;
    std::shared_ptr<System::CWaitableEvent> m_done;
    IPluginFactoryIterator* m_iterator;
    bool m_handedOver = false;
};

// The first step of one module: loads it and starts the chain of its plug-ins.
class CPluginFileScanCommand : public Core::ICommand
{
public:
    explicit CPluginFileScanCommand(SModuleScan& scan) : m_scan(scan) {}

    void Execute() override
    {
        m_scan.log.LogMessage(2, ("Scanning " + m_scan.path).c_str(), 0);
        IPluginFactoryIterator* iterator = nullptr;
        try
        {
            iterator = m_scan.format.CreateIterator(m_scan.path.c_str());
            if (iterator != nullptr)
                iterator->First();
            if (iterator != nullptr && m_scan.running.load() && !iterator->IsEnd())
            {
                CPluginItemCommand item(m_scan, iterator);
                iterator = nullptr;
                item.Execute();
                return;
            }
        }
        catch (...)
        {
            m_scan.log.LogMessage(2, ("Loading Failed: " + m_scan.path).c_str(), 0);
        }
        delete iterator;
        m_scan.done->Set();
    }

private:
    SModuleScan& m_scan;
};

} // namespace

void FindNewPlugins(const IPluginScanFormat& format, const std::vector<std::string>& folders,
                    SFoundPlugins& found, ListFileWriter& writer, const CScannedList& oldList,
                    Core::IMessageLog& log, const std::atomic<bool>& running)
{
    CPluginWalk walk(format, found, writer, oldList, log, running);
    for (const std::string& folder : folders)
    {
        if (!running.load())
            break;
        log.LogMessage(2, ("Scanning " + folder).c_str(), 0);
        walk.Walk(folder);
    }
}

void ScanPlugins(const IPluginScanFormat& format, PlugDataSaver& saver, const CScannedList& plugins,
                 ListFileWriter* writer, Core::IMessageLog& log, System::IThreadInvoker* invoker,
                 const std::atomic<bool>& running)
{
    for (const auto& [path, stamp] : plugins.GetEntries())
    {
        if (!running.load())
            break;
        if (writer != nullptr)
            writer->WriteEntry(path.c_str(), stamp.c_str());
        SModuleScan scan{format, saver, log, invoker, running, path};
        CPluginFileScanCommand command(scan);
        if (invoker != nullptr)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!invoker->Invoke(&command, false))
                break;
        }
        else
            command.Execute();
        scan.done->Wait(-1);
    }
}

void DeleteStalePluginInfos(PlugDataLoader& loader, const char* infoFolder, const CScannedList& list,
                            bool useIdentifier, Core::IMessageLog* log, const std::atomic<bool>& running,
                            const IPluginScanFormat* format, const std::vector<std::string>& folders)
{
    // All files are read before any goes: whether a description stands for a
    // listed module depends on the others.
    Core::CVisitedFolders visited;
    std::vector<SReadInfo> infos;
    ReadInfosIn(loader, infoFolder != nullptr ? infoFolder : "", useIdentifier ? nullptr : format, running,
                visited, infos);
    const CListedModuleDescriptions listed(list, useIdentifier ? nullptr : format, folders, infos);
    for (const SReadInfo& info : infos)
    {
        if (!running.load())
            return;
        if (useIdentifier ? list.Contains(info.id.c_str()) : listed.DescribesListedModule(info))
            continue;
        if (log != nullptr)
            log->LogMessage(2, ("Deleting " + info.file).c_str(), 0);
        System::DeleteFilePath(info.file.c_str());
        // Fails harmlessly while the folder holds other files.
        char* folder = Core::GetPathDirectory(info.file.c_str());
        const std::unique_ptr<char[]> ownedFolder(folder);
        System::DeleteEmptyDirectory(folder);
    }
}

void ScanPluginFormat(const IPluginScanFormat& format, const char* searchPaths, const char* listPath,
                      const char* infoFolder, Core::IMessageLog& log, System::IThreadInvoker* invoker,
                      const std::atomic<bool>& running)
{
    // A file in the folder's place counts as a failure: nothing could be written there.
    if (!System::CreateFolderRecursive(infoFolder) || !System::IsDirectoryPath(infoFolder))
    {
        log.LogMessage(0, (std::string("Error, failed to create directory: ") + infoFolder).c_str(), 0);
        return;
    }
    if (!running.load())
        return;
    log.LogMessage(2, (std::string("Loading ") + listPath).c_str(), 0);
    CScannedList oldList;
    oldList.Load(listPath);

    ListFileWriter writer;
    if (!writer.Open(listPath))
    {
        log.LogMessage(0, (std::string("Error, failed to open file: ") + listPath).c_str(), 0);
        return;
    }
    std::vector<std::string> folders;
    Core::SplitFolderList(folders, searchPaths);
    for (std::string& folder : folders)
        folder = AbsoluteScanPath(folder.c_str());
    SFoundPlugins found;
    FindNewPlugins(format, folders, found, writer, oldList, log, running);
    if (!running.load())
    {
        // Cancelled during the walk: the list as it was before the run.
        // Cancelled during the module loop, the lines written so far stay:
        // every unchanged module and each module already started.
        writer.Open(listPath);
        for (const auto& [path, stamp] : oldList.GetEntries())
            writer.WriteEntry(path.c_str(), stamp.c_str());
        return;
    }
    // Descriptions of modules no longer found (also those found before by a
    // path now passed over) go before any module is loaded, so that the name
    // they held is free for the module described again under its own name.
    CScannedList listed = found.unchanged;
    for (const auto& [path, stamp] : found.changed.GetEntries())
        listed.Add(path.c_str(), stamp.c_str());
    {
        PlugDataLoader loader(searchPaths);
        DeleteStalePluginInfos(loader, infoFolder, listed, false, &log, running, &format, folders);
    }
    PlugDataSaver saver(infoFolder, &format);
    saver.SetSuffix(format.GetNameSuffix());
    ScanPlugins(format, saver, found.changed, &writer, log, invoker, running);
}

CPluginsScanner::CPluginsScanner(const char* outputFolder)
    : m_vst3Paths(JoinPluginFolders(GetDefaultVST3Folders()))
{
    SetOutputFolder(outputFolder);
}

CPluginsScanner::~CPluginsScanner()
{
    m_running.store(false);
    Wait();
}

void CPluginsScanner::SetOutputFolder(const char* folder)
{
    Core::CCharString normalised(folder != nullptr ? folder : "");
    Core::NormalizePath(normalised);
    m_outputFolder = normalised.GetString();
}

void CPluginsScanner::SetFormats(const IPluginScanFormat* vst2, const IPluginScanFormat* vst3)
{
    m_vst2Format = vst2;
    m_vst3Format = vst3;
}

void CPluginsScanner::SetVSTPluginsPaths(const char* paths)
{
    m_vstPaths = paths != nullptr ? paths : "";
}

void CPluginsScanner::SetVST3PluginsPaths(const char* paths)
{
    m_vst3Paths = paths != nullptr ? paths : "";
}

bool CPluginsScanner::Start(Core::IMessageLog* log, System::IThreadInvoker* invoker, Core::ICommand* done)
{
    if (m_thread)
        return false;
    m_log = log;
    m_invoker = invoker;
    m_done = done;
    m_running.store(true);
    m_thread = std::make_unique<System::CCommandThread>(this, false, false);
    if (!m_thread->Start(-1.0f))
    {
        m_running.store(false);
        m_thread.reset();
        return false;
    }
    return true;
}

void CPluginsScanner::Wait()
{
    if (!m_thread)
        return;
    m_thread->Wait();
    m_invoker = nullptr;
    m_log = nullptr;
    m_done = nullptr;
    m_thread.reset();
}

void CPluginsScanner::Execute()
{
    CSilentScanLog silent;
    Core::IMessageLog& log = m_log != nullptr ? *m_log : silent;
    const std::string lockPath = JoinScanPath(m_outputFolder, ".lock");
    if (System::CLockFileHandle* lock = System::CreateLockFile(lockPath.c_str(), true))
    {
        const std::string pluginsFolder = JoinScanPath(m_outputFolder, "Plugins");
        const struct
        {
            const IPluginScanFormat* format;
            const std::string& paths;
        } formats[] = {{m_vst2Format, m_vstPaths}, {m_vst3Format, m_vst3Paths}};
        for (const auto& entry : formats)
        {
            // Empty VST 2 paths skip VST 2; the VST 3 folders are scanned even
            // when none is given, which empties their list.
            if (entry.format == nullptr || !m_running.load() || (&entry == formats && entry.paths.empty()))
                continue;
            log.LogMessage(2, (std::string("Scanning ") + entry.format->GetFormatName() + " plug-ins").c_str(), 0);
            ScanPluginFormat(*entry.format, entry.paths.c_str(),
                             JoinScanPath(m_outputFolder, entry.format->GetListFileName()).c_str(),
                             JoinScanPath(pluginsFolder, entry.format->GetInfoFolderName()).c_str(), log, m_invoker,
                             m_running);
        }
        log.LogMessage(2, m_running.load() ? "Scan Done" : "Scan Cancelled", 0);
        System::CloseFileHandle(lock);
    }
    if (m_done != nullptr)
    {
        if (m_invoker != nullptr)
            m_invoker->Post(m_done, false);
        else
            m_done->Execute();
    }
}

} // namespace Orvel::Audio::Hosting
