/*
 * Exercises links that combine several sources into one value and write it to their targets, for
 * numbers, curves and strings. The numeric reductions are first called directly through an
 * iterator over plain value holders, then through the link. Link cases create the sources and
 * targets before the link, because the link is given raw pointers to them and has to be destroyed
 * first. Enabling the link, adding a source or changing one leads to a new combined value, which
 * is then read back from the targets.
 */
#include "datamodel/capture/links/MultipleCaptureObjectLink.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "math/compound/FunctionsOperation.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

using namespace Orvel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::CLinearFunction;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Clipping is switched off before the value is stored, so the given number is kept even if it lies
// outside the range. The parameters sit behind unique_ptr because links take their addresses,
// which have to stay the same when the vector grows or is moved.
std::vector<std::unique_ptr<CCaptureParam>> MakeParams(std::initializer_list<double> values, double max = 1.0)
{
    std::vector<std::unique_ptr<CCaptureParam>> params;
    for (double value : values)
    {
        auto param = std::make_unique<CCaptureParam>();
        param->GetWritableInfo().SetMax(max);
        param->SetClipValue(false);
        param->SetValue(value);
        params.push_back(std::move(param));
    }
    return params;
}

// Walks value holders in order.
class CHolderIterator : public Core::IConstIterator<Core::TIConstValue<double>>
{
public:
    // Keeps a reference only, so the deque has to outlive the iterator. A deque suits the holders
    // because emplace_back constructs in place and never moves the existing elements.
    explicit CHolderIterator(const std::deque<Core::TValue<double, Core::CEventProvider>>& holders)
        : m_holders(holders)
    {
    }
    bool IsEnd() const override { return m_index >= m_holders.size(); }
    void End() override { m_index = m_holders.size(); }
    void First() override { m_index = 0; }
    void Next() override { ++m_index; }
    // Valid only while IsEnd() is false; there is no bounds check.
    const Core::TIConstValue<double>& GetCurrent() const override { return m_holders[m_index]; }

private:
    const std::deque<Core::TValue<double, Core::CEventProvider>>& m_holders;
    std::size_t m_index = 0;
};

} // namespace

TEST(MultipleParamLinkReductions, CombineSourceValuesInOrder)
{
    struct SCase
    {
        const char* mux;
        std::initializer_list<double> values;
        double expected;
    };
    // A leading minus negates the finished result: "-max" of 0.2 and 0.9 is -0.9. Unknown and null
    // names fall back to the mean, so 1 and 3 give 2. Comparisons test neighbouring values and
    // give 1 or 0: 1 < 2 holds but 2 < 2 does not, hence 0 for {1, 2, 2}, while a single value has
    // no neighbour to fail against. A NaN makes the ordering comparisons fail, yet "=" accepts it,
    // and max and min pass over it.
    const SCase cases[] = {
        {"max", {0.2, 0.9, 0.4}, 0.9},       {"min", {0.2, 0.9, 0.4}, 0.2},
        {"mean", {0.2, 0.4, 0.9}, 0.5},      {"-max", {0.2, 0.9}, -0.9},
        {"-min", {0.2, 0.9}, -0.2},          {"-mean", {0.2, 0.4}, -0.3},
        {"unknown", {0.2, 0.4}, 0.3},        {nullptr, {1.0, 3.0}, 2.0},
        {"<", {1, 2, 3}, 1},                 {"<", {1, 2, 2}, 0},
        {"<=", {1, 2, 2}, 1},                {">", {3, 2, 1}, 1},
        {">=", {3, 3, 1}, 1},                {">=", {1, 3}, 0},
        {"=", {2, 2, 2}, 1},                 {"=", {2, 3}, 0},
        {"<", {5}, 1},                       {"=", {5}, 1},
        {"<", {1, kNaN, 3}, 0},              {"<=", {kNaN, kNaN}, 0},
        {">", {kNaN, 1}, 0},                 {">=", {1, kNaN}, 0},
        {"=", {1, kNaN, 1}, 1},              {"max", {kNaN, 0.3, 0.1}, 0.3},
        {"min", {0.3, kNaN, 0.1}, 0.1},
    };
    for (const SCase& c : cases)
    {
        std::deque<Core::TValue<double, Core::CEventProvider>> holders;
        for (double value : c.values)
            holders.emplace_back().SetValue(value);
        CHolderIterator iterator(holders);
        EXPECT_DOUBLE_EQ(GetMuxFunction(c.mux)(iterator), c.expected) << (c.mux != nullptr ? c.mux : "<null>");
    }

    std::deque<Core::TValue<double, Core::CEventProvider>> none;
    CHolderIterator empty(none);
    // The one-character names are the comparisons, which hold for an empty set and give 1; the
    // other reductions give 0.
    for (const char* mux : {"max", "min", "mean", "<", "="})
        EXPECT_EQ(GetMuxFunction(mux)(empty), std::strlen(mux) == 1 ? 1.0 : 0.0) << mux;
    std::deque<Core::TValue<double, Core::CEventProvider>> withNaN(2);
    withNaN[0].SetValue(0.2);
    withNaN[1].SetValue(kNaN);
    CHolderIterator nanIterator(withNaN);
    // The mean does not skip NaN as max and min do: a single one makes the whole result NaN.
    EXPECT_TRUE(std::isnan(GetMuxFunction("mean")(nanIterator)));
    // The same iterator has already been walked by the mean, so this also needs the reduction to
    // start again from the first holder.
    EXPECT_EQ(GetMuxFunction("max")(nanIterator), 0.2);
}

