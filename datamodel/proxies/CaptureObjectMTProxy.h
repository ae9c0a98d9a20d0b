#pragma once

// Cross-thread proxies of capture objects: a thread that does not own a
// capture object uses it through a proxy that implements the same interfaces.
//
// Two invokers: the owner invoker runs every read and write of the source on
// the source's thread, synchronously (the caller waits); the client invoker
// (may be null) is the invoker of the thread that uses the proxy, to which
// change notifications are posted. Without a client invoker the proxy's events
// are thread-safe providers, notified when the source changes or at the next
// read or Update, always in the owner's context: on the owner thread, or on
// the calling thread under the owner invoker's lock when that invoker runs
// commands inline (a shared metadata store's).
//
// The proxy keeps a copy of the value, of the value text and of the
// description, refreshed lazily on the owner thread after the source's events
// mark them stale. Any number of source changes before delivery give one
// notification. The proxy's own SetValue notifies its listeners at once, on
// the calling thread, and no echo follows.
//
// Threads: construct, use and destroy the proxy on the client thread (any
// thread without a client invoker). Construction and destruction each wait for
// one call on the owner thread. The source and both invokers are not owned and
// must outlive the proxy. Commands posted to the client invoker that have not
// run when the proxy is destroyed do nothing when they run.
//
// Locks: the proxy's lock guards its copies only and is never held while the
// proxy calls out (invoking the owner, notifying listeners), so it nests inside
// any lock of the source's store and never around one.

