#include "dsp/dynamics/SideChainSelector.h"

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/FilterProperties.h"

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;

// Main configuration 2N / 2N in the buses "Main" and "Aux"; with N > 1 one
// alternative per k = 1..N with the same buses of k channels.
CProcessInfo MakeSideChainProcessInfo(int n)
{
    const CBusInfo main(n, "Main");
    const CBusInfo aux(n, "Aux");
    const CBusInfo buses[2] = {main, aux};
    CProcessInfo info(2 * n, 2 * n, nullptr, nullptr, 2, 2, buses, buses);
    info.SetName(nullptr);
    if (n > 1)
    {
        auto& alternatives = info.GetAlternatives().GetVector();
        alternatives.SetCount(n, true);
        for (int k = 1; k <= n; ++k)
        {
            const CBusInfo kBuses[2] = {CBusInfo(k, "Main"), CBusInfo(k, "Aux")};
            alternatives[k - 1] = CIOConfiguration(2 * k, 2 * k, "", nullptr, nullptr, 2, 2, kBuses, kBuses);
        }
    }
    return info;
}

const CParamInfoList& SideChainParams()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(1, true);
        list.GetVector()[0].CopyFrom(CParamInfo(0, 0.0, 1.0, 0.0, "Side Chain", "", ""));
        return list;
    }();
    return params;
}

} // namespace

CSideChainSelector::CSideChainSelector(const CSideChainSelectorSettings& settings)
    : m_processInfo(MakeSideChainProcessInfo(settings.channelCount > 0 ? settings.channelCount : 1))
{
    SetInputParams(SideChainParams());
}

IFilter* CSideChainSelector::Clone() const
{
    return new CSideChainSelector(*this);
}

const IConstFilterProductInfo& CSideChainSelector::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Side Chain selector", "1.0",
                                         kBuiltInFilterCopyright, "", kCategoryNotSpecified);
    return info;
}

void CSideChainSelector::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    if (values.GetCount() > 0)
        m_sideChain = values.GetAt(0) > 0.5;
}

void CSideChainSelector::ProcessBlock(CAudioBlock& block)
{
    if (block.variations != nullptr && block.variations->GetStartValues() != nullptr)
        UpdateInputs(*block.variations->GetStartValues());

    if (block.inputs != nullptr && block.outputs != nullptr)
    {
        if (IsBypassed() || m_sideChain)
            CopyAudioStreams(*block.inputs, *block.outputs, block.sampleCount);
        else
        {
            const int half = GetCurrentIOConfiguration().GetInputs().GetCount() / 2;
            const int inputs = block.inputs->GetCount();
            const int outputs = block.outputs->GetCount();
            for (int i = 0; i < half && i < inputs; ++i)
            {
                if (i < outputs)
                    CopyAudioStream(block.inputs->GetAt(i), block.outputs->GetAt(i), block.sampleCount);
                if (half + i < outputs)
                    CopyAudioStream(block.inputs->GetAt(i), block.outputs->GetAt(half + i), block.sampleCount);
            }
        }
    }

    if (block.variations != nullptr && block.variations->GetEndValues() != nullptr)
        UpdateInputs(*block.variations->GetEndValues());
}

} // namespace Orvel::Audio::DSP::Filters
