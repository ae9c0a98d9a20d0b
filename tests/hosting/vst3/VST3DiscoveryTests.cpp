/*
 * Runs the search for a plug-in's bus layouts against small test bundles and checks both what it
 * found and what it cost. DiscoverVST3IOConfigurations proposes arrangements to the processor and
 * returns a description whose alternatives are the layouts that may be used, each with a record of
 * its buses. The bundle's journal counts the setBusArrangements calls, so the tests can compare
 * the count with one worked out from the numbers of buses and channels. The module has to be made
 * before the component, which is loaded from its path. The result is kept per class, so a second
 * instance gets the same description without new proposals.
 */
#include "hosting/vst3/VST3IODiscovery.h"
#include "tests/hosting/vst3/TestVst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

using namespace Orvel::Audio;
using namespace Orvel::Audio::VST3Host;
using Orvel::Tests::CTestVst3Component;
using Orvel::Tests::CTestVst3Module;

namespace
{

// Input and output channel totals of every alternative, in order.
std::vector<std::pair<int, int>> VST3DiscoveredLayouts(const CVST3ProcessDescription& description)
{
    std::vector<std::pair<int, int>> layouts;
    // The order of the alternatives is part of the result: callers compare the whole list or look
    // at its first entry, and the index here is also the one that GetRecord takes.
    const auto& alternatives = description.GetProcessInfo().GetAlternativeConfigurations();
    for (int i = 0; i < alternatives.GetCount(); ++i)
        layouts.emplace_back(alternatives.GetAt(i).GetInputs().GetCount(), alternatives.GetAt(i).GetOutputs().GetCount());
    return layouts;
}

} // namespace

TEST(VST3Discovery, DefaultArrangementsOfChannelCounts)
{
    // An arrangement is a mask with one bit for each speaker, so each value has as many bits set
    // as the row has channels: 263 is 256 + 4 + 2 + 1, four bits for four channels. Mono has a bit
    // of its own, 0x80000, and is not half of the stereo mask 3.
    const std::pair<int, Orvel::Platform::VST3::SpeakerArrangement> table[] = {
        {0, 0}, {1, 0x80000}, {2, 3}, {4, 263}, {8, 255}, {9, 184375}, {14, 196159}, {15, 0x7FFF}, {24, 1929904127}};
    for (const auto& [channels, arrangement] : table)
        EXPECT_EQ(GetDefaultSpeakerArrangement(channels), arrangement) << channels;
}

TEST(VST3Discovery, StereoOnlyAndMonoOnlyEndWithWhatTheyAccepted)
{
    struct
    {
        const char* bundle;
        int channels;
    } const cases[] = {{"TestVst3Stereo", 2}, {"TestVst3Mono", 1}};
    for (const auto& c : cases)
    {
        // The module comes first because it supplies the bundle's path and the journal that is
        // read after the search.
        CTestVst3Module test(c.bundle);
        CTestVst3Component plugin(test.BundlePath());
        ASSERT_TRUE(plugin.IsReady()) << c.bundle;
        const CVST3ProcessDescription* description =
            DiscoverVST3IOConfigurations(plugin.ClassIdText().c_str(), plugin.Component(), plugin.Processor());
        // 256 proposals of both buses, each with the three tries of fewer buses,
        // and the accepted one proposed again after each refused try.
        EXPECT_EQ(test.Journal()->setBusArrangementsCalls, 256 + 256 * 3 + 3) << c.bundle;
        const auto& info = description->GetProcessInfo();
        EXPECT_STREQ(info.GetName(), "Main");
        EXPECT_EQ(info.GetInputs().GetCount(), c.channels);
        EXPECT_EQ(info.GetOutputs().GetCount(), c.channels);
        ASSERT_EQ(info.GetInputBuses().GetCount(), 1);
        EXPECT_STREQ(info.GetInputBuses().GetAt(0).GetName(), "In 1");
        // The full layout comes first, then outputs only, then inputs only. The try with neither
        // bus leaves no entry.
        const std::vector<std::pair<int, int>> expected = {{c.channels, c.channels}, {0, c.channels}, {c.channels, 0}};
        EXPECT_EQ(VST3DiscoveredLayouts(*description), expected) << c.bundle;
        // The record of the outputs-only configuration: input bus inactive, outputs active.
        const CVST3ArrangementRecord& record = description->GetRecord(1);
        // A record lists the input buses before the output buses, also those that are switched
        // off, so one bus each way gives two entries even where the layout has no inputs.
        ASSERT_EQ(record.size(), 2u);
        EXPECT_FALSE(record[0].active);
        EXPECT_TRUE(record[1].active);
        EXPECT_EQ(record[1].arrangement, GetDefaultSpeakerArrangement(c.channels));
    }
}

TEST(VST3Discovery, SecondInstanceOfAClassMakesNoProposal)
{
    CTestVst3Module test("TestVst3Stereo");
    CTestVst3Component first(test.BundlePath());
    ASSERT_TRUE(first.IsReady());
    const CVST3ProcessDescription* description =
        DiscoverVST3IOConfigurations(first.ClassIdText().c_str(), first.Component(), first.Processor());
    CTestVst3Component second(test.BundlePath());
    ASSERT_TRUE(second.IsReady());
    // The count is read after the second instance is ready, so that only the search below could
    // still change it.
    const int calls = test.Journal()->setBusArrangementsCalls;
    // The same pointer is expected, not merely an equal description: the stored result is found
    // again by the class id.
    EXPECT_EQ(DiscoverVST3IOConfigurations(second.ClassIdText().c_str(), second.Component(), second.Processor()),
              description);
    EXPECT_EQ(test.Journal()->setBusArrangementsCalls, calls);
}

