/*
 * Lists the MIDI devices PortMidi reports, opens them for input or output, and moves events
 * between PortMidi's packed 32-bit messages and byte-wise MIDI events. The system starts PortMidi,
 * fills one list of its own device objects followed by devices a factory makes from an extra audio
 * sub-system, then sorts them into inputs and outputs. A device opens a PortMidi stream and hands
 * it to a new session, which reads, writes and finally closes it. Times are seconds outside and
 * whole milliseconds towards PortMidi, taken from a time provider when one is given and otherwise
 * from PortTime.
 */
#include "audioio/devices/PortMidiSystem.h"

#include "audioio/devices/ALSAMessages.h"
#include "core/base/NumericCast.h"

#include <porttime.h>
#include <utf8.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace Orvel::Audio::MIDIIO
{

namespace
{

// The conversions below shift a 32-bit value by 8 * i for each byte, so this may not exceed 4.
constexpr int kMaxEventBytes = MIDI::CMIDIEvent::kMaxSize;

// Milliseconds, rounded to nearest; times far out of range saturate.
PmTimestamp SecondsToTimestamp(double seconds)
{
    return Core::SaturatingCast<PmTimestamp>(seconds * 1000.0 + 0.5);
}

// The message bytes in the order they are sent: status first.
void MessageToEvent(const PmEvent& in, MIDI::IMIDIEvent& out)
{
    // Unsigned, so that the right shifts below bring in zeros whatever the top byte is.
    const auto message = static_cast<std::uint32_t>(in.message);
    out.SetSize(kMaxEventBytes);
    unsigned char* data = out.GetData();
    for (int i = 0; i < kMaxEventBytes; ++i)
        data[i] = static_cast<unsigned char>(message >> (8 * i));
    out.SetTime(in.timestamp * 0.001);
    // A message has no length of its own, so the bytes decide: 0x00643C90 unpacks to 90 3C 64 00,
    // whose status is not SysEx, and is cut to three bytes. A SysEx piece such as F0 7E 7F 06
    // keeps its full size.
    if (!IsSysExMIDIEvent(out))
        out.SetSize(3);
}

// False for an event that does not fit a PortMidi message.
bool EventToMessage(const MIDI::IConstMIDIEvent& in, PmEvent& out)
{
    const int size = in.GetSize();
    if (size > kMaxEventBytes)
        return false;
    std::uint32_t message = 0;
    const unsigned char* data = in.GetData();
    // The first byte lands in the lowest bits: 90 3C 64 packs to 0x00643C90. Bytes the event lacks
    // stay zero, and an event without data packs to 0.
    for (int i = 0; i < size && data != nullptr; ++i)
        message |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    out.message = static_cast<PmMessage>(message);
    out.timestamp = SecondsToTimestamp(in.GetTime());
    return true;
}

// Refuses 0x80 to 0x9F, which are control codes in Latin-1 and so unlikely in a device name; 0xE9
// passes, 0x92 does not.
bool IsLatin1Text(const char* name)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p >= 0x80 && *p < 0xA0)
            return false;
    return true;
}

} // namespace

bool IsSysExMIDIEvent(const MIDI::IConstMIDIEvent& event)
{
    const int size = MIDI::ClampMIDIEventSize(event.GetSize());
    const unsigned char* data = event.GetData();
    if (size <= 0 || data == nullptr)
        return false;
    // Plain data bytes count as SysEx too, because a long message arrives in pieces and the middle
    // ones carry no status: 01 02 03 04 gives true. Any other status byte, real-time ones such as
    // F8 included, gives false.
    for (int i = 0; i < size; ++i)
        if (data[i] >= 0x80 && data[i] != 0xF0 && data[i] != 0xF7)
            return false;
    return true;
}

void MakeValidUtf8Name(const char* name, Core::CCharString& out)
{
    out.AssignString("");
    if (name == nullptr || *name == 0)
        return;
    const char* end = name + std::strlen(name);
    // UTF-8 must be tested before Latin-1: the bytes C3 A9 would pass as Latin-1 as well, and
    // would then be encoded a second time as two characters.
    if (utf8::is_valid(name, end))
    {
        out.AssignString(name);
        return;
    }
    std::string text;
    if (IsLatin1Text(name))
    {
        // Every Latin-1 byte is the code point of the same value.
        for (const char* p = name; p != end; ++p)
            utf8::append(static_cast<unsigned char>(*p), std::back_inserter(text));
    }
    else
        utf8::replace_invalid(name, end, std::back_inserter(text));
    out.AssignString(text.c_str());
}

