// The capture value wrappers of the skin model's sub-objects, compiled once.

#include "skin/model/SkinModelSubObjects.h"

#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"

namespace Orvel
{
// Each entry pairs with an extern template line in the header that keeps other sources from
// instantiating the wrapper. A wrapper listed there but missing here would end in unresolved
// symbols. The converter is written out although the header's aliases leave it to the default
// argument.
template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstAction, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::IConstCapture, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
template class DataModel::TConstCaptureValueWrapper<DataModel::IConstObjectInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The writable name wrapper has two value types, one for reading and one for writing; here both
// are const char*.
template class DataModel::TCaptureValueWrapper<DataModel::IObjectInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
template class DataModel::TCaptureValueWrapper<DataModel::Objects::IParamInfo, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TCaptureValueWrapper<DataModel::Objects::IParamInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// CStringLength is defined in the header ahead of the extern list because this argument names it.
// Its int result is converted to the double that a parameter holds.
template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::SubObjectDetail::CStringLength, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
// No alias names this read-only wrapper over IObjectInfo. It has the same source and value types
// as the writable name wrapper, and instantiating a class explicitly doesn't instantiate the
// members of its base classes.
template class DataModel::TConstCaptureValueWrapper<DataModel::IObjectInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstParamInfo, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstParamInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstStringInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The same holds for this entry and the next: they are the read-only forms over IParamInfo that
// match the writable limit and unit wrappers.
template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IParamInfo, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IParamInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
} // namespace Orvel
