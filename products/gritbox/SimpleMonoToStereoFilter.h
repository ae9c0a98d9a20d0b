#pragma once

// The stage of the amplifier chain that turns the amplifier's channel count
// into the cabinet's: stereo passes through, mono is copied at full level (no
// pan law) into every output. Configurations: 1 -> 1, 2 -> 2 (main) and
// 1 -> 2. No parameters, no outputs, no state beyond the channel counts.
//
// A block without input or output streams is left alone; a block carrying
// fewer output streams than the configuration names fills only those it has.

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/runtime/CoreDSPFilter.h"

namespace Orvel::PluginsFilters
{

class CSimpleMonoToStereoFilter final : public Audio::DSP::CBaseCoreDSPFilter
{
public:
    CSimpleMonoToStereoFilter() = default;
    CSimpleMonoToStereoFilter(const CSimpleMonoToStereoFilter& other) = default;
    CSimpleMonoToStereoFilter& operator=(const CSimpleMonoToStereoFilter&) = delete;
    ~CSimpleMonoToStereoFilter() override = default;

    Audio::DSP::IFilter* Clone() const override;
    // Shared by every instance.
    const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
    // Shared by every instance: 1 -> 1, 2 -> 2, 1 -> 2; main 2 -> 2, default index 0.
    const Audio::DSP::IProcessInfo& GetProcessInfo() const override;

protected:
    void ProcessBlock(Audio::DSP::CAudioBlock& block) override;
};

} // namespace Orvel::PluginsFilters
