// The receive filter's descriptions, outputs, persistent state and the
// operations it answers itself. Set-up and life cycle: NetworkServerSetUp.cpp;
// the block path: NetworkServerProcessing.cpp.

#include "products/tidewell/NetworkServerFilter.h"

#include "audioio/network/AudioServerInterface.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/UPnPPortMapping.h"
#include "core/base/Command.h"
#include "core/base/NumericCast.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamValueToText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CParamValueToTextWithOffCeiling;
using DataModel::Objects::CParamValueToTextWithOffThreshold;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IParamValueToText;

constexpr int kCategoryNetwork = 12;
// Text storage reserved so that refreshing the address rarely allocates.
constexpr std::size_t kAddressRoom = 64;

// Type numbers as CParamInfo takes them in its first argument.
constexpr int kBoolean = 0;
constexpr int kInteger = 1;
constexpr int kContinuous = 2;
constexpr int kTrigger = 3;

// The values are indices into the semicolon-separated items, so max has to be the number of items
// less one: "Off;On" goes with 1.0, "Fast;Medium;Best" with 2.0.
CParamInfo ListParam(int type, double max, double defaultValue, const char* name, const char* items,
                     const char* description = "")
{
    return CParamInfo(type, 0.0, max, defaultValue, name, "", description, new CEnumToText(items, 0, false));
}

// The default is fixed at 0.0, so the range passed in has to include zero.
CParamInfo NumberParam(int type, double min, double max, const char* name, const char* unit,
                       const char* format)
{
    return CParamInfo(type, min, max, 0.0, name, unit, nullptr,
                      new CParamValueToText(format, false, "{value}"));
}

// The receive port's text: a port is one from 1 to 65535. A typed number outside them
// is refused (said on stderr, as the receiver's other troubles are) rather than taken
// to the nearest end: port 0 would have the system pick one the sender cannot know,
// and 65535 for 70000 is a port the user never chose. The port stays as it was, and
// the parameter's range keeps every other way (drag, wheel, MIDI) within them too.
class CReceivePortToText : public CParamValueToText
{
public:
    CReceivePortToText() : CParamValueToText("%.0f", false, "{value}") {}
    CReceivePortToText(const CReceivePortToText& other) = default;

    // Parses into a local first, so that a refused text leaves the caller's value untouched. The
    // comparison with floor turns away fractions such as 8080.5, and also NaN, which passes both
    // range tests but is unequal to itself. A null value pointer is accepted and makes this a
    // plain check.
    bool TextToValue(const char* text, double* value) const override
    {
        double port = 0.0;
        if (!CParamValueToText::TextToValue(text, &port))
            return false;
        if (port < kFirstPort || port > kLastPort || port != std::floor(port))
        {
            std::fprintf(stderr,
                         "network: Rcv Port %s refused: a receiver listens on a port from %d to %d; the port "
                         "stays as it was\n",
                         text, kFirstPort, kLastPort);
            return false;
        }
        if (value != nullptr)
            *value = port;
        return true;
    }
    // Has to create this class: a clone of the base type would format ports the same way but lose
    // the range check on typed text.
    IParamValueToText* Clone() const override { return new CReceivePortToText(*this); }

    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 65535;
};

// Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
double RoundHalfAway(double value)
{
    return std::round(value);
}

} // namespace

// A null server name becomes an empty one, and the nickname starts out equal to it. The output
// strings hold the fixed entries followed by one name per channel, the same count that
// DescribeObjects gives their descriptions.
CNetworkServerFilter::CNetworkServerFilter(int channelCount, const char* serverName, bool keepChannelNames)
    : m_processInfo(MakeSymmetricProcessInfo(channelCount)), m_channelCount(std::max(channelCount, 0)),
      m_serverName(serverName != nullptr ? serverName : ""), m_keepChannelNames(keepChannelNames),
      m_state(std::max(channelCount, 0)), m_nickname(m_serverName),
      m_outputStrings(kFirstChannelName + std::max(channelCount, 0))
{
    DescribeObjects(m_channelCount);
}

