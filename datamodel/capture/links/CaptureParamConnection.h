#pragma once

// A connection: a two-way link between two parameters. Whichever changes, the
// other follows through the response curve (first to second) or its inverse
// (second to first); edit gestures pass both ways. With the constraint option
// (absolute mode only), a parameter that cannot take the value it was given
// (it clamps) pushes its own value back, so the pair settles on a value both
// accept. Corrections that never settle (curves that are not each other's
// inverse, rounding) are cut off after kMaxTransferDepth nested transfers; the
// values already written stay.
//
// Created unbound and disabled. Binding a parameter re-applies the enabled
// state; enabling a bound connection aligns the second parameter to the first.
//
// Transfers run inside the parameters' change notifications, on their thread.
// No lock. The parameters are not owned and must outlive their binding.

#include "core/base/Command.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::DataModel::Objects
{

class CCaptureParamConnection : public virtual Core::IEnable, public virtual IReverse, public virtual IDisconnectAndPause
{
public:
    static constexpr int kMaxTransferDepth = 32;

    explicit CCaptureParamConnection(ICaptureParam* second = nullptr, ICaptureParam* first = nullptr);
    CCaptureParamConnection(const CCaptureParamConnection&) = delete;
    CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;
    ~CCaptureParamConnection() override;

    // Rebinding switches the connection off and back to its former state.
    void SetFirst(ICaptureParam* parameter);
    void SetSecond(ICaptureParam* parameter);
    ICaptureParam* GetFirst() const { return m_first; }
    ICaptureParam* GetSecond() const { return m_second; }
    void Disconnect() override;

    // On: listens to both parameters, takes over a gesture in progress and
    // copies the first into the second. Off: stops listening and ends the
    // gestures the connection began. With a parameter missing only the flag changes.
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    // While paused, gestures still pass but values do not; lifting the pause
    // of an enabled connection re-aligns the second parameter to the first.
    void Pause(bool paused) override;

    // The mapping pair of the type (datamodel/capture/base/MappingFunctions.h); an enabled
    // connection re-aligns the second parameter at once.
    void SetResponseCurve(int type);
    // A curve and its inverse of the caller's (not owned, never null; they must
    // outlive the connection or be replaced first); re-aligns as above.
    void SetFunctions(const Math::IFunction* curve, const Math::IFunction* inverse);
    // Relative: a change moves the other parameter by the change of the
    // transformed value, clamped to its range. Switching it off re-aligns.
    void SetRelative(bool relative);
    bool IsRelative() const { return m_relative; }
    // Through each side's position mapper (0 to 1) instead of values.
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }
    // Takes effect at the next change.
    void SetConstraint(bool constraint) { m_constraint = constraint; }
    bool HasConstraint() const { return m_constraint; }

    // Reversed: 1 - y in normalised mode, mirrored inside the receiving
    // parameter's range otherwise.
    void SetReverse(bool reverse) override;
    bool IsReversed() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() const override { return m_reverseChangedEvent; }

protected:
    virtual void OnFirstCaptured();
    virtual void OnFirstChanged();
    virtual void OnFirstReleased();
    virtual void OnSecondCaptured();
    virtual void OnSecondChanged();
    virtual void OnSecondReleased();

private:
    double Transform(const ICaptureParam& from, const ICaptureParam& to, double x) const;
    void Transfer(ICaptureParam* from, ICaptureParam* to, double lastFrom);
    struct SListeners
    {
        Core::ICommand* changed;
        Core::ICommand* captured;
        Core::ICommand* released;
    };
    SListeners ListenersOf(bool first);
    void Listen(ICaptureParam& parameter, bool first);
    void StopListening(ICaptureParam* parameter, bool first);

    ICaptureParam* m_first = nullptr;
    ICaptureParam* m_second = nullptr;
    Core::TCommand<CCaptureParamConnection> m_firstChanged{this, &CCaptureParamConnection::OnFirstChanged};
    Core::TCommand<CCaptureParamConnection> m_firstCaptured{this, &CCaptureParamConnection::OnFirstCaptured};
    Core::TCommand<CCaptureParamConnection> m_firstReleased{this, &CCaptureParamConnection::OnFirstReleased};
    Core::TCommand<CCaptureParamConnection> m_secondChanged{this, &CCaptureParamConnection::OnSecondChanged};
    Core::TCommand<CCaptureParamConnection> m_secondCaptured{this, &CCaptureParamConnection::OnSecondCaptured};
    Core::TCommand<CCaptureParamConnection> m_secondReleased{this, &CCaptureParamConnection::OnSecondReleased};
    bool m_enabled = false;
    const Math::IFunction* m_function = nullptr;
    const Math::IFunction* m_inverse = nullptr;
    bool m_reverse = false;
    mutable Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized = false;
    bool m_constraint = false;
    int m_depth = 0;
    bool m_relative = false;
    double m_lastFirst = 0.0;
    double m_lastSecond = 0.0;
    mutable Core::CEventProvider m_enabledChangedEvent;
    bool m_paused = false;
    bool m_holdsSecondCapture = false;
    bool m_holdsFirstCapture = false;
};

} // namespace Orvel::DataModel::Objects
