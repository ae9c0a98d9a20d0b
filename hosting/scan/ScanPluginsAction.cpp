/*
 * Runs the plug-in scan in child processes and starts a failed one again. Execute settles the
 * folders and the child program, then starts a worker whose loop launches a child, waits for it
 * and compares the scan lists from before and after the run. m_running tells the worker to go on,
 * m_done tells the others that it has ended, and m_lock guards the child pointer that Stop uses
 * from another thread. Worker messages pass through the shared log target, which outlives the
 * action while posted commands hold it. Where no child program is found, the scan runs inside
 * Execute.
 */
#include "hosting/scan/ScanPluginsAction.h"

#include "core/strings/CharString.h"
#include "core/objects/NamedAttributes.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/files/Paths.h"
#include "core/system/Process.h"
#include "core/files/ShellFolders.h"
#include "core/threads/Thread.h"
#include "core/threads/ThreadInvoker.h"
#include "hosting/common/PluginFolders.h"
#include "hosting/scan/InteractivePluginsScanner.h"
#include "hosting/vst2/VSTScanFormat.h"
#include "hosting/vst3/VST3ScanFormat.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace Orvel::Audio::PluginHost
{

// The message log, shared with the commands that carry the worker's messages
// to the model's thread: an action deleted before they run leaves them no log.
// The invoker lives here too, under the same lock, so that a worker still
// running when the model is disconnected never posts to an invoker that is gone.
struct CScanPluginsAction::SLogTarget
{
    // Guards both pointers. Log keeps it during the call, so SetMessageLog and the destructor
    // cannot take a log away in the middle of a message.
    std::mutex lock;
    Core::IMessageLog* log = nullptr;
    System::IThreadInvoker* invoker = nullptr;

    void Log(int level, const char* text)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (log != nullptr)
            log->LogMessage(level, text, 0);
    }
};

namespace
{

std::string NormalisedScanPath(const char* path)
{
    Core::CCharString text(path != nullptr ? path : "");
    Core::NormalizePath(text);
    return text.GetString();
}

// The text of both scan lists: a run that leaves it unchanged made no progress.
std::string ReadScanListsState(const std::string& outputFolder)
{
    static const VSTHost::CVSTScanFormat vst2;
    static const VST3Host::CVST3ScanFormat vst3;
    std::string state;
    for (const char* name : {vst2.GetListFileName(), vst3.GetListFileName()})
    {
        std::ifstream file(outputFolder + "/" + name, std::ios::binary);
        std::stringstream content;
        if (file)
            content << file.rdbuf();
        state += content.str();
        // Keeps the two texts apart: lists "a" and "b" differ from "ab" and an empty one. A file
        // that cannot be opened adds just this separator.
        state += '\0';
    }
    return state;
}

// Holds its own copy of the text and a share of the target, because it runs after the worker's
// call has returned and perhaps after the action is gone.
class CScanLogCommand : public virtual Core::ICommand
{
public:
    CScanLogCommand(std::shared_ptr<CScanPluginsAction::SLogTarget> target, int level, std::string text)
        : m_target(std::move(target)), m_level(level), m_text(std::move(text))
    {
    }
    void Execute() override { m_target->Log(m_level, m_text.c_str()); }

private:
    std::shared_ptr<CScanPluginsAction::SLogTarget> m_target;
    int m_level;
    std::string m_text;
};

} // namespace

SScanChildProgram FindScanChildProgram()
{
    System::ModuleInfo program;
    System::ModuleInfo module;
    System::GetProgramModuleInfo(&program);
    // The address of the entry function tells which module holds the scan code; the scan can run
    // in a copy of the program if that module is the program itself.
    System::GetModuleInfoForAddress(&module, reinterpret_cast<const void*>(&PluginsScanExec));
    const std::string programPath = NormalisedScanPath(System::GetModuleRecordPath(&program));
    const bool inProgram =
        !programPath.empty() && programPath == NormalisedScanPath(System::GetModuleRecordPath(&module));
    // The program path has been copied and the comparison made, so the records are no longer
    // needed.
    System::DeleteOwnedBuffer(&program);
    System::DeleteOwnedBuffer(&module);
    if (!inProgram)
        return {};
    return {programPath, kProgramEntrySwitch};
}

