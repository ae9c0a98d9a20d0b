#pragma once

// The two plain records that cross a plug-in's processor: the processing setup
// given to Init, and one block given to Process. No virtual functions; the
// caller owns every object the pointers designate and keeps it alive for the
// duration of the call.

#include "core/base/Collections.h"

#include <cstdint>

namespace Orvel::Audio
{
class ITransportInfo;
} // namespace Orvel::Audio

namespace Orvel::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Orvel::Audio::MIDI

namespace Orvel::Audio::DSP
{
class IAudioStream;
class CFilterPropertiesVariations;
} // namespace Orvel::Audio::DSP

namespace Orvel::Audio::Plugin
{

// The processing setup, fields in this order.
struct CAudioInitSettings
{
    // A built-in plug-in also loads its initial preset while it initialises.
    bool loadInitialPreset = false;
    // Largest sample count of any later block; -1 = none given.
    std::int32_t maxBlockSize = -1;
    // Handed on to the sizing of the core's input set.
    std::int32_t inputSetSizing = 2;
    // Index of the I/O configuration; -1 = the main configuration.
    std::int32_t ioConfigurationIndex = -1;
    // Channels the host gives and takes; -1 = as many as the configuration has.
    std::int32_t inputChannels = -1;
    std::int32_t outputChannels = -1;
    // Processing does not run in real time.
    bool offline = false;
};

// One block, fields in this order.
struct CAudioProcessData
{
    // Host input streams, one per channel; null: no input.
    Core::IVector<DSP::IAudioStream>* inputs = nullptr;
    // Host output streams; null: no output.
    Core::IVector<DSP::IAudioStream>* outputs = nullptr;
    std::int32_t sampleCount = 0;
    // The core's input set for this block, filled by a built-in plug-in; null: none.
    DSP::CFilterPropertiesVariations* inputChanges = nullptr;
    // Events of the block, times in samples from its start; null: none.
    const Core::IConstVector<MIDI::IConstMIDIEvent>* midiInput = nullptr;
    // Receives the messages that the plug-in sends; null: they are dropped.
    MIDI::IMIDITarget* midiOutput = nullptr;
    // Receives events that processing queues for later blocks; null: none.
    MIDI::IMIDITarget* delayedMidiInput = nullptr;
    // Tempo, position and play state; null when the host has no transport.
    const ITransportInfo* transport = nullptr;
    // 1 when an editor shows the plug-in's outputs, 0 when not, -1 when unknown.
    std::int32_t displayFlag = -1;
    std::int32_t reserved = 0;
    // The host does not render this block in real time: processing may wait
    // for its own preparation instead of dropping it.
    bool offline = false;
};

} // namespace Orvel::Audio::Plugin
