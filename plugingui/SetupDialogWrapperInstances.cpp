// Compiles the capture value wrappers declared in SetupDialogWrapperInstances.h.

#include "plugingui/SetupDialogWrapperInstances.h"

#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"

namespace Orvel
{
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::DataModel::Objects::EParamValueCurve, DataModel::DefaultGetValueConverter<::Orvel::DataModel::Objects::EParamValueCurve, double, int>>;
// This definition also serves CMIDICCCurveWrapper, whose extern declaration is in
// SettingsDialogWrappers.h, so removing it would affect the settings dialog's sources as well as
// the setup dialogs.
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::DataModel::Objects::EParamValueCurve, int, DataModel::DefaultGetValueConverter<::Orvel::DataModel::Objects::EParamValueCurve, double, int>>;
// From here on the owner is the action trigger setting, with a const and a writable wrapper for
// each of its value types: bool, int and the trigger enum. A field of a further type needs a new
// pair here and in the header.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Channel-like whole numbers pass through double without loss: 16 becomes 16.0 and returns as 16.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// This EEventTrigger is nested in IMIDIActionTriggerSetting and is a different type from the one
// in IMIDICCSetting despite the shared name, so the CC setting's wrappers cannot stand in for this
// pair.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Audio::Plugin::IMIDIActionTriggerSetting::EEventTrigger, DataModel::DefaultGetValueConverter<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting::EEventTrigger, double, int>>;
// The added int argument belongs to the writable form: the value is the enum, but the writing side
// works with a plain int.
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Audio::Plugin::IMIDIActionTriggerSetting::EEventTrigger, int, DataModel::DefaultGetValueConverter<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting::EEventTrigger, double, int>>;
} // namespace Orvel
