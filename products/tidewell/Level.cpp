/*
 * Scales each channel of a frame by the square of a level held in m_values. A block without
 * variations at a level of exactly 1.0 is passed through; other blocks go to the frame processor,
 * which is handed this object for its callbacks. SetVariationSteps loads the increments and
 * AdvanceVariations moves level and gain together, so ProcessFrame needs one multiplication per
 * channel.
 */
#include "products/tidewell/Level.h"

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/filters/Gain.h"

#include <algorithm>

namespace Orvel::Audio::DSP::Filters
{

namespace
{
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

// How fast a host may move the level, in percent per second.
constexpr double kMaxLevelSlope = 1250.0;
} // namespace

CLevel::CLevel(int channelCount)
    : m_frames(channelCount, channelCount, 0), m_processInfo(MakeSymmetricProcessInfo(channelCount))
{
    CMTSharedMetadata metadata;
    metadata.AddMaxSlopeParam(kMaxLevelSlope);
    auto& params = InputParams().GetVector();
    params.SetCount(1, true);
    params[0].CopyFrom(CParamInfo(2, 0.0, 100.0, 100.0, "Level", "%", nullptr,
                                  new CParamValueToText("%.0f", false, "{value}"), nullptr, &metadata));
}

CLevel::CLevel(const CLevel& other)
    : CBaseCoreDSPFilter(other), m_frames(other.m_frames), m_orders(other.m_orders), m_gain(other.m_gain),
      m_processInfo(other.m_processInfo)
{
    std::copy(std::begin(other.m_values), std::end(other.m_values), std::begin(m_values));
}

IFilter* CLevel::Clone() const
{
    return new CLevel(*this);
}

const IConstFilterProductInfo& CLevel::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Level", "1.0", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

void CLevel::UpdateInputs(const IConstFilterProperties& inputs)
{
    const auto& values = inputs.GetParamsValues();
    if (values.GetCount() == 1)
        m_values[0] = values.GetAt(0) * 0.01;
    m_gain = m_values[0] * m_values[0];
}

void CLevel::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    m_frames.Resize(GetInputChannelCount(), GetOutputChannelCount());
}

void CLevel::ProcessBlock(CAudioBlock& block)
{
    // A level of 1.0 is not enough by itself: a block with variations can start at 100 % and move
    // away from it.
    if (block.variations == nullptr && m_values[0] == 1.0)
    {
        PassBlockAtUnity(block);
        return;
    }
    // Increments of an earlier ramp stay in m_values; with a count of 0, AdvanceVariations adds
    // none of them.
    m_orders = 0;
    m_frames.Finish(*this, *this, block);
}

void CLevel::ProcessFrame(double* frame)
{
    for (int c = 0, n = m_frames.GetOutputCount(); c < n; ++c)
        frame[c] *= m_gain;
}

void CLevel::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    m_orders = std::min(orders.GetCount(), kMaxOrders);
    for (int k = 0; k < m_orders; ++k)
        m_values[1 + k] = GetValueOrZero(orders.GetAt(k), 0) * 0.01;
}

void CLevel::AdvanceVariations()
{
    // Highest order first, so the level takes the increment already advanced. With level 0.5 and
    // increments 0.01 and 0.002, the first order becomes 0.012 and the level 0.512; the opposite
    // direction would give 0.51.
    for (int k = m_orders - 1; k >= 0; --k)
        m_values[k] += m_values[k + 1];
    m_gain = m_values[0] * m_values[0];
}

} // namespace Orvel::Audio::DSP::Filters
