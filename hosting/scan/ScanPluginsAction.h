#pragma once

// Scanning the installed plug-ins in a child process: loading a faulty module
// can crash the process that loads it, so the scan runs in a copy of the
// program started with "--Quillet PluginsScanExec <output folder> <VST 2
// folders>" (each its own argv entry, so the words arrive unchanged). A child
// that ends with a non-zero code (a crash, a signal) is started again and
// resumes after the module that took it down, since the scanner writes each
// module's line before it loads it.
//
// A child that keeps failing without the scan lists changing has met a fault
// it cannot get past: after kMaxRunsWithoutProgress such runs in a row the
// action gives up and says so in the message log; a child that cannot be
// started is reported there too.
//
// Execute and Stop run on the skin model's (GUI) thread; the children are
// started and waited for on a worker thread. Messages of the worker reach the
// message log on the model's thread (through its invoker), or on the worker
// when the action is not connected to a model with an invoker.

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/SyncEvents.h"
#include "skin/factory/CustomActions.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Runtime
{
class INamedObjectsFactory;
}
namespace Orvel::System
{
class CCommandThread;
class CProcess;
} // namespace Orvel::System

namespace Orvel::Audio::PluginHost
{

// The switch that makes the program run one of its own entries.
inline constexpr char kProgramEntrySwitch[] = "--Quillet";

// The program that runs the scan entry and its first argument: the program's
// own executable and kProgramEntrySwitch when the scan code is part of it (as
// in both programs); empty strings when it lives in a module of its own, which
// no runner serves on this system (the scan then runs in the calling process).
struct SScanChildProgram
{
    std::string program;
    std::string firstArgument;
};
SScanChildProgram FindScanChildProgram();

class CScanPluginsAction : public virtual AppEngine::ICustomAction
{
public:
    static constexpr int kMaxRunsWithoutProgress = 3;
    static constexpr int kCloseGraceMs = 1000;

    explicit CScanPluginsAction(const char* outputFolder = nullptr);
    CScanPluginsAction(const CScanPluginsAction&) = delete;
    CScanPluginsAction& operator=(const CScanPluginsAction&) = delete;
    // Stops a running scan first.
    ~CScanPluginsAction() override;

    // The "scanner_output_path" setting, unchanged.
    void SetOutputFolderSetting(const char* folder) { m_outputSetting = folder != nullptr ? folder : ""; }
    const std::string& GetOutputFolderSetting() const { return m_outputSetting; }
    // The program the worker starts and its first argument. By default the
    // program's own executable with kProgramEntrySwitch (the scan code is part
    // of the program); another program (a runner of the entry) gets the words
    // from "PluginsScanExec" on after `firstArgument`.
    void SetChildProgram(const char* program, const char* firstArgument);

    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    // Binds "global" (the plug-in folders preference); true when it was found.
    // The result does not keep Execute from scanning.
    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    Core::IEventProvider* GetCompletionEvent() override { return nullptr; }
    // Stops a running scan, then starts a new one and returns at once.
    void Execute() override;
    // Asks the child to close (SIGTERM), terminates it (SIGKILL) when it has not
    // ended after kCloseGraceMs, and waits for the worker. Nothing more is started.
    void Stop();

    // Set while no worker runs.
    bool IsDone() { return m_done.Wait(0); }
    // Waits up to `timeoutMs` (negative: no limit) for the worker to end.
    bool WaitDone(int timeoutMs) { return m_done.Wait(timeoutMs); }
    // The arguments of the children of the last Execute, program first.
    std::vector<std::string> GetChildArguments() const;

    // The message log as the worker's posted messages reach it.
    struct SLogTarget;

private:
    void RunWorker();
    void ReportFromWorker(int level, const std::string& text);

    std::string m_outputSetting;
    std::shared_ptr<SLogTarget> m_logTarget;
    Runtime::INamedObjectsFactory* m_global = nullptr;

    std::string m_childProgram;
    std::string m_firstArgument;
    bool m_childOverridden = false;
    std::string m_pluginFolders;
    std::string m_outputFolder;

    System::CCriticalSection m_lock; // guards m_child
    System::CProcess* m_child = nullptr;
    std::unique_ptr<System::CCommandThread> m_worker;
    Core::TCommand<CScanPluginsAction> m_workerCommand{this, &CScanPluginsAction::RunWorker};
    std::atomic<bool> m_running{false};
    System::CEvent m_done{true};
};

class CScanPluginsActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override;
    // A scan action with "scanner_output_path" (missing: "") as its output folder.
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::Audio::PluginHost
