#pragma once

// MIDI between the framework and a hosted VST 3 plug-in: the framework's short
// time-stamped messages become VST 3 events and back, and a MIDI target fills
// the plug-in's input event list, assembling System Exclusive messages that
// arrive in pieces of up to 4 bytes (possibly over several blocks) into one
// data event at the time of the piece that closes them.
//
// Everything the target needs is prepared at construction (64 SysEx buffers
// of 4096 bytes); a block allocates only for a message that outgrows its
// buffer or when more than 64 messages start in one process call.

#include "datamodel/processing/MIDIEvent.h"
#include "platform/vst3/VST3Processing.h"

#include <vector>

namespace Orvel::Platform::VST3
{
class CVST3EventList;
}

namespace Orvel::Audio::VST3Host
{

// The event for a framework message (bus 0, offset = the event's time); false
// for messages without a VST 3 form (system messages, cut messages).
// Controllers, program changes, pitch bend and channel pressure become legacy
// controller events, which the processor turns into parameter changes.
bool ConvertMIDIToVST3Event(const MIDI::IConstMIDIEvent& message, Platform::VST3::Event& out);
// The framework message for an event the plug-in sent (time = its offset);
// false for events without a MIDI form.
bool ConvertVST3EventToMIDI(const Platform::VST3::Event& event, MIDI::IMIDIEvent& out);

class CVST3MIDITarget : public virtual MIDI::IMIDITarget
{
public:
    // The list stays the caller's; a null list refuses every event.
    explicit CVST3MIDITarget(Platform::VST3::CVST3EventList* list);

    // False when the list is full, the message has no VST 3 form, or it is a
    // SysEx piece with no message open. A piece that leaves its message open
    // is taken (true): its bytes wait for the closing piece.
    bool AddEvent(const MIDI::IConstMIDIEvent& event) override;
    // Each in turn while they are taken; true when all were.
    bool AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events) override;

    // After each process call: the buffers of sent messages are free again; an
    // open message keeps its bytes, in the first buffer.
    void EndProcessCall();
    bool IsSysExOpen() const { return m_open; }
    int GetBuffersInUse() const { return m_inUse; }

private:
    static constexpr int kSysExBuffers = 64;
    static constexpr int kSysExBufferSize = 4096;

    Platform::VST3::CVST3EventList* m_list;
    std::vector<std::vector<unsigned char>> m_buffers;
    int m_inUse = 0;
    bool m_open = false;
};

} // namespace Orvel::Audio::VST3Host
