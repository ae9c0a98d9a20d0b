/*
 * Edits one action's MIDI trigger by binding each field to the setting through a wrapper in the
 * dialog's model. The constructor fills the model under string keys and needs no window; OnCreated
 * later builds the row of controls, which refer to the wrappers by the same keys. A key has to
 * match in both places.
 */
#include "plugingui/setup/ActionTriggerSetupDialog.h"

#include "plugin/midi/MIDILearners.h"
#include "plugingui/setup/SetupDialogWrapperInstances.h"

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::ICaptureParam;

namespace
{

constexpr int kTriggerDialogBoolean = 0;
constexpr int kTriggerDialogInteger = 1;

template <typename V>
using TTriggerSettingWrapper =
    DataModel::TCaptureValueWrapper<IMIDIActionTriggerSetting, IConstParamInfo, CParamInfo, V, DataModel::TWrapperSetType<V>,
                                    DataModel::DefaultGetValueConverter<V, double, DataModel::TWrapperSetType<V>>>;
using TTriggerLearnWrapper = DataModel::TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool, bool,
                                                             DataModel::DefaultGetValueConverter<bool, double, bool>>;

} // namespace

CGUIActionTriggerSetupDialog::CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting,
                                                           const IConstMIDICCMessage& learnSource, const char* name,
                                                           Core::ICapture& gesture)
    : CGUISetupDialogBase(learnSource, gesture, setting.GetChangedEvent(),
                          std::make_unique<CMIDITriggerLearner>(learnSource, setting, false)),
      m_setting(setting), m_name(name != nullptr ? name : "")
{
    using S = IMIDIActionTriggerSetting;
    // The setting's own event goes to the base class; the wrappers listen to the base's change
    // proxy instead.
    Core::IEventProvider* changed = &GetChangeProxy();
    // The range is copied into the wrapper, so the temporary that MakeInfo returns may end with
    // the call. It is set before the wrapper enters the model.
    auto add = [this](const char* key, auto* wrapper, const CParamInfo& info)
    {
        wrapper->GetWritableInfo().CopyFrom(info);
        AddToModel(key, static_cast<ICaptureParam*>(wrapper));
    };
    add("midiEnabled", new TTriggerSettingWrapper<bool>(&m_setting, &S::IsMIDIEnabled, &S::SetMIDIEnabled, changed),
        MakeInfo(kTriggerDialogBoolean, 0.0, 1.0, 0.0, "midiEnabled"));
    // The range 0 to 1 matches the two entries of kTypeNames, so a further type needs both a new
    // name and a higher maximum.
    add("type", new TTriggerSettingWrapper<S::EEventTrigger>(&m_setting, &S::GetType, &S::SetType, changed),
        MakeInfo(kTriggerDialogInteger, 0.0, 1.0, 0.0, "type"));
    // The setting stores any number; the fields keep what is typed within MIDI's ranges.
    add("channel", new TTriggerSettingWrapper<int>(&m_setting, &S::GetChannel, &S::SetChannel, changed),
        MakeInfo(kTriggerDialogInteger, 0.0, 16.0, 0.0, "channel"));
    // Control changes and notes both use 7-bit numbers, hence the limit of 127.
    add("number", new TTriggerSettingWrapper<int>(&m_setting, &S::GetNumber, &S::SetNumber, changed),
        MakeInfo(kTriggerDialogInteger, 0.0, 127.0, 65.0, "number"));
    // This wrapper is bound to the learner, not to the setting. It follows the learner's own
    // enabled event, so the check box also shows a change of that state made elsewhere.
    add("learn",
        new TTriggerLearnWrapper(&GetLearner(), &Core::IConstEnable::IsEnabled, &Core::IEnable::SetEnabled,
                                 &GetLearner().GetEnabledChangedEvent()),
        MakeInfo(kTriggerDialogBoolean, 0.0, 1.0, 0.0, "learn"));
    GetModel().SetEnabled(true);
}

CGUIActionTriggerSetupDialog::~CGUIActionTriggerSetupDialog()
{
    // Called here and not left to the base destructor, because by then m_name is gone and virtual
    // calls no longer reach this class.
    Shutdown();
}

std::string CGUIActionTriggerSetupDialog::MakeTitle() const
{
    return "\"" + m_name + "\" - MIDI Control Settings";
}

bool CGUIActionTriggerSetupDialog::OnCreated()
{
    if (!BeginBuild(MakeTitle()))
        return false;
    // The 2 is the zero-based index of the "Channel" column, and the empty pair stands over the
    // "Learn" box.
    AddHeaderRow({{"Enable", "MIDI"}, {"MIDI Control", "Type"}, {"Channel", "(0-16)"}, {"MIDI", "Ctrl #"},
                  {nullptr, nullptr}},
                 2);
    BeginControlRow();
    AddCheckBox("midiEnabled", nullptr, 0);
    AddDropDownList("type", {std::begin(kTypeNames), std::end(kTypeNames)}, 80, false);
    AddEditBox("channel", 30);
    AddEditBox("number", 30);
    AddCheckBox("learn", "Learn", 60);
    AddEmptyCell();
    AddEmptyCell();
    EndBuild();
    return true;
}

} // namespace Orvel::Audio::Plugin
