/*
 * Exercises a filter made of child filters, from building it to rendering audio through it. A test
 * adds children to a CTestChain, publishes or maps their inputs and outputs as the chain's own,
 * calls Init, then pushes an input record with UpdateInputs and lets Process render. Results
 * travel back through UpdateOutputParams and UpdateOutputObjects. Changed flags drive both
 * directions: a value set without its flag is not passed on. CTestFilter children record what they
 * were given, so the tests keep raw pointers to them and inspect them after each step.
 */
#include "datamodel/processing/AggregateFilter.h"

#include "datamodel/description/NamedObjectsFactoryAggregate.h"
#include "math/functions/ConstantFunction.h"
#include "tests/datamodel/AllocationCounter.h"
#include "tests/datamodel/FakeMetadata.h"
#include "tests/datamodel/TestFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using namespace Orvel::Tests;

constexpr double kRate = 48000.0;
// Also the latency used in the latency test, so that one rendered block there is exactly the
// length of the delay.
constexpr int kBlock = 64;

// A gain child (params "Gain" 0..1 default 0.5 and "Trim" default 0.25, a
// private param, a string, a curve, a property, an output param, a string
// and a curve output).
CTestFilter* MakeRichChild(int inputs = 1, int outputs = 1)
{
    auto* child = new CTestFilter(inputs, outputs);
    // The order of these calls fixes the indices the tests use: Gain is input parameter 0 and Trim
    // is 1, while the private parameter is counted separately. Gain scales the audio, which is how
    // rendered samples reveal what the child received.
    child->AddInputParam("Gain", 0.0, 1.0, 0.5);
    child->AddInputParam("Trim", 0.0, 1.0, 0.25);
    child->AddPrivateInputParam("Hidden", 3.0);
    child->AddInputString("Label", "default label");
    child->AddInputCurve("Shape");
    child->AddInputProperty("Blob");
    child->AddOutputParam("Level");
    child->AddPrivateOutputParam("Peak");
    child->AddOutputString("Status");
    child->AddOutputCurve("Response");
    return child;
}

CFilterInitConfig MakeConfig(bool pushDefaults = false)
{
    // The channel counts keep the defaults of the config; only the test of negative counts sets
    // them.
    CFilterInitConfig config;
    config.maxBlockSize = kBlock;
    config.maxVariations = 1;
    config.pushDefaultInputs = pushDefaults;
    return config;
}

// An input record of the aggregate, at its defaults, every flag clear.
CFilterProperties MakeInputs(const IFilter& filter)
{
    CFilterProperties inputs;
    // Filling comes first and clearing second, so that a later push reports just what the test
    // itself has changed.
    inputs.InitFromFilter(filter);
    inputs.ClearChangedFlags();
    return inputs;
}

void SetParam(CFilterProperties& inputs, int index, double value)
{
    // A value and its flag go together: without the flag the chain would ignore the new value.
    // Flags stay set until the record is cleared, so repeated calls add up.
    inputs.GetParamsValues().SetAt(index, value);
    inputs.GetChanged(kInputParams).GetAt(index).SetDirty();
}

// Renders one block of a constant input through the chain; returns channel 0.
std::vector<float> Render(CTestChain& chain, float value, int channels = 1)
{
    CDynamicAudioStreams in = MakeStreams(channels, kBlock);
    CDynamicAudioStreams out = MakeStreams(channels, kBlock);
    for (int c = 0; c < channels; ++c)
        std::fill(in.GetVector()[c].GetBuffer(), in.GetVector()[c].GetBuffer() + kBlock, value);
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kBlock;
    chain.Process(block);
    // The two pointers select the vector's range constructor, which copies the samples out before
    // the local streams are destroyed.
    return {out.GetAt(0).GetConstBuffer(), out.GetAt(0).GetConstBuffer() + kBlock};
}

TEST(AggregateFilterInit, NegativeChannelCountsComeFromTheAggregateThenTheChildsConfiguration)
{
    CTestChain chain;
    // This explicit 2-in, 2-out description decides the width, not the widest child, which would
    // have given 4.
    chain.SetProcessInfo(CProcessInfo(2, 2));
    auto* wide = new CTestFilter(1, 1);
    wide->EditProcessInfo() = MakeSymmetricProcessInfo(4);
    chain.AddFilter(wide, true);
    auto* mono = new CTestFilter(1, 2);
    chain.AddFilter(mono, true);

    CFilterInitConfig config = MakeConfig();
    config.inputChannels = -1;
    config.outputChannels = -1;
    chain.Init(kRate, config);

    // The 4-channel child is given the aggregate's 2 and picks its 2-channel alternative.
    EXPECT_EQ(wide->initConfig.ioConfigurationIndex, 1);
    EXPECT_EQ(wide->initConfig.inputChannels, 2);
    EXPECT_EQ(chain.GetChildInputChannels(0), 2);
    EXPECT_EQ(chain.GetChildOutputChannels(0), 2);
    // The mono child is lowered to what it offers.
    EXPECT_EQ(chain.GetChildInputChannels(1), 1);
    EXPECT_EQ(chain.GetChildOutputChannels(1), 2);
    EXPECT_EQ(mono->initConfig.maxBlockSize, kBlock);
    EXPECT_EQ(mono->initRate, kRate);
}

