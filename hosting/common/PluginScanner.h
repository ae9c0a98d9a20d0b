#pragma once

// Finding the plug-ins installed on the machine, incrementally and safely
// against plug-ins that crash: per format, a scan list of module files with
// their stamps and one information file per plug-in found, in an output folder:
//
//   .lock                     held while a run works (flock; gone after a clean run)
//   scanned-vst.txt           VST 2 modules (scanned-vst3.txt: VST 3)
//   Plugins/VST/<vendor>/<name> [VST].plgnfo
//
// A module whose stamp is unchanged is not loaded again. Each module's line is
// written and flushed before the module is loaded, so a scan that a module
// crashed, started again, skips that module from then on. Plug-ins whose
// modules are gone lose their information files.
//
// One module file reached by several paths (a linked folder or file, a search
// folder that is a link or lies inside another) is scanned and listed once,
// under the first path found; modules are told apart by device and inode,
// paths are stored as the walk wrote them.
//
// Modules are loaded on the thread of the invoker given to Start (the plug-ins
// of one module through one Invoke and then one Post each, so that thread
// handles its other messages between two plug-ins), or on the scan thread
// without one.

#include "hosting/common/PluginScanList.h"

#include "core/base/Command.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::System
{
class CCommandThread;
class IThreadInvoker;
} // namespace Orvel::System

namespace Orvel::Audio::Hosting
{

class IPluginScanFormat;
class PlugDataSaver;
class PlugDataLoader;

// One format: the modules under the ';'-separated `searchPaths` into the list
// at `listPath` and the information files under `infoFolder`. Once the walk
// is over, the information files of modules it did not take are deleted;
// then the modules to load are loaded.
void ScanPluginFormat(const IPluginScanFormat& format, const char* searchPaths, const char* listPath,
                      const char* infoFolder, Core::IMessageLog& log, System::IThreadInvoker* invoker,
                      const std::atomic<bool>& running);

// The modules one walk found, by the paths it took them by.
struct SFoundPlugins
{
    // Unchanged since the old list: their lines are written already.
    CScannedList unchanged;
    // To be loaded: new, changed, or remembered by more than one path.
    CScannedList changed;
};

// Walks the `folders` (absolute) in order, each with its sub-folders in byte
// order of the names, links followed. A folder or module file reached before
// (by a link, a hard link, a folder inside another search folder, a link
// loop) is passed over, so that each module is taken once, by the first path
// found, as written. An entry that reaches no file (a dangling link, a link
// loop) is no module. A module unchanged in `oldList` is written at once; a
// module `oldList` remembers by more than one path counts as changed, as any
// other does. Stops as soon as `running` is cleared.
void FindNewPlugins(const IPluginScanFormat& format, const std::vector<std::string>& folders,
                    SFoundPlugins& found, ListFileWriter& writer, const CScannedList& oldList,
                    Core::IMessageLog& log, const std::atomic<bool>& running);

// Loads each module of `plugins` (path order) and writes an information file
// per plug-in, each module's line written before it is loaded.
void ScanPlugins(const IPluginScanFormat& format, PlugDataSaver& saver, const CScannedList& plugins,
                 ListFileWriter* writer, Core::IMessageLog& log, System::IThreadInvoker* invoker,
                 const std::atomic<bool>& running);

// Deletes the information files under `infoFolder` whose plug-in's module (its
// identifier text with `useIdentifier`) is not in `list`, and the folders left
// empty by it. Files that do not read stay. With a format, a module path is
// first taken to the module the list names (a bundle for a path inside one),
// and a file is also kept when its path loads the binary of a listed module
// (IsSamePluginModule) whose own path has no description of that plug-in yet,
// so that each listed module keeps one description per plug-in; or when it
// lies in the first of the `folders` (absolute, in search order) that holds
// its name and a later one holds a listed module of that name (an older
// scan's description by a name relative to the folders). A module is known by
// its path or its binary, never by its name alone.
void DeleteStalePluginInfos(PlugDataLoader& loader, const char* infoFolder, const CScannedList& list,
                            bool useIdentifier, Core::IMessageLog* log, const std::atomic<bool>& running,
                            const IPluginScanFormat* format = nullptr,
                            const std::vector<std::string>& folders = {});

class CPluginsScanner : public virtual Core::ICommand
{
public:
    // The output folder (created when a run starts).
    explicit CPluginsScanner(const char* outputFolder);
    ~CPluginsScanner() override;
    CPluginsScanner(const CPluginsScanner&) = delete;
    CPluginsScanner& operator=(const CPluginsScanner&) = delete;

    void SetOutputFolder(const char* folder);
    // The formats (not owned, outliving the scanner; null: the format is not
    // scanned). Not while a run is going.
    void SetFormats(const IPluginScanFormat* vst2, const IPluginScanFormat* vst3);
    // ';'-separated folders; empty VST 2 paths mean no VST 2 scan. The VST 3
    // folders start as GetDefaultVST3Folders.
    void SetVSTPluginsPaths(const char* paths);
    void SetVST3PluginsPaths(const char* paths);

    // Runs one scan on a thread of its own. False while a thread is present
    // (even a finished one: Wait first). `log` and `invoker` (may be null) must
    // outlive the run; with an invoker the log is called from its thread too.
    // `done` (may be null) runs once at the end of the run, also when another
    // run holds the lock: posted to the invoker when there is one (never deleted).
    bool Start(Core::IMessageLog* log, System::IThreadInvoker* invoker, Core::ICommand* done);
    // Asks the run to stop; any thread. The walk and the module loop stop at
    // their next step; a walk cut short leaves the list as it was.
    void Cancel() { m_running.store(false); }
    bool IsRunning() const { return m_running.load(); }
    // Waits for the run's thread and returns to idle.
    void Wait();

    // One scan run on the calling thread.
    void Execute() override;

private:
    System::IThreadInvoker* m_invoker = nullptr;
    Core::IMessageLog* m_log = nullptr;
    Core::ICommand* m_done = nullptr;
    std::unique_ptr<System::CCommandThread> m_thread;
    std::atomic<bool> m_running{false};
    std::string m_vstPaths;
    std::string m_vst3Paths;
    std::string m_outputFolder;
    const IPluginScanFormat* m_vst2Format = nullptr;
    const IPluginScanFormat* m_vst3Format = nullptr;
};

} // namespace Orvel::Audio::Hosting
