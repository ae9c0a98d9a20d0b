// Compiles the wrappers of the engine settings that the preferences pane edits.

#include "app/GeneralPrefsPane.h"

#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"

namespace Orvel
{
// An explicit instantiation definition emits the wrapper's member functions in this translation
// unit, which is why the header with the bodies is included above. A program may hold one such
// definition per set of arguments, so a setting with another value type needs a line of its own,
// not a repeat of these.
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Engine::CAudioMIDIEngine, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Engine::CAudioMIDIEngine, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Engine::CAudioMIDIEngine, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Engine::CAudioMIDIEngine, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
} // namespace Orvel