// --- CPortMidiCalls ---

const CPortMidiCalls& CPortMidiCalls::Real()
{
    static const CPortMidiCalls calls{&Pm_Read, &Pm_Write, &Pm_Poll, &Pm_Close};
    return calls;
}

// --- CMIDISession ---

CMIDISession::CMIDISession(PortMidiStream* stream, int bufferSize, ITimeProvider* timeProvider,
                           const CPortMidiCalls& calls)
    : m_stream(stream),
      m_buffer(bufferSize > 0 ? new PmEvent[static_cast<std::size_t>(bufferSize)]() : nullptr),
      m_bufferSize(bufferSize > 0 ? bufferSize : 0), m_timeProvider(timeProvider), m_calls(calls)
{
    // PortTime is the clock of sessions without a provider.
    if (m_timeProvider == nullptr && !Pt_Started())
        Pt_Start(1, nullptr, nullptr);
}

// The session owns its stream and closes it here, through the same call table it reads and writes
// with.
CMIDISession::~CMIDISession()
{
    if (m_stream != nullptr)
        m_calls.close(m_stream);
}

// PortMidi calls this with the pointer given when the stream was opened, so the provider must
// outlive the stream.
PmTimestamp CMIDISession::ProviderTimeProc(void* timeProvider)
{
    return SecondsToTimestamp(static_cast<ITimeProvider*>(timeProvider)->GetTime());
}

double CMIDISession::GetTime()
{
    if (m_stream == nullptr)
        return 0.0;
    if (m_timeProvider != nullptr)
        return m_timeProvider->GetTime();
    return Pt_Time() / 1000.0;
}

// False also without a stream and when polling reports an error, so false does not promise that an
// event can be read.
bool CMIDISession::IsQueueEmpty()
{
    return m_stream != nullptr && m_calls.poll(m_stream) == pmNoData;
}

bool CMIDISession::ReadEvent(MIDI::IMIDIEvent& event)
{
    if (m_stream == nullptr)
        return false;
    PmEvent message{};
    if (m_calls.read(m_stream, &message, 1) != 1)
        return false;
    MessageToEvent(message, event);
    return true;
}

// Fills the vector's existing elements from the front and returns how many were written; the
// vector is not resized and later elements keep their old content. A read error ends the loop like
// an empty queue, and the events already taken are still returned.
int CMIDISession::ReadEvents(Core::IVector<MIDI::IMIDIEvent>& events)
{
    int want = events.GetCount();
    int filled = 0;
    if (m_bufferSize <= 0)
    {
        while (filled < want && ReadEvent(events.GetAt(filled)))
            ++filled;
        return filled;
    }
    if (m_stream == nullptr)
        return 0;
    while (want > 0)
    {
        // Reads go through the session's buffer in pieces: 10 wanted with a buffer of 4 asks for
        // 4, 4 and 2. A short read does not end the loop; only a result of zero or less does.
        const int length = want < m_bufferSize ? want : m_bufferSize;
        const int read = m_calls.read(m_stream, m_buffer.get(), length);
        if (read <= 0)
            break;
        // Never trust a count beyond what was asked for.
        const int taken = read < length ? read : length;
        for (int i = 0; i < taken; ++i)
            MessageToEvent(m_buffer[i], events.GetAt(filled + i));
        filled += taken;
        want -= taken;
    }
    return filled;
}

bool CMIDISession::AddEvent(const MIDI::IConstMIDIEvent& event)
{
    if (m_stream == nullptr)
        return false;
    PmEvent message{};
    if (!EventToMessage(event, message))
        return false;
    return m_calls.write(m_stream, &message, 1) == pmNoError;
}

