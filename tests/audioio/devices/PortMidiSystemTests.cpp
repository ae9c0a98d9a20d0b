// MIDI ports over PortMidi: the catalogue and its failure paths against the
// real library (test machines have no ALSA sequencer ports, so lists may be
// empty), and the sessions' event path through injected stream calls.

#include "audioio/devices/PortAudioSystem.h"
#include "audioio/devices/PortMidiSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <utf8.h>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using namespace Orvel::Audio::MIDIIO;
using MIDI::CMIDIEvent;

// --- device names ---

TEST(MIDIDeviceName, IsMadeValidUtf8)
{
    struct CCase
    {
        const char* name;
        const char* raw;
        const char* expected;
    };
    // The cases tell apart bytes that are converted and bytes that are replaced: in the Latin-1
    // name, E9 becomes C3 A9, while a truncated E2 99 or a lone 80 becomes one U+FFFD (EF BF BD).
    // The last literals are split because a hex escape takes every hex digit that follows, so a B
    // directly after \x80 would be read as part of the number.
    const CCase cases[] = {
        {"empty", "", ""},
        {"null", nullptr, ""},
        {"ASCII", "Midi Through Port-0", "Midi Through Port-0"},
        {"UTF-8 kept", "Caf\xC3\xA9 \xE2\x99\xAB", "Caf\xC3\xA9 \xE2\x99\xAB"},
        {"Latin-1 converted", "Caf\xE9 M\xFCnchen \xA9", "Caf\xC3\xA9 M\xC3\xBCnchen \xC2\xA9"},
        {"UTF-8 cut in a character", "Synth \xE2\x99", "Synth \xEF\xBF\xBD"},
        {"stray continuation byte",
         "A\x80"
         "B\xC3\xA9",
         "A\xEF\xBF\xBD"
         "B\xC3\xA9"},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        Orvel::Core::CCharString out;
        // Filled beforehand, so that the empty and null cases prove that the old content is
        // cleared and not merely left alone.
        out.AssignString("left over");
        MakeValidUtf8Name(test.raw, out);
        EXPECT_STREQ(out.GetString(), test.expected);
    }
}

// --- the event path, through injected stream calls ---

// What a fake PortMidi stream holds: events to read and the writes it saw.
struct CFakeStream
{
    // Oldest event first: tests push at the back and the fake read takes from the front.
    std::deque<PmEvent> pending;
    // The length each read asked for, not the number of events it got; this is what shows how a
    // session splits its reads.
    std::vector<int> readLengths;
    // One inner vector per write call, so chunk borders stay visible.
    std::vector<std::vector<PmEvent>> writes;
    int closes = 0;
    // Answered by every write, after the write has been recorded; a refused write therefore still
    // appears in the list of writes.
    PmError writeResult = pmNoError;
};

// Valid only for streams made from a CFakeStream's address, as the tests do when they construct a
// session.
CFakeStream* AsFake(PortMidiStream* stream)
{
    return static_cast<CFakeStream*>(stream);
}

// The entries are matched by position: read, write, poll, close. The lambdas capture nothing and
// find their state through the stream pointer, so one constant table serves every fake.
const CPortMidiCalls kFakeCalls{
    [](PortMidiStream* stream, PmEvent* buffer, int32_t length) -> int
    {
        CFakeStream* fake = AsFake(stream);
        fake->readLengths.push_back(length);
        int count = 0;
        // Hands out the smaller of the length asked for and what is pending, and keeps the rest:
        // with 10 pending and a length of 4, it returns 4 and leaves 6. An empty queue gives 0,
        // which is no error.
        while (count < length && !fake->pending.empty())
        {
            buffer[count++] = fake->pending.front();
            fake->pending.pop_front();
        }
        return count;
    },
    [](PortMidiStream* stream, PmEvent* buffer, int32_t length) -> PmError
    {
        CFakeStream* fake = AsFake(stream);
        // Copies the events, so the record stays valid whatever happens to the caller's buffer
        // after the call.
        fake->writes.emplace_back(buffer, buffer + length);
        return fake->writeResult;
    },
    [](PortMidiStream* stream) -> PmError { return AsFake(stream)->pending.empty() ? pmNoData : pmGotData; },
    [](PortMidiStream* stream) -> PmError
    {
        ++AsFake(stream)->closes;
        return pmNoError;
    },
};

