/*
 * Keeps two flags: the state last reported by the source and the state shown to the proxy's
 * listeners. Source events write the first, and ApplyCaptureState brings the second in line,
 * directly or through a posted command. Gestures made through the writable proxy set the shown
 * state first and then call the source on the owner thread.
 */
#include "datamodel/proxies/CaptureMTProxy.h"

#include "core/threads/ThreadInvoker.h"

namespace Orvel::DataModel
{

namespace
{

// With a client invoker the events fire on the client thread, so a plain provider is enough;
// without one, they fire on whichever thread brings the change.
std::unique_ptr<Core::CEventProvider> MakeGestureEvent(const System::IThreadInvoker* clientInvoker)
{
    if (clientInvoker != nullptr)
        return std::make_unique<Core::CEventProvider>();
    return std::make_unique<System::CMTEventProvider>();
}

} // namespace

CConstCaptureMTProxy::CConstCaptureMTProxy(const Core::IConstCapture& source, System::IThreadInvoker* clientInvoker,
                                           System::IThreadInvoker& ownerInvoker)
    : m_captureEvent(MakeGestureEvent(clientInvoker)),
      m_releaseEvent(MakeGestureEvent(clientInvoker)),
      m_clientInvoker(clientInvoker),
      m_ownerInvoker(ownerInvoker),
      m_source(source)
{
    Core::TCommand<Self> connect(this, &Self::Connect);
    m_ownerInvoker.Invoke(&connect, false);
}

CConstCaptureMTProxy::~CConstCaptureMTProxy()
{
    m_gate.Close();
    Core::TCommand<Self> disconnect(this, &Self::Disconnect);
    m_ownerInvoker.Invoke(&disconnect, false);
}

void CConstCaptureMTProxy::Connect()
{
    m_source.GetCaptureEvent().Connect(&m_onCapture);
    m_source.GetReleaseEvent().Connect(&m_onRelease);
    // Both flags start equal, so a gesture already under way shows as captured without a capture
    // event.
    const bool captured = m_source.IsCaptured();
    m_proxyCaptured.store(captured);
    m_sourceCaptured.store(captured);
}

void CConstCaptureMTProxy::Disconnect()
{
    m_source.GetCaptureEvent().Disconnect(&m_onCapture);
    m_source.GetReleaseEvent().Disconnect(&m_onRelease);
}

void CConstCaptureMTProxy::OnCapture()
{
    m_sourceCaptured.store(true);
    if (!m_proxyCaptured.load())
        RunOrPost();
}

void CConstCaptureMTProxy::OnRelease()
{
    m_sourceCaptured.store(false);
    if (m_proxyCaptured.load())
        RunOrPost();
}

void CConstCaptureMTProxy::RunOrPost()
{
    if (m_clientInvoker == nullptr || m_clientInvoker->IsTargetThread())
        ApplyCaptureState();
    else
        m_gate.Post(*m_clientInvoker, m_captureStateCommand);
}

void CConstCaptureMTProxy::ApplyCaptureState()
{
    // Reads the latest state, not the one that caused the post. If capture and release both happen
    // before this runs, both flags are false and no event fires.
    const bool captured = m_sourceCaptured.load();
    if (m_proxyCaptured.exchange(captured) == captured)
        return;
    if (captured)
        NotifyCapture();
    else
        NotifyRelease();
}

// Holds the same source a second time, since the base class sees it only as const.
CCaptureMTProxy::CCaptureMTProxy(Core::ICapture& source, System::IThreadInvoker* clientInvoker,
                                 System::IThreadInvoker& ownerInvoker)
    : CConstCaptureMTProxy(source, clientInvoker, ownerInvoker), m_writableSource(source)
{
}

void CCaptureMTProxy::Capture()
{
    // Set before the source is called, so OnCapture, if triggered by that call, finds the state
    // already shown and posts nothing; the event then fires once, below.
    const bool wasCaptured = ProxyCaptured().exchange(true);
    Core::TCommand<Core::ICapture> command(&m_writableSource, &Core::ICapture::Capture);
    GetOwnerInvoker().Invoke(&command, false);
    if (!wasCaptured)
        NotifyCapture();
}

void CCaptureMTProxy::Release()
{
    const bool wasCaptured = ProxyCaptured().exchange(false);
    Core::TCommand<Core::ICapture> command(&m_writableSource, &Core::ICapture::Release);
    GetOwnerInvoker().Invoke(&command, false);
    if (wasCaptured)
        NotifyRelease();
}

} // namespace Orvel::DataModel
