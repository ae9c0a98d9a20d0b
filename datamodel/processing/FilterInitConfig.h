#pragma once

// The settings that a processor receives when it is initialised: a plain
// record, passed by reference and copied by the callee where it keeps them.

#include <cstdint>

namespace Orvel::Audio::DSP
{

struct CFilterInitConfig
{
    // When true, initialisation ends by pushing every input's default value
    // to the processor (all changed flags set).
    bool pushDefaultInputs = false;
    // Largest sample count that any later block passes.
    std::int32_t maxBlockSize = 0;
    // Parameter-variation slots the processor must accept per block; 0 = none.
    std::int32_t maxVariations = 0;
    // Chosen alternative I/O configuration; -1 = the main configuration.
    std::int32_t ioConfigurationIndex = -1;
    // Channels the host connects; negative = take the count from the chosen
    // configuration.
    std::int32_t inputChannels = -1;
    std::int32_t outputChannels = -1;
    // Carried unchanged to sub-processors.
    std::int32_t reserved = 0;
    // The host will render offline (not in real time).
    bool offline = false;
};

} // namespace Orvel::Audio::DSP
