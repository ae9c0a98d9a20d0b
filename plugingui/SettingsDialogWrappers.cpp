// Compiles the wrappers of the settings dialog's own values once.

#include "plugingui/SettingsDialogWrappers.h"

#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"

namespace Orvel
{
// Both value types of the dialog get a writable and a const wrapper, and each definition may exist
// once in the program.
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CSettingsBoolValue, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CSettingsBoolValue, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Plugin::CSettingsRealValue, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Plugin::CSettingsRealValue, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
} // namespace Orvel

namespace Orvel::Audio::Plugin
{

DataModel::Objects::CParamInfo MakeSwitchInfo()
{
    // A bool converts to 0.0 or 1.0, so its two states are exactly the ends of this range and the
    // default means off.
    return DataModel::Objects::CParamInfo(0, 0.0, 1.0, 0.0);
}

// The caller owns the wrapper but not the control: the wrapper is given the addresses of the
// widget and its event, so the widget must outlive it.
std::unique_ptr<CEnableWrapper> MakeEnableWrapper(Core::IEnable& widget)
{
    auto wrapper = std::make_unique<CEnableWrapper>(&widget, &Core::IConstEnable::IsEnabled, &Core::IEnable::SetEnabled,
                                                    &widget.GetEnabledChangedEvent());
    // The description is a temporary that dies with this statement, so its contents are copied in,
    // giving each wrapper its own range before the caller sees it.
    wrapper->GetWritableInfo().CopyFrom(MakeSwitchInfo());
    return wrapper;
}

} // namespace Orvel::Audio::Plugin
