/*
 * Lets a source name wrappers over number, bool and text values of the skin GUI object, and over
 * an enabled state, while their non-inline members are left to the linker. Numbers and bools are
 * paired with parameter descriptions, text with string descriptions. Each declaration must match
 * its definition in every template argument, converter included, since any difference names
 * another class.
 */
#pragma once

// The capture value wrappers that the editor publishes to its skins, declared
// here so that the publishing sources use them without compiling them;
// PluginGUIWrapperInstances.cpp compiles each once. A new wrapper instance of
// this folder is added to both lists.

#include "core/Enable.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "plugingui/AudioPluginSkinGUI.h"

namespace Orvel
{
// The extern form still lets a source instantiate the class itself, for example to learn its size,
// so the includes above must keep supplying the types it needs.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, const char*, const char*, DataModel::DefaultGetValueConverter<const char*, const char*, const char*>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The converter decides which class a caller gets. A TCaptureValueWrapper over the skin GUI with
// the bool, double, double converter, for example, matches nothing in this list and would be
// instantiated implicitly by the source that uses it.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, const char*, DataModel::DefaultGetValueConverter<const char*, const char*, const char*>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::IConstEnable, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
} // namespace Orvel
