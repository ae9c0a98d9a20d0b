/*
 * Finds out which bus layouts a plug-in accepts by proposing speaker arrangements and reading back
 * what its buses then report. DiscoverVST3IOConfigurations looks the class up in a process-wide
 * map and, on a miss, makes one run of CVST3IODiscoverer over the given component and processor.
 * The run describes the buses as they stand, walks a grid of channel counts and at the end turns
 * the layouts it collected into the description's alternatives. Records and alternatives come from
 * the same accepted layouts in the same order, so one index serves both.
 */
#include "hosting/vst3/VST3IODiscovery.h"

#include "hosting/common/HostedText.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;

namespace
{

// Recursive, so that a plug-in call made while probing may lead back into discovery on the same
// thread without a deadlock.
std::recursive_mutex& VST3DescriptionCacheLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Entries are held by pointer and nothing here erases one, so a description handed out keeps its
// address while other classes are added.
std::map<std::string, std::unique_ptr<CVST3ProcessDescription>>& VST3DescriptionCache()
{
    static std::map<std::string, std::unique_ptr<CVST3ProcessDescription>> cache;
    return cache;
}

} // namespace

// Every negative index, not just -1, gives the main record; a non-negative one subscripts the
// vector unchecked.
const CVST3ArrangementRecord& CVST3ProcessDescription::GetRecord(int index) const
{
    return index < 0 ? m_mainRecord : m_records[static_cast<std::size_t>(index)];
}

SpeakerArrangement GetDefaultSpeakerArrangement(int channels)
{
    // The index is the channel count, 0 to 14, and each mask has that many bits set: entry 4 is
    // 263 = 256 + 4 + 2 + 1, four speakers.
    static const SpeakerArrangement table[] = {0,      0x80000, 3,      7,      263,    55,     63,    319,
                                               255,    184375,  184383, 186431, 194623, 196151, 196159};
    if (channels >= 0 && channels < static_cast<int>(std::size(table)))
        return table[channels];
    if (channels == 24)
        return 1929904127;
    // Shifting a 64-bit value by 64 or more is undefined, so these counts get the full mask here,
    // before the shift below.
    if (channels >= 64)
        return ~SpeakerArrangement{0};
    // For 16 channels this is (1 << 16) - 1 = 65535; a negative count ends here too and gives 0.
    return channels > 0 ? (SpeakerArrangement{1} << channels) - 1 : 0;
}

// One discovery run over a component and its processor.
class CVST3IODiscoverer
{
public:
    CVST3IODiscoverer(IComponent* component, IAudioProcessor* processor, CVST3ProcessDescription& description)
        : m_component(component), m_processor(processor), m_description(description),
          m_inputs(component->getBusCount(kAudio, kInput)), m_outputs(component->getBusCount(kAudio, kOutput))
    {
        // A negative bus count is taken as none. The counts become vector sizes later, where -1
        // would turn into a huge unsigned number.
        m_inputs = m_inputs > 0 ? m_inputs : 0;
        m_outputs = m_outputs > 0 ? m_outputs : 0;
        description.m_inputBuses = m_inputs;
        description.m_outputBuses = m_outputs;
    }

    void Run()
    {
        // Has to precede the proposals: an accepted one rearranges the buses, and the main
        // configuration is read from their current state.
        DescribeMainConfiguration();
        // The estimate N only decides how many channel counts secondary buses try.
        const int a = (m_inputs > 0 ? 1 : 0) + (m_outputs > 0 ? 1 : 0);
        // a counts the directions that have a main bus, b those that also have secondary buses;
        // both lie between 0 and 2.
        const int b = (m_inputs > 1 ? 1 : 0) + (m_outputs > 1 ? 1 : 0);
        auto estimate = [&](double k) {
            double n = 1;
            for (int i = 0; i < a; ++i)
                n *= 16;
            for (int i = 0; i < b; ++i)
                n *= k;
            return n * std::max(1, m_inputs) * std::max(1, m_outputs);
        };
        // Two inputs and two outputs give 16 * 16 * 4 * 4 * 2 * 2 = 16384, above the limit, so
        // secondary buses try 1 and 2 channels. Two inputs and one output give 16 * 16 * 4 * 2 =
        // 2048 and keep 1 to 4.
        const int k = estimate(4) > 10000 ? 2 : 4;

        // A missing direction or secondary bus gets the range 0 to 0, not an empty one, so its
        // loop still runs once. With an empty range a plug-in without inputs would never have its
        // outputs tried.
        const int mainInFirst = m_inputs > 0 ? 1 : 0, mainInLast = m_inputs > 0 ? 16 : 0;
        const int mainOutFirst = m_outputs > 0 ? 1 : 0, mainOutLast = m_outputs > 0 ? 16 : 0;
        const int secInFirst = m_inputs > 1 ? 1 : 0, secInLast = m_inputs > 1 ? k : 0;
        const int secOutFirst = m_outputs > 1 ? 1 : 0, secOutLast = m_outputs > 1 ? k : 0;
        std::vector<SpeakerArrangement> ins(static_cast<std::size_t>(m_inputs));
        std::vector<SpeakerArrangement> outs(static_cast<std::size_t>(m_outputs));
        for (int ci = mainInFirst; ci <= mainInLast; ++ci)
            for (int co = mainOutFirst; co <= mainOutLast; ++co)
                for (int si = secInFirst; si <= secInLast; ++si)
                    for (int so = secOutFirst; so <= secOutLast; ++so)
                    {
                        // Bus 0 takes the main count and all further buses of the direction share
                        // the secondary one: three inputs at ci = 2, si = 1 are proposed as
                        // stereo, mono, mono.
                        for (int i = 0; i < m_inputs; ++i)
                            ins[static_cast<std::size_t>(i)] = GetDefaultSpeakerArrangement(i == 0 ? ci : si);
                        for (int o = 0; o < m_outputs; ++o)
                            outs[static_cast<std::size_t>(o)] = GetDefaultSpeakerArrangement(o == 0 ? co : so);
                        TryCombination(ins, outs);
                    }
        StoreAlternatives();
    }

private:
    // The full bus counts go along with each proposal, so both vectors must hold one entry per bus
    // even when some buses are meant to stay unused. Refused proposals count as probes too.
    tresult Propose(std::vector<SpeakerArrangement>& ins, std::vector<SpeakerArrangement>& outs)
    {
        ++m_description.m_probes;
        return m_processor->setBusArrangements(ins.data(), m_inputs, outs.data(), m_outputs);
    }