TEST(AggregateFilterInit, WithoutProcessInfoTheMainConfigurationIsAsWideAsTheWidestChild)
{
    CTestChain chain;
    chain.AddFilter(new CTestFilter(1, 2), true);
    chain.AddFilter(new CTestFilter(3, 1), true);
    // Each direction takes its own maximum: inputs max(1, 3) = 3 and outputs max(2, 1) = 2, a
    // combination that neither child has.
    EXPECT_EQ(chain.GetProcessInfo().GetInputs().GetCount(), 3);
    EXPECT_EQ(chain.GetProcessInfo().GetOutputs().GetCount(), 2);
    chain.Init(kRate, MakeConfig());
    EXPECT_EQ(chain.GetCurrentIOConfiguration().GetInputs().GetCount(), 3);
}

TEST(AggregateFilterInit, DefaultsArePushedOnceWithEveryFlagSet)
{
    CTestChain chain;
    CTestFilter* child = MakeRichChild();
    chain.AddFilter(child, true);
    chain.PublishInputParam(0);
    // Replaces the plain one-to-one mapping made by the publish call with value * 2.0 + 0.1.
    chain.MapInput(0, 0, 2.0, 0.1);

    chain.Init(kRate, MakeConfig(true));
    // The child's own push at its Init, then the aggregate's.
    EXPECT_EQ(child->selfPushCount, 1);
    EXPECT_EQ(child->updateCount, 2);
    // The result is 1.1, above Gain's maximum of 1.0, so mapping does not clamp to the child's
    // range.
    EXPECT_DOUBLE_EQ(child->received.params[0], 0.5 * 2.0 + 0.1);
    // Trim was never published, yet it still arrives with the child's default.
    EXPECT_DOUBLE_EQ(child->received.params[1], 0.25);
    EXPECT_TRUE(child->received.paramFlags[0] && child->received.paramFlags[1]);
    EXPECT_TRUE(child->received.privateFlags[0] && child->received.stringFlags[0]);
    EXPECT_TRUE(child->received.curveFlags[0] && child->received.propertyFlags[0]);
    EXPECT_STREQ(child->received.strings[0].data(), "default label");

    // The next push carries only what changed.
    CFilterProperties inputs = MakeInputs(chain);
    SetParam(inputs, 0, 0.2);
    chain.UpdateInputs(inputs);
    EXPECT_EQ(child->updateCount, 3);
    EXPECT_TRUE(child->received.paramFlags[0]);
    EXPECT_FALSE(child->received.paramFlags[1] || child->received.privateFlags[0] || child->received.stringFlags[0]);
}

// When Init pushes no defaults, the child has seen no values yet. The first real push therefore
// delivers the complete input set, even though the record flags a single parameter.
TEST(AggregateFilterInit, FirstPushAfterInitMarksEveryChildInputChanged)
{
    CTestChain chain;
    CTestFilter* child = MakeRichChild();
    chain.AddFilter(child, true);
    chain.PublishAll();
    chain.Init(kRate, MakeConfig());
    EXPECT_EQ(child->updateCount, 0);

    CFilterProperties inputs = MakeInputs(chain);
    // An unflagged record must not use up the pending full push: the flagged one that follows
    // still delivers everything.
    chain.UpdateInputs(inputs);
    EXPECT_EQ(child->updateCount, 0) << "a record without set flags changes nothing";

    SetParam(inputs, 1, 0.75);
    chain.UpdateInputs(inputs);
    EXPECT_EQ(child->updateCount, 1);
    // A reference, so the checks after the third push read the child's newer state through the
    // same name.
    const CReceivedInputs& r = child->received;
    EXPECT_TRUE(r.paramFlags[0] && r.paramFlags[1] && r.privateFlags[0] && r.stringFlags[0] && r.curveFlags[0] &&
                r.propertyFlags[0]);
    EXPECT_DOUBLE_EQ(r.params[1], 0.75);

    inputs.ClearChangedFlags();
    SetParam(inputs, 1, 0.5);
    chain.UpdateInputs(inputs);
    EXPECT_TRUE(r.paramFlags[1]);
    EXPECT_FALSE(r.paramFlags[0] || r.privateFlags[0] || r.stringFlags[0] || r.curveFlags[0] || r.propertyFlags[0]);
}

