/*
 * Receives the plug-in's calls to its host and turns them into captures, releases and refreshes on
 * the parameter adapter and into gesture or state-change notices. On a block thread a call is only
 * queued through the adapter's reports. CHandedOverCalls later replays it through the same public
 * method, which then does the real work. Adapter and gestures are atomic pointers that Detach
 * clears, so every method tests for null, and a count of calls in flight lets Detach wait for
 * those still using them.
 */
#include "hosting/vst3/VST3ComponentHandler.h"

#include "hosting/vst3/VST3EditGestures.h"
#include "hosting/vst3/VST3HostParams.h"

#include <thread>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;

namespace
{
// Calls of the handlers that the calling thread is making (a Detach inside one
// of them must not wait for itself).
thread_local int t_componentHandlerDepth = 0;

// The codes of the calls handed over from the audio thread.
enum EHandedOverCall
{
    // Each code travels with one int: the parameter id for the two edit calls, the flags for a
    // restart, and 0 for the rest.
    kHandedOverBeginEdit,
    kHandedOverEndEdit,
    kHandedOverRestart,
    kHandedOverDirty,
    kHandedOverStartGroupEdit,
    kHandedOverFinishGroupEdit
};
} // namespace

// Counts one call in flight for its duration.
class CVST3ComponentHandler::CCall
{
public:
    explicit CCall(CVST3ComponentHandler& handler) : m_handler(handler)
    {
        // The count rises before either pointer is loaded. A call that Detach does not see in the
        // count therefore loads null, while one that got a pointer is waited for.
        m_handler.m_inFlight.fetch_add(1);
        ++t_componentHandlerDepth;
    }
    ~CCall()
    {
        --t_componentHandlerDepth;
        m_handler.m_inFlight.fetch_sub(1);
    }
    CCall(const CCall&) = delete;
    CCall& operator=(const CCall&) = delete;

    // Loaded afresh at each use, so a Detach made inside the call is noticed by the next step.
    CVST3HostParamsAdapter* Params() const { return m_handler.m_params.load(); }
    CVST3EditGestures* Gestures() const { return m_handler.m_gestures.load(); }

private:
    CVST3ComponentHandler& m_handler;
};

CVST3ComponentHandler::CVST3ComponentHandler(CVST3HostParamsAdapter* params, CVST3EditGestures* gestures)
    : m_params(params), m_gestures(gestures)
{
    // The adapter keeps a pointer into this object until Detach takes it back.
    if (params != nullptr)
        params->SetHandedOverCallTarget(&m_handedOver);
}

// True means the call is dealt with and the caller must return at once, even if it was dropped for
// want of parameters. False means this is no block thread and the caller does the work itself.
bool CVST3ComponentHandler::HandOver(CCall& call, int code, int argument, int valueFirst)
{
    if (!Hosting::CHostedBlockScope::IsBlockThread())
        return false;
    // Without parameters (detached) there is nobody left to tell.
    if (CVST3HostParamsAdapter* params = call.Params())
        params->GetReports().HandOverCall(code, argument, valueFirst);
    return true;
}

void CVST3ComponentHandler::CHandedOverCalls::TakeHandedOverCall(int code, int argument)
{
    // Undoes the cast made when queuing: id 4294967295 travels as -1 and comes back unchanged.
    const auto id = static_cast<ParamID>(argument);
    switch (code)
    {
    // The replay must run off the block thread, or HandOver would queue the call again instead of
    // carrying it out.
    case kHandedOverBeginEdit:
        m_handler.beginEdit(id);
        break;
    case kHandedOverEndEdit:
        m_handler.endEdit(id);
        break;
    case kHandedOverRestart:
        m_handler.restartComponent(argument);
        break;
    case kHandedOverDirty:
        // Only a nonzero state is ever queued, so 1 loses nothing.
        m_handler.setDirty(1);
        break;
    case kHandedOverStartGroupEdit:
        m_handler.startGroupEdit();
        break;
    case kHandedOverFinishGroupEdit:
        m_handler.finishGroupEdit();
        break;
    default:
        break;
    }
}

tresult CVST3ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (SameIID(iid, FUnknown::iid.bytes) || SameIID(iid, IComponentHandler::iid.bytes))
        *obj = static_cast<IComponentHandler*>(this);
    else if (SameIID(iid, IComponentHandler2::iid.bytes))
        *obj = static_cast<IComponentHandler2*>(this);
    else if (SameIID(iid, IUnitHandler::iid.bytes))
        *obj = static_cast<IUnitHandler*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The caller receives its own reference and has to release it.
    addRef();
    return kResultOk;
}

uint32 CVST3ComponentHandler::addRef()
{
    return m_refs.AddRef();
}

uint32 CVST3ComponentHandler::release()
{
    const uint32 left = m_refs.Release();
    if (left == 0)
        delete this;
    // The object may be gone here, so only the local count is read.
    return left;
}

