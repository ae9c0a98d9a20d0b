#pragma once

// The capture value wrappers of the plug-in windows, declared here so that the
// windows use them without compiling them; WindowsWrapperInstances.cpp compiles
// each once: the channel counts and the mute flag of a processor I/O map.

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "pluginhost/ProcessorIOMap.h"

namespace Orvel
{
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
} // namespace Orvel