CScanPluginsAction::CScanPluginsAction(const char* outputFolder)
    : m_outputSetting(outputFolder != nullptr ? outputFolder : ""), m_logTarget(std::make_shared<SLogTarget>())
{
}

CScanPluginsAction::~CScanPluginsAction()
{
    // The worker must end first, as it uses the members. Messages it posted may still be queued;
    // they then find a null log.
    Stop();
    const std::lock_guard<std::mutex> hold(m_logTarget->lock);
    m_logTarget->log = nullptr;
}

void CScanPluginsAction::SetChildProgram(const char* program, const char* firstArgument)
{
    // A null or empty program drops the override, and the next Execute looks for the child program
    // again.
    m_childOverridden = program != nullptr && *program != '\0';
    m_childProgram = m_childOverridden ? program : "";
    m_firstArgument = m_childOverridden && firstArgument != nullptr ? firstArgument : "";
}

Core::IMessageLog* CScanPluginsAction::SetMessageLog(Core::IMessageLog* log)
{
    const std::lock_guard<std::mutex> hold(m_logTarget->lock);
    Core::IMessageLog* previous = m_logTarget->log;
    m_logTarget->log = log;
    return previous;
}

bool CScanPluginsAction::Connect(AppEngine::IAppModelConnect& model)
{
    Disconnect();
    // Copied out under the lock so that the lookup below, which is given the log, runs with the
    // lock released.
    Core::IMessageLog* log = nullptr;
    {
        const std::lock_guard<std::mutex> hold(m_logTarget->lock);
        m_logTarget->invoker = model.GetThreadInvoker();
        log = m_logTarget->log;
    }
    m_global = AppEngine::GetAppModelObject<Runtime::INamedObjectsFactory>(model, "global", log, "object");
    return m_global != nullptr;
}

void CScanPluginsAction::Disconnect()
{
    m_global = nullptr;
    const std::lock_guard<std::mutex> hold(m_logTarget->lock);
    m_logTarget->invoker = nullptr;
}

std::vector<std::string> CScanPluginsAction::GetChildArguments() const
{
    return {m_childProgram, m_firstArgument, kPluginsScanEntryName, m_outputFolder, m_pluginFolders};
}

void CScanPluginsAction::Execute()
{
    // The worker reads the folder and program members, so they are rewritten only after an earlier
    // worker has ended.
    Stop();
    m_pluginFolders.clear();
    if (m_global != nullptr)
    {
        if (Hosting::CPluginFoldersPreference* folders = Hosting::FindVSTPluginsFolderObject(*m_global))
        {
            const char* text = folders->GetValue();
            // The text is copied before the preference object, which the caller owns, is deleted.
            m_pluginFolders = text != nullptr ? text : "";
            delete folders;
        }
    }
    // No folders chosen: the system's VST 2 folders, every one that exists.
    if (m_pluginFolders.empty())
        m_pluginFolders = Hosting::GetDefaultVST2FolderList();
    m_outputFolder = NormalisedScanPath(m_outputSetting.c_str());

    if (!m_childOverridden)
    {
        SScanChildProgram child = FindScanChildProgram();
        m_childProgram = std::move(child.program);
        m_firstArgument = std::move(child.firstArgument);
    }
    if (m_childProgram.empty())
    {
        // No program holds the entry: scan here, with the progress window.
        const char* arguments[] = {"", kPluginsScanEntryName, m_outputFolder.c_str(), m_pluginFolders.c_str()};
        // This call returns when the scan is over, so here Execute blocks its caller and no worker
        // is involved.
        PluginsScanExec(4, arguments);
        return;
    }
    // Both are set before the thread starts. A worker that ended at once would otherwise have its
    // Set undone by a late Reset, and Stop would wait without end.
    m_running.store(true);
    m_done.Reset();
    m_worker = std::make_unique<System::CCommandThread>(&m_workerCommand, false, false);
    if (!m_worker->Start(-1.0f))
    {
        // Puts the state back to that of no worker, so that Stop and WaitDone do not wait for a
        // thread that never ran.
        m_worker.reset();
        m_running.store(false);
        m_done.Set();
        ReportFromWorker(0, "The plug-in scan could not be started (no thread).");
    }
}

