#pragma once

// The process-wide audio and MIDI catalogues of the engine: each is made on
// first use and destroyed at process exit (terminating PortAudio or PortMidi
// when still initialised). The network device's sub-system joins them in the
// network layer, which registers itself before the first use.

#include "audioio/devices/AudioIO.h"
#include "audioio/devices/MIDIIO.h"

#include <functional>

namespace Orvel::Audio
{

// Lists `subSystem` (not owned; it must outlive the catalogues) after the host
// APIs, and one MIDI device per device of it, made by `makeMIDIDevice` (may be
// empty). Takes effect only before the first GetAudioSystem / GetMIDISystem;
// false afterwards.
bool RegisterExtraAudioSubSystem(IO::IAudioSubSystem* subSystem,
                                 std::function<MIDIIO::IMIDIDevice*(IO::IAudioDevice&)> makeMIDIDevice);

IO::IAudioSystem& GetAudioSystem();
MIDIIO::IMIDISystem& GetMIDISystem();

} // namespace Orvel::Audio
