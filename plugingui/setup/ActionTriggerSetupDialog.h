#pragma once

// The small window in which the user edits the MIDI trigger of one action (next or
// previous preset or bank, tap tempo, rewind): whether MIDI triggers it, the trigger
// type (a control change or a note-on), the channel, the controller or note number,
// and MIDI learn. Like the control setup dialog it edits the setting live, is modeless
// and stays above other windows; it has no range, curve or automation. GUI thread only.

#include "plugingui/setup/SetupDialogBase.h"

#include <string>

namespace Orvel::Audio::Plugin
{

class IMIDIActionTriggerSetting;

class CGUIActionTriggerSetupDialog : public CGUISetupDialogBase
{
public:
    static constexpr const char* kTypeNames[] = {"CC", "Note On"};

    // The setting, the source and the gesture object are not owned and must outlive the
    // dialog; the name is copied. No native window yet.
    CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting, const IConstMIDICCMessage& learnSource,
                                 const char* name, Core::ICapture& gesture);
    ~CGUIActionTriggerSetupDialog() override;

    // "\"<name>\" - MIDI Control Settings".
    std::string MakeTitle() const;

protected:
    bool OnCreated() override;

private:
    IMIDIActionTriggerSetting& m_setting;
    const std::string m_name;
};

} // namespace Orvel::Audio::Plugin