// False does not mean that nothing was sent: pieces written before the failure stay sent. With a
// buffer of 4 and an oversized event at index 5, events 0 to 3 go out and 4 onwards do not.
bool CMIDISession::AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events)
{
    const int count = events.GetCount();
    if (m_bufferSize <= 0)
    {
        for (int i = 0; i < count; ++i)
            if (!AddEvent(events.GetAt(i)))
                return false;
        return true;
    }
    if (count > 0 && m_stream == nullptr)
        return false;
    for (int first = 0; first < count; first += m_bufferSize)
    {
        const int length = count - first < m_bufferSize ? count - first : m_bufferSize;
        // The whole piece is converted before it is written, so an event that does not fit holds
        // back its entire piece.
        for (int i = 0; i < length; ++i)
            if (!EventToMessage(events.GetAt(first + i), m_buffer[i]))
                return false;
        if (m_calls.write(m_stream, m_buffer.get(), length) != pmNoError)
            return false;
    }
    return true;
}

// --- CMIDIDevice ---

void CMIDIDevice::Init(int id)
{
    m_id = id;
    m_info = Pm_GetDeviceInfo(id);
    MakeValidUtf8Name(m_info ? m_info->name : nullptr, m_name);
}

const char* CMIDIDevice::GetName()
{
    // Null means PortMidi has no record for this id; a record without a name gives an empty string
    // instead.
    return m_info ? m_name.GetString() : nullptr;
}

const char* CMIDIDevice::GetInterfaceName()
{
    return m_info ? m_info->interf : nullptr;
}

bool CMIDIDevice::IsInput()
{
    return m_info != nullptr && m_info->input != 0;
}

bool CMIDIDevice::IsOutput()
{
    return m_info != nullptr && m_info->output != 0;
}

// Builds one line such as: midi: cannot open input 'Keys': it is not an input.
void CMIDIDevice::SetOpenError(const char* direction, const char* reason)
{
    m_lastError.AssignString("midi: cannot open ");
    m_lastError.AppendString(direction);
    m_lastError.AppendString(" '");
    m_lastError.AppendString(m_info ? m_name.GetString() : "unknown device");
    m_lastError.AppendString("': ");
    m_lastError.AppendString(reason);
}

IMIDIInputSession* CMIDIDevice::OpenInput(int bufferSize, ITimeProvider* timeProvider)
{
    // Cleared first, so that an error from an earlier attempt does not outlast a successful open.
    m_lastError.AssignString("");
    if (!IsInput())
    {
        SetOpenError("input", "it is not an input");
        return nullptr;
    }
    PortMidiStream* stream = nullptr;
    const PmError error =
        Pm_OpenInput(&stream, m_id, nullptr, bufferSize,
                     timeProvider ? &CMIDISession::ProviderTimeProc : nullptr, timeProvider);
    if (error != pmNoError)
    {
        SetOpenError("input", Pm_GetErrorText(error));
        return nullptr;
    }
    // From here the session owns the stream; the device keeps no pointer to either.
    return new CMIDISession(stream, bufferSize, timeProvider);
}

IMIDIOutputSession* CMIDIDevice::OpenOutput(int bufferSize, ITimeProvider* timeProvider, double latencyMs)
{
    m_lastError.AssignString("");
    if (!IsOutput())
    {
        SetOpenError("output", "it is not an output");
        return nullptr;
    }
    // The half is added away from zero before the cast to whole milliseconds: 2.6 becomes 3.1 and
    // then 3. Anything under 0.5 becomes 0, at which PortMidi ignores event timestamps and sends
    // at once.
    const auto latency =
        Core::SaturatingCast<std::int32_t>(latencyMs >= 0.0 ? latencyMs + 0.5 : latencyMs - 0.5);
    PortMidiStream* stream = nullptr;
    const PmError error =
        Pm_OpenOutput(&stream, m_id, nullptr, bufferSize,
                      timeProvider ? &CMIDISession::ProviderTimeProc : nullptr, timeProvider, latency);
    if (error != pmNoError)
    {
        SetOpenError("output", Pm_GetErrorText(error));
        return nullptr;
    }
    return new CMIDISession(stream, bufferSize, timeProvider);
}

// --- CMIDISystem ---