TEST(AggregateFilterInputs, ScaleOffsetConstantsAndUnmappedDefaults)
{
    CTestChain chain;
    CTestFilter* first = MakeRichChild();
    chain.AddFilter(first, true);
    const int gain = chain.PublishInputParam(0, "A ");
    chain.MapInput(0, gain, 0.5, 0.25);
    // Mapping calls without a child index act on the child added last, so the constant reaches
    // first only because second does not exist yet.
    chain.SetInputConstant(1, 0.125);
    CTestFilter* second = MakeRichChild();
    chain.AddFilter(second, true);
    // The same chain parameter may feed several children; a scale of -1 with an offset of 1
    // inverts it for this one.
    chain.MapInput(0, gain, -1.0, 1.0);
    chain.Init(kRate, MakeConfig());

    const struct
    {
        double value;
        double first;
        double second;
    } cases[] = {{0.0, 0.25, 1.0}, {1.0, 0.75, 0.0}, {0.4, 0.45, 0.6}};
    CFilterProperties inputs = MakeInputs(chain);
    for (const auto& c : cases)
    {
        SetParam(inputs, gain, c.value);
        chain.UpdateInputs(inputs);
        EXPECT_DOUBLE_EQ(first->received.params[0], c.first) << c.value;
        EXPECT_DOUBLE_EQ(first->received.params[1], 0.125) << c.value;
        EXPECT_DOUBLE_EQ(second->received.params[0], c.second) << c.value;
        // Unmapped: the child's default.
        EXPECT_DOUBLE_EQ(second->received.params[1], 0.25) << c.value;
        EXPECT_STREQ(second->received.strings[0].data(), "default label");
    }
}

TEST(AggregateFilterInputs, StringsAndPropertiesFollowTheirMappings)
{
    CTestChain chain;
    CTestFilter* child = MakeRichChild();
    chain.AddFilter(child, true);
    const int label = chain.MapInputString(0, 0, nullptr);
    // There is one child with one string, so an index past either of them is refused with -1 and
    // adds no input.
    EXPECT_EQ(chain.MapInputString(0, 5, nullptr), -1);
    EXPECT_EQ(chain.MapInputString(3, 0, nullptr), -1);
    chain.Init(kRate, MakeConfig());

    CFilterProperties inputs = MakeInputs(chain);
    CStringItem* text = CreateStringItem("from the host");
    inputs.GetStringsValues().SetAt(label, *text);
    // Gives up only the reference held here; the record still supplies the text in the push below.
    text->Release();
    inputs.GetChanged(kInputStrings).GetAt(label).SetDirty();
    chain.UpdateInputs(inputs);
    EXPECT_STREQ(child->received.strings[0].data(), "from the host");
    EXPECT_TRUE(child->received.stringFlags[0]);
}

TEST(AggregateFilterInputs, BypassSwitchThreshold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The switch means active from 0.5 upwards. NaN compares false with every number, so it ends
    // on the bypassed side.
    const struct
    {
        double value;
        bool bypassed;
    } cases[] = {{0.5, false}, {0.49, true}, {nan, true}, {1.0, false}, {0.0, true}};

    CTestChain chain;
    CTestFilter* child = MakeRichChild();
    chain.AddFilter(child, true);
    chain.PublishInputParam(0);
    // The second argument is the starting state: true makes the child process from Init on, as
    // checked below.
    const int bypass = chain.AddBypassParam("Active", true);
    // A child takes a single bypass switch, so a second request fails.
    EXPECT_EQ(chain.AddBypassParam("Again", true), -1);
    EXPECT_EQ(chain.GetInputParams().GetAt(bypass).GetType(), 0);
    // With a fade, the last sample of a block could still be a mix of both paths; zero makes the
    // new state show fully within one block.
    chain.SetBypassFadeTime(0.0);
    chain.Init(kRate, MakeConfig(true));
    EXPECT_FALSE(chain.IsChildBypassed(0));

    CFilterProperties inputs = MakeInputs(chain);
    SetParam(inputs, 0, 0.5); // the child halves its input
    for (const auto& c : cases)
    {
        SetParam(inputs, bypass, c.value);
        chain.UpdateInputs(inputs);
        EXPECT_EQ(chain.IsChildBypassed(0), c.bypassed) << c.value;
        EXPECT_EQ(child->lastBypassed, c.bypassed) << c.value;
        // On the rendered signal: dry when bypassed, halved when processing.
        EXPECT_EQ(Render(chain, 1.0f).back(), c.bypassed ? 1.0f : 0.5f) << c.value;
    }
}

TEST(AggregateFilterInputs, ASwitchConversionOverridesTheThreshold)
{
    CTestChain chain;
    chain.AddOwnInputParam(CParamInfo(0, 0.0, 1.0, 0.0, "Bypass"));
    chain.AddFilter(MakeRichChild(), true);
    // The conversion returns whether the child is active. Here 1.0 gives false and so bypasses,
    // the reverse of the built-in threshold.
    chain.SetBypassParam(0, [](double value) { return value < 0.5; });
    // If this call took effect, the default threshold would read 1.0 as active and the first check
    // below would fail.
    chain.SetBypassParam(0, nullptr); // already has a switch: ignored
    chain.Init(kRate, MakeConfig());
    CFilterProperties inputs = MakeInputs(chain);
    SetParam(inputs, 0, 1.0);
    chain.UpdateInputs(inputs);
    EXPECT_TRUE(chain.IsChildBypassed(0));
    SetParam(inputs, 0, 0.0);
    chain.UpdateInputs(inputs);
    EXPECT_FALSE(chain.IsChildBypassed(0));
}

