#pragma once

// The saved state of one plug-in model: what a host project, a preset file,
// the user default and an undo step hold. The same tree serves all of them;
// the stream's "ApplicativeContext" tells them apart:
//
//   "Preset"  the sound only: no I/O configuration, program name, preset path
//             or program-change settings;
//   "Init"    everything but the I/O configuration; reading takes only the
//             program-change settings of the preset selection part;
//   "Undo"    everything (with "Incremental", values at their default too);
//   none      everything.
//
// Keys, in order: "version" (4), "selectedIOConfig", "progName",
// "currentPresetFilePath", "currentPresetFileRoot", the MIDI controller block
// ("MIDIController.meta", "MIDIInputDefault", "MIDIInputSettings",
// "midiOutForInputParamsEnabled", "MIDIOutputDefault", "MIDIOutputSettings"),
// the program-change settings, "inputParams", "privInputParams",
// "inputStrings", "inputCurves", "inputSurfaces", "inputCustomProperties",
// "internalDSPState" (the core's own state object, when it has one; read and
// written under the core state lock, not read from states before version 4),
// "outputParams", "model" and "GUI" (the editor's own state, when the model has an
// editor; a state without it hands the editor an empty stream).
//
// Reading never fails: a key that is missing keeps the current value on a
// partial stream (an undo difference) and takes its default on a complete one.
// The whole read runs between the model's LockState and UnlockState, so the
// core gets the new values in one block, and every input object is captured
// for its duration, so it counts as one edit gesture.

#include "serialization/DataStream.h"

#include <string>

namespace Orvel::Audio::Plugin
{

class CAudioPluginInternalsBase;

class CPluginState : public virtual Serialization::ISerializable
{
public:
    static constexpr int kVersion = 4;

    // The model is not owned and outlives the state (the model owns it once
    // installed with SetStateSerializer).
    explicit CPluginState(CAudioPluginInternalsBase& model) : m_model(model) {}

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Always true.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Installs a new state over the model as its serializer.
    static void Install(CAudioPluginInternalsBase& model);

    // The preset roots, which the presets code owns (FindPresetRoot and
    // ResolvePresetPath in Presets.h), for the state's callers.
    static int FindPresetRoot(const CAudioPluginInternalsBase& model, std::string& path);
    static std::string ResolvePresetPath(const CAudioPluginInternalsBase& model, const std::string& path,
                                         int preferredRoot);

private:
    void ReadPresetSelection(const Serialization::IReadDataStream& in);
    void ReadMIDIController(const Serialization::IReadDataStream& in);
    void ReadProgramChangeSettings(const Serialization::IReadDataStream& in);
    // True when the core's internal state was read.
    bool ReadInputObjects(const Serialization::IReadDataStream& in, int version);

    CAudioPluginInternalsBase& m_model;
};

} // namespace Orvel::Audio::Plugin
