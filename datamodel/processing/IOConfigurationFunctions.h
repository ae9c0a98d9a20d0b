#pragma once

// What hosts ask of a processor's I/O configurations: the configuration at an
// index, bus counts, and how many buses a number of channels takes.

namespace Orvel::Audio::DSP
{

class IIOConfiguration;
class IProcessInfo;

// The alternative at `index`, or the main configuration when index < 0 or not
// below the number of alternatives.
const IIOConfiguration& GetIOConfiguration(const IProcessInfo& processInfo, int index);

// The largest number of input (output) buses over the main configuration and
// every alternative.
int GetMaxInputBusCount(const IProcessInfo& processInfo);
int GetMaxOutputBusCount(const IProcessInfo& processInfo);

// The number of buses, taken in order, whose channels add up to at least
// `channels`. When they never do: 0 for 0 channels, else 1 when the
// configuration has a channel of that direction and 0 otherwise.
int GetInputBusCountForChannels(const IIOConfiguration& configuration, int channels);
int GetOutputBusCountForChannels(const IIOConfiguration& configuration, int channels);

// The channel count of input bus `bus`; past the last bus, the configuration's
// input count for bus 0 and 0 for any other.
int GetInputBusChannelCount(const IIOConfiguration& configuration, int bus);

} // namespace Orvel::Audio::DSP
