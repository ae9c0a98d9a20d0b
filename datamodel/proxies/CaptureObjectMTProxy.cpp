/*
 * Mirrors an object that lives on an owner thread so that another thread can read and write it.
 * The source's events run listeners that set flags: stale flags say which copy must be fetched
 * again, pending flags say which notification is still due. Delivery takes a pending flag and
 * notifies, either directly or through a command posted to the client thread. Reads fetch a stale
 * copy by a synchronous call on the owner, while writes go into the copy first and from there into
 * the source. Construction must connect, and destruction disconnect, on the owner.
 */
#include "datamodel/capture/objects/ValueTextInput.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"

#include "core/Command.h"
#include "core/ThreadInvoker.h"

namespace Orvel::DataModel
{

namespace
{

// A command that runs a callable; lives on the caller's stack for the
// duration of one synchronous call on the owner thread.
template <typename F>
class TCallCommand : public Core::ICommand
{
public:
    explicit TCallCommand(F function) : m_function(std::move(function)) {}
    void Execute() override { m_function(); }

private:
    F m_function;
};

// The command dies when this function returns, so the invocation must have finished by then. That
// is also why callers may pass lambdas that capture their locals by reference.
template <typename F>
void InvokeCall(System::IThreadInvoker& invoker, F function)
{
    TCallCommand<F> command(std::move(function));
    invoker.Invoke(&command, false);
}

std::unique_ptr<Core::CEventProvider> MakeProxyEvent(const System::IThreadInvoker* clientInvoker)
{
    // With a client invoker the proxy notifies only on the client thread.
    if (clientInvoker != nullptr)
        return std::make_unique<Core::CEventProvider>();
    // Reads on several threads and the source's own events can all reach this provider, so it has
    // to do its own locking.
    return std::make_unique<System::CMTEventProvider>();
}

// The cast is to a reference, so a description whose event has another type throws std::bad_cast
// instead of giving a null pointer.
Core::CEventProvider& ChangedProviderOf(const IConstObjectInfo& info)
{
    // Every description keeps its changed event in a Core::CEventProvider.
    return dynamic_cast<Core::CEventProvider&>(info.GetChangedEvent());
}

} // namespace

template <typename ConstObject, typename Info>
TConstCaptureObjectMTProxy<ConstObject, Info>::TConstCaptureObjectMTProxy(const ConstObject& source,
                                                                          System::IThreadInvoker* clientInvoker,
                                                                          System::IThreadInvoker& ownerInvoker)
    : m_valueChangedEvent(MakeProxyEvent(clientInvoker)),
      m_captureEvent(MakeProxyEvent(clientInvoker)),
      m_releaseEvent(MakeProxyEvent(clientInvoker)),
      m_clientInvoker(clientInvoker),
      m_ownerInvoker(ownerInvoker),
      m_source(&source)
{
    // Done in the body, when the listener commands, the flags and the lock have all been
    // constructed: the source may call a listener as soon as it is connected.
    InvokeCall(m_ownerInvoker, [this] { Connect(); });
    if (m_proxyCaptured.load())
        Notify(*m_captureEvent);
}

template <typename ConstObject, typename Info>
TConstCaptureObjectMTProxy<ConstObject, Info>::~TConstCaptureObjectMTProxy()
{
    // The gate closes first because the source can still call the listeners until Disconnect has
    // run on the owner thread, and those calls may post commands.
    m_gate.Close();
    InvokeCall(m_ownerInvoker, [this] { Disconnect(); });
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::Connect()
{
    m_source->GetCaptureEvent().Connect(&m_onCapture);
    m_source->GetReleaseEvent().Connect(&m_onRelease);
    m_source->GetValueChangedEvent().Connect(&m_onValueChanged);
    // Read through the const base interface; Disconnect reaches the event the same way, so both
    // calls address the same provider.
    const IConstObjectInfo& sourceInfo = m_source->GetInfo();
    sourceInfo.GetChangedEvent().Connect(&m_onDescriptionChanged);

    if (const Runtime::IClonableNamedObjectsFactory* metadata = sourceInfo.GetUserData())
    {
        // The static cast relies on the type id requested in the same call, so the two must be
        // changed together. The result may be null; otherwise the proxy owns it until Disconnect
        // deletes it.
        m_displayChangedEvent = static_cast<Core::IEventProvider*>(
            metadata->GetObject("display_changed", Runtime::TypeIdOf<Core::IEventProvider>(), m_clientInvoker));
        if (m_displayChangedEvent != nullptr)
            m_displayChangedEvent->Connect(&m_onDisplayChanged);
    }

    // Only the value and the description are read here. The text stays marked stale and is fetched
    // by the first GetValueText that finds updates enabled.
    RefreshValue();
    RefreshDescription();
    // Read once for both flags, so they start out equal and ApplyCaptureState sees no change until
    // the source reports one.
    const bool captured = m_source->IsCaptured();
    m_sourceCaptured.store(captured);
    m_proxyCaptured.store(captured);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::Disconnect()
{
    m_source->GetCaptureEvent().Disconnect(&m_onCapture);
    m_source->GetReleaseEvent().Disconnect(&m_onRelease);
    m_source->GetValueChangedEvent().Disconnect(&m_onValueChanged);
    static_cast<const IConstObjectInfo&>(m_source->GetInfo()).GetChangedEvent().Disconnect(&m_onDescriptionChanged);
    // The listener is taken off before the provider is deleted, and the pointer is cleared so that
    // it never names a deleted object.
    if (m_displayChangedEvent != nullptr)
    {
        m_displayChangedEvent->Disconnect(&m_onDisplayChanged);
        delete m_displayChangedEvent;
        m_displayChangedEvent = nullptr;
    }
}

// ---- source listeners (owner thread) ----------------------------------------

// Without a client invoker the proxy's events are thread-safe providers whose
// lock is held while their listeners run, and those listeners may read the
// proxy (a synchronous call on the owner). Notifying them in the owner's
// context (on the owner thread, or under the owner invoker's lock) keeps one
// lock order: owner first, provider second.
template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::Notify(const Core::CEventProvider& event) const
{
    // With a client invoker the events are plain providers, and the source listeners reach this
    // point only on the client thread, so no owner call is needed.
    if (m_clientInvoker != nullptr)
        event.Notify();
    else
        InvokeCall(m_ownerInvoker, [&event] { event.Notify(); });
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::RunOrPost(Core::ICommand& command)
{
    // A posted command may run after further source events. The commands passed here therefore
    // carry no data and look at the flags when they run.
    if (m_clientInvoker == nullptr || m_clientInvoker->IsTargetThread())
        command.Execute();
    else
        m_gate.Post(*m_clientInvoker, command);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::OnValueChanged()
{
    // The stale flags are set before any delivery, so a listener that reads the proxy fetches the
    // new value. If three changes arrive before the first posted Update runs, pending stays 1:
    // that Update takes it and notifies once, and the other two find 0.
    m_textStale.store(true);
    m_valueStale.store(true);
    m_valueChangePending.exchange(1);
    // Forwarding is off while WriteCacheTo writes to the source. The flags just set are then
    // settled there, except the text flag, which stays set because the written value has a new
    // text.
    if (!m_forwarding.load())
        return;
    if (m_clientInvoker == nullptr || m_clientInvoker->IsTargetThread())
        DeliverValueChange();
    else
        m_gate.Post(*m_clientInvoker, m_updateCommand);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::OnCapture()
{
    // The source's state is recorded before the comparison, since the command reads it later. When
    // the proxy's own Capture caused this event, m_proxyCaptured is already true and nothing is
    // run or posted. A capture and release that both arrive before a posted command runs cancel
    // out: source and proxy are both false again, and no event fires.
    m_sourceCaptured.store(true);
    if (!m_proxyCaptured.load())
        RunOrPost(m_captureStateCommand);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::OnRelease()
{
    m_sourceCaptured.store(false);
    if (m_proxyCaptured.load())
        RunOrPost(m_captureStateCommand);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::OnDescriptionChanged()
{
    // The two flags end separately: a refresh clears stale, a delivery clears pending. Without a
    // client invoker GetInfo does only the refresh, so the changed event stays due until an
    // Update, which GetValue and GetValueText also run.
    m_descriptionStale.store(true);
    m_descriptionChangePending.exchange(1);
    // Without a client invoker the change waits for the next read or Update.
    if (m_clientInvoker == nullptr)
        return;
    if (m_clientInvoker->IsTargetThread())
        DeliverDescriptionChange();
    else
        m_gate.Post(*m_clientInvoker, m_updateCommand);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::OnDisplayChanged()
{
    // The value copy stays valid; only its text has to be asked for again.
    m_textStale.store(true);
    RunOrPost(m_updateCommand);
}

// ---- client side ---------------------------------------------------------------

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::ApplyCaptureState()
{
    // The exchange compares and stores in one step, so of two threads applying the same change
    // only one notifies. With source true and proxy false, the first call gets false back and
    // fires the capture event; the second gets true and returns.
    const bool captured = m_sourceCaptured.load();
    if (m_proxyCaptured.exchange(captured) == captured)
        return;
    Notify(captured ? *m_captureEvent : *m_releaseEvent);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::DeliverValueChange()
{
    bool deliver = false;
    {
        // The lock makes the enabled test and the taking of the flag one step with respect to
        // EnableUpdate. While updates are disabled the exchange is not reached, so the change
        // stays pending for a later delivery. The notification waits until the lock is released,
        // because listeners may read the proxy.
        Core::CLockGuard guard(m_lock);
        deliver = m_updateEnabled.load() && m_valueChangePending.exchange(0) == 1;
    }
    if (deliver)
        Notify(*m_valueChangedEvent);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::DeliverDescriptionChange()
{
    bool deliver = false;
    {
        Core::CLockGuard guard(m_lock);
        deliver = m_updateEnabled.load() && m_descriptionChangePending.exchange(0) == 1;
    }
    if (!deliver)
        return;
    // Refreshed before notifying, so that listeners find the new description. The refresh itself
    // keeps the copy's event silent, which leaves the next line as the single notification.
    RefreshDescriptionIfStale();
    ChangedProviderOf(m_info).Notify();
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::Update()
{
    // Also the target of the posted m_updateCommand. Each delivery checks its own pending flag, so
    // running this with nothing due is harmless.
    DeliverValueChange();
    DeliverDescriptionChange();
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::EnableUpdate(bool enabled)
{
    // Once this returns after disabling, no further delivery can pass its enabled test, though one
    // that passed earlier may still be notifying. Enabling delivers nothing by itself.
    Core::CLockGuard guard(m_lock);
    m_updateEnabled.store(enabled);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::InvokeOnOwner(Core::ICommand& command) const
{
    // The caller must not hold m_lock: the refresh commands take it on the owner side while this
    // call waits for them.
    m_ownerInvoker.Invoke(&command, false);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::RefreshValueIfStale() const
{
    // With updates disabled the stale flag is left set and readers keep getting the last copy; the
    // first read after enabling refreshes it.
    if (m_valueStale.load() && m_updateEnabled.load())
        InvokeOnOwner(m_refreshValueCommand);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::RefreshTextIfStale() const
{
    if (m_textStale.load() && m_updateEnabled.load())
        InvokeOnOwner(m_refreshTextCommand);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::RefreshDescriptionIfStale() const
{
    if (m_descriptionStale.load() && m_updateEnabled.load())
        InvokeOnOwner(m_refreshDescriptionCommand);
}

template <typename ConstObject, typename Info>
auto TConstCaptureObjectMTProxy<ConstObject, Info>::GetValue() const -> Value
{
    // A const read may fire listeners here. A listener that calls GetValue again does not loop,
    // because the pending flag was taken before the notification.
    if (m_clientInvoker == nullptr)
        const_cast<Self*>(this)->Update();
    RefreshValueIfStale();
    Core::CLockGuard guard(m_lock);
    return m_cache.GetValue();
}

template <typename ConstObject, typename Info>
bool TConstCaptureObjectMTProxy<ConstObject, Info>::IsCaptured() const
{
    // With a client invoker the answer may lag behind the source until the posted command has run,
    // so that it changes together with the capture and release events.
    if (m_clientInvoker == nullptr)
        const_cast<Self*>(this)->ApplyCaptureState();
    return m_proxyCaptured.load();
}

template <typename ConstObject, typename Info>
auto TConstCaptureObjectMTProxy<ConstObject, Info>::GetInfo() const -> const InfoInterface&
{
    // With a client invoker the copy is refreshed on delivery instead, just before its changed
    // event fires.
    if (m_clientInvoker == nullptr)
        RefreshDescriptionIfStale();
    return m_info;
}

template <typename ConstObject, typename Info>
const char* TConstCaptureObjectMTProxy<ConstObject, Info>::GetValueText() const
{
    if (m_clientInvoker == nullptr)
        const_cast<Self*>(this)->Update();
    RefreshTextIfStale();
    // Cloned under the lock, since RefreshText may replace m_text from the owner side at the same
    // moment.
    Core::CLockGuard guard(m_lock);
    return m_text.CloneAsArray();
}

// ---- owner side ----------------------------------------------------------------

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::RefreshValue()
{
    {
        Core::CLockGuard guard(m_lock);
        m_cache.SetValue(m_source->GetValue());
    }
    // Cleared in the owner's context, where OnValueChanged runs too, so no change can fall between
    // the copying and the clearing.
    m_valueStale.store(false);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::RefreshText()
{
    // The source answers an array that its caller must free; m_text takes it over, so there is no
    // delete[] here. The text is fetched before the lock is taken, to keep the source's work out
    // of it.
    char* text = const_cast<char*>(m_source->GetValueText());
    {
        Core::CLockGuard guard(m_lock);
        m_text.AttachString(text);
    }
    m_textStale.store(false);
}

template <typename ConstObject, typename Info>
void TConstCaptureObjectMTProxy<ConstObject, Info>::RefreshDescription()
{
    const InfoInterface& source = m_source->GetInfo();
    {
        Core::CLockGuard guard(m_lock);
        Core::CEventProvider& changed = ChangedProviderOf(m_info);
        // The copy fires once, after the refresh, when the change is delivered.
        changed.SetEnabled(false);
        m_info.CopyFromKeepingUserData(source);
        // The source's metadata is shared, not cloned: the proxy's copy reads
        // the very items the source's description carries.
        m_info.AttachUserData(const_cast<Runtime::IClonableNamedObjectsFactory*>(source.GetUserData()), false);
        // Must be on again before the lock is released, because DeliverDescriptionChange notifies
        // through this same provider.
        changed.SetEnabled(true);
    }
    m_descriptionStale.store(false);
}

// ---- the writable proxy's write path ---------------------------------------------

template <typename ConstObject, typename Info>
bool TConstCaptureObjectMTProxy<ConstObject, Info>::StoreInCache(Value value)
{
    Core::CLockGuard guard(m_lock);
    // Equality is the kind's own Equals. An equal value leaves the copy untouched, and the false
    // answer keeps SetValue from notifying.
    if (m_cache.IsEqual(value))
        return false;
    m_cache.SetValue(value);
    return true;
}

template <typename ConstObject, typename Info>
template <typename Target>
void TConstCaptureObjectMTProxy<ConstObject, Info>::WriteCacheTo(Target& target)
{
    // The source's event fires inside target.SetValue and ends at the forwarding test in
    // OnValueChanged. The former value is kept so that a write nested in another one does not
    // switch forwarding back on too early.
    const bool wasForwarding = m_forwarding.exchange(false);
    // A change delivered by the source before this write stays pending; the
    // echo of this write does not, since the proxy notifies its own listeners.
    const bool wasPending = m_valueChangePending.load() != 0;
    target.SetValue(m_cache.GetValue());
    // The echo marked the copy stale, although the source was just given that very copy. If
    // pending was 0 before the write, the echo's 1 is reset to 0; if it was 1, it stays 1 and the
    // earlier change is still delivered.
    m_valueStale.store(false);
    if (!wasPending)
        m_valueChangePending.store(0);
    m_forwarding.store(wasForwarding);
}

// The base connects to the source before m_writableSource is set, so the source listeners must not
// use that pointer.
template <typename Object, typename ConstObject, typename Info>
TCaptureObjectMTProxy<Object, ConstObject, Info>::TCaptureObjectMTProxy(Object& source,
                                                                        System::IThreadInvoker* clientInvoker,
                                                                        System::IThreadInvoker& ownerInvoker)
    : Base(static_cast<const ConstObject&>(source), clientInvoker, ownerInvoker), m_writableSource(&source)
{
}

template <typename Object, typename ConstObject, typename Info>
void TCaptureObjectMTProxy<Object, ConstObject, Info>::SetValue(Value value)
{
    // Brings the copy up to date, so that the comparison is made against the source's current
    // value. If the copy holds 1 and the source has moved to 2, writing 1 counts as a change only
    // because the copy becomes 2 first.
    this->RefreshValueIfStale();
    const bool changed = this->StoreInCache(value);
    InvokeCall(this->OwnerInvoker(), [this] { this->WriteCacheTo(*m_writableSource); });
    if (changed)
        this->NotifyValueChanged();
}

template <typename Object, typename ConstObject, typename Info>
bool TCaptureObjectMTProxy<Object, ConstObject, Info>::TrySetValueFromText(const char* text)
{
    const Core::CCharString copy(text);
    bool taken = false;
    InvokeCall(this->OwnerInvoker(), [this, &copy, &taken] {
        // Set even if the source then refuses the text or fires no event, so that the next
        // GetValueText asks the source again. Forwarding stays on here, unlike in WriteCacheTo.
        this->TextStale().store(true);
        taken = SetValueFromTextAnswered(*m_writableSource, copy.GetString());
    });
    return taken;
}

template <typename Object, typename ConstObject, typename Info>
void TCaptureObjectMTProxy<Object, ConstObject, Info>::Capture()
{
    // Exchanged before the source is called, so that OnCapture finds the proxy already captured
    // and does not cause a second event. A second Capture in a row still reaches the source but
    // fires nothing.
    const bool wasCaptured = this->ProxyCaptured().exchange(true);
    Core::ICapture* source = m_writableSource;
    Core::TCommand<Core::ICapture> command(source, &Core::ICapture::Capture);
    this->InvokeOnOwner(command);
    if (!wasCaptured)
        this->NotifyCapture();
}

template <typename Object, typename ConstObject, typename Info>
void TCaptureObjectMTProxy<Object, ConstObject, Info>::Release()
{
    // Mirrors Capture: the state goes first so that OnRelease stays quiet, and a Release without a
    // capture is forwarded without an event.
    const bool wasCaptured = this->ProxyCaptured().exchange(false);
    Core::ICapture* source = m_writableSource;
    Core::TCommand<Core::ICapture> command(source, &Core::ICapture::Release);
    this->InvokeOnOwner(command);
    if (wasCaptured)
        this->NotifyRelease();
}

// The member definitions are in this file, so other code can link only against the kinds listed
// here. A new kind needs a read-only and a writable line, both matched by the extern declarations
// in the header.
template class TConstCaptureObjectMTProxy<Objects::IConstCaptureParam, Objects::CParamInfo>;
template class TConstCaptureObjectMTProxy<Objects::IConstCaptureString, Objects::CStringInfo>;
template class TConstCaptureObjectMTProxy<Objects::IConstCaptureCurve, Objects::CCurveInfo>;
template class TConstCaptureObjectMTProxy<Objects::IConstCaptureSurface, Objects::CSurfaceInfo>;
template class TConstCaptureObjectMTProxy<Objects::IConstCaptureCustomProperty, Objects::CCustomPropertyInfo>;
template class TCaptureObjectMTProxy<Objects::ICaptureParam, Objects::IConstCaptureParam, Objects::CParamInfo>;
template class TCaptureObjectMTProxy<Objects::ICaptureString, Objects::IConstCaptureString, Objects::CStringInfo>;
template class TCaptureObjectMTProxy<Objects::ICaptureCurve, Objects::IConstCaptureCurve, Objects::CCurveInfo>;
template class TCaptureObjectMTProxy<Objects::ICaptureSurface, Objects::IConstCaptureSurface, Objects::CSurfaceInfo>;
template class TCaptureObjectMTProxy<Objects::ICaptureCustomProperty, Objects::IConstCaptureCustomProperty,
                                     Objects::CCustomPropertyInfo>;

} // namespace Orvel::DataModel