// Ramps are per-sample steps, so only the scale applies to them: a constant offset cancels out
// between start and end. The end record holds plain values and receives both scale and offset.
TEST(AggregateFilterInputs, VariationsCarryScaledIncrementsWithoutOffset)
{
    CTestChain chain;
    chain.AddFilter(MakeRichChild(), true);
    const int gain = chain.PublishInputParam(0);
    chain.MapInput(0, gain, 2.0, 0.5);
    chain.AddFilter(MakeRichChild(), true); // none of its parameters is mapped
    chain.Init(kRate, MakeConfig(true));

    CFilterPropertiesVariations source;
    source.InitFromFilter(chain, 1);
    // Fixes the default 0.5 as the start of the ramp before the end value is changed to 1.0.
    source.CommitBlock(true);
    source.GetEndRecord().GetParamsValues().SetAt(gain, 1.0);
    source.GetEndRecord().GetChanged(kInputParams).GetAt(gain).SetDirty();
    source.ComputeRamps(64, nullptr, nullptr);

    CFilterPropertiesVariations target;
    target.InitFromFilter(*chain.GetChild(0), 1);
    EXPECT_TRUE(chain.MapChildVariations(0, source, target));
    ASSERT_EQ(target.GetVariations(kInputParams).GetCount(), 1);
    // A step of (1.0 - 0.5) / 64 = 0.0078125, doubled by the scale to 0.015625.
    EXPECT_DOUBLE_EQ(target.GetVariations(kInputParams).GetAt(0).GetAt(0), (1.0 - 0.5) / 64.0 * 2.0);
    // Trim has no mapping, so its step is zero rather than absent.
    EXPECT_DOUBLE_EQ(target.GetVariations(kInputParams).GetAt(0).GetAt(1), 0.0);
    EXPECT_DOUBLE_EQ(target.GetEndRecord().GetParams().GetAt(0), 1.0 * 2.0 + 0.5);

    // The second child has no mapped parameter, so the answer is false and the ramps left in
    // target by the previous call are removed.
    EXPECT_FALSE(chain.MapChildVariations(1, source, target));
    EXPECT_EQ(target.GetVariations(kInputParams).GetCount(), 0);
    ReleaseFilterSlotValueRefs(target);
    ReleaseFilterSlotValueRefs(source);
}

TEST(AggregateFilterOutputs, FirstRefreshCopiesEverythingLaterOnlyChangedChildren)
{
    CTestChain chain;
    CTestFilter* a = MakeRichChild();
    chain.AddFilter(a, true);
    // Publishing works on the child added last, so it has to follow each AddFilter; a's Level thus
    // becomes output 0 and b's becomes output 1.
    chain.PublishOutputParams();
    chain.PublishPrivateOutputParams();
    CTestFilter* b = MakeRichChild();
    chain.AddFilter(b, true);
    chain.PublishOutputParams();
    a->SetOutputParam(0, 0.1);
    b->SetOutputParam(0, 0.2);
    // Refreshing the children directly uses up their change reports, so only a forced full copy
    // can bring these values into the chain.
    a->UpdateOutputParams();
    b->UpdateOutputParams(); // both now report no change
    chain.Init(kRate, MakeConfig());

    EXPECT_TRUE(chain.UpdateOutputParams());
    EXPECT_DOUBLE_EQ(chain.GetOutputParamsValues().GetAt(0), 0.1);
    EXPECT_DOUBLE_EQ(chain.GetOutputParamsValues().GetAt(1), 0.2);
    // Nothing has changed since the full copy, so the refresh reports false.
    EXPECT_FALSE(chain.UpdateOutputParams());

    a->SetOutputParam(0, 0.3);
    b->SetOutputParam(0, 0.4);
    // The chain asks each child whether it changed. Since b has already answered here, the chain
    // skips it and keeps 0.2 until the next Init.
    b->UpdateOutputParams(); // b's new value goes unreported
    EXPECT_TRUE(chain.UpdateOutputParams());
    EXPECT_DOUBLE_EQ(chain.GetOutputParamsValues().GetAt(0), 0.3);
    EXPECT_DOUBLE_EQ(chain.GetOutputParamsValues().GetAt(1), 0.2);

    // Init starts over with a full copy.
    chain.Init(kRate, MakeConfig());
    EXPECT_TRUE(chain.UpdateOutputParams());
    EXPECT_DOUBLE_EQ(chain.GetOutputParamsValues().GetAt(1), 0.4);
}

