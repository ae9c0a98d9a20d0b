#include "hosting/common/HostedParamReports.h"

#include "core/threads/SingletonInstance.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <cassert>
#include <thread>

namespace Orvel::Audio::Hosting
{

namespace
{

// The host's report loop, shared by every hosted plug-in of the process.
using CHostedReportLoop =
    Core::TSingletonInstance<System::CMessageLoopThread, CHostedParamReports, System::CCriticalSection>;

thread_local bool t_hostedBlockThread = false;

// Invoked on the report loop only to learn that the serve before it returned.
class CAfterServe : public Core::ICommand
{
public:
    void Execute() override {}
};
// The innermost value being set on this thread; each links to the one it runs inside.
thread_local const CHostedValueBeingSet* t_innermostValueBeingSet = nullptr;

} // namespace

CHostedBlockScope::CHostedBlockScope() : m_outer(t_hostedBlockThread)
{
    t_hostedBlockThread = true;
}

CHostedBlockScope::~CHostedBlockScope()
{
    t_hostedBlockThread = m_outer;
}

bool CHostedBlockScope::IsBlockThread()
{
    return t_hostedBlockThread;
}

CHostedValueBeingSet::CHostedValueBeingSet(const void* param) : m_param(param), m_outer(t_innermostValueBeingSet)
{
    t_innermostValueBeingSet = this;
}

CHostedValueBeingSet::~CHostedValueBeingSet()
{
    t_innermostValueBeingSet = m_outer;
}

bool CHostedValueBeingSet::IsBeingSetHere(const void* param)
{
    for (const CHostedValueBeingSet* set = t_innermostValueBeingSet; set != nullptr; set = set->m_outer)
        if (set->m_param == param)
            return true;
    return false;
}

CHostedParamReports::CHostedParamReports(int count, IHostedReportTarget& target)
    : m_target(target), m_count(count > 0 ? count : 0),
      m_marks(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(m_count))),
      m_calls(std::make_unique<SCall[]>(kCallCapacity))
{
    for (int i = 0; i < m_count; ++i)
        m_marks[i].store(false);
    for (int i = 0; i < kCallCapacity; ++i)
        m_calls[i].sequence.store(static_cast<std::size_t>(i));
    m_loop = &CHostedReportLoop::Acquire();
    m_loop->AddSignal(m_signal);
}

CHostedParamReports::~CHostedParamReports()
{
    Stop();
}

void CHostedParamReports::Stop()
{
    if (m_stopped.exchange(true))
        return;
    // The serve goes on reading this object once its listener returns.
    assert(!(m_serving.load() && m_loop->IsTargetThread()) &&
           "a listener on the report loop destroys its plug-in through DestroyHostedPlugin");
    m_loop->RemoveSignal(m_signal);
    m_loop = nullptr;
    CHostedReportLoop::Release();
}

bool CHostedParamReports::IsReportLoopThread()
{
    System::CMessageLoopThread* loop = CHostedReportLoop::GetInstance();
    return loop != nullptr && loop->IsTargetThread();
}

void CHostedParamReports::RunAfterServe(std::function<void()> work)
{
    if (!IsReportLoopThread())
    {
        work();
        return;
    }
    // The loop serves its commands and signals in turn: a command invoked on
    // it runs once the serve in progress has returned.
    System::CMessageLoopThread& loop = CHostedReportLoop::Acquire();
    std::thread([&loop, work = std::move(work)] {
        CAfterServe afterServe;
        loop.Invoke(&afterServe, false);
        work();
        CHostedReportLoop::Release();
    }).detach();
}

void DestroyHostedPlugin(Plugin::IAudioPlugin* plugin)
{
    if (plugin != nullptr)
        CHostedParamReports::RunAfterServe([plugin] { delete plugin; });
}

void CHostedParamReports::HandOver(int index)
{
    if (index < 0 || index >= m_count || m_stopped.load())
        return;
    // The count before the mark: a serve that takes the mark finds it counted.
    if (!m_marks[index].load(std::memory_order_relaxed))
    {
        m_marked.fetch_add(1);
        if (m_marks[index].exchange(true))
            m_marked.fetch_sub(1);
    }
    if (m_holds.load() == 0)
        m_signal.Raise();
}

static_assert((CHostedParamReports::kCallCapacity & (CHostedParamReports::kCallCapacity - 1)) == 0,
              "the call queue's positions wrap by a mask");

bool CHostedParamReports::HandOverCall(int code, int argument, int valueFirst)
{
    if (m_stopped.load())
        return false;
    // A bounded queue of many producers and one consumer: a producer claims the
    // cell whose sequence equals its position, then publishes it by position + 1.
    constexpr std::size_t kMask = kCallCapacity - 1;
    std::size_t position = m_callsIn.load(std::memory_order_relaxed);
    SCall* cell = nullptr;
    for (;;)
    {
        cell = &m_calls[position & kMask];
        const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
        const auto turn = static_cast<std::ptrdiff_t>(sequence - position);
        if (turn == 0)
        {
            if (m_callsIn.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (turn < 0)
        {
            m_droppedCalls.fetch_add(1);
            return false;
        }
        else
            position = m_callsIn.load(std::memory_order_relaxed);
    }
    cell->code = code;
    cell->argument = argument;
    cell->valueFirst = valueFirst;
    cell->sequence.store(position + 1, std::memory_order_release);
    if (m_holds.load() == 0)
        m_signal.Raise();
    return true;
}

bool CHostedParamReports::TakeCall(int& code, int& argument, int& valueFirst)
{
    constexpr std::size_t kMask = kCallCapacity - 1;
    const std::size_t position = m_callsOut.load(std::memory_order_relaxed);
    SCall& cell = m_calls[position & kMask];
    if (cell.sequence.load(std::memory_order_acquire) != position + 1)
        return false;
    code = cell.code;
    argument = cell.argument;
    valueFirst = cell.valueFirst;
    m_callsOut.store(position + 1, std::memory_order_relaxed);
    cell.sequence.store(position + kCallCapacity, std::memory_order_release);
    return true;
}

bool CHostedParamReports::ServeMark(int index)
{
    if (index < 0 || index >= m_count || !m_marks[index].exchange(false))
        return false;
    m_marked.fetch_sub(1);
    m_target.TakeHandedOverReport(index);
    return true;
}

void CHostedParamReports::Hold()
{
    m_holds.fetch_add(1);
}

void CHostedParamReports::Release()
{
    if (m_holds.fetch_sub(1) == 1 && (m_marked.load() > 0 || HasCalls()) && !m_stopped.load())
        m_signal.Raise();
}

bool CHostedParamReports::HasCalls() const
{
    return m_callsIn.load() != m_callsOut.load();
}

bool CHostedParamReports::IsIdle() const
{
    return m_marked.load() == 0 && !HasCalls() && !m_serving.load() && !m_signal.IsRaised();
}

void CHostedParamReports::Serve()
{
    m_serving.store(true);
    // A hold that began meanwhile keeps the calls and the marks: its Release raises again.
    int code = 0;
    int argument = 0;
    int valueFirst = -1;
    while (m_holds.load() == 0 && TakeCall(code, argument, valueFirst))
    {
        ServeMark(valueFirst);
        m_target.TakeHandedOverCall(code, argument);
    }
    for (int i = 0; i < m_count && m_holds.load() == 0; ++i)
        ServeMark(i);
    m_serving.store(false);
    if (m_holds.load() == 0 && (m_marked.load() > 0 || HasCalls()))
        m_signal.Raise();
}

} // namespace Orvel::Audio::Hosting