#include "core/CharString.h"
#include "core/CriticalSection.h"
#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/capture/base/PostedCommandGate.h"
#include "datamodel/proxies/ProxyInterfaces.h"
#include "math/Function.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel
{

template <typename ConstObject, typename Info>
class TConstCaptureObjectMTProxy : public virtual TIConstCaptureObjectProxy<ConstObject>
{
public:
    using Value = decltype(std::declval<const ConstObject&>().GetValue());
    using InfoInterface = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const ConstObject&>().GetInfo())>>;
    using Equals = typename TCaptureKind<InfoInterface>::Equals;

    TConstCaptureObjectMTProxy(const ConstObject& source, System::IThreadInvoker* clientInvoker,
                               System::IThreadInvoker& ownerInvoker);
    TConstCaptureObjectMTProxy(const TConstCaptureObjectMTProxy&) = delete;
    TConstCaptureObjectMTProxy& operator=(const TConstCaptureObjectMTProxy&) = delete;
    ~TConstCaptureObjectMTProxy() override;

    Core::IEventProvider& GetValueChangedEvent() const override { return *m_valueChangedEvent; }
    // Without a client invoker, delivers pending changes first. The text
    // pointer or reference answered is the proxy's copy, valid until the next
    // refresh.
    Value GetValue() const override;

    Core::IEventProvider& GetCaptureEvent() const override { return *m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return *m_releaseEvent; }
    // Without a client invoker, first takes over a gesture change of the source
    // and fires the capture or release event for it.
    bool IsCaptured() const override;

    // The proxy's copy of the description (refreshed first when there is no
    // client invoker). Its changed event fires, on the client thread, after a
    // change of the source's description has been copied.
    const InfoInterface& GetInfo() const override;
    const InfoInterface& GetObjectInfo() const override { return GetInfo(); }
    // A new copy (delete[] by the caller); without a client invoker, delivers
    // pending changes first.
    const char* GetValueText() const override;

    void Update() override;
    void EnableUpdate(bool enabled) override;

protected:
    void RefreshValueIfStale() const;
    // Runs on the owner thread, synchronously.
    void InvokeOnOwner(Core::ICommand& command) const;
    System::IThreadInvoker& OwnerInvoker() const { return m_ownerInvoker; }
    void Notify(const Core::CEventProvider& event) const;
    void NotifyValueChanged() const { Notify(*m_valueChangedEvent); }
    void NotifyCapture() const { Notify(*m_captureEvent); }
    void NotifyRelease() const { Notify(*m_releaseEvent); }

    // The write path of the writable proxy. Returns whether the copy changed.
    bool StoreInCache(Value value);
    // On the owner thread: writes the copy into `target` without posting the
    // source's echo back to the proxy.
    template <typename Target>
    void WriteCacheTo(Target& target);

    std::atomic<bool>& ProxyCaptured() const { return m_proxyCaptured; }
    std::atomic<bool>& TextStale() const { return m_textStale; }

private:
    using Self = TConstCaptureObjectMTProxy;
    using Cache = Core::TValue<Value, Core::CEventProvider, Equals>;

    void Connect();
    void Disconnect();

    // Source listeners (owner thread).
    void OnValueChanged();
    void OnCapture();
    void OnRelease();
    void OnDescriptionChanged();
    void OnDisplayChanged();
    // Runs the command at once without a client invoker or on its thread, else posts it.
    void RunOrPost(Core::ICommand& command);

    // Client side.
    void ApplyCaptureState();
    void DeliverValueChange();
    void DeliverDescriptionChange();
    void RefreshTextIfStale() const;
    void RefreshDescriptionIfStale() const;

    // Owner side.
    void RefreshValue();
    void RefreshText();
    void RefreshDescription();

    std::unique_ptr<Core::CEventProvider> m_valueChangedEvent;
    std::unique_ptr<Core::CEventProvider> m_captureEvent;
    std::unique_ptr<Core::CEventProvider> m_releaseEvent;
    Core::IEventProvider* m_displayChangedEvent = nullptr; // owned; from the source's metadata
    System::IThreadInvoker* const m_clientInvoker;
    std::atomic<bool> m_forwarding{true};
    System::IThreadInvoker& m_ownerInvoker;

    // Guarded by m_lock.
    Cache m_cache;
    Info m_info;
    Core::CCharString m_text;

    mutable std::atomic<bool> m_valueStale{true};
    mutable std::atomic<bool> m_descriptionStale{true};
    mutable std::atomic<bool> m_textStale{true};
    std::atomic<std::int32_t> m_valueChangePending{0};
    std::atomic<std::int32_t> m_descriptionChangePending{0};
    mutable std::atomic<bool> m_proxyCaptured{false};
    std::atomic<bool> m_sourceCaptured{false};

    const ConstObject* const m_source;

    Core::TCommand<Self> m_onValueChanged{this, &Self::OnValueChanged};
    Core::TCommand<Self> m_onCapture{this, &Self::OnCapture};
    Core::TCommand<Self> m_onRelease{this, &Self::OnRelease};
    Core::TCommand<Self> m_onDescriptionChanged{this, &Self::OnDescriptionChanged};
    Core::TCommand<Self> m_onDisplayChanged{this, &Self::OnDisplayChanged};
    Core::TCommand<IProxyValueUpdate> m_updateCommand{this, &IProxyValueUpdate::Update};
    Core::TCommand<Self> m_captureStateCommand{this, &Self::ApplyCaptureState};
    mutable Core::TCommand<Self> m_refreshValueCommand{this, &Self::RefreshValue};
    mutable Core::TCommand<Self> m_refreshTextCommand{this, &Self::RefreshText};
    mutable Core::TCommand<Self> m_refreshDescriptionCommand{this, &Self::RefreshDescription};

    std::atomic<bool> m_updateEnabled{true};
    mutable System::CCriticalSection m_lock;
    CPostedCommandGate m_gate;
};

