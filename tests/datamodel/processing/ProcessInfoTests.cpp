/*
 * Covers how channel configurations are built, copied and chosen. A process info is itself a main
 * configuration with a list of alternatives; its main channels and buses can be derived from that
 * list. FindBestIOConfiguration picks an alternative by channel counts, then bus counts, and gives
 * -1 for the main one. ResolveIOConfiguration writes that choice back into an init config.
 */
#include "datamodel/processing/ProcessInfo.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Audio::DSP;

// Goes through the IConstVector base to index a list that is only available as const. The result
// refers into the list, so the configuration must outlive it, and callers check the count first.
const IBusInfo& BusAt(const Orvel::Core::IVector<IBusInfo>& buses, int i)
{
    return static_cast<const Orvel::Core::IConstVector<IBusInfo>&>(buses).GetAt(i);
}

const IIOConfiguration& AlternativeAt(const IProcessInfo& info, int i)
{
    return static_cast<const Orvel::Core::IConstVector<IIOConfiguration>&>(info.GetAlternativeConfigurations())
        .GetAt(i);
}

// The order matters, as the tests expect positions: 0 is 1/1, 1 is 2/2 and 2 is 1/2. The -1 is the
// default configuration index.
CProcessInfo MonoStereoProcessInfo()
{
    const CIOConfiguration alternatives[] = {
        CIOConfiguration(1, 1, "Mono"),
        CIOConfiguration(2, 2, "Stereo"),
        CIOConfiguration(1, 2, "Mono > Stereo"),
    };
    return CProcessInfo(3, alternatives, -1);
}

TEST(IOConfiguration, ChannelCountsMakeOneWholeBusPerDirection)
{
    const CIOConfiguration none(0, 0, "x");
    EXPECT_EQ(none.GetInputs().GetCount(), 0);
    EXPECT_EQ(none.GetInputBuses().GetCount(), 0);
    EXPECT_EQ(none.GetOutputBuses().GetCount(), 0);

    const CIOConfiguration two(2, 0, "x");
    EXPECT_STREQ(two.GetName(), "x");
    ASSERT_EQ(two.GetInputs().GetCount(), 2);
    // A channel without a given name has an empty string as its name, not null.
    EXPECT_STREQ(static_cast<const Orvel::Core::IConstVector<IInputInfo>&>(two.GetInputs()).GetAt(1).GetName(), "");
    ASSERT_EQ(two.GetInputBuses().GetCount(), 1);
    EXPECT_STREQ(BusAt(two.GetInputBuses(), 0).GetName(), "Input");
    EXPECT_EQ(BusAt(two.GetInputBuses(), 0).GetChannelCount(), 2);
    EXPECT_EQ(BusAt(two.GetInputBuses(), 0).GetFirstChannel(), 0);
    EXPECT_EQ(two.GetOutputBuses().GetCount(), 0);
}

TEST(IOConfiguration, GivenBusesAreRenumberedEndToEnd)
{
    // The given first channels 5 and 7 are ignored. They are recomputed from the channel counts
    // before them, which gives 0 and 2.
    const CBusInfo buses[] = {CBusInfo(2, "Main", 5), CBusInfo(1, "Side", 7)};
    const CInputInfo names[] = {CInputInfo("L"), CInputInfo("R"), CInputInfo("S")};
    const CIOConfiguration config(3, 2, "x", names, nullptr, 2, 0, buses, nullptr);
    ASSERT_EQ(config.GetInputBuses().GetCount(), 2);
    EXPECT_EQ(BusAt(config.GetInputBuses(), 0).GetFirstChannel(), 0);
    EXPECT_EQ(BusAt(config.GetInputBuses(), 1).GetFirstChannel(), 2);
    EXPECT_STREQ(BusAt(config.GetInputBuses(), 1).GetName(), "Side");
    EXPECT_STREQ(static_cast<const Orvel::Core::IConstVector<IInputInfo>&>(config.GetInputs()).GetAt(2).GetName(),
                 "S");
    // Zero output buses with two output channels fall back to one bus over both.
    ASSERT_EQ(config.GetOutputBuses().GetCount(), 1);
    EXPECT_STREQ(BusAt(config.GetOutputBuses(), 0).GetName(), "Output");

    // A bus count without a bus array gives that many empty, unnamed buses. The three channels are
    // not spread over them, nor does the single whole bus replace them.
    const CIOConfiguration unnamed(3, 0, "x", nullptr, nullptr, 2, 0, nullptr, nullptr);
    ASSERT_EQ(unnamed.GetInputBuses().GetCount(), 2);
    EXPECT_EQ(BusAt(unnamed.GetInputBuses(), 0).GetChannelCount(), 0);
    EXPECT_STREQ(BusAt(unnamed.GetInputBuses(), 1).GetName(), "");
}

