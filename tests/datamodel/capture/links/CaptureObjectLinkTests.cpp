#include "datamodel/capture/links/CaptureObjectLink.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/base/MappingFunctions.h"
#include "math/functions/FunctionsLibrary.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Orvel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::CLinearFunction;

namespace
{

void SetRange(CCaptureParam& param, double min, double max)
{
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
}

// An event whose listeners may run again while they are running, as events of
// other implementations of the value interfaces may.
class CReentrantEvent : public Core::IEventProvider
{
public:
    void Connect(Core::ICommand* listener) override { AddListener(listener); }
    void AddListener(Core::ICommand* listener) override { m_listeners.push_back(listener); }
    void Disconnect(Core::ICommand* listener) override
    {
        m_listeners.erase(std::find(m_listeners.begin(), m_listeners.end(), listener));
    }
    void RemoveListener(Core::ICommand*& listener, bool) override { Disconnect(listener); }
    void Notify() const
    {
        const std::vector<Core::ICommand*> listeners = m_listeners;
        for (Core::ICommand* listener : listeners)
            listener->Execute();
    }

private:
    std::vector<Core::ICommand*> m_listeners;
};

// An unclipped parameter that announces its changes through a re-entrant event.
class CReentrantParam : public CCaptureParam
{
public:
    CReentrantParam() { SetClipValue(false); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_event; }

protected:
    void ApplyValue(double value) override
    {
        const double before = GetValue();
        CCaptureParam::ApplyValue(value);
        if (GetValue() != before)
            m_event.Notify();
    }

private:
    mutable CReentrantEvent m_event;
};

void NotifyUnchanged(CCaptureParam& param)
{
    dynamic_cast<Core::INotify&>(param.GetValueChangedEvent()).Notify();
}

} // namespace

TEST(CaptureParamLinkModes, TransferFollowsTheConfiguredMode)
{
    struct SCase
    {
        const char* name;
        bool normalized;
        bool reverse;
        bool relative;
        int responseCurve;
        double sourceMin, sourceMax, targetMin, targetMax;
        double targetStart, sourceTo, expected;
    };
    const SCase cases[] = {
        {"plain", false, false, false, 6, 0, 1, 0, 1, 0.0, 0.5, 0.5},
        {"logarithmic", false, false, false, 5, 0, 1, 0, 1, 0.0, 0.3, Math::FunctionsLibrary::NormLog(0.3)},
        {"normalised", true, false, false, 6, 0, 10, 100, 200, 0.0, 5.0, 150.0},
        {"normalised reversed", true, true, false, 6, 0, 10, 100, 200, 0.0, 2.5, 175.0},
        {"reversed in target range", false, true, false, 6, 0, 20, 10, 20, 10.0, 12.0, 18.0},
        {"relative", false, false, true, 6, 0, 1, 0, 10, 3.0, 0.5, 3.3},
        {"relative clamped", false, false, true, 6, 0, 1, 0, 3.1, 3.0, 0.5, 3.1},
    };
    for (const SCase& c : cases)
    {
        CCaptureParam source;
        CCaptureParam target;
        SetRange(source, c.sourceMin, c.sourceMax);
        SetRange(target, c.targetMin, c.targetMax);
        source.SetValue(c.sourceMin == 0 && c.sourceMax == 1 ? 0.2 : c.sourceMin);

        CCaptureParamLink link;
        link.SetNormalized(c.normalized);
        link.SetReverse(c.reverse);
        link.SetRelative(c.relative);
        link.SetResponseCurve(c.responseCurve);
        link.SetSource(&source);
        link.SetTarget(&target);
        link.SetEnabled(true);
        target.SetValue(c.targetStart);
        source.SetValue(c.sourceTo);
        EXPECT_NEAR(target.GetValue(), c.expected, 1e-12) << c.name;
    }
}

TEST(CaptureParamLinkModes, SwitchingRelativeOffTransfersTheAbsoluteValue)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0, 1);
    SetRange(target, 0, 10);
    CCaptureParamLink link(&source, &target);
    link.SetRelative(true);
    link.SetEnabled(true);
    target.SetValue(3.0);
    source.SetValue(0.5);
    EXPECT_DOUBLE_EQ(target.GetValue(), 3.5);
    link.SetRelative(false);
    EXPECT_EQ(target.GetValue(), 0.5);
}

TEST(CaptureParamLinkBinding, EnabledLinkTransfersWhenTheTargetArrives)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0, 1);
    SetRange(target, 0, 1);
    CCaptureParam otherSource;
    CCaptureParamLink link;
    link.SetEnabled(true);
    link.SetSource(&source);
    source.SetValue(0.4);
    EXPECT_EQ(target.GetValue(), 0.0);
    link.SetTarget(&target);
    EXPECT_EQ(target.GetValue(), 0.4);

    // Disconnecting keeps the enabled state; new objects are followed at once.
    link.Disconnect();
    EXPECT_TRUE(link.IsEnabled());
    source.SetValue(0.9);
    EXPECT_EQ(target.GetValue(), 0.4);
    SetRange(otherSource, 0, 1);
    otherSource.SetValue(0.7);
    link.SetTarget(&target);
    link.SetSource(&otherSource);
    EXPECT_EQ(target.GetValue(), 0.7);
}

