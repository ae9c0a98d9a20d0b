/*
 * Hands input audio to the outputs unaltered, and lets the current configuration's input count
 * decide between a stream-by-stream copy and a fan-out of input 0. The product and process
 * descriptions are built on first use and then reused. ProcessBlock keeps no audio from one block
 * to the next, so the path taken depends on the configuration in force and not on earlier blocks.
 */
#include "products/gritbox/SimpleMonoToStereoFilter.h"

#include "datamodel/processing/AudioStreamFunctions.h"

#include <algorithm>

namespace Orvel::PluginsFilters
{

using Audio::DSP::CAudioBlock;
using Audio::DSP::CIOConfiguration;
using Audio::DSP::CProcessInfo;

Audio::DSP::IFilter* CSimpleMonoToStereoFilter::Clone() const
{
    return new CSimpleMonoToStereoFilter(*this);
}

const Audio::DSP::IConstFilterProductInfo& CSimpleMonoToStereoFilter::GetProductInfo() const
{
    static const Audio::DSP::CFilterProductInfo info(Audio::DSP::kBuiltInFilterVendor, "Bypass Filter", "1",
                                                     Audio::DSP::kBuiltInFilterCopyright, "",
                                                     Audio::DSP::kCategoryNotSpecified);
    return info;
}

const Audio::DSP::IProcessInfo& CSimpleMonoToStereoFilter::GetProcessInfo() const
{
    static const CProcessInfo info = []
    {
        const CIOConfiguration configurations[3] = {CIOConfiguration(1, 1, nullptr),
                                                    CIOConfiguration(2, 2, nullptr),
                                                    CIOConfiguration(1, 2, nullptr)};
        return CProcessInfo(3, configurations, 0);
    }();
    return info;
}

void CSimpleMonoToStereoFilter::ProcessBlock(CAudioBlock& block)
{
    if (block.inputs == nullptr || block.outputs == nullptr || block.inputs->GetCount() == 0 ||
        block.outputs->GetCount() == 0)
        return;
    // The 2 -> 2 configuration returns from here; 1 -> 1 and 1 -> 2 both fall through to the mono
    // loop.
    if (GetCurrentIOConfiguration().GetInputs().GetCount() == 2)
    {
        Audio::DSP::CopyAudioStreamsTo(*block.inputs, *block.outputs, block.sampleCount);
        return;
    }
    // Never past the streams the block carries, whatever the configuration says.
    const int outputs = std::min(GetOutputChannelCount(), block.outputs->GetCount());
    // Index 0 exists: the guard above has already returned for an empty input list.
    const Audio::DSP::IAudioStream& mono = block.inputs->GetAt(0);
    for (int c = 0; c < outputs; ++c)
        Audio::DSP::CopyAudioStream(mono, block.outputs->GetAt(c), block.sampleCount);
}

} // namespace Orvel::PluginsFilters