TEST(IOConfiguration, CopiesAreDeepAndIndependent)
{
    CProcessInfo original = MonoStereoProcessInfo();
    // The cast selects construction from the interface instead of the ordinary copy constructor.
    const CProcessInfo copy(static_cast<const IProcessInfo&>(original));
    // Renamed after the copy was made: the copy has to keep "Stereo", while the assignment further
    // down picks up the new name.
    original.GetAlternatives().GetVector()[1].SetName("Changed");
    EXPECT_STREQ(AlternativeAt(copy, 1).GetName(), "Stereo");
    EXPECT_EQ(AlternativeAt(copy, 2).GetOutputs().GetCount(), 2);

    CProcessInfo assigned;
    assigned = original;
    EXPECT_STREQ(AlternativeAt(assigned, 1).GetName(), "Changed");
    EXPECT_STREQ(assigned.GetName(), "Main");
}

TEST(ProcessInfo, BuiltFromAlternativesHasWidestMainWithoutBuses)
{
    const CProcessInfo info = MonoStereoProcessInfo();
    EXPECT_STREQ(info.GetName(), "Main");
    // Each direction takes its own maximum: inputs from 1, 2, 1 and outputs from 1, 2, 2.
    EXPECT_EQ(info.GetInputs().GetCount(), 2);
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);
    // Buses stay empty here, unlike in a configuration built from channel counts, until
    // UpdateMainBusesFromAlternatives fills them.
    EXPECT_EQ(info.GetInputBuses().GetCount(), 0);
    EXPECT_EQ(info.GetDefaultConfigurationIndex(), -1);
}

TEST(ProcessInfo, SymmetricAndInputOnlyFactories)
{
    // There is one alternative per channel count from 1 upwards, so index i has i + 1 channels.
    const CProcessInfo symmetric = MakeSymmetricProcessInfo(2);
    EXPECT_EQ(symmetric.GetInputs().GetCount(), 2);
    EXPECT_EQ(symmetric.GetOutputs().GetCount(), 2);
    ASSERT_EQ(symmetric.GetAlternativeConfigurations().GetCount(), 2);
    EXPECT_EQ(AlternativeAt(symmetric, 0).GetInputs().GetCount(), 1);
    EXPECT_EQ(AlternativeAt(symmetric, 1).GetOutputs().GetCount(), 2);
    EXPECT_EQ(AlternativeAt(symmetric, 1).GetInputBuses().GetCount(), 1);

    const CProcessInfo inputOnly = MakeInputOnlyProcessInfo(3);
    EXPECT_EQ(inputOnly.GetOutputs().GetCount(), 0);
    EXPECT_EQ(AlternativeAt(inputOnly, 2).GetInputs().GetCount(), 3);
    EXPECT_EQ(AlternativeAt(inputOnly, 2).GetOutputBuses().GetCount(), 0);
}

TEST(ProcessInfo, MainBusesComeFromTheAlternativeWithMostBuses)
{
    // The directions are decided separately. The second alternative has two input buses but no
    // output bus, so the main inputs come from it and the main outputs from "Stereo".
    const CBusInfo twoBuses[] = {CBusInfo(2, "Main"), CBusInfo(2, "Side")};
    const CIOConfiguration alternatives[] = {
        CIOConfiguration(2, 2, "Stereo"),
        CIOConfiguration(4, 0, "SideChain", nullptr, nullptr, 2, 0, twoBuses, nullptr),
        CIOConfiguration(0, 0, "Empty"),
    };
    CProcessInfo info(3, alternatives, -1);
    info.UpdateMainBusesFromAlternatives();
    ASSERT_EQ(info.GetInputBuses().GetCount(), 2);
    EXPECT_STREQ(BusAt(info.GetInputBuses(), 1).GetName(), "Side");
    EXPECT_EQ(BusAt(info.GetInputBuses(), 1).GetFirstChannel(), 2);
    ASSERT_EQ(info.GetOutputBuses().GetCount(), 1);
    EXPECT_STREQ(BusAt(info.GetOutputBuses(), 0).GetName(), "Output");

    // With only "Stereo" left, the main inputs drop from 4 to 2, so updating also lowers a count
    // and does not just raise it.
    info.GetAlternatives().GetVector().SetCount(1, false);
    info.UpdateMainChannelsFromAlternatives();
    EXPECT_EQ(info.GetInputs().GetCount(), 2);
}

