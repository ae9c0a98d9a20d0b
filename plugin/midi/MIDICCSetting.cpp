/*
 * Keeps the values of a MIDI binding in separate atomics, tells listeners when a setter changes
 * one, and moves the record to and from a keyed data stream. The setters store first and notify
 * second, so a listener that reads back sees the new value. Copying and reading a record bypass
 * them: copying stays silent, and reading compares a snapshot with the result to notify at most
 * once. Enum values double as indexes into the name tables, which is how types and curves become
 * text in a record.
 */
#include "plugin/midi/MIDICCSetting.h"

#include "core/strings/StringFunctions.h"

#include <algorithm>
#include <memory>
#include <string>

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::EParamValueCurve;

namespace
{

// The index is the EParamValueCurve value, so the order must follow the enum: kCurveLinear is 6
// and names "Linear". Records hold these texts, so changing one makes the curve of existing
// records unreadable.
constexpr const char* kCurveNames[] = {"Log3", "Log2", "Log1", "Log0", "Square Root", "Log", "Linear",
                                       "Exp",  "Square", "Exp0", "Exp1", "Exp2", "Exp3"};
// Indexed by IMIDICCSetting::EEventTrigger; DeSerialize casts the found index straight back to the
// enum.
constexpr const char* kTypeNames[] = {"CC",        "CC14Bit", "NRPN",   "Vel",         "NoteOnOff",
                                      "Note",      "PolyTouch", "PitchB", "ChannelTouch"};
// Same order as kTypeNames. The names are joined with semicolons, so none may contain one.
constexpr const char* kTypeDisplayNames[] = {"CC",         "CC 14-bit", "NRPN",       "Note Velocity",   "Note On/Off",
                                             "Note",       "Aftertouch", "Pitch Bend", "Channel Pressure"};
// Indexed by IMIDIActionTriggerSetting::EEventTrigger, which numbers its types separately: 1 is a
// note-on here but a 14-bit controller in the tables above.
constexpr const char* kTriggerTypeNames[] = {"CC", "NoteOn"};

// DeSerialize compares the version it reads with 2 and 3, so a layout change needs a new number
// here and a new branch there.
constexpr int kRecordVersion = 3;

// The index of the exact name in the table, or -1.
template <std::size_t N>
int FindName(const char* const (&names)[N], const char* text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (Core::StringsEqual(names[i], text))
            return static_cast<int>(i);
    return -1;
}

// Reads a text entry and matches it against the names: the index, -1 when the
// entry is missing, -2 when it matches nothing.
template <std::size_t N>
int ReadName(const Serialization::IReadDataStream& in, const char* key, const char* const (&names)[N])
{
    char* text = nullptr;
    if (!in.ReadString(key, text))
        return -1;
    // The stream hands over an array that the caller must free; the holder does so with delete[]
    // on return.
    std::unique_ptr<char[]> holder(text);
    int index = FindName(names, text);
    return index >= 0 ? index : -2;
}

// True when the value differed, which is the setters' cue to notify. The load and the store are
// two operations, not one atomic exchange.
template <typename T>
bool Store(std::atomic<T>& field, T value)
{
    if (field.load(std::memory_order_relaxed) == value)
        return false;
    field.store(value, std::memory_order_relaxed);
    return true;
}

} // namespace

const char* GetParamValueCurveName(int curve)
{
    return curve >= 0 && curve < DataModel::Objects::kCurveCount ? kCurveNames[curve] : nullptr;
}

const char* GetMIDICCTypeName(int type)
{
    return type >= 0 && type < IMIDICCSetting::kTypeCount ? kTypeNames[type] : nullptr;
}

const char* GetMIDICCTypeDisplayList()
{
    static const std::string list = [] {
        std::string text;
        text.reserve(1024);
        for (const char* name : kTypeDisplayNames)
        {
            if (!text.empty())
                text += ';';
            text += name;
        }
        return text;
    }();
    return list.c_str();
}

// CMIDICCSetting ------------------------------------------------------------------

