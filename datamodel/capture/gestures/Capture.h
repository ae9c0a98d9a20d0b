#pragma once

// A stand-alone edit-gesture state with its capture and release events, for
// objects that present a value as a capture object without a gesture of their
// own. Belongs to one thread; the events fire on the calling thread.

#include "core/threads/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::DataModel
{

class CCapture : public virtual Core::ICapture
{
public:
    CCapture() = default;
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captured; }
    // Fire only when the state changes.
    void Capture() override;
    void Release() override;

private:
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    bool m_captured = false;
};

} // namespace Orvel::DataModel