// Packs the bytes as PortMidi does, with the status byte lowest: 0x90, 0x3C, 0x64, 0 gives
// 0x00643C90. The shifts are done on unsigned values, so a high top byte cannot overflow a signed
// int.
PmMessage Message(unsigned b0, unsigned b1, unsigned b2, unsigned b3)
{
    return static_cast<PmMessage>(b0 | b1 << 8 | b2 << 16 | b3 << 24);
}

// Time moves only when a test sets it, so expected stamps can be exact.
class CFixedClock : public IO::ITimeProvider
{
public:
    double GetTime() override { return time; }
    double time = 0.0;
};

// An event that claims more bytes than a PortMidi message holds.
class CLongEvent : public MIDI::IConstMIDIEvent
{
public:
    // One more than the four bytes that fit in a PmMessage, the smallest size that must be
    // refused.
    int GetSize() const override { return 5; }
    const unsigned char* GetData() const override { return m_data; }
    double GetTime() const override { return 0.0; }
    int GetTag() const override { return -1; }

private:
    unsigned char m_data[5] = {0xF0, 1, 2, 3, 4};
};

// Events of several kinds, borrowed.
struct CEventList : Orvel::Core::IConstVector<MIDI::IConstMIDIEvent>
{
    int GetCount() const override { return static_cast<int>(events.size()); }
    const MIDI::IConstMIDIEvent& GetAt(int index) const override
    {
        return *events[static_cast<std::size_t>(index)];
    }
    // The events must outlive the list. The same event may appear several times, as the one note
    // does in the refusal test.
    std::vector<const MIDI::IConstMIDIEvent*> events;
};

TEST(MIDISession, ReadMessagesMapToEventsBySize)
{
    struct CCase
    {
        const char* name;
        PmMessage message;
        int size;
        unsigned char data[4];
    };
    // The size follows the kind of message, not its MIDI length: the program change and the clock
    // both come out as 3 bytes. The system-exclusive start, data and end come out as 4, even where
    // the end message is padded with zeros.
    const CCase cases[] = {
        {"note on", Message(0x90, 0x3C, 0x64, 0), 3, {0x90, 0x3C, 0x64, 0}},
        {"program change", Message(0xC2, 0x05, 0, 0), 3, {0xC2, 0x05, 0, 0}},
        {"real-time clock", Message(0xF8, 0, 0, 0), 3, {0xF8, 0, 0, 0}},
        {"system-exclusive start", Message(0xF0, 0x41, 0x10, 0x42), 4, {0xF0, 0x41, 0x10, 0x42}},
        {"system-exclusive data", Message(0x01, 0x02, 0x03, 0x04), 4, {0x01, 0x02, 0x03, 0x04}},
        {"system-exclusive end", Message(0x05, 0xF7, 0, 0), 4, {0x05, 0xF7, 0, 0}},
        {"real-time inside system-exclusive", Message(0x12, 0xFE, 0x13, 0x14), 3, {0x12, 0xFE, 0x13, 0x14}},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CFakeStream fake;
        // PortMidi stamps in milliseconds and events carry seconds, hence 1500 here and 1.5 below.
        fake.pending.push_back({test.message, 1500});
        CMIDISession session(reinterpret_cast<PortMidiStream*>(&fake), 16, nullptr, kFakeCalls);
        EXPECT_FALSE(session.IsQueueEmpty());
        CMIDIEvent event;
        ASSERT_TRUE(session.ReadEvent(event));
        EXPECT_EQ(event.GetSize(), test.size);
        // All four bytes are compared even when the size is 3, so the byte beyond the reported
        // size is checked too.
        EXPECT_EQ(std::memcmp(event.GetData(), test.data, 4), 0);
        EXPECT_DOUBLE_EQ(event.GetTime(), 1.5);
        EXPECT_TRUE(session.IsQueueEmpty());
        // The single pending event has been consumed, so a further read must report failure.
        EXPECT_FALSE(session.ReadEvent(event));
    }
}

