#pragma once

// The small window in which the user edits the MIDI CC setting of one control: MIDI
// and (output form only) automation switches, the MIDI type, channel and number, MIDI
// learn, the response curve, and the range of parameter values the controller spans,
// shown and typed in the parameter's own units. The input form is for a setting that
// incoming MIDI applies to a parameter, the output form for one by which the plug-in
// reports a parameter. Every edit goes into the setting at once; changes of the
// setting made elsewhere show through its change event. Built on first use and kept
// by the command that opens it. GUI thread only.

#include "plugingui/setup/SetupDialogBase.h"

#include <memory>

namespace Orvel::DataModel::Objects
{
class IConstParamInfo;
class CFilteredMetadata;
} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio::Plugin
{

class IMIDICCSetting;

class CGUIControlSetupDialog : public CGUISetupDialogBase
{
public:
    // The names the curve list shows on the input form, curve value i at item i; the
    // output form shows them in reverse order.
    static constexpr const char* kInputCurveNames[] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1",
                                                       "Fast",   "Linear", "Slow",   "Slow 1", "Slow 2",
                                                       "Slow 3", "Slow 4", "Slow 5"};
    static constexpr const char* kTypeNames[] = {"CC",   "CC 14-bit",  "NRPN",       "Note Velocity",
                                                 "Note On/Off", "Note", "Aftertouch", "Pitch Bend",
                                                 "Channel Pressure"};

    // Nothing is owned; every reference must outlive the dialog. No native window yet.
    CGUIControlSetupDialog(IMIDICCSetting& setting, const IConstMIDICCMessage& learnSource,
                           const DataModel::Objects::IConstParamInfo& paramInfo, Core::ICapture& gesture,
                           bool output);
    ~CGUIControlSetupDialog() override;

    bool IsOutput() const { return m_isOutput; }
    // The title the window gets: the parameter's name (and its shown name when it differs)
    // in double quotes, then the form's words.
    std::string MakeTitle() const;
    // The curve list's item texts of this form, curve value i at item i.
    static std::vector<const char*> CurveNames(bool output);

protected:
    bool OnCreated() override;

private:
    void AddModelObjects();
    void AddRangeObject(const char* key, bool isMax);
    void AddValueField(const char* key);

    IMIDICCSetting& m_setting;
    const DataModel::Objects::IConstParamInfo& m_paramInfo;
    const bool m_isOutput;
    // The parameter's metadata without "default_value", owned by the model.
    DataModel::Objects::CFilteredMetadata* m_metadataView = nullptr;
};

} // namespace Orvel::Audio::Plugin