// Takes over the configuration, the persistent state and the published texts, but not the source's
// server. The nickname starts again from the server name, whatever the source is using at the
// moment.
CNetworkServerFilter::CNetworkServerFilter(const CNetworkServerFilter& other)
    : CBaseCoreDSPFilter(other), m_processInfo(other.m_processInfo), m_channelCount(other.m_channelCount),
      m_serverName(other.m_serverName), m_keepChannelNames(other.m_keepChannelNames), m_state(other.m_state),
      m_nickname(other.m_serverName), m_outputStrings(other.m_outputStrings.GetCount())
{
    // Atomics have no copy constructor, so each is loaded and stored singly; together they are not
    // a snapshot of one instant.
    m_receive.store(other.m_receive.load());
    m_offlineSupport.store(other.m_offlineSupport.load());
    m_offline.store(other.m_offline.load());
    m_offlineWaited.store(other.m_offlineWaited.load());
    m_namesPending.store(other.m_namesPending.load());
    DescribeObjects(m_channelCount);
    // Comes after DescribeObjects, which sizes the change flags. Carrying the dirty flags over
    // means that a text change not yet picked up from the source is still reported by the copy.
    for (int i = 0; i < other.m_outputStrings.GetCount(); ++i)
    {
        m_outputStrings.SetAt(i, other.m_outputStrings.GetAt(i));
        if (other.m_outputStringsChanged.GetAt(i).IsDirty())
            m_outputStringsChanged.GetVector()[i].SetDirty();
    }
}

CNetworkServerFilter::~CNetworkServerFilter()
{
    // The task goes first, before the port mapping and the server that set-up work may be using
    // are released.
    m_queue.DeleteTask();
    m_upnp.reset();
    DeleteServer();
}

