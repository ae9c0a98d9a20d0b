/*
 * Counts explicit and automatic gestures in one m_count, so the capture is taken at 0 to 1 and
 * released at 1 to 0.
 */
#include "hosting/vst3/VST3EditGestures.h"

namespace Orvel::Audio::VST3Host
{

int CVST3EditGestures::GetGestureCount() const
{
    Core::CLockGuard guard(&m_lock);
    return m_count;
}

void CVST3EditGestures::BeginGesture()
{
    Core::CLockGuard guard(&m_lock);
    if (m_count++ == 0)
        m_capture.Capture();
}

void CVST3EditGestures::EndLocked()
{
    if (m_count == 0)
        return;
    if (--m_count == 0)
        m_capture.Release();
}

void CVST3EditGestures::EndGesture()
{
    Core::CLockGuard guard(&m_lock);
    EndLocked();
}

void CVST3EditGestures::NotifyStateChanged()
{
    // Marked first: set after the opening, a tick in between would find no change and could close
    // the new gesture at once.
    m_changedSinceTick.store(true);
    {
        Core::CLockGuard guard(&m_lock);
        if (!m_capture.IsCaptured() && !m_automatic)
        {
            m_automatic = true;
            // A BeginGesture during the automatic gesture makes 2; the closing tick leaves 1,
            // still captured.
            if (m_count++ == 0)
                m_capture.Capture();
        }
    }
    m_stateChanged.Notify();
}

void CVST3EditGestures::OnTick()
{
    if (m_changedSinceTick.exchange(false))
        return;
    Core::CLockGuard guard(&m_lock);
    if (!m_automatic)
        return;
    m_automatic = false;
    EndLocked();
}

} // namespace Orvel::Audio::VST3Host
