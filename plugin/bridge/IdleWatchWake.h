#pragma once

// What wakes the idle watchdogs of resting bridges when a processor's background
// job publishes outputs that no input change announces (a convolver's response,
// prepared a while after its file changed): an idle core then needs no timer to
// find them. The announcement (DSP::NoteOutputsPublished, from the job's thread)
// raises one signal of the shared model worker, whose command arms every resting
// watchdog; those with nothing new rest again after one look.

namespace Orvel::System
{
class CMessageLoop;
}

namespace Orvel::Audio::Plugin
{

class CCoreProcessingBridge;

class CIdleWatchWake
{
public:
    // The first bridge hooks the announcement to the worker's signal.
    static void Add(CCoreProcessingBridge& bridge, System::CMessageLoop& worker);
    // Nothing for a bridge not added. Returns once a wake of the bridge in progress is
    // over; the last one unhooks the announcement from the worker.
    static void Remove(CCoreProcessingBridge& bridge, System::CMessageLoop& worker);
};

} // namespace Orvel::Audio::Plugin