template <typename Object, typename ConstObject, typename Info>
class TCaptureObjectMTProxy : public TConstCaptureObjectMTProxy<ConstObject, Info>,
                              public virtual TICaptureObjectProxy<ConstObject, Object>
{
public:
    using Base = TConstCaptureObjectMTProxy<ConstObject, Info>;
    using typename Base::Value;

    TCaptureObjectMTProxy(Object& source, System::IThreadInvoker* clientInvoker, System::IThreadInvoker& ownerInvoker);

    // Writes the value into the source on the owner thread, also when the copy
    // already holds it; notifies the proxy's listeners on the calling thread
    // only when the copy changed.
    void SetValue(Value value) override;
    // Forwards the text to the source on the owner thread; the change comes
    // back through the source's event like any other.
    void SetValueFromText(const char* text) override { TrySetValueFromText(text); }
    // The same, answering the source's verdict: false when the source did not
    // take the text (a parameter text that does not parse, or a kind without a
    // text form).
    bool TrySetValueFromText(const char* text);
    // Forwarded to the source whatever the proxy's state; the proxy's own event
    // fires, on the calling thread, only when the proxy's state changes.
    void Capture() override;
    void Release() override;

private:
    Object* const m_writableSource;
};

namespace Objects
{
using CConstCaptureParamMTProxy = TConstCaptureObjectMTProxy<IConstCaptureParam, CParamInfo>;
using CCaptureParamMTProxy = TCaptureObjectMTProxy<ICaptureParam, IConstCaptureParam, CParamInfo>;
using CConstCaptureStringMTProxy = TConstCaptureObjectMTProxy<IConstCaptureString, CStringInfo>;
using CCaptureStringMTProxy = TCaptureObjectMTProxy<ICaptureString, IConstCaptureString, CStringInfo>;
using CConstCaptureCurveMTProxy = TConstCaptureObjectMTProxy<IConstCaptureCurve, CCurveInfo>;
using CCaptureCurveMTProxy = TCaptureObjectMTProxy<ICaptureCurve, IConstCaptureCurve, CCurveInfo>;
using CConstCaptureSurfaceMTProxy = TConstCaptureObjectMTProxy<IConstCaptureSurface, CSurfaceInfo>;
using CCaptureSurfaceMTProxy = TCaptureObjectMTProxy<ICaptureSurface, IConstCaptureSurface, CSurfaceInfo>;
using CConstCaptureCustomPropertyMTProxy = TConstCaptureObjectMTProxy<IConstCaptureCustomProperty, CCustomPropertyInfo>;
using CCaptureCustomPropertyMTProxy =
    TCaptureObjectMTProxy<ICaptureCustomProperty, IConstCaptureCustomProperty, CCustomPropertyInfo>;
} // namespace Objects

// Instantiated once, in the source file, for the five kinds.
extern template class TConstCaptureObjectMTProxy<Objects::IConstCaptureParam, Objects::CParamInfo>;
extern template class TConstCaptureObjectMTProxy<Objects::IConstCaptureString, Objects::CStringInfo>;
extern template class TConstCaptureObjectMTProxy<Objects::IConstCaptureCurve, Objects::CCurveInfo>;
extern template class TConstCaptureObjectMTProxy<Objects::IConstCaptureSurface, Objects::CSurfaceInfo>;
extern template class TConstCaptureObjectMTProxy<Objects::IConstCaptureCustomProperty, Objects::CCustomPropertyInfo>;
extern template class TCaptureObjectMTProxy<Objects::ICaptureParam, Objects::IConstCaptureParam, Objects::CParamInfo>;
extern template class TCaptureObjectMTProxy<Objects::ICaptureString, Objects::IConstCaptureString, Objects::CStringInfo>;
extern template class TCaptureObjectMTProxy<Objects::ICaptureCurve, Objects::IConstCaptureCurve, Objects::CCurveInfo>;
extern template class TCaptureObjectMTProxy<Objects::ICaptureSurface, Objects::IConstCaptureSurface,
                                            Objects::CSurfaceInfo>;
extern template class TCaptureObjectMTProxy<Objects::ICaptureCustomProperty, Objects::IConstCaptureCustomProperty,
                                            Objects::CCustomPropertyInfo>;

} // namespace Orvel::DataModel
