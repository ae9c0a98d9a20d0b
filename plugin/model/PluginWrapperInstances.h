/*
 * Keeps the sources that include this header from instantiating a fixed set of value wrapper
 * classes themselves, so that they link against one compiled copy of each. A wrapper type joins a
 * source type, a parameter description (interface and class), the value type taken from the
 * source, and a converter. Non-const wrappers come first and const ones after them; each non-const
 * wrapper has a const twin over the same source and value type. An entry works only together with
 * an explicit instantiation definition of exactly the same type.
 */
#pragma once

// The capture value wrappers that the plug-in's state export publishes, declared here so that the
// publishing sources use them without compiling them; PluginWrapperInstances.cpp compiles
// each once. A new wrapper instance of this folder is added to both lists.

#include "plugin/model/PluginStateExport.h"
#include "core/objects/DynamicObject.h"
#include "core/base/Ownership.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/persistence/MetadataItems.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/proxies/CaptureObjectTimerProxy.h"
#include "datamodel/proxies/ParamTimerProxy.h"
#include "plugin/interfaces/EngineControl.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"
#include "plugin/midi/MIDIController.h"
#include "skin/model/ModelServices.h"
#include "skin/model/SkinModel.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"

namespace Orvel
{
// `extern template` holds back implicit instantiation only for the exact type written here. A use
// that differs in any argument is another class: it still compiles, but is instantiated again in
// each source that uses it. The reverse case breaks the link: a type declared here without a
// matching definition leaves its non-inline members as unresolved symbols. Changing an argument
// where a value is published therefore means changing the entry and its definition too.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IAudioEngineControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The enum is the value type at the source, while int is the second value type and the converter's
// last argument. The entries for plain numbers name one type in both places, such as bool and
// bool. C++ has no implicit conversion from a number to an enum, which is what sets this form
// apart.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Audio::Plugin::IMIDICCSetting::EEventTrigger, int, DataModel::DefaultGetValueConverter<::Orvel::Audio::Plugin::IMIDICCSetting::EEventTrigger, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::ITransportControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::ITransportControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::ITransportControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// long and int are distinct types in C++ even where both have 32 bits, so this entry does not
// duplicate the int one above it. Where a 64-bit long goes through the converter's double, whole
// numbers are exact only up to 2^53.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::ITransportControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, long, long, DataModel::DefaultGetValueConverter<long, double, long>>;
// From here to the end of the non-const list the sources are timer proxies instead of plug-in
// interfaces, and the value taken from each of them is a bool.
extern template class DataModel::TCaptureValueWrapper<DataModel::CCaptureParamTimerProxy, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Whether the source is const and whether the wrapper is const are independent: this is a
// non-const wrapper over the const parameter proxy, and the const list below also holds a wrapper
// over the non-const proxy. All four combinations are listed, so none of them is a duplicate of
// another.
extern template class DataModel::TCaptureValueWrapper<DataModel::CConstCaptureParamTimerProxy, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The object proxies take the type of their value first, here a const reference, and its
// description interface second. The `const&` is part of the type: without it the entry would name
// a different proxy class and no longer match wrappers over the reference form.
extern template class DataModel::TCaptureValueWrapper<DataModel::TCaptureObjectTimerProxy<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TCaptureObjectTimerProxy<::Orvel::Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TCaptureObjectTimerProxy<::Orvel::Math::IFunction const&, DataModel::Objects::IConstCurveInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Strings are held as a pointer rather than by reference. `char const*` and `const char*` are one
// type, so either spelling matches this entry; `char*` would not.
extern template class DataModel::TCaptureValueWrapper<DataModel::TCaptureObjectTimerProxy<char const*, DataModel::Objects::IConstStringInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<::Orvel::Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<::Orvel::Math::IFunction const&, DataModel::Objects::IConstCurveInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<char const*, DataModel::Objects::IConstStringInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// A const wrapper has a single value type before its converter, where a non-const one has two. The
// converter here ends in double although the value is an int, unlike the int entries further down.
// That argument belongs to the type as well: writing int there would declare a different class.
// This source has no non-const entry.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CConstMIDICCMessageTimerProxy, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IAudioEngineControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The CPU meter, too, appears in the const list only, with a double as its value.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::ICpuMeter, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The converter is the same as in the non-const entry for the trigger; int shows up only inside it
// here, because the const wrapper has no second value type.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Audio::Plugin::IMIDICCSetting::EEventTrigger, DataModel::DefaultGetValueConverter<::Orvel::Audio::Plugin::IMIDICCSetting::EEventTrigger, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::ITransportControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::ITransportControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::ITransportControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::ITransportControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, long, DataModel::DefaultGetValueConverter<long, double, long>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::CCaptureParamTimerProxy, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::CConstCaptureParamTimerProxy, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TCaptureObjectTimerProxy<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TCaptureObjectTimerProxy<::Orvel::Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TCaptureObjectTimerProxy<::Orvel::Math::IFunction const&, DataModel::Objects::IConstCurveInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TCaptureObjectTimerProxy<char const*, DataModel::Objects::IConstStringInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<::Orvel::Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<::Orvel::Math::IFunction const&, DataModel::Objects::IConstCurveInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<char const*, DataModel::Objects::IConstStringInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Differs from the other const bool entry of the engine control only in the converter's last
// argument, double instead of bool. To the compiler the two are unrelated classes with code of
// their own, so neither entry stands in for the other.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::IAudioEngineControl, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
} // namespace Orvel