// Run by both constructors, so a copy builds its descriptions afresh. Besides the parameter and
// string tables it sizes the change flags and empties the received names.
void CNetworkServerFilter::DescribeObjects(int channelCount)
{
    SetTailSize(-1);
    auto& params = InputParams().GetVector();
    params.SetCount(kParamCount, true);
    params[kReceive].CopyFrom(ListParam(kBoolean, 1.0, 0.0, "Receive", "Off;On"));
    params[kScope].CopyFrom(ListParam(kInteger, 2.0, 0.0, "Rcv Scope", "Application;Local Machine;Network"));
    // The range uses the same two constants as the text conversion, so typed and otherwise set
    // ports share their limits.
    params[kPort].CopyFrom(CParamInfo(kInteger, CReceivePortToText::kFirstPort, CReceivePortToText::kLastPort,
                                      8080.0, "Rcv Port", "", nullptr, new CReceivePortToText));
    params[kBuffer].CopyFrom(
        CParamInfo(kContinuous, 0.0, 20480.0, 0.0, "Rcv Buffer", "", nullptr,
                   new CParamValueToTextWithOffThreshold(0.0, "%.0f", "none", false, "{value}")));
    params[kResampling].CopyFrom(ListParam(kInteger, 2.0, 0.0, "Resampling", "Fast;Medium;Best"));
    params[kDriftComp].CopyFrom(ListParam(kBoolean, 1.0, 0.0, "Drift Comp", "Off;On"));
    params[kDropoutsReset].CopyFrom(CParamInfo(kTrigger, 0.0, 1.0, 0.0, "Dropouts Reset", "",
                                               "Resets the Dropouts count memory when value changes"));
    params[kUPnPRedirect].CopyFrom(
        ListParam(kBoolean, 1.0, 0.0, "uPnP Redirect", "Off;On",
                  "Redirect ports automatically using the uPnP IG protocol (to receive connections from the "
                  "Internet)"));
    params[kLatencyComp].CopyFrom(ListParam(kBoolean, 1.0, 0.0, "Latency Comp", "Off;On"));
    params[kMIDIThru].CopyFrom(ListParam(kBoolean, 1.0, 0.0, "MIDI Thru", "Off;On"));

    auto& privateParams = PrivateInputParams().GetVector();
    privateParams.SetCount(1, true);
    privateParams[kOfflineSupport].CopyFrom(ListParam(kBoolean, 1.0, 0.0, "Offline Support", "Off;On"));

    auto& outputs = PrivateOutputParams().GetVector();
    outputs.SetCount(kOutputCount, true);
    outputs[kBufferLevel].CopyFrom(NumberParam(kContinuous, 0.0, 200.0, "Buffer Level", "%", "%.0f"));
    // The top of the range is one above 100 to stand for "more than that": PublishStatus cuts 250
    // dropouts to 101, which reads "100+", while exactly 100 still shows as a number.
    outputs[kDropOuts].CopyFrom(
        CParamInfo(kInteger, 0.0, 101.0, 0.0, "Drop Outs", "", nullptr,
                   new CParamValueToTextWithOffCeiling(101.0, "%.0f", "100+", false, "{value}")));
    outputs[kDrift].CopyFrom(NumberParam(kContinuous, -1000.0, 1000.0, "Drift", "ppm", "%+.0f"));
    outputs[kMIDIActivity].CopyFrom(ListParam(kBoolean, 1.0, 0.0, "MIDI Activity", "Inactive;Active"));
    outputs[kUPnPStatus].CopyFrom(
        ListParam(kInteger, 3.0, 0.0, "uPnP Status", "Disabled;Connecting...;Success;Error"));
    // The threshold lies between -1 and 0, so that -1 reads "Unknown" and a true latency of zero
    // still reads "0.0".
    outputs[kNetworkLatency].CopyFrom(
        CParamInfo(kContinuous, -1.0, 1000.0, 0.0, "Network Latency", "ms", nullptr,
                   new CParamValueToTextWithOffThreshold(-0.1, "%.1f", "Unknown", false, "{value}")));

    auto& strings = InputStrings().GetVector();
    strings.SetCount(1, true);
    strings[0].CopyFrom(CStringInfo("Nickname", nullptr, "anonymous"));

    const int stringCount = kFirstChannelName + channelCount;
    auto& outputStrings = OutputStrings().GetVector();
    outputStrings.SetCount(stringCount, true);
    outputStrings[kReceivingFrom].CopyFrom(CStringInfo("Receiving From", nullptr, ""));
    outputStrings[kExternalIP].CopyFrom(CStringInfo("External IP", nullptr, ""));
    for (int i = 0; i < channelCount; ++i)
    {
        // Names count from one while indices count from zero: channel 0 is "Ch1 Name".
        const std::string name = "Ch" + std::to_string(i + 1) + " Name";
        outputStrings[kFirstChannelName + i].CopyFrom(CStringInfo(name.c_str(), nullptr, ""));
    }
    m_outputStringsChanged.GetVector().SetCount(stringCount, true);

    m_externalAddress.reserve(kAddressRoom);
    {
        Core::CLockGuard guard(m_namesLock);
        m_receivedNames.clear();
        // Room for one name per channel, so that resizing up to that count later does not move the
        // list.
        m_receivedNames.reserve(static_cast<std::size_t>(channelCount));
        // A new version makes the next UpdateOutputObjects go through the channel names again.
        ++m_namesVersion;
    }
}

IFilter* CNetworkServerFilter::Clone() const
{
    return new CNetworkServerFilter(*this);
}

const IConstFilterProductInfo& CNetworkServerFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "ZivIrurode Vuzadu", "0.2",
                                         kBuiltInFilterCopyright, "Network Receive", kCategoryNetwork);
    return info;
}

// Reports zero while compensation is off or the link is synced. Otherwise the latency is rounded
// to whole samples, 441.5 to 442, and a value beyond 32 bits is held at the limit instead of
// overflowing.
std::int32_t CNetworkServerFilter::GetLatency() const
{
    if (!m_latencyComp.load() || m_synced.load())
        return 0;
    return Core::SaturatingCast<std::int32_t>(RoundHalfAway(m_latencySamples.load()));
}

