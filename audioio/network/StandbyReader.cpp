#include "audioio/network/StandbyReader.h"

namespace Orvel::Audio::Network
{

CStandbyReader::CStandbyReader(std::mutex& conversationLock, ServeFunction serve)
    : m_conversationLock(conversationLock), m_serve(std::move(serve)), m_thread(&CStandbyReader::Run, this, false)
{
}

CStandbyReader::~CStandbyReader()
{
    {
        std::lock_guard guard(m_stateLock);
        m_quit = true;
        m_socket = Net::kInvalidSocket;
    }
    m_wake.Signal();
    m_stateChanged.notify_all();
    if (m_started)
        m_thread.Wait();
}

bool CStandbyReader::Start(float priority)
{
    if (!m_started)
        m_started = m_thread.Start(priority);
    return m_started;
}

void CStandbyReader::Attach(Net::SocketHandle socket, Net::STimeout readTimeout, Net::STimeout writeTimeout)
{
    {
        std::lock_guard guard(m_stateLock);
        m_wake.Clear();
        m_socket = socket;
        m_readTimeout = readTimeout;
        m_writeTimeout = writeTimeout;
        m_ended.store(false);
        m_parked = false;
    }
    m_stateChanged.notify_all();
}

void CStandbyReader::Detach()
{
    std::unique_lock lock(m_stateLock);
    m_socket = Net::kInvalidSocket;
    m_wake.Signal();
    m_stateChanged.wait(lock, [this] { return !m_watching; });
    // Nobody polls now, and nobody will before the next Attach.
    m_wake.Clear();
}

bool CStandbyReader::Run(void* self)
{
    static_cast<CStandbyReader*>(self)->Loop();
    return true;
}

void CStandbyReader::Loop()
{
    for (;;)
    {
        Net::SocketHandle socket = Net::kInvalidSocket;
        Net::STimeout readTimeout;
        Net::STimeout writeTimeout;
        {
            std::unique_lock lock(m_stateLock);
            m_stateChanged.wait(lock, [this]
                                { return m_quit || (m_socket != Net::kInvalidSocket && !m_parked); });
            if (m_quit)
                return;
            socket = m_socket;
            readTimeout = m_readTimeout;
            writeTimeout = m_writeTimeout;
            m_watching = true;
        }
        const bool keep = WatchOnce(socket, readTimeout, writeTimeout);
        {
            std::lock_guard guard(m_stateLock);
            m_watching = false;
            m_parked = m_parked || !keep;
        }
        m_stateChanged.notify_all();
    }
}

bool CStandbyReader::WatchOnce(Net::SocketHandle socket, Net::STimeout readTimeout, Net::STimeout writeTimeout)
{
    const Net::EPollResult polled = Net::PollSocketOrWake(socket, m_wake, readTimeout.ToMilliseconds());
    // A hang-up or error is the connection thread's to report; until Detach
    // the standby stays off a socket that would wake it at once every time.
    if (polled == Net::EPollResult::Error)
        return false;
    if (polled != Net::EPollResult::Ready)
        return true;
    std::lock_guard conversation(m_conversationLock);
    // The connection's own thread may have served what woke us while we
    // waited for the lock: serve only what still waits, and nothing once
    // Detach has begun.
    while (!m_ended.load() && m_socket.load() == socket &&
           Net::PollSocket(socket, false, 0) == Net::EPollResult::Ready)
    {
        Net::CSocketStream stream(socket, readTimeout, writeTimeout);
        const bool keep = m_serve(stream);
        m_served.fetch_add(1);
        if (!keep)
            m_ended.store(true);
    }
    return !m_ended.load();
}

} // namespace Orvel::Audio::Network