// A child is asked to refresh only the kinds of output it describes; what it
// publishes still arrives.
TEST(AggregateFilterOutputs, ChildrenAreRefreshedOnlyForTheOutputsTheyDescribe)
{
    CTestChain chain;
    auto* plain = new CTestFilter(1, 1);
    chain.AddFilter(plain, true);
    auto* peak = new CTestFilter(1, 1);
    peak->AddPrivateOutputParam("Peak");
    chain.AddFilter(peak, true);
    chain.PublishPrivateOutputParams();
    auto* curve = new CTestFilter(1, 1);
    curve->AddOutputCurve("Response");
    chain.AddFilter(curve, true);
    chain.PublishOutputCurves();
    chain.Init(kRate, MakeConfig());

    peak->SetPrivateOutputParam(0, -6.0);
    curve->SetOutputCurve(0, 0.5);
    // Two rounds cover both the full first refresh and an ordinary one; the counts of 2 below show
    // that each round reaches only the child concerned.
    for (int refresh = 0; refresh < 2; ++refresh)
    {
        chain.UpdateOutputParams();
        chain.UpdateOutputObjects();
    }
    EXPECT_DOUBLE_EQ(chain.GetPrivateOutputParamsValues().GetAt(0), -6.0);
    EXPECT_TRUE(chain.GetOutputCurvesChanged().GetAt(0).IsDirty());
    EXPECT_EQ(chain.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.5);

    struct SCase
    {
        const CTestFilter* child;
        int params;
        int objects;
    };
    for (const SCase& c : {SCase{plain, 0, 0}, SCase{peak, 2, 0}, SCase{curve, 0, 2}})
    {
        // The two expected counts printed together identify the row, for example 20 for the peak
        // child.
        EXPECT_EQ(c.child->outputParamsUpdates, c.params) << c.params << c.objects;
        EXPECT_EQ(c.child->outputObjectsUpdates, c.objects) << c.params << c.objects;
    }
}

TEST(AggregateFilterOutputs, ObjectFlagsMoveFromTheChildToTheAggregate)
{
    CTestChain chain;
    CTestFilter* child = MakeRichChild();
    chain.AddFilter(child, true);
    // Set before publishing, so the change flag is already pending when the mapping is made.
    child->SetOutputString(0, "ready");
    const int status = chain.PublishOutputStrings();
    chain.PublishOutputCurves();
    // A flag already set when mapping arrives at once.
    EXPECT_TRUE(chain.GetOutputStringsChanged().GetAt(status).IsDirty());
    // The flag is moved, not copied: clearing it on the child prevents the same change from being
    // reported again at the next refresh.
    EXPECT_FALSE(child->GetOutputStringsChanged().GetAt(0).IsDirty());
    EXPECT_STREQ(chain.GetOutputStringsValues().GetAt(status), "ready");
    chain.GetOutputStringsChanged().GetAt(status).Clear();
    chain.Init(kRate, MakeConfig());

    // Unlike output parameters, strings and curves get no forced full copy after Init; only a flag
    // on the child brings them over.
    EXPECT_FALSE(chain.UpdateOutputObjects());
    child->SetOutputString(0, "busy");
    child->SetOutputCurve(0, 0.75);
    EXPECT_TRUE(chain.UpdateOutputObjects());
    EXPECT_STREQ(chain.GetOutputStringsValues().GetAt(status), "busy");
    EXPECT_TRUE(chain.GetOutputStringsChanged().GetAt(status).IsDirty());
    EXPECT_TRUE(chain.GetOutputCurvesChanged().GetAt(0).IsDirty());
    EXPECT_FALSE(child->GetOutputCurvesChanged().GetAt(0).IsDirty());
    EXPECT_EQ(chain.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.75);
}

TEST(AggregateFilterBuilding, PublishingNamesCopiesAndMetadata)
{
    CTestChain chain;
    CTestFilter* child = MakeRichChild();
    chain.AddFilter(child, true);
    chain.PublishInputParam(0);
    chain.PublishInputParam(1, "Amp ", " L");
    // The child has two public input parameters, and the private one does not count as a third.
    EXPECT_EQ(chain.PublishInputParam(2), -1);
    // Without a prefix or suffix the chain shares the child's description object; a changed name
    // needs a copy, so that the child keeps its own name.
    EXPECT_EQ(&chain.GetInputParams().GetAt(0), &child->GetInputParams().GetAt(0));
    EXPECT_STREQ(chain.GetInputParams().GetAt(1).GetName(), "Amp Trim L");
    EXPECT_STREQ(child->GetInputParams().GetAt(1).GetName(), "Trim");

    // Metadata: the given one first, the child's second.
    auto* tagged = new CTestFilter(1, 1);
    CParamInfo described(2, 0.0, 1.0, 0.0, "Drive");
    CFakeMetadata childData(2);
    described.SetUserData(&childData);
    tagged->AddInputParam("Drive", 0.0, 1.0, 0.0);
    chain.AddFilter(tagged, true);
    CFakeMetadata given(1);
    // The arguments are child index, parameter index and a description to use instead of the
    // child's own, whose metadata tag 2 comes along.
    const int drive = chain.MapInputParam(1, 0, &described);
    const int published = chain.PublishInputParams(nullptr, nullptr, &given);
    EXPECT_EQ(TagOf(chain.GetInputParams().GetAt(drive).GetUserData()), 2);
    EXPECT_EQ(TagOf(chain.GetInputParams().GetAt(published).GetUserData()), 1);

    // Builds the case in which both sides supply metadata: the inner chain's parameter carries tag
    // 2 and the outer publish call adds tag 1.
    CTestChain merged;
    auto* withData = new CTestFilter(1, 1);
    withData->AddInputParam("Drive", 0.0, 1.0, 0.0);
    merged.AddFilter(withData, true);
    merged.MapInputParam(0, 0, &described); // own copy carrying tag 2
    CTestChain outer;
    outer.AddFilter(merged.Clone(), true);
    outer.PublishInputParams("x", nullptr, &given);
    // Two sets of metadata are combined into one aggregate object; with a single source there
    // would be nothing to combine and the cast would yield null.
    const auto* both = dynamic_cast<const Orvel::Runtime::CNamedObjectsFactoryAggregate*>(
        outer.GetInputParams().GetAt(0).GetUserData());
    ASSERT_NE(both, nullptr);
    ASSERT_EQ(both->GetCount(), 2);
    EXPECT_EQ(TagOf(&both->GetAt(0)), 1);
    EXPECT_EQ(TagOf(&both->GetAt(1)), 2);
    EXPECT_STREQ(outer.GetInputParams().GetAt(0).GetName(), "xDrive");
}