    // Tries the full combination, then each way of using only the first j inputs and first k
    // outputs, whether or not the full one was accepted. With one bus per direction the partial
    // steps are 0/0, 0/1 and 1/0.
    void TryCombination(std::vector<SpeakerArrangement>& ins, std::vector<SpeakerArrangement>& outs)
    {
        const bool accepted = Propose(ins, outs) == kResultOk;
        if (accepted)
            AddConfiguration(ins, m_inputs, outs, m_outputs);
        // Fewer buses used, down to none of a direction: the ones left out get
        // the empty arrangement.
        for (int j = 0; j <= m_inputs; ++j)
            for (int k = 0; k <= m_outputs; ++k)
            {
                // Using all buses of both directions is the proposal already made above.
                if (j == m_inputs && k == m_outputs)
                    continue;
                std::vector<SpeakerArrangement> partIns(ins), partOuts(outs);
                for (int i = j; i < m_inputs; ++i)
                    partIns[static_cast<std::size_t>(i)] = 0;
                for (int o = k; o < m_outputs; ++o)
                    partOuts[static_cast<std::size_t>(o)] = 0;
                if (Propose(partIns, partOuts) == kResultOk)
                    AddConfiguration(partIns, j, partOuts, k);
                else if (accepted)
                {
                    // The reduced form was refused but the full one is known to work, so it is
                    // proposed again before the buses are read back. The layout recorded then uses
                    // the first j and k buses, while the others keep their non-empty arrangement
                    // and are only marked inactive.
                    Propose(ins, outs);
                    AddConfiguration(ins, j, outs, k);
                }
            }
    }

    // The first buses as the plug-in has them arranged now.
    struct CUsedBuses
    {
        // Index 0 is input and index 1 output, as in the other two-element arrays of this class.
        std::vector<BusInfo> buses[2];
        int totals[2] = {0, 0};
        bool complete = true; // false when a used bus reports no channels
    };

    CUsedBuses ReadUsedBuses(int usedInputs, int usedOutputs)
    {
        CUsedBuses used;
        const int counts[2] = {usedInputs, usedOutputs};
        for (int dir = 0; dir < 2; ++dir)
            for (int i = 0; i < counts[dir]; ++i)
            {
                BusInfo info{};
                // A bus that gives no information is left out without clearing the complete flag;
                // only one that reports no channels clears it.
                if (m_component->getBusInfo(kAudio, dir == 0 ? kInput : kOutput, i, info) != kResultOk)
                    continue;
                if (info.channelCount <= 0)
                {
                    used.complete = false;
                    continue;
                }
                used.buses[dir].push_back(info);
                used.totals[dir] += info.channelCount;
            }
        return used;
    }

    static DSP::CIOConfiguration DescribeBuses(const CUsedBuses& used)
    {
        std::vector<DSP::CBusInfo> buses[2];
        for (int dir = 0; dir < 2; ++dir)
        {
            // Running offset of a bus's first channel within its direction: buses of 2, 1 and 2
            // channels start at 0, 2 and 3.
            int first = 0;
            for (const BusInfo& info : used.buses[dir])
            {
                const std::string name = Hosting::ReadHostedUTF16Buffer(info.name, std::size(info.name));
                buses[dir].emplace_back(info.channelCount, name.empty() ? nullptr : name.c_str(), first);
                first += info.channelCount;
            }
        }
        return DSP::CIOConfiguration(used.totals[0], used.totals[1], nullptr, nullptr, nullptr,
                                     static_cast<int>(buses[0].size()), static_cast<int>(buses[1].size()),
                                     buses[0].data(), buses[1].data());
    }

