/*
 * Keeps two parameters in step by listening to both and writing the transformed value of the one
 * that changed into the other. SetEnabled attaches and detaches the listeners; rebinding and
 * lifting a pause go through it, while a changed mapping calls OnFirstChanged. Value events end in
 * Transfer, which uses m_depth to recognise its own echoes. Capture and release events end in
 * FollowCapture and FollowRelease, which keep one flag per side for the gestures begun here.
 */
#include "datamodel/capture/links/CaptureParamConnection.h"

#include "datamodel/capture/base/MappingFunctions.h"
#include "datamodel/description/ParamInfo.h"
#include "math/functions/Function.h"

#include <algorithm>

namespace Orvel::DataModel::Objects
{

CCaptureParamConnection::CCaptureParamConnection(ICaptureParam* second, ICaptureParam* first)
    : m_first(first), m_second(second)
{
    GetMappingFunctionPair(6, m_function, m_inverse);
}

// Lets go quietly: no transfer and no event, only the gestures the connection
// began are ended.
CCaptureParamConnection::~CCaptureParamConnection()
{
    if (m_first == nullptr || m_second == nullptr)
        return;
    StopListening(m_first, true);
    StopListening(m_second, false);
    // Inside a destructor virtual calls stop at this class, so an override in a derived class is
    // not reached.
    if (m_holdsSecondCapture)
        OnFirstReleased();
    if (m_holdsFirstCapture)
        OnSecondReleased();
}

void CCaptureParamConnection::SetFirst(ICaptureParam* parameter)
{
    const bool wasEnabled = m_enabled;
    // Switched off while the old pair is still bound, because only then can the old parameter's
    // listeners and held gesture be let go. An enabled connection fires its enabled-changed event
    // twice here.
    SetEnabled(false);
    m_first = parameter;
    SetEnabled(wasEnabled);
}

void CCaptureParamConnection::SetSecond(ICaptureParam* parameter)
{
    const bool wasEnabled = m_enabled;
    SetEnabled(false);
    m_second = parameter;
    SetEnabled(wasEnabled);
}

void CCaptureParamConnection::Disconnect()
{
    // The enabled flag survives, so binding two parameters later starts the transfers again
    // without another SetEnabled.
    SetFirst(nullptr);
    SetSecond(nullptr);
}

void CCaptureParamConnection::SetEnabled(bool enabled)
{
    const bool wasEnabled = m_enabled;
    if (m_first != nullptr && m_second != nullptr)
    {
        if (enabled && !wasEnabled)
        {
            const bool firstCaptured = m_first->IsCaptured();
            // The gesture is passed on before the second parameter is listened to, so its capture
            // event does not come back here.
            if (firstCaptured)
                OnFirstCaptured();
            Listen(*m_first, true);
            if (!firstCaptured && m_second->IsCaptured())
                OnSecondCaptured();
            Listen(*m_second, false);
            m_enabled = true;
            // With the last values refreshed, OnFirstChanged sees a change of zero in relative
            // mode and leaves the second parameter in place, apart from clamping; in absolute mode
            // it copies.
            m_lastFirst = m_first->GetValue();
            m_lastSecond = m_second->GetValue();
            OnFirstChanged();
        }
        else if (!enabled)
        {
            StopListening(m_first, true);
            StopListening(m_second, false);
            if (m_holdsSecondCapture)
                OnFirstReleased();
            if (m_holdsFirstCapture)
                OnSecondReleased();
        }
    }
    m_enabled = enabled;
    if (enabled != wasEnabled)
        m_enabledChangedEvent.Notify();
}

void CCaptureParamConnection::Pause(bool paused)
{
    if (paused == m_paused)
        return;
    // Cleared before the restart, because Transfer does nothing while paused. The restart also
    // refreshes the last values, so changes made during the pause do not count as a relative move.
    m_paused = paused;
    if (!m_paused && m_enabled)
    {
        SetEnabled(false);
        SetEnabled(true);
    }
}

void CCaptureParamConnection::SetResponseCurve(int type)
{
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    GetMappingFunctionPair(type, curve, inverse);
    SetFunctions(curve, inverse);
}

void CCaptureParamConnection::SetFunctions(const Math::IFunction* curve, const Math::IFunction* inverse)
{
    m_function = curve;
    m_inverse = inverse;
    if (m_enabled)
        OnFirstChanged();
}

void CCaptureParamConnection::SetRelative(bool relative)
{
    if (relative == m_relative)
        return;
    m_relative = relative;
    if (!m_relative && m_enabled)
        OnFirstChanged();
}

void CCaptureParamConnection::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    if (m_enabled)
        OnFirstChanged();
}

void CCaptureParamConnection::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    if (m_enabled)
        OnFirstChanged();
    m_reverseChangedEvent.Notify();
}

namespace
{

// A gesture that the other parameter already has (a control holds it, or it is
// the echo of the connection's own capture) is left to its holder, so the
// connection only ever ends gestures it began.
void FollowCapture(ICaptureParam* other, bool& holdsOther)
{
    if (other == nullptr || other->IsCaptured())
        return;
    // Set before Capture, so that a release arriving from a listener inside that call finds the
    // flag and ends the gesture.
    holdsOther = true;
    other->Capture();
}

void FollowRelease(ICaptureParam* other, bool& holdsOther)
{
    if (!holdsOther)
        return;
    holdsOther = false;
    if (other != nullptr)
        other->Release();
}

} // namespace