TEST(MultipleParamLinkReductions, LinkCombinesItsSourcesInAdditionOrder)
{
    auto params = MakeParams({3.0, 1.0, 2.0}, 10.0);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(GetMuxFunction(">"));
    for (auto& param : params)
        link.AddSource(param.get());
    EXPECT_EQ(link.ComputeValue(false), 0.0);
    params[1]->SetValue(2.5);
    EXPECT_EQ(link.ComputeValue(false), 1.0);
}

// Each parameter is source and target at once. Enabling writes max(0.1, 0.5) = 0.5 to both.
// Lowering the second to 0.2 still gives max(0.7, 0.2) = 0.7; if that were written back to the
// second, the user could never turn a control below the other one.
TEST(MultipleParamLink, MirroredControlsNeverWriteBackIntoTheChangedSource)
{
    auto params = MakeParams({0.1, 0.5});
    CMultipleCaptureParamLink link; // "max" at first
    for (auto& param : params)
    {
        link.AddSource(param.get());
        link.AddTarget(param.get());
    }
    link.SetEnabled(true);
    EXPECT_EQ(params[0]->GetValue(), 0.5);

    params[0]->SetValue(0.7);
    EXPECT_EQ(params[0]->GetValue(), 0.7);
    EXPECT_EQ(params[1]->GetValue(), 0.7);
    params[1]->SetValue(0.2);
    EXPECT_EQ(params[0]->GetValue(), 0.7);
    EXPECT_EQ(params[1]->GetValue(), 0.2) << "the changed source keeps its value";
}