// Does not resynchronise here: it leaves a request in an atomic flag and then ends the rest. The
// argument is ignored.
void CNetworkServerFilter::Restart(std::int32_t)
{
    m_resyncRequest.store(true);
    EndRest();
}

double CNetworkServerFilter::GetClockOffsetSamples() const
{
    // Milliseconds to samples: 2.5 ms at 48000 Hz are 120 samples.
    return m_clockOffset.load() * 0.001 * GetSampleRate();
}

double CNetworkServerFilter::GetExtraDelaySamples() const
{
    return m_extraDelay.load() * 0.001 * GetSampleRate();
}

bool CNetworkServerFilter::HasServer() const
{
    // The lock keeps the pointer steady for the test, but the answer can be out of date as soon as
    // the method returns.
    Core::CLockGuard guard(m_serverLock);
    return m_server != nullptr;
}

bool CNetworkServerFilter::IsServerActive() const
{
    Core::CLockGuard guard(m_serverLock);
    // Stricter than HasServer: a server can exist and have no active channel, as a CLocalAppServer
    // does between Start and Enable.
    return m_server != nullptr && m_server->GetActiveChannel() != nullptr;
}

// Outputs ---------------------------------------------------------------------

void CNetworkServerFilter::PublishStatus(const SLinkStatus& status, double* values)
{
    // The level is a fraction, so 0.504 shows as 50 and 2.7 is cut to 200. Just the upper end is
    // limited here.
    values[kBufferLevel] = std::min(RoundHalfAway(status.level * 100.0), 200.0);
    values[kDropOuts] = std::min(status.dropouts, 101);
    // From a ratio to parts per million: a drift of 0.000123 becomes 123, and anything beyond 1000
    // either way is held at the end of the parameter's range.
    values[kDrift] = std::clamp(RoundHalfAway(status.drift * 1e6), -1000.0, 1000.0);
    values[kMIDIActivity] = status.midiActivity;
    values[kUPnPStatus] = status.upnpStatus;
    values[kNetworkLatency] = status.networkLatency;
}

bool CNetworkServerFilter::UpdateOutputValues()
{
    // The fields are loaded one after another without a lock, so they can stem from different
    // moments. Collecting them in a status first lets PublishStatus do the scaling and limiting in
    // one place.
    SLinkStatus status;
    status.level = m_level.load();
    status.dropouts = m_dropouts.load();
    status.drift = m_drift.load();
    status.midiActivity = m_midiActivity.load();
    status.upnpStatus = m_upnpStatus.load();
    status.networkLatency = m_networkLatency.load();
    PublishStatus(status, m_outputs.GetArray());
    return true;
}

