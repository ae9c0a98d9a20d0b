/*
 * Gives each edited value a wrapper type that presents it together with a parameter description.
 * The order of the sections matters: the value aliases come first because the extern declarations
 * name them, and those declarations precede the wrapper aliases so that they stand before any use
 * that would instantiate a wrapper implicitly. MakeEnableWrapper connects a control's getter,
 * setter and change event to such a wrapper and describes it with MakeSwitchInfo.
 */
#pragma once

// The values that the plug-in settings dialog and its panes edit, and the capture
// value wrappers that show them in controls: the dialog's boolean and real copies
// (a TValue each), the enabled state of a control (the target of a "use global"
// link) and the fields of a MIDI CC setting. SettingsDialogWrappers.cpp compiles
// the wrappers of this folder's values once; the others are compiled where their
// owners live.

#include "core/Enable.h"
#include "core/EventProvider.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/base/Value.h"
#include "datamodel/description/ParamInfo.h"
#include "plugin/midi/MIDICCSetting.h"

#include <memory>

namespace Orvel::Audio::Plugin
{

using CSettingsBoolValue = Core::TValue<bool, Core::CEventProvider, Core::DefaultEqualFunctor<bool>>;
using CSettingsRealValue = Core::TValue<double, Core::CEventProvider, Core::DefaultEqualFunctor<double>>;

} // namespace Orvel::Audio::Plugin

namespace Orvel
{
// CSettingsBoolWrapper below leaves the converter out and takes the template's default. This
// declaration covers that alias only while the default equals the converter spelled here; the same
// holds for the other wrapper aliases.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CSettingsBoolValue, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The const form has no alias below, so a source that needs it spells out the whole type.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CSettingsBoolValue, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CSettingsRealValue, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CSettingsRealValue, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The owner is the interface, not a concrete control, so one wrapper type serves whatever
// implements IEnable. SettingsDialogWrappers.cpp uses this type in MakeEnableWrapper but does not
// define it; a definition added there would be a second one.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Core::IEnable, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// A wrapper type exists per value type, not per field: the field is picked by the member pointers
// given to the constructor, as MakeEnableWrapper does, so several bool fields can share this one.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The converter puts double beside int. A double holds every 32-bit int exactly, so 127 becomes
// 127.0 and returns as 127.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The fourth argument is the enum, while the fifth, which the const form does without, is int. The
// enum is handled as a number here, so renumbering its enumerators changes the values that bound
// controls work with.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Audio::Plugin::IMIDICCSetting::EEventTrigger, int, DataModel::DefaultGetValueConverter<::Orvel::Audio::Plugin::IMIDICCSetting::EEventTrigger, double, int>>;
// SetupDialogWrapperInstances.h declares this same type with the enum written from ::Orvel.
// Repeated extern declarations are allowed; the definition, in SetupDialogWrapperInstances.cpp,
// must remain single.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, DataModel::Objects::EParamValueCurve, int, DataModel::DefaultGetValueConverter<DataModel::Objects::EParamValueCurve, double, int>>;
} // namespace Orvel

namespace Orvel::Audio::Plugin
{

using CSettingsBoolWrapper = DataModel::TCaptureValueWrapper<CSettingsBoolValue, DataModel::Objects::IConstParamInfo,
                                                             DataModel::Objects::CParamInfo, bool, bool>;
using CSettingsRealWrapper = DataModel::TCaptureValueWrapper<CSettingsRealValue, DataModel::Objects::IConstParamInfo,
                                                             DataModel::Objects::CParamInfo, double, double>;
using CEnableWrapper =
    DataModel::TCaptureValueWrapper<Core::IEnable, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo,
                                    bool, bool>;
using CMIDICCBoolWrapper = DataModel::TCaptureValueWrapper<IMIDICCSetting, DataModel::Objects::IConstParamInfo,
                                                           DataModel::Objects::CParamInfo, bool, bool>;
using CMIDICCIntWrapper = DataModel::TCaptureValueWrapper<IMIDICCSetting, DataModel::Objects::IConstParamInfo,
                                                          DataModel::Objects::CParamInfo, int, int>;
using CMIDICCRealWrapper = DataModel::TCaptureValueWrapper<IMIDICCSetting, DataModel::Objects::IConstParamInfo,
                                                           DataModel::Objects::CParamInfo, double, double>;
using CMIDICCTypeWrapper =
    DataModel::TCaptureValueWrapper<IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo,
                                    IMIDICCSetting::EEventTrigger, int>;
using CMIDICCCurveWrapper =
    DataModel::TCaptureValueWrapper<IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo,
                                    DataModel::Objects::EParamValueCurve, int>;

// A boolean description: 0 to 1, default 0.
DataModel::Objects::CParamInfo MakeSwitchInfo();

// A wrapper over the control's enabled state (a target of a "use global" link).
std::unique_ptr<CEnableWrapper> MakeEnableWrapper(Core::IEnable& widget);

} // namespace Orvel::Audio::Plugin
