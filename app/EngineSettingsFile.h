#pragma once

// The engine's setup record inside "audio-midi-setup.xml" (root "Config"), read and
// written through the two functions below, so that the preferences window calls
// nothing else of the record. They keep to the record's key names and forms: device
// and sub-system names, channel maps ("itemCount", "item0" ...), buffer size, sample
// rate, tempo, time signature, the tap tempo trigger and the MIDI device selection.

namespace Orvel::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Orvel::Serialization

namespace Orvel::Audio::Engine
{
class CAudioMIDIEngine;
}

namespace Orvel::Audio::MIDIIO
{
class IMIDISystem;
}

namespace Orvel::App
{

// Writes every key of the record; false when a write failed (the caller then keeps
// the old file).
bool WriteEngineSetup(Audio::Engine::CAudioMIDIEngine& engine, Serialization::IWriteDataStream& out);
// Applies what the document holds with the session closed, reopens and restarts it
// as it was; false when one of the keys every file has is missing or unreadable
// (what was read stays applied).
// `midi` is the MIDI system whose devices the engine's flags follow.
bool ReadEngineSetup(Audio::Engine::CAudioMIDIEngine& engine, const Serialization::IReadDataStream& in,
                     Audio::MIDIIO::IMIDISystem& midi);

} // namespace Orvel::App