TEST(FindBestIOConfiguration, MonoStereoTable)
{
    const CProcessInfo info = MonoStereoProcessInfo();
    // An exact match wins, which is why 1/2 gives index 2 although "Stereo" has two outputs as
    // well. The negative request ends at "Stereo", and so does 8/8, which exceeds all
    // alternatives.
    const struct
    {
        int inputs;
        int outputs;
        int expected;
    } cases[] = {
        {1, 1, 0}, {2, 2, 1}, {1, 2, 2}, {-1, -1, 1}, {2, 1, 1}, {8, 8, 1}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindBestIOConfiguration(info, c.inputs, c.outputs, 0, 0), c.expected)
            << c.inputs << "/" << c.outputs;
}

TEST(FindBestIOConfiguration, BusCountsBreakChannelTies)
{
    // Both alternatives are 2/2 and differ only in their input buses, one against two. Asking for
    // no or one bus keeps the first; only a request for two moves to the second.
    const CBusInfo twoMono[] = {CBusInfo(1, "A"), CBusInfo(1, "B")};
    const CIOConfiguration alternatives[] = {
        CIOConfiguration(2, 2, "Stereo"),
        CIOConfiguration(2, 2, "Dual mono", nullptr, nullptr, 2, 0, twoMono, nullptr),
    };
    const CProcessInfo info(2, alternatives, -1);
    EXPECT_EQ(FindBestIOConfiguration(info, 2, 2, 0, 0), 0);
    EXPECT_EQ(FindBestIOConfiguration(info, 2, 2, 1, 0), 0);
    EXPECT_EQ(FindBestIOConfiguration(info, 2, 2, 2, 0), 1);
}

TEST(FindBestIOConfiguration, NoFittingAlternativeKeepsMain)
{
    // The main configuration is 2/2, so it is closer to a request for 8/8 than the only
    // alternative, and the search answers -1.
    const CIOConfiguration mono[] = {CIOConfiguration(1, 1, "Mono")};
    CProcessInfo info(2, 2);
    info.GetAlternatives().GetVector().SetCount(1, false);
    info.GetAlternatives().GetVector()[0] = mono[0];
    EXPECT_EQ(FindBestIOConfiguration(info, 8, 8, 0, 0), -1);

    CFilterInitConfig config;
    config.inputChannels = 8;
    config.outputChannels = 8;
    // An index left in the config is not used as a hint but overwritten by the result.
    config.ioConfigurationIndex = 5;
    // The 2 returned is not the index, which becomes -1 here; it equals the output count of the
    // main configuration.
    EXPECT_EQ(ResolveIOConfiguration(info, config), 2);
    EXPECT_EQ(config.ioConfigurationIndex, -1);
    EXPECT_EQ(config.inputChannels, 2);

    // Without alternatives the answer is -1 for any of these requests, the negative one included.
    const CProcessInfo bare(2, 2);
    EXPECT_EQ(FindBestIOConfiguration(bare, 1, 1, 0, 0), -1);
    EXPECT_EQ(FindBestIOConfiguration(bare, -1, -1, 0, 0), -1);
}

TEST(ResolveIOConfiguration, LowersCountsToTheChosenAlternative)
{
    const CProcessInfo info = MonoStereoProcessInfo();
    CFilterInitConfig config;
    // The request for 1/8 meets the 1/2 alternative at index 2: its single input already fits and
    // stays 1.
    config.inputChannels = 1;
    config.outputChannels = 8;
    EXPECT_EQ(ResolveIOConfiguration(info, config), 2);
    EXPECT_EQ(config.ioConfigurationIndex, 2);
    EXPECT_EQ(config.inputChannels, 1);
}

} // namespace