    void AddConfiguration(const std::vector<SpeakerArrangement>& ins, int usedInputs,
                          const std::vector<SpeakerArrangement>& outs, int usedOutputs)
    {
        const CUsedBuses used = ReadUsedBuses(usedInputs, usedOutputs);
        // Layouts without a single channel are dropped, such as the step that uses no bus in
        // either direction.
        if (!used.complete || (used.totals[0] == 0 && used.totals[1] == 0))
            return;
        // Equal configurations: the same buses of each direction with the same
        // channel counts (first channels follow from them) and totals.
        std::vector<int> key = {static_cast<int>(used.buses[0].size()), static_cast<int>(used.buses[1].size()),
                                used.totals[0], used.totals[1]};
        for (const auto& direction : used.buses)
            for (const BusInfo& info : direction)
                key.push_back(info.channelCount);
        // The bus counts at the front of the key tell where inputs end and outputs begin. One
        // stereo input and one stereo output give {1, 1, 2, 2, 2, 2}. The first arrangement that
        // leads to a layout is the one kept; later ones are ignored.
        if (!m_added.insert(std::move(key)).second)
            return;
        m_found.push_back(used);
        CVST3ArrangementRecord record;
        // The record covers unused buses as well, so input i is always at position i and output o
        // at m_inputs + o.
        for (int i = 0; i < m_inputs; ++i)
            record.push_back({i < usedInputs, ins[static_cast<std::size_t>(i)]});
        for (int o = 0; o < m_outputs; ++o)
            record.push_back({o < usedOutputs, outs[static_cast<std::size_t>(o)]});
        m_description.m_records.push_back(std::move(record));
    }

    // The alternatives are described at the end, into a vector sized once:
    // growing it one by one would copy every configuration again at each step.
    void StoreAlternatives()
    {
        auto& alternatives = m_description.m_info.GetAlternatives().GetVector();
        alternatives.SetCount(static_cast<int>(m_found.size()), false);
        for (std::size_t i = 0; i < m_found.size(); ++i)
            alternatives[static_cast<int>(i)] = DescribeBuses(m_found[i]);
    }

    void DescribeMainConfiguration()
    {
        int lastActive[2] = {-1, -1};
        const int counts[2] = {m_inputs, m_outputs};
        for (int dir = 0; dir < 2; ++dir)
            for (int i = 0; i < counts[dir]; ++i)
            {
                // A bus that cannot be read still gets an entry, inactive and with an empty
                // arrangement, so that positions in the record keep matching bus numbers.
                CVST3BusArrangement bus;
                BusInfo info{};
                const BusDirection direction = dir == 0 ? kInput : kOutput;
                if (m_component->getBusInfo(kAudio, direction, i, info) == kResultOk)
                {
                    if (m_processor->getBusArrangement(direction, i, bus.arrangement) != kResultOk)
                        bus.arrangement = GetDefaultSpeakerArrangement(info.channelCount);
                    bus.active = (info.flags & BusInfo::kDefaultActive) != 0;
                    if (bus.active)
                        lastActive[dir] = i;
                }
                m_description.m_mainRecord.push_back(bus);
            }
        // Buses count up to the last one active by default, including inactive ones between: with
        // buses 0 and 2 active, three are read; with none active, -1 + 1 = 0. The cast limits the
        // assignment to the configuration part of the process info.
        static_cast<DSP::CIOConfiguration&>(m_description.m_info) =
            DescribeBuses(ReadUsedBuses(lastActive[0] + 1, lastActive[1] + 1));
        m_description.m_info.SetName("Main");
    }

    IComponent* m_component;
    IAudioProcessor* m_processor;
    CVST3ProcessDescription& m_description;
    int m_inputs;
    int m_outputs;
    std::set<std::vector<int>> m_added;
    std::vector<CUsedBuses> m_found;
};

const CVST3ProcessDescription* DiscoverVST3IOConfigurations(const char* classIdText, IComponent* component,
                                                            IAudioProcessor* processor)
{
    std::lock_guard<std::recursive_mutex> guard(VST3DescriptionCacheLock());
    const std::string key = classIdText != nullptr ? classIdText : "";
    auto& cache = VST3DescriptionCache();
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second.get();
    auto description = std::make_unique<CVST3ProcessDescription>();
    // Without both interfaces no run is made and the description keeps its defaults, with no
    // buses, records or probes; the caller still gets a valid pointer.
    if (component != nullptr && processor != nullptr)
        CVST3IODiscoverer(component, processor, *description).Run();
    // Taken before the move below empties the local pointer; the object itself stays where it is.
    const CVST3ProcessDescription* result = description.get();
    cache.emplace(key, std::move(description));
    return result;
}

} // namespace Orvel::Audio::VST3Host
