#pragma once

// The edit gestures of a hosted VST 3 plug-in as one capture of the host
// model: explicit gestures (begin/end edit, group edits, state locks, state
// loads) nest and capture once, from the first begin to the last end; a
// state change reported outside any gesture opens an automatic gesture that
// closes at the first tick of the processor's message loop without a further
// change, so that a burst of changes makes one undo step.
//
// Threads: the plug-in reports on whatever thread it uses, the tick comes from
// the message-loop thread. The count, the automatic flag and the capture change
// together under one (recursive) lock: counted with atomics alone, a release
// could overtake the capture it ends, or a tick could close an automatic
// gesture before its count was taken, and the host would stay captured. The
// state-changed event fires outside the lock. An end without a matching begin
// (a plug-in's surplus endEdit) is ignored, so the count never goes below zero
// and later gestures still capture.

#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "datamodel/capture/gestures/MTCapture.h"

#include <atomic>

namespace Orvel::Audio::VST3Host
{

class CVST3EditGestures
{
public:
    CVST3EditGestures() = default;
    CVST3EditGestures(const CVST3EditGestures&) = delete;
    CVST3EditGestures& operator=(const CVST3EditGestures&) = delete;

    // Count + 1; the first begin captures.
    void BeginGesture();
    // Count - 1; the last end releases. Nothing while the count is 0.
    void EndGesture();
    // Marks a change since the last tick; outside a capture opens the automatic
    // gesture (once); then fires the state-changed event.
    void NotifyStateChanged();
    // A tick after one without changes closes the automatic gesture.
    void OnTick();

    const DataModel::CMTCapture& GetCapture() const { return m_capture; }
    Core::IEventProvider& GetStateChangedEvent() { return m_stateChanged; }
    int GetGestureCount() const;

private:
    // Count - 1 and the release at 0; the lock held.
    void EndLocked();

    mutable System::CCriticalSection m_lock;
    DataModel::CMTCapture m_capture;
    System::CMTEventProvider m_stateChanged;
    int m_count = 0;
    bool m_automatic = false;
    std::atomic<bool> m_changedSinceTick{false};
};

} // namespace Orvel::Audio::VST3Host
