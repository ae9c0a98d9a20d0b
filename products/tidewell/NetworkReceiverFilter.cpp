/*
 * Assembles a receiver out of ready-made filters and supplies two policies for choosing channel
 * counts. The constructor adds children and publishes their parameters step by step, so the order
 * of its calls fixes the indices seen from outside. The object also keeps a plain pointer to the
 * receive filter deep inside the tree: the constructor sets it, a copy looks up its own, and the
 * destructor stops the server through it.
 */
#include "products/tidewell/NetworkReceiverFilter.h"

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/composition/FilterParallelizer.h"
#include "dsp/dynamics/PeakMeter.h"
#include "dsp/filters/Gain.h"
#include "products/tidewell/Level.h"
#include "products/tidewell/NetworkServerFilter.h"

#include <algorithm>
#include <limits>

namespace PluginsFilters
{

namespace
{

using namespace Orvel::Audio::DSP;
using Orvel::Audio::DSP::Filters::CGain;
using Orvel::Audio::DSP::Filters::CGainSettings;
using Orvel::Audio::DSP::Filters::CLevel;
using Orvel::Audio::DSP::Filters::CNetworkServerFilter;
using Orvel::Audio::DSP::Filters::CPeakMeter;
using Orvel::Audio::DSP::Filters::CPeakMeterSettings;
using Orvel::DataModel::Objects::CEnumToText;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::DataModel::Objects::CStringInfo;

constexpr int kCategoryNetwork = 12;

CGain* MakeGain(int channels)
{
    CGainSettings settings;
    settings.channelCount = channels;
    settings.minGain = -20.0;
    settings.maxGain = 20.0;
    settings.valueTextFormat = "%+.1f";
    return new CGain(settings);
}

CPeakMeter* MakeMeter(int channels)
{
    CPeakMeterSettings settings;
    settings.channelCount = channels;
    settings.floor = -60.0;
    settings.top = 0.0;
    settings.privateOutputs = true;
    settings.measureOnRequest = true;
    return new CPeakMeter(settings);
}

// "Peak" and "Peak Hold" of each channel of the last child, a meter.
void ExposeMeter(CAggregateFilter& owner, int channels)
{
    // The indices step by four per channel: channel 0 maps 0 and 1, channel 1 maps 4 and 5. No
    // child is named, so this has to follow directly on adding the meter.
    for (int i = 0; i < channels; ++i)
    {
        owner.MapPrivateOutputParam(4 * i, nullptr);
        owner.MapPrivateOutputParam(4 * i + 1, nullptr);
    }
}

// Goes through child 0 of the product (the parallel stage), child 1 of that (the receive branch)
// and child 0 of the branch. It therefore depends on the order in which the constructor adds them;
// a child of another type gives null.
CNetworkServerFilter* FindReceiver(const CAggregateFilter& product)
{
    auto* parallel = dynamic_cast<CAggregateFilter*>(product.GetChild(0));
    auto* branch = parallel != nullptr ? dynamic_cast<CAggregateFilter*>(parallel->GetChild(1)) : nullptr;
    return branch != nullptr ? dynamic_cast<CNetworkServerFilter*>(branch->GetChild(0)) : nullptr;
}

} // namespace

CNetworkReceiverFilter::CNetworkReceiverFilter(int channelCount)
{
    // A count of zero or less is built as one channel.
    const int n = std::max(channelCount, 1);
    static const CFilterProductInfo info(kBuiltInFilterVendor, "ZuzAdor Arozerud", "1.0",
                                         kBuiltInFilterCopyright, "Audio Network Reception Filter",
                                         kCategoryNetwork);
    SetProductInfo(info);
    CProcessInfo processInfo = MakeSymmetricProcessInfo(n);
    processInfo.SetDefaultConfigurationIndex(n >= 2 ? 1 : 0);
    SetProcessInfo(processInfo);

    auto* parallel = new CFilterParallelizer();
    parallel->AddFilter(new CLevel(n), true);
    const int thruParams = parallel->PublishInputParams("Thru ") + 1;

    auto* branch = new CFilterChain();
    branch->ReserveOwnParams(3);
    m_receiver = new CNetworkServerFilter(n, kServerName, false);
    const int receiver = branch->AddFilter(m_receiver, true);
    branch->SetInputConstant(CNetworkServerFilter::kReceive, 1.0);
    // Starts at 1 and shifts the texts by 1 to stay in step with the receive filter's own list,
    // where 0 is "Application": 1 is "Local Machine" and 2 is "Network" on both sides, so the
    // value needs no conversion.
    const CParamInfo scope(1, 1.0, 2.0, 2.0, "Rcv Scope", "", nullptr,
                           new CEnumToText("Local Machine;Network", 1, false));
    branch->MapInputParam(receiver, CNetworkServerFilter::kScope, &scope);
    int lastReceiveParam = -1;
    // Ends with the branch index of the receive filter's last parameter, from which the product's
    // last two positions are worked out below.
    for (int i = CNetworkServerFilter::kScope + 1; i < CNetworkServerFilter::kParamCount; ++i)
        lastReceiveParam = branch->MapInputParam(receiver, i, nullptr);
    branch->PublishOutputStrings();
    const CStringInfo nickname("Nickname", "", "Anonymous");
    branch->MapInputString(receiver, 0, &nickname);
    branch->PublishPrivateOutputParams();
    branch->MapPrivateInputParam(receiver, CNetworkServerFilter::kOfflineSupport, nullptr);

    branch->AddFilter(MakeGain(n), true);
    branch->PublishInputParams("Rcv ");
    branch->AddFilter(MakeMeter(n), true);
    ExposeMeter(*branch, n);
    branch->AddFilter(new CLevel(n), true);
    branch->PublishInputParams("Rcv ");

    parallel->AddFilter(branch, true);
    parallel->PublishAll();

    const int product = AddFilter(parallel, true);
    // Translates a branch index into one of the parallel stage, where the Thru parameters come
    // first. Scope to MIDI Thru take 0 to 8 in the branch; with one Thru parameter MIDI Thru is 8
    // + 1 = 9 and Latency Comp, just before it, is 8.
    const int midiThru = lastReceiveParam + thruParams;
    const int latencyComp = midiThru - 1;
    // These two are held back here and mapped at the very end, which places them after "Out Gain".
    for (int i = 0; i < parallel->GetInputParams().GetCount(); ++i)
        if (i != latencyComp && i != midiThru)
            PublishInputParam(i);
    PublishPrivateInputParams();
    PublishInputStrings();
    PublishPrivateOutputParams();
    PublishOutputStrings();

    AddFilter(MakeGain(n), true);
    PublishInputParams("Out ");
    AddFilter(MakeMeter(n), true);
    ExposeMeter(*this, n);

    // Names the child by its index, because the output gain and meter have been added since.
    MapInputParam(product, latencyComp, nullptr);
    MapInputParam(product, midiThru, nullptr);
}

// The source's pointer leads into the source's own tree, so it is not copied. The base is
// constructed first, and the search then runs over this object's children.
CNetworkReceiverFilter::CNetworkReceiverFilter(const CNetworkReceiverFilter& other)
    : CFilterChain(other), m_receiver(FindReceiver(*this))
{
}

CNetworkReceiverFilter::~CNetworkReceiverFilter()
{
    // The children belong to the base class and still exist while this body runs.
    if (m_receiver != nullptr)
        m_receiver->StopServer();
}

namespace
{

// The whole request is copied first, then the two counts are replaced; the other way round the
// copy would overwrite them. The requested counts have no influence: six main inputs give 2 under
// a limit of 2, and one input stays 1.
CProcessingSettings& AdaptCounts(CProcessingSettings& result, const IProcessInfo& processInfo,
                                 const CProcessingSettings& requested, int limit)
{
    result = requested;
    result.inputChannels = std::min(processInfo.GetInputs().GetCount(), limit);
    result.outputChannels = std::min(processInfo.GetOutputs().GetCount(), limit);
    return result;
}

} // namespace

CProcessingSettings& CHardWiredInitConfig::AdaptSettings(CProcessingSettings& result,
                                                         const IProcessInfo& processInfo,
                                                         const CProcessingSettings& requested)
{
    return AdaptCounts(result, processInfo, requested, std::numeric_limits<int>::max());
}

CProcessingSettings& CStereoIOAudioInitConfig::AdaptSettings(CProcessingSettings& result,
                                                             const IProcessInfo& processInfo,
                                                             const CProcessingSettings& requested)
{
    return AdaptCounts(result, processInfo, requested, 2);
}

CHardWiredInitConfig& GetHardWiredInitConfig()
{
    // Created on the first call and shared from then on; callers get a reference and do not own
    // it.
    static CHardWiredInitConfig config;
    return config;
}

CStereoIOAudioInitConfig& GetStereoIOAudioInitConfig()
{
    static CStereoIOAudioInitConfig config;
    return config;
}

} // namespace PluginsFilters