TEST(MultipleParamLink, MeanGoesToEveryTargetAndAddingASourceUpdatesAtOnce)
{
    auto sources = MakeParams({0.2, 0.4});
    auto targets = MakeParams({0.0, 0.0});
    CCaptureParam third;
    third.GetWritableInfo().SetMax(1.0);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(GetMuxFunction("mean"));
    // Enabled while still empty, so the later additions have to trigger the writes themselves. Two
    // sources give (0.2 + 0.4) / 2 = 0.3.
    link.SetEnabled(true);
    for (auto& target : targets)
        link.AddTarget(target.get());
    for (auto& source : sources)
        link.AddSource(source.get());
    EXPECT_DOUBLE_EQ(targets[1]->GetValue(), 0.3);

    // The value is set before the parameter joins the link, so the update to (0.2 + 0.4 + 0.9) / 3
    // = 0.5 can only come from AddSource.
    third.SetValue(0.9);
    link.AddSource(&third);
    EXPECT_DOUBLE_EQ(targets[0]->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(targets[1]->GetValue(), 0.5);
}

// With all parameters at 0.5, enabling changes nothing visible. The change to 0.9 lies above the
// window of 0.2 to 0.8 and is not passed on; 0.6 lies inside, and max(0.6, 0.5, 0.5) reaches the
// other two.
TEST(MultipleParamLink, TriggerWindowFiltersChanges)
{
    auto params = MakeParams({0.5, 0.5, 0.5});
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(GetMuxFunction("max"));
    link.SetTriggerMin(0.2);
    link.SetTriggerMax(0.8);
    link.SetTriggerMinEnabled(true);
    link.SetTriggerMaxEnabled(true);
    for (auto& param : params)
    {
        link.AddSource(param.get());
        link.AddTarget(param.get());
    }
    link.SetEnabled(true);

    params[0]->SetValue(0.9);
    EXPECT_EQ(params[1]->GetValue(), 0.5);
    params[0]->SetValue(0.6);
    EXPECT_EQ(params[1]->GetValue(), 0.6);
    EXPECT_EQ(params[2]->GetValue(), 0.6);
}

// Normalised links combine positions within each source's range and map the result into each
// target's range. Reversing turns the mean 0.25 into 0.75, which is 100 + 0.75 * 100 = 175 in the
// wide range and 0.75 in the unit range.
TEST(MultipleParamLink, NormalisedReversedMapsIntoEachTargetsRange)
{
    auto sources = MakeParams({0.0, 5.0}, 10.0); // positions 0 and 0.5: mean 0.25
    CCaptureParam wide;
    wide.GetWritableInfo().SetMin(100.0);
    wide.GetWritableInfo().SetMax(200.0);
    CCaptureParam unit;
    unit.GetWritableInfo().SetMax(1.0);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(GetMuxFunction("mean"));
    link.SetNormalized(true);
    link.SetReverse(true);
    for (auto& source : sources)
        link.AddSource(source.get());
    link.AddTarget(&wide);
    link.AddTarget(&unit);
    CCountingCommand reverseChanged;
    link.GetReverseChangedEvent().AddListener(&reverseChanged);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(wide.GetValue(), 175.0);
    EXPECT_DOUBLE_EQ(unit.GetValue(), 0.75);

    // Rewrites the targets at once with the plain position 0.25. The listener was added after the
    // first SetReverse, so only this change is counted.
    link.SetReverse(false);
    EXPECT_DOUBLE_EQ(wide.GetValue(), 125.0);
    EXPECT_EQ(reverseChanged.GetCount(), 1);
    // The command is declared after the link and is destroyed before it, so it is detached while
    // both still exist.
    link.GetReverseChangedEvent().Disconnect(&reverseChanged);
}

// Capturing the source captures the targets through the link. Once disabled, the link no longer
// passes on the source's release, so it has to release the targets itself or they would stay
// captured. The source's own gesture goes on.
TEST(MultipleParamLink, DisablingDuringAGestureReleasesTheTargets)
{
    auto sources = MakeParams({0.1});
    auto targets = MakeParams({0.0, 0.0});
    CMultipleCaptureParamLink link;
    link.AddSource(sources[0].get());
    for (auto& target : targets)
        link.AddTarget(target.get());
    link.SetEnabled(true);
    sources[0]->Capture();
    EXPECT_TRUE(targets[0]->IsCaptured());
    EXPECT_TRUE(targets[1]->IsCaptured());
    link.SetEnabled(false);
    EXPECT_FALSE(targets[0]->IsCaptured());
    EXPECT_FALSE(targets[1]->IsCaptured());
    EXPECT_TRUE(sources[0]->IsCaptured());
}

TEST(MultipleCurveLink, TargetsReceiveTheOperationOfCopiesInOrder)
{
    CCaptureCurve f(new CLinearFunction(10.0), true);
    CCaptureCurve g(new CLinearFunction(3.0), true);
    CCaptureCurve h(new CLinearFunction(2.0), true);
    CCaptureCurve target;
    CMultipleCaptureCurveLink link;
    link.AddSource(&f);
    link.AddSource(&g);
    link.AddSource(&h);
    link.AddTarget(&target);
    link.AddTarget(&g);
    link.SetEnabled(true);
    EXPECT_EQ(target.GetValue().Evaluate(1.0), 1.0) << "nothing is written without an operation";

    link.SetEnabled(false);
    const Math::TFunctionsOperation<&Math::FunctionsLibrary::Difference> difference;
    link.SetOperation(difference);
    // Set while the link is disabled, the operation holds no functions yet; the sources go in when
    // the link is enabled.
    EXPECT_EQ(link.GetOperation()->GetCount(), 0);
    link.SetEnabled(true);
    // At x = 1 the sources give 10, 3 and 2, subtracted in the order they were added: 10 - 3 - 2 =
    // 5. Writing 5 into g, itself a source, does not start another round, which would give 10 - 5
    // - 2 = 3.
    EXPECT_EQ(target.GetValue().Evaluate(1.0), 5.0);
    EXPECT_EQ(g.GetValue().Evaluate(1.0), 5.0) << "a general update writes every target";

    // g changed: it is not written back, the other target follows.
    g.SetValue(CLinearFunction(1.0));
    // 10 - 1 - 2 = 7, computed with the new g.
    EXPECT_EQ(target.GetValue().Evaluate(1.0), 7.0);
    EXPECT_EQ(g.GetValue().Evaluate(1.0), 1.0);
}

TEST(MultipleStringLink, JoinsTextsWithTheSeparator)
{
    CCaptureString a("a");
    CCaptureString b("b");
    CCaptureString c("c");
    CCaptureString target;
    CMultipleCaptureStringLink link;
    link.SetSeparator(", ");
    link.AddTarget(&target);
    link.SetEnabled(true);
    link.AddSource(&a);
    EXPECT_STREQ(target.GetValue(), "a");
    link.AddSource(&b);
    link.AddSource(&c);
    EXPECT_STREQ(target.GetValue(), "a, b, c");

    // A null text counts as empty but keeps its place, so both separators around it remain.
    b.SetValue(nullptr);
    EXPECT_STREQ(target.GetValue(), "a, , c");
    // A new separator rewrites the target without any source changing.
    link.SetSeparator("/");
    EXPECT_STREQ(target.GetValue(), "a//c");
}

// Pausing and resuming each fire the enabled-changed event, hence the count of 2; the listener
// joins after SetEnabled. Resuming also catches up with the change missed during the pause.
// Disconnect drops the sources but leaves the last text in the target.
TEST(MultipleStringLink, PauseAndDisconnect)
{
    CCaptureString a("x");
    CCaptureString target;
    CMultipleCaptureStringLink link;
    link.AddSource(&a);
    link.AddTarget(&target);
    link.SetEnabled(true);
    CCountingCommand enabledChanged;
    link.GetEnabledChangedEvent().AddListener(&enabledChanged);
    link.Pause(true);
    a.SetValue("y");
    EXPECT_STREQ(target.GetValue(), "x");
    link.Pause(false);
    EXPECT_STREQ(target.GetValue(), "y");
    EXPECT_EQ(enabledChanged.GetCount(), 2);

    link.Disconnect();
    a.SetValue("z");
    EXPECT_STREQ(target.GetValue(), "y");
    EXPECT_TRUE(link.GetSources().empty());
    link.GetEnabledChangedEvent().Disconnect(&enabledChanged);
}
