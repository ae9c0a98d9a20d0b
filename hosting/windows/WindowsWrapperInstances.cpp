// Compiles the capture value wrappers declared in WindowsWrapperInstances.h.

#include "hosting/windows/WindowsWrapperInstances.h"

#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"

namespace Orvel
{
// Each line must name the same arguments as its `extern template` line in the header. That line
// keeps users from instantiating the non-inline members themselves, so a pair without its
// definition here fails at link time.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The bool pair repeats the int pair with another value type; the converter keeps double as its
// middle argument.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
} // namespace Orvel