TEST(AggregateFilterBuilding, OperationsWithoutAChildFailAndInputCurvesStayEmpty)
{
    CTestChain chain;
    EXPECT_EQ(chain.PublishInputParams(), -1);
    EXPECT_EQ(chain.AddBypassParam("On", true), -1);
    EXPECT_EQ(chain.MapInput(0, 0), -1);
    // A null child is accepted and gives 0, but it offers nothing to map, so the two calls that
    // follow still fail.
    EXPECT_EQ(chain.AddFilter(nullptr, false), 0);
    EXPECT_EQ(chain.MapOutputParam(0, nullptr), -1);
    EXPECT_EQ(chain.SetInputConstant(0, 1.0), -1);
    chain.AddFilter(MakeRichChild(), true);
    chain.PublishAll("p");
    EXPECT_EQ(chain.GetInputParams().GetCount(), 2);
    // The child does have an input curve, Shape, but PublishAll leaves input curves out while
    // publishing its output curve.
    EXPECT_EQ(chain.GetInputCurves().GetCount(), 0);
    EXPECT_EQ(chain.GetInputSurfaces().GetCount(), 0);
    EXPECT_EQ(chain.GetOutputCurves().GetCount(), 1);
    EXPECT_EQ(chain.GetOutputStrings().GetCount(), 1);
}

TEST(AggregateFilterBuilding, AnEmptyAggregateAnswersNeutrally)
{
    CTestChain chain;
    chain.Init(kRate, MakeConfig());
    // With no children, "all pass MIDI" is true and "at least one keeps its tail" is false. These
    // are the same two rules that the test with two children applies below.
    EXPECT_TRUE(chain.PassesMIDIWhenBypassed());
    EXPECT_FALSE(chain.KeepsTailWhenBypassed());
    CAudioBlock block;
    // A block without input streams needs no processing; attaching even a single-sample stream
    // makes it required.
    EXPECT_FALSE(chain.IsProcessingRequired(block));
    CDynamicAudioStreams in = MakeStreams(1, 1);
    block.inputs = &in;
    EXPECT_TRUE(chain.IsProcessingRequired(block));
    EXPECT_FALSE(chain.UpdateOutputParams());
    EXPECT_FALSE(chain.UpdateOutputObjects());
}

TEST(AggregateFilterRunTime, ChildrenGetTheBlocksRequestField)
{
    // Through the bypass manager (b) and straight (a), in audible and silent blocks.
    CTestChain chain;
    CTestFilter* a = MakeRichChild();
    CTestFilter* b = MakeRichChild();
    chain.AddFilter(a, true);
    chain.AddFilter(b, true);
    // The switch belongs to b, the last child added, so a is processed without a bypass manager.
    chain.AddBypassParam("B on", true);
    chain.Init(kRate, MakeConfig(true));
    CDynamicAudioStreams in = MakeStreams(1, kBlock);
    CDynamicAudioStreams out = MakeStreams(1, kBlock);
    for (const std::int32_t request : {0, -1, 7})
    {
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = kBlock;
        block.request = request;
        chain.Process(block);
        EXPECT_EQ(a->lastRequest, request);
        EXPECT_EQ(b->lastRequest, request);
        // 99 is not among the tested requests, so a silent block that failed to hand the field on
        // would be noticed.
        a->lastRequest = b->lastRequest = 99;
        chain.ProcessSilentInput(block);
        EXPECT_EQ(a->lastRequest, request);
        EXPECT_EQ(b->lastRequest, request);
    }
}