// Refreshes the output texts from three sources: the active channel, the received names and the
// external address. Their locks are taken one after the other and not nested, and the result tells
// whether some text differs from before.
bool CNetworkServerFilter::UpdateOutputObjects()
{
    bool changed = false;
    const auto set = [&](int index, const char* text)
    {
        // An equal text returns early, so its flag is not raised and the caller is not told of a
        // change that did not happen.
        if (std::strcmp(m_outputStrings.GetAt(index), text) == 0)
            return;
        m_outputStrings.SetAt(index, text);
        m_outputStringsChanged.GetVector()[index].SetDirty();
        changed = true;
    };

    bool connected = false;
    {
        // Held until the client name has been copied, because the channel is reached through the
        // server and must not go away in between.
        Core::CLockGuard guard(m_serverLock);
        Network::CNetworkAudioChannel* channel = m_server != nullptr ? m_server->GetActiveChannel() : nullptr;
        if (channel != nullptr && channel->IsConnected())
        {
            connected = true;
            set(kReceivingFrom, channel->GetClientName().c_str());
        }
    }
    if (!connected)
    {
        // Zero or above is a port that could not be taken, and 8080 gives "[PORT 8080 IN USE]". A
        // negative number means there is no such trouble, and the general text for no connection
        // is used.
        const int unbound = m_unboundPort.load();
        const std::string text =
            unbound >= 0 ? "[PORT " + std::to_string(unbound) + " IN USE]" : std::string(Network::kNotConnectedName);
        set(kReceivingFrom, text.c_str());
    }

    {
        // The names change rarely and there is one per channel of the largest
        // stream: compared again only when they changed.
        Core::CLockGuard guard(m_namesLock);
        if (m_namesPublished != m_namesVersion)
        {
            // Noted under the same lock that guards the version, so names changed after this pass
            // carry a newer number and are picked up by the next one.
            m_namesPublished = m_namesVersion;
            const int named = std::min(m_channelCount, static_cast<int>(m_receivedNames.size()));
            // Runs over the filter's own channels and not just the named ones, which clears names
            // left from a wider stream. With four channels and two names, channels 3 and 4 fall
            // back to their default text, or to an empty one if there is no default.
            for (int i = 0; i < m_channelCount; ++i)
            {
                const char* text = i < named ? m_receivedNames[static_cast<std::size_t>(i)].c_str() : "";
                if (*text == '\0')
                    text = GetOutputStrings().GetAt(kFirstChannelName + i).GetDefault();
                set(kFirstChannelName + i, text != nullptr ? text : "");
            }
        }
    }

    // Does not wait: if the lock is taken, the address shown stays as it was until a later call.
    // The text is copied so that the lock can be dropped before it is compared and stored.
    if (m_addressLock.TryLock())
    {
        const std::string address = m_externalAddress;
        m_addressLock.Unlock();
        set(kExternalIP, address.c_str());
    }
    return changed;
}

// Persistent state ----------------------------------------------------------------

namespace
{

// Reads and writes one channel's name. It works directly on the string it was given, which has to
// outlive it.
class CChannelItemIO : public virtual Serialization::ISerializable
{
public:
    explicit CChannelItemIO(std::string& name) : m_name(name) {}
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        return out.WriteString("name", m_name.c_str());
    }
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        char* text = nullptr;
        if (in.ReadString("name", text))
        {
            // The reader hands over an array that has to be freed here, after its text has been
            // copied; a null text counts as an empty name.
            m_name = text != nullptr ? text : "";
            delete[] text;
            return true;
        }
        // In a partial stream a missing name means "unchanged" and counts as success. In a full
        // one the name is cleared and the read fails.
        if (!in.IsPartial())
            m_name.clear();
        return in.IsPartial();
    }

private:
    std::string& m_name;
};

// "rcvChannels": "cCount", then "c0", "c1", ...
class CChannelListIO : public virtual Serialization::ISerializable
{
public:
    // Refers to the caller's vector without copying it; the limit applies to reading, not to
    // writing.
    CChannelListIO(std::vector<CNetworkServerFilter::CPersistentState::ChannelItem>& items, int limit)
        : m_items(items), m_limit(limit)
    {
    }
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        bool written = out.WriteInt("cCount", static_cast<int>(m_items.size()));
        for (std::size_t i = 0; i < m_items.size(); ++i)
        {
            CChannelItemIO item(m_items[i].name);
            // Appended, not "c" + string: GCC 12 warns falsely (-Wrestrict) on that here.
            std::string key = "c";
            key += std::to_string(i);
            // The write stands before the && so that it is still carried out after an earlier item
            // has failed; the failure remains in the result.
            written = out.WriteObject(key.c_str(), item) && written;
        }
        return written;
    }
    // The stored count says how many items were written, but never more
    // than the limit are read, so a corrupt count can neither allocate nor
    // loop without bound; an item whose record is missing has no name.
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        int count = 0;
        // Without a usable count the list is left alone, which is a success for a partial stream
        // and a failure for a full one.
        if (!in.ReadInt("cCount", count) || count < 0)
            return in.IsPartial();
        const int wanted = std::min(count, m_limit);
        std::vector<CNetworkServerFilter::CPersistentState::ChannelItem> read(
            static_cast<std::size_t>(wanted));
        for (int i = 0; i < wanted; ++i)
        {
            auto& item = read[static_cast<std::size_t>(i)];
            // For a partial stream each entry starts from the present one, so items it does not
            // mention keep their names. With "L" and "R" present, a count of 2 and a record for
            // "c1" saying "X", the result is "L" and "X".
            if (in.IsPartial() && static_cast<std::size_t>(i) < m_items.size())
                item = m_items[static_cast<std::size_t>(i)];
            CChannelItemIO io(item.name);
            if (!in.ReadObject(("c" + std::to_string(i)).c_str(), io) && !in.IsPartial())
                item.name.clear();
        }
        // Exchanged once reading is done, so the old list stays available as the source above. The
        // new length is the stored count within the limit, also for a partial stream, so a smaller
        // count shortens the list.
        m_items = std::move(read);
        return true;
    }