void CCaptureParamConnection::OnFirstCaptured()
{
    FollowCapture(m_second, m_holdsSecondCapture);
}

void CCaptureParamConnection::OnFirstChanged()
{
    Transfer(m_first, m_second, m_lastFirst);
}

void CCaptureParamConnection::OnFirstReleased()
{
    FollowRelease(m_second, m_holdsSecondCapture);
}

void CCaptureParamConnection::OnSecondCaptured()
{
    FollowCapture(m_first, m_holdsFirstCapture);
}

void CCaptureParamConnection::OnSecondChanged()
{
    Transfer(m_second, m_first, m_lastSecond);
}

void CCaptureParamConnection::OnSecondReleased()
{
    FollowRelease(m_first, m_holdsFirstCapture);
}

// First to second through the curve, second to first through its inverse.
double CCaptureParamConnection::Transform(const ICaptureParam& from, const ICaptureParam& to, double x) const
{
    const Math::IFunction& function = &from == m_first ? *m_function : *m_inverse;
    const IConstParamInfo& toInfo = to.GetInfo();
    if (m_normalized)
    {
        double y = function.Evaluate(from.GetInfo().GetPositionMapper().ValueToPosition(x));
        if (m_reverse)
            y = 1.0 - y;
        return toInfo.GetPositionMapper().PositionToValue(y);
    }
    double y = function.Evaluate(x);
    // A receiving range of 2 to 10 turns y = 3 into (10 - 3) + 2 = 9.
    if (m_reverse)
        y = (toInfo.GetMax() - y) + toInfo.GetMin();
    return y;
}

// Setting `to` re-enters from the other side one level deeper. Without
// constraint (or in relative mode) that inner call does nothing; with it each
// side may correct the other until a value stops changing, or the depth limit.
void CCaptureParamConnection::Transfer(ICaptureParam* from, ICaptureParam* to, double lastFrom)
{
    if (m_paused)
        return;
    ++m_depth;
    const bool goOn = ((m_constraint && !m_relative) || m_depth < 2) && m_depth <= kMaxTransferDepth &&
                      from != nullptr && to != nullptr;
    if (goOn)
    {
        const IParamPositionMapper& toMapper = to->GetInfo().GetPositionMapper();
        if (m_relative)
        {
            const double value = from->GetValue();
            const double oldValue = Transform(*from, *to, lastFrom);
            const double newValue = Transform(*from, *to, value);
            if (m_normalized)
            {
                double position = toMapper.ValueToPosition(to->GetValue()) + toMapper.ValueToPosition(newValue) -
                                  toMapper.ValueToPosition(oldValue);
                position = std::max(std::min(position, 1.0), 0.0);
                to->SetValue(toMapper.PositionToValue(position));
            }
            else
            {
                const IConstParamInfo& toInfo = to->GetInfo();
                // With the receiver at 10 in a range of 0 to 12 and the transformed value going
                // from 2 to 5, moved is 13 and is then clamped to 12.
                double moved = to->GetValue() + newValue - oldValue;
                moved = std::max(std::min(moved, toInfo.GetMax()), toInfo.GetMin());
                to->SetValue(moved);
            }
        }
        else
        {
            const double wanted = Transform(*from, *to, from->GetValue());
            to->SetValue(wanted);
            const double taken = to->GetValue();
            // A receiver already at its limit may announce no change, so its refusal is pushed
            // back explicitly. With an identity curve, a first parameter set to 15 against a
            // second that stays at 10 goes back to 10. Deeper levels leave this to the outermost
            // one. Only relative mode reads lastFrom, hence the 0.0.
            if ((taken < wanted || taken > wanted) && m_constraint && m_depth < 2)
                Transfer(to, from, 0.0);
        }
        // Both are refreshed, because the echo of the write is refused in relative mode; otherwise
        // the next change of the receiving side would count this movement again.
        m_lastFirst = m_first->GetValue();
        m_lastSecond = m_second->GetValue();
    }
    --m_depth;
}

void CCaptureParamConnection::Listen(ICaptureParam& parameter, bool first)
{
    SListeners listeners = ListenersOf(first);
    parameter.GetValueChangedEvent().AddListener(listeners.changed);
    parameter.GetCaptureEvent().AddListener(listeners.captured);
    parameter.GetReleaseEvent().AddListener(listeners.released);
}

// Also reached when a bound connection that is already off is switched off again, so the events
// must accept a command that is not registered.
void CCaptureParamConnection::StopListening(ICaptureParam* parameter, bool first)
{
    if (parameter == nullptr)
        return;
    SListeners listeners = ListenersOf(first);
    parameter->GetValueChangedEvent().Disconnect(listeners.changed);
    parameter->GetCaptureEvent().Disconnect(listeners.captured);
    parameter->GetReleaseEvent().Disconnect(listeners.released);
}

// Separate commands tell the handlers which side an event came from, so Listen and StopListening
// must be given the same side for a parameter.
CCaptureParamConnection::SListeners CCaptureParamConnection::ListenersOf(bool first)
{
    if (first)
        return {&m_firstChanged, &m_firstCaptured, &m_firstReleased};
    return {&m_secondChanged, &m_secondCaptured, &m_secondReleased};
}

} // namespace Orvel::DataModel::Objects
