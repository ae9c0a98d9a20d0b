#pragma once

// An edit gesture that any thread may begin and end: the captured flag
// changes only by compare-and-swap, so of two threads that capture (or
// release) at once exactly one fires the event. The events are thread-safe
// providers; listeners run on the thread whose change succeeded.

#include "core/threads/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

#include <atomic>

namespace Orvel::DataModel
{

class CMTCapture : public virtual Core::ICapture
{
public:
    CMTCapture() = default;
    CMTCapture(const CMTCapture&) = delete;
    CMTCapture& operator=(const CMTCapture&) = delete;

    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captured.load() == 1; }
    // 0 -> 1 fires the capture event; while captured nothing happens.
    void Capture() override;
    // 1 -> 0 fires the release event; while released nothing happens.
    void Release() override;

private:
    std::atomic<int> m_captured{0};
    mutable System::CMTEventProvider m_captureEvent;
    mutable System::CMTEventProvider m_releaseEvent;
};

} // namespace Orvel::DataModel
