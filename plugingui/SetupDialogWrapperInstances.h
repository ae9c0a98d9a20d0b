#pragma once

// The capture value wrappers that the MIDI setup dialogs bind their controls to,
// declared here so that the dialogs use them without compiling them;
// SetupDialogWrapperInstances.cpp compiles each once. The wrappers over a CC setting's
// switches, type, channel, number and range and over a learner's switch are compiled
// by the folders that published them first (plugin/model, skin/factory).

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "plugin/midi/MIDICCSetting.h"
#include "plugin/model/PluginWrapperInstances.h"
#include "skin/factory/FactoryWrapperInstances.h"

namespace Orvel
{
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::DataModel::Objects::EParamValueCurve, DataModel::DefaultGetValueConverter<::Orvel::DataModel::Objects::EParamValueCurve, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::DataModel::Objects::EParamValueCurve, int, DataModel::DefaultGetValueConverter<::Orvel::DataModel::Objects::EParamValueCurve, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Audio::Plugin::IMIDIActionTriggerSetting::EEventTrigger, DataModel::DefaultGetValueConverter<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting::EEventTrigger, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Audio::Plugin::IMIDIActionTriggerSetting::EEventTrigger, int, DataModel::DefaultGetValueConverter<::Orvel::Audio::Plugin::IMIDIActionTriggerSetting::EEventTrigger, double, int>>;
} // namespace Orvel
