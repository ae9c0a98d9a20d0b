#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/links/CaptureParamConnection.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

std::unique_ptr<CCaptureParam> MakeParam(double min, double max, double value)
{
    auto param = std::make_unique<CCaptureParam>();
    param->GetWritableInfo().SetMin(min);
    param->GetWritableInfo().SetMax(max);
    param->SetValue(value);
    return param;
}

// y = x + 1 both ways: a "pair" that is not inverse, so constrained
// corrections never settle on their own.
class CPlusOne : public Orvel::Tests::CLinearFunction
{
public:
    CPlusOne() : CLinearFunction(1.0) {}
    double Evaluate(double x) const override { return x + 1.0; }
};

struct SPair
{
    std::unique_ptr<CCaptureParam> first = MakeParam(0.0, 10.0, 0.0);
    std::unique_ptr<CCaptureParam> second = MakeParam(0.0, 1.0, 0.0);
    CCaptureParamConnection connection;

    explicit SPair(bool constraint = false)
    {
        connection.SetConstraint(constraint);
        connection.SetFirst(first.get());
        connection.SetSecond(second.get());
        connection.SetEnabled(true);
    }
};

TEST(CaptureParamConnectionTests, AbsoluteTransferWithAndWithoutConstraint)
{
    struct SCase
    {
        bool constraint;
        double firstSet;
        double firstAfter;
        double secondAfter;
    };
    const SCase cases[] = {
        {true, 0.5, 0.5, 0.5},
        {true, 8.0, 1.0, 1.0}, // the second clamps and pushes its value back
        {false, 0.5, 0.5, 0.5},
        {false, 8.0, 8.0, 1.0},
    };
    for (const SCase& c : cases)
    {
        SPair pair(c.constraint);
        pair.first->SetValue(c.firstSet);
        EXPECT_EQ(pair.first->GetValue(), c.firstAfter) << c.constraint << " " << c.firstSet;
        EXPECT_EQ(pair.second->GetValue(), c.secondAfter) << c.constraint << " " << c.firstSet;
    }
}

TEST(CaptureParamConnectionTests, SecondMovesFirstThroughTheInverseCurve)
{
    auto first = MakeParam(0.0, 1.0, 0.0);
    auto second = MakeParam(0.0, 1.0, 0.0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetConstraint(true);
    connection.SetResponseCurve(8); // square, and its square root back
    connection.SetEnabled(true);

    first->SetValue(0.5);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.25);
    second->SetValue(0.81);
    EXPECT_DOUBLE_EQ(first->GetValue(), 0.9);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.81);
}

TEST(CaptureParamConnectionTests, CorrectionsThatNeverSettleAreCutOff)
{
    auto first = MakeParam(-1e9, 1e9, 0.0);
    auto second = MakeParam(-1e9, 1e9, 0.0);
    CCountingCommand secondChanges;
    second->GetValueChangedEvent().AddListener(&secondChanges);
    CCaptureParamConnection connection(second.get(), first.get());
    CPlusOne plusOne;
    connection.SetFunctions(&plusOne, &plusOne);
    connection.SetConstraint(true);

    connection.SetEnabled(true); // aligns the second: 1, then the first 2, the second 3...

    EXPECT_GE(secondChanges.GetCount(), 2);
    EXPECT_LE(secondChanges.GetCount(), CCaptureParamConnection::kMaxTransferDepth);
    EXPECT_LE(second->GetValue(), CCaptureParamConnection::kMaxTransferDepth + 1.0);

    // The connection still works for the next change.
    const int before = secondChanges.GetCount();
    first->SetValue(100.0);
    EXPECT_GT(secondChanges.GetCount(), before);
    EXPECT_LE(second->GetValue(), 100.0 + CCaptureParamConnection::kMaxTransferDepth + 1.0);
    second->GetValueChangedEvent().Disconnect(&secondChanges);
}

TEST(CaptureParamConnectionTests, EnablingAlignsAndDisablingStopsFollowing)
{
    auto first = MakeParam(0.0, 10.0, 3.0);
    auto second = MakeParam(0.0, 10.0, 0.0);
    auto other = MakeParam(0.0, 10.0, 0.0);
    CCaptureParamConnection connection(second.get(), first.get());
    CCountingCommand enabledChanges;
    connection.GetEnabledChangedEvent().AddListener(&enabledChanges);

    first->SetValue(4.0);
    EXPECT_EQ(second->GetValue(), 0.0);

    connection.SetEnabled(true);
    EXPECT_EQ(second->GetValue(), 4.0);
    second->SetValue(6.0);
    EXPECT_EQ(first->GetValue(), 6.0);

    connection.SetEnabled(false);
    first->SetValue(2.0);
    second->SetValue(9.0);
    EXPECT_EQ(first->GetValue(), 2.0);
    EXPECT_EQ(second->GetValue(), 9.0);
    EXPECT_EQ(enabledChanges.GetCount(), 2);

    // Rebinding keeps the state: a new second is aligned at once.
    connection.SetEnabled(true);
    connection.SetSecond(other.get());
    EXPECT_EQ(other->GetValue(), 2.0);
    second->SetValue(1.0);
    EXPECT_EQ(first->GetValue(), 2.0);
    connection.GetEnabledChangedEvent().Disconnect(&enabledChanges);
}