TEST(CaptureParamLinkBinding, ModifyOnlyTransfersRealSourceChangesOnly)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0, 1);
    SetRange(target, 0, 1);
    source.SetValue(0.3);
    CCaptureParamLink link;
    link.SetModifyOnly(true);
    link.SetEnabled(true);
    link.SetSource(&source);
    link.SetTarget(&target);
    link.SetEnabled(false);
    link.SetEnabled(true);
    EXPECT_EQ(target.GetValue(), 0.0) << "binding and re-enabling transfer nothing";

    NotifyUnchanged(source);
    EXPECT_EQ(target.GetValue(), 0.0);
    source.SetValue(0.6);
    EXPECT_EQ(target.GetValue(), 0.6);
    target.SetValue(0.1);
    NotifyUnchanged(source);
    EXPECT_EQ(target.GetValue(), 0.1);
}

TEST(CaptureParamLinkBinding, TargetDescriptionChangeTransfersAgain)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0, 20);
    SetRange(target, 10, 20);
    source.SetValue(12.0);
    CCaptureParamLink link(&source, &target);
    link.SetReverse(true);
    link.SetEnabled(true);
    EXPECT_EQ(target.GetValue(), 18.0);
    target.GetWritableInfo().SetMax(30.0);
    EXPECT_EQ(target.GetValue(), 28.0);
}

TEST(CaptureParamLinkGestures, PauseKeepsTheCaptureAndResumingResynchronises)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0, 1);
    SetRange(target, 0, 1);
    CCaptureParamLink link(&source, &target);
    link.SetEnabled(true);
    CCountingCommand captured;
    CCountingCommand released;
    target.GetCaptureEvent().AddListener(&captured);
    target.GetReleaseEvent().AddListener(&released);
    CCountingCommand enabledChanged;
    link.GetEnabledChangedEvent().AddListener(&enabledChanged);

    source.Capture();
    EXPECT_TRUE(target.IsCaptured());
    link.Pause(true);
    source.SetValue(0.8);
    EXPECT_EQ(target.GetValue(), 0.0);
    EXPECT_TRUE(target.IsCaptured());

    link.Pause(false);
    EXPECT_EQ(released.GetCount(), 1);
    EXPECT_EQ(captured.GetCount(), 2);
    EXPECT_TRUE(target.IsCaptured());
    EXPECT_EQ(target.GetValue(), 0.8);
    EXPECT_EQ(enabledChanged.GetCount(), 0);

    source.Release();
    EXPECT_FALSE(target.IsCaptured());
    target.GetCaptureEvent().Disconnect(&captured);
    target.GetReleaseEvent().Disconnect(&released);
    link.GetEnabledChangedEvent().Disconnect(&enabledChanged);
}

TEST(CaptureParamLinkGestures, DisablingReleasesAHeldTargetEvenWithoutForwarding)
{
    CCaptureParam source;
    CCaptureParam target;
    CCaptureParamLink link;
    link.SetForwardCapture(false);
    link.SetSource(&source);
    link.SetTarget(&target);
    link.SetEnabled(true);
    target.Capture(); // the user holds the target
    source.Capture();
    EXPECT_TRUE(link.HoldsTargetCapture());
    link.SetEnabled(false);
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_FALSE(link.HoldsTargetCapture());
}

TEST(CaptureParamLinkCycles, RingThatNeverSettlesIsCutOff)
{
    CReentrantParam a;
    CReentrantParam b;
    CCaptureParamLink forward(&a, &b);
    CCaptureParamLink back(&b, &a);
    forward.SetFunction(new CLinearFunction(2.0), true);
    forward.SetEnabled(true);
    back.SetEnabled(true);
    CCountingCommand bChanged;
    b.GetValueChangedEvent().AddListener(&bChanged);

    a.SetValue(1.0);
    EXPECT_EQ(bChanged.GetCount(), CCaptureParamLink::kMaxTransferDepth);
    EXPECT_EQ(b.GetValue(), std::ldexp(1.0, CCaptureParamLink::kMaxTransferDepth));

    // The guard unwinds: a later change transfers as usual.
    back.SetEnabled(false);
    a.SetValue(3.0);
    EXPECT_EQ(b.GetValue(), 6.0);
    b.GetValueChangedEvent().Disconnect(&bChanged);
}

TEST(CapturePlainLinks, TargetsTakeTheSourceValue)
{
    CCaptureString sourceText("abc");
    CCaptureString targetText;
    CCaptureStringLink textLink(&sourceText, &targetText);
    textLink.SetEnabled(true);
    EXPECT_STREQ(targetText.GetValue(), "abc");
    sourceText.SetValue(nullptr);
    EXPECT_EQ(targetText.GetValue(), nullptr);

    CCaptureCurve sourceCurve;
    CCaptureCurve targetCurve;
    CCaptureCurveLink curveLink(&sourceCurve, &targetCurve);
    curveLink.SetEnabled(true);
    sourceCurve.SetValue(CLinearFunction(3.0));
    EXPECT_NE(&targetCurve.GetValue(), &sourceCurve.GetValue());
    EXPECT_EQ(targetCurve.GetValue().Evaluate(2.0), 6.0);

    sourceCurve.Capture();
    EXPECT_TRUE(targetCurve.IsCaptured());
}