TEST(MIDISession, ReadEventsFillsAtMostTheVectorInBufferSizedReads)
{
    CFakeStream fake;
    for (int i = 0; i < 10; ++i)
        fake.pending.push_back({Message(0x90, static_cast<unsigned>(i), 0x40, 0), i});
    {
        // The inner scope ends the session's life before the close count is checked: it is the
        // destructor that closes the stream.
        CMIDISession session(reinterpret_cast<PortMidiStream*>(&fake), 4, nullptr, kFakeCalls);
        Orvel::Core::Vector<MIDI::IMIDIEvent, CMIDIEvent> events(6);
        EXPECT_EQ(session.ReadEvents(events), 6);
        // Six slots with a buffer of four: the first read asks for 4, the second only for the 2
        // slots still free, so no event is taken from the stream without a place to put it.
        EXPECT_EQ(fake.readLengths, (std::vector<int>{4, 2}));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(events.GetAt(i).GetData()[1], i);

        // Fewer pending than asked: what there is, then nothing.
        EXPECT_EQ(session.ReadEvents(events), 4);
        // Events 0 to 5 went out in the first call, so this one delivers 6 to 9, and the last of
        // them is in slot 3.
        EXPECT_EQ(events.GetAt(3).GetData()[1], 9);
        EXPECT_EQ(session.ReadEvents(events), 0);
    }
    EXPECT_EQ(fake.closes, 1);

    // Without a buffer the events are read one by one.
    fake.pending.push_back({Message(0x80, 1, 0, 0), 0});
    fake.pending.push_back({Message(0x80, 2, 0, 0), 0});
    // Drops the lengths recorded by the buffered session, since the same fake is used again.
    fake.readLengths.clear();
    CMIDISession unbuffered(reinterpret_cast<PortMidiStream*>(&fake), 0, nullptr, kFakeCalls);
    Orvel::Core::Vector<MIDI::IMIDIEvent, CMIDIEvent> events(5);
    EXPECT_EQ(unbuffered.ReadEvents(events), 2);
    // Two reads deliver an event each and the third finds nothing, which ends the loop although
    // three of the five slots are still free.
    EXPECT_EQ(fake.readLengths, (std::vector<int>{1, 1, 1}));
}

TEST(MIDISession, SendsInChunksOfTheBufferSizeCoveringEachEventOnce)
{
    std::vector<CMIDIEvent> events(10000);
    for (int i = 0; i < 10000; ++i)
    {
        unsigned char* data = events[static_cast<std::size_t>(i)].GetData();
        data[0] = 0x90;
        // The index is spread over two 7-bit data bytes, which makes each event distinct up to
        // 16384. Event 9999 carries 15 and 78, as 78 * 128 + 15 = 9999.
        data[1] = static_cast<unsigned char>(i & 0x7F);
        data[2] = static_cast<unsigned char>((i >> 7) & 0x7F);
        // One millisecond apart, so event i must be written with timestamp i. The product may fall
        // a hair below the whole millisecond, which plain truncation would turn into i - 1.
        events[static_cast<std::size_t>(i)].SetTime(i * 0.001);
    }
    Orvel::Core::TConstVectorAdapter<CMIDIEvent, MIDI::IConstMIDIEvent, std::vector<CMIDIEvent>> view(events);

    CFakeStream fake;
    CMIDISession session(reinterpret_cast<PortMidiStream*>(&fake), 4096, nullptr, kFakeCalls);
    ASSERT_TRUE(session.AddEvents(view));
    ASSERT_EQ(fake.writes.size(), 3u);
    EXPECT_EQ(fake.writes[0].size(), 4096u);
    EXPECT_EQ(fake.writes[1].size(), 4096u);
    // The remainder: 10000 - 2 * 4096 = 1808.
    EXPECT_EQ(fake.writes[2].size(), 1808u);
    // Runs on across the chunks, so an event lost, repeated or out of order at a chunk border
    // shows up. The asserts stop at the first mismatch instead of reporting thousands.
    int index = 0;
    for (const auto& chunk : fake.writes)
        for (const PmEvent& written : chunk)
        {
            ASSERT_EQ(written.message, Message(0x90, index & 0x7F, (index >> 7) & 0x7F, 0)) << index;
            ASSERT_EQ(written.timestamp, index) << index;
            ++index;
        }

    // An empty list sends nothing and succeeds.
    Orvel::Core::TConstVectorAdapter<CMIDIEvent, MIDI::IConstMIDIEvent, std::vector<CMIDIEvent>> none(events,
                                                                                                      0, 0);
    EXPECT_TRUE(session.AddEvents(none));
    EXPECT_EQ(fake.writes.size(), 3u);
}

