#include "hosting/vst3/VST3EditGestures.h"

namespace Orvel::Audio::VST3Host
{

void CVST3EditGestures::BeginGesture()
{
    if (m_count.fetch_add(1) == 0)
        m_capture.Capture();
}

void CVST3EditGestures::EndGesture()
{
    int count = m_count.load();
    while (count > 0 && !m_count.compare_exchange_weak(count, count - 1))
    {
    }
    if (count == 1)
        m_capture.Release();
}

void CVST3EditGestures::NotifyStateChanged()
{
    m_changedSinceTick.store(true);
    int expected = 0;
    if (!m_capture.IsCaptured() && m_automatic.compare_exchange_strong(expected, 1))
        if (m_count.fetch_add(1) == 0)
            m_capture.Capture();
    m_stateChanged.Notify();
}

void CVST3EditGestures::OnTick()
{
    if (m_changedSinceTick.exchange(false))
        return;
    int expected = 1;
    if (m_automatic.compare_exchange_strong(expected, 0))
        EndGesture();
}

} // namespace Orvel::Audio::VST3Host
