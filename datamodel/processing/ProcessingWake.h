#pragma once

// A process-wide count of the events that may make a processor's next silent
// block differ from the one before: a change of any input of any plug-in model
// (parameters, objects, a forced update), a state handed over, an
// initialisation or a suspension, MIDI queued for a later block. A host that
// skips the silent blocks of a processor at rest does so only while the count
// stays where it was when its last processed block began; so a change anywhere,
// in a plug-in hosted deep inside the processor too, ends every rest at once.
//
// Any thread, the audio thread included: one atomic operation, no lock.

#include <cstdint>

namespace Orvel::Audio::DSP
{

void NoteProcessingWake();
std::uint64_t GetProcessingWakeCount();

// A processor's background job published outputs that no change of its inputs
// announces at that moment (a convolver's prepared response, ready a while after
// its file changed). Whoever rests over idle processors' outputs looks again.
// Any thread: one atomic load and the hook's own cost.
void NoteOutputsPublished();
// The one listener: a function run on the publishing thread (null: none).
void SetOutputsPublishedHook(void (*hook)());

} // namespace Orvel::Audio::DSP
