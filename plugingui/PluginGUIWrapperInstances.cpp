// Compiles the capture value wrappers declared in PluginGUIWrapperInstances.h.

#include "plugingui/PluginGUIWrapperInstances.h"

#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"

namespace Orvel
{
// An explicit instantiation compiles every member whose body is visible at this point, called or
// not, so CaptureValueWrapperBodies.h has to stay included above this list.
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Shares owner and value type with the previous entry but is a separate class template;
// instantiating one does not emit the other's members, so both entries are needed.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Text uses the string descriptions instead of the parameter ones, and its value is a bare
// pointer: passing it on copies an address, not the characters.
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, const char*, const char*, DataModel::DefaultGetValueConverter<const char*, const char*, const char*>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// Differs from the earlier bool entry only in the converter's last argument, double instead of
// bool. That makes it a distinct type with its own symbols, so neither entry is a duplicate.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CAudioPluginSkinGUI, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, const char*, DataModel::DefaultGetValueConverter<const char*, const char*, const char*>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::IConstEnable, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
} // namespace Orvel