private:
    std::vector<CNetworkServerFilter::CPersistentState::ChannelItem>& m_items;
    int m_limit;
};

} // namespace

bool CNetworkServerFilter::CPersistentState::Serialize(Serialization::IWriteDataStream& out) const
{
    // The list helper serves both directions and therefore wants a mutable vector; its Serialize
    // just reads the items, so this const object is not changed.
    auto& mutableItems = const_cast<std::vector<ChannelItem>&>(items);
    CChannelListIO list(mutableItems, m_limit);
    return out.WriteObject("rcvChannels", list);
}

bool CNetworkServerFilter::CPersistentState::DeSerialize(const Serialization::IReadDataStream& in)
{
    // On failure a full stream leaves no items behind, so old names cannot pass for loaded ones. A
    // partial stream without the record keeps them and succeeds.
    CChannelListIO list(items, m_limit);
    if (in.ReadObject("rcvChannels", list))
        return true;
    if (!in.IsPartial())
        items.clear();
    return in.IsPartial();
}

CNetworkServerFilter::CPersistentState* CNetworkServerFilter::GetPersistentState()
{
    // Null tells the caller that there is no state to store. CNetworkReceiverFilter gets this
    // answer, since it creates its receive filter with false.
    return m_keepChannelNames ? &m_state : nullptr;
}

// Brings the stored items up to date with the received names; OnPersistentStateLoaded goes the
// other way.
void CNetworkServerFilter::SyncPersistentState()
{
    if (!m_keepChannelNames)
        return;
    // The number of channels received can exceed the filter's own, so it is limited before it
    // sizes the list.
    const int count = std::clamp(m_receivedChannels.load(), 0, m_channelCount);
    Core::CLockGuard guard(m_namesLock);
    // Replaces the whole list with unnamed items before the names go in. Six channels with four
    // names known give four named items and two empty ones, so the stored count still tells how
    // many channels there were.
    m_state.items.assign(static_cast<std::size_t>(count), CPersistentState::ChannelItem{});
    const int named = std::min(count, static_cast<int>(m_receivedNames.size()));
    for (int i = 0; i < named; ++i)
        m_state.items[static_cast<std::size_t>(i)].name = m_receivedNames[static_cast<std::size_t>(i)];
}

void CNetworkServerFilter::OnPersistentStateLoaded()
{
    if (!m_keepChannelNames)
        return;
    const int count = static_cast<int>(m_state.items.size());
    // Keeps the count as loaded, while the names below are cut to the filter's channels;
    // SyncPersistentState limits the count again when it uses it.
    m_receivedChannels.store(count);
    {
        Core::CLockGuard guard(m_namesLock);
        const int kept = std::min(count, m_channelCount);
        m_receivedNames.resize(static_cast<std::size_t>(kept));
        for (int i = 0; i < kept; ++i)
            m_receivedNames[static_cast<std::size_t>(i)] = m_state.items[static_cast<std::size_t>(i)].name;
        // Raised under the lock together with the names, so UpdateOutputObjects cannot see the new
        // number with the old names.
        ++m_namesVersion;
    }
    // Set last, so that whoever reacts to the flag finds the count and the names already in place.
    m_namesPending.store(true);
}

} // namespace Orvel::Audio::DSP::Filters
