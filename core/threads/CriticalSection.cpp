/*
 * Forwards locking to a recursive mutex, so a thread already holding a CLockableBool's lock can
 * still call its GetValue and SetValue.
 */
#include "core/threads/CriticalSection.h"

namespace Orvel::System
{

bool CCriticalSection::TryLock()
{
    return m_mutex.try_lock();
}

void CCriticalSection::Lock()
{
    m_mutex.lock();
}

void CCriticalSection::Unlock()
{
    m_mutex.unlock();
}

bool CLockableBool::GetValue()
{
    Core::CLockGuard guard(*this);
    return value;
}

void CLockableBool::SetValue(bool newValue)
{
    Core::CLockGuard guard(*this);
    value = newValue;
}

} // namespace Orvel::System