TEST(MIDISession, RefusesEventsLongerThanAMessage)
{
    CFakeStream fake;
    CMIDISession session(reinterpret_cast<PortMidiStream*>(&fake), 2, nullptr, kFakeCalls);
    const CLongEvent longEvent;
    EXPECT_FALSE(session.AddEvent(longEvent));
    EXPECT_TRUE(fake.writes.empty());

    // In a list: the chunk holding it is refused whole and sending stops there.
    CMIDIEvent note;
    CEventList list;
    // With a buffer of two, the chunks are note and note, note and longEvent, note and note. Only
    // the first is written: the valid note beside the long event is held back with it, and the
    // third chunk is not tried.
    list.events = {&note, &note, &note, &longEvent, &note, &note};
    EXPECT_FALSE(session.AddEvents(list));
    ASSERT_EQ(fake.writes.size(), 1u);
    EXPECT_EQ(fake.writes[0].size(), 2u);

    // A write that PortMidi refuses fails the send.
    fake.writeResult = pmHostError;
    // The same note went out in the list above, so the failure can only come from the write's
    // result.
    EXPECT_FALSE(session.AddEvent(note));
}

TEST(MIDISession, ClockAndTimeStamps)
{
    // No stream: no clock.
    CMIDISession closed(nullptr, 4, nullptr, kFakeCalls);
    EXPECT_EQ(closed.GetTime(), 0.0);
    // Without a stream the queue is not reported as empty, so this answer alone does not promise
    // an event; the read below still fails.
    EXPECT_FALSE(closed.IsQueueEmpty());
    CMIDIEvent event;
    EXPECT_FALSE(closed.AddEvent(event));
    EXPECT_FALSE(closed.ReadEvent(event));

    // With a provider: its time, and whole milliseconds for PortMidi.
    CFakeStream fake;
    CFixedClock clock;
    clock.time = 12.25;
    CMIDISession stamped(reinterpret_cast<PortMidiStream*>(&fake), 4, &clock, kFakeCalls);
    EXPECT_EQ(stamped.GetTime(), 12.25);
    struct CCase
    {
        double seconds;
        PmTimestamp expected;
    };
    // Rounds to the nearest millisecond: 1234.5 gives 1235, 1234.4 gives 1234 and -0.4 gives 0.
    // The last case, 1e15 ms, is far beyond 32 bits and is held at the largest PmTimestamp.
    for (const CCase& test : {CCase{1.2345, 1235}, CCase{1.2344, 1234}, CCase{0.0, 0}, CCase{-0.0004, 0},
                              CCase{1e12, 2147483647}})
    {
        clock.time = test.seconds;
        // The provider is passed as the untyped context argument that PortMidi's time callbacks
        // take.
        EXPECT_EQ(CMIDISession::ProviderTimeProc(&clock), test.expected) << test.seconds;
    }
    // The clock still stands at 1e12 seconds, so the 2 expected below can only come from the
    // event's own time, 1.5 ms rounded up.
    event.SetTime(0.0015);
    ASSERT_TRUE(stamped.AddEvent(event));
    EXPECT_EQ(fake.writes.back()[0].timestamp, 2);

    // Without a provider: PortTime's clock, one unit per second.
    CMIDISession own(reinterpret_cast<PortMidiStream*>(&fake), 4, nullptr, kFakeCalls);
    // Each reading is bracketed by two wall-clock ones, so a preempted thread widens
    // the bounds instead of failing; PortTime counts whole milliseconds.
    using WallClock = std::chrono::steady_clock;
    const auto seconds = [](WallClock::duration d) { return std::chrono::duration<double>(d).count(); };
    const auto beforeStart = WallClock::now();
    const double start = own.GetTime();
    const auto afterStart = WallClock::now();
    // Long enough to tell the units apart: the difference must be near 0.3, where a clock counting
    // milliseconds would give 300.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto beforeEnd = WallClock::now();
    const double end = own.GetTime();
    const auto afterEnd = WallClock::now();
    // The time between the inner wall-clock readings is the least that can have passed, and
    // between the outer ones the most. The 2 ms of slack cover the whole-millisecond steps at both
    // readings.
    EXPECT_GE(end - start, seconds(beforeEnd - afterStart) - 0.002);
    EXPECT_LE(end - start, seconds(afterEnd - beforeStart) + 0.002);
}

