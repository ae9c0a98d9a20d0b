#pragma once

// Feeds the key signal of a side-chained stage. Two input and two output
// buses of N channels, "Main" then "Aux". The main input always goes to the
// main output; the auxiliary output carries the main input again ("Side
// Chain" off: the stage keys on its own signal) or the auxiliary input ("Side
// Chain" on). Bypassed, both buses pass straight through: the selector applies
// bypass itself (IsExtendedModeSupported), so a bypass manager hands it every
// block without cross-fading.
//
// Input parameter 0: "Side Chain", two-state 0 / 1; values above 0.5 select
// the auxiliary input. A block with too few streams produces nothing.

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/runtime/CoreDSPFilter.h"

namespace Orvel::Audio::DSP::Filters
{

struct CSideChainSelectorSettings
{
    // Channels per bus.
    std::int32_t channelCount = 1;
};

class CSideChainSelector : public CBaseCoreDSPFilter
{
public:
    explicit CSideChainSelector(const CSideChainSelectorSettings& settings = CSideChainSelectorSettings());
    CSideChainSelector(const CSideChainSelector& other) = default;
    CSideChainSelector& operator=(const CSideChainSelector&) = delete;
    ~CSideChainSelector() override = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    bool IsExtendedModeSupported() const override { return true; }

    // True while the auxiliary input feeds the auxiliary output.
    bool IsSideChainSelected() const { return m_sideChain; }

protected:
    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    CProcessInfo m_processInfo;
    bool m_sideChain = false;
};

} // namespace Orvel::Audio::DSP::Filters
