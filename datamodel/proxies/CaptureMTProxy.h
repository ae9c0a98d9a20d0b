#pragma once

// Cross-thread proxies of a bare edit-gesture state (IConstCapture / ICapture)
// of an object owned by another thread. The proxy shows the gesture state its
// listeners last saw; the source's changes reach it on the client thread
// (posted), or at once when there is no client invoker or the source fires on
// the client thread. Gestures made through the proxy run on the owner thread
// (the caller waits) and fire the proxy's own event on the calling thread.
//
// Threads: construct, use and destroy on the client thread (any thread without
// a client invoker). The source and the invokers are not owned and must
// outlive the proxy; posted notifications that have not run at destruction
// are dropped.

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/PostedCommandGate.h"

#include <atomic>
#include <memory>

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel
{

class CConstCaptureMTProxy : public virtual Core::IConstCapture
{
public:
    CConstCaptureMTProxy(const Core::IConstCapture& source, System::IThreadInvoker* clientInvoker,
                         System::IThreadInvoker& ownerInvoker);
    CConstCaptureMTProxy(const CConstCaptureMTProxy&) = delete;
    CConstCaptureMTProxy& operator=(const CConstCaptureMTProxy&) = delete;
    ~CConstCaptureMTProxy() override;

    Core::IEventProvider& GetCaptureEvent() const override { return *m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return *m_releaseEvent; }
    bool IsCaptured() const override { return m_proxyCaptured.load(); }

protected:
    System::IThreadInvoker& GetOwnerInvoker() const { return m_ownerInvoker; }
    std::atomic<bool>& ProxyCaptured() { return m_proxyCaptured; }
    void NotifyCapture() const { m_captureEvent->Notify(); }
    void NotifyRelease() const { m_releaseEvent->Notify(); }

private:
    using Self = CConstCaptureMTProxy;

    void Connect();
    void Disconnect();
    void OnCapture();
    void OnRelease();
    void RunOrPost();
    void ApplyCaptureState();

    std::unique_ptr<Core::CEventProvider> m_captureEvent;
    std::unique_ptr<Core::CEventProvider> m_releaseEvent;
    System::IThreadInvoker* const m_clientInvoker;
    System::IThreadInvoker& m_ownerInvoker;
    std::atomic<bool> m_proxyCaptured{false};
    std::atomic<bool> m_sourceCaptured{false};
    const Core::IConstCapture& m_source;
    Core::TCommand<Self> m_onCapture{this, &Self::OnCapture};
    Core::TCommand<Self> m_onRelease{this, &Self::OnRelease};
    Core::TCommand<Self> m_captureStateCommand{this, &Self::ApplyCaptureState};
    CPostedCommandGate m_gate;
};

class CCaptureMTProxy : public CConstCaptureMTProxy, public virtual Core::ICapture
{
public:
    CCaptureMTProxy(Core::ICapture& source, System::IThreadInvoker* clientInvoker,
                    System::IThreadInvoker& ownerInvoker);

    // Forwarded to the source whatever the proxy's state; the proxy's event
    // fires only when the proxy's own state changes.
    void Capture() override;
    void Release() override;

private:
    Core::ICapture& m_writableSource;
};

} // namespace Orvel::DataModel