TEST(AggregateFilterRunTime, StateQuestionsAndForwarding)
{
    CTestChain chain;
    CTestFilter* a = MakeRichChild();
    CTestFilter* b = MakeRichChild();
    a->SetPassesMIDI(true);
    b->SetKeepsTail(true);
    chain.AddFilter(a, true);
    chain.AddFilter(b, true);
    chain.AddBypassParam("B on", true);
    chain.Init(kRate, MakeConfig(true));
    // Only a passes MIDI, so the chain does not; b alone keeping its tail is enough for the chain
    // to do so.
    EXPECT_FALSE(chain.PassesMIDIWhenBypassed());
    EXPECT_TRUE(chain.KeepsTailWhenBypassed());
    chain.Reset();
    chain.Restart(7);
    chain.SetSuspended(true);
    EXPECT_EQ(a->resetCount + b->resetCount, 2);
    EXPECT_EQ(b->lastRestart, 7);
    EXPECT_TRUE(a->lastSuspended && b->lastSuspended);
    // A bypass by the host is remembered by the chain itself and is not handed down as a bypass of
    // the children.
    chain.SetBypassed(true);
    EXPECT_TRUE(chain.IsBypassedByHost());
    EXPECT_FALSE(a->lastBypassed);
}

TEST(AggregateFilterRunTime, LatencyOfAChildWithABypassManagerComesFromTheManager)
{
    CTestChain chain;
    CTestFilter* child = MakeRichChild();
    child->SetLatency(64);
    chain.AddFilter(child, true);
    // Starting with false bypasses the child at once, so the rendered signal is the dry path.
    chain.AddBypassParam("On", false);
    chain.Init(kRate, MakeConfig(true));
    EXPECT_EQ(chain.GetFilterItemLatency(0), 64);
    EXPECT_EQ(chain.GetLatency(), 64);
    // Bypassed from the start: the first samples are the delayed dry path.
    std::vector<float> out = Render(chain, 1.0f);
    // The dry path is delayed by the child's 64 samples to stay aligned. The first block is
    // therefore silent up to its last sample, and the first input sample appears at index 0 of the
    // second block.
    EXPECT_EQ(out[63], 0.0f);
    out = Render(chain, 1.0f);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(AggregateFilterClone, ACloneOutlivesItsSourceAndProcessesAlone)
{
    auto source = std::make_unique<CTestChain>();
    CTestFilter* child = MakeRichChild();
    source->AddFilter(child, true);
    source->PublishAll("S.");
    source->AddBypassParam("On", true);
    source->AddOwnOutputCurve(CCurveInfo("Own"));
    child->SetOutputCurve(0, 0.5);
    source->Init(kRate, MakeConfig(true));

    std::unique_ptr<IFilter> clone(source->Clone());
    // Destroying the source first means the checks that follow fail if the clone still relies on
    // its children or descriptions.
    source.reset();

    auto& copy = dynamic_cast<CTestChain&>(*clone);
    EXPECT_STREQ(copy.GetInputParams().GetAt(0).GetName(), "S.Gain");
    // Gain and Trim take indices 0 and 1, so the switch added after PublishAll is parameter 2.
    EXPECT_STREQ(copy.GetInputParams().GetAt(2).GetName(), "On");
    EXPECT_EQ(copy.GetOutputCurves().GetCount(), 2);
    // The source never refreshed its outputs after the child's curve was set, yet the clone shows
    // 0.5. The own curve in slot 1 was never assigned and evaluates to zero.
    EXPECT_EQ(copy.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.5);
    EXPECT_EQ(copy.GetOutputCurvesValues().GetAt(1).Evaluate(0.0), 0.0);
    EXPECT_NE(copy.GetChild(0), nullptr);

    copy.SetBypassFadeTime(0.0);
    copy.Init(kRate, MakeConfig(true));
    CFilterProperties inputs = MakeInputs(copy);
    SetParam(inputs, 0, 0.25);
    copy.UpdateInputs(inputs);
    EXPECT_EQ(Render(copy, 1.0f).back(), 0.25f);
    // Turns the switch off: the clone then returns the dry input of 1.0 instead of the 0.25 set
    // through its gain.
    SetParam(inputs, 2, 0.0);
    copy.UpdateInputs(inputs);
    EXPECT_EQ(Render(copy, 1.0f).back(), 1.0f);
}

TEST(AggregateFilterRunTime, BlocksAllocateNothingAfterInit)
{
    CTestChain chain;
    chain.AddFilter(MakeRichChild(2, 2), true);
    chain.PublishAll();
    chain.AddBypassParam("On", true);
    chain.AddFilter(MakeRichChild(2, 2), true);
    chain.PublishAll("second ");
    chain.Init(kRate, MakeConfig(true));

    CFilterPropertiesVariations variations;
    variations.InitFromFilter(chain, 1);
    variations.CommitBlock(true);
    // Created once outside the counted blocks, so that pushing the string costs no allocation
    // there.
    CStringItem* text = CreateStringItem("label");
    CDynamicAudioStreams in = MakeStreams(2, kBlock);
    CDynamicAudioStreams out = MakeStreams(2, kBlock);
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kBlock;
    block.variations = &variations;
    auto* first = dynamic_cast<CTestFilter*>(chain.GetChild(0));
    // The switch follows the two published parameters of the first child; those of the second
    // child come after it.
    const int bypass = 2;

    // One complete host cycle: set end values, compute ramps, push, process, refresh the outputs,
    // then commit so that the end values become the start of the next block. Committing earlier
    // would lose the ramp.
    auto runBlock = [&](int i) {
        CFilterProperties& end = variations.GetEndRecord();
        end.GetParamsValues().SetAt(0, 0.1 * i);
        end.GetChanged(kInputParams).GetAt(0).SetDirty();
        // Alternates between 0 and 1, so each counted block also switches the bypass and covers
        // that path.
        end.GetParamsValues().SetAt(bypass, i % 2);
        end.GetChanged(kInputParams).GetAt(bypass).SetDirty();
        end.GetStringsValues().SetAt(0, *text);
        end.GetChanged(kInputStrings).GetAt(0).SetDirty();
        variations.ComputeRamps(kBlock, nullptr, nullptr);
        chain.UpdateInputs(*variations.GetEndValues());
        chain.Process(block);
        first->SetOutputParam(0, 0.5);
        first->SetOutputString(0, "same");
        chain.UpdateOutputParams();
        chain.UpdateOutputObjects();
        variations.CommitBlock(true);
    };
    // The first block may size the output texts.
    runBlock(0);
    long allocations = 0;
    {
        CAllocationCounter counter;
        for (int i = 1; i < 9; ++i)
            runBlock(i);
        // Read while the counter is still in scope and before the gtest checks, whose own
        // allocations must not be counted.
        allocations = counter.GetCount();
    }
    text->Release();
    EXPECT_EQ(allocations, 0);
    ReleaseFilterSlotValueRefs(variations);
}

TEST(FilterInputRecords, WorkWithAProcessorSeenAsIFilter)
{
    CTestChain chain;
    chain.AddFilter(MakeRichChild(), true);
    chain.PublishAll();
    const IFilter& filter = chain;
    CFilterProperties record;
    // Resizing alone must already give the right number of slots; the defaults are checked only
    // after InitFromFilter.
    ResizeFilterInputs(record, filter);
    EXPECT_EQ(record.GetParamsValues().GetCount(), 2);
    record.InitFromFilter(filter);
    EXPECT_DOUBLE_EQ(record.GetParamsValues().GetAt(0), 0.5);
    EXPECT_STREQ(record.GetStringsValues().GetAt(0).GetItem(), "default label");
    CFilterPropertiesVariations variations;
    variations.InitFromFilter(filter, 2);
    EXPECT_EQ(variations.GetEndValues()->GetPropertiesValues().GetCount(), 1);
    ReleaseFilterSlotValueRefs(variations);
}

} // namespace