// --- the catalogue over the real PortMidi ---

// A stand-in for the network sub-system: two devices that PortAudio does not know.
class CTwoDeviceSubSystem : public IO::IAudioSubSystem
{
public:
    CTwoDeviceSubSystem() : m_devices(2) {}
    const char* GetName() override { return "two devices"; }
    Orvel::Core::IVector<IO::IAudioDevice>& GetDevices() override { return m_devices; }
    bool AllowsSeparateInputAndOutput() override { return true; }
    IO::IAudioDevice* GetDefaultInputDevice() override { return nullptr; }
    IO::IAudioDevice* GetDefaultOutputDevice() override { return nullptr; }
    bool IsFormatSupported(IO::IAudioDevice*, IO::IAudioDevice*, double) override { return false; }
    IO::IAudioSession* OpenSession(IO::IAudioDevice*, IO::IAudioDevice*, double, int, int, int) override
    {
        return nullptr;
    }

private:
    Orvel::Core::Vector<IO::IAudioDevice, IOPortAudioImpl::CAudioDevice> m_devices;
};

// A MIDI device that travels with an audio device: input and output, opens nothing.
class CTravellingDevice : public IMIDIDevice
{
public:
    explicit CTravellingDevice(IO::IAudioDevice& audio) : m_audio(audio) {}
    const char* GetName() override { return "travelling"; }
    const char* GetInterfaceName() override { return "network"; }
    int GetIndex() override { return -1; }
    bool IsInput() override { return true; }
    bool IsOutput() override { return true; }
    IMIDIInputSession* OpenInput(int, ITimeProvider*) override { return nullptr; }
    IMIDIOutputSession* OpenOutput(int, ITimeProvider*, double) override { return nullptr; }
    // Public, so that the test can check which audio device each MIDI device was made for.
    IO::IAudioDevice& m_audio;
};

