#pragma once

// The engine's MIDI hooks, called by its audio callback once per block on the
// audio thread: the input hook before the processor (tap tempo, MIDI transport
// controls, receiving clock and time code), the output hook after it (sending
// clock and time code). Neither may block or allocate.

#include "core/base/Collections.h"

namespace Orvel::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Orvel::Audio::MIDI

namespace Orvel::Audio::Engine
{

class IMIDICallback
{
public:
    // `inputTime`: seconds on the session clock when the block's input was
    // captured. `events`: the block's MIDI input, times in samples from the
    // block start, sorted.
    virtual void OnMIDIInput(double inputTime, const Core::IConstVector<MIDI::IConstMIDIEvent>& events,
                             int frames) = 0;
    // `output` takes further events of the block, times in samples from its start.
    virtual void OnMIDIOutput(MIDI::IMIDITarget& output, int frames) = 0;

    virtual ~IMIDICallback() = default;
};

} // namespace Orvel::Audio::Engine