CMIDICCSetting::CMIDICCSetting(bool automation)
    : m_automationEnabled(automation), m_defaultAutomationEnabled(automation)
{
}

// Written by hand because atomics cannot be copied. The two switches without a default initialiser
// start as false until CopyValues overwrites them; m_changed is new, so the other record's
// listeners are not carried over.
CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other)
    : IMIDICCSetting(), ISerializable(), m_automationEnabled(false), m_defaultAutomationEnabled(false)
{
    CopyValues(other);
}

CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other)
    : m_channel(other.GetChannel()), m_number(other.GetNumber()), m_midiEnabled(other.IsMIDIEnabled()),
      m_automationEnabled(other.IsAutomationEnabled()), m_defaultAutomationEnabled(false), m_min(other.GetMin()),
      m_max(other.GetMax()), m_curve(other.GetCurve()), m_type(other.GetType())
{
}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other)
{
    if (this != &other)
        CopyValues(other);
    return *this;
}

// The stores are independent, so a thread reading meanwhile can see some old fields and some new
// ones. The number is taken as it stands, without ClampNumber.
void CMIDICCSetting::CopyValues(const CMIDICCSetting& other)
{
    m_channel.store(other.GetChannel(), std::memory_order_relaxed);
    m_number.store(other.GetNumber(), std::memory_order_relaxed);
    m_midiEnabled.store(other.IsMIDIEnabled(), std::memory_order_relaxed);
    m_automationEnabled.store(other.IsAutomationEnabled(), std::memory_order_relaxed);
    m_defaultAutomationEnabled = other.m_defaultAutomationEnabled;
    m_min.store(other.GetMin(), std::memory_order_relaxed);
    m_max.store(other.GetMax(), std::memory_order_relaxed);
    m_curve.store(other.GetCurve(), std::memory_order_relaxed);
    m_type.store(other.GetType(), std::memory_order_relaxed);
}

int CMIDICCSetting::ClampNumber(int number, EEventTrigger type)
{
    if (number < 0)
        return 0;
    switch (type)
    {
    // The low half of a 14-bit controller is sent on number + 32, so the high half must lie in 0
    // to 31.
    case kCC14Bit:
        return std::min(number, 31);
    // The largest number two 7-bit halves can hold: 127 * 128 + 127.
    case kNRPN:
        return std::min(number, 16383);
    case kPitchBend:
    case kChannelTouch:
        return 0;
    default:
        return std::min(number, 127);
    }
}

void CMIDICCSetting::SetMIDIEnabled(bool enabled)
{
    if (Store(m_midiEnabled, enabled))
        Notify();
}

void CMIDICCSetting::SetType(EEventTrigger type)
{
    if (GetType() == type)
        return;
    // Both stores precede the event, so listeners see a matching pair: changing NRPN 1000 to CC
    // leaves 127. A reader between the two stores can still meet the new type with the old number.
    m_type.store(type, std::memory_order_relaxed);
    m_number.store(ClampNumber(GetNumber(), type), std::memory_order_relaxed);
    Notify();
}

// The channel is stored without a range check; when sending, CMIDIControlProcessor treats values
// outside 1 to 16 like 0.
void CMIDICCSetting::SetChannel(int channel)
{
    if (Store(m_channel, channel))
        Notify();
}

void CMIDICCSetting::SetNumber(int number)
{
    // The request is compared unclamped: asking for 40 on a 14-bit setting
    // that holds 31 stores 31 again and still tells the listeners.
    if (GetNumber() == number)
        return;
    m_number.store(ClampNumber(number, GetType()), std::memory_order_relaxed);
    Notify();
}

void CMIDICCSetting::SetAutomationEnabled(bool enabled)
{
    if (Store(m_automationEnabled, enabled))
        Notify();
}

void CMIDICCSetting::SetCurve(EParamValueCurve curve)
{
    if (Store(m_curve, curve))
        Notify();
}

void CMIDICCSetting::SetMin(double value)
{
    if (GetMin() == value)
        return;
    m_min.store(value, std::memory_order_relaxed);
    Notify();
}