tresult CVST3ComponentHandler::beginEdit(ParamID id)
{
    CCall call(*this);
    if (HandOver(call, kHandedOverBeginEdit, static_cast<int>(id)))
        return kResultOk;
    if (CVST3HostParamsAdapter* params = call.Params())
    {
        // An id without an editable parameter gives a negative index. The capture is then skipped,
        // but the gesture still begins, matching endEdit.
        const int index = params->IndexOfEditableId(id);
        if (index >= 0)
            params->GetAdapter(index).Capture();
    }
    if (CVST3EditGestures* gestures = call.Gestures())
        gestures->BeginGesture();
    return kResultOk;
}

tresult CVST3ComponentHandler::performEdit(ParamID id, ParamValue value)
{
    CCall call(*this);
    bool handedOver = false;
    // True when the value itself was queued, in which case no separate dirty call is needed.
    if (CVST3HostParamsAdapter* params = call.Params())
        handedOver = params->OnPerformEdit(id, value);
    // A report handed over tells the gestures on the host's side (the served-report command).
    if (handedOver || HandOver(call, kHandedOverDirty, 0))
        return kResultOk;
    if (CVST3EditGestures* gestures = call.Gestures())
        gestures->NotifyStateChanged();
    return kResultOk;
}

tresult CVST3ComponentHandler::endEdit(ParamID id)
{
    CCall call(*this);
    // After the values the plug-in reported before it.
    CVST3HostParamsAdapter* reported = call.Params();
    // The index of the edited parameter goes along, or -1 once detached, so that its queued value
    // is served before the edit ends.
    if (HandOver(call, kHandedOverEndEdit, static_cast<int>(id), reported != nullptr ? reported->IndexOfId(id) : -1))
        return kResultOk;
    if (CVST3HostParamsAdapter* params = call.Params())
    {
        const int index = params->IndexOfEditableId(id);
        if (index >= 0)
            params->GetAdapter(index).Release();
    }
    if (CVST3EditGestures* gestures = call.Gestures())
        gestures->EndGesture();
    return kResultOk;
}

tresult CVST3ComponentHandler::restartComponent(int32 flags)
{
    CCall call(*this);
    if (HandOver(call, kHandedOverRestart, flags))
        return kResultOk;
    // The plug-in changed values of its own (a program it loaded, say) without
    // reporting each: the host reads them, and the processor sends on the
    // changed ones, or the sound would keep the old settings.
    if ((flags & kParamValuesChanged) != 0)
    {
        if (CVST3HostParamsAdapter* params = call.Params())
            params->ReadValues();
        if (CVST3EditGestures* gestures = call.Gestures())
            gestures->NotifyStateChanged();
    }
    if ((flags & kParamTitlesChanged) != 0)
        if (CVST3HostParamsAdapter* params = call.Params())
            params->RefreshInfos();
    return kResultOk;
}

tresult CVST3ComponentHandler::setDirty(TBool state)
{
    CCall call(*this);
    if (state != 0 && HandOver(call, kHandedOverDirty, 0))
        return kResultOk;
    if (state != 0)
        if (CVST3EditGestures* gestures = call.Gestures())
            gestures->NotifyStateChanged();
    return kResultOk;
}

tresult CVST3ComponentHandler::requestOpenEditor(FIDString)
{
    return kNotImplemented;
}

tresult CVST3ComponentHandler::startGroupEdit()
{
    CCall call(*this);
    if (HandOver(call, kHandedOverStartGroupEdit, 0))
        return kResultOk;
    // A group counts as one more gesture around its edits: a group holding one edit makes two
    // BeginGesture calls, balanced by endEdit and finishGroupEdit.
    if (CVST3EditGestures* gestures = call.Gestures())
        gestures->BeginGesture();
    return kResultOk;
}

tresult CVST3ComponentHandler::finishGroupEdit()
{
    CCall call(*this);
    if (HandOver(call, kHandedOverFinishGroupEdit, 0))
        return kResultOk;
    if (CVST3EditGestures* gestures = call.Gestures())
        gestures->EndGesture();
    return kResultOk;
}

tresult CVST3ComponentHandler::notifyUnitSelection(UnitID)
{
    return kResultOk;
}

tresult CVST3ComponentHandler::notifyProgramListChange(ProgramListID, int32)
{
    return kResultOk;
}

void CVST3ComponentHandler::Detach()
{
    // The exchange makes a second Detach find null and leave the adapter alone.
    if (CVST3HostParamsAdapter* params = m_params.exchange(nullptr))
        params->SetHandedOverCallTarget(nullptr);
    m_gestures.store(nullptr);
    // The calling thread's own calls are left out of the wait: with two in flight, one of them its
    // own, it yields while 2 > 1 and goes on at 1.
    while (m_inFlight.load() > t_componentHandlerDepth)
        std::this_thread::yield();
}

} // namespace Orvel::Audio::VST3Host
