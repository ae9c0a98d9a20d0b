#pragma once

// One dedicated thread that runs one command each time it is triggered
// (sending MIDI output, serving a network session). Triggers that arrive
// before the thread wakes coalesce into one run; a trigger while stopped is
// remembered and runs after the next Start.
//
// Start, Stop, SetCommand and destruction belong to the owner's thread;
// Trigger may be called from any thread, the audio thread included.

#include "core/threads/SyncEvents.h"
#include "dsp/runtime/WorkerTask.h"

#include <atomic>
#include <memory>

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::System
{

class CCommandThread;

class CWorkerThread : public virtual IWorkerTask
{
public:
    // priority: the framework's 0..1 scale (below 0 keeps the creator's).
    explicit CWorkerThread(float priority = 0.5f, bool startNow = false);
    // Stops the thread, then deletes the command when owned.
    ~CWorkerThread() override;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Replaces the command run per trigger (null: runs nothing). The previous
    // one is deleted when owned and not the new one. Call while stopped, or
    // accept that a run in progress finishes with the old command.
    void SetCommand(Core::ICommand* command, bool owned = true);

    void Trigger() override;
    // Starts the thread when it is not running.
    void Start();
    // When running: asks the thread to end and waits for it.
    void Stop();
    bool IsRunning() const { return m_running.load(); }

private:
    void Loop();

    std::unique_ptr<CCommandThread> m_thread;
    std::atomic<bool> m_running = false;
    float m_priority;
    std::atomic<Core::ICommand*> m_command = nullptr;
    bool m_owned = true;
    CWaitableEvent m_event;
};

} // namespace Orvel::System