CMIDISystem::CMIDISystem(IO::IAudioSubSystem* extraSubSystem, CDeviceFactory makeDevice)
    : m_extraSubSystem(extraSubSystem), m_makeDevice(std::move(makeDevice))
{
}

// Terminate returns early when PortMidi never started, so the second call is what frees extra
// devices listed by a failed Init. After a full Terminate it finds nothing listed.
CMIDISystem::~CMIDISystem()
{
    Terminate();
    DeleteExtraDevices();
}

void CMIDISystem::DeleteExtraDevices()
{
    if (!m_listed)
        return;
    // Entries below m_portMidiCount point into m_devices and must not be deleted; those from there
    // on came from the factory and are owned here. This has to run before the lists and the count
    // are reset.
    for (int i = m_portMidiCount; i < m_all.GetCount(); ++i)
        delete m_all[i];
    m_all.SetCount(0, true);
    m_inputs.SetCount(0, true);
    m_outputs.SetCount(0, true);
    m_devices.SetCount(0, true);
    m_portMidiCount = 0;
    m_listed = false;
}

bool CMIDISystem::Init()
{
    if (m_initialized)
        return true;
    // A failed start may have listed the extra devices already.
    DeleteExtraDevices();

    // Declared before Pm_Initialize so that its scope spans the start, and told of a failure
    // before it ends.
    IO::CALSAProbeScope quiet;
    const PmError error = Pm_Initialize();
    m_initialized = error == pmNoError;
    if (!m_initialized)
        quiet.Fail();
    if (m_initialized)
        m_lastError.AssignString("");
    else
    {
        m_lastError.AssignString("midi: PortMidi could not start: ");
        m_lastError.AppendString(Pm_GetErrorText(error));
    }

    const int portMidiCount = m_initialized && Pm_CountDevices() > 0 ? Pm_CountDevices() : 0;
    // Sized once, before any pointer to an element is taken.
    m_devices.SetCount(portMidiCount, true);
    m_portMidiCount = portMidiCount;
    m_all.SetCount(portMidiCount, true);
    for (int id = 0; id < portMidiCount; ++id)
    {
        m_devices[id].Init(id);
        m_all[id] = &m_devices[id];
    }

    // Runs even when PortMidi failed to start, so the extra devices can be listed although Init
    // returns false. The factory may return null to leave an audio device out.
    if (m_extraSubSystem != nullptr && m_makeDevice)
    {
        Core::IVector<IO::IAudioDevice>& audioDevices = m_extraSubSystem->GetDevices();
        for (int i = 0; i < audioDevices.GetCount(); ++i)
        {
            IMIDIDevice* device = m_makeDevice(audioDevices.GetAt(i));
            if (device == nullptr)
                continue;
            const int count = m_all.GetCount();
            // The pointers stored so far must survive this growth, as the input and output lists
            // are built from them.
            m_all.SetCount(count + 1, false);
            m_all[count] = device;
        }
    }
    m_listed = true;

    // Counts first and fills afterwards, so each list is sized once. A device that is both input
    // and output enters both lists; one that is neither stays in m_all only.
    int inputs = 0;
    int outputs = 0;
    for (int i = 0; i < m_all.GetCount(); ++i)
    {
        inputs += m_all[i]->IsInput() ? 1 : 0;
        outputs += m_all[i]->IsOutput() ? 1 : 0;
    }
    m_inputs.SetCount(inputs, true);
    m_outputs.SetCount(outputs, true);
    inputs = 0;
    outputs = 0;
    for (int i = 0; i < m_all.GetCount(); ++i)
    {
        if (m_all[i]->IsInput())
            m_inputs[inputs++] = m_all[i];
        if (m_all[i]->IsOutput())
            m_outputs[outputs++] = m_all[i];
    }
    return m_initialized;
}

bool CMIDISystem::Terminate()
{
    // After a failed Init this reports success and leaves the extra devices listed, until the next
    // Init or the destructor.
    if (!m_initialized)
        return true;
    if (Pm_Terminate() == pmNoError)
        m_initialized = false;
    // PortMidi's device records are gone (or going): nothing may point at them.
    DeleteExtraDevices();
    return !m_initialized;
}

} // namespace Orvel::Audio::MIDIIO
