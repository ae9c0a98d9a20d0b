#pragma once

// The aggregate filter's record of one child and the dirty-flag helpers that
// both halves of the filter share: the composition half (building, mapping,
// publishing) and the run-time half (inputs, initialisation, processing,
// outputs). Private to those two sources.

#include "datamodel/processing/AggregateFilter.h"

#include <cstdint>
#include <memory>

namespace Orvel::Audio::DSP
{

struct CAggregateFilter::CFilterItem
{
    CFilterItem(IFilter* child, bool owned) : filter(child, owned) {}

    std::int32_t bypassParam = -1;
    std::unique_ptr<CFilterBypassManager> bypassManager;
    Core::TDynamicVector<CFilterParamMapper> inputParamMappers;
    Core::TDynamicVector<CFilterParamMapper> privateInputParamMappers;
    Core::TDynamicVector<int> inputPropertyMap;
    Core::TDynamicVector<CFilterStringMapper> inputStringMappers;
    bool forcePush = false;
    bool bypassed = false;
    CBypassSwitchTest isOn = nullptr;
    IAudioInitConfig* initAdapter = nullptr;
    std::int32_t childInputChannels = 0;
    std::int32_t childOutputChannels = 0;
    CFilterProperties fixedInputs;
    Core::TOwnership<IFilter> filter;
    const IIOConfiguration* currentConfiguration = nullptr;

    // What the child answered at the last output refresh.
    bool paramsChanged = false;
    bool objectsChanged = false;
    // Whether the child describes output parameters (public or private) and
    // output objects, read at each initialisation: a child without any has
    // nothing to refresh. True until then.
    bool hasOutputParams = true;
    bool hasOutputObjects = true;
};

namespace AggregateDetail
{

inline void SetFlag(Core::IVector<Core::IDirty>& flags, int index, bool set)
{
    if (set)
        flags.GetAt(index).SetDirty();
    else
        flags.GetAt(index).Clear();
}

inline bool IsFlagSet(const Core::IConstVector<Core::IDirty>& flags, int index)
{
    return index >= 0 && index < flags.GetCount() && flags.GetAt(index).IsDirty();
}
} // namespace AggregateDetail

} // namespace Orvel::Audio::DSP
