/*
 * Checks the lookups over a processor's main channel configuration and its alternatives: choosing
 * one by index, finding the largest bus counts, and relating channel numbers to buses. Most cases
 * start from one shared process info whose main part and alternatives differ in channel and bus
 * counts, so a wrong choice shows in the numbers.
 */
#include "datamodel/processing/IOConfigurationFunctions.h"

#include "datamodel/processing/ProcessInfo.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Audio::DSP;

// Main 3 in / 2 out with buses of 2 and 1 inputs; alternatives 1/1 (one bus
// each) and 4/4 with four single-channel buses per direction.
CProcessInfo MakeInfo()
{
    const CBusInfo inputBuses[] = {CBusInfo(2, "Main"), CBusInfo(1, "Side")};
    // No output buses are given, so the two outputs form one bus.
    CProcessInfo info(3, 2, nullptr, nullptr, 2, 0, inputBuses, nullptr);
    info.GetAlternatives().GetVector().SetCount(2, false);
    info.GetAlternatives().GetVector()[0] = CIOConfiguration(1, 1, "Mono");
    const CBusInfo singles[] = {CBusInfo(1), CBusInfo(1), CBusInfo(1), CBusInfo(1)};
    info.GetAlternatives().GetVector()[1] = CIOConfiguration(4, 4, "Quad", nullptr, nullptr, 4, 4, singles, singles);
    return info;
}

TEST(IOConfigurationFunctions, ConfigurationByIndexFallsBackToTheMainOne)
{
    const CProcessInfo info = MakeInfo();
    const struct
    {
        // Only 0 and 1 name an alternative; other values, negative or too large, give the main
        // configuration with its 3 inputs.
        int index;
        int inputs;
    } cases[] = {{-1, 3}, {0, 1}, {1, 4}, {2, 3}, {-7, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(GetIOConfiguration(info, c.index).GetInputs().GetCount(), c.inputs) << c.index;
}

TEST(IOConfigurationFunctions, MaxBusCountsCoverMainAndAlternatives)
{
    const CProcessInfo info = MakeInfo();
    EXPECT_EQ(GetMaxInputBusCount(info), 4);
    EXPECT_EQ(GetMaxOutputBusCount(info), 4);
    EXPECT_EQ(GetMaxInputBusCount(CProcessInfo()), 0);
}

TEST(IOConfigurationFunctions, BusesNeededForChannels)
{
    const CProcessInfo info = MakeInfo();
    const IIOConfiguration& quad = GetIOConfiguration(info, 1);
    const CIOConfiguration inputOnly(2, 0, "In");
    // Buses are added up until they hold the channels: 3 inputs on the main configuration need 2 +
    // 1, hence two buses. Requests beyond the configuration's channels, such as 9, give 1, and a
    // direction without channels gives 0.
    const struct
    {
        const IIOConfiguration* configuration;
        int channels;
        int inputBuses;
        int outputBuses;
    } cases[] = {
        {&info, 0, 0, 0}, {&info, 1, 1, 1}, {&info, 2, 1, 1}, {&info, 3, 2, 1}, {&info, 9, 1, 1},
        {&quad, 3, 3, 3}, {&quad, 4, 4, 4}, {&inputOnly, 1, 1, 0}, {&inputOnly, 5, 1, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetInputBusCountForChannels(*c.configuration, c.channels), c.inputBuses) << c.channels;
        EXPECT_EQ(GetOutputBusCountForChannels(*c.configuration, c.channels), c.outputBuses) << c.channels;
    }
}

TEST(IOConfigurationFunctions, InputBusChannelCount)
{
    const CProcessInfo info = MakeInfo();
    EXPECT_EQ(GetInputBusChannelCount(info, 0), 2);
    EXPECT_EQ(GetInputBusChannelCount(info, 1), 1);
    EXPECT_EQ(GetInputBusChannelCount(info, 2), 0);
    CIOConfiguration busless(3, 1, "No buses");
    // The constructor makes a bus by itself, so it is removed here. Bus 0 then stands for all 3
    // inputs.
    busless.GetInputBusInfos().GetVector().SetCount(0, true);
    EXPECT_EQ(GetInputBusChannelCount(busless, 0), 3);
    EXPECT_EQ(GetInputBusChannelCount(busless, 1), 0);
}

} // namespace