TEST(CaptureParamConnectionTests, RelativeModeMovesByTheDifferenceClamped)
{
    auto first = MakeParam(0.0, 10.0, 2.0);
    auto second = MakeParam(0.0, 1.0, 0.5);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetRelative(true);
    connection.SetEnabled(true);
    EXPECT_EQ(second->GetValue(), 0.5); // enabling moves nothing in relative mode

    first->SetValue(2.1);
    EXPECT_NEAR(second->GetValue(), 0.6, 1e-12);
    first->SetValue(7.0);
    EXPECT_EQ(second->GetValue(), 1.0);
    second->SetValue(0.5);
    EXPECT_NEAR(first->GetValue(), 6.5, 1e-12);

    connection.SetRelative(false); // back to absolute: aligns
    EXPECT_EQ(second->GetValue(), 1.0);
}

TEST(CaptureParamConnectionTests, NormalisedAndReversedGoThroughPositions)
{
    SPair pair;
    pair.connection.SetNormalized(true);
    pair.first->SetValue(2.0);
    EXPECT_DOUBLE_EQ(pair.second->GetValue(), 0.2);

    CCountingCommand reverseChanges;
    pair.connection.GetReverseChangedEvent().AddListener(&reverseChanges);
    pair.connection.SetReverse(true);
    EXPECT_DOUBLE_EQ(pair.second->GetValue(), 0.8);
    EXPECT_EQ(reverseChanges.GetCount(), 1);
    pair.second->SetValue(0.3);
    EXPECT_DOUBLE_EQ(pair.first->GetValue(), 7.0);
    pair.connection.GetReverseChangedEvent().Disconnect(&reverseChanges);
}

TEST(CaptureParamConnectionTests, PauseSuspendsTransfersAndRealignsWhenLifted)
{
    SPair pair;
    pair.connection.Pause(true);
    pair.first->SetValue(0.7);
    EXPECT_EQ(pair.second->GetValue(), 0.0);
    pair.second->Capture(); // gestures still pass
    EXPECT_TRUE(pair.first->IsCaptured());
    pair.second->Release();
    EXPECT_FALSE(pair.first->IsCaptured());

    pair.connection.Pause(false);
    EXPECT_EQ(pair.second->GetValue(), 0.7);
    EXPECT_TRUE(pair.connection.IsEnabled());
}

TEST(CaptureParamConnectionTests, GesturesPassBothWays)
{
    SPair pair;
    pair.second->Capture();
    EXPECT_TRUE(pair.first->IsCaptured());
    pair.second->Release();
    EXPECT_FALSE(pair.first->IsCaptured());

    pair.first->Capture();
    EXPECT_TRUE(pair.second->IsCaptured());
    pair.first->Release();
    EXPECT_FALSE(pair.second->IsCaptured());
}

TEST(CaptureParamConnectionTests, DisablingDuringAGestureReleasesOnlyWhatItCaptured)
{
    SPair pair;
    pair.second->Capture();
    ASSERT_TRUE(pair.first->IsCaptured());

    pair.connection.SetEnabled(false);
    EXPECT_FALSE(pair.first->IsCaptured());
    EXPECT_TRUE(pair.second->IsCaptured()); // the user's own gesture goes on

    // Enabling during a gesture takes it over.
    pair.connection.SetEnabled(true);
    EXPECT_TRUE(pair.first->IsCaptured());
    pair.second->Release();
    EXPECT_FALSE(pair.first->IsCaptured());
}

TEST(CaptureParamConnectionTests, DestructionStopsListeningAndEndsItsGestures)
{
    auto first = MakeParam(0.0, 1.0, 0.0);
    auto second = MakeParam(0.0, 1.0, 0.0);
    {
        CCaptureParamConnection connection(second.get(), first.get());
        connection.SetEnabled(true);
        first->Capture();
        ASSERT_TRUE(second->IsCaptured());
    }
    EXPECT_FALSE(second->IsCaptured());
    first->SetValue(0.4);
    EXPECT_EQ(second->GetValue(), 0.0);
}

} // namespace
