/*
 * Tests a filter that loads several instances of one built-in plug-in, one per slot, and plays the
 * selected slot, cross-fading when the selection changes. The fixture registers a factory for a
 * stereo gain plug-in, so the level heard at the output tells which instance is playing. Forwarded
 * parameters of the filter are mapped onto a plug-in parameter and sent to all slots, selected or
 * not. Slots and child branches are numbered separately, because a slot whose plug-in cannot be
 * created gets no branch. Tests add forwarded parameters before Init and run audio after it.
 */
#include "pluginhost/MultiBuiltInPluginDSPFilter.h"

#include "core/objects/StaticFactory.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/filters/Gain.h"
#include "tests/plugin/PluginStateFixture.h"
#include "tests/pluginhost/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace
{
using namespace Orvel::Tests;
using Orvel::Audio::Plugin::CAudioPluginFromCore;
using Orvel::Audio::Plugin::CAudioPluginInternalsBase;
using Orvel::Audio::Plugin::PluginFromCoreSettings;
using Orvel::Audio::Plugin::IAudioPlugin;
using Orvel::Audio::PluginHost::CMultiBuiltInPluginDSPFilter;
using Orvel::Audio::PluginHost::kAudioPluginInterfaceId;
using Orvel::DataModel::Objects::CParamInfo;

constexpr char kGainPluginId[] = "{6B0F3C1A-2D44-4E5B-8A19-5107A28E0728}";
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
// Parameters of the built-in plug-in: "Bypass", then the core's "Gain" (-60..0 dB).
constexpr int kGain = 1;

// Builds a stereo gain core as a built-in plug-in, one new model per request.
class CGainPluginFactory : public Orvel::Runtime::IObjectFactory
{
public:
    void* CreateObject(const char* classId, const char* categoryId) override
    {
        if (std::strcmp(classId, kGainPluginId) != 0 || std::strcmp(categoryId, kAudioPluginInterfaceId) != 0)
            return nullptr;
        // The counter advances for a failing request too, so failAt = 1 fails the second request
        // alone and the third succeeds. With -1 no request fails, as counting starts at 0.
        if (created++ == failAt)
            return nullptr;
        Orvel::Audio::DSP::Filters::CGainSettings gain;
        gain.channelCount = 2;
        // This range is what position mapping is measured against in the parameter tests.
        gain.minGain = -60.0;
        gain.maxGain = 0.0;
        PluginFromCoreSettings record;
        record.core = new Orvel::Audio::DSP::Filters::CGain(gain);
        // The cast comes before the conversion to void*, because the receiver can only turn the
        // pointer back into the exact type it was made from.
        return static_cast<IAudioPlugin*>(
            new CAudioPluginFromCore(std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App")));
    }
    // Borrowed, not owned. CreateObject dereferences it, so it has to be set before the first
    // request.
    Orvel::Audio::Plugin::IAudioPluginStaticSettings* settings = nullptr;
    int created = 0;
    // The request of that number (from 0) fails, as a plug-in that cannot be built.
    int failAt = -1;
};

// The registry is given the address of the factory member, so the entry must be removed before the
// fixture is destroyed. Each test gets a new fixture, and with it a request counter starting at 0.
class MultiBuiltInFilterTest : public Orvel::Tests::PluginStateFixture
{
protected:
    void SetUp() override
    {
        PluginStateFixture::SetUp();
        // Taken after the base SetUp and before registration, so that no request can meet a null
        // settings pointer.
        factory.settings = settings.get();
        ASSERT_TRUE(Orvel::Runtime::RegisterObjectFactory(kGainPluginId, kAudioPluginInterfaceId, &factory));
    }
    void TearDown() override
    {
        Orvel::Runtime::UnregisterObjectFactory(kGainPluginId, kAudioPluginInterfaceId);
        PluginStateFixture::TearDown();
    }

    static CFilterInitConfig Config()
    {
        CFilterInitConfig config;
        config.maxBlockSize = kBlock;
        config.inputChannels = 2;
        config.outputChannels = 2;
        return config;
    }

    // One block of constant 1.0 input; returns the first and last samples of output 0.
    static std::pair<float, float> Run(IFilter& filter)
    {
        CDynamicAudioStreams in = MakeStreams(2, kBlock, [](int, int) { return 1.0f; });
        // Prefilled with 9.0, a value no test expects, so a filter that leaves its output
        // unwritten cannot pass for a silent one.
        CDynamicAudioStreams out = MakeStreams(2, kBlock, [](int, int) { return 9.0f; });
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = kBlock;
        filter.Process(block);
        EXPECT_EQ(SamplesOf(out.GetAt(0)), SamplesOf(out.GetAt(1)));
        const float* samples = out.GetAt(0).GetConstBuffer();
        // The two ends of the block show whether the level is moving: equal values mean a settled
        // level, different ones a fade in progress.
        return {samples[0], samples[kBlock - 1]};
    }

    // The index counts in the plug-in's own list, 0 for bypass and 1 for gain. The slot must have
    // a plug-in, as the pointer is not checked.
    static double ParamOf(const CMultiBuiltInPluginDSPFilter& filter, int slot, int param)
    {
        return filter.GetSlotPlugin(slot)->GetAudioProcessor()->GetConstParams().GetAt(param).GetValue();
    }

    CGainPluginFactory factory;
};

TEST_F(MultiBuiltInFilterTest, SelectingASlotCrossFadesFromTheOldInstanceToTheNew)
{
    CMultiBuiltInPluginDSPFilter filter(CProcessInfo(2, 2), kGainPluginId, 7);
    ASSERT_EQ(filter.GetSlotCount(), 7);
    ASSERT_EQ(filter.GetChildCount(), 7);
    // A set drops duplicates, so seven entries prove seven separate instances. A null would count
    // as one entry, hence the extra check for it.
    std::set<IAudioPlugin*> instances;
    for (int j = 0; j < 7; ++j)
        instances.insert(filter.GetSlotPlugin(j));
    EXPECT_EQ(instances.size(), 7u);
    EXPECT_EQ(instances.count(nullptr), 0u);
    EXPECT_EQ(filter.GetSlotPlugin(7), nullptr);
    EXPECT_EQ(filter.GetSlotPlugin(-1), nullptr);

    filter.Init(kRate, Config());
    // Slot 2 at unity, slot 4 at -20 dB (0.1), the rest at their default.
    filter.GetSlotPlugin(4)->GetAudioProcessor()->SetParamValue(kGain, -20.0);
    EXPECT_EQ(Run(filter), std::make_pair(0.0f, 0.0f)) << "every branch starts bypassed";

    // 20 ms at 48 kHz: 960 samples of fade.
    filter.SelectSlot(2);
    EXPECT_EQ(filter.GetSelectedSlot(), 2);
    // One block covers 64 of the 960 fade samples, so the output is still rising. The 20 blocks
    // that follow add 1280 samples, enough to finish the fade.
    const auto first = Run(filter);
    EXPECT_TRUE(filter.IsTransitionActive());
    EXPECT_GT(first.second, first.first);
    EXPECT_LT(first.second, 1.0f);
    for (int k = 0; k < 20; ++k)
        Run(filter);
    EXPECT_FALSE(filter.IsTransitionActive());
    EXPECT_EQ(Run(filter), std::make_pair(1.0f, 1.0f));
    // Once the fade is over, only the selected branch remains enabled. Child and slot numbers
    // agree here because all seven plug-ins loaded.
    for (int child = 0; child < 7; ++child)
        EXPECT_EQ(filter.IsChildEnabled(child), child == 2) << child;

    // To slot 4: from 1 down to 0.1 through the fade.
    filter.SelectSlot(4);
    const auto fading = Run(filter);
    EXPECT_TRUE(filter.IsTransitionActive());
    EXPECT_LT(fading.second, 1.0f);
    EXPECT_GT(fading.second, 0.1f);
    for (int k = 0; k < 20; ++k)
        Run(filter);
    const auto settled = Run(filter);
    // A gain of -20 dB is 10^(-20/20) = 0.1; the tolerance allows for rounding in that conversion.
    EXPECT_NEAR(settled.first, 0.1f, 1e-6f);
    EXPECT_NEAR(settled.second, 0.1f, 1e-6f);

    // Outside the slots: everything fades out.
    filter.SelectSlot(7);
    EXPECT_EQ(filter.GetSelectedSlot(), -1);
    for (int k = 0; k < 20; ++k)
        Run(filter);
    EXPECT_EQ(Run(filter), std::make_pair(0.0f, 0.0f));
}

TEST_F(MultiBuiltInFilterTest, ParametersReachEverySlotThroughTheirMap)
{
    CMultiBuiltInPluginDSPFilter filter(CProcessInfo(2, 2), kGainPluginId, 3);
    // The second argument is the target's index in the plug-in and the last asks for mapping by
    // position within the range. Targets -1 and 99 name no gain plug-in parameter, so these two
    // inputs must reach nothing.
    const int unmapped = filter.AddForwardedParam(CParamInfo(2, 0.0, 10.0, 0.0, "Spare"), -1, false);
    const int beyond = filter.AddForwardedParam(CParamInfo(2, 0.0, 10.0, 0.0, "Far"), 99, false);
    const int trim = filter.AddForwardedParam(CParamInfo(2, -60.0, 0.0, 0.0, "Trim"), kGain, false);
    const int level = filter.AddForwardedParam(CParamInfo(2, 0.0, 100.0, 100.0, "Level %"), kGain, true);
    filter.Init(kRate, Config());

    // Every input changed: sent in order, so the level (50 %) lands last.
    CFilterProperties inputs;
    inputs.InitFromFilter(filter);
    inputs.GetParamsValues().SetAt(unmapped, 5.0);
    inputs.GetParamsValues().SetAt(beyond, 5.0);
    inputs.GetParamsValues().SetAt(trim, -12.0);
    inputs.GetParamsValues().SetAt(level, 50.0);
    filter.UpdateInputs(inputs);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ(ParamOf(filter, j, 0), 0.0) << "bypass untouched";
        // Trim sends -12 first, then level overwrites it: 50 is halfway through 0..100, and
        // halfway through -60..0 is -30.
        EXPECT_DOUBLE_EQ(ParamOf(filter, j, kGain), -30.0) << "the target's middle, not 50";
    }

    // Only changed inputs are sent.
    inputs.ClearChangedFlags();
    // Level still holds 50 in the record but is not flagged, so trim's -12 stands this time.
    inputs.GetChanged(kInputParams).GetAt(trim).SetDirty();
    filter.UpdateInputs(inputs);
    EXPECT_DOUBLE_EQ(ParamOf(filter, 1, kGain), -12.0);
    // Set directly on the plug-in, past the filter, so that any unwanted resend of trim or level
    // would show as a change from -6.
    filter.GetSlotPlugin(1)->GetAudioProcessor()->SetParamValue(kGain, -6.0);
    inputs.ClearChangedFlags();
    inputs.GetChanged(kInputParams).GetAt(unmapped).SetDirty();
    inputs.GetChanged(kInputParams).GetAt(beyond).SetDirty();
    filter.UpdateInputs(inputs);
    EXPECT_DOUBLE_EQ(ParamOf(filter, 1, kGain), -6.0);
    EXPECT_EQ(ParamOf(filter, 1, 0), 0.0);

    // The value itself when positions are not asked for; both travels when they are.
    const auto& target =
        filter.GetSlotPlugin(0)->GetAudioProcessor()->GetConstParams().GetAt(kGain).GetInfo();
    struct Case
    {
        int param;
        double value;
        double expected;
    };
    // Position mapping takes 25 of 0..100 as 0.25, which gives -60 + 0.25 * 60 = -45. Trim and the
    // unmapped input were added without it, so their values come back as they are.
    for (const Case& c : {Case{trim, -12.0, -12.0}, Case{level, 0.0, -60.0}, Case{level, 25.0, -45.0},
                          Case{level, 100.0, 0.0}, Case{unmapped, 3.0, 3.0}})
        EXPECT_DOUBLE_EQ(filter.MapParamValue(c.param, c.value, target), c.expected)
            << c.param << " " << c.value;
}

TEST_F(MultiBuiltInFilterTest, ParameterChangesWithinABlockReachTheSlots)
{
    CMultiBuiltInPluginDSPFilter filter(CProcessInfo(2, 2), kGainPluginId, 2);
    const int gain = filter.AddForwardedParam(CParamInfo(2, -60.0, 0.0, 0.0, "Gain"), kGain, false);
    CFilterInitConfig config = Config();
    // Init has to know of the one variation that the record set below is built with.
    config.maxVariations = 1;
    filter.Init(kRate, config);
    filter.SelectSlot(1);

    CFilterPropertiesVariations variations;
    variations.InitFromFilter(filter, 1);
    variations.GetStartRecord().GetParamsValues().SetAt(gain, -20.0);
    variations.GetEndRecord().GetParamsValues().SetAt(gain, -10.0);
    // The end record needs its changed flag, since unflagged inputs are not sent and the slots
    // would miss the -10.
    variations.GetEndRecord().GetChanged(kInputParams).GetAt(gain).SetDirty();
    CDynamicAudioStreams in = MakeStreams(2, kBlock, [](int, int) { return 1.0f; });
    CDynamicAudioStreams out = MakeStreams(2, kBlock, [](int, int) { return 0.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kBlock;
    block.variations = &variations;
    filter.Process(block);
    // The start state, then the end state: the block leaves every slot at the end value.
    EXPECT_EQ(ParamOf(filter, 0, kGain), -10.0);
    EXPECT_EQ(ParamOf(filter, 1, kGain), -10.0);
}

TEST_F(MultiBuiltInFilterTest, ACopyHoldsInstancesOfItsOwnAndSlotsThatDoNotLoadHaveNoBranch)
{
    CMultiBuiltInPluginDSPFilter filter(CProcessInfo(2, 2), kGainPluginId, 3);
    filter.AddForwardedParam(CParamInfo(2, -60.0, 0.0, 0.0, "Gain"), kGain, false);
    std::unique_ptr<IFilter> clone(filter.Clone());
    // The reference form of dynamic_cast throws if the clone has another type, so no null check is
    // needed.
    auto& copy = dynamic_cast<CMultiBuiltInPluginDSPFilter&>(*clone);
    // Three instances for the original and three for its clone: cloning requests new plug-ins and
    // does not share them.
    EXPECT_EQ(factory.created, 6);
    EXPECT_EQ(copy.GetChildCount(), 3);
    EXPECT_EQ(copy.GetInputParams().GetCount(), 1);
    ASSERT_EQ(copy.GetParamMap().size(), 1u);
    EXPECT_EQ(copy.GetParamMap()[0].target, kGain);
    for (int j = 0; j < 3; ++j)
    {
        ASSERT_NE(copy.GetSlotPlugin(j), nullptr);
        EXPECT_NE(copy.GetSlotPlugin(j), filter.GetSlotPlugin(j));
    }
    copy.Init(kRate, Config());
    // Only the copy's instance is lowered. Were its branch still tied to the original's plug-in,
    // the output would settle at 1.0 and not at 0.1.
    copy.GetSlotPlugin(0)->GetAudioProcessor()->SetParamValue(kGain, -20.0);
    copy.SelectSlot(0);
    for (int k = 0; k < 20; ++k)
        Run(copy);
    EXPECT_NEAR(Run(copy).second, 0.1f, 1e-6f) << "the copy's branch plays the copy's instance";

    // No factory is registered under this identifier. The slots still count, but they have neither
    // plug-in nor branch, and processing must write silence and not leave the output alone.
    CMultiBuiltInPluginDSPFilter missing(CProcessInfo(2, 2), "{00000000-0000-0000-0000-0000000000AA}", 2);
    EXPECT_EQ(missing.GetSlotCount(), 2);
    EXPECT_EQ(missing.GetChildCount(), 0);
    EXPECT_EQ(missing.GetSlotPlugin(0), nullptr);
    EXPECT_EQ(missing.GetSlotChild(0), -1);
    missing.Init(kRate, Config());
    missing.SelectSlot(0);
    EXPECT_EQ(Run(missing), std::make_pair(0.0f, 0.0f));

    // The second slot's plug-in fails: slot 2 is the second branch and selecting it plays slot 2.
    factory.created = 0;
    factory.failAt = 1;
    CMultiBuiltInPluginDSPFilter gap(CProcessInfo(2, 2), kGainPluginId, 3);
    EXPECT_EQ(gap.GetChildCount(), 2);
    EXPECT_EQ(gap.GetSlotPlugin(1), nullptr);
    // Slots 0 and 2 loaded and became children 0 and 1. Using the slot number directly as a child
    // index would point past the two branches.
    EXPECT_EQ(gap.GetSlotChild(2), 1);
    gap.Init(kRate, Config());
    gap.GetSlotPlugin(2)->GetAudioProcessor()->SetParamValue(kGain, -20.0);
    gap.SelectSlot(2);
    for (int k = 0; k < 20; ++k)
        Run(gap);
    EXPECT_NEAR(Run(gap).second, 0.1f, 1e-6f);
    // Slot 1 is empty while child 1 exists and belongs to slot 2. Confusing the two would keep
    // playing 0.1, whereas the right result is a fade to silence.
    gap.SelectSlot(1);
    for (int k = 0; k < 20; ++k)
        Run(gap);
    EXPECT_EQ(Run(gap), std::make_pair(0.0f, 0.0f)) << "a slot without plug-in plays nothing";
}

} // namespace
