// The instances of the capture value wrappers that the data model names
// itself; every other folder that publishes wrappers has a unit like this one.

#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"

namespace Orvel
{
template class DataModel::TCaptureValueWrapper<::Orvel::Core::TIValue<int>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::TIConstValue<double>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::TIConstValue<int>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::TIValue<int>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
} // namespace Orvel
