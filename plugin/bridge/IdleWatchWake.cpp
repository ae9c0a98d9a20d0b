#include "plugin/bridge/IdleWatchWake.h"

#include "core/base/Command.h"
#include "core/timers/MessageLoop.h"
#include "datamodel/processing/ProcessingWake.h"
#include "plugin/bridge/CoreProcessingBridge.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Orvel::Audio::Plugin
{

namespace
{

class CWakeList : public Core::ICommand
{
public:
    // Runs on the worker, once per batch of announcements.
    void Execute() override
    {
        std::lock_guard guard(m_lock);
        for (CCoreProcessingBridge* bridge : m_bridges)
            bridge->WakeIdleWatchdog();
    }

    void Add(CCoreProcessingBridge& bridge, System::CMessageLoop& worker)
    {
        std::lock_guard attach(m_attachLock);
        bool first = false;
        {
            std::lock_guard guard(m_lock);
            if (std::find(m_bridges.begin(), m_bridges.end(), &bridge) != m_bridges.end())
                return;
            first = m_bridges.empty();
            m_bridges.push_back(&bridge);
        }
        if (first)
        {
            worker.AddSignal(m_signal);
            DSP::SetOutputsPublishedHook(&Announce);
        }
    }

    void Remove(CCoreProcessingBridge& bridge, System::CMessageLoop& worker)
    {
        std::lock_guard attach(m_attachLock);
        bool last = false;
        {
            // A wake in progress holds the list: the bridge leaves it once that is over.
            std::lock_guard guard(m_lock);
            const auto found = std::find(m_bridges.begin(), m_bridges.end(), &bridge);
            if (found == m_bridges.end())
                return;
            m_bridges.erase(found);
            last = m_bridges.empty();
        }
        if (last)
        {
            DSP::SetOutputsPublishedHook(nullptr);
            // Outside the list's lock: the removal waits for a run of the command.
            worker.RemoveSignal(m_signal);
        }
    }

    static CWakeList& Get()
    {
        // Never destroyed: a job thread may still announce while the process ends.
        static CWakeList* list = new CWakeList;
        return *list;
    }

private:
    static void Announce() { Get().m_signal.Raise(); }

    std::mutex m_attachLock; // orders hooking and unhooking
    std::mutex m_lock;       // the list; taken by the wake
    std::vector<CCoreProcessingBridge*> m_bridges;
    System::CLoopSignal m_signal{this};
};

} // namespace

void CIdleWatchWake::Add(CCoreProcessingBridge& bridge, System::CMessageLoop& worker)
{
    CWakeList::Get().Add(bridge, worker);
}

void CIdleWatchWake::Remove(CCoreProcessingBridge& bridge, System::CMessageLoop& worker)
{
    CWakeList::Get().Remove(bridge, worker);
}

} // namespace Orvel::Audio::Plugin