TEST(MIDISystem, ListsPortMidiDevicesThenTheExtraOnes)
{
    CTwoDeviceSubSystem audio;
    // Counts the factory's calls, which shows whether an Init really listed the devices again.
    int made = 0;
    CMIDISystem system(&audio,
                       [&](IO::IAudioDevice& device) -> IMIDIDevice*
                       {
                           ++made;
                           return new CTravellingDevice(device);
                       });
    ASSERT_TRUE(system.Init()) << system.GetLastError();
    // Asked only after Init, because PortMidi has to be running to count its devices.
    const int portMidi = Pm_CountDevices();
    ASSERT_GE(portMidi, 0);
    ASSERT_EQ(system.GetDevices().GetCount(), portMidi + 2);

    int inputs = 0;
    int outputs = 0;
    for (int i = 0; i < portMidi; ++i)
    {
        IMIDIDevice& device = system.GetDevices().GetAt(i);
        const PmDeviceInfo* info = Pm_GetDeviceInfo(i);
        EXPECT_EQ(device.GetIndex(), i);
        EXPECT_EQ(device.IsInput(), info->input != 0);
        EXPECT_STREQ(device.GetInterfaceName(), info->interf);
        const std::string name = device.GetName();
        EXPECT_TRUE(utf8::is_valid(name.begin(), name.end())) << name;
        inputs += device.IsInput();
        outputs += device.IsOutput();
    }
    for (int i = portMidi; i < portMidi + 2; ++i)
        EXPECT_STREQ(system.GetDevices().GetAt(i).GetName(), "travelling");
    EXPECT_EQ(system.GetInputDevices().GetCount(), inputs + 2);
    EXPECT_EQ(system.GetOutputDevices().GetCount(), outputs + 2);
    // The direction lists refer to the same objects as the full list. With 3 PortMidi ports of
    // which 2 are inputs, input 3 and device 4 are both the second extra device.
    EXPECT_EQ(&system.GetInputDevices().GetAt(inputs + 1), &system.GetDevices().GetAt(portMidi + 1));
    // The cast holds because the extra devices follow all PortMidi outputs, so index outputs is
    // the first one made by the factory.
    EXPECT_EQ(&static_cast<CTravellingDevice&>(system.GetOutputDevices().GetAt(outputs)).m_audio,
              &audio.GetDevices().GetAt(0));

    // Initialised already: nothing is listed twice.
    EXPECT_TRUE(system.Init());
    EXPECT_EQ(made, 2);
    EXPECT_EQ(system.GetDevices().GetCount(), portMidi + 2);

    EXPECT_TRUE(system.Terminate());
    EXPECT_FALSE(system.IsInitialized());
    EXPECT_EQ(system.GetDevices().GetCount(), 0);
    EXPECT_EQ(system.GetInputDevices().GetCount(), 0);
    EXPECT_TRUE(system.Terminate());

    // A rescan lists them afresh.
    ASSERT_TRUE(system.Init());
    // Two more calls: Terminate emptied the lists, so the devices are made anew and pointers to
    // the earlier ones must not be kept across a rescan.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(system.GetOutputDevices().GetCount(), outputs + 2);
}

TEST(MIDIDevice, RefusalsAreOneLineAndOpenNothing)
{
    // No CMIDISystem runs here, so the test starts PortMidi itself and pairs this with the
    // Pm_Terminate at the end.
    ASSERT_EQ(Pm_Initialize(), pmNoError);
    CMIDIDevice unknown;
    // An index past the last device, for which PortMidi has no record on any machine.
    unknown.Init(Pm_CountDevices() + 3);
    EXPECT_EQ(unknown.GetName(), nullptr);
    EXPECT_EQ(unknown.GetInterfaceName(), nullptr);
    EXPECT_FALSE(unknown.IsInput());
    EXPECT_FALSE(unknown.IsOutput());
    EXPECT_EQ(unknown.OpenInput(4096, nullptr), nullptr);
    // Checked before the next call, since the output refusal replaces this message.
    EXPECT_STREQ(unknown.GetLastError(), "midi: cannot open input 'unknown device': it is not an input");
    EXPECT_EQ(unknown.OpenOutput(4096, nullptr, 0.0), nullptr);
    EXPECT_STREQ(unknown.GetLastError(), "midi: cannot open output 'unknown device': it is not an output");

    // Each real port opens in its own directions only.
    for (int id = 0; id < Pm_CountDevices(); ++id)
    {
        CMIDIDevice device;
        device.Init(id);
        if (!device.IsInput())
        {
            // Only the direction a port lacks is tried, so no real port gets opened. On a machine
            // without ports the loop does not run at all.
            EXPECT_EQ(device.OpenInput(16, nullptr), nullptr);
            EXPECT_NE(std::string(device.GetLastError()).find("it is not an input"), std::string::npos);
        }
        if (!device.IsOutput())
        {
            EXPECT_EQ(device.OpenOutput(16, nullptr, 0.0), nullptr);
        }
    }
    Pm_Terminate();
}

} // namespace