// A composed filter that shows curves of its own making in its own output slots.
class COwnCurveChain : public CTestChain
{
public:
    using CAggregateFilter::SetOwnOutputCurve;
};

TEST(AggregateFilterOutputs, ADerivedFilterSetsItsOwnCurvesOnlyAndTheyStayThroughRefreshes)
{
    COwnCurveChain chain;
    CTestFilter* child = MakeRichChild();
    chain.AddFilter(child, true);
    chain.PublishAll();
    // The child's published curve occupies slot 0, so the chain's own curve lands in slot 1.
    const int own = chain.AddOwnOutputCurve(CCurveInfo("Own"));
    ASSERT_EQ(own, 1);
    chain.Init(kRate, MakeConfig(true));
    child->SetOutputCurve(0, 0.5);
    EXPECT_TRUE(chain.UpdateOutputObjects());
    // Clears what the refresh has flagged, so that a flag seen later can only come from
    // SetOwnOutputCurve.
    for (int i = 0; i < 2; ++i)
        chain.GetOutputCurvesChanged().GetAt(i).Clear();

    const Orvel::Math::CConstantFunction mine(-3.0);
    struct Case
    {
        int element;
        bool accepted;
    } cases[] = {{own, true}, {0, false}, {-1, false}, {2, false}};
    // Slot 0 belongs to the child, and -1 and 2 lie outside the two slots; these are refused and
    // leave values and flags as they were.
    for (const Case& c : cases)
        EXPECT_EQ(chain.SetOwnOutputCurve(c.element, mine), c.accepted) << c.element;

    EXPECT_EQ(chain.GetOutputCurvesValues().GetAt(own).Evaluate(100.0), -3.0);
    EXPECT_TRUE(chain.GetOutputCurvesChanged().GetAt(own).IsDirty());
    EXPECT_EQ(chain.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.5) << "the child's slot is untouched";
    EXPECT_FALSE(chain.GetOutputCurvesChanged().GetAt(0).IsDirty());

    // The refresh writes only slots mapped to a child, so slot 0 follows the child while the own
    // curve keeps -3.0.
    child->SetOutputCurve(0, 0.75);
    EXPECT_TRUE(chain.UpdateOutputObjects());
    EXPECT_EQ(chain.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.75);
    EXPECT_EQ(chain.GetOutputCurvesValues().GetAt(own).Evaluate(0.0), -3.0)
        << "a refresh keeps the own curve";
}