TEST(VST3Discovery, AcceptAllYieldsEachLayoutOnce)
{
    CTestVst3Module test("TestVst3AcceptAll");
    CTestVst3Component plugin(test.BundlePath());
    ASSERT_TRUE(plugin.IsReady());
    const CVST3ProcessDescription* description =
        DiscoverVST3IOConfigurations(plugin.ClassIdText().c_str(), plugin.Component(), plugin.Processor());
    const auto layouts = VST3DiscoveredLayouts(*description);
    // 16 x 16 full layouts, 16 outputs-only and 16 inputs-only, none twice.
    EXPECT_EQ(layouts.size(), 256u + 16u + 16u);
    // A set drops repeated pairs, so equal sizes prove that no layout is listed twice.
    const std::set<std::pair<int, int>> distinct(layouts.begin(), layouts.end());
    EXPECT_EQ(distinct.size(), layouts.size());
    // The search starts from one channel each way, and the list keeps that order.
    EXPECT_EQ(layouts.front(), (std::pair<int, int>(1, 1)));
    // The main configuration (2/2 by default) appears again among them.
    const auto mainLayout = std::make_pair(2, 2);
    // Exactly one entry means that the main configuration is neither left out of the alternatives
    // nor added to them a second time.
    EXPECT_EQ(std::count(layouts.begin(), layouts.end(), mainLayout), 1);
}

TEST(VST3Discovery, WithoutInputBusOnlyOutputsAreTried)
{
    CTestVst3Module test("TestVst3NoInput");
    CTestVst3Component plugin(test.BundlePath());
    ASSERT_TRUE(plugin.IsReady());
    const CVST3ProcessDescription* description =
        DiscoverVST3IOConfigurations(plugin.ClassIdText().c_str(), plugin.Component(), plugin.Processor());
    // Each output proposal and its one try without outputs (the accepted stereo
    // proposal made again after it): no try leaves out the absent input.
    EXPECT_EQ(test.Journal()->setBusArrangementsCalls, 16 * 2 + 1);
    // The try without outputs would leave a layout of no channels at all, and none such is listed.
    const std::vector<std::pair<int, int>> expected = {{0, 2}};
    EXPECT_EQ(VST3DiscoveredLayouts(*description), expected);
    EXPECT_EQ(description->GetAudioInputBusCount(), 0);
    EXPECT_EQ(description->GetProcessInfo().GetOutputs().GetCount(), 2);
}

TEST(VST3Discovery, SecondaryBusesTryFewerCountsWhenTheEstimateIsLarge)
{
    struct
    {
        const char* bundle;
        int inputs;
        int outputs;
        int secondaryCounts; // channel counts tried on secondary buses
    } const cases[] = {{"TestVst3AllTwoByTwo", 2, 2, 2}, {"TestVst3AllOneByTwo", 1, 2, 4}};
    for (const auto& c : cases)
    {
        CTestVst3Module test(c.bundle);
        CTestVst3Component plugin(test.BundlePath());
        ASSERT_TRUE(plugin.IsReady()) << c.bundle;
        const CVST3ProcessDescription* description =
            DiscoverVST3IOConfigurations(plugin.ClassIdText().c_str(), plugin.Component(), plugin.Processor());
        // The first bus on each side takes 16 counts and a second bus only secondaryCounts. Two by
        // two gives 16 * 16 * 2 * 2 = 1024, and one by two gives 16 * 16 * 1 * 4 = 1024 as well.
        // The formula allows for at most two inputs and exactly two outputs.
        const int combinations = 16 * 16 * (c.inputs > 1 ? c.secondaryCounts : 1) * c.secondaryCounts;
        // Every proposal is accepted: the full one and the (I + 1)(O + 1) - 1 tries with fewer buses.
        EXPECT_EQ(test.Journal()->setBusArrangementsCalls, combinations * (c.inputs + 1) * (c.outputs + 1))
            << c.bundle;
        std::set<int> secondary;
        const auto& alternatives = description->GetProcessInfo().GetAlternativeConfigurations();
        for (int i = 0; i < alternatives.GetCount(); ++i)
        {
            const auto& buses = alternatives.GetAt(i).GetOutputBuses();
            // Layouts with fewer output buses are in the list too, and for them there is no bus at
            // index 1 to ask.
            if (buses.GetCount() == 2)
                secondary.insert(buses.GetAt(1).GetChannelCount());
        }
        EXPECT_EQ(static_cast<int>(secondary.size()), c.secondaryCounts) << c.bundle;
        // Together with the size this fixes the set: four different counts from 1 up, of which the
        // largest is 4, can only be 1, 2, 3 and 4.
        EXPECT_EQ(*secondary.rbegin(), c.secondaryCounts) << c.bundle;
    }
}