void CMIDICCSetting::SetMax(double value)
{
    if (GetMax() == value)
        return;
    m_max.store(value, std::memory_order_relaxed);
    Notify();
}

// Each write stands to the left of "&& ok", so a failed entry does not keep the later ones from
// being written.
bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteInt("channel", GetChannel());
    ok = out.WriteInt("version", kRecordVersion) && ok;
    ok = out.WriteInt("number", GetNumber()) && ok;
    ok = out.WriteBool("midiEnabled", IsMIDIEnabled()) && ok;
    ok = out.WriteBool("automationEnabled", IsAutomationEnabled()) && ok;
    const char* curve = GetParamValueCurveName(GetCurve());
    ok = curve != nullptr && out.WriteString("curve", curve) && ok;
    ok = out.WriteDouble("min", GetMin()) && ok;
    ok = out.WriteDouble("max", GetMax()) && ok;
    const char* type = GetMIDICCTypeName(GetType());
    ok = type != nullptr && out.WriteString("type", type) && ok;
    return ok;
}

bool CMIDICCSetting::DeSerialize(const Serialization::IReadDataStream& in)
{
    // Snapshot for the comparison at the end, since the stores below go past the setters and their
    // events.
    const CMIDICCSetting before(*this);

    int version = 0;
    // A missing version counts as 0: the result is already false, yet the other keys are still
    // read, by the oldest layout unless the stream is partial.
    bool ok = in.ReadInt("version", version);
    if (!ok)
        version = 0;

    int channel = 0;
    if (in.ReadInt("channel", channel))
        m_channel.store(channel, std::memory_order_relaxed);
    else
        ok = false;
    int number = 0;
    if (in.ReadInt("number", number))
        m_number.store(number, std::memory_order_relaxed);
    else
        ok = false;

    bool flag = false;
    // A partial stream is read by the newest key names whatever version it gives, even none.
    if (version >= 3 || in.IsPartial())
    {
        if (in.ReadBool("midiEnabled", flag))
            m_midiEnabled.store(flag, std::memory_order_relaxed);
        else
            ok = false;
        if (in.ReadBool("automationEnabled", flag))
            m_automationEnabled.store(flag, std::memory_order_relaxed);
        else
            ok = false;
    }
    else
    {
        if (in.ReadBool("enabled", flag))
            m_midiEnabled.store(flag, std::memory_order_relaxed);
        else
            ok = false;
        m_automationEnabled.store(m_defaultAutomationEnabled, std::memory_order_relaxed);
    }

    // Stored before the name is read, so a failed read does not leave the previous curve. Another
    // thread can briefly see Linear even when the curve ends up unchanged; the comparison below
    // raises no event for that.
    m_curve.store(DataModel::Objects::kCurveLinear, std::memory_order_relaxed);
    int curve = ReadName(in, "curve", kCurveNames);
    if (curve >= 0)
        m_curve.store(static_cast<EParamValueCurve>(curve), std::memory_order_relaxed);
    else
        ok = false;

    double value = 0.0;
    if (in.ReadDouble("min", value))
        m_min.store(value, std::memory_order_relaxed);
    else
        ok = false;
    if (in.ReadDouble("max", value))
        m_max.store(value, std::memory_order_relaxed);
    else
        ok = false;

    if (version >= 2 || in.IsPartial())
    {
        int type = ReadName(in, "type", kTypeNames);
        if (type >= 0)
            m_type.store(static_cast<EEventTrigger>(type), std::memory_order_relaxed);
        else
            ok = false;
    }

    // Runs even when ok is false, because the entries that could be read have been kept.
    if (before.GetChannel() != GetChannel() || before.GetNumber() != GetNumber() ||
        before.IsMIDIEnabled() != IsMIDIEnabled() || before.IsAutomationEnabled() != IsAutomationEnabled() ||
        before.GetCurve() != GetCurve() || before.GetMin() != GetMin() || before.GetMax() != GetMax() ||
        before.GetType() != GetType())
        Notify();
    return ok;
}