void CScanPluginsAction::ReportFromWorker(int level, const std::string& text)
{
    {
        // A posted command belongs to the invoker from then on, accepted or not.
        const std::lock_guard<std::mutex> hold(m_logTarget->lock);
        // Posting under the lock keeps Disconnect from clearing the invoker between the test and
        // the call.
        if (m_logTarget->invoker != nullptr)
        {
            m_logTarget->invoker->Post(new CScanLogCommand(m_logTarget, level, text), true);
            return;
        }
    }
    // Log takes the same non-recursive mutex, so the block above has to release it first.
    m_logTarget->Log(level, text.c_str());
}

void CScanPluginsAction::RunWorker()
{
    const std::vector<std::string> words = GetChildArguments();
    const char* argv[] = {words[1].c_str(), words[2].c_str(), words[3].c_str(), words[4].c_str()};
    int exitCode = -1;
    int runsWithoutProgress = 0;
    // The start value -1 lets the first run happen; afterwards exit code 0, Stop, a failed launch
    // or too many runs without progress end the loop.
    while (m_running.load() && exitCode != 0)
    {
        const std::string before = ReadScanListsState(m_outputFolder);
        // Launch and assignment share the lock, so Stop sees either no child or one it can signal.
        m_lock.Lock();
        m_child = System::CProcess::Launch(m_childProgram.c_str(), 4, argv);
        System::CProcess* child = m_child;
        m_lock.Unlock();
        if (child == nullptr)
        {
            ReportFromWorker(0, "The plug-in scan could not start \"" + m_childProgram + "\".");
            break;
        }
        // Waits without the lock, which Stop needs to signal the child. The local pointer stays
        // valid because this thread alone deletes the process object.
        child->Wait(-1);
        exitCode = 0;
        // An exit code that cannot be read counts as 0 and ends the loop instead of starting
        // another child.
        if (!child->GetExitCode(&exitCode))
            exitCode = 0;
        // Deleted and cleared under the lock, so Stop cannot call a process object that is gone.
        m_lock.Lock();
        delete m_child;
        m_child = nullptr;
        m_lock.Unlock();
        if (exitCode == 0 || !m_running.load())
            continue;
        // Counts failed runs in a row that left the lists unchanged. Unchanged, unchanged,
        // changed, unchanged counts 1, 2, 0, 1 and goes on; three unchanged runs in a row reach
        // the limit.
        runsWithoutProgress = ReadScanListsState(m_outputFolder) == before ? runsWithoutProgress + 1 : 0;
        if (runsWithoutProgress >= kMaxRunsWithoutProgress)
        {
            ReportFromWorker(0, "The plug-in scan stopped: " + std::to_string(kMaxRunsWithoutProgress) +
                                    " runs in a row failed (last exit code " + std::to_string(exitCode) +
                                    ") without getting further.");
            break;
        }
    }
    // Each way out of the loop passes here; Stop relies on it, since its last wait has no time
    // limit.
    m_done.Set();
}

void CScanPluginsAction::Stop()
{
    m_running.store(false);
    m_lock.Lock();
    if (m_child != nullptr)
        m_child->RequestClose();
    m_lock.Unlock();
    if (!m_done.Wait(kCloseGraceMs))
    {
        // Also ends a child launched just too late to get the close request above. The pointer is
        // tested again because the child may have ended meanwhile.
        m_lock.Lock();
        if (m_child != nullptr)
            m_child->Kill();
        m_lock.Unlock();
        m_done.Wait(-1);
    }
    if (m_worker)
    {
        // m_done is set while the worker is still returning from RunWorker, so the thread itself
        // is waited for before its object goes.
        m_worker->Wait();
        m_worker.reset();
    }
}

// The factory ----------------------------------------------------------------------------------------

AppEngine::ICustomActionFactory* CScanPluginsActionFactory::Clone() const
{
    auto* clone = new CScanPluginsActionFactory();
    clone->SetMessageLog(GetMessageLog());
    return clone;
}

AppEngine::ICustomAction* CScanPluginsActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CScanPluginsAction(attributes.GetValue("scanner_output_path"));
}

} // namespace Orvel::Audio::PluginHost
