#include "hosting/common/HostedParamReports.h"

#include "core/threads/SingletonInstance.h"

namespace Orvel::Audio::Hosting
{

namespace
{

// The host's report loop, shared by every hosted plug-in of the process.
using CHostedReportLoop =
    Core::TSingletonInstance<System::CMessageLoopThread, CHostedParamReports, System::CCriticalSection>;

thread_local bool t_hostedBlockThread = false;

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

CHostedParamReports::CHostedParamReports(int count, IHostedReportTarget& target)
    : m_target(target), m_count(count > 0 ? count : 0),
      m_marks(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(m_count)))
{
    for (int i = 0; i < m_count; ++i)
        m_marks[i].store(false);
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
    m_loop->RemoveSignal(m_signal);
    m_loop = nullptr;
    CHostedReportLoop::Release();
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

void CHostedParamReports::Hold()
{
    m_holds.fetch_add(1);
}

void CHostedParamReports::Release()
{
    if (m_holds.fetch_sub(1) == 1 && m_marked.load() > 0 && !m_stopped.load())
        m_signal.Raise();
}

bool CHostedParamReports::IsIdle() const
{
    return m_marked.load() == 0 && !m_serving.load() && !m_signal.IsRaised();
}

void CHostedParamReports::Serve()
{
    m_serving.store(true);
    // A hold that began meanwhile keeps the marks: its Release raises again.
    for (int i = 0; i < m_count && m_holds.load() == 0; ++i)
    {
        if (!m_marks[i].exchange(false))
            continue;
        m_marked.fetch_sub(1);
        m_target.TakeHandedOverReport(i);
    }
    m_serving.store(false);
    if (m_holds.load() == 0 && m_marked.load() > 0)
        m_signal.Raise();
}

} // namespace Orvel::Audio::Hosting