// CMIDIActionTriggerSetting -------------------------------------------------------

CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other)
    : IMIDIActionTriggerSetting(), ISerializable(), m_type(other.GetType()), m_channel(other.GetChannel()),
      m_number(other.GetNumber()), m_midiEnabled(other.IsMIDIEnabled())
{
}

// No self-test is needed, as assigning a record to itself stores each field's own value. m_changed
// is left alone, so listeners stay attached.
CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const CMIDIActionTriggerSetting& other)
{
    m_type.store(other.GetType(), std::memory_order_relaxed);
    m_channel.store(other.GetChannel(), std::memory_order_relaxed);
    m_number.store(other.GetNumber(), std::memory_order_relaxed);
    m_midiEnabled.store(other.IsMIDIEnabled(), std::memory_order_relaxed);
    return *this;
}

void CMIDIActionTriggerSetting::SetMIDIEnabled(bool enabled)
{
    if (Store(m_midiEnabled, enabled))
        m_changed.Notify();
}

void CMIDIActionTriggerSetting::SetType(EEventTrigger type)
{
    if (Store(m_type, type))
        m_changed.Notify();
}

void CMIDIActionTriggerSetting::SetChannel(int channel)
{
    if (Store(m_channel, channel))
        m_changed.Notify();
}

void CMIDIActionTriggerSetting::SetNumber(int number)
{
    if (Store(m_number, number))
        m_changed.Notify();
}

bool CMIDIActionTriggerSetting::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteInt("channel", GetChannel());
    ok = out.WriteInt("number", GetNumber()) && ok;
    ok = out.WriteBool("midiEnabled", IsMIDIEnabled()) && ok;
    int type = GetType();
    // The range test comes before the table read, so a type outside it writes no entry and makes
    // the result false.
    ok = type >= 0 && type <= 1 && out.WriteString("type", kTriggerTypeNames[type]) && ok;
    return ok;
}

bool CMIDIActionTriggerSetting::DeSerialize(const Serialization::IReadDataStream& in)
{
    const CMIDIActionTriggerSetting before(*this);
    bool ok = true;
    int value = 0;
    if (in.ReadInt("channel", value))
        m_channel.store(value, std::memory_order_relaxed);
    else
        ok = false;
    if (in.ReadInt("number", value))
        m_number.store(value, std::memory_order_relaxed);
    else
        ok = false;
    bool flag = false;
    if (in.ReadBool("midiEnabled", flag))
        m_midiEnabled.store(flag, std::memory_order_relaxed);
    else
        ok = false;
    int type = ReadName(in, "type", kTriggerTypeNames);
    if (type >= 0)
        m_type.store(static_cast<EEventTrigger>(type), std::memory_order_relaxed);
    else
        ok = false;

    if (before.GetType() != GetType() || before.GetChannel() != GetChannel() || before.GetNumber() != GetNumber() ||
        before.IsMIDIEnabled() != IsMIDIEnabled())
        m_changed.Notify();
    return ok;
}

void CopyMIDICCSettings(const Core::IConstVector<IMIDICCSetting>& source, Core::IVector<IMIDICCSetting>& destination)
{
    int count = std::min(source.GetCount(), destination.GetCount());
    for (int i = 0; i < count; ++i)
    {
        const IMIDICCSetting& from = source.GetAt(i);
        IMIDICCSetting& to = destination.GetAt(i);
        // The type must come before the number, because SetNumber clamps to the destination's
        // type: NRPN 1000 copied onto a CC setting would otherwise end as 127. Each setter that
        // changes something fires its own event, so one CMIDICCSetting can fire up to eight times.
        to.SetType(from.GetType());
        to.SetChannel(from.GetChannel());
        to.SetMIDIEnabled(from.IsMIDIEnabled());
        to.SetAutomationEnabled(from.IsAutomationEnabled());
        to.SetNumber(from.GetNumber());
        to.SetCurve(from.GetCurve());
        to.SetMax(from.GetMax());
        to.SetMin(from.GetMin());
    }
}

} // namespace Orvel::Audio::Plugin
