/*
 * Answers queries about a processor's main and alternative configurations. Input and output
 * variants hand a getter pointer or the matching bus list to shared helpers, so both directions
 * follow the same rules. The channel-based queries treat a direction with channels but no listed
 * buses as one bus, while the maximum counts look at listed buses alone.
 */
#include "datamodel/processing/IOConfigurationFunctions.h"

#include "datamodel/processing/ProcessInfo.h"

#include <algorithm>

namespace Orvel::Audio::DSP
{

namespace
{
using CBuses = Core::IVector<IBusInfo>;

int GetMaxBusCount(const IProcessInfo& processInfo, const CBuses& (IIOConfiguration::*buses)() const)
{
    // The process info is itself the main configuration, so its count seeds the maximum and is the
    // result when there are no alternatives.
    int most = (static_cast<const IIOConfiguration&>(processInfo).*buses)().GetCount();
    const Core::IVector<IIOConfiguration>& alternatives = processInfo.GetAlternativeConfigurations();
    for (int i = 0; i < alternatives.GetCount(); ++i)
        most = std::max(most, (alternatives.GetAt(i).*buses)().GetCount());
    return most;
}

int GetBusCountForChannels(const CBuses& buses, int configurationChannels, int channels)
{
    if (channels <= 0)
        return 0;
    int sum = 0;
    for (int i = 0; i < buses.GetCount(); ++i)
    {
        // With buses of 2, 2 and 4 channels and a request for 3, the sum goes 2, then 4, so two
        // buses are returned.
        sum += buses.GetAt(i).GetChannelCount();
        if (sum >= channels)
            return i + 1;
    }
    return configurationChannels > 0 ? 1 : 0;
}
} // namespace

const IIOConfiguration& GetIOConfiguration(const IProcessInfo& processInfo, int index)
{
    const Core::IVector<IIOConfiguration>& alternatives = processInfo.GetAlternativeConfigurations();
    if (index >= 0 && index < alternatives.GetCount())
        return alternatives.GetAt(index);
    return processInfo;
}

int GetMaxInputBusCount(const IProcessInfo& processInfo)
{
    return GetMaxBusCount(processInfo, &IIOConfiguration::GetInputBuses);
}

int GetMaxOutputBusCount(const IProcessInfo& processInfo)
{
    return GetMaxBusCount(processInfo, &IIOConfiguration::GetOutputBuses);
}

int GetInputBusCountForChannels(const IIOConfiguration& configuration, int channels)
{
    return GetBusCountForChannels(configuration.GetInputBuses(), configuration.GetInputs().GetCount(), channels);
}

int GetOutputBusCountForChannels(const IIOConfiguration& configuration, int channels)
{
    return GetBusCountForChannels(configuration.GetOutputBuses(), configuration.GetOutputs().GetCount(), channels);
}

int GetInputBusChannelCount(const IIOConfiguration& configuration, int bus)
{
    const CBuses& buses = configuration.GetInputBuses();
    if (bus >= 0 && bus < buses.GetCount())
        return buses.GetAt(bus).GetChannelCount();
    // Bus 0 stands for the whole direction when no bus is listed.
    return bus == 0 ? configuration.GetInputs().GetCount() : 0;
}

} // namespace Orvel::Audio::DSP
