/*
 * Builds and copies the channel and bus descriptions of a processor, and matches a requested
 * channel layout to one of its alternatives. A process info is a main configuration that also owns
 * a list of alternatives; the constructors fill both, and the two update methods derive the main
 * channels or buses from the alternatives when called. FindBestIOConfiguration compares the
 * alternatives with a request limited by the main channel counts, so those must be current before
 * a search. ResolveIOConfiguration runs that search and writes the outcome back into the caller's
 * init config.
 */
#include "datamodel/processing/ProcessInfo.h"

#include <algorithm>
#include <cstdlib>

namespace Orvel::Audio::DSP
{

namespace
{
// Lays the buses end to end from channel 0.
void ChainBuses(CBusInfos& buses)
{
    // First channels set earlier are overwritten: buses of 2, 1 and 4 channels start at channels
    // 0, 2 and 3.
    int first = 0;
    for (int i = 0; i < buses.GetCount(); ++i)
    {
        CBusInfo& bus = buses.GetVector()[i];
        bus.SetFirstChannel(first);
        first += bus.GetChannelCount();
    }
}

void AddWholeBus(CBusInfos& buses, int channels, const char* name)
{
    // The list is replaced by a single bus that starts at channel 0 and spans the direction.
    buses.GetVector().SetCount(1, false);
    buses.GetVector()[0] = CBusInfo(channels, name, 0);
}

// The bus count of one direction, counting a busless direction with channels as one bus.
int EffectiveBusCount(int busCount, int channelCount)
{
    // Without this, a configuration that lists no buses would miss a request for one bus although
    // its channels can serve it.
    return busCount == 0 && channelCount > 0 ? 1 : busCount;
}


void CopyInputs(CInputInfos& target, const Core::IVector<IInputInfo>& source)
{
    // The target is sized first because the loop copies into existing elements. Reading goes
    // through the interfaces, so the source may be another implementation of them.
    target.GetVector().SetCount(source.GetCount(), false);
    for (int i = 0; i < source.GetCount(); ++i)
        target.GetVector()[i].CopyFrom(static_cast<const Core::IConstVector<IInputInfo>&>(source).GetAt(i));
}

void CopyOutputs(COutputInfos& target, const Core::IVector<IOutputInfo>& source)
{
    target.GetVector().SetCount(source.GetCount(), false);
    for (int i = 0; i < source.GetCount(); ++i)
        target.GetVector()[i].CopyFrom(static_cast<const Core::IConstVector<IOutputInfo>&>(source).GetAt(i));
}

void CopyBuses(CBusInfos& target, const Core::IVector<IBusInfo>& source)
{
    target.GetVector().SetCount(source.GetCount(), false);
    for (int i = 0; i < source.GetCount(); ++i)
        target.GetVector()[i].CopyBusFrom(static_cast<const Core::IConstVector<IBusInfo>&>(source).GetAt(i));
}

// The alternative with the most buses in one direction, ties going to more
// channels and then to the earliest; -1 when none has buses or channels there.
int PickBusSource(const CIOConfigurations& alternatives, bool input)
{
    int best = -1;
    int bestBuses = 0;
    int bestChannels = 0;
    for (int i = 0; i < alternatives.GetCount(); ++i)
    {
        const IIOConfiguration& alternative = alternatives.GetVector()[i];
        const int buses = input ? alternative.GetInputBuses().GetCount() : alternative.GetOutputBuses().GetCount();
        const int channels = input ? alternative.GetInputs().GetCount() : alternative.GetOutputs().GetCount();
        if (buses == 0 && channels == 0)
            continue;
        // Comparisons are strict, so an equal later entry does not replace an earlier one. Given
        // as buses/channels, the alternatives 1/2, 2/2, 2/4, 2/4 yield index 2.
        if (best < 0 || buses > bestBuses || (buses == bestBuses && channels > bestChannels))
        {
            best = i;
            bestBuses = buses;
            bestChannels = channels;
        }
    }
    return best;
}

const IIOConfiguration& AlternativeAt(const IProcessInfo& info, int index)
{
    // The result is a reference obtained from info, so info must outlive its use. No range check
    // is made here; callers pass a loop index or a search result that is not negative.
    return static_cast<const Core::IConstVector<IIOConfiguration>&>(info.GetAlternativeConfigurations()).GetAt(index);
}
} // namespace

// Buses --------------------------------------------------------------------------

CBusInfo::CBusInfo(int channelCount, const char* name, int firstChannel)
    : CObjectInfo(name), m_firstChannel(firstChannel), m_channelCount(channelCount)
{
}

CBusInfo& CBusInfo::operator=(const CBusInfo& other)
{
    if (&other != this)
    {
        CObjectInfo::operator=(other);
        m_firstChannel = other.m_firstChannel;
        m_channelCount = other.m_channelCount;
    }
    return *this;
}

void CBusInfo::CopyBusFrom(const IBusInfo& other)
{
    // This call covers the object-info part only; the channel range has to be taken over
    // separately below.
    CopyFrom(static_cast<const DataModel::IConstObjectInfo&>(other));
    m_firstChannel = other.GetFirstChannel();
    m_channelCount = other.GetChannelCount();
}

CInputInfo& CInputInfo::operator=(const CInputInfo& other)
{
    if (&other != this)
        CopyFrom(static_cast<const DataModel::IConstObjectInfo&>(other));
    return *this;
}

COutputInfo& COutputInfo::operator=(const COutputInfo& other)
{
    if (&other != this)
        CopyFrom(static_cast<const DataModel::IConstObjectInfo&>(other));
    return *this;
}

// Configurations -----------------------------------------------------------------

CIOConfiguration::CIOConfiguration() = default;

CIOConfiguration::CIOConfiguration(int inputs, int outputs, const char* name, const CInputInfo* inputInfos,
                                   const COutputInfo* outputInfos)
    : CObjectInfo(name)
{
    // Zero bus counts make Build create one bus spanning each direction that has channels.
    Build(inputs, outputs, inputInfos, outputInfos, 0, 0, nullptr, nullptr);
}

CIOConfiguration::CIOConfiguration(int inputs, int outputs, const char* name, const CInputInfo* inputInfos,
                                   const COutputInfo* outputInfos, int inputBusCount, int outputBusCount,
                                   const CBusInfo* inputBuses, const CBusInfo* outputBuses)
    : CObjectInfo(name)
{
    Build(inputs, outputs, inputInfos, outputInfos, inputBusCount, outputBusCount, inputBuses, outputBuses);
}

// Copies what the other configuration reports without going through Build: first channels are kept
// as they are, and no bus is added to a direction that lists none.
CIOConfiguration::CIOConfiguration(const IIOConfiguration& other)
    : CObjectInfo(static_cast<const DataModel::IConstObjectInfo&>(other))
{
    CopyInputs(m_inputs, other.GetInputs());
    CopyOutputs(m_outputs, other.GetOutputs());
    CopyBuses(m_inputBuses, other.GetInputBuses());
    CopyBuses(m_outputBuses, other.GetOutputBuses());
}

CIOConfiguration& CIOConfiguration::operator=(const CIOConfiguration& other)
{
    if (&other != this)
    {
        CObjectInfo::operator=(other);
        m_inputs.GetVector() = other.m_inputs.GetVector();
        m_outputs.GetVector() = other.m_outputs.GetVector();
        m_inputBuses.GetVector() = other.m_inputBuses.GetVector();
        m_outputBuses.GetVector() = other.m_outputBuses.GetVector();
    }
    return *this;
}

CIOConfiguration::~CIOConfiguration()
{
    // Output buses, input buses, outputs, inputs: the reverse of the member order.
}

// Fills channels first, then the listed buses, then the fallback buses. Negative counts become 0.
// A non-null array must hold at least as many entries as its count says, since the loops read that
// many. Bus channel totals are not compared with the channel counts.
void CIOConfiguration::Build(int inputs, int outputs, const CInputInfo* inputInfos, const COutputInfo* outputInfos,
                             int inputBusCount, int outputBusCount, const CBusInfo* inputBuses,
                             const CBusInfo* outputBuses)
{
    inputs = std::max(inputs, 0);
    outputs = std::max(outputs, 0);
    m_inputs.GetVector().SetCount(inputs, false);
    m_outputs.GetVector().SetCount(outputs, false);
    if (inputInfos != nullptr)
        for (int i = 0; i < inputs; ++i)
            m_inputs.GetVector()[i].CopyFrom(static_cast<const DataModel::IConstObjectInfo&>(inputInfos[i]));
    if (outputInfos != nullptr)
        for (int i = 0; i < outputs; ++i)
            m_outputs.GetVector()[i].CopyFrom(static_cast<const DataModel::IConstObjectInfo&>(outputInfos[i]));

    m_inputBuses.GetVector().SetCount(std::max(inputBusCount, 0), false);
    m_outputBuses.GetVector().SetCount(std::max(outputBusCount, 0), false);
    // With a positive count but no array, the buses stay as SetCount left them and are not
    // chained, yet their presence still prevents the fallback below.
    if (inputBuses != nullptr)
    {
        for (int i = 0; i < m_inputBuses.GetCount(); ++i)
            m_inputBuses.GetVector()[i].CopyBusFrom(inputBuses[i]);
        ChainBuses(m_inputBuses);
    }
    if (outputBuses != nullptr)
    {
        for (int i = 0; i < m_outputBuses.GetCount(); ++i)
            m_outputBuses.GetVector()[i].CopyBusFrom(outputBuses[i]);
        ChainBuses(m_outputBuses);
    }
    // This must follow the sizing above, because an empty list is the sign that the caller
    // described no buses. Two inputs, no outputs and no buses give one "Input" bus of 2 channels
    // and no output bus.
    if (m_inputBuses.GetCount() == 0 && inputs > 0)
        AddWholeBus(m_inputBuses, inputs, "Input");
    if (m_outputBuses.GetCount() == 0 && outputs > 0)
        AddWholeBus(m_outputBuses, outputs, "Output");
}

// Process descriptions -----------------------------------------------------------

CProcessInfo::CProcessInfo() = default;

CProcessInfo::CProcessInfo(int inputs, int outputs, const CInputInfo* inputInfos, const COutputInfo* outputInfos)
    : CIOConfiguration(inputs, outputs, "Main", inputInfos, outputInfos)
{
}

CProcessInfo::CProcessInfo(int inputs, int outputs, const CInputInfo* inputInfos, const COutputInfo* outputInfos,
                           int inputBusCount, int outputBusCount, const CBusInfo* inputBuses,
                           const CBusInfo* outputBuses)
    : CIOConfiguration(inputs, outputs, "Main", inputInfos, outputInfos, inputBusCount, outputBusCount, inputBuses,
                       outputBuses)
{
}

// The main configuration starts with no channels and therefore no buses. Only its channel counts
// are then derived from the alternatives; its bus lists stay empty until
// UpdateMainBusesFromAlternatives is called. The array must hold count entries, and is not read
// when count is 0 or less.
CProcessInfo::CProcessInfo(int count, const CIOConfiguration* configurations, int defaultIndex)
    : CIOConfiguration(0, 0, "Main"), m_defaultIndex(defaultIndex)
{
    count = std::max(count, 0);
    m_alternatives.GetVector().SetCount(count, false);
    for (int i = 0; i < count; ++i)
        m_alternatives.GetVector()[i] = configurations[i];
    UpdateMainChannelsFromAlternatives();
}

CProcessInfo::CProcessInfo(const IProcessInfo& other)
    : CIOConfiguration(static_cast<const IIOConfiguration&>(other)),
      m_defaultIndex(other.GetDefaultConfigurationIndex())
{
    const int count = other.GetAlternativeConfigurations().GetCount();
    m_alternatives.GetVector().SetCount(count, false);
    // Each alternative is known only by its interface, so a concrete configuration is built from
    // it first and then assigned.
    for (int i = 0; i < count; ++i)
        m_alternatives.GetVector()[i] = CIOConfiguration(AlternativeAt(other, i));
}

CProcessInfo& CProcessInfo::operator=(const CProcessInfo& other)
{
    if (&other != this)
    {
        CIOConfiguration::operator=(other);
        m_alternatives.GetVector() = other.m_alternatives.GetVector();
        m_defaultIndex = other.m_defaultIndex;
    }
    return *this;
}

CProcessInfo::~CProcessInfo()
{
    // The alternatives go first (member), then the main configuration (base).
}

// Takes the maximum of each direction separately, so the main configuration may be a pair that no
// alternative offers: 1 in, 4 out and 2 in, 2 out give 2 in, 4 out. Without alternatives both
// counts become 0. The main buses are not touched.
void CProcessInfo::UpdateMainChannelsFromAlternatives()
{
    int inputs = 0;
    int outputs = 0;
    for (int i = 0; i < m_alternatives.GetCount(); ++i)
    {
        const CIOConfiguration& alternative = m_alternatives.GetVector()[i];
        inputs = std::max(inputs, alternative.GetInputs().GetCount());
        outputs = std::max(outputs, alternative.GetOutputs().GetCount());
    }
    GetInputInfos().GetVector().SetCount(inputs, false);
    GetOutputInfos().GetVector().SetCount(outputs, false);
}

void CProcessInfo::UpdateMainBusesFromAlternatives()
{
    // Each direction picks its own source, so the main input and output buses can come from
    // different alternatives. A result of -1 leaves that direction's present buses in place.
    const int bestIn = PickBusSource(m_alternatives, true);
    const int bestOut = PickBusSource(m_alternatives, false);
    if (bestIn >= 0)
        GetInputBusInfos().GetVector() = m_alternatives.GetVector()[bestIn].GetInputBusInfos().GetVector();
    if (bestOut >= 0)
        GetOutputBusInfos().GetVector() = m_alternatives.GetVector()[bestOut].GetOutputBusInfos().GetVector();
}

CProcessInfo MakeSymmetricProcessInfo(int n)
{
    CProcessInfo info(n, n);
    const int count = std::max(n, 0);
    info.GetAlternatives().GetVector().SetCount(count, false);
    // Index i holds i + 1 channels each way, so n = 2 gives 1 in, 1 out at index 0 and 2 in, 2 out
    // at index 1. A negative n gives no alternatives.
    for (int i = 0; i < count; ++i)
        info.GetAlternatives().GetVector()[i] = CIOConfiguration(i + 1, i + 1, nullptr);
    return info;
}

CProcessInfo MakeInputOnlyProcessInfo(int n)
{
    CProcessInfo info(n, 0);
    const int count = std::max(n, 0);
    info.GetAlternatives().GetVector().SetCount(count, false);
    // Zero outputs mean that Build adds an input bus only. For n = 3 the alternatives have 1, 2
    // and 3 inputs.
    for (int i = 0; i < count; ++i)
        info.GetAlternatives().GetVector()[i] = CIOConfiguration(i + 1, 0, nullptr);
    return info;
}

// Returns the index of the first exact match, else of the closest alternative with enough channels
// in both directions, else -1. A negative channel request means the main count, and larger
// requests are cut to it. A bus request of 0 leaves that direction's buses out of the comparison.
int FindBestIOConfiguration(const IProcessInfo& info, int inputs, int outputs, int inputBuses, int outputBuses)
{
    const int mainIn = info.GetInputs().GetCount();
    const int mainOut = info.GetOutputs().GetCount();
    const int wantIn = inputs < 0 ? mainIn : std::min(inputs, mainIn);
    const int wantOut = outputs < 0 ? mainOut : std::min(outputs, mainOut);

    // These sums are starting distances to beat, not real differences. With 2 in, 2 out as main
    // and 1 in, 2 out wanted, they are 3 and 4, so an alternative of 2 in, 2 out at distance 1
    // replaces them.
    int bestIn = mainIn + wantIn;
    int bestOut = mainOut + wantOut;
    int bestBusIn = EffectiveBusCount(info.GetInputBuses().GetCount(), mainIn) + inputBuses;
    int bestBusOut = EffectiveBusCount(info.GetOutputBuses().GetCount(), mainOut) + outputBuses;
    int result = -1;

    const int count = info.GetAlternativeConfigurations().GetCount();
    for (int i = 0; i < count; ++i)
    {
        const IIOConfiguration& alternative = AlternativeAt(info, i);
        const int altIn = alternative.GetInputs().GetCount();
        const int altOut = alternative.GetOutputs().GetCount();
        const int dIn = altIn - wantIn;
        const int dOut = altOut - wantOut;
        const int dBusIn =
            inputBuses != 0 ? EffectiveBusCount(alternative.GetInputBuses().GetCount(), altIn) - inputBuses : 0;
        const int dBusOut =
            outputBuses != 0 ? EffectiveBusCount(alternative.GetOutputBuses().GetCount(), altOut) - outputBuses : 0;

        if (dIn == 0 && dOut == 0 && dBusIn == 0 && dBusOut == 0)
            return i;
        // Spare channels are acceptable but missing ones are not, however close the count is.
        if (dIn < 0 || dOut < 0)
            continue;

        const int distance = std::abs(dIn) + std::abs(dOut);
        const int bestDistance = std::abs(bestIn) + std::abs(bestOut);
        const bool closer = distance < bestDistance;
        // Buses only break ties in channel distance. An alternative short of buses cannot replace
        // one that has enough: with 2 input buses wanted, one offering 4 stays ahead of a later
        // one offering 1, although 1 is nearer. On a full tie the earlier alternative stays.
        const bool busesCloser = distance == bestDistance && (dBusIn >= 0 || bestBusIn < 0) &&
                                 (dBusOut >= 0 || bestBusOut < 0) &&
                                 std::abs(dBusIn) + std::abs(dBusOut) < std::abs(bestBusIn) + std::abs(bestBusOut);
        if (closer || busesCloser)
        {
            bestIn = dIn;
            bestOut = dOut;
            bestBusIn = dBusIn;
            bestBusOut = dBusOut;
            result = i;
        }
    }
    return result;
}

int ResolveIOConfiguration(const IProcessInfo& info, CFilterInitConfig& config)
{
    // The search must run before the counts below are overwritten, as it needs the original
    // request. Buses play no part in it.
    const int index = FindBestIOConfiguration(info, config.inputChannels, config.outputChannels, 0, 0);
    const IIOConfiguration& chosen = index >= 0 ? AlternativeAt(info, index) : static_cast<const IIOConfiguration&>(info);
    // Counts are only ever lowered. A request for 8 in, 2 out, with 2 in, 2 out as main and
    // alternatives of 1 in, 1 out and 2 in, 2 out, selects index 1, becomes 2 in, 2 out and
    // returns 2.
    config.inputChannels = std::min(config.inputChannels, chosen.GetInputs().GetCount());
    config.outputChannels = std::min(config.outputChannels, chosen.GetOutputs().GetCount());
    // A stored -1 stands for the main configuration, which is also how GetIOConfiguration reads
    // it.
    config.ioConfigurationIndex = index;
    return config.outputChannels;
}

} // namespace Orvel::Audio::DSP
